#pragma once
// A simulated farm: N slave machines whose messengers connect to a server and answer its requests
// the way a messenger and its render program would. One thread, event-driven: thousands of slaves
// fit in one process. The command-line program, tests and benchmarks all drive it.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "support/files.h"

namespace tessary {

class SimulatedMessenger;

enum class SimulatorVerbosity { Quiet, Normal, Verbose };

struct SimulatorOptions {
  QString host = QStringLiteral("127.0.0.1");
  int firstPort = 49200;  // the server's eight ports from here are used round robin
  int slaves = 1;
  QString namePrefix = QStringLiteral("sim");  // slaves are named prefix-001, prefix-002, ...
  std::uint32_t memoryMB = 16384;
  QString version = QStringLiteral("16.0");
  // Platform indexes (0 PC, 1 Mac), given to the slaves in turn.
  std::vector<int> platforms = {0};
  int renderMs = 1000;  // 0 with no jitter: every frame completes as soon as it is asked for
  int jitterMs = 0;     // each frame takes renderMs plus or minus up to this
  int progressReports = 4;
  // Chances per frame, together at most 1. An error or a crash is reported in place of the
  // completion; a drop closes the connection in the middle of the frame.
  double errorRate = 0;
  int errorCode = 305;
  double crashRate = 0;
  double dropRate = 0;
  int reconnectMs = 0;       // a dropped messenger connects again after this; 0: never
  int reportIntervalMs = 0;  // later machine reports (318); 0: none
  std::uint64_t seed = 1;
  std::int64_t stopAfterFrames = 0;  // 0: no limit
  double stopAfterSeconds = 0;       // 0: no limit
  SimulatorVerbosity verbosity = SimulatorVerbosity::Normal;
};

struct SimulatorStats {
  std::int64_t connections = 0;  // connections made, reconnections included
  std::int64_t connectFailures = 0;
  std::int64_t registered = 0;  // acknowledgements of the first machine report
  std::int64_t framesRendered = 0;
  std::int64_t progressReports = 0;
  std::int64_t errors = 0;
  std::int64_t crashes = 0;
  std::int64_t drops = 0;
  std::int64_t closedByServer = 0;
  std::int64_t shutdownRequests = 0;  // messengers the server asked to shut down
  std::int64_t protocolErrors = 0;    // connections ended over bytes that were no message
  // From Start until every slave had been registered once; -1 until then.
  std::int64_t allRegisteredMs = -1;
};

// Each slave is one open socket, and the usual soft limit of 1024 open files is too few for a large
// farm: raises this process's limit to at least `files` as far as the hard limit allows. False when
// it stays below.


class MessengerSimulator : public QObject {
  Q_OBJECT
 public:
  explicit MessengerSimulator(SimulatorOptions options, QObject* parent = nullptr);
  ~MessengerSimulator() override;

  // Connects every slave at once.
  void Start();
  // Ends every connection in order (replies already written are sent first); finished() follows.
  void Stop();

  // Every connection has ended: stopped, closed by the server or never made.
  bool IsFinished() const { return finished_; }
  bool IsStopping() const { return stopping_; }
  int ConnectedCount() const { return connected_; }
  const SimulatorOptions& Options() const { return options_; }
  const SimulatorStats& Stats() const { return stats_; }
  double ElapsedSeconds() const { return clock_.isValid() ? clock_.elapsed() / 1000.0 : 0.0; }
  // The summary, one "what: count" line each.
  QStringList Summary() const;

  // Where notes go: normal ones (connection failures, all registered) and, when verbose, every
  // message sent and received. None: nowhere.
  void SetLogger(std::function<void(const QString&)> logger) { logger_ = std::move(logger); }

  static QString SlaveName(const QString& prefix, int number);

 signals:
  void allRegistered();
  // Emitted once. Do not delete the simulator from a slot of it; use deleteLater.
  void finished();

 private:
  friend class SimulatedMessenger;

  bool Logs(SimulatorVerbosity level) const { return logger_ && options_.verbosity >= level; }
  void Log(const QString& line) const;
  void MessengerConnected();
  void MessengerDisconnected();
  void MessengerRegistered(bool firstTime);
  void FrameRendered();
  void MessengerEnded();
  void SendLaterReports();
  void Finish();

  SimulatorOptions options_;
  SimulatorStats stats_;
  std::vector<std::unique_ptr<SimulatedMessenger>> messengers_;
  std::function<void(const QString&)> logger_;
  QElapsedTimer clock_;
  QTimer reportTimer_;
  QTimer stopTimer_;
  QTimer giveUpTimer_;
  int connected_ = 0;
  int registeredOnce_ = 0;
  int ended_ = 0;
  bool stopping_ = false;  // no new frames are taken
  bool shutdownStarted_ = false;
  bool finished_ = false;
};

}  // namespace tessary
