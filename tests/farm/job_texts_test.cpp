// The texts the job view shows for jobs, frame lists and frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "farm/job.h"
#include "farm_test_support.h"

namespace tessary {
namespace {

using test::FakeSlave;
using test::FarmTest;
using test::Range;

// Builds jobs in a chosen state on top of FarmTest, so each progress case states only its
// durations and its frame counts.
class JobTextsTest : public FarmTest {
 protected:
  // A job whose completed frames took `durations` seconds each, with `rendering` frames in
  // progress and `pending` frames left.
  std::unique_ptr<Job> JobInProgress(const std::vector<CTime>& durations, int rendering, int pending) {
    // Completed, in-progress and pending frames together make up the job. With a total of zero the
    // job comes from MakeJob, so Range is not asked for an empty span.
    const int total = static_cast<int>(durations.size()) + rendering + pending;
    auto job = total == 0 ? MakeJob() : JobWithFrames(Range(1, total));
    FakeSlave& slave = AddSlave("node" + std::to_string(slaveStore.size()));
    // One slave renders the completed frames in turn, each taking its duration. That completes the
    // first durations.size() frames.
    for (const CTime seconds : durations) RenderFrame(*job, slave, seconds);
    // Each frame in progress is started on a new slave of its own. Whatever is left after this
    // stays pending.
    for (int i = 0; i < rendering; ++i)
      StartFrame(*job, AddSlave("busy" + std::to_string(slaveStore.size())));
    return job;
  }
};

TEST_F(JobTextsTest, ProgressShowsTheCompletedShareAndAnEstimate) {
  struct Case {
    std::vector<CTime> durations;
    int rendering, pending;
    const char* text;
  };
  // Each estimate is the integer average of the completed times, times the frames left (in
  // progress plus pending), divided by the frames in progress when there are any. For {10, 20}, 1,
  // 0: 30 / 2 = 15 s per frame, one frame left and one in progress, so 15 s. The percent is
  // rounded, so 2 of 3 shows 67. No estimate appears without completed frames or with none left.
  // Hours are padded to two places, so 833333 hours (6e9 / 2 = 3e9 s) leave no blank after "Est:".
  const std::vector<Case> cases = {
      {{10, 20, 30, 40}, 2, 4, "40% 4/10 Est: 0:01:15"},  // (100 / 4) * 6 / 2
      {{}, 0, 0, "0% 0/0"},
      {{}, 0, 5, "0% 0/5"},
      {{}, 2, 3, "0% 0/5"},
      {{5, 5, 5}, 0, 0, "100% 3/3"},
      {{10, 30}, 0, 2, "50% 2/4 Est: 0:00:40"},  // nothing in progress: no division
      {{10, 20}, 1, 0, "67% 2/3 Est: 0:00:15"},
      {{10, 15}, 1, 1, "50% 2/4 Est: 0:00:24"},  // 25 / 2 truncates to 12 before the product
      // Render times that sum beyond 32 bits still give the right estimate.
      {{3'000'000'000, 3'000'000'000}, 0, 1, "67% 2/3 Est:833333:20:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto job = JobInProgress(c.durations, c.rendering, c.pending);
    EXPECT_EQ(job->ProgressText(), c.text);
    // Column 1 of the job row must show the same text as ProgressText.
    EXPECT_EQ(job->ColumnText(1), c.text);
  }
}

TEST_F(JobTextsTest, ElapsedRunsFromTheFirstStartedFrame) {
  auto empty = MakeJob();
  // Nothing has started, with or without frames, so the elapsed time is zero.
  EXPECT_EQ(empty->ElapsedText(), " 0:00:00");
  auto waiting = JobWithFrames({1, 2});
  EXPECT_EQ(waiting->ElapsedText(), " 0:00:00");

  FakeSlave& slave = AddSlave("node1");
  auto job = JobWithFrames({1, 2, 3});
  StartFrame(*job, slave);
  clock.Advance(75);
  EXPECT_EQ(job->ElapsedText(), " 0:01:15");  // the head in progress, up to now
  job->CompleteFrame(*job->InProgress().Head());
  slave.session.currentFrame = nullptr;
  clock.Advance(5);
  EXPECT_EQ(job->ColumnText(2), " 0:01:20");  // the head completed, up to now

  // Two more frames of 10 and 20 s put the last end time at 80 + 30 = 110 s. Once every frame is
  // done, later clock time no longer counts.
  RenderFrame(*job, slave, 10);
  RenderFrame(*job, slave, 20);
  EXPECT_EQ(job->ElapsedText(), " 0:01:50");  // all done: up to the last end time
  clock.Advance(1000);
  EXPECT_EQ(job->ElapsedText(), " 0:01:50");
}

TEST_F(JobTextsTest, FrameCellsFollowItsProgress) {
  auto job = JobWithFrames({12, 13});
  FakeSlave& slave = AddSlave("node7");
  // The tail of the pending list is the last frame added, 13.
  const Frame* waiting = job->Pending().Tail();
  EXPECT_EQ(waiting->ColumnText(0), "Frame 13");
  // Column 1 is the percent, 2 the time since the frame started and 3 the slave. A waiting frame
  // has only its percent.
  EXPECT_EQ(waiting->ColumnText(1), "0%");
  EXPECT_EQ(waiting->ColumnText(2), "");
  EXPECT_EQ(waiting->ColumnText(3), "");

  Frame* frame = StartFrame(*job, slave);
  EXPECT_EQ(frame->ColumnText(2), "");  // no progress yet
  // 0.456 shows as 45%, so a frame's percent is truncated, unlike the job's rounded progress.
  job->SetFramePercent(*frame, 0.456f);
  clock.Advance(75);
  EXPECT_EQ(frame->ColumnText(1), "45%");
  EXPECT_EQ(frame->ColumnText(2), " 0:01:15");
  EXPECT_EQ(frame->ColumnText(3), "node7");
  job->CompleteFrame(*frame);
  // After completion the elapsed cell keeps the 75 s it had, however far the clock moves.
  clock.Advance(500);
  EXPECT_EQ(frame->ColumnText(1), "100%");
  EXPECT_EQ(frame->ColumnText(2), " 0:01:15");
  EXPECT_EQ(frame->ColumnText(4), "");

  // The rendered name puts the frame number, padded to four digits, before the extension: 12
  // becomes 0012.
  job->OutputSettings().SetFilename("/out/shot.tga");
  EXPECT_EQ(frame->RenderedFileName(), "/out/shot0012.tga");
}

TEST_F(JobTextsTest, ListsAndJobColumns) {
  auto job = JobWithFrames({1, 2, 3});
  // A list's first column is its name and its second its frame count, which reads "0 Frames" when
  // the list is empty.
  EXPECT_EQ(job->Pending().ColumnText(0), "Frames Pending");
  EXPECT_EQ(job->Pending().ColumnText(1), "3 Frames");
  EXPECT_EQ(job->InProgress().Name(), "Frames In Progress");
  EXPECT_EQ(job->Completed().Name(), "Frames Completed");
  EXPECT_EQ(job->Completed().ColumnText(1), "0 Frames");

  EXPECT_EQ(job->ColumnText(0), "Shot");
  EXPECT_EQ(job->ColumnText(3), "");
  // The error and ban columns show a blank while there are none, then their counts: two errors,
  // one ban.
  EXPECT_EQ(job->ColumnText(4), " ");
  EXPECT_EQ(job->ColumnText(5), " ");
  FakeSlave& slave = AddSlave("node1");
  job->AddJobError(slave, "failed");
  job->AddJobError(slave, "failed again");
  job->BanSlave(slave, "banned");
  EXPECT_EQ(job->ColumnText(4), "2");
  EXPECT_EQ(job->ColumnText(5), "1");

  job->SetProjectPath("/work/shot.prj");
  job->SetChoreography("Main Chor");
  job->SetCameraName("Cam1");
  // Column 6 joins the project file's stem, the choreography and the camera with colons.
  EXPECT_EQ(job->ColumnText(6), "shot:Main Chor:Cam1");
  job->SetProjectPath("/work/Dance.CHO");
  job->SetChoreography("/WORK/dance.cho");
  // When the choreography is the project path in other letter case, only one name stands before
  // the camera, spelled as in the choreography path.
  EXPECT_EQ(job->ColumnText(6), "dance:Cam1");
  EXPECT_EQ(job->ColumnText(9), "30");
  EXPECT_EQ(job->ColumnText(10), "untitled.avi");
}

}  // namespace
}  // namespace tessary
