#pragma once
// The server's options, as kept in the registry: loaded once at start-up, saved whenever the
// options sheet closes. Values out of range in the registry are clamped when loaded.

#include <array>
#include <cstdint>
#include <string>

#include "framework/distance_units.h"
#include "records/events.h"
#include "support/registry.h"

namespace tessary {


enum Platform : int { kPlatformPC = 0, kPlatformMac = 1 };
constexpr int kPlatformCount = 2;

// What the slaves of one platform are told to use while they work for a pool.
struct PlatformPoolOptions {
  bool overrideSlave = false;
  bool overrideFolders = false;
  bool overrideScheme = false;
  std::string slavePath;
  std::string folderPath;
  std::string schemePath;

  // An override without a path means nothing: it is turned off.
  void ClearEmptyOverrides();
  // Whether any flag differs, or any path without regard to letter case.
  bool DiffersFrom(const PlatformPoolOptions& other) const;
  bool operator==(const PlatformPoolOptions&) const = default;
};

using PoolOptions = std::array<PlatformPoolOptions, kPlatformCount>;

struct Options {
  static constexpr int kMinStatusUpdateTime = 1, kMaxStatusUpdateTime = 60;
  static constexpr int kMinPort = 1, kMaxPort = 65528;  // the eight ports from it must exist
  static constexpr int kMinCrashesToBan = 1, kMaxCrashesToBan = 60;

  MeasurementUnit unit = MeasurementUnit::Centimeters;
  int statusUpdateTime = 5;  // seconds between two status ticks of a pool
  int timeUnits = 1;         // 0 SMPTE, 1 frames elapsed, 2 cel number
  int launchThrottle = 10;   // seconds between two slave launches of one pool
  std::string lowestAutoJoinVersion = "16.0";
  std::uint32_t lowestAutoJoinRam = 1024;  // megabytes
  bool autoShutdownMessengers = true;
  int portNumber = 49200;
  int numberCrashesToBan = 2;
  bool banWhenCrash = true;
  // Sent to slaves with every frame's settings (it does not switch the server's own log); read
  // with the other options, so no frame waits for the registry.
  bool useLog = false;
  PoolOptions defaultPoolOptions;
  EventSet events;

  void Load(const Registry& registry);
  void Save(Registry& registry) const;
};

// The registry text of a unit ("CENTIMETERS" …), and the unit of a text (centimetres for any
// text that names none).
const char* MeasurementUnitName(MeasurementUnit unit);
MeasurementUnit MeasurementUnitFromName(std::string_view name);

// Reads a flag stored as "ON"/"OFF": "ON" in any letter case is set, anything else clear.
bool ReadFlag(const Registry& registry, std::string_view section, std::string_view key, bool fallback);
void WriteFlag(Registry& registry, std::string_view section, std::string_view key, bool value);

}  // namespace tessary
