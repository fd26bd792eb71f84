#pragma once
// The error, ban and crash records a job keeps about its slaves.

#include <cstdint>
#include <string>

#include "support/time.h"

namespace tessary {

// What the slave was doing when a record was made: its frame, how far it got and since when
// (all 0 when it had no frame), and when the record was made.
struct JobRecordFields {
  std::string description;
  std::string slaveName;
  std::uint32_t frame = 0;
  float percent = 0;
  CTime time = 0;
  CTime startTime = 0;

  bool operator==(const JobRecordFields&) const = default;
};

// One error a slave reported while it worked for the job.
struct JobErrorRecord : JobRecordFields {};

// One slave kept away from the job; at most one per slave name (names compared without regard to
// case). The description says why.
struct BanRecord : JobRecordFields {};

// How many times one slave crashed on the job; in memory only.
struct CrashNode {
  std::string slaveName;
  std::int32_t count = 0;

  bool operator==(const CrashNode&) const = default;
};

}  // namespace tessary
