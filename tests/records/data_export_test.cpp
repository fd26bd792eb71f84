/*
 * Checks the tab-separated export of slaves, jobs and frames by reading each written table back
 * the way a spreadsheet would, then comparing cells by column name. The value helpers are tested
 * on their own first: text quoting and blanking, float and time formatting, and the three table
 * paths derived from the chosen file. The DataExport fixture builds slave records and jobs in a
 * per-process scratch folder and calls ExportData, then checks alignment, escaping, numbering and
 * partial failure. PoolExport repeats the round trip through ExportPool on a server pool. ID
 * columns are positions in the lists passed to each export run.
 */
#include "records/data_export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "../farm/pool_test_support.h"
#include "records_test_support.h"
#include "support/files.h"
#include "support/string_table.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;

// Frames taken without advancing the fixture clock start at this time, so its formatted text
// appears as their Start Time.
constexpr CTime kNow = test::FarmFixture::kNow;
// Used for a frame whose times are set directly rather than by the clock; its single-digit hour
// shows that the hour is written without a leading zero.
constexpr CTime kMorning = 1'735'787'045;  // 01/02/2025 03:04:05 UTC

// A table read back the way a spreadsheet reads it: lines at "\n", fields at tabs, a field that
// starts with a double quote runs to its closing quote with doubled quotes inside.
using Row = std::vector<std::string>;

// A quote opens a quoted field only as the field's first character. Inside such a field a doubled
// quote yields one quote and a single quote closes it; any later characters join the same field. A
// quote elsewhere is kept literally. For example "\"a\"\"b\"\tc" gives {a"b, c}, and "x\t" gives
// {x, ""} because the last field is pushed after the loop.
Row ParseLine(const std::string& line) {
  Row fields;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == '\t') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // A field still open at line end means a quote was not closed or not doubled, so the test fails
  // with the line shown.
  EXPECT_FALSE(quoted) << "unclosed quote in: " << line;
  fields.push_back(field);
  return fields;
}

// Every line, the last included, must end with "\n". Empty text gives no rows, and a header-only
// file gives exactly one.
std::vector<Row> ParseTable(const std::string& text) {
  EXPECT_TRUE(text.empty() || text.back() == '\n');
  std::vector<Row> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // end is the newline's position, so the substring leaves it out and start moves past it.
    rows.push_back(ParseLine(text.substr(start, end - start)));
    start = end + 1;
  }
  return rows;
}

std::vector<Row> Read(const std::string& path) {
  std::string text;
  EXPECT_TRUE(ReadFileContents(path, text, 1 << 20)) << path;
  return ParseTable(text);
}

// Every record has exactly as many fields as the header names.
void ExpectAligned(const std::vector<Row>& table) {
  // Row 0 is the header; an empty table stops the check here instead of being indexed.
  ASSERT_FALSE(table.empty());
  for (std::size_t line = 1; line < table.size(); ++line) {
    EXPECT_EQ(table[line].size(), table[0].size()) << "line " << line;
  }
}

// The value of the named column in a record.
std::string Cell(const std::vector<Row>& table, std::size_t line, const std::string& column) {
  // The column is found by its header name, so tests keep working if columns are reordered but
  // fail if one is renamed.
  const auto found = std::find(table[0].begin(), table[0].end(), column);
  EXPECT_NE(found, table[0].end()) << column;
  // A missing column or line returns a marker that matches no expected value, so the test reports
  // a mismatch instead of indexing out of range.
  if (found == table[0].end() || line >= table.size()) return "<none>";
  return table[line].at(static_cast<std::size_t>(found - table[0].begin()));
}

// The second field chooses quoting: quoted values are always wrapped in quotes, while bare ones
// are wrapped only when they contain a quote. Tabs, "\n" and "\r" each become one blank, so "\r\n"
// becomes two. A value whose first character after that blanking is =, +, - or @ gets an
// apostrophe in front. The same characters later in the text, as in "a=b", are left alone. Quotes
// inside a value are doubled.
TEST(ExportValues, TextNeverBreaksItsTable) {
  struct Case {
    const char* text;
    bool quoted;
    const char* written;
  };
  const Case cases[] = {
      {"Hero Shot", true, "\"Hero Shot\""},
      {"a\tb\nc\r\nd", true, "\"a b c  d\""},
      {"say \"hi\"", true, "\"say \"\"hi\"\"\""},
      {"=SUM(A1:A9)", true, "\"'=SUM(A1:A9)\""},
      {"+1", true, "\"'+1\""},
      {"-1", true, "\"'-1\""},
      {"@cmd", true, "\"'@cmd\""},
      {"\t=cmd", true, "\"' =cmd\""},  // a blank in front does not hide a formula
      {"a=b", true, "\"a=b\""},
      {"", true, "\"\""},
      {"=cmd", false, "'=cmd"},
      {"06/30/2025 16:05:09", false, "06/30/2025 16:05:09"},
      {"a\"b", false, "\"a\"\"b\""},  // a bare value with a quote in it is quoted after all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExportTextValue(c.text, c.quoted), c.written);
  }
}

// utc is held for the whole test, and the expected texts are in UTC, as kMorning's comment gives
// them. Whole floats have no decimal point, 0.2f comes out as 0.2 rather than its full binary
// value, and large values use exponent notation. NaN and infinity are written as "0", and a zero
// time as empty text.
TEST(ExportValues, FloatsAndTimes) {
  const test::UtcTimeZone utc;
  EXPECT_EQ(ExportFloatValue(0.0f), "0");
  EXPECT_EQ(ExportFloatValue(1.0f), "1");
  EXPECT_EQ(ExportFloatValue(0.2f), "0.2");
  EXPECT_EQ(ExportFloatValue(16.0f), "16");
  EXPECT_EQ(ExportFloatValue(1e20f), "1e+20");
  EXPECT_EQ(ExportFloatValue(std::nanf("")), "0");
  EXPECT_EQ(ExportFloatValue(std::numeric_limits<float>::infinity()), "0");
  EXPECT_EQ(ExportTimeValue(0), "");
  EXPECT_EQ(ExportTimeValue(kNow), "06/30/2025 16:05:09");
  EXPECT_EQ(ExportTimeValue(kMorning), "01/02/2025 3:04:05");
}

// Each table name is the chosen name without its extension plus _Slaves.txt, _Jobs.txt or
// _Frames.txt. The dot in the folder "run.1" is not taken as an extension, and a name with no
// extension still ends in .txt.
TEST(ExportValues, TableFileNames) {
  const ExportTablePaths paths = GetExportTablePaths("/out/run.1/pool.txt");
  EXPECT_EQ(paths.slaves, "/out/run.1/pool_Slaves.txt");
  EXPECT_EQ(paths.jobs, "/out/run.1/pool_Jobs.txt");
  EXPECT_EQ(paths.frames, "/out/run.1/pool_Frames.txt");
  EXPECT_EQ(GetExportTablePaths("/out/pool").frames, "/out/pool_Frames.txt");
}

class DataExport : public test::FarmFixture {
 protected:
  DataExport() {
    // The process id keeps concurrent test processes from sharing a folder; remove_all first
    // clears what an aborted earlier run left behind.
    folder = fs::temp_directory_path() / ("tessary-export-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // chosen plays the file picked in the save dialog; the three tables are written beside it
    // under derived names.
    chosen = (folder / "farm.txt").string();
  }
  ~DataExport() override { fs::remove_all(folder); }

  // Records are held through unique_ptr, so the reference returned here stays valid when later
  // calls grow the vector. Each slave gets its own OS text, which lets its row be identified.
  SlaveRecord& AddSlave(const std::string& name, int platform, const std::string& exe) {
    slaves.push_back(std::make_unique<SlaveRecord>());
    SlaveRecord& slave = *slaves.back();
    slave.name = name;
    slave.platformIndex = platform;
    slave.platform = platform == kPlatformMac ? "Mac" : "PC";
    slave.os = "OS " + name;
    slave.version = "16.0";
    slave.ramMB = 8192;
    slave.slaveExe = exe;
    return slave;
  }

  // Adds frames numbered 1 through frames, all starting pending; zero frames gives a job with an
  // empty frame list.
  Job& AddJob(const std::string& name, std::uint32_t frames = 0) {
    jobs.push_back(MakeJob(name));
    for (std::uint32_t number = 1; number <= frames; ++number) jobs.back()->AddFrame(number, false);
    return *jobs.back();
  }

  fs::path folder;
  std::string chosen;
  // ExportData receives these lists directly, so the order of push_back decides each record's
  // exported ID.
  std::vector<std::unique_ptr<SlaveRecord>> slaves;
  std::vector<std::unique_ptr<Job>> jobs;
};

// With no jobs the frames file holds only its header. Its names are quoted, and ParseLine would
// strip those quotes, so the raw text is compared here.
TEST_F(DataExport, APoolWithoutJobsGivesHeaderLinesOnly) {
  AddSlave("Render1", kPlatformPC, "C:\\Zen\\Slave.exe");
  // The three flags report, in order, whether the slave, job and frame tables were written.
  EXPECT_EQ(ExportData(chosen, slaves, jobs), (ExportResult{true, true, true}));
  const ExportTablePaths paths = GetExportTablePaths(chosen);

  std::string frames;
  ASSERT_TRUE(ReadFileContents(paths.frames, frames, 1 << 20));
  EXPECT_EQ(
      frames,
      "\"Job ID\"\t\"Frame Number\"\t\"Slave ID\"\t\"Percent Complete\"\t\"Start Time\"\t\"End Time\"\n");

  const std::vector<Row> jobTable = Read(paths.jobs);
  ASSERT_EQ(jobTable.size(), 1u);
  // The job header has 43 distinct names. The set size catches a name written twice, which Cell
  // would silently resolve to its first occurrence.
  EXPECT_EQ(jobTable[0].size(), 43u);
  const Row first = {"ID", "Name", "Project Name", "Choreography Name", "Camera Name", "Output Name"};
  EXPECT_EQ(Row(jobTable[0].begin(), jobTable[0].begin() + 6), first);
  EXPECT_EQ(std::set<std::string>(jobTable[0].begin(), jobTable[0].end()).size(), 43u)
      << "header names repeat";

  const std::vector<Row> slaveTable = Read(paths.slaves);
  ASSERT_EQ(slaveTable.size(), 2u);
  EXPECT_EQ(slaveTable[0], (Row{"ID", "Name", "Platform", "OS", "RAM", "Version", "Slave Exe", "User Data",
                                "Frames Rendered", "Total Render Seconds", "Average Frame Seconds"}));
}

TEST_F(DataExport, HostileNamesKeepEveryTableAligned) {
  // The name holds a leading =, a tab, quotes and a newline, so one value exercises every kind of
  // escaping in each table.
  const std::string hostile = "=HYPERLINK(\"http://x\")\tHero \"Shot\"\nTake 2";
  SlaveRecord& slave = AddSlave(hostile, kPlatformPC, "C:\\Zen\\Slave.exe");
  slave.userData = "@user\tdata";
  Job& job = AddJob(hostile, 2);
  job.SetProjectPath("/farm/=shot.prj");
  job.SetCameraName("-Camera\r\n1");
  job.SetChoreography("\"Chor\"");
  // Frame 1 is taken from the pending list and given the slave, so the frame table has one pending
  // row and one assigned row.
  Frame* frame = job.TakePendingHead(nullptr);
  job.SetFrameSlave(*frame, &slave);

  ASSERT_EQ(ExportData(chosen, slaves, jobs), (ExportResult{true, true, true}));
  const ExportTablePaths paths = GetExportTablePaths(chosen);
  // This is how the name reads back: the tab and newline became blanks, the leading = got an
  // apostrophe, and ParseLine undid the doubled quotes.
  const std::string shown = "'=HYPERLINK(\"http://x\") Hero \"Shot\" Take 2";

  const std::vector<Row> slaveTable = Read(paths.slaves);
  ASSERT_EQ(slaveTable.size(), 2u);
  ExpectAligned(slaveTable);
  EXPECT_EQ(Cell(slaveTable, 1, "Name"), shown);
  EXPECT_EQ(Cell(slaveTable, 1, "User Data"), "'@user data");
  EXPECT_EQ(Cell(slaveTable, 1, "RAM"), "8192");

  const std::vector<Row> jobTable = Read(paths.jobs);
  ASSERT_EQ(jobTable.size(), 2u);
  ExpectAligned(jobTable);
  EXPECT_EQ(Cell(jobTable, 1, "Name"), shown);
  // The = here is not the first character, so no apostrophe is added.
  EXPECT_EQ(Cell(jobTable, 1, "Project Name"), "/farm/=shot.prj");
  // "\r\n" turned into two blanks, and the leading - got an apostrophe.
  EXPECT_EQ(Cell(jobTable, 1, "Camera Name"), "'-Camera  1");
  EXPECT_EQ(Cell(jobTable, 1, "Choreography Name"), "\"Chor\"");

  const std::vector<Row> frameTable = Read(paths.frames);
  ASSERT_EQ(frameTable.size(), 3u);
  ExpectAligned(frameTable);
  // Frame rows are bare values: job ID, frame number, slave ID (-1 for none), percent, then start
  // and end times, which stay empty when unset. The pending frame 2 comes before the taken frame
  // 1, which started at kNow with slave ID 0.
  EXPECT_EQ(frameTable[1], (Row{"0", "2", "-1", "0", "", ""}));
  EXPECT_EQ(frameTable[2], (Row{"0", "1", "0", "0", "06/30/2025 16:05:09", ""}));
}

TEST_F(DataExport, FramesInListOrderWithTheirSlavesAndTimes) {
  SlaveRecord& first = AddSlave("Render1", kPlatformPC, "");
  SlaveRecord& second = AddSlave("Render2", kPlatformPC, "");
  Job& job = AddJob("Shot", 4);

  Frame* done = job.TakePendingHead(nullptr);  // frame 1, rendered by Render2 in 75 s
  job.SetFrameSlave(*done, &second);
  // Advancing 75 seconds makes frame 1 end, and frame 2 start, 75 seconds after kNow.
  clock.Advance(75);
  job.CompleteFrame(*done);
  Frame* rendering = job.TakePendingHead(nullptr);  // frame 2, half done by Render1
  job.SetFrameSlave(*rendering, &first);
  job.SetFramePercent(*rendering, 0.5f);
  // A completed frame read from a pool file names its slave only by name.
  Frame* loaded = job.AddLoadedFrame(FrameListKind::Completed, 9);
  // The expected slave ID 0 shows that this lower-case name is matched to Render1 without regard
  // to case.
  loaded->SetSlaveName("render1");
  loaded->SetPercent(1.0f);
  loaded->SetStartTime(kMorning);
  loaded->SetEndTime(kMorning + 60);

  ExportData(chosen, slaves, jobs);
  const std::vector<Row> frames = Read(GetExportTablePaths(chosen).frames);
  // Rows follow frame-list order: pending frames first, then rendering ones, then completed ones,
  // with loaded frame 9 after the rendered frame 1. Slave IDs are positions in slaves, so Render2
  // is 1.
  const std::vector<Row> expected = {
      {"0", "3", "-1", "0", "", ""},  // pending: no slave, two empty times
      {"0", "4", "-1", "0", "", ""},
      {"0", "2", "0", "0.5", "06/30/2025 16:06:24", ""},
      {"0", "1", "1", "1", "06/30/2025 16:05:09", "06/30/2025 16:06:24"},
      {"0", "9", "0", "1", "01/02/2025 3:04:05", "01/02/2025 3:05:05"},
  };
  ASSERT_EQ(frames.size(), expected.size() + 1);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(frames[i + 1], expected[i]) << "line " << i + 1;

  std::string text;
  ASSERT_TRUE(ReadFileContents(GetExportTablePaths(chosen).frames, text, 1 << 20));
  // The raw text shows that bare numbers are not quoted and that two unset times leave two empty
  // fields at line end.
  EXPECT_NE(text.find("\n0\t3\t-1\t0\t\t\n"), std::string::npos) << text;
}

TEST_F(DataExport, SlaveExeFollowsThePoolOverrideOfTheSlavesPlatform) {
  test::OverridingSlavePool pool;
  // The PC override has its first flag set along with a path, while the Mac one has it cleared, so
  // only PC1's exe is replaced.
  pool.overrides[kPlatformPC] = {true, false, false, "C:\\Farm\\Slave16.exe", "", ""};
  pool.overrides[kPlatformMac] = {false, false, false, "/Applications/Unused", "", ""};
  AddSlave("PC1", kPlatformPC, "C:\\Zen\\Slave.exe").pool = &pool;
  AddSlave("Mac1", kPlatformMac, "/Applications/Zen/Slave").pool = &pool;
  AddSlave("Idle", kPlatformPC, "C:\\Old\\Slave.exe");  // in no pool
  // The statistics go on PC1 so the full-row check below also covers the three number columns,
  // written as plain integers.
  SlaveRecord& stats = *slaves[0];
  stats.framesRendered = 12;
  stats.elapsed = 3600;
  stats.avgFrameTime = 300;

  ExportData(chosen, slaves, jobs);
  const std::vector<Row> table = Read(GetExportTablePaths(chosen).slaves);
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(Cell(table, 1, "Slave Exe"), "C:\\Farm\\Slave16.exe");
  EXPECT_EQ(Cell(table, 2, "Slave Exe"), "/Applications/Zen/Slave");
  EXPECT_EQ(Cell(table, 3, "Slave Exe"), "C:\\Old\\Slave.exe");
  EXPECT_EQ(table[1], (Row{"0", "PC1", "PC", "OS PC1", "8192", "16.0", "C:\\Farm\\Slave16.exe", "", "12",
                           "3600", "300"}));
  // The slave in no pool keeps its place in the list, so its ID is still its position, 2.
  EXPECT_EQ(Cell(table, 3, "ID"), "2");
}

TEST_F(DataExport, EachSettingStandsUnderItsOwnName) {
  Job& job = AddJob("Shot");
  NewOutputSettings& output = job.OutputSettings();
  NewRenderSettings& render = job.RenderSettings();
  output.SetFilename("/out/shot.tga");
  // Each setter's success is asserted, so a rejected change stops the test before the export is
  // compared.
  ASSERT_TRUE(output.SetBool(NewOutputSettings::kDepth, true));
  ASSERT_TRUE(render.SetBool(NewRenderSettings::kMultiPass, true));
  // The entry index 5 is exported as the number of passes it selects, not as the index itself.
  ASSERT_TRUE(render.SetEntry(NewRenderSettings::kPasses, 5));  // 3 x 3
  ASSERT_TRUE(render.SetEntry(NewRenderSettings::kTint, NewRenderSettings::kTintSepia));
  ASSERT_TRUE(render.SetInt(NewRenderSettings::kReflectionLevels, 4));
  ASSERT_TRUE(render.SetBool(NewRenderSettings::kShadows, false));
  ASSERT_TRUE(render.SetBool(NewRenderSettings::kAmbianceOcclusion, true));

  ExportData(chosen, slaves, jobs);
  const std::vector<Row> table = Read(GetExportTablePaths(chosen).jobs);
  ASSERT_EQ(table.size(), 2u);
  ExpectAligned(table);
  // Values the test did not set are read back through the settings' getters and ExportFloatValue,
  // so those rows check only that each value stands under its own column. Booleans are written as
  // 1 or 0, and the tint entry as its number.
  const std::map<std::string, std::string> expected = {
      {"ID", "0"},
      {"Output Name", "/out/shot.tga"},
      {"Width", std::to_string(output.Width())},
      {"Aspect", ExportFloatValue(output.Aspect())},
      {"Depth Buffer", "1"},
      {"Shadow Buffer", "0"},
      {"Shadows", "0"},
      {"Ambiance Occlusion", "1"},
      {"Occlusion Sampling", ExportFloatValue(render.Float(NewRenderSettings::kOcclusionSampling))},
      {"Reflection Levels", "4"},
      {"Multipass", "1"},
      {"Number Passes", "9"},
      {"Tint", std::to_string(NewRenderSettings::kTintSepia)},
      {"RenderQuality", std::to_string(render.Quality())},
  };
  for (const auto& [column, value] : expected) EXPECT_EQ(Cell(table, 1, column), value) << column;
}

TEST_F(DataExport, EveryRunNumbersFromZero) {
  AddSlave("Render1", kPlatformPC, "");
  AddSlave("Render2", kPlatformPC, "");
  AddJob("A", 1);
  AddJob("B", 1);
  AddJob("C", 1);
  // Job C's only frame goes to Render2, which is index 1 in this run.
  Frame* frame = jobs[2]->TakePendingHead(nullptr);
  jobs[2]->SetFrameSlave(*frame, slaves[1].get());
  ExportData(chosen, slaves, jobs);
  // After an export each job carries its position in that run as its export index.
  EXPECT_EQ(jobs[2]->ExportIndex(), 2);

  // The first job and the first slave go; the rest are numbered from 0 again.
  jobs.erase(jobs.begin());
  // Render2 is now first, so C's frame is expected with slave ID 0. IDs are renumbered on every
  // run, not kept from the previous export.
  slaves.erase(slaves.begin());
  ExportData(chosen, slaves, jobs);
  const ExportTablePaths paths = GetExportTablePaths(chosen);
  const std::vector<Row> jobTable = Read(paths.jobs);
  ASSERT_EQ(jobTable.size(), 3u);
  EXPECT_EQ(Cell(jobTable, 1, "ID") + Cell(jobTable, 1, "Name"), "0B");
  EXPECT_EQ(Cell(jobTable, 2, "ID") + Cell(jobTable, 2, "Name"), "1C");
  EXPECT_EQ(Cell(Read(paths.slaves), 1, "ID"), "0");
  const std::vector<Row> frameTable = Read(paths.frames);
  ASSERT_EQ(frameTable.size(), 3u);
  // B's pending frame has job ID 0 and C's taken frame has job ID 1, matching the renumbered job
  // table.
  EXPECT_EQ(frameTable[1], (Row{"0", "1", "-1", "0", "", ""}));
  EXPECT_EQ(frameTable[2], (Row{"1", "1", "0", "0", "06/30/2025 16:05:09", ""}));
}

TEST_F(DataExport, ATableThatCannotBeWrittenIsPassedOver) {
  AddSlave("Render1", kPlatformPC, "");
  AddJob("A", 2);
  const ExportTablePaths paths = GetExportTablePaths(chosen);
  // A directory at the jobs path means that file cannot be opened for writing.
  fs::create_directories(fs::path(paths.jobs) / "occupied");  // a folder where the file would go

  // The blocked table is reported false while the other two are still written, and the directory
  // is left in place.
  EXPECT_EQ(ExportData(chosen, slaves, jobs), (ExportResult{true, false, true}));
  EXPECT_EQ(Read(paths.slaves).size(), 2u);
  EXPECT_EQ(Read(paths.frames).size(), 3u);
  EXPECT_TRUE(fs::is_directory(paths.jobs));
}

TEST_F(DataExport, TheCommandAsksForTheFileFirst) {
  AddJob("A", 1);
  // savePath has not been set yet, so the save request yields no file. The command then returns no
  // result and writes nothing, as the empty folder shows.
  EXPECT_EQ(ExportDataCommand(prompts, slaves, jobs), std::nullopt);
  ASSERT_EQ(prompts.saveRequests.size(), 1u);
  EXPECT_EQ(prompts.saveRequests[0].title, "Export Data Files");
  EXPECT_EQ(prompts.saveRequests[0].filter, "Text Files (*.txt)|*.txt|TEXT||");
  EXPECT_EQ(prompts.saveRequests[0].defaultSuffix, "txt");
  EXPECT_TRUE(fs::is_empty(folder));

  prompts.savePath = chosen;
  // Once the dialog answers with chosen, the command exports there and returns the same three
  // flags as ExportData.
  EXPECT_EQ(ExportDataCommand(prompts, slaves, jobs), (ExportResult{true, true, true}));
  EXPECT_TRUE(FileExists(GetExportTablePaths(chosen).jobs));
}

// A pool of the server with the slave list's records.
class PoolExport : public test::PoolFixture {
 protected:
  test::UtcTimeZone utc;
  test::ScratchFolder folder;
};

// The pool's overrides mirror the DataExport test above, but the slave records come from the
// server's slave list. PC1 and Mac1 join the pool, while Idle is only online and belongs to none,
// so only PC1's exe is replaced by the PC override.
TEST_F(PoolExport, APcSlaveUnderThePoolsOverrideBesideAMacSlaveWithout) {
  CPoolDoc& pool = documents.New();
  PoolOptions overrides;
  overrides[kPlatformPC] = {true, false, false, "C:\\Farm\\Slave16.exe", "", ""};
  overrides[kPlatformMac] = {false, false, false, "/Applications/Unused", "", ""};
  pool.SetOverrides(overrides);
  std::shared_ptr<test::FakeConnection::State> pcState, macState, idleState;
  Join(pool, pcState, "PC1");
  // Join returns the joined slave's record, so setting platformIndex places Mac1 under the Mac
  // override entry.
  Join(pool, macState, "Mac1").platformIndex = kPlatformMac;
  OnLine(idleState, "Idle");
  list.Find("Idle")->slaveExe = "C:\\Old\\Slave.exe";
  Job& job = pool.AddNewJob(pool.MakeJob());
  job.SetName("Shot");

  const std::string chosen = folder / "farm.txt";
  // ExportPool takes the pool and the list's records and reports the same three flags as
  // ExportData.
  EXPECT_EQ(ExportPool(chosen, pool, list.Records()), (ExportResult{true, true, true}));
  const ExportTablePaths paths = GetExportTablePaths(chosen);
  const std::vector<Row> slaves = Read(paths.slaves);
  ASSERT_EQ(slaves.size(), 4u);
  EXPECT_EQ(Cell(slaves, 1, "Name") + " " + Cell(slaves, 1, "Slave Exe"), "PC1 C:\\Farm\\Slave16.exe");
  EXPECT_EQ(Cell(slaves, 2, "Name") + " " + Cell(slaves, 2, "Slave Exe"), "Mac1 /opt/zen/slave");
  EXPECT_EQ(Cell(slaves, 3, "Name") + " " + Cell(slaves, 3, "Slave Exe"), "Idle C:\\Old\\Slave.exe");
  const std::vector<Row> jobs = Read(paths.jobs);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(Cell(jobs, 1, "Name"), "Shot");
  const std::vector<Row> frames = Read(paths.frames);
  // Each of the job's frames gives one row, so the table has one line more than FrameCount.
  ASSERT_EQ(frames.size(), 1 + job.FrameCount());
  ExpectAligned(frames);
}

}  // namespace
}  // namespace tessary
