#pragma once
// A slave machine the server knows: what it last reported, its statistics, and (while the
// server runs) its session and pool. The slave list keeps one record per name, on line or not.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/messages.h"

namespace tessary {

struct SlaveRecord {
  std::string name;
  std::string platform;
  std::string os;
  std::string version;
  std::string slaveExe;
  std::string userData;
  std::int32_t platformIndex = 0;  // 0 PC, 1 Mac
  std::uint32_t ramMB = 0;
  std::int32_t revision = 0;
  std::int32_t slowPoll = 0;
  std::int32_t pollCountdown = 10;
  std::int32_t framesRendered = 0;
  std::int32_t avgFrameTime = 0;  // seconds a frame
  std::int32_t elapsed = 0;       // seconds of rendering in all
  bool exeValid = false;
  bool disabled = false;
  bool removedFromPool = false;
  bool throttled = false;
};

// Takes a machine report into the record; the reported spelling of the name wins.
void CopyReport(SlaveRecord& record, const SlaveStatsMsg& report);

// Slaves.dat: the records with their statistics (not their pools, errors or flags).
std::string WriteSlaveList(const std::vector<std::unique_ptr<SlaveRecord>>& records);
// The records of a slave list. A damaged list gives the records before the damage.
std::vector<std::unique_ptr<SlaveRecord>> ReadSlaveList(KivoStream& in);

bool SaveSlaveListFile(const std::string& path, const std::vector<std::unique_ptr<SlaveRecord>>& records);
// Nothing when the file is missing or is no slave list.
std::vector<std::unique_ptr<SlaveRecord>> LoadSlaveListFile(const std::string& path);

}  // namespace tessary
