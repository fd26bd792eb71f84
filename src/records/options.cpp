/*
 * Moves the server options between memory and the registry, using the same section and key names
 * in both directions. Load reads every value with a default, clamps numeric ones into their
 * allowed range, and turns the unit and flags from text into values; Save writes them back, units
 * as names and flags as ON or OFF. Per-platform pool options use keys built from a base name and
 * the platform number, and both directions turn off any override whose path is empty. Event
 * commands are read and written by the EventSet within the same calls.
 */
#include "records/options.h"

#include <algorithm>

#include "support/strings.h"

namespace tessary {

namespace {

// The index is the unit's value minus one, so value 1 is CENTIMETERS and 5 is FEET AND INCHES.
constexpr const char* kUnitNames[] = {"CENTIMETERS", "METERS", "FEET", "INCHES", "FEET AND INCHES"};

// The six "OPTIONS" keys of one platform, in their order; the platform number follows each.
constexpr const char* kOverrideSlave = "Override Slave PID";
constexpr const char* kOverrideFolders = "Override Folders PID";
constexpr const char* kOverrideScheme = "Override Scheme PID";
constexpr const char* kSlavePath = "Slave Path PID";
constexpr const char* kFolderPath = "Folder Path PID";
constexpr const char* kSchemePath = "Scheme Path PID";

// E.g. kSlavePath with platform 1 gives "Slave Path PID1".
std::string PlatformKey(const char* key, int platform) { return key + std::to_string(platform); }

// Works in long long so a registry value too large for int is clamped before narrowing, e.g. a
// port of 70000 becomes 65528.
int Clamped(long long value, int low, int high) {
  return static_cast<int>(std::clamp<long long>(value, low, high));
}

}  // namespace

void PlatformPoolOptions::ClearEmptyOverrides() {
  // Only the flags change; paths are left as they are, and an override that has a path stays as it
  // was.
  if (slavePath.empty()) overrideSlave = false;
  if (folderPath.empty()) overrideFolders = false;
  if (schemePath.empty()) overrideScheme = false;
}

// Unlike operator==, which compares paths exactly, this comparison ignores letter case in path
// text.
bool PlatformPoolOptions::DiffersFrom(const PlatformPoolOptions& other) const {
  return overrideSlave != other.overrideSlave || overrideFolders != other.overrideFolders ||
         overrideScheme != other.overrideScheme || !EqualsNoCase(slavePath, other.slavePath) ||
         !EqualsNoCase(folderPath, other.folderPath) || !EqualsNoCase(schemePath, other.schemePath);
}

const char* MeasurementUnitName(MeasurementUnit unit) {
  const int index = static_cast<int>(unit) - 1;
  // Any value outside 1 to 5 gives null, which Save treats as nothing to write.
  return index >= 0 && index < 5 ? kUnitNames[index] : nullptr;
}

MeasurementUnit MeasurementUnitFromName(std::string_view name) {
  // Letter case is ignored, so "meters" gives value 2.
  for (int index = 0; index < 5; ++index) {
    if (EqualsNoCase(name, kUnitNames[index])) return static_cast<MeasurementUnit>(index + 1);
  }
  return MeasurementUnit::Centimeters;
}

bool ReadFlag(const Registry& registry, std::string_view section, std::string_view key, bool fallback) {
  // The default is passed as its text, so a missing key reads as the fallback, while any stored
  // text other than ON reads as clear.
  return EqualsNoCase(registry.GetRegistryString(section, key, fallback ? "ON" : "OFF"), "ON");
}

void WriteFlag(Registry& registry, std::string_view section, std::string_view key, bool value) {
  registry.SetRegistryString(section, key, value ? "ON" : "OFF");
}

void Options::Load(const Registry& registry) {
  unit = MeasurementUnitFromName(registry.GetRegistryString("General", "Unit of Measurement", "CENTIMETERS"));
  statusUpdateTime = Clamped(registry.GetRegistryValue("Global", "Status Update Time", 5LL),
                             kMinStatusUpdateTime, kMaxStatusUpdateTime);
  // Only the low two bits are kept, so a stored 6 reads as 2.
  timeUnits = static_cast<int>(registry.GetRegistryValue("Global", "Time Units", 1LL) & 3);
  launchThrottle = Clamped(registry.GetRegistryValue("Global", "Launch Throttle", 10LL), 0, 24 * 3600);
  // Trailing blanks of the stored text are dropped.
  lowestAutoJoinVersion = TrimRight(registry.GetRegistryString("Global", "Lowest Auto Join Version", "16.0"));
  lowestAutoJoinRam = registry.GetRegistryValue<std::uint32_t>("Global", "Lowest Auto Join Ram", 1024);
  autoShutdownMessengers = ReadFlag(registry, "Global", "Auto shutdown messengers", true);
  portNumber = Clamped(registry.GetRegistryValue("Connect", "Port Number", 49200LL), kMinPort, kMaxPort);
  numberCrashesToBan = Clamped(registry.GetRegistryValue("Error", "Number Crashes To Ban", 2LL),
                               kMinCrashesToBan, kMaxCrashesToBan);
  banWhenCrash = ReadFlag(registry, "Error", "Ban When Crash", true);
  useLog = ReadFlag(registry, "General", "Use Log", false);
  // Replaces every event's commands, so commands set before Load do not survive it.
  events.Load(registry);
  for (int platform = 0; platform < kPlatformCount; ++platform) {
    PlatformPoolOptions& pool = defaultPoolOptions[platform];
    pool.overrideSlave = ReadFlag(registry, "OPTIONS", PlatformKey(kOverrideSlave, platform), false);
    pool.overrideFolders = ReadFlag(registry, "OPTIONS", PlatformKey(kOverrideFolders, platform), false);
    pool.overrideScheme = ReadFlag(registry, "OPTIONS", PlatformKey(kOverrideScheme, platform), false);
    pool.slavePath = registry.GetRegistryString("OPTIONS", PlatformKey(kSlavePath, platform), "");
    pool.folderPath = registry.GetRegistryString("OPTIONS", PlatformKey(kFolderPath, platform), "");
    pool.schemePath = registry.GetRegistryString("OPTIONS", PlatformKey(kSchemePath, platform), "");
    // Done after reading, so a flag stored as ON without a path is read as off.
    pool.ClearEmptyOverrides();
  }
}

void Options::Save(Registry& registry) const {
  // When the unit has no name, the stored value is left as it was.
  if (const char* name = MeasurementUnitName(unit))
    registry.SetRegistryString("General", "Unit of Measurement", name);
  registry.SetRegistryValue("Global", "Status Update Time", statusUpdateTime);
  registry.SetRegistryValue("Global", "Time Units", timeUnits);
  registry.SetRegistryValue("Global", "Launch Throttle", launchThrottle);
  registry.SetRegistryString("Global", "Lowest Auto Join Version", lowestAutoJoinVersion);
  registry.SetRegistryValue("Global", "Lowest Auto Join Ram", lowestAutoJoinRam);
  WriteFlag(registry, "Global", "Auto shutdown messengers", autoShutdownMessengers);
  registry.SetRegistryValue("Connect", "Port Number", portNumber);
  registry.SetRegistryValue("Error", "Number Crashes To Ban", numberCrashesToBan);
  WriteFlag(registry, "Error", "Ban When Crash", banWhenCrash);
  events.Save(registry);
  for (int platform = 0; platform < kPlatformCount; ++platform) {
    // A copy, so Save can clear empty overrides for writing while staying const and leaving the
    // options in memory unchanged.
    PlatformPoolOptions pool = defaultPoolOptions[platform];
    pool.ClearEmptyOverrides();
    WriteFlag(registry, "OPTIONS", PlatformKey(kOverrideSlave, platform), pool.overrideSlave);
    WriteFlag(registry, "OPTIONS", PlatformKey(kOverrideFolders, platform), pool.overrideFolders);
    WriteFlag(registry, "OPTIONS", PlatformKey(kOverrideScheme, platform), pool.overrideScheme);
    registry.SetRegistryString("OPTIONS", PlatformKey(kSlavePath, platform), pool.slavePath);
    registry.SetRegistryString("OPTIONS", PlatformKey(kFolderPath, platform), pool.folderPath);
    registry.SetRegistryString("OPTIONS", PlatformKey(kSchemePath, platform), pool.schemePath);
  }
}

}  // namespace tessary
