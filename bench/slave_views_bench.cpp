// One status tick of a pool whose 500 slaves are all rendering, with the slave list bar, the
// pool's slave view and its job view shown and repainted (beside the same tick with no view
// watching).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "farm/job.h"
#include "farm/pool_doc.h"
#include "net/message_framing.h"
#include "net/messages.h"
#include "net/slave_list.h"
#include "records/options.h"
#include "support/clock.h"
#include "support/prompts.h"
#include "support/registry.h"
#include "support/server_log.h"
#include "ui/job_view.h"
#include "ui/pool_slave_view.h"
#include "ui/slave_bar.h"

namespace tessary {
namespace {

constexpr int kSlaves = 500;

class NoLog : public ServerLog {
 public:
  void WriteLog(std::string_view) override {}
};

// A messenger that takes every request and answers nothing by itself.
class SinkConnection : public Connection {
 public:
  bool Send(std::string_view bytes) override {
    sent += bytes.size();
    return true;
  }
  void Close() override {}
  std::string PeerAddress() const override { return "10.0.0.5"; }
  std::size_t sent = 0;
};

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_slave_views";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

void Receive(CSlaveSocket& session, const StreamMsg& message) { session.OnReceive(FrameMessage(message)); }

// A server without its sockets: the slave list, one pool with one long job, and every slave on
// line, joined and rendering a frame of it.
struct RenderingFarm {
  RenderingFarm() {
    options.launchThrottle = 0;
    std::unique_ptr<Job> job = pool.MakeJob();
    job->SetName("Shot");
    job->SetProjectPath("/farm/shot.prj");
    Job& added = pool.AppendLoadedJob(std::move(job));
    for (std::uint32_t number = 1; number <= 4 * kSlaves; ++number) added.AddFrame(number, false);
    for (int i = 0; i < kSlaves; ++i) {
      const std::string name = "node-" + std::to_string(i);
      CSlaveSocket& session = list.Accept(std::make_unique<SinkConnection>());
      Receive(session, ConnectMsg(1, name));
      SlaveStatsMsg stats;
      stats.exeValid = 1;
      stats.ramMB = 8192;
      stats.name = name;
      stats.platform = "PC";
      stats.os = "Linux";
      stats.version = "16.0";
      stats.slaveExe = "/opt/zen/slave";
      Receive(session, stats);
      pool.AddSlave(*list.Find(name));
    }
    // Opened by one tick, given a frame by the next; each confirms what it is asked.
    pool.StatusTick();
    for (SlaveRecord* slave : pool.SlaveRecords())
      Receive(*slave->session, SuccessfulMsg(CN_OPENSLAVEMSG, ""));
    pool.StatusTick();
    for (SlaveRecord* slave : pool.SlaveRecords()) {
      CSlaveSocket& session = *slave->session;
      if (session.Status() == kLoadingFrame && !session.ReadyForFrame())
        Receive(session, StreamMsg(CN_READYFORFRAMEMSG));
      Receive(session, SuccessfulMsg(CN_RENDERFRAMEMSG, ""));
      if (session.Status() != kRendering) rendering = false;
    }
  }

  ManualClock clock{1'765'000'000};
  UnattendedPrompts prompts;
  FarmContext farm{clock, prompts};
  Options options;
  NoLog log;
  SlaveList list{farm, options, log};
  PoolTitles titles;
  PoolContext context{farm, options, log, titles, &list};
  CPoolDoc pool{context};
  bool rendering = true;
};

// The slave list bar, the pool slave view and the job view, each in its own window on screen.
struct ShownViews {
  ShownViews(RenderingFarm& farm, Registry& registry)
      : bar(farm.list, registry), slaves(farm.pool, registry), jobs(farm.pool, registry) {
    for (QWidget* view : std::initializer_list<QWidget*>{&bar, &slaves, &jobs}) {
      view->resize(1200, 800);
      view->show();
    }
    jobs.expandAll();
    QCoreApplication::processEvents();
  }
  CSlaveBar bar;
  PoolSlaveView slaves;
  CJobView jobs;
};

// One tick a second of the clock, as the timer drives it, then the repaint it causes.
void StatusTick(benchmark::State& state, bool withViews) {
  App();
  RenderingFarm farm;
  if (!farm.rendering) {
    state.SkipWithError("the slaves did not all start rendering");
    return;
  }
  MemoryRegistry registry;
  std::unique_ptr<ShownViews> views;
  if (withViews) views = std::make_unique<ShownViews>(farm, registry);
  for (auto _ : state) {
    farm.clock.Advance(1);
    farm.pool.StatusTick();
    QCoreApplication::processEvents();
  }
}

void TickShown(benchmark::State& state) { StatusTick(state, true); }
void TickUnseen(benchmark::State& state) { StatusTick(state, false); }

BENCHMARK(TickShown)->Name("status_tick_500_rendering_slaves")->Unit(benchmark::kMicrosecond);
BENCHMARK(TickUnseen)->Name("status_tick_500_rendering_slaves.baseline")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessary
