#pragma once
// Questions the core asks the person at the server. The desktop program shows dialogs; the
// headless program answers each with the choice that loses nothing and reports it.

#include <optional>
#include <string>
#include <string_view>

namespace tessary {

// The buttons of a message. An icon flag may be added.
enum RequestKind : int {
  kRequestOk = 0,           // information: OK
  kRequestYesNoCancel = 1,  // answers 1 yes, 0 no, -1 cancel
  kRequestOkCancel = 2,     // answers 1 OK, -1 cancel
  kRequestYesNo = 3,        // answers 1 yes, 0 no
  kRequestYesNoCancelNoDefault = 4,
  kRequestKindMask = 0x0f,
  kRequestErrorIcon = 128,
};

constexpr int kAnswerYes = 1;
constexpr int kAnswerNo = 0;
constexpr int kAnswerCancel = -1;

// A file dialog's filter in the form "Pool Files (*.rpl)|*.rpl|POOL||": description and pattern
// pairs (each followed by a type code), ending with "||".
struct FileRequest {
  std::string title;
  std::string filter;
  std::string defaultSuffix;
  std::string startPath;
};

// The choices of the "Disable Job" question about frames that slaves are rendering.
enum class DisableJobChoice { Pause = 0, Abort = 1, Finish = 2 };

class Prompts {
 public:
  virtual ~Prompts() = default;
  // Shows `text` with the buttons of `kind` and answers the button chosen. `preselected` is the
  // default button, and the answer when nobody can be asked.
  virtual int MessageRequest(std::string_view text, int kind, int preselected) = 0;
  // A line of text; nothing when cancelled.
  virtual std::optional<std::string> StringRequest(std::string_view prompt, std::string_view title,
                                                   std::string_view initial) = 0;
  virtual std::optional<std::string> OpenRequest(const FileRequest& request) = 0;
  virtual std::optional<std::string> SaveRequest(const FileRequest& request) = 0;
  virtual std::optional<std::string> DirRequest(std::string_view title, std::string_view startFolder) = 0;
  virtual DisableJobChoice AskDisableJob() = 0;
  // Disabling slaves while some render: what becomes of their frames; nothing when cancelled,
  // which ends the command. Where nobody can be asked, rendering is aborted.
  virtual std::optional<DisableJobChoice> AskDisableSlaves() { return DisableJobChoice::Abort; }
};

// Where nobody can be asked: a message gets its preselected answer, a request for a text, a file
// or a folder is cancelled, and the "Disable Job" question pauses. A front end or test that needs
// more overrides what it needs, messages above all.
class UnattendedPrompts : public Prompts {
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
