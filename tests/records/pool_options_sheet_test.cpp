#include "records/pool_options_sheet.h"

#include <gtest/gtest.h>

#include "../net/net_test_support.h"
#include "support/string_table.h"

namespace tessary {
namespace {

class HeldPoolOptions : public PoolOptionsHolder {
 public:
  PoolOptions options;
  int modifiedCount = 0;
  std::vector<SlaveRecord*> slaves;

  const PoolOptions& GetPoolOptions() const override { return options; }
  void SetPoolOptions(const PoolOptions& edited) override { options = edited; }
  void SetModified() override { ++modifiedCount; }
  std::vector<SlaveRecord*> PoolSlaves() const override { return slaves; }
};

// A PC slave and a Mac slave on line and rendering, and a Mac slave off line, all in the pool.
class PoolOptionsSheet : public test::SessionFixture {
 protected:
  void SetUp() override {
    held.options[kPlatformPC] = {true, false, false, "C:\\Zen\\Slave.exe", "", ""};
    held.options[kPlatformMac] = {true, false, false, "/Applications/Zen/Slave", "", ""};
    pcSession = &OnLine(pcState, "PC1");
    macSession = &OnLine(macState, "Mac1");
    macSession->Slave()->platformIndex = kPlatformMac;
    pcSession->SetStatus(kRendering);
    macSession->SetStatus(kRendering);
    offLine.name = "Mac2";
    offLine.platformIndex = kPlatformMac;
    held.slaves = {pcSession->Slave(), macSession->Slave(), &offLine};
  }

  static int CloseRequests(const test::FakeConnection::State& state) {
    return static_cast<int>(std::count(state.sent.begin(), state.sent.end(), "310\n"));
  }

  HeldPoolOptions held;
  std::shared_ptr<test::FakeConnection::State> pcState, macState;
  CSlaveSocket* pcSession = nullptr;
  CSlaveSocket* macSession = nullptr;
  SlaveRecord offLine;
};

TEST_F(PoolOptionsSheet, ChangingTheMacPageAndAnsweringYesRestartsOnlyTheMacSlaves) {
  PoolOptions edited = held.options;
  edited[kPlatformMac].slavePath = "/Applications/Zen 2/Slave";
  prompts.answers = {kAnswerYes};
  const PoolOptionsOutcome outcome = ApplyPoolOptionsSheet(held, edited, prompts);

  EXPECT_EQ(outcome.changed, (std::array<bool, kPlatformCount>{false, true}));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, Strings().Get(4779));
  EXPECT_EQ(prompts.messages[0].kind, kRequestYesNo);
  EXPECT_EQ(outcome.closedSlaves, 1);
  EXPECT_EQ(CloseRequests(*macState), 1);
  EXPECT_EQ(macSession->Status(), kTryingToCloseSlave);
  EXPECT_EQ(CloseRequests(*pcState), 0);
  EXPECT_EQ(pcSession->Status(), kRendering);
  EXPECT_EQ(held.options, edited);
  EXPECT_EQ(held.modifiedCount, 1);
}

TEST_F(PoolOptionsSheet, AnsweringNoKeepsTheSlavesRunningWithTheNewOptionsStored) {
  PoolOptions edited = held.options;
  edited[kPlatformPC].overrideSlave = false;
  edited[kPlatformMac].overrideScheme = true;
  edited[kPlatformMac].schemePath = "/farm/toon.sch";
  prompts.answers = {kAnswerNo};
  const PoolOptionsOutcome outcome = ApplyPoolOptionsSheet(held, edited, prompts);
  EXPECT_EQ(outcome.changed, (std::array<bool, kPlatformCount>{true, true}));
  EXPECT_TRUE(outcome.asked);
  EXPECT_EQ(outcome.closedSlaves, 0);
  EXPECT_EQ(CloseRequests(*pcState) + CloseRequests(*macState), 0);
  EXPECT_EQ(held.options, edited);
  EXPECT_EQ(held.modifiedCount, 1);
}

TEST_F(PoolOptionsSheet, NoQuestionWhileNoSlaveOfThePoolIsOnLine) {
  held.slaves = {&offLine};
  PoolOptions edited = held.options;
  edited[kPlatformMac].overrideSlave = false;
  const PoolOptionsOutcome outcome = ApplyPoolOptionsSheet(held, edited, prompts);
  EXPECT_TRUE(outcome.changed[kPlatformMac]);
  EXPECT_FALSE(outcome.asked);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(held.modifiedCount, 1);
}

TEST_F(PoolOptionsSheet, WhatIsNoChangeForTheSlavesAsksNothing) {
  // An override checked without a path is turned off, which is what the pool has already.
  PoolOptions edited = held.options;
  edited[kPlatformPC].overrideFolders = true;
  PoolOptionsOutcome outcome = ApplyPoolOptionsSheet(held, edited, prompts);
  EXPECT_EQ(outcome.changed, (std::array<bool, kPlatformCount>{false, false}));
  EXPECT_FALSE(held.options[kPlatformPC].overrideFolders);
  EXPECT_EQ(held.modifiedCount, 0);

  // A path whose letter case alone changed names the same file on the slaves: no question, but
  // the pool keeps the new spelling and is to be saved.
  edited = held.options;
  edited[kPlatformPC].slavePath = "c:\\zen\\slave.exe";
  outcome = ApplyPoolOptionsSheet(held, edited, prompts);
  EXPECT_EQ(outcome.changed, (std::array<bool, kPlatformCount>{false, false}));
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(held.options[kPlatformPC].slavePath, "c:\\zen\\slave.exe");
  EXPECT_EQ(held.modifiedCount, 1);
}

}  // namespace
}  // namespace tessary
