// A job of 200,000 frames: building it and moving every frame through its states, beside the same
// number of pushes and pops on plain deques; and rewriting its range from its frames, beside
// writing the same numbers with std::to_chars.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <deque>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "farm/job.h"
#include "support/clock.h"
#include "support/prompts.h"

namespace tessary {
namespace {

constexpr std::uint32_t kFrames = 200000;

struct Farm {
  ManualClock clock{1'700'000'000};
  UnattendedPrompts prompts;
  FarmContext context{clock, prompts};
};

// Frames 0 to kFrames - 1 from the job's own frame range (1000 fps, every frame).
void SetWholeRange(Job& job) {
  job.OutputSettings().SetFps(1000);
  job.OutputSettings().SetEnd(Time{static_cast<std::int64_t>(kFrames - 1) * 135});
}

// Build; hand every frame out from the head; release every other one back to the head and
// complete the rest; hand the released ones out again and complete them; destroy the job.
void FrameCycle(benchmark::State& state) {
  Farm farm;
  for (auto _ : state) {
    Job job(farm.context);
    SetWholeRange(job);
    job.BuildFrames();
    while (job.TakePendingHead(nullptr) != nullptr) {
    }
    bool release = true;
    for (Frame* frame = job.InProgress().Head(); frame != nullptr; release = !release) {
      Frame* next = frame->Next();
      if (release) {
        job.ReleaseFrame(*frame);
      } else {
        job.CompleteFrame(*frame);
      }
      frame = next;
    }
    while (Frame* frame = job.TakePendingHead(nullptr)) job.CompleteFrame(*frame);
    benchmark::DoNotOptimize(job.Completed().Count());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFrames);
}

// The same moves on three deques of frame numbers.
void DequeCycle(benchmark::State& state) {
  for (auto _ : state) {
    std::deque<std::uint32_t> pending, inProgress, completed;
    for (std::uint32_t n = 0; n < kFrames; ++n) pending.push_back(n);
    while (!pending.empty()) {
      inProgress.push_back(pending.front());
      pending.pop_front();
    }
    bool release = true;
    while (!inProgress.empty()) {
      if (release) {
        pending.push_front(inProgress.front());
      } else {
        completed.push_back(inProgress.front());
      }
      inProgress.pop_front();
      release = !release;
    }
    while (!pending.empty()) {
      inProgress.push_back(pending.front());
      pending.pop_front();
      completed.push_back(inProgress.back());
      inProgress.pop_back();
    }
    benchmark::DoNotOptimize(completed.size());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFrames);
}

// Frame numbers in a scrambled order with some runs among them, as frames end up after being
// dragged, reset and added by hand.
std::vector<std::uint32_t> ScrambledNumbers() {
  std::vector<std::uint32_t> numbers(kFrames);
  std::iota(numbers.begin(), numbers.end(), 0u);
  std::uint32_t seed = 12345;
  for (std::size_t i = numbers.size() - 1; i > 0; --i) {
    seed = seed * 1103515245u + 12345u;
    if (seed % 4 == 0) continue;  // a quarter stays in place and keeps short runs
    std::swap(numbers[i], numbers[seed % (i + 1)]);
  }
  return numbers;
}

void RangeText(benchmark::State& state) {
  Farm farm;
  Job job(farm.context);
  for (const std::uint32_t n : ScrambledNumbers()) job.AddFrame(n, false);
  std::size_t length = 0;
  for (auto _ : state) {
    const std::string text = FrameRunsText(job.FrameNumbersInRangeOrder());
    length = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFrames);
  state.counters["text_bytes"] = static_cast<double>(length);
}

void UpdateRange(benchmark::State& state) {
  Farm farm;
  Job job(farm.context);
  for (const std::uint32_t n : ScrambledNumbers()) job.AddFrame(n, false);
  for (auto _ : state) {
    job.UpdateRangeFromFrames();
    benchmark::DoNotOptimize(job.OutputSettings().CustomRangeValue().Ranges().data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFrames);
}

// The least any range text costs: each number written once, with a separator.
void ToCharsNumbers(benchmark::State& state) {
  const std::vector<std::uint32_t> numbers = ScrambledNumbers();
  for (auto _ : state) {
    std::string text;
    text.reserve(numbers.size() * 8);
    char buffer[16];
    for (const std::uint32_t n : numbers) {
      text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, n).ptr);
      text += ',';
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFrames);
}

// Prints the heap a frame costs once, as a line of its own.
void MemoryPerFrame(benchmark::State& state) {
  double perFrame = 0;
  for (auto _ : state) {
#if defined(__GLIBC__)
    Farm farm;
    const std::size_t before = mallinfo2().uordblks;
    auto job = std::make_unique<Job>(farm.context);
    SetWholeRange(*job);
    job->BuildFrames();
    const std::size_t after = mallinfo2().uordblks;
    perFrame = static_cast<double>(after - before) / kFrames;
#else
    perFrame = sizeof(Frame);
#endif
  }
  state.counters["figure"] = perFrame;
  state.SetLabel("bytes of heap a frame (sizeof(Frame) " + std::to_string(sizeof(Frame)) + ")");
}

BENCHMARK(FrameCycle)->Name("farm_frame_cycle_200k")->Unit(benchmark::kMillisecond);
BENCHMARK(DequeCycle)->Name("farm_frame_cycle_200k.baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(RangeText)->Name("farm_range_text_200k")->Unit(benchmark::kMillisecond);
BENCHMARK(ToCharsNumbers)->Name("farm_range_text_200k.baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateRange)->Name("farm_update_range_200k")->Unit(benchmark::kMillisecond);
BENCHMARK(ToCharsNumbers)->Name("farm_update_range_200k.baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(MemoryPerFrame)->Name("farm_memory_per_frame")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessary
