/*
 * Checks how Options reads and writes its settings through a registry. An empty MemoryRegistry
 * gives the defaults, stored strings are parsed by a rule for each key, out-of-range numbers are
 * clamped, and Save followed by Load returns the same values. Each test loads into a fresh
 * Options, except one that changes a key and loads the same object again. That reload shows an
 * unknown unit text resets the unit rather than keeping the earlier one. The last test covers
 * PlatformPoolOptions::DiffersFrom, which ignores letter case in paths.
 */
#include "records/options.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

// With nothing stored, every field takes its default, including every event with no commands and
// every platform's pool options equal to a value-initialised PlatformPoolOptions.
TEST(Options, FirstStartGivesTheDefaults) {
  MemoryRegistry empty;
  Options options;
  options.Load(empty);
  EXPECT_EQ(options.unit, MeasurementUnit::Centimeters);
  EXPECT_EQ(options.statusUpdateTime, 5);
  EXPECT_EQ(options.timeUnits, 1);
  EXPECT_EQ(options.launchThrottle, 10);
  EXPECT_EQ(options.lowestAutoJoinVersion, "16.0");
  EXPECT_EQ(options.lowestAutoJoinRam, 1024u);
  EXPECT_TRUE(options.autoShutdownMessengers);
  EXPECT_EQ(options.portNumber, 49200);
  EXPECT_TRUE(options.banWhenCrash);
  EXPECT_EQ(options.numberCrashesToBan, 2);
  for (const auto& event : options.events.Events()) EXPECT_TRUE(event->commands.empty());
  for (const PlatformPoolOptions& pool : options.defaultPoolOptions) EXPECT_EQ(pool, PlatformPoolOptions{});
}

// Each stored string tests one parsing rule: unit names in capitals, trailing whitespace trimmed
// from the version, ON matched whatever its letter case, and per-platform override flags that hold
// only with a matching path.
TEST(Options, StoredValuesAreReadAsTheirRulesSay) {
  MemoryRegistry registry;
  registry.SetRegistryString("General", "Unit of Measurement", "FEET AND INCHES");
  registry.SetRegistryString("Global", "Time Units", "6");  // two low bits: 2
  // The spaces and tab go, but the letter after the number stays, leaving 16.0b.
  registry.SetRegistryString("Global", "Lowest Auto Join Version", "16.0b  \t");
  registry.SetRegistryString("Error", "Ban When Crash", "on");
  registry.SetRegistryString("General", "Use Log", "ON");
  registry.SetRegistryString("Global", "Auto shutdown messengers", "yes");  // anything but ON is clear
  // As the checks below show, the suffix PID1 lands in defaultPoolOptions[kPlatformMac] and PID0
  // in kPlatformPC. This override holds because a slave path is stored with it.
  registry.SetRegistryString("OPTIONS", "Override Slave PID1", "ON");
  registry.SetRegistryString("OPTIONS", "Slave Path PID1", "/Applications/Slave");
  registry.SetRegistryString("OPTIONS", "Override Scheme PID0", "ON");  // no path: cleared
  Options options;
  options.Load(registry);
  EXPECT_EQ(options.unit, MeasurementUnit::FeetAndInches);
  EXPECT_EQ(options.timeUnits, 2);
  EXPECT_EQ(options.lowestAutoJoinVersion, "16.0b");
  EXPECT_TRUE(options.banWhenCrash);
  EXPECT_TRUE(options.useLog);
  EXPECT_FALSE(options.autoShutdownMessengers);
  EXPECT_TRUE(options.defaultPoolOptions[kPlatformMac].overrideSlave);
  EXPECT_EQ(options.defaultPoolOptions[kPlatformMac].slavePath, "/Applications/Slave");
  EXPECT_FALSE(options.defaultPoolOptions[kPlatformPC].overrideScheme);

  // Loading the same object again with an unknown unit name gives Centimeters, not the
  // FeetAndInches from the first Load, so the unit is assigned on every Load.
  registry.SetRegistryString("General", "Unit of Measurement", "METRES");
  options.Load(registry);
  EXPECT_EQ(options.unit, MeasurementUnit::Centimeters);
}

// Each case stores one text and reads the field back through a pointer to member, so one loop
// covers every int setting; the trace names the key and text of any failing case.
TEST(Options, OutOfRangeValuesAreClamped) {
  struct Case {
    const char* section;
    const char* key;
    const char* stored;
    int Options::*field;
    int expected;
  };
  // These cases show the bounds: status update time 1 to 60, port 1 to 65528, crashes to ban at
  // least 1, launch throttle at least 0. A port text that is not a number gives the default 49200.
  const Case cases[] = {
      {"Global", "Status Update Time", "0", &Options::statusUpdateTime, 1},
      {"Global", "Status Update Time", "500", &Options::statusUpdateTime, 60},
      {"Connect", "Port Number", "70000", &Options::portNumber, 65528},
      {"Connect", "Port Number", "-4", &Options::portNumber, 1},
      {"Connect", "Port Number", "not a port", &Options::portNumber, 49200},
      {"Error", "Number Crashes To Ban", "0", &Options::numberCrashesToBan, 1},
      {"Global", "Launch Throttle", "-10", &Options::launchThrottle, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    MemoryRegistry registry;
    registry.SetRegistryString(c.section, c.key, c.stored);
    Options options;
    options.Load(registry);
    EXPECT_EQ(options.*c.field, c.expected);
  }
}

// Save writes flags as ON or OFF and the unit as a capitalised name. Load must read back every
// changed value, including the PC pool entry and the commands of event 4.
TEST(Options, SaveAndLoadAgain) {
  Options options;
  options.unit = MeasurementUnit::Inches;
  options.statusUpdateTime = 7;
  options.timeUnits = 0;
  options.portNumber = 50000;
  options.banWhenCrash = false;
  options.defaultPoolOptions[kPlatformPC] = {true, true, false, "C:\\Zen\\slave.exe", "", ""};  // folders: no path
  options.events.FindEvent(4)->commands = {"alert %s"};
  MemoryRegistry registry;
  options.Save(registry);
  EXPECT_EQ(registry.GetRegistryString("General", "Unit of Measurement", ""), "INCHES");
  EXPECT_EQ(registry.GetRegistryString("Error", "Ban When Crash", ""), "OFF");
  // The folders override was set true with no path, so the registry holds OFF, matching the rule
  // Load applies to an override without a path.
  EXPECT_EQ(registry.GetRegistryString("OPTIONS", "Override Folders PID0", ""), "OFF");
  EXPECT_EQ(registry.GetRegistryString("OPTIONS", "Override Slave PID0", ""), "ON");
  Options loaded;
  loaded.Load(registry);
  EXPECT_EQ(loaded.unit, MeasurementUnit::Inches);
  EXPECT_EQ(loaded.statusUpdateTime, 7);
  EXPECT_EQ(loaded.timeUnits, 0);
  EXPECT_EQ(loaded.portNumber, 50000);
  EXPECT_FALSE(loaded.banWhenCrash);
  EXPECT_TRUE(loaded.defaultPoolOptions[kPlatformPC].overrideSlave);
  EXPECT_FALSE(loaded.defaultPoolOptions[kPlatformPC].overrideFolders);
  EXPECT_EQ(loaded.events.FindEvent(4)->commands, std::vector<std::string>{"alert %s"});
}

// Slave paths that differ only in letter case count as no difference, but a changed override flag
// does.
TEST(PoolOptions, ChangesComparePathsWithoutLetterCase) {
  const PlatformPoolOptions a{true, false, false, "C:\\Zen\\Slave.exe", "", ""};
  PlatformPoolOptions b = a;
  b.slavePath = "c:\\zen\\slave.EXE";
  EXPECT_FALSE(a.DiffersFrom(b));
  b.overrideScheme = true;
  EXPECT_TRUE(a.DiffersFrom(b));
}

}  // namespace
}  // namespace tessary
