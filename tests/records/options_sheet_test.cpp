/*
 * Tests RunOptionsSheet, which shows an editable copy of the options through an OptionsSheetHost.
 * On OK it applies a changed port through SetPort and a changed status period through
 * RestartPoolTicks, and it stores the options in the registry. A port that SetPort rejects brings
 * up message 188 and shows the sheet again. ScriptedHost plays the scripted edits and answers and
 * records every call, so tests can check order and count.
 */
#include "records/options_sheet.h"

#include <gtest/gtest.h>

#include <functional>

#include "records_test_support.h"
#include "support/string_table.h"

namespace tessary {
namespace {

// Plays the sheets the administrator fills in, one edit per showing; a showing with no edit
// left is cancelled.
class ScriptedHost : public OptionsSheetHost {
 public:
  std::vector<std::function<void(Options&)>> sheets;
  std::vector<bool> portResults;  // SetPort's answers in turn; true once they run out
  std::vector<int> portsShown;    // the port each showing of the sheet started from
  std::vector<int> portsSet;
  std::vector<int> tickRestarts;

  // Records the port each showing starts from, then applies the next scripted edit and answers OK.
  // Once the edits run out it answers cancel; with two edits, the third showing is cancelled.
  bool ShowSheet(Options& edited) override {
    portsShown.push_back(edited.portNumber);
    if (portsShown.size() > sheets.size()) return false;
    sheets[portsShown.size() - 1](edited);
    return true;
  }
  bool SetPort(int port) override {
    portsSet.push_back(port);
    // With portResults {false, true}, successive calls answer false, true, then true for every
    // later call.
    return portsSet.size() > portResults.size() || portResults[portsSet.size() - 1];
  }
  void RestartPoolTicks(int seconds) override { tickRestarts.push_back(seconds); }
};

class OptionsSheet : public ::testing::Test {
 protected:
  Options options;
  MemoryRegistry registry;
  test::RecordingPrompts prompts;
  ScriptedHost host;
};

TEST_F(OptionsSheet, ANewPortGoesToTheSocketsAndIsStoredOnceTheyListen) {
  host.sheets = {[](Options& o) { o.portNumber = 50100; }};
  RunOptionsSheet(options, registry, prompts, host);
  // SetPort is called once with the new port, and the options and registry take it only after that
  // call succeeds.
  EXPECT_EQ(host.portsSet, std::vector<int>{50100});
  EXPECT_EQ(options.portNumber, 50100);
  EXPECT_EQ(registry.GetRegistryValue("Connect", "Port Number", 0), 50100);
  EXPECT_TRUE(prompts.messages.empty());
  // The period was not edited, so pool ticks are not restarted.
  EXPECT_TRUE(host.tickRestarts.empty());
}

TEST_F(OptionsSheet, AnUnusablePortShowsMessage188AndTheSheetAgain) {
  host.sheets = {[](Options& o) {
                   o.portNumber = 80;
                   o.statusUpdateTime = 9;
                   o.launchThrottle = 3;
                 },
                 [](Options& o) { o.portNumber = 50200; }};
  host.portResults = {false, true};
  RunOptionsSheet(options, registry, prompts, host);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, Strings().Get(188));
  EXPECT_EQ(prompts.messages[0].text,
            "Invalid port number, please change to an unused, or valid portnumber.");
  // The second sheet starts from the port that failed and keeps the first OK's other values.
  EXPECT_EQ(host.portsShown, (std::vector<int>{49200, 80}));
  EXPECT_EQ(host.portsSet, (std::vector<int>{80, 50200}));
  EXPECT_EQ(options.portNumber, 50200);
  // The throttle of 3 from the failed first OK carries into the second showing, which did not
  // change it.
  EXPECT_EQ(options.launchThrottle, 3);
  // The period the first OK changed still reaches the pools, once.
  EXPECT_EQ(host.tickRestarts, std::vector<int>{9});
  EXPECT_EQ(registry.GetRegistryValue("Global", "Status Update Time", 0), 9);
}

TEST_F(OptionsSheet, AfterAFailedPortTheOldPortCanBeTypedAgain) {
  // The failed attempt closed the old port's sockets: typing the old port back opens them again.
  host.sheets = {[](Options& o) { o.portNumber = 80; }, [](Options& o) { o.portNumber = 49200; }};
  host.portResults = {false};
  RunOptionsSheet(options, registry, prompts, host);
  // 49200 was the port in force before the sheet opened, yet SetPort is still called for it after
  // the failed attempt.
  EXPECT_EQ(host.portsSet, (std::vector<int>{80, 49200}));
  EXPECT_EQ(options.portNumber, 49200);
  EXPECT_EQ(registry.GetRegistryValue("Connect", "Port Number", 0), 49200);
}

TEST_F(OptionsSheet, SetPortIsCalledWhileTheOptionsHoldThePortInUse) {
  // The server's SetPort reads the options it shares with the sheet.
  struct SharingHost : ScriptedHost {
    const Options* shared = nullptr;
    int portInOptions = 0;
    bool SetPort(int port) override {
      // Reads the options at the moment SetPort runs.
      portInOptions = shared->portNumber;
      return ScriptedHost::SetPort(port);
    }
  } sharing;
  sharing.shared = &options;
  sharing.sheets = {[](Options& o) { o.portNumber = 50100; }};
  RunOptionsSheet(options, registry, prompts, sharing);
  // The shared options still held the old port during SetPort and took the new one only after the
  // call succeeded.
  EXPECT_EQ(sharing.portInOptions, 49200);
  EXPECT_EQ(options.portNumber, 50100);
}

TEST_F(OptionsSheet, ANewPeriodRestartsEveryPoolsTick) {
  host.sheets = {[](Options& o) { o.statusUpdateTime = 2; }};
  RunOptionsSheet(options, registry, prompts, host);
  EXPECT_EQ(host.tickRestarts, std::vector<int>{2});
  EXPECT_TRUE(host.portsSet.empty());
  EXPECT_EQ(options.statusUpdateTime, 2);
}

TEST_F(OptionsSheet, CancelChangesNothingButStillSaves) {
  options.launchThrottle = 7;
  // With no scripted edits the first showing is cancelled, yet the registry is still written with
  // the options as they stand.
  RunOptionsSheet(options, registry, prompts, host);
  EXPECT_EQ(host.portsShown.size(), 1u);
  EXPECT_TRUE(host.portsSet.empty());
  EXPECT_TRUE(host.tickRestarts.empty());
  EXPECT_EQ(registry.GetRegistryValue("Global", "Launch Throttle", 0), 7);
}

TEST_F(OptionsSheet, ACheckedOverrideWithoutAPathIsClearedAndSavedOff) {
  host.sheets = {[](Options& o) {
    // The Mac override is checked without a path, while the PC entry is checked with one.
    o.defaultPoolOptions[kPlatformMac].overrideScheme = true;
    o.defaultPoolOptions[kPlatformPC] = {true, false, false, "C:\\Zen\\slave.exe", "", ""};
  }};
  RunOptionsSheet(options, registry, prompts, host);
  // The override without a path is unchecked on OK and saved as OFF, while the PC one is saved as
  // ON.
  EXPECT_FALSE(options.defaultPoolOptions[kPlatformMac].overrideScheme);
  EXPECT_EQ(registry.GetRegistryString("OPTIONS", "Override Scheme PID1", ""), "OFF");
  EXPECT_EQ(registry.GetRegistryString("OPTIONS", "Override Slave PID0", ""), "ON");
}

TEST(OptionsChanges, OnlyPortAndPeriodNeedMoreThanStoring) {
  const Options inForce;
  Options edited;
  edited.launchThrottle = 1;
  edited.banWhenCrash = false;
  // Fields other than port and status period compare as unchanged; the flags are port first, then
  // period.
  EXPECT_EQ(CompareOptions(inForce, edited), (OptionsSheetChanges{false, false}));
  edited.portNumber = 1;
  EXPECT_EQ(CompareOptions(inForce, edited), (OptionsSheetChanges{true, false}));
  edited.statusUpdateTime = 60;
  EXPECT_EQ(CompareOptions(inForce, edited), (OptionsSheetChanges{true, true}));
}

}  // namespace
}  // namespace tessary
