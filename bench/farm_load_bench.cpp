// The whole farm under load, over loopback:
// - the headless server as its own process rendering a large pool for 100 simulated slaves with
//   zero-time frames: frames a second beside a raw ping-pong of the same messages over 100 plain
//   sockets, and the time a slave waits from its frame-complete report to its next frame;
// - the same program with an idle pool: how long 1,000 slaves connecting at once take to be
//   registered, and its resident memory per connected slave with 2,000 of them;
// - a server in this process with 2,000 idle slaves: the cost of one status tick.
// Each figure comes from one bounded run; the benchmark library only reports them.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/headless_prompts.h"
#include "app/server.h"
#include "farm/pool_doc.h"
#include "farm/pool_file.h"
#include "jobdef/output_settings.h"
#include "jobdef/render_settings.h"
#include "net/message_framing.h"
#include "support/files.h"
#include "tools/messenger_simulator.h"

namespace tessary {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kFarmSlaves = 100;
constexpr int kPoolFrames = 400000;  // more than the measured run renders
constexpr int kWarmUpFrames = 5000;
constexpr int kRateWindowMs = 3000;
constexpr int kLatencyWindowMs = 1500;
constexpr int kBurstSlaves = 1000;
constexpr int kIdleSlaves = 2000;
constexpr int kTicks = 110;  // ten rounds of the slow poll, which comes every 11th tick

// Qt's sockets, timers and processes need an application object; the shared main makes none.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "bench_farm_load";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  (void)app;
}

template <typename Condition>
bool RunUntil(Condition done, int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < milliseconds)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

void RunFor(int milliseconds) {
  RunUntil([] { return false; }, milliseconds);
}

// Eight free consecutive ports below the range the system hands out for outgoing connections.
std::optional<int> FreePorts() {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> firstPorts(20000, 32000);
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int first = firstPorts(random);
    bool free = true;
    for (int port = first; port < first + 8 && free; ++port) {
      QTcpServer probe;
      free = probe.listen(QHostAddress::Any, static_cast<quint16>(port));
    }
    if (free) return first;
  }
  return std::nullopt;
}

// A pool file that auto-joins, with one job of frames 1 to `frames`, or none.
bool WritePool(const std::string& path, int frames) {
  SystemClock clock;
  std::ostringstream quiet;
  HeadlessPrompts prompts(quiet);
  FarmContext farm(clock, prompts);
  Options options;
  FileServerLog log(path + ".log", clock);
  PoolTitles titles;
  PoolContext context{farm, options, log, titles};
  CPoolDoc pool(context);
  pool.SetAutoJoin(true);
  if (frames > 0) {
    std::unique_ptr<Job> job = pool.MakeJob();
    job->SetName("Load");
    job->SetProjectPath("/farm/load.prj");
    CustomRange range;
    range.Append(1, static_cast<std::uint32_t>(frames));
    job->OutputSettings().SetRangeType(FrameRangeType::CustomRange);
    job->OutputSettings().SetCustomRangeValue(range);
    pool.AddNewJob(std::move(job));
  }
  return pool.Save(path);
}

// User and system time of a process from its /proc stat file, in seconds; 0 when unknown.
double ProcessCpuSeconds(const QString& statFile) {
  QFile file(statFile);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray text = file.readAll();
  // The fields after the parenthesised name, which may hold spaces: state is the third field.
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return 0;
  return static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong()) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The headless program serving one pool file from a temporary folder.
class HeadlessServer {
 public:
  HeadlessServer(int poolFrames, std::string& error) {
    const std::string pool = folder_.filePath(QStringLiteral("load.rpl")).toStdString();
    const std::optional<int> ports = FreePorts();
    if (!folder_.isValid() || !ports || !WritePool(pool, poolFrames)) {
      error = "cannot prepare the server's folder, pool or ports";
      return;
    }
    firstPort_ = *ports;
    process_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&process_, &QProcess::readyRead, [this] { output_ += process_.readAll(); });
    process_.start(
        QStringLiteral(TESSARY_PROGRAM),
        {QStringLiteral("--headless"), QStringLiteral("--data-dir"), folder_.filePath(QStringLiteral("data")),
         QStringLiteral("--settings"), folder_.filePath(QStringLiteral("options.ini")),
         QStringLiteral("--port"), QString::number(firstPort_), QStringLiteral("--set"),
         QStringLiteral("Global/Launch Throttle=0"), QStringLiteral("--set"),
         QStringLiteral("Global/Status Update Time=1"), QString::fromStdString(pool)});
    if (!process_.waitForStarted(5000) ||
        !RunUntil([this] { return output_.contains("listening on ports") || !Running(); }, 20000) ||
        !Running()) {
      error = "the headless server did not start: " + output_.toStdString();
    }
  }

  ~HeadlessServer() {
    if (!Running()) return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }

  bool Running() const { return process_.state() == QProcess::Running; }
  int FirstPort() const { return firstPort_; }

  // Processor time the program has used, in seconds.
  double CpuSeconds() const {
    return ProcessCpuSeconds(QStringLiteral("/proc/%1/stat").arg(process_.processId()));
  }

  // The program's resident memory in KiB; 0 when unknown.
  std::int64_t ResidentKiB() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLongLong();
    }
    return 0;
  }

 private:
  QTemporaryDir folder_;
  QProcess process_;
  QByteArray output_;
  int firstPort_ = 0;
};

SimulatorOptions ZeroTimeSlaves(int firstPort, int slaves, const char* prefix) {
  SimulatorOptions options;
  options.firstPort = firstPort;
  options.slaves = slaves;
  options.namePrefix = QString::fromLatin1(prefix);
  options.renderMs = 0;
  options.progressReports = 0;
  // Verbose only reaches a logger, and there is one only while the frame latency is measured.
  options.verbosity = SimulatorVerbosity::Verbose;
  return options;
}

void StopSimulator(MessengerSimulator& simulator) {
  simulator.Stop();
  RunUntil([&] { return simulator.IsFinished(); }, 10000);
}

// Records, per slave, the time from sending a frame-complete report to receiving its next frame,
// from the simulator's own record of every message it sends and receives.
class CompleteToNextFrame {
 public:
  void Note(const QString& line) {
    const auto now = SteadyClock::now();
    const qsizetype arrow = line.indexOf(QLatin1String(" -> 313 "));
    if (arrow > 0) {
      completed_[line.left(arrow)] = now;
      return;
    }
    const qsizetype received = line.indexOf(QLatin1String(" <- 305 "));
    if (received <= 0) return;
    const auto sent = completed_.find(line.left(received));
    if (sent == completed_.end()) return;
    samples_.push_back(std::chrono::duration<double, std::micro>(now - sent->second).count());
    completed_.erase(sent);
  }

  std::size_t Count() const { return samples_.size(); }
  // The `fraction` quantile in microseconds.
  double Quantile(double fraction) {
    if (samples_.empty()) return 0;
    const std::size_t index =
        std::min(samples_.size() - 1, static_cast<std::size_t>(fraction * samples_.size()));
    std::nth_element(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(index), samples_.end());
    return samples_[index];
  }

 private:
  std::unordered_map<QString, SteadyClock::time_point> completed_;
  std::vector<double> samples_;
};

struct FarmRun {
  std::string error;
  double framesPerSecond = 0;
  double medianUs = 0;
  double p99Us = 0;
  double seconds = 0;
  double serverCpuUsPerFrame = 0;
  double simulatorCpuUsPerFrame = 0;
};

// 100 slaves render a large pool served by the headless program: frames a second over a window
// after the warm-up, then the complete-to-next-frame times over a second window.
const FarmRun& FarmRenders() {
  static const FarmRun run = [] {
    FarmRun result;
    EnsureApplication();
    HeadlessServer server(kPoolFrames, result.error);
    if (!result.error.empty()) return result;
    MessengerSimulator simulator(ZeroTimeSlaves(server.FirstPort(), kFarmSlaves, "load"));
    simulator.Start();
    const SimulatorStats& stats = simulator.Stats();
    if (!RunUntil([&] { return stats.framesRendered >= kWarmUpFrames; }, 30000)) {
      result.error = "the farm rendered only " + std::to_string(stats.framesRendered) + " frames in 30 s";
      StopSimulator(simulator);
      return result;
    }
    const std::int64_t before = stats.framesRendered;
    const double serverCpuBefore = server.CpuSeconds();
    const double simulatorCpuBefore = ProcessCpuSeconds(QStringLiteral("/proc/self/stat"));
    QElapsedTimer window;
    window.start();
    RunFor(kRateWindowMs);
    const double seconds = static_cast<double>(window.nsecsElapsed()) / 1e9;
    const double frames = static_cast<double>(stats.framesRendered - before);
    result.framesPerSecond = frames / seconds;
    result.serverCpuUsPerFrame = (server.CpuSeconds() - serverCpuBefore) * 1e6 / frames;
    result.simulatorCpuUsPerFrame =
        (ProcessCpuSeconds(QStringLiteral("/proc/self/stat")) - simulatorCpuBefore) * 1e6 / frames;
    result.seconds = seconds;
    if (stats.framesRendered >= kPoolFrames) result.error = "the pool ran out of frames; make it larger";

    // Recording every message slows the simulator, so this window is apart from the rate's.
    CompleteToNextFrame latency;
    simulator.SetLogger([&latency](const QString& line) { latency.Note(line); });
    RunFor(kLatencyWindowMs);
    simulator.SetLogger(nullptr);
    result.medianUs = latency.Quantile(0.5);
    result.p99Us = latency.Quantile(0.99);
    if (latency.Count() == 0) result.error = "no frame followed a frame-complete report";
    StopSimulator(simulator);
    return result;
  }();
  return run;
}

// Raw loopback TCP with the farm's shape: `pairs` connections, each with one exchange in flight,
// served by one thread and one epoll loop at each end, as the server and the simulator each run
// one event loop. The messages are those of one frame of a loaded job: the server's end sends
// the RenderInfoMsg with default settings and the FrameMsg; the messenger's end answers with
// the two SuccessfulMsgs and the frame-complete report a zero-time frame brings. Round trips a
// second.
struct PingPongEnd {
  int epoll = -1;
  std::vector<int> sockets;
  std::vector<std::string> buffers;  // bytes received and not yet answered, per socket
};

bool SendAll(int socket, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EAGAIN) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Waits for readable sockets and answers every whole `expected` message with `answer`; counts
// the answers. Stops when `running` goes false or a socket fails.
std::int64_t ServeEnd(PingPongEnd& end, const std::string& expected, const std::string& answer,
                      const std::atomic<bool>& running) {
  std::int64_t answered = 0;
  epoll_event events[128];
  char chunk[4096];
  while (running.load(std::memory_order_relaxed)) {
    const int ready = ::epoll_wait(end.epoll, events, 128, 50);
    for (int i = 0; i < ready; ++i) {
      const int index = static_cast<int>(events[i].data.u32);
      const int socket = end.sockets[index];
      std::string& buffer = end.buffers[index];
      for (;;) {
        const ssize_t n = ::recv(socket, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
      }
      std::size_t whole = 0;
      while (buffer.size() - whole >= expected.size()) {
        whole += expected.size();
        if (!SendAll(socket, answer)) return answered;
        ++answered;
      }
      buffer.erase(0, whole);
    }
  }
  return answered;
}

std::string FrameRequest() {
  RenderInfoMsg info;
  info.choreography = "Chor1";
  info.cameraPath = "Chor1/Camera1";
  info.projectPath = "/farm/shot.prj";
  info.cameraName = "Camera1";
  KivoStream render;
  render.Label(1354).Float(KivoStream::kCurrentVersion).Nl();
  NewRenderSettings().Write(render);
  info.renderSettingsBlock = render.TakeData();
  KivoStream output;
  NewOutputSettings().Write(output);
  info.outputSettingsBlock = output.TakeData();
  return FrameMessage(info) + FrameMessage(FrameMsg(123456));
}

double PingPongRoundTripsPerSecond(int pairs, int milliseconds, std::string& error) {
  const std::string request = FrameRequest();
  const std::string reply = FrameMessage(SuccessfulMsg(CN_RENDERINFOMSG, "")) +
                            FrameMessage(SuccessfulMsg(CN_RENDERFRAMEMSG, "Rendering")) +
                            FrameMessage(StreamMsg(CN_FRAMECOMPLETEMSG));

  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener, pairs) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = "cannot listen on loopback";
    if (listener >= 0) ::close(listener);
    return 0;
  }
  PingPongEnd server, messenger;
  server.epoll = ::epoll_create1(0);
  messenger.epoll = ::epoll_create1(0);
  const int on = 1;
  for (int i = 0; i < pairs && error.empty(); ++i) {
    const int slave = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(slave, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      error = "cannot connect on loopback";
      ::close(slave);
      break;
    }
    const int accepted = ::accept(listener, nullptr, nullptr);
    for (auto [end, socket] : {std::pair{&server, accepted}, std::pair{&messenger, slave}}) {
      ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.u32 = static_cast<std::uint32_t>(end->sockets.size());
      ::epoll_ctl(end->epoll, EPOLL_CTL_ADD, socket, &event);
      end->sockets.push_back(socket);
      end->buffers.emplace_back();
    }
  }
  ::close(listener);

  std::atomic<bool> running{error.empty()};
  std::thread messengerThread([&] { ServeEnd(messenger, request, reply, running); });
  // Every connection gets its first request; each reply brings the next.
  for (int socket : server.sockets) SendAll(socket, request);
  std::int64_t roundTrips = 0;
  const auto start = SteadyClock::now();
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    running = false;
  });
  roundTrips = ServeEnd(server, reply, request, running);
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
  stopper.join();
  messengerThread.join();
  for (PingPongEnd* end : {&server, &messenger}) {
    for (int socket : end->sockets) ::close(socket);
    ::close(end->epoll);
  }
  return seconds > 0 ? static_cast<double>(roundTrips) / seconds : 0;
}

struct IdleRun {
  std::string error;
  double registerMs = 0;
  double kibPerSlave = 0;
};

// The headless program with an idle pool: 1,000 slaves connect at once; then 1,000 more, and its
// resident memory grows by what 2,000 slaves cost.
const IdleRun& IdleFarm() {
  static const IdleRun run = [] {
    IdleRun result;
    EnsureApplication();
    if (!RaiseOpenFileLimit(kIdleSlaves + 200)) {
      result.error = "too few open files allowed (ulimit -n)";
      return result;
    }
    HeadlessServer server(0, result.error);
    if (!result.error.empty()) return result;
    RunFor(1500);  // a few status ticks with no slave
    const std::int64_t before = server.ResidentKiB();

    MessengerSimulator burst(ZeroTimeSlaves(server.FirstPort(), kBurstSlaves, "burst"));
    burst.Start();
    if (!RunUntil([&] { return burst.Stats().allRegisteredMs >= 0; }, 30000)) {
      result.error = std::to_string(burst.Stats().registered) + " of 1000 slaves registered in 30 s";
      StopSimulator(burst);
      return result;
    }
    result.registerMs = static_cast<double>(burst.Stats().allRegisteredMs);

    MessengerSimulator more(ZeroTimeSlaves(server.FirstPort(), kIdleSlaves - kBurstSlaves, "idle"));
    more.Start();
    if (!RunUntil([&] { return more.Stats().allRegisteredMs >= 0; }, 30000)) {
      result.error = "the second thousand slaves were not all registered in 30 s";
    }
    RunFor(2500);  // they join the pool and wait through a few status ticks
    const std::int64_t after = server.ResidentKiB();
    if (burst.ConnectedCount() + more.ConnectedCount() != kIdleSlaves)
      result.error = "slaves were disconnected";
    if (before == 0 || after == 0) result.error = "cannot read the server's resident memory";
    result.kibPerSlave = static_cast<double>(after - before) / kIdleSlaves;
    StopSimulator(burst);
    StopSimulator(more);
    return result;
  }();
  return run;
}

struct TickRun {
  std::string error;
  double meanMs = 0;
  double maxMs = 0;
};

// A server in this process, 2,000 slaves waiting in a pool with no work; each status tick timed
// alone, with the events in between handled untimed.
const TickRun& IdleTicks() {
  static const TickRun run = [] {
    TickRun result;
    EnsureApplication();
    // Both ends of every connection are in this process.
    if (!RaiseOpenFileLimit(2 * kIdleSlaves + 200)) {
      result.error = "too few open files allowed (ulimit -n)";
      return result;
    }
    QTemporaryDir folder;
    std::ostringstream quiet;
    HeadlessPrompts prompts(quiet);
    MemoryRegistry registry;
    registry.SetRegistryValue("Global", "Launch Throttle", 0);
    Server server(registry, prompts, folder.path(), folder.filePath(QStringLiteral("tmp")));
    std::optional<int> ports;
    for (int attempt = 0; attempt < 20 && !ports; ++attempt) {
      ports = FreePorts();
      if (ports && !server.Start(*ports)) ports.reset();
    }
    if (!ports) {
      result.error = "the server cannot listen";
      return result;
    }
    CPoolDoc& pool = server.Pools().New();
    pool.SetAutoJoin(true);
    MessengerSimulator simulator(ZeroTimeSlaves(*ports, kIdleSlaves, "tick"));
    simulator.Start();
    if (!RunUntil([&] { return pool.SlaveRecords().size() == static_cast<std::size_t>(kIdleSlaves); },
                  30000)) {
      result.error = std::to_string(pool.SlaveRecords().size()) + " of 2000 slaves joined the pool in 30 s";
      StopSimulator(simulator);
      server.Stop();
      return result;
    }
    double totalMs = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      const auto start = SteadyClock::now();
      server.StatusTick();
      const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
      totalMs += ms;
      result.maxMs = std::max(result.maxMs, ms);
    }
    result.meanMs = totalMs / kTicks;
    StopSimulator(simulator);
    server.Stop();
    return result;
  }();
  return run;
}

// Reports `value` in `unit` as the figure of a benchmark that ran once for `seconds`.
void Report(benchmark::State& state, const std::string& error, double value, const char* unit,
            double seconds) {
  for (auto _ : state) state.SetIterationTime(std::max(seconds, 1e-9));
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  state.counters["figure"] = value;
  state.SetLabel(unit);
}

void FramesPerSecond(benchmark::State& state) {
  const FarmRun& run = FarmRenders();
  Report(state, run.error, run.framesPerSecond, "frames/s", run.seconds);
}

void PingPong(benchmark::State& state) {
  std::string error;
  const double rate = PingPongRoundTripsPerSecond(kFarmSlaves, 2000, error);
  Report(state, error, rate, "round trips/s", 2.0);
}

void ServerCpuPerFrame(benchmark::State& state) {
  const FarmRun& run = FarmRenders();
  Report(state, run.error, run.serverCpuUsPerFrame, "µs", run.seconds);
}

void SimulatorCpuPerFrame(benchmark::State& state) {
  const FarmRun& run = FarmRenders();
  Report(state, run.error, run.simulatorCpuUsPerFrame, "µs", run.seconds);
}

void CompleteToNextFrameMedian(benchmark::State& state) {
  const FarmRun& run = FarmRenders();
  Report(state, run.error, run.medianUs, "µs", kLatencyWindowMs / 1000.0);
}

void CompleteToNextFrameP99(benchmark::State& state) {
  const FarmRun& run = FarmRenders();
  Report(state, run.error, run.p99Us, "µs", kLatencyWindowMs / 1000.0);
}

void StatusTickMean(benchmark::State& state) {
  const TickRun& run = IdleTicks();
  Report(state, run.error, run.meanMs, "ms", run.meanMs / 1000.0);
}

void StatusTickMax(benchmark::State& state) {
  const TickRun& run = IdleTicks();
  Report(state, run.error, run.maxMs, "ms", run.maxMs / 1000.0);
}

void MemoryPerIdleSlave(benchmark::State& state) {
  const IdleRun& run = IdleFarm();
  Report(state, run.error, run.kibPerSlave, "KiB", 0);
}

void RegisterBurst(benchmark::State& state) {
  const IdleRun& run = IdleFarm();
  Report(state, run.error, run.registerMs, "ms", run.registerMs / 1000.0);
}

// Each runs once: a run is seconds of a whole farm, not a loop to repeat.
#define TESSARY_FARM_FIGURE(function, name)                                              \
  BENCHMARK(function)->Name(name)->Iterations(1)->Repetitions(1)->UseManualTime()->Unit( \
      benchmark::kMillisecond)

TESSARY_FARM_FIGURE(FramesPerSecond, "farm_load_frames_per_second_100_slaves");
TESSARY_FARM_FIGURE(PingPong, "farm_load_frames_per_second_100_slaves.baseline");
TESSARY_FARM_FIGURE(ServerCpuPerFrame, "farm_load_server_cpu_per_frame");
TESSARY_FARM_FIGURE(SimulatorCpuPerFrame, "farm_load_simulator_cpu_per_frame");
TESSARY_FARM_FIGURE(CompleteToNextFrameMedian, "farm_load_complete_to_next_frame_median");
TESSARY_FARM_FIGURE(CompleteToNextFrameP99, "farm_load_complete_to_next_frame_p99");
TESSARY_FARM_FIGURE(StatusTickMean, "farm_load_status_tick_2000_idle_slaves");
TESSARY_FARM_FIGURE(StatusTickMax, "farm_load_status_tick_2000_idle_slaves_worst");
TESSARY_FARM_FIGURE(MemoryPerIdleSlave, "farm_load_server_memory_per_idle_slave");
TESSARY_FARM_FIGURE(RegisterBurst, "farm_load_register_1000_slaves_at_once");

}  // namespace
}  // namespace tessary
