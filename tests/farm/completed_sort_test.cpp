// The order in which the job view shows completed frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "farm/job.h"
#include "farm/tree_items.h"
#include "farm_test_support.h"

namespace tessary {
namespace {

using test::FarmTest;

struct Done {
  std::uint32_t number;
  const char* slave;
  CTime start, end;
};

class CompletedSortTest : public FarmTest {
 protected:
  std::unique_ptr<Job> JobWithCompleted(const std::vector<Done>& frames) {
    auto job = MakeJob();
    for (const Done& done : frames) {
      Frame* frame = job->AddLoadedFrame(FrameListKind::Completed, done.number);
      frame->SetPercent(1.0f);
      frame->SetSlaveName(done.slave);
      frame->SetStartTime(done.start);
      frame->SetEndTime(done.end);
    }
    return job;
  }

  static std::vector<std::uint32_t> NumbersOf(const std::vector<Frame*>& frames) {
    std::vector<std::uint32_t> numbers;
    for (const Frame* frame : frames) numbers.push_back(frame->Number());
    return numbers;
  }

  // The order the view reaches by placing each completed frame in turn: visiting the items shown
  // from the first, the new one goes after every item whose key it does not precede and before
  // the first one it does.
  static std::vector<const Frame*> PlacedOneByOne(const FrameCompleteContainer& list) {
    const auto key = [&](const Frame& f) -> std::string {
      char text[64];
      switch (list.GetSortKey()) {
        case 1:
          std::snprintf(text, sizeof text, "%020lld", static_cast<long long>(f.EndTime()));
          return text;
        case 2:
          return f.SlaveName();
        case 3:
          std::snprintf(text, sizeof text, "%020lld", static_cast<long long>(f.EndTime() - f.StartTime()));
          return text;
        default:
          std::snprintf(text, sizeof text, "%010u", f.Number());
          return text;
      }
    };
    std::vector<const Frame*> shown;
    for (const Frame& frame : list) {
      std::size_t place = 0;
      while (place < shown.size() &&
             (list.SortAscending() ? key(frame) >= key(*shown[place]) : key(frame) <= key(*shown[place]))) {
        ++place;
      }
      shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(place), &frame);
    }
    return shown;
  }
};

TEST_F(CompletedSortTest, EqualKeysKeepCompletionOrderInBothDirections) {
  // Completion order A, B, C, D; A and C share frame number 2, B and D the slave name.
  auto job = JobWithCompleted({{2, "m", 0, 10}, {1, "k", 5, 20}, {2, "z", 25, 30}, {3, "k", 0, 40}});
  FrameCompleteContainer& completed = job->Completed();
  EXPECT_EQ(completed.GetSortKey(), FrameCompleteContainer::kByNumber);
  EXPECT_FALSE(completed.SortAscending());  // a new job shows the largest first

  std::vector<Frame*> order = completed.SortedFrames();
  EXPECT_EQ(NumbersOf(order), (std::vector<std::uint32_t>{3, 2, 2, 1}));
  EXPECT_EQ(order[1]->SlaveName(), "m");                       // A before C
  completed.ChooseSortKey(FrameCompleteContainer::kByNumber);  // the same key: reversed
  EXPECT_TRUE(completed.SortAscending());
  order = completed.SortedFrames();
  EXPECT_EQ(NumbersOf(order), (std::vector<std::uint32_t>{1, 2, 2, 3}));
  EXPECT_EQ(order[1]->SlaveName(), "m");

  completed.ChooseSortKey(FrameCompleteContainer::kBySlaveName);  // a new key keeps the direction
  EXPECT_TRUE(completed.SortAscending());
  EXPECT_EQ(NumbersOf(completed.SortedFrames()), (std::vector<std::uint32_t>{1, 3, 2, 2}));
  completed.ChooseSortKey(FrameCompleteContainer::kBySlaveName);
  EXPECT_FALSE(completed.SortAscending());
  EXPECT_EQ(NumbersOf(completed.SortedFrames()), (std::vector<std::uint32_t>{2, 2, 1, 3}));

  completed.ChooseSortKey(FrameCompleteContainer::kByRenderedTime);  // 10, 15, 5, 40
  EXPECT_EQ(NumbersOf(completed.SortedFrames()), (std::vector<std::uint32_t>{3, 1, 2, 2}));
  completed.ChooseSortKey(FrameCompleteContainer::kByRenderedOrder);
  EXPECT_EQ(NumbersOf(completed.SortedFrames()), (std::vector<std::uint32_t>{3, 2, 1, 2}));
}

TEST_F(CompletedSortTest, SortMenuCommandsAndTheirRadioMark) {
  struct Counter : FarmObserver {
    int reorders = 0;
    void FramesReordered(const Job&) override { ++reorders; }
  } counter;
  context.Observers().Add(&counter);
  auto job = JobWithCompleted({});
  FrameCompleteContainer& completed = job->Completed();
  EXPECT_EQ(completed.CheckedSortCommand(), kCommandSortByNumber);
  EXPECT_TRUE(completed.OnSortCommand(kCommandSortByRenderedTime));
  EXPECT_EQ(completed.GetSortKey(), FrameCompleteContainer::kByRenderedTime);
  EXPECT_EQ(completed.CheckedSortCommand(), kCommandSortByRenderedTime);
  EXPECT_FALSE(completed.SortAscending());
  EXPECT_TRUE(completed.OnSortCommand(kCommandSortByRenderedTime));
  EXPECT_TRUE(completed.SortAscending());
  EXPECT_FALSE(completed.OnSortCommand(kCommandResetFrame));
  completed.ChooseSortKey(7);
  EXPECT_EQ(completed.GetSortKey(), FrameCompleteContainer::kByRenderedTime);
  EXPECT_EQ(counter.reorders, 2);
  completed.SetSort(9, false);  // as read from a file
  EXPECT_EQ(completed.GetSortKey(), FrameCompleteContainer::kByNumber);
  context.Observers().Remove(&counter);
}

// Sorting the list, and placing frames one by one as they complete, give the order of placing
// each frame by a linear visit, for every key and direction, with many equal keys.
TEST_F(CompletedSortTest, SortedOrderAndSortedPlaceMatchPlacingOneByOne) {
  std::vector<Done> frames;
  std::uint32_t seed = 12345;
  const auto next = [&](std::uint32_t limit) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % limit;
  };
  static const char* const kSlaves[] = {"alpha", "Beta", "beta", "gamma"};
  for (int i = 0; i < 300; ++i) {
    const CTime start = next(50);
    frames.push_back({next(20), kSlaves[next(4)], start, start + next(8)});
  }
  auto job = JobWithCompleted(frames);
  FrameCompleteContainer& completed = job->Completed();
  for (int key = 0; key <= 3; ++key) {
    for (const bool ascending : {false, true}) {
      SCOPED_TRACE("key " + std::to_string(key) + (ascending ? " ascending" : " descending"));
      completed.SetSort(key, ascending);
      const std::vector<const Frame*> expected = PlacedOneByOne(completed);
      const std::vector<Frame*> sorted = completed.SortedFrames();
      EXPECT_EQ(std::vector<const Frame*>(sorted.begin(), sorted.end()), expected);
      std::vector<const Frame*> shown;
      for (const Frame& frame : completed) {
        const std::size_t place = completed.SortedPlace(shown, frame);
        shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(place), &frame);
      }
      EXPECT_EQ(shown, expected);
    }
  }
}

}  // namespace
}  // namespace tessary
