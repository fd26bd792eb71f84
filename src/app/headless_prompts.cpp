/*
 * Answers every prompt without a window and writes each question with its answer to the stream,
 * prefixed "tessary: ". Message prompts get their preselected answer. String, file and folder
 * requests are cancelled, and the two disable questions get fixed choices.
 */
#include "app/headless_prompts.h"

namespace tessary {

namespace {

const char* AnswerText(int kind, int answer) {
  // The kind is masked so that flags such as kRequestErrorIcon do not affect the test; an OK-only
  // notice has one button, so it is logged as OK.
  if ((kind & kRequestKindMask) == kRequestOk) return "OK";
  switch (answer) {
    // In an OK/Cancel prompt, kAnswerYes is the OK button, so kRequestOkCancel with kAnswerYes
    // logs "OK".
    case kAnswerYes: return (kind & kRequestKindMask) == kRequestOkCancel ? "OK" : "Yes";
    case kAnswerNo: return "No";
    // Any other answer, including unexpected values, is logged as Cancel.
    default: return "Cancel";
  }
}

}  // namespace

int HeadlessPrompts::MessageRequest(std::string_view text, int kind, int preselected) {
  // For an OK-only notice the preselected value is ignored and kAnswerYes is returned.
  const int answer = (kind & kRequestKindMask) == kRequestOk ? kAnswerYes : preselected;
  log_ << "tessary: " << text << " -> " << AnswerText(kind, answer) << std::endl;
  return answer;
}

std::optional<std::string> HeadlessPrompts::StringRequest(std::string_view prompt, std::string_view title,
                                                          std::string_view) {
  // The initial text is ignored, since no string is ever supplied.
  log_ << "tessary: " << title << ": " << prompt << " -> Cancel" << std::endl;
  return std::nullopt;
}

std::optional<std::string> HeadlessPrompts::OpenRequest(const FileRequest& request) {
  log_ << "tessary: " << request.title << " -> Cancel" << std::endl;
  return std::nullopt;
}

std::optional<std::string> HeadlessPrompts::SaveRequest(const FileRequest& request) {
  log_ << "tessary: " << request.title << " -> Cancel" << std::endl;
  return std::nullopt;
}

std::optional<std::string> HeadlessPrompts::DirRequest(std::string_view title, std::string_view) {
  log_ << "tessary: " << title << " -> Cancel" << std::endl;
  return std::nullopt;
}

DisableJobChoice HeadlessPrompts::AskDisableJob() {
  log_ << "tessary: Disable Job: frames are being rendered -> Pause slaves that are rendering these frames."
       << std::endl;
  return DisableJobChoice::Pause;
}

std::optional<DisableJobChoice> HeadlessPrompts::AskDisableSlaves() {
  log_ << "tessary: Disable Job: selected slaves are rendering -> Abort slaves that are rendering." << std::endl;
  return DisableJobChoice::Abort;
}

}  // namespace tessary
