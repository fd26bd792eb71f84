// Frames from a job's frame range and from range text, and the range rewritten from the frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "farm/job.h"
#include "farm/job_commands.h"
#include "farm_test_support.h"
#include "support/string_table.h"
#include "support/time_text.h"

namespace tessary {
namespace {

using test::FakeSlave;
using test::FarmTest;
using test::Numbers;
using test::Range;

using JobRangeTest = FarmTest;

// Checks how a job's frame list is built from its output range or custom range, and how range text
// adds or deletes frames. It also checks how the range is written back from the frames as runs,
// and the limit of ten million frames. Built frames are compared as pending frame numbers. Where
// the range is rewritten, it is built again in a new job to show it gives the same list. The
// typed-range command is driven through scripted prompts in a chosen time unit.
TEST_F(JobRangeTest, FrameRangeWalksFromStartToEndByStep) {
  struct Case {
    const char* what;
    std::int64_t startTicks, endTicks;
    int fps, step;
    std::vector<std::uint32_t> frames;
  };
  // Times are in ticks, 135000 to a second, so at 30 fps a frame is 4500 ticks. Start and end are
  // both included, as 0 to 0 giving frame 0 and 0 to three seconds at fps 1 giving four frames
  // show.
  const std::vector<Case> cases = {
      {"0 to 0 ticks", 0, 0, 30, 1, {0}},
      {"0 to 1 second, 30 fps, step 2", 0, 135000, 30, 2, Range(0, 30, 2)},
      {"0 to 1 second at 24 fps", 0, 135000, 24, 1, Range(0, 24)},
      {"fps 0 counts as 1", 0, 3 * 135000, 0, 1, {0, 1, 2, 3}},
      {"negative fps counts as 1", 0, 2 * 135000, -5, 1, {0, 1, 2}},
      {"start between frames rounds to the nearest", 4000, 4000 + 2 * 4500, 30, 1, {1, 2, 3}},
      {"2 to 4 seconds at 1000 fps, step 500",
       2 * 135000,
       4 * 135000,
       1000,
       500,
       {2000, 2500, 3000, 3500, 4000}},
  };
  // In the rounding case, start 4000 is 0.89 of a 4500-tick frame and rounds to 1, and end 13000
  // rounds to 3. At 1000 fps a frame is 135 ticks, so 270000 to 540000 is frames 2000 to 4000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto job = MakeJob();
    NewOutputSettings& output = job->OutputSettings();
    output.SetFps(c.fps);
    output.SetStep(c.step);
    output.SetEnd(Time{c.endTicks});
    output.SetStart(Time{c.startTicks});
    EXPECT_TRUE(job->BuildFrames());
    EXPECT_EQ(Numbers(job->Pending()), c.frames);
    ExpectInvariants(*job);
  }
}

TEST_F(JobRangeTest, CustomRangeBuildsItsListInOrder) {
  auto job = MakeJob();
  CustomRange range;
  // In frame units, 1-5 walks up, and 10-1s3 walks down by 3, giving 10, 7, 4, 1. The list keeps
  // each part in written order, duplicates included.
  ASSERT_TRUE(range.Set("1-5, 10-1s3, 7", 30, kTimeUnitsFrames));
  job->OutputSettings().SetCustomRangeValue(range);
  job->OutputSettings().SetRangeType(FrameRangeType::CustomRange);
  EXPECT_TRUE(job->BuildFrames());
  EXPECT_EQ(Numbers(job->Pending()), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 10, 7, 4, 1, 7}));
}

// Range text applied with `add` to a job without frames, and the range rewritten from the result.
TEST_F(JobRangeTest, RangeTextAddsFramesAndTheRangeIsRewritten) {
  struct Case {
    const char* text;
    std::vector<std::uint32_t> frames;
    const char* rebuilt;  // the runs of the frames
  };
  // Each case gives the frames the text adds, in written order, and the runs text of those frames.
  // Numbers above 32 bits are skipped on their own, as 3 survives its two neighbours. Descending
  // walks come back as single numbers, while 1-5 comes back as a run with step 1.
  const std::vector<Case> cases = {
      {"1-5,3", {1, 2, 3, 4, 5, 3}, "1-5s1,3"},
      {"1 2 3", {1, 2, 3}, "1-3s1"},
      {"5-1", {5, 4, 3, 2, 1}, "5,4,3,2,1"},
      {"1-9s,2", {1, 2, 3, 4, 5, 6, 7, 8, 9, 2}, "1-9s1,2"},
      {"1-9s", {}, ""},
      {"1-5 7-9", {1, 2, 3, 4, 5, 7, 9}, "1-5s1,7,9"},  // the second dash is not allowed
      {"10-1s3", {10, 7, 4, 1}, "10,7,4,1"},
      {"1-5s0", {1, 2, 3, 4, 5}, "1-5s1"},  // a step of 0 ends
      {"0-20s10, 4294967295", {0, 10, 20, 4294967295u}, "0,10,20,4294967295"},
      {"4294967296 99999999999999999999 3", {3}, "3"},
      {"no numbers here", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto job = MakeJob();
    // The call returns true even when the text adds no frame, and no case shows a message, as the
    // check after the loop confirms.
    EXPECT_TRUE(job->ApplyRangeText(c.text, true));
    EXPECT_EQ(Numbers(job->Pending()), c.frames);
    EXPECT_EQ(FrameRunsText(job->FrameNumbersInRangeOrder()), c.rebuilt);
    job->UpdateRangeFromFrames();
    EXPECT_EQ(job->OutputSettings().RangeType(), FrameRangeType::CustomRange);
    // The rewritten range builds the same frames again.
    auto rebuilt = MakeJob();
    // Only the output settings are copied, so the second job's frames come from the rewritten
    // custom range alone.
    rebuilt->OutputSettings() = job->OutputSettings();
    rebuilt->BuildFrames();
    EXPECT_EQ(Numbers(rebuilt->Pending()), c.frames);
  }
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(JobRangeTest, RangeIsRewrittenFromCompletedThenInProgressThenPendingFrames) {
  auto job = JobWithFrames({7, 8, 9, 1, 2, 4000000000u, 4000000001u, 4000000002u});
  FakeSlave& slave = AddSlave("node1");
  RenderFrame(*job, slave, 10);  // 7 completed
  StartFrame(*job, slave);       // 8 in progress
  job->AddFrame(6, true);        // pending 6, 9, 1, 2, ...
  // Completed frames come first, then in progress, then pending in list order: 7, 8, then 6 at the
  // pending head. Numbers near the 32-bit top still join into the run ending in s1.
  EXPECT_EQ(FrameRunsText(job->FrameNumbersInRangeOrder()), "7,8,6,9,1,2,4000000000-4000000002s1");

  auto example = JobWithFrames({1, 2, 3, 4, 10, 12, 14, 20});
  EXPECT_EQ(FrameRunsText(example->FrameNumbersInRangeOrder()), "1-4s1,10-14s2,20");
  example->UpdateRangeFromFrames();
  EXPECT_EQ(example->OutputSettings().RangeType(), FrameRangeType::CustomRange);
  // The custom range prints a step-1 run without the s1 suffix that FrameRunsText writes.
  EXPECT_EQ(example->OutputSettings().CustomRangeValue().ToString(30, kTimeUnitsFrames, 0), "1-4,10-14s2,20");
}

TEST_F(JobRangeTest, RangeTextDeletesFramesInSearchOrder) {
  struct Case {
    const char* text;
    std::vector<std::uint32_t> pending, inProgress, completed;
  };
  // Before: completed 3; in progress 4; pending 1, 2, 3, 5, 3, 6.
  const std::vector<Case> cases = {
      {"3", {1, 2, 5, 3, 6}, {4}, {3}},
      {"3,3", {1, 2, 5, 6}, {4}, {3}},
      {"3 3 3 3", {1, 2, 5, 6}, {4}, {}},  // more than there are: the rest finds none
      {"2-4", {1, 5, 3, 6}, {}, {3}},
      {"6-1s2", {1, 3, 5, 3}, {}, {3}},
      {"0-4294967295", {3}, {}, {3}},  // wider than the job: matched against its numbers, once each
      {"0-4294967295s2", {1, 3, 5, 3}, {}, {3}},
      {"7-9", {1, 2, 3, 5, 3, 6}, {4}, {3}},
      {"1-9s", {1, 2, 3, 5, 3, 6}, {4}, {3}},
  };
  // Each number removes at most one frame, searching pending before completed. With two pending
  // 3s, the third 3 in 3 3 3 3 removes the completed one and the fourth finds none. A range
  // removes each of its numbers once, so 0-4294967295 leaves one pending 3 and the completed 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FakeSlave slave("node1");  // outlives the job, as a session outlives the frame it holds
    auto job = JobWithFrames({3, 4, 1, 2, 3, 5, 3, 6});
    RenderFrame(*job, slave, 10);
    Frame* rendering = StartFrame(*job, slave);
    EXPECT_TRUE(job->ApplyRangeText(c.text, false));
    EXPECT_EQ(Numbers(job->Pending()), c.pending);
    EXPECT_EQ(Numbers(job->InProgress()), c.inProgress);
    EXPECT_EQ(Numbers(job->Completed()), c.completed);
    // A deleted frame that was being rendered stops its slave and is gone, not pending.
    const bool renderedOneDeleted = c.inProgress.empty();
    EXPECT_EQ(slave.session.stops, renderedOneDeleted ? 1 : 0);
    EXPECT_EQ(slave.session.currentFrame, renderedOneDeleted ? nullptr : rendering);
    ExpectInvariants(*job);
  }
}

TEST_F(JobRangeTest, SingleFrameNumbersAreDeletedFromTheFirstListThatHasThem) {
  auto job = JobWithFrames({5, 6, 5});
  FakeSlave& slave = AddSlave("node1");
  RenderFrame(*job, slave, 10);  // 5 completed; pending 6, 5
  // The first call takes the pending 5 even though the completed 5 was listed first. The second
  // reaches the completed one, and a third finds nothing and returns false.
  EXPECT_TRUE(job->DeleteFrameNumber(5));
  EXPECT_EQ(Numbers(job->Pending()), (std::vector<std::uint32_t>{6}));
  EXPECT_EQ(Numbers(job->Completed()), (std::vector<std::uint32_t>{5}));
  EXPECT_TRUE(job->DeleteFrameNumber(5));
  EXPECT_TRUE(job->Completed().Empty());
  EXPECT_FALSE(job->DeleteFrameNumber(5));
  EXPECT_EQ(Numbers(job->Pending()), (std::vector<std::uint32_t>{6}));
}

TEST_F(JobRangeTest, MoreThanTenMillionFramesAreRefusedWithAMessage) {
  auto job = JobWithFrames({1, 2, 3, 4, 5}, "Big Shot");
  // The limit counts the frames already in the job: 5 plus 9999996 is 10000001, one over 10000000.
  // Nothing is added, and one OK message names the job and that total.
  EXPECT_FALSE(job->ApplyRangeText("1-9999996", true));  // 5 + 9999996
  EXPECT_EQ(job->FrameCount(), 5u);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, Strings().Format(Job::kTooManyFramesMessage, "Big Shot", "10000001"));
  EXPECT_NE(prompts.messages[0].text.find("10000000"), std::string::npos);
  EXPECT_EQ(prompts.messages[0].kind & kRequestKindMask, kRequestOk);

  // A whole 32-bit range is counted, not walked.
  EXPECT_FALSE(job->ApplyRangeText("0-4294967295,0-4294967295", true));
  EXPECT_EQ(prompts.messages.size(), 2u);
  EXPECT_NE(prompts.messages[1].text.find("8589934597"), std::string::npos);

  // 0 to 10000000 ticks of 135 at 1000 fps: 10000001 frames.
  auto ranged = MakeJob();
  ranged->OutputSettings().SetFps(1000);
  ranged->OutputSettings().SetEnd(Time{135LL * 10'000'000});
  // BuildFrames over the limit shows a message and adds nothing.
  EXPECT_FALSE(ranged->BuildFrames());
  EXPECT_EQ(ranged->FrameCount(), 0u);
  // Rebuilding to such a range keeps the frames the job has.
  ranged->AddFrame(9, false);
  // The rebuild is refused in the same way and frame 9 stays. Each refusal added one message, four
  // in all.
  EXPECT_FALSE(ranged->RebuildFrames());
  EXPECT_EQ(Numbers(ranged->Pending()), (std::vector<std::uint32_t>{9}));
  EXPECT_EQ(prompts.messages.size(), 4u);
}

TEST_F(JobRangeTest, TypedRangeTextAddsToEachJobAndRewritesItsRange) {
  auto first = JobWithFrames({1, 2});
  auto second = MakeJob();
  std::vector<Job*> jobs = {first.get(), second.get()};
  // One typed string serves every job. The prompt is asked once, each job gets the frames appended
  // after its own, and each job's range is rewritten as a custom range.
  prompts.typedText = "3-4, 10";
  EXPECT_TRUE(ApplyTypedRangeText(jobs, true, prompts, kTimeUnitsFrames));
  ASSERT_EQ(prompts.stringRequests.size(), 1u);
  EXPECT_EQ(prompts.stringRequests[0].first, Strings().Get(192));
  EXPECT_EQ(prompts.stringRequests[0].second, Strings().Get(191));
  EXPECT_EQ(Numbers(first->Pending()), (std::vector<std::uint32_t>{1, 2, 3, 4, 10}));
  EXPECT_EQ(Numbers(second->Pending()), (std::vector<std::uint32_t>{3, 4, 10}));
  EXPECT_EQ(first->OutputSettings().RangeType(), FrameRangeType::CustomRange);
  EXPECT_EQ(first->OutputSettings().CustomRangeValue().ToString(30, kTimeUnitsFrames, 0), "1-4,10");
  EXPECT_EQ(second->OutputSettings().CustomRangeValue().ToString(30, kTimeUnitsFrames, 0), "3,4,10");
  EXPECT_EQ(pool.modifiedCount, 0);  // range text does not mark the pool

  prompts.typedText = "4";
  // Deleting asks with prompt text 193 instead of 191 and removes 4, leaving the first job's range
  // as 1-3,10.
  EXPECT_TRUE(ApplyTypedRangeText(jobs, false, prompts, kTimeUnitsFrames));
  EXPECT_EQ(prompts.stringRequests[1].second, Strings().Get(193));
  EXPECT_EQ(Numbers(first->Pending()), (std::vector<std::uint32_t>{1, 2, 3, 10}));
  EXPECT_EQ(first->OutputSettings().CustomRangeValue().ToString(30, kTimeUnitsFrames, 0), "1-3,10");

  // With no typed text the command returns false, and the first job keeps its four frames.
  prompts.typedText.reset();
  EXPECT_FALSE(ApplyTypedRangeText(jobs, true, prompts, kTimeUnitsFrames));
  EXPECT_EQ(first->FrameCount(), 4u);
}

TEST_F(JobRangeTest, TypedTextIsReadInTheTimeUnitsButTheRangeStaysInFrames) {
  auto job = MakeJob();
  std::vector<Job*> jobs = {job.get()};
  prompts.typedText = "1-3";  // cel numbers: frames 0 to 2
  EXPECT_TRUE(ApplyTypedRangeText(jobs, true, prompts, kTimeUnitsCels));
  EXPECT_EQ(Numbers(job->Pending()), (std::vector<std::uint32_t>{0, 1, 2}));
  // The cel numbers 1 to 3 became frames 0 to 2, and the range is stored in frames, so a rebuild
  // gives the same three frames.
  EXPECT_EQ(job->OutputSettings().CustomRangeValue().ToString(30, kTimeUnitsFrames, 0), "0-2");
  job->RebuildFrames();
  EXPECT_EQ(Numbers(job->Pending()), (std::vector<std::uint32_t>{0, 1, 2}));
}

}  // namespace
}  // namespace tessary
