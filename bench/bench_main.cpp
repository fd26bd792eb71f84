// Shared main for the benchmarks. A benchmark named "X" is printed beside the one named
// "X.baseline" from the same run:
//   X: VALUE UNIT (baseline: VALUE UNIT, ratio: R)
// VALUE is the rate (bytes or items a second) when the benchmark sets one, else the time of one
// iteration; R is the figure divided by the baseline's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

struct Figure {
  double value = 0;
  std::string unit;
};

Figure FigureOf(const benchmark::BenchmarkReporter::Run& run) {
  const auto own = run.counters.find("figure");
  if (own != run.counters.end()) return {own->second.value, run.report_label};
  const auto bytes = run.counters.find("bytes_per_second");
  if (bytes != run.counters.end()) return {bytes->second.value / (1024.0 * 1024.0), "MiB/s"};
  const auto items = run.counters.find("items_per_second");
  if (items != run.counters.end()) return {items->second.value, "items/s"};
  return {run.GetAdjustedRealTime(), benchmark::GetTimeUnitString(run.time_unit)};
}

class PairReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.run_name.function_name;
      // A median, once there, stands for the name; single iteration runs only count alone.
      if (!median && medians_.count(name)) continue;
      if (median) medians_.insert(name);
      if (!figures_.count(name)) order_.push_back(name);
      figures_[name] = FigureOf(run);
    }
  }

  void Finalize() override {
    const std::string suffix = ".baseline";
    for (const std::string& name : order_) {
      if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) continue;
      const Figure& figure = figures_[name];
      const auto baseline = figures_.find(name + suffix);
      if (baseline == figures_.end()) {
        std::printf("%s: %.4g %s\n", name.c_str(), figure.value, figure.unit.c_str());
        continue;
      }
      const double ratio = baseline->second.value != 0 ? figure.value / baseline->second.value : 0;
      std::printf("%s: %.4g %s (baseline: %.4g %s, ratio: %.3f)\n", name.c_str(), figure.value, figure.unit.c_str(),
                  baseline->second.value, baseline->second.unit.c_str(), ratio);
    }
    std::fflush(stdout);
  }

 private:
  std::map<std::string, Figure> figures_;
  std::vector<std::string> order_;
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=5";
  args.insert(args.begin() + 1, repetitions);  // arguments given later win
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PairReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
