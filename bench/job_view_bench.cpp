// The job view over big pools: opening a pool of 200,000 frames (beside the same view over a pool
// of ten frames), and a frame's progress report with the view shown (beside the same report with
// no view watching).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include <cstdint>
#include <memory>
#include <vector>

#include "farm/job.h"
#include "farm/pool_doc.h"
#include "records/options.h"
#include "support/clock.h"
#include "support/prompts.h"
#include "support/registry.h"
#include "support/server_log.h"
#include "support/time_text.h"
#include "ui/job_view.h"

namespace tessary {
namespace {

class NoLog : public ServerLog {
 public:
  void WriteLog(std::string_view) override {}
};

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_job_view";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

struct Farm {
  ManualClock clock{1'765'000'000};
  UnattendedPrompts prompts;
  FarmContext context{clock, prompts};
  Options options;
  NoLog log;
  PoolTitles titles;
  PoolContext pools{context, options, log, titles, nullptr};
};

Farm& TheFarm() {
  static Farm farm;
  return farm;
}

// `jobs` jobs of `frames` frames each; in every job a fifth of the frames are completed (in a
// scattered order, so the completed list is sorted for real) and a few are in progress.
std::unique_ptr<CPoolDoc> MakePool(int jobs, int frames) {
  auto pool = std::make_unique<CPoolDoc>(TheFarm().pools);
  for (int j = 0; j < jobs; ++j) {
    std::unique_ptr<Job> job = pool->MakeJob();
    NewOutputSettings& output = job->OutputSettings();
    output.SetEnd(*FrameToTime(frames - 1, output.Fps()));
    Job& added = pool->AddNewJob(std::move(job));
    std::vector<Frame*> taken;
    for (int i = 0; i < frames / 5 + 4; ++i) taken.push_back(added.TakePendingHead(nullptr));
    for (std::size_t i = 0; i + 4 < taken.size(); ++i)
      added.CompleteFrame(*taken[(i * 7919) % (taken.size() - 4)]);
  }
  return pool;
}

// Creates the view, shows it with every job and frame list expanded, paints, and closes it.
void OpenView(benchmark::State& state, int jobs, int frames) {
  App();
  const std::unique_ptr<CPoolDoc> pool = MakePool(jobs, frames);
  MemoryRegistry registry;
  for (auto _ : state) {
    CJobView view(*pool, registry);
    view.resize(1200, 800);
    view.show();
    JobTreeModel& model = view.Model();
    for (int row = 0; row < model.rowCount(); ++row) {
      const QModelIndex job = model.index(row, 0);
      view.expand(job);
      for (int list = 0; list < 3; ++list) view.expand(model.index(list, 0, job));
    }
    QCoreApplication::processEvents();
  }
}

void Open200000(benchmark::State& state) { OpenView(state, 4, 50'000); }
void OpenTen(benchmark::State& state) { OpenView(state, 1, 10); }

// One progress report on a frame in progress, then the repaint it causes. With every list
// expanded the frame lies far below the rows on screen; only the job's row and lists are looked at.
void ProgressReport(benchmark::State& state, bool withView) {
  App();
  const std::unique_ptr<CPoolDoc> pool = MakePool(4, 50'000);
  MemoryRegistry registry;
  std::unique_ptr<CJobView> view;
  if (withView) {
    view = std::make_unique<CJobView>(*pool, registry);
    view->resize(1200, 800);
    view->show();
    view->expandAll();
    QCoreApplication::processEvents();
  }
  Job& job = *pool->Jobs()[1];
  Frame& frame = *job.InProgress().Head();
  float percent = 0;
  for (auto _ : state) {
    percent = percent >= 0.99f ? 0.0f : percent + 0.01f;
    job.SetFramePercent(frame, percent);
    QCoreApplication::processEvents();
  }
}

void ProgressShown(benchmark::State& state) { ProgressReport(state, true); }
void ProgressUnseen(benchmark::State& state) { ProgressReport(state, false); }

BENCHMARK(Open200000)->Name("job_view_open_200000_frames")->Unit(benchmark::kMillisecond);
BENCHMARK(OpenTen)->Name("job_view_open_200000_frames.baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ProgressShown)->Name("job_view_progress_report")->Unit(benchmark::kMicrosecond);
BENCHMARK(ProgressUnseen)->Name("job_view_progress_report.baseline")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessary
