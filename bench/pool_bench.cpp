// Saving and loading pool files: a pool of 100 jobs of 2,000 frames and one job of 500,000
// frames, each beside a plain line count of the same file read from the disk (what `wc -l`
// does). Saving includes the atomic replace (written, flushed to the disk, renamed); loading
// includes reading the file and building the pool. The file size, the heap the loaded pool holds
// and the process's peak memory are printed once per pool.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif

#include "farm/pool_doc.h"
#include "farm/pool_file.h"
#include "support/clock.h"
#include "support/prompts.h"
#include "support/server_log.h"

namespace tessary {
namespace {

class NoLog : public ServerLog {
 public:
  void WriteLog(std::string_view) override {}
};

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

// A slave whose name the frames carry.
class NamedSlave : public FrameSlave {
 public:
  explicit NamedSlave(std::string name) : name_(std::move(name)) {}
  const std::string& SlaveName() const override { return name_; }
  SlaveSessionLink* Session() const override { return nullptr; }

 private:
  std::string name_;
};

// A pool part way through: in each job the first half of the frames rendered by one of eight
// slaves, a few in progress, the rest pending.
std::unique_ptr<CPoolDoc> MakePool(int jobs, std::uint32_t framesPerJob) {
  static const std::vector<std::unique_ptr<NamedSlave>> slaves = [] {
    std::vector<std::unique_ptr<NamedSlave>> made;
    for (int i = 1; i <= 8; ++i)
      made.push_back(std::make_unique<NamedSlave>("render-node-" + std::to_string(i)));
    return made;
  }();
  Farm& farm = TheFarm();
  auto pool = CPoolDoc::New(farm.pools);
  for (int j = 0; j < jobs; ++j) {
    std::unique_ptr<Job> job = pool->MakeJob();
    job->SetName("Shot " + std::to_string(j));
    job->SetProjectPath("/farm/projects/shot" + std::to_string(j) + ".prj");
    job->SetChoreography("Main");
    job->SetCameraName("Camera 1");
    job->OutputSettings().SetFilename("/farm/renders/shot" + std::to_string(j) + ".tga");
    Job& added = pool->AppendLoadedJob(std::move(job));
    for (std::uint32_t n = 0; n < framesPerJob; ++n) added.AddFrame(n, false);
    for (std::uint32_t n = 0; n < framesPerJob / 2 + 4; ++n) {
      Frame* frame = added.TakePendingHead(nullptr);
      added.SetFrameSlave(*frame, slaves[n % slaves.size()].get());
      if (n < framesPerJob / 2) {
        farm.clock.Advance(1);
        added.CompleteFrame(*frame);
      } else {
        added.SetFramePercent(*frame, 0.5f);
      }
    }
  }
  return pool;
}

std::string BenchFile(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("tessary-bench-" + name + ".rpl")).string();
}

std::uintmax_t FileSize(const std::string& path) {
  std::error_code error;
  return std::filesystem::file_size(path, error);
}

// `wc -l`: the file read in blocks, its line ends counted.
std::size_t CountLines(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  static char block[1 << 17];
  std::size_t lines = 0;
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
    lines += static_cast<std::size_t>(std::count(block, block + got, '\n'));
  std::fclose(file);
  return lines;
}

double PeakMemoryMiB() {
#if __has_include(<sys/resource.h>)
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
#else
  return 0;
#endif
}

std::size_t HeapInUse() {
#if defined(__GLIBC__)
  return mallinfo2().uordblks;
#else
  return 0;
#endif
}

struct Case {
  const char* name;
  int jobs;
  std::uint32_t framesPerJob;
};
constexpr Case kHundredJobs{"100x2000", 100, 2000};
constexpr Case kOneBigJob{"1x500000", 1, 500000};

// The pool and its file, made once per case; the facts about them printed once.
const std::string& PoolFileOf(const Case& c) {
  // The files go when the run ends.
  static struct Files : std::map<std::string, std::string> {
    ~Files() {
      std::error_code error;
      for (const auto& [name, path] : *this) std::filesystem::remove(path, error);
    }
  } files;
  auto found = files.find(c.name);
  if (found != files.end()) return found->second;
  const std::string path = BenchFile(c.name);
  {
    std::unique_ptr<CPoolDoc> pool = MakePool(c.jobs, c.framesPerJob);
    if (!pool->Save(path)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  }
  const std::size_t heapBefore = HeapInUse();
  std::unique_ptr<CPoolDoc> loaded = OpenPool(TheFarm().pools, path);
  const std::size_t heapAfter = HeapInUse();
  std::printf(
      "pool_file_%s: %.1f MiB, %zu lines, %zu frames; loaded pool holds %.1f MiB of heap; peak memory %.1f "
      "MiB\n",
      c.name, static_cast<double>(FileSize(path)) / (1024.0 * 1024.0), CountLines(path),
      static_cast<std::size_t>(c.jobs) * c.framesPerJob,
      static_cast<double>(heapAfter - heapBefore) / (1024.0 * 1024.0), PeakMemoryMiB());
  std::fflush(stdout);
  return files.emplace(c.name, path).first->second;
}

void Save(benchmark::State& state, const Case& c) {
  const std::string& path = PoolFileOf(c);
  std::unique_ptr<CPoolDoc> pool = OpenPool(TheFarm().pools, path);
  for (auto _ : state) {
    if (!pool->Save(path)) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize(path)));
}

void Load(benchmark::State& state, const Case& c) {
  const std::string& path = PoolFileOf(c);
  for (auto _ : state) {
    std::unique_ptr<CPoolDoc> pool = OpenPool(TheFarm().pools, path);
    if (pool == nullptr) state.SkipWithError("load failed");
    state.PauseTiming();  // tearing the pool down is not loading it
    pool.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize(path)));
}

void LineCount(benchmark::State& state, const Case& c) {
  const std::string& path = PoolFileOf(c);
  for (auto _ : state) benchmark::DoNotOptimize(CountLines(path));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize(path)));
}

BENCHMARK_CAPTURE(Save, 100x2000, kHundredJobs)->Name("pool_save_100x2000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LineCount, 100x2000, kHundredJobs)
    ->Name("pool_save_100x2000.baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, 100x2000, kHundredJobs)->Name("pool_load_100x2000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LineCount, 100x2000, kHundredJobs)
    ->Name("pool_load_100x2000.baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, 1x500000, kOneBigJob)->Name("pool_save_1x500000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LineCount, 1x500000, kOneBigJob)
    ->Name("pool_save_1x500000.baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, 1x500000, kOneBigJob)->Name("pool_load_1x500000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LineCount, 1x500000, kOneBigJob)
    ->Name("pool_load_1x500000.baseline")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessary
