/*
 * Runs a simulated farm. Start makes one SimulatedMessenger per slave, each holding a reference
 * back to this simulator, and then connects them all. The messengers report back through private
 * callbacks, which update the shared counters in stats_ and decide when to stop. Stop asks every
 * messenger to shut down in order and arms a grace timer that aborts any messenger still open
 * after five seconds. When every messenger has ended, Finish stops the three timers and emits
 * finished, and the finished_ flag keeps it to once.
 */
#include "tools/messenger_simulator.h"

#include <algorithm>

#include "tools/simulated_messenger.h"

namespace tessary {

namespace {
// How long Stop waits for connections to close in order before it cuts them.
constexpr int kCloseGraceMs = 5000;
}  // namespace

MessengerSimulator::MessengerSimulator(SimulatorOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
  // Keeps the platform list from being empty, so there is always a platform to hand out in turn.
  if (options_.platforms.empty()) options_.platforms = {0};
  reportTimer_.callOnTimeout(this, &MessengerSimulator::SendLaterReports);
  stopTimer_.setSingleShot(true);
  stopTimer_.setTimerType(Qt::PreciseTimer);  // a coarse timer may end the run early
  stopTimer_.callOnTimeout(this, &MessengerSimulator::Stop);
  giveUpTimer_.setSingleShot(true);
  // When the grace period runs out, this cuts every messenger that has not yet closed in order.
  giveUpTimer_.callOnTimeout(this, [this] {
    for (auto& messenger : messengers_) messenger->Abort();
  });
}

MessengerSimulator::~MessengerSimulator() = default;

QString MessengerSimulator::SlaveName(const QString& prefix, int number) {
  // Pads the number to at least three digits: ("sim", 7) gives "sim-007", and 1234 gives
  // "sim-1234".
  return QStringLiteral("%1-%2").arg(prefix).arg(number, 3, 10, QLatin1Char('0'));
}

void MessengerSimulator::Start() {
  // A valid clock marks a run that has already started, so a second call does nothing.
  if (clock_.isValid()) return;  // once only
  clock_.start();
  messengers_.reserve(static_cast<std::size_t>(options_.slaves));
  for (int number = 1; number <= options_.slaves; ++number) {
    messengers_.push_back(std::make_unique<SimulatedMessenger>(*this, number));
  }
  // With zero slaves, MessengerEnded would never be called, so the run finishes here,
  // synchronously, before any timer starts.
  if (messengers_.empty()) {
    Finish();
    return;
  }
  // Seconds become milliseconds, so 2.5 gives a single 2500 ms timer.
  if (options_.stopAfterSeconds > 0) stopTimer_.start(static_cast<int>(options_.stopAfterSeconds * 1000));
  if (options_.reportIntervalMs > 0) reportTimer_.start(options_.reportIntervalMs);
  // Every messenger is created before any connects, so MessengerEnded compares against the full
  // count even if a connection fails during Connect.
  for (auto& messenger : messengers_) messenger->Connect();
}

void MessengerSimulator::Stop() {
  // stopping_ alone cannot guard here, because FrameRendered sets it before it schedules this
  // call; shutdownStarted_ records that shutdown really began.
  if (shutdownStarted_ || finished_) return;
  shutdownStarted_ = stopping_ = true;
  stopTimer_.stop();
  reportTimer_.stop();
  // The grace timer starts before the shutdown calls, so if every messenger ends at once, Finish
  // stops it again.
  giveUpTimer_.start(kCloseGraceMs);
  for (auto& messenger : messengers_) messenger->Shutdown();
}

QStringList MessengerSimulator::Summary() const {
  const auto line = [](const char* what, std::int64_t count) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what)).arg(count);
  };
  return {
      line("slaves", options_.slaves),
      line("connections", stats_.connections),
      line("connection failures", stats_.connectFailures),
      line("registered", stats_.registered),
      line("frames rendered", stats_.framesRendered),
      line("progress reports", stats_.progressReports),
      line("errors", stats_.errors),
      line("crashes", stats_.crashes),
      line("drops", stats_.drops),
      line("closed by server", stats_.closedByServer),
      line("shutdown requests", stats_.shutdownRequests),
      line("protocol errors", stats_.protocolErrors),
      QStringLiteral("seconds: %1").arg(ElapsedSeconds(), 0, 'f', 1),
  };
}

void MessengerSimulator::Log(const QString& line) const {
  if (logger_) logger_(line);
}

void MessengerSimulator::MessengerConnected() {
  // connected_ counts the connections open now and goes down again on disconnect;
  // stats_.connections only grows, reconnections included.
  ++connected_;
  ++stats_.connections;
}

void MessengerSimulator::MessengerDisconnected() { --connected_; }

void MessengerSimulator::MessengerRegistered(bool firstTime) {
  ++stats_.registered;
  // Only a slave's first registration moves registeredOnce_, so registrations after a reconnect do
  // not reach the total early; with 3 slaves, the third first-time registration logs and emits
  // allRegistered.
  if (!firstTime || ++registeredOnce_ != options_.slaves) return;
  stats_.allRegisteredMs = clock_.elapsed();
  if (Logs(SimulatorVerbosity::Normal)) {
    Log(QStringLiteral("all %1 slaves registered after %2 ms")
            .arg(options_.slaves)
            .arg(stats_.allRegisteredMs));
  }
  emit allRegistered();
}

void MessengerSimulator::FrameRendered() {
  // The caller has already counted the frame in stats_; with stopAfterFrames 100, the call that
  // sees 100 schedules Stop, and stopping_ keeps later frames from scheduling it again.
  if (options_.stopAfterFrames > 0 && stats_.framesRendered >= options_.stopAfterFrames && !stopping_) {
    // Not from inside the messenger that is answering: it goes on with its own reply first.
    stopping_ = true;
    QTimer::singleShot(0, this, &MessengerSimulator::Stop);
  }
}

void MessengerSimulator::MessengerEnded() {
  // Each messenger must report its end once; when the count reaches the number of messengers, the
  // run finishes.
  if (++ended_ == static_cast<int>(messengers_.size())) Finish();
}

void MessengerSimulator::SendLaterReports() {
  for (auto& messenger : messengers_) messenger->SendLaterReport();
}

void MessengerSimulator::Finish() {
  // Finish can be reached both from the zero-slave case and from the last MessengerEnded, so it
  // guards against a second finished signal.
  if (finished_) return;
  finished_ = true;
  stopTimer_.stop();
  reportTimer_.stop();
  giveUpTimer_.stop();
  emit finished();
}

}  // namespace tessary
