#pragma once
// Questions a benchmark answers by itself: the preselected choice, no file, no text.

#include "support/prompts.h"

namespace tessary {

class SilentPrompts : public Prompts {
 public:
  int MessageRequest(std::string_view, int, int preselected) override { return preselected; }
  std::optional<std::string> StringRequest(std::string_view, std::string_view, std::string_view) override {
    return std::nullopt;
  }
  std::optional<std::string> OpenRequest(const FileRequest&) override { return std::nullopt; }
  std::optional<std::string> SaveRequest(const FileRequest&) override { return std::nullopt; }
  std::optional<std::string> DirRequest(std::string_view, std::string_view) override { return std::nullopt; }
  DisableJobChoice AskDisableJob() override { return DisableJobChoice::Pause; }
};

}  // namespace tessary
