// Disabling, modifying and copying jobs, and their error, ban and crash records.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "farm/job.h"
#include "farm/job_commands.h"
#include "farm_test_support.h"
#include "support/string_table.h"
#include "support/time_text.h"

namespace tessary {
namespace {

using test::FakeEvents;
using test::FakeSlave;
using test::FarmTest;
using test::Numbers;

using JobCommandsTest = FarmTest;

// Covers the job-level commands: disabling and enabling with one shared question, the modify-job
// wizard's rebuild decision and what it does to frames, and copying a job's definition. It also
// covers error, ban and crash records and the events they raise. Questions are scripted through
// the fixture's prompts object, whose answers feed each question and whose messages record each
// one asked. Each case therefore fixes both the outcome and the exact questions. A second
// namespace block checks that the cached settings blocks sent to slaves are rebuilt after any
// change.
TEST_F(JobCommandsTest, DisablingSeveralJobsAsksOnceAndTheChoiceServesAll) {
  struct Case {
    DisableJobChoice choice;
    int pauses, stops;
  };
  // Pause pauses each rendering slave once, Abort stops it once, and Finish leaves it rendering.
  // In every case the question is asked once for all three busy jobs.
  for (const Case& c : {Case{DisableJobChoice::Pause, 1, 0}, Case{DisableJobChoice::Abort, 0, 1},
                        Case{DisableJobChoice::Finish, 0, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.choice));
    prompts.disableQuestions = 0;
    prompts.disableChoice = c.choice;
    std::vector<std::unique_ptr<Job>> jobs;
    std::vector<FakeSlave*> slaves;
    for (int i = 0; i < 3; ++i) {
      jobs.push_back(JobWithFrames({1, 2}));
      // Names come from the store's growing size, so each slave added across the cases gets a
      // distinct name.
      slaves.push_back(&AddSlave("node" + std::to_string(slaveStore.size())));
      StartFrame(*jobs.back(), *slaves.back());
    }
    auto idle = JobWithFrames({1});  // nothing in progress: nothing to ask about
    std::vector<Job*> selection = {idle.get(), jobs[0].get(), jobs[1].get(), jobs[2].get()};
    // The idle job comes first and raises no question, so the single question is asked at the
    // first job with a frame in progress, and its answer serves the other two.
    SetJobsDisabled(selection, true);
    EXPECT_EQ(prompts.disableQuestions, 1);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(jobs[i]->IsDisabled());
      EXPECT_EQ(slaves[i]->session.pauses, c.pauses);
      EXPECT_EQ(slaves[i]->session.stops, c.stops);
      EXPECT_EQ(jobs[i]->InProgress().Count(), 1u);  // disabling moves no frame by itself
    }
    EXPECT_TRUE(idle->IsDisabled());
  }
}

TEST_F(JobCommandsTest, EnablingResumesOnlyPausedSlaves) {
  auto job = JobWithFrames({1, 2, 3});
  FakeSlave& paused = AddSlave("node1");
  FakeSlave& running = AddSlave("node2");
  StartFrame(*job, paused);
  StartFrame(*job, running);
  // The answer is kept in this optional between the two calls. Disabling asks once and enabling
  // asks nothing, as the count of 1 shows.
  std::optional<DisableJobChoice> answer;
  job->SetDisabled(true, answer);
  // Only the session marked paused is resumed; the running one gets no resume call.
  paused.session.paused = true;
  job->SetDisabled(false, answer);
  EXPECT_FALSE(job->IsDisabled());
  EXPECT_EQ(paused.session.resumes, 1);
  EXPECT_EQ(running.session.resumes, 0);
  EXPECT_EQ(prompts.disableQuestions, 1);
}

// The finishing check of the modify-job wizard.
TEST_F(JobCommandsTest, RebuildDecisionAsksOnlyWhenFramesWereRendered) {
  struct Case {
    const char* what;
    bool started, rangeChanged;
    std::vector<int> answers;
    std::optional<bool> rebuild;
    std::vector<int> asked;
  };
  // Without a rendered frame nothing is asked, and the result is just whether the range changed.
  // With one, a changed range asks 207 first, and No there leads on to 206. Cancel at either
  // leaves the result empty so the wizard stays open. An unchanged range asks only 206.
  const std::vector<Case> cases = {
      {"untouched job, same range", false, false, {}, false, {}},
      {"untouched job, new range", false, true, {}, true, {}},
      {"new range accepted", true, true, {kAnswerYes}, true, {207}},
      {"new range, no, then forced", true, true, {kAnswerNo, kAnswerYes}, true, {207, 206}},
      {"new range, no, no", true, true, {kAnswerNo, kAnswerNo}, false, {207, 206}},
      {"new range, cancel stays in the wizard", true, true, {kAnswerCancel}, std::nullopt, {207}},
      {"new range, no, cancel", true, true, {kAnswerNo, kAnswerCancel}, std::nullopt, {207, 206}},
      {"same range, forced", true, false, {kAnswerYes}, true, {206}},
      {"same range, kept", true, false, {kAnswerNo}, false, {206}},
      {"same range, cancel", true, false, {kAnswerCancel}, std::nullopt, {206}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.messages.clear();
    prompts.answers = c.answers;
    auto job = JobWithFrames({0, 1});
    if (c.started) RenderFrame(*job, AddSlave("node" + std::to_string(slaveStore.size())), 5);
    Job edited(*job);
    edited.SetName("Renamed");  // not part of the range
    // Renaming alone is not a range change; the step is the range setting changed here.
    if (c.rangeChanged) edited.OutputSettings().SetStep(2);
    EXPECT_EQ(DecideRebuild(*job, edited, prompts), c.rebuild);
    ASSERT_EQ(prompts.messages.size(), c.asked.size());
    for (std::size_t i = 0; i < c.asked.size(); ++i) {
      EXPECT_EQ(prompts.messages[i].text, Strings().Get(c.asked[i]));
      EXPECT_EQ(prompts.messages[i].kind,
                c.asked[i] == 207 ? kRequestYesNoCancel : kRequestYesNoCancelNoDefault);
    }
  }
}

TEST_F(JobCommandsTest, EveryRangeSettingCountsAsARangeChange) {
  NewOutputSettings base;
  base.SetEnd(Time{135000});
  std::vector<NewOutputSettings> changed(6, base);
  changed[0].SetFps(24);
  changed[1].SetRangeType(FrameRangeType::CustomRange);
  CustomRange range;
  range.Append(1, 5);
  changed[2].SetCustomRangeValue(range);
  changed[3].SetStart(Time{4500});
  changed[4].SetEnd(Time{9000});
  changed[5].SetStep(3);
  // Each of fps, range type, custom range, start, end and step on its own makes the ranges differ;
  // a different output filename does not.
  for (const NewOutputSettings& settings : changed) EXPECT_TRUE(FrameRangeDiffers(base, settings));
  NewOutputSettings renamed = base;
  renamed.SetFilename("/out/other.tga");
  EXPECT_FALSE(FrameRangeDiffers(base, renamed));
}

// A wizard that edits the copy and presses Finish until the finishing check lets it close.
class ScriptedWizard : public ModifyJobWizard {
 public:
  ScriptedWizard(Prompts& prompts, bool cancel) : prompts_(prompts), cancel_(cancel) {}
  // The copy is edited before the cancel check, and the cancelled case shows the job keeps its old
  // values anyway, so ModifyJob applies the copy only when Run returns a decision.
  std::optional<bool> Run(Job& copy, const Job& source) override {
    copy.SetName("Shot v2");
    copy.OutputSettings().SetEnd(Time{2 * 4500});  // frames 0 to 2
    if (cancel_) return std::nullopt;
    for (;;) {
      ++finishes;
      // An empty result is a Cancel that keeps the wizard open, so the loop presses Finish again
      // and the next scripted answers are used.
      if (const std::optional<bool> rebuild = DecideRebuild(source, copy, prompts_)) return rebuild;
    }
  }
  // Number of Finish presses, read back by the test.
  int finishes = 0;

 private:
  Prompts& prompts_;
  bool cancel_;
};

TEST_F(JobCommandsTest, ModifyingRebuildsOrRerendersAsDecided) {
  for (const bool rebuild : {true, false}) {
    SCOPED_TRACE(rebuild);
    pool.modifiedCount = 0;
    prompts.messages.clear();
    // 207 cancelled once (the wizard stays open), then answered.
    prompts.answers = rebuild ? std::vector<int>{kAnswerCancel, kAnswerYes}
                              : std::vector<int>{kAnswerCancel, kAnswerNo, kAnswerNo};
    auto job = JobWithFrames({5, 6, 7, 8});
    FakeSlave& slave = AddSlave("node" + std::to_string(slaveStore.size()));
    RenderFrame(*job, slave, 5);            // 5 completed
    Frame* busy = StartFrame(*job, slave);  // 6 in progress
    const std::uint64_t revision = job->ProjectRevision();

    ScriptedWizard wizard(prompts, false);
    // Two finishes match the scripted Cancel followed by the deciding answers. Either way the job
    // takes the edited name and end, the pool is marked once, the revision changes and the
    // rendering slave is stopped.
    EXPECT_TRUE(ModifyJob(*job, wizard));
    EXPECT_EQ(wizard.finishes, 2);
    EXPECT_EQ(job->Name(), "Shot v2");
    EXPECT_EQ(job->OutputSettings().End(), Time{9000});
    EXPECT_EQ(pool.modifiedCount, 1);
    EXPECT_NE(job->ProjectRevision(), revision);
    EXPECT_EQ(slave.session.stops, 1);
    EXPECT_EQ(slave.session.currentFrame, nullptr);
    // A rebuild replaces every frame with the new range 0 to 2 and drops the completed one.
    // Otherwise stopped frame 6 returns to the head of pending and frame 5 stays completed.
    if (rebuild) {
      EXPECT_EQ(Numbers(job->Pending()), (std::vector<std::uint32_t>{0, 1, 2}));
      EXPECT_TRUE(job->Completed().Empty());
    } else {
      EXPECT_EQ(job->Pending().Head(), busy);
      EXPECT_EQ(Numbers(job->Pending()), (std::vector<std::uint32_t>{6, 7, 8}));
      EXPECT_EQ(Numbers(job->Completed()), (std::vector<std::uint32_t>{5}));
    }
    EXPECT_TRUE(job->InProgress().Empty());
    ExpectInvariants(*job);
  }
}

TEST_F(JobCommandsTest, CancelledModifyChangesNothing) {
  auto job = JobWithFrames({5, 6});
  FakeSlave& slave = AddSlave("node1");
  StartFrame(*job, slave);
  const std::uint64_t revision = job->ProjectRevision();
  ScriptedWizard wizard(prompts, true);
  // Run returns empty, so ModifyJob returns false and the job keeps its name, end, revision and
  // frame in progress; no slave is stopped and the pool is not marked.
  EXPECT_FALSE(ModifyJob(*job, wizard));
  EXPECT_EQ(job->Name(), "Shot");
  EXPECT_EQ(job->OutputSettings().End(), Time{0});
  EXPECT_EQ(job->ProjectRevision(), revision);
  EXPECT_EQ(job->InProgress().Count(), 1u);
  EXPECT_EQ(slave.session.stops, 0);
  EXPECT_EQ(pool.modifiedCount, 0);
}

TEST_F(JobCommandsTest, CopiesTakeTheDefinitionButNoFramesOrRecords) {
  auto job = JobWithFrames({1, 2});
  job->SetProjectPath("/work/shot.prj");
  job->SetChoreography("/work/dance.cho");
  job->SetChoreographyIsFile(true);
  job->SetCameraName("Cam1");
  job->SetCameraPath("Chor/Cam1");
  job->SetSystemMessage("hello");
  job->OutputSettings().SetFps(24);
  std::optional<DisableJobChoice> answer;
  job->SetDisabled(true, answer);
  job->SetExportIndex(4);
  FakeSlave& slave = AddSlave("node1");
  job->AddJobError(slave, "failed");
  job->BanSlave(slave, "banned");
  job->CountCrash("node1");
  job->SetProjectTree(std::make_unique<NetProject>());

  // Copy construction and CopyFrom both take the definition fields and the disabled flag, but no
  // frames, errors, bans, project tree, crash counts or export index. The constructed copy belongs
  // to no pool, while the pasted job stays in its own.
  const Job copy(*job);
  EXPECT_EQ(copy.Pool(), nullptr);
  auto pasted = MakeJob("other");
  pasted->CopyFrom(*job);
  for (const Job* made : {&copy, static_cast<const Job*>(pasted.get())}) {
    EXPECT_EQ(made->Name(), "Shot");
    EXPECT_EQ(made->ProjectPath(), "/work/shot.prj");
    EXPECT_EQ(made->Choreography(), "/work/dance.cho");
    EXPECT_TRUE(made->ChoreographyIsFile());
    EXPECT_EQ(made->CameraName(), "Cam1");
    EXPECT_EQ(made->CameraPath(), "Chor/Cam1");
    EXPECT_EQ(made->SystemMessage(), "hello");
    EXPECT_EQ(made->OutputSettings(), job->OutputSettings());
    EXPECT_EQ(made->RenderSettings(), job->RenderSettings());
    EXPECT_TRUE(made->IsDisabled());
    EXPECT_EQ(made->FrameCount(), 0u);
    EXPECT_TRUE(made->Errors().empty());
    EXPECT_TRUE(made->Bans().empty());
    EXPECT_EQ(made->ProjectTree(), nullptr);
    EXPECT_TRUE(made->CrashCounts().empty());
    EXPECT_EQ(made->ExportIndex(), 0);
  }
  EXPECT_EQ(pasted->Pool(), &pool);
}

TEST_F(JobCommandsTest, RecordsDescribeWhatTheSlaveWasDoing) {
  FakeEvents events;
  context.SetEvents(&events);
  pool.title = "Night Pool";
  auto job = JobWithFrames({12, 13});
  FakeSlave& busy = AddSlave("node1");
  FakeSlave& idle = AddSlave("node2");
  Frame* frame = StartFrame(*job, busy);
  job->SetFramePercent(*frame, 0.5f);
  // Seventy-five seconds on, the error record keeps the frame's number, percent and start time.
  // The event shows the local time and the elapsed time as 0:01:15.
  clock.Advance(75);

  job->AddJobError(busy, "out of memory");
  ASSERT_EQ(job->Errors().size(), 1u);
  const JobErrorRecord& error = job->Errors()[0];
  EXPECT_EQ(error.description, "out of memory");
  EXPECT_EQ(error.slaveName, "node1");
  EXPECT_EQ(error.frame, 12u);
  EXPECT_EQ(error.percent, 0.5f);
  EXPECT_EQ(error.startTime, kStart);
  EXPECT_EQ(error.time, kStart + 75);
  ASSERT_EQ(events.jobErrors.size(), 1u);
  const SlaveFailureValues& event = events.jobErrors[0];
  EXPECT_EQ(event.slave, "node1");
  EXPECT_EQ(event.description, "out of memory");
  EXPECT_EQ(event.pool, "Night Pool");
  EXPECT_EQ(event.job, "Shot");
  EXPECT_EQ(event.frame, 12);
  EXPECT_EQ(event.time, FormatLocalTime(kStart + 75, "%m/%d/%Y %I:%M %p"));
  EXPECT_EQ(event.elapsed, " 0:01:15");

  // A slave with no frame, or off line, leaves the frame details empty.
  idle.online = false;
  // idle has no frame, so the frame, percent and start time are 0, yet the record still takes the
  // current time. The event's time text is N/A and its elapsed time is zero.
  job->AddJobError(idle, "lost");
  const JobErrorRecord& noFrame = job->Errors()[1];
  EXPECT_EQ(noFrame.frame, 0u);
  EXPECT_EQ(noFrame.percent, 0.0f);
  EXPECT_EQ(noFrame.startTime, 0);
  EXPECT_EQ(noFrame.time, kStart + 75);
  EXPECT_EQ(events.jobErrors[1].frame, 0);
  EXPECT_EQ(events.jobErrors[1].time, "N/A");
  EXPECT_EQ(events.jobErrors[1].elapsed, " 0:00:00");
  context.SetEvents(nullptr);
}

TEST_F(JobCommandsTest, EachSlaveIsBannedOnceWhateverTheLetterCase) {
  FakeEvents events;
  context.SetEvents(&events);
  auto job = MakeJob();
  FakeSlave& slave = AddSlave("Node1");
  FakeSlave& sameName = AddSlave("NODE1");
  FakeSlave& other = AddSlave("node2");
  // Bans match names without regard to case, so Node1 and NODE1 are one slave. The second ban
  // returns false and adds neither a record nor an event.
  EXPECT_FALSE(job->IsSlaveBanned(slave));
  EXPECT_TRUE(job->BanSlave(slave, "Slave exceeded crash limit for job."));
  EXPECT_TRUE(job->IsSlaveBanned(sameName));
  EXPECT_FALSE(job->BanSlave(sameName, "again"));
  EXPECT_FALSE(job->IsSlaveBanned(other));
  EXPECT_EQ(job->Bans().size(), 1u);
  EXPECT_EQ(events.bans.size(), 1u);
  EXPECT_EQ(job->Bans()[0].description, "Slave exceeded crash limit for job.");
  context.SetEvents(nullptr);
}

TEST_F(JobCommandsTest, CrashCountsAndWhatClearingForgets) {
  auto job = MakeJob();
  FakeSlave& banned = AddSlave("node1");
  // Crash counts are keyed by name without case too, and the list keeps the first spelling
  // counted, node1.
  EXPECT_EQ(job->CountCrash("node1"), 1);
  EXPECT_EQ(job->CountCrash("NODE1"), 2);
  EXPECT_EQ(job->CountCrash("node2"), 1);
  EXPECT_EQ(job->GetCrashCount("Node1"), 2);
  EXPECT_EQ(job->GetCrashCount("node3"), 0);
  EXPECT_EQ(job->CrashCounts(), (std::vector<CrashNode>{{"node1", 2}, {"node2", 1}}));

  job->AddJobError(banned, "crashed");
  job->BanSlave(banned, "banned");
  job->ClearJobErrors();  // crash counts stay
  EXPECT_TRUE(job->Errors().empty());
  EXPECT_EQ(job->GetCrashCount("node1"), 2);
  job->ClearBans();  // forgets the banned slave's crashes only
  EXPECT_TRUE(job->Bans().empty());
  EXPECT_FALSE(job->IsSlaveBanned(banned));
  EXPECT_EQ(job->GetCrashCount("node1"), 0);
  EXPECT_EQ(job->GetCrashCount("node2"), 1);
  // After clearing, counting node1 starts again at 1. ForgetCrashes matches without case and
  // returns false once no count remains.
  EXPECT_EQ(job->CountCrash("node1"), 1);
  EXPECT_TRUE(job->ForgetCrashes("NODE2"));
  EXPECT_FALSE(job->ForgetCrashes("node2"));
}

}  // namespace
}  // namespace tessary

namespace tessary::test {
namespace {

// What a slave is sent for a job's settings: written once, written again after any change.
TEST_F(JobCommandsTest, SettingsBlocksFollowEveryChangeOfTheRecords) {
  auto job = MakeJob();
  // Builds the expected blocks from scratch. The render block is a label and the float 16 followed
  // by the render settings; the output block holds only the output settings.
  const auto fresh = [](const Job& j) {
    KivoStream render;
    render.Label(1354).Float(16.0f).Nl();
    j.RenderSettings().Write(render);
    KivoStream output;
    j.OutputSettings().Write(output);
    return std::pair{render.TakeData(), output.TakeData()};
  };
  // RenderInfoBlocks returns a reference to cached blocks, and the same address on a second call
  // shows they are not rebuilt while nothing changed.
  const Job::SettingsBlocks* first = &job->RenderInfoBlocks();
  EXPECT_EQ(std::pair(first->render, first->output), fresh(*job));
  EXPECT_EQ(first->render.rfind("FileVersion=16\n<RenderOptions>\n", 0), 0u);
  EXPECT_EQ(&job->RenderInfoBlocks(), first);  // kept while nothing changes

  // Changing the output settings through the mutable accessor is enough for the next call to give
  // blocks that match a fresh build, now with the new fps.
  job->OutputSettings().SetFps(24);
  EXPECT_EQ(std::pair(job->RenderInfoBlocks().render, job->RenderInfoBlocks().output), fresh(*job));
  EXPECT_NE(job->RenderInfoBlocks().output.find("Fps=24"), std::string::npos);

  auto other = MakeJob("other");
  other->RenderSettings().SetEntry(NewRenderSettings::kQuality, 2);
  const std::string before = job->RenderInfoBlocks().render;
  // CopyFrom counts as a change: the render block differs from the one cached before and matches a
  // fresh build with the copied quality.
  job->CopyFrom(*other);
  EXPECT_NE(job->RenderInfoBlocks().render, before);
  EXPECT_EQ(std::pair(job->RenderInfoBlocks().render, job->RenderInfoBlocks().output), fresh(*job));
}

}  // namespace
}  // namespace tessary::test
