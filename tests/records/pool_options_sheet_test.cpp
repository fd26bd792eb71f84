/*
 * Tests ApplyPoolOptionsSheet, which stores edited per-platform overrides on a pool and, when a
 * change matters to on-line slaves, asks through the prompts whether to close them. The fixture
 * builds a pool with PC1 and Mac1 rendering and Mac2 ended, then clears the modified flag. Each
 * test therefore sees only the flag the sheet sets. The outcome reports which platforms changed,
 * whether a question was asked and how many slaves were closed. Close requests are counted from
 * what each fake connection sent.
 */
#include "records/pool_options_sheet.h"

#include <gtest/gtest.h>

#include "../farm/pool_test_support.h"
#include "support/string_table.h"

namespace tessary {
namespace {

// In one pool: a PC slave and a Mac slave on line and rendering, and a Mac slave off line.
class PoolOptionsSheet : public test::PoolFixture {
 protected:
  // Overrides are set before the slaves join, and the modified flag is cleared last, after the
  // status changes, so IsModified in the tests reflects the sheet and not the setup.
  void SetUp() override {
    PoolOptions overrides;
    overrides[kPlatformPC] = {true, false, false, "C:\\Zen\\Slave.exe", "", ""};
    overrides[kPlatformMac] = {true, false, false, "/Applications/Zen/Slave", "", ""};
    pool.SetOverrides(overrides);
    pc = &Join(pool, pcState, "PC1");
    mac = &Join(pool, macState, "Mac1");
    mac->platformIndex = kPlatformMac;
    // The fixture does not keep Mac2's connection state. Its session is ended and collected so
    // Mac2 stays in the pool off line, where it must not be counted as closed.
    std::shared_ptr<test::FakeConnection::State> goneState;
    offLine = &Join(pool, goneState, "Mac2");
    offLine->platformIndex = kPlatformMac;
    offLine->session->End();
    list.CollectEndedSessions();
    ASSERT_FALSE(offLine->IsOnLine());
    pc->session->SetStatus(kRendering);
    mac->session->SetStatus(kRendering);
    pool.SetModifiedFlag(false);
  }

  // Counts how often exactly this message went out on the connection; the tests read that count as
  // the number of close requests.
  static int CloseRequests(const test::FakeConnection::State& state) {
    return static_cast<int>(std::count(state.sent.begin(), state.sent.end(), "310\n"));
  }

  CPoolDoc& pool = documents.New();
  std::shared_ptr<test::FakeConnection::State> pcState, macState;
  SlaveRecord* pc = nullptr;
  SlaveRecord* mac = nullptr;
  SlaveRecord* offLine = nullptr;
};

// Only the Mac path changed, so the one Yes closes Mac1 alone: the off-line Mac2 is not counted
// and PC1 keeps rendering.
TEST_F(PoolOptionsSheet, ChangingTheMacPageAndAnsweringYesRestartsOnlyTheMacSlaves) {
  PoolOptions edited = pool.Overrides();
  edited[kPlatformMac].slavePath = "/Applications/Zen 2/Slave";
  prompts.answers = {kAnswerYes};
  const PoolOptionsOutcome outcome = ApplyPoolOptionsSheet(pool, edited, prompts);

  EXPECT_EQ(outcome.changed, (std::array<bool, kPlatformCount>{false, true}));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, Strings().Get(4779));
  EXPECT_EQ(prompts.messages[0].kind, kRequestYesNo);
  EXPECT_EQ(outcome.closedSlaves, 1);
  EXPECT_EQ(CloseRequests(*macState), 1);
  EXPECT_EQ(mac->session->Status(), kTryingToCloseSlave);
  EXPECT_EQ(CloseRequests(*pcState), 0);
  EXPECT_EQ(pc->session->Status(), kRendering);
  EXPECT_EQ(pool.Overrides(), edited);
  EXPECT_TRUE(pool.IsModified());
}

// Both platforms changed, but one question covers them. No closes nothing, yet the edits are
// stored and the pool is marked modified.
TEST_F(PoolOptionsSheet, AnsweringNoKeepsTheSlavesRunningWithTheNewOptionsStored) {
  PoolOptions edited = pool.Overrides();
  edited[kPlatformPC].overrideSlave = false;
  edited[kPlatformMac].overrideScheme = true;
  edited[kPlatformMac].schemePath = "/farm/toon.sch";
  prompts.answers = {kAnswerNo};
  const PoolOptionsOutcome outcome = ApplyPoolOptionsSheet(pool, edited, prompts);
  EXPECT_EQ(outcome.changed, (std::array<bool, kPlatformCount>{true, true}));
  EXPECT_TRUE(outcome.asked);
  EXPECT_EQ(outcome.closedSlaves, 0);
  EXPECT_EQ(CloseRequests(*pcState) + CloseRequests(*macState), 0);
  EXPECT_EQ(pool.Overrides(), edited);
  EXPECT_TRUE(pool.IsModified());
}

// With only the off-line Mac2 left, the change is stored and marked without any question.
TEST_F(PoolOptionsSheet, NoQuestionWhileNoSlaveOfThePoolIsOnLine) {
  pool.RemoveSlave(*pc);
  pool.RemoveSlave(*mac);
  PoolOptions edited = pool.Overrides();
  edited[kPlatformMac].overrideSlave = false;
  const PoolOptionsOutcome outcome = ApplyPoolOptionsSheet(pool, edited, prompts);
  EXPECT_TRUE(outcome.changed[kPlatformMac]);
  EXPECT_FALSE(outcome.asked);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(pool.IsModified());
}

TEST_F(PoolOptionsSheet, WhatIsNoChangeForTheSlavesAsksNothing) {
  // An override checked without a path is turned off, which is what the pool has already.
  PoolOptions edited = pool.Overrides();
  edited[kPlatformPC].overrideFolders = true;
  PoolOptionsOutcome outcome = ApplyPoolOptionsSheet(pool, edited, prompts);
  EXPECT_EQ(outcome.changed, (std::array<bool, kPlatformCount>{false, false}));
  EXPECT_FALSE(pool.Overrides()[kPlatformPC].overrideFolders);
  // Since nothing differs, the flag cleared in SetUp stays clear.
  EXPECT_FALSE(pool.IsModified());

  // A path whose letter case alone changed names the same file on the slaves: no question, but
  // the pool keeps the new spelling and is to be saved.
  edited = pool.Overrides();
  edited[kPlatformPC].slavePath = "c:\\zen\\slave.exe";
  outcome = ApplyPoolOptionsSheet(pool, edited, prompts);
  // Neither platform counts as changed, because DiffersFrom ignores letter case, even though the
  // stored path is replaced below.
  EXPECT_EQ(outcome.changed, (std::array<bool, kPlatformCount>{false, false}));
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(pool.Overrides()[kPlatformPC].slavePath, "c:\\zen\\slave.exe");
  EXPECT_TRUE(pool.IsModified());
}

}  // namespace
}  // namespace tessary
