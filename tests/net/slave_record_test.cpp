/*
 * Checks the Slaves.dat text format. WriteSlaveList turns records into tagged blocks of Key=Value
 * lines, ReadSlaveList reads them back from a KivoStream, and the file helpers wrap both around a
 * path. Reading stops at damage but keeps the records completed before it. CopyReport fills a
 * record from a slave's stats report without touching the server's own statistics.
 */
#include "net/slave_record.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tessary {
namespace {

// Booleans are written as TRUE or FALSE, paths keep their backslashes, and an empty value leaves
// nothing after the "=".
const char* const kTwoSlaves =
    "<SlaveList>\n"
    "FileVersion=16\n"
    "<Slave>\n"
    "Name=node-1\n"
    "Platform=PC\n"
    "PlatformIndex=0\n"
    "OperatingSystem=Windows 10\n"
    "RamMB=4096\n"
    "Version=16.0b\n"
    "SlaveExe=C:\\Zen\\slave.exe\n"
    "UserData=rack 3\n"
    "ExeValid=TRUE\n"
    "FramesRendered=12\n"
    "Elapsed=600\n"
    "AverageFrameTime=50\n"
    "</Slave>\n"
    "<Slave>\n"
    "Name=Mac-2\n"
    "Platform=Mac\n"
    "PlatformIndex=1\n"
    "OperatingSystem=macOS\n"
    "RamMB=16384\n"
    "Version=16.0\n"
    "SlaveExe=/Applications/Slave\n"
    "UserData=\n"
    "ExeValid=FALSE\n"
    "FramesRendered=0\n"
    "Elapsed=0\n"
    "AverageFrameTime=0\n"
    "</Slave>\n"
    "</SlaveList>\n";

std::vector<std::unique_ptr<SlaveRecord>> TwoSlaves() {
  std::vector<std::unique_ptr<SlaveRecord>> records;
  auto a = std::make_unique<SlaveRecord>();
  a->name = "node-1";
  a->platform = "PC";
  a->os = "Windows 10";
  a->ramMB = 4096;
  a->version = "16.0b";
  a->slaveExe = "C:\\Zen\\slave.exe";
  a->userData = "rack 3";
  a->exeValid = true;
  a->framesRendered = 12;
  a->elapsed = 600;
  a->avgFrameTime = 50;
  // Values set here that never appear in kTwoSlaves show that session-only fields are not stored.
  a->revision = 77;     // not stored
  a->disabled = true;   // not stored
  records.push_back(std::move(a));
  auto b = std::make_unique<SlaveRecord>();
  b->name = "Mac-2";
  b->platform = "Mac";
  b->platformIndex = 1;
  b->os = "macOS";
  b->ramMB = 16384;
  b->version = "16.0";
  b->slaveExe = "/Applications/Slave";
  records.push_back(std::move(b));
  return records;
}

TEST(SlavesDat, WrittenByteForByte) { EXPECT_EQ(WriteSlaveList(TwoSlaves()), kTwoSlaves); }

TEST(SlavesDat, ReadBackWithStatisticsButNoSessionState) {
  KivoStream in(kTwoSlaves);
  const auto records = ReadSlaveList(in);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]->name, "node-1");
  EXPECT_EQ(records[0]->slaveExe, "C:\\Zen\\slave.exe");
  EXPECT_EQ(records[0]->ramMB, 4096u);
  EXPECT_TRUE(records[0]->exeValid);
  EXPECT_EQ(records[0]->framesRendered, 12);
  EXPECT_EQ(records[0]->elapsed, 600);
  EXPECT_EQ(records[0]->avgFrameTime, 50);
  // Fields that are not stored come back at their defaults, and writing the records again
  // reproduces the same bytes.
  EXPECT_EQ(records[0]->revision, 0);
  EXPECT_FALSE(records[0]->disabled);
  EXPECT_EQ(records[1]->platformIndex, 1);
  EXPECT_EQ(records[1]->userData, "");
  EXPECT_EQ(WriteSlaveList(records), kTwoSlaves);
}

TEST(SlavesDat, DamageKeepsTheRecordsBeforeIt) {
  const std::string full = kTwoSlaves;
  // 9 is the length of "</Slave>\n", so firstOnly ends right after the first record.
  const std::string firstOnly = full.substr(0, full.find("</Slave>\n") + 9);
  struct Case {
    const char* what;
    std::string data;
    std::vector<std::string> names;
  };
  // A record that is cut short or never closed is dropped, and the records before it are kept. A
  // record that runs into the next "<Slave>" ends the read, so nothing after it is kept either.
  // Unknown keys and unknown tagged blocks are skipped.
  const Case cases[] = {
      {"second record cut short", full.substr(0, full.rfind("AverageFrameTime")), {"node-1"}},
      {"second record without end header", firstOnly + "<Slave>\nName=x\n</SlaveList>\n", {"node-1"}},
      {"first record runs into the second", "<SlaveList>\n<Slave>\nName=a\n" + full.substr(full.find("<Slave>")), {}},
      {"additions skipped",
       "<SlaveList>\nNew=1\n<Slave>\nName=a\nNewLabel=1\n<Extra>\nName=no\n</Extra>\n</Slave>\n</SlaveList>\n",
       {"a"}},
      {"garbage", "<SlaveList>\n\x01\x02\xff<<<>>>\n=\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KivoStream in(c.data);
    std::vector<std::string> names;
    for (const auto& record : ReadSlaveList(in)) names.push_back(record->name);
    EXPECT_EQ(names, c.names);
  }
}

TEST(SlavesDat, FileRoundTripAndWrongFiles) {
  const auto folder = std::filesystem::temp_directory_path() / "tessary-slaves-test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "Slaves.dat").string();
  ASSERT_TRUE(SaveSlaveListFile(path, TwoSlaves()));
  EXPECT_EQ(LoadSlaveListFile(path).size(), 2u);
  // A missing file gives an empty list rather than an error.
  EXPECT_TRUE(LoadSlaveListFile((folder / "missing.dat").string()).empty());
  // An empty list still saves, and loading it gives no records.
  ASSERT_TRUE(SaveSlaveListFile(path, {}));
  EXPECT_TRUE(LoadSlaveListFile(path).empty());
  std::filesystem::remove_all(folder);
}

TEST(SlaveReport, CopiedWithTheReportedSpelling) {
  SlaveRecord record;
  record.name = "NODE-1";
  record.framesRendered = 5;
  SlaveStatsMsg report;
  report.name = "node-1";
  report.exeValid = 3;
  report.ramMB = 2048;
  report.platformIndex = 1;
  report.revision = 9;
  report.slowPoll = 1;
  // The name takes the spelling the slave reported, and any nonzero exeValid counts as true.
  CopyReport(record, report);
  EXPECT_EQ(record.name, "node-1");
  EXPECT_TRUE(record.exeValid);
  EXPECT_EQ(record.ramMB, 2048u);
  EXPECT_EQ(record.platformIndex, 1);
  EXPECT_EQ(record.slowPoll, 1);
  EXPECT_EQ(record.framesRendered, 5);  // statistics are the server's own
}

}  // namespace
}  // namespace tessary
