#pragma once
// The desktop program's application object. The server reports its failures as results, so an
// exception that escapes an event handler is a fault: it is told to the administrator (message
// 5893 with the report request 5892), written to the log, and the program quits through its
// normal shutdown, which keeps copies of unsaved pools for the next start to restore.

#include <QApplication>
#include <functional>
#include <string>

namespace tessary {

class Prompts;
class ServerLog;

inline constexpr int kUnhandledExceptionExitCode = 3;

class GuardedApplication final : public QApplication {
  Q_OBJECT
 public:
  GuardedApplication(int& argc, char** argv);

  // Who is told, and the log the fault goes to (none for no log). Until prompts are set an
  // escaping exception passes on as it would without this object.
  void SetFaultReporting(Prompts* prompts, ServerLog* log);
  // How the program quits after a fault; by default the event loop ends with
  // kUnhandledExceptionExitCode.
  void SetQuit(std::function<void()> quit) { quit_ = std::move(quit); }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  void ReportFault(const char* what);

  Prompts* prompts_ = nullptr;
  ServerLog* log_ = nullptr;
  std::function<void()> quit_;
  bool reporting_ = false;
};

// The text of the fault message: 5893, then 5892.
std::string UnhandledExceptionText();

}  // namespace tessary
