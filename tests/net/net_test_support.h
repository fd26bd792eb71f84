/*
 * Gives session tests a server side they can inspect without a network. FakeConnection and the
 * test share a State through a shared_ptr, so the test can still read what was sent after the
 * slave list has taken ownership of the connection. ServingPool stands in for both the slave pool
 * and the job pool, so frame dispatch, completion and pool membership all land on one object whose
 * counters tests can read. SessionFixture builds the farm, the options, the log and the slave list
 * in declaration order, then points the farm at the recorder and the list at a directory holding
 * the one pool. Connect, Receive and OnLine then drive a session the way a messenger would.
 */
#pragma once
// Fakes for sessions and the slave list: an in-memory connection, a pool that serves its jobs in
// order, a log and an event recorder, and a fixture that wires them to a slave list.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../farm/farm_test_support.h"
#include "net/message_framing.h"
#include "net/slave_list.h"

namespace tessary::test {

class FakeConnection : public Connection {
 public:
  // Held by both the connection and the test. The test sets failSends to make sends fail, and
  // reads sent and closed afterwards.
  struct State {
    std::vector<std::string> sent;  // each message's tokens, without the count
    bool closed = false;
    bool failSends = false;
  };
  explicit FakeConnection(std::shared_ptr<State> state) : state_(std::move(state)) {}
  // Each Send must carry exactly one complete frame. A fresh assembler strips the count, and only
  // the first message is recorded. A closed connection, or one set to fail, records nothing and
  // returns false.
  bool Send(std::string_view bytes) override {
    if (state_->closed || state_->failSends) return false;
    MessageAssembler assembler;
    assembler.Append(bytes);
    std::string message;
    EXPECT_EQ(assembler.Next(message), MessageAssembler::Status::Ready);
    state_->sent.push_back(message);
    return true;
  }
  void Close() override { state_->closed = true; }
  std::string PeerAddress() const override { return "10.0.0.5"; }

 private:
  std::shared_ptr<State> state_;
};

class RecordingLog : public ServerLog {
 public:
  void WriteLog(std::string_view text) override { entries.emplace_back(text); }
  std::vector<std::string> entries;
};

class RecordingEvents : public EventRaiser {
 public:
  // Each event is stored as a short string that holds only the fields the tests compare; the other
  // arguments are ignored.
  void PoolComplete(std::string pool, std::string, std::int32_t frames, std::string) override {
    raised.push_back("pool " + pool + " " + std::to_string(frames));
  }
  void JobComplete(std::string, std::string job, std::string, std::int32_t frames, std::string,
                   std::string) override {
    raised.push_back("job " + job + " " + std::to_string(frames));
  }
  void FrameComplete(std::string, std::string job, std::string, std::int32_t frame, std::string, std::string,
                     std::string) override {
    raised.push_back("frame " + job + " " + std::to_string(frame));
  }
  void SlaveCrashed(SlaveFailureValues v) override {
    raised.push_back("crash " + v.slave + " " + v.description + " " + std::to_string(v.frame) + " " + v.elapsed);
  }
  void SlaveError(std::string slave, std::string description, std::string) override {
    raised.push_back("slave-error " + slave + " " + description);
  }
  void SlaveBanned(SlaveFailureValues v) override { raised.push_back("ban " + v.slave + " " + v.description); }
  void JobError(SlaveFailureValues v) override { raised.push_back("job-error " + v.slave + " " + v.description); }
  void Status(std::string slave) override { raised.push_back("status " + slave); }
  void RemoteView(std::string slave, std::string address) override {
    raised.push_back("remote " + slave + " " + address);
  }
  std::vector<std::string> raised;
};

// A pool that serves its jobs in order, as dispatch does, and completes frames plainly.
class ServingPool : public SlavePool, public JobPool {
 public:
  explicit ServingPool(FarmContext& farm) : farm_(farm) {}
  // The body runs before any member is destroyed. Members go in reverse order of declaration, so
  // without this clear the slaves vector would be gone before the jobs are destroyed.
  ~ServingPool() override { jobs.clear(); }  // jobs reach the pool's slaves as they go
  std::string Title() const override { return "Pool1"; }
  bool AutoJoin() const override { return autoJoin; }
  const PlatformPoolOptions& PoolOptionsFor(int platform) const override { return options[platform]; }
  // Jobs are tried in the order they were added. The first one that has pending frames, is not
  // disabled and has not banned this slave gives up its head frame to the session. When no job
  // qualifies, the result is a pair of nulls.
  std::pair<Job*, Frame*> NextFrameForSlave(SlaveRecord& slave, CSlaveSocket& session) override {
    for (auto& job : jobs) {
      if (job->Pending().Empty() || job->IsDisabled() || job->IsSlaveBanned(slave)) continue;
      return {job.get(), job->TakePendingHead(&session)};
    }
    return {nullptr, nullptr};
  }
  // The frame is completed on the session's job before the session's pointer to it is cleared. If
  // no further frame can be started, the slave program is closed.
  void FrameCompleted(CSlaveSocket& session) override {
    ++completions;
    session.SetStatus(kWaitingForFrame);
    if (Frame* frame = session.CurrentFrame()) {
      session.CurrentJob()->CompleteFrame(*frame);
      session.ClearCurrentFrame();
    }
    if (!session.StartNextFrame()) session.CloseSlave();
  }
  // Clearing removedFromPool here means that adding a slave by hand allows auto-join again.
  void AddSlave(SlaveRecord& slave) override {
    slaves.push_back(&slave);
    slave.pool = this;
    slave.removedFromPool = false;
  }
  // Any frame the slave holds goes back to pending before the slave program is closed.
  // removedFromPool stays set so that auto-join will not put the slave back.
  void RemoveSlave(SlaveRecord& slave) override {
    std::erase(slaves, &slave);
    if (slave.session != nullptr) {
      slave.session->ReleaseFrame();
      slave.session->CloseSlave();
    }
    slave.pool = nullptr;
    slave.removedFromPool = true;
  }
  void SlaveChanged(const SlaveRecord&) override { ++slaveRedraws; }
  void SetModified() override {}
  // Each SlaveRecord pointer is converted to a FrameSlave pointer when the vector is built.
  std::vector<FrameSlave*> Slaves() const override { return {slaves.begin(), slaves.end()}; }

  // Frames are numbered 1 up to frames, so a count of 0 makes a job with no frames.
  Job& AddJob(const std::string& name, std::uint32_t frames, const std::string& project = "/farm/shot.prj") {
    jobs.push_back(std::make_unique<Job>(farm_, this));
    Job& job = *jobs.back();
    job.SetName(name);
    job.SetProjectPath(project);
    for (std::uint32_t number = 1; number <= frames; ++number) job.AddFrame(number, false);
    return job;
  }

  FarmContext& farm_;
  bool autoJoin = false;
  PoolOptions options;
  std::vector<std::unique_ptr<Job>> jobs;
  std::vector<SlaveRecord*> slaves;
  int completions = 0;
  int slaveRedraws = 0;
};

class Pools : public PoolDirectory {
 public:
  std::vector<SlavePool*> OpenPools() const override { return pools; }
  // Only the name is kept, so a test can check which slaves the directory was told to forget.
  void ForgetSlave(const SlaveRecord& slave) override { forgotten.push_back(slave.name); }
  std::vector<SlavePool*> pools;
  std::vector<std::string> forgotten;
};

// Everything a session needs, and helpers that play a messenger.
class SessionFixture : public ::testing::Test {
 protected:
  // The members these initializers use (clock, prompts, farm, options, log) are declared before
  // list and pool, so they are built first.
  SessionFixture() : farm(clock, prompts), list(farm, options, log), pool(farm) {
    farm.SetEvents(&events);
    pools.pools.push_back(&pool);
    list.SetPools(&pools);
  }

  // A new connection; its state shows what the server sent.
  CSlaveSocket& Connect(std::shared_ptr<FakeConnection::State>& state) {
    state = std::make_shared<FakeConnection::State>();
    return list.Accept(std::make_unique<FakeConnection>(state));
  }

  // The id parameter lets a test build the update form (CN_SLAVESTATSUPDATEMSG) instead of the
  // first report.
  static SlaveStatsMsg Stats(const std::string& name, std::uint32_t ram = 4096, const std::string& version = "16.0",
                             std::int32_t id = CN_SLAVESTATSMSG) {
    SlaveStatsMsg stats(id);
    stats.exeValid = 1;
    stats.ramMB = ram;
    stats.name = name;
    stats.platform = "PC";
    stats.os = "Linux";
    stats.version = version;
    stats.slaveExe = "/opt/zen/slave";
    return stats;
  }

  // All the frames are concatenated and delivered in one OnReceive call, so the session has to
  // split several messages out of a single read.
  static void Receive(CSlaveSocket& session, std::initializer_list<const StreamMsg*> messages) {
    std::string bytes;
    for (const StreamMsg* message : messages) bytes += FrameMessage(*message);
    session.OnReceive(bytes);
  }

  // Connects and registers a slave; the state's sent list is cleared after the acknowledgement.
  CSlaveSocket& OnLine(std::shared_ptr<FakeConnection::State>& state, const std::string& name) {
    CSlaveSocket& session = Connect(state);
    const ConnectMsg connect(1, name);
    const SlaveStatsMsg stats = Stats(name);
    Receive(session, {&connect, &stats});
    // The acknowledgement for a connect plus stats is a bare "300", and nothing else is sent.
    EXPECT_EQ(state->sent, std::vector<std::string>{"300\n"});
    state->sent.clear();
    return session;
  }

  ManualClock clock{1765000000};
  FakePrompts prompts;
  FarmContext farm;
  Options options;
  RecordingLog log;
  MemoryRegistry registry;
  RecordingEvents events;
  SlaveList list;
  ServingPool pool;
  Pools pools;
};

}  // namespace tessary::test
