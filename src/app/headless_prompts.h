#pragma once
// The questions of a server without a window: each is answered with the choice that loses
// nothing (the preselected one, which callers set so: restore unsaved pools yes, delete no), and
// the question with its answer is written to the error output for the administrator's log.

#include <ostream>

#include "support/prompts.h"

namespace tessary {

class HeadlessPrompts final : public Prompts {
 public:
  explicit HeadlessPrompts(std::ostream& log) : log_(log) {}

  int MessageRequest(std::string_view text, int kind, int preselected) override;
  std::optional<std::string> StringRequest(std::string_view prompt, std::string_view title,
                                           std::string_view initial) override;
  std::optional<std::string> OpenRequest(const FileRequest& request) override;
  std::optional<std::string> SaveRequest(const FileRequest& request) override;
  std::optional<std::string> DirRequest(std::string_view title, std::string_view startFolder) override;
  DisableJobChoice AskDisableJob() override;
  std::optional<DisableJobChoice> AskDisableSlaves() override;

 private:
  std::ostream& log_;
};

}  // namespace tessary
