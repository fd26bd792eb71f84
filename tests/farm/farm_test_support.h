/*
 * Fakes stand in for the prompts, slave sessions, slaves, pool and event sink that the job model
 * calls, and FarmTest joins a ManualClock and FakePrompts into the FarmContext given to every Job
 * it makes, with its FakePool as owner. AddSlave keeps each slave alive and lists it in the pool
 * so Slaves() returns it. StartFrame and RenderFrame move frames from pending to in progress to
 * completed by calling Job directly, with the clock advanced in between so start and end times
 * differ. After such steps a test can call ExpectInvariants to check each job's three frame lists.
 */
#pragma once
// Fakes of what the job model reaches outside itself, and a fixture that wires them together.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "farm/farm_context.h"
#include "farm/job.h"
#include "records/events.h"
#include "support/clock.h"
#include "support/prompts.h"

namespace tessary::test {

class FakePrompts : public UnattendedPrompts {
 public:
  struct Message {
    std::string text;
    int kind;
  };

  // Answers given to MessageRequest in turn; the preselected answer once they run out.
  std::vector<int> answers;
  std::vector<Message> messages;
  std::optional<std::string> typedText;
  std::vector<std::pair<std::string, std::string>> stringRequests;  // prompt, title
  DisableJobChoice disableChoice = DisableJobChoice::Pause;
  int disableQuestions = 0;
  // The slave lists' question; nothing stands for Cancel.
  std::optional<DisableJobChoice> slaveDisableChoice = DisableJobChoice::Abort;
  int slaveDisableQuestions = 0;

  int MessageRequest(std::string_view text, int kind, int preselected) override {
    messages.push_back({std::string(text), kind});
    // The index is the count of messages so far, so answers[0] answers the test's first message
    // and answers[1] its second; with answers {2}, the second call returns its preselected value.
    const std::size_t index = messages.size() - 1;
    return index < answers.size() ? answers[index] : preselected;
  }
  std::optional<std::string> StringRequest(std::string_view prompt, std::string_view title,
                                           std::string_view) override {
    stringRequests.emplace_back(std::string(prompt), std::string(title));
    // Every call returns the same typedText, which stays empty unless a test sets it.
    return typedText;
  }
  DisableJobChoice AskDisableJob() override {
    ++disableQuestions;
    return disableChoice;
  }
  std::optional<DisableJobChoice> AskDisableSlaves() override {
    ++slaveDisableQuestions;
    return slaveDisableChoice;
  }
};

// A session that records the requests it gets and gives frames back the way the real one does.
class FakeSession : public SlaveSessionLink {
 public:
  // StartFrame sets the current pair; the pending pair is only ever cleared here, by ForgetFrame
  // and ForgetJob.
  Frame* currentFrame = nullptr;
  Frame* pendingFrame = nullptr;
  Job* currentJob = nullptr;
  Job* pendingJob = nullptr;
  bool paused = false;
  int stops = 0;
  int pauses = 0;
  int resumes = 0;
  int projectCloses = 0;
  int releases = 0;
  // What the session was told to forget, by frame number and job name: the objects are gone.
  std::vector<std::uint32_t> forgottenFrames;
  std::vector<std::string> forgottenJobs;
  std::uint64_t loadedRevision = 0;

  Frame* CurrentFrame() const override { return currentFrame; }
  Job* CurrentJob() const override { return currentJob; }
  void ClearCurrentFrame() override { currentFrame = nullptr; }
  void ClearCurrentJob() override { currentJob = nullptr; }
  bool IsPaused() const override { return paused; }
  void StopRender() override { ++stops; }
  void PauseRender() override { ++pauses; }
  void ResumeRender() override { ++resumes; }
  void CloseProject() override { ++projectCloses; }
  void ReleaseFrame() override {
    ++releases;
    // The frame goes back to its job only when both a frame and a job are current, but the current
    // frame is cleared either way and the current job is kept.
    if (currentFrame != nullptr && currentJob != nullptr) currentJob->ReleaseFrame(*currentFrame);
    currentFrame = nullptr;
  }
  void ForgetFrame(const Frame& frame) override {
    forgottenFrames.push_back(frame.Number());
    if (pendingFrame == &frame) {
      pendingFrame = nullptr;
      pendingJob = nullptr;
    }
  }
  void ForgetJob(const Job& job) override {
    forgottenJobs.push_back(job.Name());
    // Both job pointers are cleared when they match, while currentFrame is left as it is.
    if (currentJob == &job) currentJob = nullptr;
    if (pendingJob == &job) pendingJob = nullptr;
  }
};

class FakeSlave : public FrameSlave {
 public:
  explicit FakeSlave(std::string name) : name_(std::move(name)) {}
  const std::string& SlaveName() const override { return name_; }
  // An offline slave has no session, so code under test sees it as unreachable; session is mutable
  // because this const method hands out a non-const pointer.
  SlaveSessionLink* Session() const override { return online ? &session : nullptr; }

  mutable FakeSession session;
  bool online = true;

 private:
  std::string name_;
};

class FakePool : public JobPool {
 public:
  std::string title = "Pool1";
  int modifiedCount = 0;
  std::vector<FrameSlave*> slaves;

  std::string Title() const override { return title; }
  void SetModified() override { ++modifiedCount; }
  std::vector<FrameSlave*> Slaves() const override { return slaves; }
};

// Keeps the job-error and slave-banned events; the job model raises no other.
class FakeEvents : public EventRaiser {
 public:
  std::vector<SlaveFailureValues> jobErrors;
  std::vector<SlaveFailureValues> bans;
  void JobError(SlaveFailureValues values) override { jobErrors.push_back(std::move(values)); }
  void SlaveBanned(SlaveFailureValues values) override { bans.push_back(std::move(values)); }
  // ADD_FAILURE marks the test failed but lets it go on, so an unexpected completion, crash or
  // status event shows up without ending the test.
  void PoolComplete(std::string, std::string, std::int32_t, std::string) override { ADD_FAILURE(); }
  void JobComplete(std::string, std::string, std::string, std::int32_t, std::string, std::string) override {
    ADD_FAILURE();
  }
  void FrameComplete(std::string, std::string, std::string, std::int32_t, std::string, std::string,
                     std::string) override {
    ADD_FAILURE();
  }
  void SlaveCrashed(SlaveFailureValues) override { ADD_FAILURE(); }
  void SlaveError(std::string, std::string, std::string) override { ADD_FAILURE(); }
  void Status(std::string) override { ADD_FAILURE(); }
  void RemoteView(std::string, std::string) override { ADD_FAILURE(); }
};

inline std::vector<std::uint32_t> Numbers(const FrameContainer& list) {
  std::vector<std::uint32_t> numbers;
  for (const Frame& frame : list) numbers.push_back(frame.Number());
  return numbers;
}

inline std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t last, std::uint32_t step = 1) {
  std::vector<std::uint32_t> numbers;
  // Both ends are included and the step is added each time: Range(1, 9, 4) gives 1, 5, 9.
  for (std::uint32_t n = first; n <= last; n += step) numbers.push_back(n);
  return numbers;
}

class FarmTest : public ::testing::Test {
 protected:
  // A start well away from 0 lets ExpectInvariants read a time of 0 as never set.
  static constexpr CTime kStart = 1'700'000'000;

  std::unique_ptr<Job> MakeJob(const std::string& name = "Shot") {
    auto job = std::make_unique<Job>(context, &pool);
    job->SetName(name);
    return job;
  }

  // A job whose pending frames are `numbers`.
  std::unique_ptr<Job> JobWithFrames(const std::vector<std::uint32_t>& numbers,
                                     const std::string& name = "Shot") {
    auto job = MakeJob(name);
    for (const std::uint32_t number : numbers) job->AddFrame(number, false);
    return job;
  }

  // What dispatch and the session do: the slave takes the job's head pending frame, opens the
  // job's project and is sent the frame.
  Frame* StartFrame(Job& job, FakeSlave& slave) {
    Frame* frame = job.TakePendingHead(&slave.session);
    // With no pending frame nothing is touched, and callers get null.
    if (frame == nullptr) return nullptr;
    slave.session.currentFrame = frame;
    slave.session.currentJob = &job;
    // The slave is linked to the frame only after the session fields are set, matching the order
    // dispatch follows.
    job.SetFrameSlave(*frame, &slave);
    return frame;
  }

  // Starts the head frame, lets `seconds` pass and completes it.
  Frame* RenderFrame(Job& job, FakeSlave& slave, CTime seconds) {
    Frame* frame = StartFrame(job, slave);
    // Advancing before CompleteFrame makes the frame's end time its start plus seconds.
    clock.Advance(seconds);
    job.CompleteFrame(*frame);
    slave.session.currentFrame = nullptr;
    return frame;
  }

  FakeSlave& AddSlave(const std::string& name) {
    // Each slave is held by unique_ptr so its address stays fixed as slaveStore grows, because
    // pool.slaves and the sessions keep raw pointers to it.
    slaveStore.push_back(std::make_unique<FakeSlave>(name));
    pool.slaves.push_back(slaveStore.back().get());
    return *slaveStore.back();
  }

  // Every frame in exactly one list of its own job, links consistent in both directions, and the
  // fields each state requires.
  static void ExpectInvariants(const Job& job) {
    std::set<const Frame*> seen;
    for (const FrameListKind kind :
         {FrameListKind::Pending, FrameListKind::InProgress, FrameListKind::Completed}) {
      const FrameContainer& list = job.List(kind);
      EXPECT_EQ(list.Kind(), kind);
      std::size_t count = 0;
      const Frame* previous = nullptr;
      for (const Frame& frame : list) {
        // insert returns false for a frame already seen in this job's lists, which flags a frame
        // in two lists.
        EXPECT_TRUE(seen.insert(&frame).second) << frame.Name() << " is in two lists";
        EXPECT_EQ(&frame.GetJob(), &job);
        EXPECT_EQ(frame.List(), kind);
        // Prev is compared with the frame walked just before, checking backward links; the Tail
        // check after the loop covers the list's other end.
        EXPECT_EQ(frame.Prev(), previous);
        if (kind == FrameListKind::InProgress) {
          EXPECT_NE(frame.StartTime(), 0) << frame.Name();
        }
        if (kind == FrameListKind::Completed) {
          EXPECT_EQ(frame.Percent(), 1.0f) << frame.Name();
          EXPECT_NE(frame.EndTime(), 0) << frame.Name();
        }
        previous = &frame;
        ++count;
      }
      EXPECT_EQ(list.Tail(), previous);
      EXPECT_EQ(list.Count(), count);
      EXPECT_EQ(list.Empty(), count == 0);
    }
  }

  // Members are built in declaration order, so clock and prompts exist before context takes
  // references to them.
  ManualClock clock{kStart};
  FakePrompts prompts;
  FarmContext context{clock, prompts};
  FakePool pool;
  std::vector<std::unique_ptr<FakeSlave>> slaveStore;
};

}  // namespace tessary::test
