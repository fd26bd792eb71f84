/*
 * Simulates one slave's messenger over TCP. A SimulatedMessenger connects to one of the server's
 * ports, sends its connect message and first machine report, then answers each framed request as
 * the assembler completes it. A frame is rendered on a clock: StartFrame draws the frame's length
 * and outcome from the seeded SimRandom, Advance sends due progress reports and ends the frame
 * from timers, and Pause and Resume freeze and restart that clock. The connection moves through
 * Connecting, Connected, Closing, WaitingToReconnect and Ended; OnSocketGone is where an ending is
 * counted and a reconnect planned. Counters and log lines go to the owning MessengerSimulator.
 */
#include "tools/simulated_messenger.h"

#include <QTimerEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "tools/messenger_simulator.h"

namespace tessary {

namespace {

// What a messenger answers to each request it carries out.
const char* SuccessText(std::int32_t request) {
  // The default gives empty text, but each request that Handle passes to Succeed has its own case
  // here.
  switch (request) {
    case CN_OPENSLAVEMSG:
      return "Slave opened";
    case CN_LOADPROJECTMSG:
      return "Project loaded";
    case CN_RENDERINFOMSG:
      return "Render settings taken";
    case CN_RENDERFRAMEMSG:
      return "Rendering";
    case CN_CLOSEPROJECTMSG:
      return "Project closed";
    case CN_PAUSERENDERMSG:
      return "Render paused";
    case CN_RESUMERENDERMSG:
      return "Render resumed";
    case CN_STOPRENDERMSG:
      return "Render stopped";
    case CN_CLOSESLAVEMSG:
      return "Slave closed";
    default:
      return "";
  }
}

// The server's requests by name, for verbose output.
const char* RequestName(std::int32_t id) {
  static const std::pair<std::int32_t, const char*> kNames[] = {
      {CN_CONNECTMSG, "CN_CONNECTMSG"},
      {CN_ERRORMSG, "CN_ERRORMSG"},
      {CN_OPENSLAVEMSG, "CN_OPENSLAVEMSG"},
      {CN_LOADPROJECTMSG, "CN_LOADPROJECTMSG"},
      {CN_RENDERINFOMSG, "CN_RENDERINFOMSG"},
      {CN_RENDERFRAMEMSG, "CN_RENDERFRAMEMSG"},
      {CN_CLOSEPROJECTMSG, "CN_CLOSEPROJECTMSG"},
      {CN_PAUSERENDERMSG, "CN_PAUSERENDERMSG"},
      {CN_RESUMERENDERMSG, "CN_RESUMERENDERMSG"},
      {CN_STOPRENDERMSG, "CN_STOPRENDERMSG"},
      {CN_CLOSESLAVEMSG, "CN_CLOSESLAVEMSG"},
      {CN_POLLMSG, "CN_POLLMSG"},
      {CN_STRINGMSG, "CN_STRINGMSG"},
      {CN_CHANGESLAVEEXEMSG, "CN_CHANGESLAVEEXEMSG"},
      {CN_SHUTDOWNMESSENGERMSG, "CN_SHUTDOWNMESSENGERMSG"},
      {CN_RESETSVNCACHEMSG, "CN_RESETSVNCACHEMSG"},
      {CN_NODEMSG, "CN_NODEMSG"},
  };
  // A linear search of the small table; an id not listed, such as a reply the server may add
  // later, is logged as "unknown".
  for (const auto& [known, name] : kNames) {
    if (known == id) return name;
  }
  return "unknown";
}

// The constructor seeds each messenger's SimRandom with this, so slaves draw separate sequences
// while the same run seed repeats every one of them.
std::uint64_t MessengerSeed(std::uint64_t seed, int number) {
  // Seeds a whole generator step apart, so neighbours do not share a sequence.
  return seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(number) * 0xBF58476D1CE4E5B9ull;
}

}  // namespace

std::uint64_t SimRandom::Next() {
  // Unsigned arithmetic wraps modulo 2^64, which the step and the multiplications below rely on;
  // the state only ever advances by the fixed step, and the shifts and products only scramble the
  // output.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Ports and platforms are taken in turn: with firstPort 49200, number 9 gives (9 - 1) % 8 = 0,
// port 49200 again, and with platforms {0, 1}, number 3 gives platform 0. The platform list must
// not be empty, since its size is the divisor.
SimulatedMessenger::SimulatedMessenger(MessengerSimulator& owner, int number)
    : owner_(owner),
      name_(MessengerSimulator::SlaveName(owner.Options().namePrefix, number).toStdString()),
      port_(static_cast<quint16>(owner.Options().firstPort + (number - 1) % 8)),
      platformIndex_(owner.Options().platforms[(number - 1) % owner.Options().platforms.size()]),
      random_(MessengerSeed(owner.Options().seed, number)),
      socket_(new QTcpSocket(this)) {
  connect(socket_, &QTcpSocket::connected, this, &SimulatedMessenger::OnConnected);
  connect(socket_, &QTcpSocket::readyRead, this, &SimulatedMessenger::OnReadyRead);
  // Both the disconnection and the error of one ending lead to OnSocketGone, which tells them
  // apart by state.
  connect(socket_, &QTcpSocket::disconnected, this, &SimulatedMessenger::OnSocketGone);
  connect(socket_, &QTcpSocket::errorOccurred, this, &SimulatedMessenger::OnSocketGone);
}

SimulatedMessenger::~SimulatedMessenger() {
  // Signals are cut first so that anything the abort emits does not run OnSocketGone and report an
  // ending to the owner from a messenger being destroyed.
  socket_->disconnect(this);
  socket_->abort();
}

void SimulatedMessenger::Connect() {
  // Every per-connection flag and the assembler are reset, so a reconnect after a drop starts like
  // the first connection and no partial bytes of the old one remain; everRegistered_ is kept.
  state_ = State::Connecting;
  registered_ = false;
  reconnectAfterClose_ = false;
  selfConnected_ = false;
  assembler_ = MessageAssembler();
  socket_->connectToHost(owner_.Options().host, port_);
}

void SimulatedMessenger::Shutdown() {
  AbandonFrame();
  reconnectTimer_.stop();
  reconnectAfterClose_ = false;
  switch (state_) {
    case State::Connected:
      state_ = State::Closing;
      socket_->disconnectFromHost();  // reports the end at once when nothing is left to send
      break;
    case State::Connecting:
      // While still connecting there is nothing to close in order, so the attempt is cut.
      CloseNow();
      break;
    case State::WaitingToReconnect:
      // No socket is open and the reconnect timer was stopped above, so only the end remains to
      // report.
      End();
      break;
    case State::Closing:
    case State::Ended:
      break;
  }
}

void SimulatedMessenger::Abort() {
  reconnectTimer_.stop();
  reconnectAfterClose_ = false;
  // A messenger waiting to reconnect is ended first, so the check below finds Ended and leaves the
  // socket alone.
  if (state_ == State::WaitingToReconnect) End();
  if (state_ != State::Ended) CloseNow();
}

void SimulatedMessenger::CloseNow() {
  // Closing is set first so that OnSocketGone does not count the end as closed by the server.
  state_ = State::Closing;
  socket_->abort();
  OnSocketGone();  // in case the socket did not report it; a second report changes nothing
}

void SimulatedMessenger::OnConnected() {
  // With no server on a port in the range for outgoing connections, the system may connect the
  // socket to itself; that is no server.
  if (socket_->localPort() == socket_->peerPort() && socket_->localAddress() == socket_->peerAddress()) {
    // The state stays Connecting, so OnSocketGone counts a connect failure and its message says
    // that no server listens.
    selfConnected_ = true;
    socket_->abort();
    OnSocketGone();  // a failure to connect
    return;
  }
  state_ = State::Connected;
  // connected_ records that the owner was told of the connection, so OnSocketGone reports a
  // disconnection only when it pairs with this.
  connected_ = true;
  socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  owner_.MessengerConnected();
  // The server answers the connect message and report with CN_CONNECTMSG, which Handle takes as
  // registration.
  Send(ConnectMsg(1, name_));
  Send(MachineReport(CN_SLAVESTATSMSG));
}

SlaveStatsMsg SimulatedMessenger::MachineReport(std::int32_t id) const {
  const SimulatorOptions& options = owner_.Options();
  // Platform 1 reports as a Mac and any other index as a PC; the id tells a first report from a
  // later update.
  const bool mac = platformIndex_ == 1;
  SlaveStatsMsg report(id);
  report.exeValid = 1;
  report.ramMB = options.memoryMB;
  report.name = name_;
  report.platform = mac ? "Mac" : "PC";
  report.os = mac ? "macOS 13.6" : "Windows 10 Pro";
  report.version = options.version.toStdString();
  report.slaveExe = mac ? "/Applications/Render Slave.app" : "C:/Program Files/Render Slave/RenderSlave.exe";
  report.userData = "simulated";
  report.platformIndex = platformIndex_;
  return report;
}

void SimulatedMessenger::SendLaterReport() {
  // Before registration, or once the connection is gone, a due report is skipped rather than
  // queued.
  if (IsRegistered()) Send(MachineReport(CN_SLAVESTATSUPDATEMSG));
}

void SimulatedMessenger::OnReadyRead() {
  while (state_ == State::Connected && socket_->bytesAvailable() > 0) {
    // Reads at most 64 KiB at a time and stops when the state leaves Connected, so nothing is read
    // after a handler ends the connection.
    const QByteArray bytes = socket_->read(64 * 1024);
    // An empty read ends the loop instead of spinning on bytesAvailable.
    if (bytes.isEmpty()) break;
    assembler_.Append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // A handler may end the connection; nothing more is read then.
    while (state_ == State::Connected) {
      const MessageAssembler::Status status = assembler_.Next(message_);
      if (status == MessageAssembler::Status::Incomplete) break;
      // Once the stream holds bytes that are no message, later messages cannot be found again, so
      // the connection is cut.
      if (status == MessageAssembler::Status::ProtocolError) {
        ++owner_.stats_.protocolErrors;
        owner_.Log(
            QStringLiteral("%1: the server sent bytes that are no message; closing").arg(name_.c_str()));
        Abort();
        return;
      }
      Handle(message_);
    }
  }
}

void SimulatedMessenger::OnSocketGone() {
  // Both the error and the disconnection of one ending arrive here; the first one counts.
  switch (state_) {
    // A failed connection ends without any reconnect, whatever reconnectAfterClose_ holds.
    case State::Connecting:
      ++owner_.stats_.connectFailures;
      if (owner_.Logs(SimulatorVerbosity::Normal)) {
        owner_.Log(
            QStringLiteral("%1: cannot connect to %2 port %3: %4")
                .arg(name_.c_str(), owner_.Options().host)
                .arg(port_)
                .arg(selfConnected_ ? QStringLiteral("no server listens there") : socket_->errorString()));
      }
      End();
      return;
    case State::Connected:
      ++owner_.stats_.closedByServer;
      if (owner_.Logs(SimulatorVerbosity::Verbose))
        owner_.Log(QStringLiteral("%1: closed by the server").arg(name_.c_str()));
      break;
    // The messenger closed the connection itself, so nothing is counted.
    case State::Closing:
      break;
    case State::WaitingToReconnect:
    case State::Ended:
      return;
  }
  AbandonFrame();
  if (connected_) {
    connected_ = false;
    owner_.MessengerDisconnected();
  }
  // Only a drop sets reconnectAfterClose_; with reconnectMs 0, or while the owner stops, the
  // messenger ends instead.
  if (reconnectAfterClose_ && owner_.Options().reconnectMs > 0 && !owner_.IsStopping()) {
    state_ = State::WaitingToReconnect;
    reconnectTimer_.start(owner_.Options().reconnectMs, this);
  } else {
    End();
  }
}

void SimulatedMessenger::End() {
  // Repeated calls do nothing, so the owner hears of each move into Ended once.
  if (state_ == State::Ended) return;
  state_ = State::Ended;
  owner_.MessengerEnded();
}

void SimulatedMessenger::Send(const StreamMsg& message) {
  const std::string bytes = FrameMessage(message);
  socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  if (owner_.Logs(SimulatorVerbosity::Verbose)) {
    owner_.Log(QStringLiteral("%1 -> %2 %3")
                   .arg(name_.c_str())
                   .arg(message.id)
                   .arg(QString::fromStdString(message.GetMsgName())));
  }
}

void SimulatedMessenger::Succeed(std::int32_t request) { Send(SuccessfulMsg(request, SuccessText(request))); }

void SimulatedMessenger::Handle(const std::string& message) {
  // A message whose id cannot be read is ignored, without a log line or answer.
  KivoStream in(message);
  std::int32_t id = 0;
  if (!in.ReadInt(id)) return;
  if (owner_.Logs(SimulatorVerbosity::Verbose)) {
    owner_.Log(QStringLiteral("%1 <- %2 %3").arg(name_.c_str()).arg(id).arg(QLatin1String(RequestName(id))));
  }
  switch (id) {
    case CN_CONNECTMSG:  // the first machine report has been registered
      registered_ = true;
      // Only the messenger's first registration is reported as new; after a reconnect the owner is
      // told false.
      owner_.MessengerRegistered(!everRegistered_);
      everRegistered_ = true;
      break;
    case CN_ERRORMSG: {
      ErrorMsg error;
      if (error.Deserialize(in) && owner_.Logs(SimulatorVerbosity::Normal)) {
        owner_.Log(QStringLiteral("%1: the server reports error %2: %3")
                       .arg(name_.c_str())
                       .arg(error.code)
                       .arg(QString::fromStdString(error.text)));
      }
      break;
    }
    case CN_OPENSLAVEMSG:
    case CN_RENDERINFOMSG:
      Succeed(id);
      break;
    case CN_CLOSEPROJECTMSG:
    case CN_CLOSESLAVEMSG:
      AbandonFrame();
      Succeed(id);
      break;
    case CN_LOADPROJECTMSG:
      Succeed(id);
      // After the project loads, the messenger tells the server it is ready for a frame.
      Send(StreamMsg(CN_READYFORFRAMEMSG));
      break;
    case CN_RENDERFRAMEMSG: {
      FrameMsg frame;
      // A frame that cannot be read, or that arrives while the owner stops, is neither
      // acknowledged nor started.
      if (!frame.Deserialize(in) || owner_.IsStopping()) break;
      Succeed(id);
      StartFrame(frame.frame);
      break;
    }
    case CN_PAUSERENDERMSG:
      Succeed(id);
      Pause();
      break;
    case CN_RESUMERENDERMSG:
      Succeed(id);
      Resume();
      break;
    case CN_STOPRENDERMSG:
      AbandonFrame();
      Succeed(id);
      break;
    case CN_SHUTDOWNMESSENGERMSG:
      ++owner_.stats_.shutdownRequests;
      Shutdown();
      break;
    default:  // 311 poll, 317 named values, 319 slave program, 331 cache, 332 text: nothing to answer
      break;
  }
}

void SimulatedMessenger::StartFrame(std::int32_t frame) {
  const SimulatorOptions& options = owner_.Options();
  // The same draws every frame, so one slave's sequence does not depend on its outcomes.
  const double roll = random_.Uniform();
  const double jitter = random_.Uniform() * 2 - 1;
  const double failurePoint = random_.Uniform();

  // Stops any timer left from an earlier frame before the new one is set up.
  renderTimer_.stop();
  rendering_ = true;
  paused_ = false;
  frame_ = frame;
  // With renderMs 1000, jitterMs 400 and jitter -0.5 this gives 1000 - 200 = 800 ms; a jitter
  // larger than the render time is clamped to 0.
  totalMs_ = std::max<qint64>(0, options.renderMs + std::llround(jitter * options.jitterMs));
  // The rates are stacked bands: with drop 0.1, crash 0.05 and error 0.05, a roll of 0.12 falls in
  // 0.10 to 0.15 and gives Crash, and any roll from 0.2 up completes.
  if (roll < options.dropRate) {
    outcome_ = Outcome::Drop;
  } else if (roll < options.dropRate + options.crashRate) {
    outcome_ = Outcome::Crash;
  } else if (roll < options.dropRate + options.crashRate + options.errorRate) {
    outcome_ = Outcome::Error;
  } else {
    outcome_ = Outcome::Complete;
  }
  // A failure happens at a drawn share of the frame: failurePoint 0.25 of 800 ms ends it at 200
  // ms.
  endMs_ = outcome_ == Outcome::Complete ? totalMs_
                                         : static_cast<qint64>(failurePoint * static_cast<double>(totalMs_));
  // A frame of 0 ms plans no reports, and the Advance below ends it at once, before Handle
  // returns.
  reportsPlanned_ = totalMs_ > 0 ? options.progressReports : 0;
  reportsSent_ = 0;
  renderedBeforeMs_ = 0;
  sinceResume_.start();
  Advance();
}

void SimulatedMessenger::AbandonFrame() {
  // Nothing is sent: the frame is forgotten, and a later EndFrame cannot happen because the timer
  // is stopped.
  rendering_ = false;
  paused_ = false;
  renderTimer_.stop();
}

void SimulatedMessenger::Pause() {
  if (!rendering_ || paused_) return;
  // The time rendered so far is frozen, so a resume continues from it instead of from the frame's
  // start.
  renderedBeforeMs_ = RenderedMs();
  paused_ = true;
  renderTimer_.stop();
}

void SimulatedMessenger::Resume() {
  if (!rendering_ || !paused_) return;
  paused_ = false;
  sinceResume_.start();
  Advance();
}

qint64 SimulatedMessenger::RenderedMs() const {
  // While paused the clock reads only the frozen time; otherwise it adds the time since the last
  // resume.
  return paused_ ? renderedBeforeMs_ : renderedBeforeMs_ + sinceResume_.elapsed();
}

// Reports are spread evenly with none at the end: 800 ms and 3 planned give 200, 400 and 600 ms,
// each sent as 1/4, 2/4 and 3/4 done.
qint64 SimulatedMessenger::ReportDueMs(int report) const { return totalMs_ * report / (reportsPlanned_ + 1); }

void SimulatedMessenger::Advance() {
  if (!rendering_ || paused_) return;
  const qint64 rendered = RenderedMs();
  while (reportsSent_ < reportsPlanned_ && ReportDueMs(reportsSent_ + 1) <= rendered &&
         ReportDueMs(reportsSent_ + 1) < endMs_) {
    ++reportsSent_;
    ++owner_.stats_.progressReports;
    Send(PercentCompleteMsg(static_cast<float>(reportsSent_) / static_cast<float>(reportsPlanned_ + 1)));
  }
  if (rendered >= endMs_) {
    EndFrame();
    return;
  }
  // The timer waits for whichever comes first, the next report or the end: rendered 250 with the
  // next report at 400 and the end at 800 waits 150 ms.
  qint64 next = endMs_;
  if (reportsSent_ < reportsPlanned_) next = std::min(next, ReportDueMs(reportsSent_ + 1));
  renderTimer_.start(static_cast<int>(next - rendered), this);
}

void SimulatedMessenger::EndFrame() {
  rendering_ = false;
  renderTimer_.stop();
  // The frame message's name is passed as the second field of each error report below.
  const std::string where = FrameMsg().GetMsgName();
  switch (outcome_) {
    case Outcome::Complete:
      Send(StreamMsg(CN_FRAMECOMPLETEMSG));
      ++owner_.stats_.framesRendered;
      owner_.FrameRendered();
      break;
    case Outcome::Error:
      ++owner_.stats_.errors;
      Send(ErrorMsg(owner_.Options().errorCode, where,
                    "Simulated render error on frame " + std::to_string(frame_)));
      break;
    case Outcome::Crash:
      ++owner_.stats_.crashes;
      // The server puts this slave's crash count in place of "%1".
      Send(ErrorMsg(326, where, "Render program crashed on frame " + std::to_string(frame_) + " (crash %1)"));
      break;
    case Outcome::Drop:
      Drop();
      break;
  }
}

void SimulatedMessenger::Drop() {
  ++owner_.stats_.drops;
  if (owner_.Logs(SimulatorVerbosity::Verbose)) {
    owner_.Log(QStringLiteral("%1: dropping the connection in frame %2").arg(name_.c_str()).arg(frame_));
  }
  socket_->flush();  // what was answered before the drop still goes out
  // Set before CloseNow so that the OnSocketGone it calls plans a reconnect.
  reconnectAfterClose_ = true;
  CloseNow();
}

void SimulatedMessenger::timerEvent(QTimerEvent* event) {
  // QBasicTimer repeats until stopped, so each timer is stopped when it fires and restarted only
  // when needed.
  if (event->timerId() == renderTimer_.timerId()) {
    renderTimer_.stop();
    Advance();
  } else if (event->timerId() == reconnectTimer_.timerId()) {
    reconnectTimer_.stop();
    Connect();
  }
}

}  // namespace tessary
