#pragma once
// One simulated slave machine: its messenger's connection to the server, and a render program that
// renders one frame at a time on a clock that a pause stops.

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QTcpSocket>
#include <cstdint>
#include <string>

#include "net/message_framing.h"

namespace tessary {

class MessengerSimulator;

// A small seeded generator (SplitMix64): the same seed gives the same render times, errors, crashes
// and drops on every machine and with any order of events between slaves.
class SimRandom {
 public:
  explicit SimRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

 private:
  std::uint64_t state_;
};

class SimulatedMessenger final : public QObject {
  Q_OBJECT
 public:
  // `number` counts from 1 and gives the name, the port and the platform.
  SimulatedMessenger(MessengerSimulator& owner, int number);
  ~SimulatedMessenger() override;

  void Connect();
  // Ends the connection in order, or at once while it is still being made.
  void Shutdown();
  // Cuts a connection that does not close in order.
  void Abort();
  bool IsRegistered() const { return state_ == State::Connected && registered_; }
  void SendLaterReport();

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  enum class State { Connecting, Connected, Closing, WaitingToReconnect, Ended };
  enum class Outcome { Complete, Error, Crash, Drop };

  void OnConnected();
  void OnReadyRead();
  void OnSocketGone();
  void Handle(const std::string& message);
  void Send(const StreamMsg& message);
  void Succeed(std::int32_t request);
  SlaveStatsMsg MachineReport(std::int32_t id) const;

  void StartFrame(std::int32_t frame);
  void AbandonFrame();
  void Pause();
  void Resume();
  // Sends the progress reports that are due and ends the frame when its time has come.
  void Advance();
  qint64 RenderedMs() const;
  qint64 ReportDueMs(int report) const;
  void EndFrame();
  void Drop();
  // Cuts the connection and reports its end.
  void CloseNow();
  void End();

  MessengerSimulator& owner_;
  const std::string name_;
  const quint16 port_;
  const int platformIndex_;
  SimRandom random_;
  QTcpSocket* socket_;
  MessageAssembler assembler_;
  std::string message_;
  State state_ = State::Ended;
  bool connected_ = false;
  bool registered_ = false;
  bool reconnectAfterClose_ = false;
  bool selfConnected_ = false;
  bool everRegistered_ = false;
  QBasicTimer reconnectTimer_;

  // The frame being rendered.
  bool rendering_ = false;
  bool paused_ = false;
  std::int32_t frame_ = 0;
  Outcome outcome_ = Outcome::Complete;
  qint64 totalMs_ = 0;
  qint64 endMs_ = 0;             // when the outcome happens: the total, or earlier for a failure
  qint64 renderedBeforeMs_ = 0;  // render time before the last resume
  QElapsedTimer sinceResume_;
  int reportsPlanned_ = 0;
  int reportsSent_ = 0;
  QBasicTimer renderTimer_;
};

}  // namespace tessary
