#pragma once
// The server's questions as Qt dialogs.

#include <QWidget>

#include "support/prompts.h"

namespace tessary {

class QtPrompts final : public Prompts {
 public:
  explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  int MessageRequest(std::string_view text, int kind, int preselected) override;
  std::optional<std::string> StringRequest(std::string_view prompt, std::string_view title,
                                           std::string_view initial) override;
  std::optional<std::string> OpenRequest(const FileRequest& request) override;
  std::optional<std::string> SaveRequest(const FileRequest& request) override;
  std::optional<std::string> DirRequest(std::string_view title, std::string_view startFolder) override;
  DisableJobChoice AskDisableJob() override;
  std::optional<DisableJobChoice> AskDisableSlaves() override;

 private:
  QWidget* parent_;
};

// A filter of the form "Pool Files (*.rpl)|*.rpl|POOL||" as a Qt file-dialog filter.
QString QtFileFilter(const std::string& filter);

}  // namespace tessary
