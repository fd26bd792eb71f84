/*
 * Tests two start-up pieces: the splash screen's remaining time and GuardedApplication's handling
 * of an exception that escapes an event handler. For the fault test, reporting goes to a prompt
 * object and a log object that record what they receive. A test object throws from its user-event
 * handler while the event loop runs, and the test checks the exit code, the single message and the
 * log line. With reporting cleared, the exception passes on to whoever called sendEvent.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <stdexcept>

#include "app/guarded_application.h"
#include "app/splash_screen.h"
#include "support/prompts.h"
#include "support/server_log.h"
#include "support/string_table.h"

namespace tessary {
namespace {

TEST(SplashTest, StaysUpTwoSecondsFromItsShowing) {
  // The times are in seconds. The expected value is two seconds minus the elapsed time, in
  // milliseconds, rounded up and never below zero. For example, 11.9996 leaves 0.4 ms, which
  // counts as 1.
  const struct {
    double shownAt, now;
    int remainingMs;
  } cases[] = {
      {10.0, 10.5, 1500},                      // a start that took half a second
      {10.0, 10.0, 2000}, {10.0, 11.9996, 1},  // a part of a millisecond still counts
      {10.0, 12.0, 0},    {10.0, 15.0, 0},     // a slow start: closes at once
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplashRemainingMs(c.shownAt, c.now), c.remainingMs) << c.now - c.shownAt;
  }
}

class MessageLog final : public UnattendedPrompts {
 public:
  int MessageRequest(std::string_view text, int kind, int preselected) override {
    messages.emplace_back(text);
    kinds.push_back(kind);
    // It answers with the preselected choice, as an unattended run would.
    return preselected;
  }

  std::vector<std::string> messages;
  std::vector<int> kinds;
};

class LinesLog final : public ServerLog {
 public:
  void WriteLog(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

// An object whose event handler fails the way a fault in the server would.
class ThrowingObject final : public QObject {
 public:
  explicit ThrowingObject(std::function<void()> fail) : fail_(std::move(fail)) {}
  bool event(QEvent* event) override {
    // Only User events fail, so any other event Qt sends to the object is handled normally.
    if (event->type() == QEvent::User) fail_();
    return QObject::event(event);
  }

 private:
  std::function<void()> fail_;
};

TEST(GuardedApplicationTest, AnExceptionEscapingAnEventHandlerIsReportedAndQuits) {
  // The test binary must create its QCoreApplication as a GuardedApplication, or this assertion
  // stops the test.
  auto* app = qobject_cast<GuardedApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr) << "the tests run in the program's application object";
  const struct {
    std::function<void()> fail;
    std::string logLine;
  } cases[] = {
      {[] { throw std::runtime_error("disk on fire"); }, "Unhandled exception: disk on fire"},
      {[] { throw 42; }, "Unhandled exception: of unknown type"},
  };
  for (const auto& c : cases) {
    MessageLog prompts;
    LinesLog log;
    app->SetFaultReporting(&prompts, &log);
    ThrowingObject object(c.fail);
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    // The timer's exit code 99 differs from the expected code, so a fault that goes unseen fails
    // the test instead of hanging it.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });  // only when the fault went unseen
    EXPECT_EQ(QCoreApplication::exec(), kUnhandledExceptionExitCode);
    // Clearing reporting keeps later tests from writing into this iteration's prompts and log,
    // which end with the loop body.
    app->SetFaultReporting(nullptr, nullptr);

    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], Strings().Get(5893) + Strings().Get(5892));
    EXPECT_EQ(prompts.messages[0].rfind("Unhandled Exception #001.\n", 0), 0u);
    // An error notice is asked with an OK button and an error icon.
    EXPECT_EQ(prompts.kinds[0], kRequestOk | kRequestErrorIcon);
    EXPECT_EQ(log.lines, std::vector<std::string>{c.logLine});
  }
}

TEST(GuardedApplicationTest, WithoutReportingTheExceptionPassesOn) {
  ThrowingObject object([] { throw std::runtime_error("not ours to catch"); });
  QEvent event(QEvent::User);
  // sendEvent is called outside exec, with reporting off since the test above cleared it.
  EXPECT_THROW(QCoreApplication::sendEvent(&object, &event), std::runtime_error);
}

}  // namespace
}  // namespace tessary
