/*
 * Wraps Qt event delivery so that an exception escaping a handler is logged, shown once and
 * followed by a call to the replaceable quit function. Nothing is caught until SetFaultReporting
 * supplies prompts.
 */
#include "app/guarded_application.h"

#include <exception>
#include <string>

#include "support/prompts.h"
#include "support/server_log.h"
#include "support/string_table.h"

namespace tessary {

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv), quit_([] { QCoreApplication::exit(kUnhandledExceptionExitCode); }) {}

void GuardedApplication::SetFaultReporting(Prompts* prompts, ServerLog* log) {
  prompts_ = prompts;
  log_ = log;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  // Without prompts there is no try block, so exceptions propagate exactly as they would from a
  // plain QApplication.
  if (prompts_ == nullptr) return QApplication::notify(receiver, event);
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& fault) {
    ReportFault(fault.what());
  } catch (...) {
    ReportFault(nullptr);
  }
  // A caught fault counts as the event not handled.
  return false;
}

void GuardedApplication::ReportFault(const char* what) {
  // The message box runs its own event loop; a second fault while it is up only quits.
  if (!reporting_) {
    reporting_ = true;
    if (log_ != nullptr) {
      log_->WriteLog(std::string("Unhandled exception: ") + (what != nullptr ? what : "of unknown type"));
    }
    prompts_->MessageRequest(UnhandledExceptionText(), kRequestOk | kRequestErrorIcon, kAnswerYes);
    reporting_ = false;
  }
  // quit_ runs for every fault, including a nested one that skipped the report.
  quit_();
}

// String 5893 followed by 5892, joined with no separator.
std::string UnhandledExceptionText() { return Strings().Get(5893) + Strings().Get(5892); }

}  // namespace tessary
