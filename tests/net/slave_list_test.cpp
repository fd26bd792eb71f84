/*
 * Checks how the slave list handles registered slaves: auto-join into a pool when a slave first
 * reports, disabling and enabling through pause and resume messages, sorting rows, destroying a
 * slave everywhere, saving and loading Slaves.dat, and recording slave errors. Each test goes
 * through SessionFixture, so slaves arrive by a connect followed by a stats report.
 */
#include "net/slave_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "net_test_support.h"

namespace tessary::test {
namespace {

using SlaveListTest = SessionFixture;

TEST_F(SlaveListTest, AutoJoinTakesTheFirstPoolThatAllowsIt) {
  options.lowestAutoJoinRam = 4096;
  pool.autoJoin = true;
  struct Case {
    const char* name;
    std::uint32_t ram;
    const char* version;
    bool joins;
  };
  // Memory has to be strictly above lowestAutoJoinRam, which is why 4096 stays out. Version "9.5"
  // is refused while "16.0" and "16.0b" join.
  const Case cases[] = {
      {"big", 8192, "16.0", true},
      {"exact-ram", 4096, "16.0", false},  // memory must be above the limit
      {"old", 8192, "9.5", false},
      {"newer", 8192, "16.0b", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<FakeConnection::State> state;
    CSlaveSocket& session = Connect(state);
    const ConnectMsg connect(1, c.name);
    const SlaveStatsMsg stats = Stats(c.name, c.ram, c.version);
    Receive(session, {&connect, &stats});
    // Find looks up the record by the name the slave reported.
    EXPECT_EQ(list.Find(c.name)->pool != nullptr, c.joins);
  }
}

TEST_F(SlaveListTest, LeavingAPoolStopsAutoJoinUntilItJoinsAgain) {
  pool.autoJoin = true;
  std::shared_ptr<FakeConnection::State> state;
  OnLine(state, "node-1");
  SlaveRecord& slave = *list.Find("node-1");
  ASSERT_EQ(slave.pool, &pool);
  pool.RemoveSlave(slave);
  // Refreshing the row does not rejoin the pool, even though autoJoin is on, because the removal
  // set removedFromPool.
  list.RefreshRow(slave);
  EXPECT_EQ(slave.pool, nullptr);
  pool.AddSlave(slave);  // dragged in by hand
  EXPECT_FALSE(slave.removedFromPool);
}

TEST_F(SlaveListTest, DisableAndEnable) {
  std::shared_ptr<FakeConnection::State> state;
  CSlaveSocket& session = OnLine(state, "node-1");
  SlaveRecord& slave = *list.Find("node-1");
  pool.AddSlave(slave);
  Job& job = pool.AddJob("Hero", 2);
  session.OpenSlave();
  const SuccessfulMsg opened(CN_OPENSLAVEMSG, "");
  Receive(session, {&opened});
  ASSERT_TRUE(session.StartNextFrame());
  state->sent.clear();

  // Not rendering yet (loading): the session lets go of its job and frame without a message.
  list.DisableSlave(slave, DisableJobChoice::Pause);
  EXPECT_TRUE(slave.disabled);
  EXPECT_TRUE(state->sent.empty());
  EXPECT_EQ(session.Status(), kSlaveClosed);
  EXPECT_EQ(session.CurrentJob(), nullptr);
  EXPECT_EQ(job.Pending().Count(), 2u);

  // Rendering: pause, then resume on enable.
  list.EnableSlave(slave);
  // Disabling left the session closed, so it has to be set to waiting before a new frame can be
  // started.
  session.SetStatus(kWaitingForFrame);
  ASSERT_TRUE(session.StartNextFrame());
  const StreamMsg ready(CN_READYFORFRAMEMSG);
  const SuccessfulMsg rendering(CN_RENDERFRAMEMSG, "");
  Receive(session, {&ready, &rendering});
  state->sent.clear();
  list.DisableSlave(slave, DisableJobChoice::Pause);
  // While rendering, disabling with Pause sends only the pause id, 307. Enabling after the pause
  // is acknowledged sends resume, 308.
  EXPECT_EQ(state->sent, std::vector<std::string>{"307\n"});
  const SuccessfulMsg paused(CN_PAUSERENDERMSG, "");
  Receive(session, {&paused});
  list.EnableSlave(slave);
  EXPECT_EQ(state->sent.back(), "308\n");
  EXPECT_FALSE(slave.disabled);
}

TEST_F(SlaveListTest, SortingTheSameColumnTwiceReverses) {
  for (const char* name : {"b-node", "a-node", "c-node"}) {
    std::shared_ptr<FakeConnection::State> state;
    OnLine(state, name);
  }
  const auto names = [&] {
    std::vector<std::string> out;
    for (const SlaveRecord* record : list.SortedRecords()) out.push_back(record->name);
    return out;
  };
  // Rows are in name order before any sort is chosen.
  EXPECT_EQ(names(), (std::vector<std::string>{"a-node", "b-node", "c-node"}));  // new rows by name
  list.Find("a-node")->framesRendered = 5;
  list.Find("c-node")->framesRendered = 9;
  // Sorting by frames rendered is ascending: b-node (0), a-node (5), c-node (9). Choosing the same
  // column again reverses the order.
  list.SortBy(SlaveColumn::FramesRendered);
  EXPECT_EQ(names(), (std::vector<std::string>{"b-node", "a-node", "c-node"}));
  list.SortBy(SlaveColumn::FramesRendered);
  EXPECT_EQ(names(), (std::vector<std::string>{"c-node", "a-node", "b-node"}));
  // Never "equal": equal keys still order one way.
  EXPECT_EQ(list.Compare(*list.Find("a-node"), *list.Find("a-node"), SlaveColumn::Ram, false), -1);
  EXPECT_EQ(list.Compare(*list.Find("a-node"), *list.Find("a-node"), SlaveColumn::Ram, true), 1);
}

TEST_F(SlaveListTest, DestroyingASlaveForgetsItEverywhere) {
  std::shared_ptr<FakeConnection::State> state;
  CSlaveSocket& session = OnLine(state, "node-1");
  SlaveRecord& slave = *list.Find("node-1");
  pool.AddSlave(slave);
  // Destroying a slave drops the record, ends its session, takes it out of its pool and tells the
  // directory to forget the name. The ended session stays counted until CollectEndedSessions
  // removes it.
  list.DestroySlave(slave);
  EXPECT_TRUE(list.Records().empty());
  EXPECT_TRUE(session.IsEnded());
  EXPECT_TRUE(pool.slaves.empty());
  EXPECT_EQ(pools.forgotten, std::vector<std::string>{"node-1"});
  list.CollectEndedSessions();
  EXPECT_EQ(list.SessionCount(), 0u);
}

TEST_F(SlaveListTest, SlavesDatKeepsStatisticsButNotPools) {
  const auto folder = std::filesystem::temp_directory_path() / "tessary-slavelist-test";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "Slaves.dat").string();
  std::shared_ptr<FakeConnection::State> state;
  OnLine(state, "node-1");
  SlaveRecord& slave = *list.Find("node-1");
  slave.framesRendered = 7;
  pool.AddSlave(slave);
  // The second argument asks for a prompt on failure, which the last check relies on.
  ASSERT_TRUE(list.Save(path, true));

  // A new list stands in for a restart. It reads the file back with the statistics kept, but with
  // no pool ("Available") and off line.
  SlaveList restarted(farm, options, log);
  restarted.Load(path);
  ASSERT_EQ(restarted.Records().size(), 1u);
  EXPECT_EQ(restarted.Records()[0]->framesRendered, 7);
  EXPECT_EQ(restarted.Records()[0]->pool, nullptr);
  EXPECT_EQ(restarted.PoolText(*restarted.Records()[0]), "Available");
  EXPECT_FALSE(restarted.Records()[0]->IsOnLine());

  // A save that fails is reported when asked to.
  EXPECT_FALSE(list.Save((folder / "missing" / "Slaves.dat").string(), true));
  EXPECT_EQ(prompts.messages.back().text, "Unable to save slave list.");
  std::filesystem::remove_all(folder);
}

TEST_F(SlaveListTest, ErrorsRaiseTheEventAndStayOnTheSlave) {
  std::shared_ptr<FakeConnection::State> state;
  OnLine(state, "node-1");
  SlaveRecord& slave = *list.Find("node-1");
  list.AddSlaveError(slave, "disk full");
  EXPECT_EQ(events.raised.back(), "slave-error node-1 disk full");
  ASSERT_EQ(slave.errors.size(), 1u);
  // The error is stamped with the fixture clock's current time.
  EXPECT_EQ(slave.errors[0].time, clock.Now());
}

}  // namespace
}  // namespace tessary::test
