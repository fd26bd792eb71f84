// tessary-screenshots: runs the server's window with a sample pool and a simulated farm, moves the
// slaves into the pool the way a drop does, and saves pictures of the window as the frames render.
// For reviewing the window; scripts/screenshots.sh runs it on a virtual display.
//
//   tessary-screenshots OUTPUT_FOLDER [PORT]

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "app/headless_prompts.h"
#include "app/server.h"
#include "farm/pool_doc.h"
#include "support/custom_range.h"
#include "support/registry.h"
#include "tools/messenger_simulator.h"
#include "ui/job_view.h"
#include "ui/main_window.h"

using namespace tessary;

namespace {

void AddSampleJob(CPoolDoc& pool, const char* name, const char* project, int lastFrame) {
  auto job = pool.MakeJob();
  job->SetName(name);
  job->SetProjectPath(project);
  CustomRange range;
  range.Append(1, lastFrame);
  job->OutputSettings().SetRangeType(FrameRangeType::CustomRange);
  job->OutputSettings().SetCustomRangeValue(range);
  pool.AddNewJob(std::move(job));
}

// Runs the steps one after the other, each `delayMs` after the one before.
struct Timeline {
  std::vector<std::pair<int, std::function<void()>>> steps;
  void Then(int delayMs, std::function<void()> step) { steps.emplace_back(delayMs, std::move(step)); }
  void Run(std::size_t next = 0) {
    if (next >= steps.size()) return;
    QTimer::singleShot(steps[next].first, [this, next] {
      steps[next].second();
      Run(next + 1);
    });
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: tessary-screenshots OUTPUT_FOLDER [PORT]\n");
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  const int port = argc > 2 ? std::atoi(argv[2]) : 27300;
  QDir().mkpath(output);

  QTemporaryDir dataFolder;
  std::ostringstream log;
  HeadlessPrompts prompts(log);
  MemoryRegistry registry;
  registry.SetRegistryValue("Global", "Launch Throttle", 0);
  registry.SetRegistryValue("Global", "Status Update Time", 1);
  Server server(registry, prompts, dataFolder.path(), dataFolder.filePath(QStringLiteral("tmp")));
  if (!server.Start(port)) {
    std::fprintf(stderr, "cannot listen on ports %d to %d\n", port, port + 7);
    return 1;
  }
  CPoolDoc& pool = server.Pools().New();
  AddSampleJob(pool, "Hero Shot", "/farm/hero/hero.prj", 120);
  AddSampleJob(pool, "Crowd Walk", "/farm/crowd/crowd.prj", 48);
  AddSampleJob(pool, "Turntable", "/farm/props/turntable.prj", 72);

  CMainFrame window(server, registry, prompts);
  window.resize(1400, 900);
  window.show();
  window.ShowPools();

  SimulatorOptions farm;
  farm.firstPort = port;
  farm.slaves = 6;
  farm.renderMs = 900;
  farm.jitterMs = 400;
  farm.platforms = {0, 1};
  farm.verbosity = SimulatorVerbosity::Quiet;
  MessengerSimulator simulator(farm);
  simulator.Start();

  int failures = 0;
  auto shoot = [&](const char* name) {
    const QString path = QDir(output).filePath(QString::fromLatin1(name));
    if (!window.grab().save(path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      ++failures;
    } else {
      std::printf("%s\n", qPrintable(path));
    }
  };

  Timeline timeline;
  timeline.Then(2500, [&] { shoot("01-slaves-on-line.png"); });
  timeline.Then(0, [&] {
    for (SlaveRecord* slave : server.Slaves().SortedRecords()) pool.AddSlave(*slave);
  });
  timeline.Then(5000, [&] { shoot("02-rendering.png"); });
  timeline.Then(0, [&] {
    // The first job opened down to its frames in progress, which draw their bars.
    if (auto* view = window.findChild<CJobView*>()) {
      const QModelIndex job = view->model()->index(0, 0);
      view->expand(job);
      view->expand(view->model()->index(1, 0, job));
    }
  });
  timeline.Then(3000, [&] { shoot("03-frames.png"); });
  timeline.Then(0, [] { QCoreApplication::exit(0); });
  timeline.Run();
  app.exec();
  simulator.Stop();
  return failures == 0 ? 0 : 1;
}
