/*
 * Tests the record dialogs for job errors, bans and slave errors: cell texts, column layouts and
 * saved widths, sorting, removing selected records, and the job menu commands built on them. Cells
 * and comparisons derive the same values, so a sort by elapsed time agrees with the elapsed cell.
 * Sorting goes through one SortDirection per dialog kind that flips on every sort and persists
 * between calls. RecordSortFlags therefore resets all three before each test. Removal and clearing
 * act through Job and mark the job pool modified once per job changed, counted in the fixture's
 * jobPool.modifiedCount.
 */
#include "records/record_dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "records_test_support.h"
#include "support/registry.h"
#include "support/string_table.h"

namespace tessary {
namespace {

using test::FarmFixture;
using test::Record;

constexpr CTime kNow = FarmFixture::kNow;
constexpr CTime kMorning = 1'735'787'045;  // 01/02/2025 03:04:05 UTC

// Collects descriptions in their stored order, so a removal test can check both which records
// stayed and their order.
std::vector<std::string> Descriptions(const std::vector<JobErrorRecord>& records) {
  std::vector<std::string> texts;
  for (const JobErrorRecord& record : records) texts.push_back(record.description);
  return texts;
}

// Record takes description, slave, frame, fraction complete, record time and start time. The cases
// are a normal record, one with no start, a frame above the signed 32-bit range, and a NaN
// fraction.
TEST(RecordCells, ShowFrameProgressElapsedAndTime) {
  const test::UtcTimeZone utc;
  struct Case {
    JobRecordFields record;
    const char* frame;
    const char* percent;
    const char* elapsed;
    const char* time;
  };
  // Elapsed is record time minus start, as H:MM:SS padded to eight characters: kNow minus kNow-75
  // is 75 seconds, shown " 0:01:15", and 36000 seconds fills the width as "10:00:00". A start of 0
  // shows zero, and a NaN fraction shows 0%.
  const Case cases[] = {
      {Record("Out of memory", "Render1", 12, 0.29f, kNow, kNow - 75), "12", "29%", " 0:01:15",
       "06/30/2025 4:05 PM"},
      // No frame when the record was made: only the record's own time says anything.
      {Record("Lost", "Render1", 0, 0.0f, kMorning, 0), "0", "0%", " 0:00:00", "01/02/2025 3:04 AM"},
      {Record("Done", "Render1", 4000000000u, 1.0f, kNow, kNow - 36000), "4000000000", "100%", "10:00:00",
       "06/30/2025 4:05 PM"},
      {Record("Odd", "Render1", 3, std::nanf(""), kNow, kNow), "3", "0%", " 0:00:00", "06/30/2025 4:05 PM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.description);
    EXPECT_EQ(RecordCellText(c.record, RecordField::Description), c.record.description);
    EXPECT_EQ(RecordCellText(c.record, RecordField::SlaveName), "Render1");
    EXPECT_EQ(RecordCellText(c.record, RecordField::Frame), c.frame);
    EXPECT_EQ(RecordCellText(c.record, RecordField::Percent), c.percent);
    EXPECT_EQ(RecordCellText(c.record, RecordField::Elapsed), c.elapsed);
    EXPECT_EQ(RecordCellText(c.record, RecordField::Time), c.time);
  }

  // A slave error has only a description and a time; a field it lacks, such as Frame, gives an
  // empty cell.
  const SlaveErrorRecord slaveError{"Connection reset", kMorning};
  EXPECT_EQ(RecordCellText(slaveError, RecordField::Description), "Connection reset");
  EXPECT_EQ(RecordCellText(slaveError, RecordField::Time), "01/02/2025 3:04 AM");
  EXPECT_EQ(RecordCellText(slaveError, RecordField::Frame), "");
}

// With the record time at the minimum CTime and a start of 10, a plain subtraction would overflow.
// The cell must still give some text, and the comparison must still return an order.
TEST(RecordCells, DamagedTimesDoNotOverflow) {
  const JobRecordFields record = Record("x", "y", 1, 0.5f, std::numeric_limits<CTime>::min(), 10);
  EXPECT_FALSE(RecordCellText(record, RecordField::Elapsed).empty());
  const JobRecordFields later = Record("x", "y", 1, 0.5f, 0, 5);
  EXPECT_EQ(CompareRecords(record, later, RecordField::Elapsed, false), -1);
}

// Each kind lists its columns in its own order, with its own default widths and one registry key
// per column; the ban dialog puts Slave Name first. Titles are looked up in the string table by
// titleId.
TEST(RecordDialogLayout, ColumnsTitlesAndWidthKeys) {
  struct Expected {
    RecordField field;
    const char* title;
    const char* key;
    int width;
  };
  const Expected jobErrors[] = {
      {RecordField::Description, "Description", "Description Column Width", 114},
      {RecordField::SlaveName, "Slave Name", "Slave Name Column Width", 70},
      {RecordField::Frame, "Frame", "Frame Column Width", 42},
      {RecordField::Percent, "%", "Percent Complete Column Width", 26},
      {RecordField::Elapsed, "Elapsed", "Elapse Column Width", 51},
      {RecordField::Time, "Time", "Time Column Width", 119},
  };
  const Expected bans[] = {
      {RecordField::SlaveName, "Slave Name", "Slave Name Column Width", 71},
      {RecordField::Description, "Description", "Description Column Width", 105},
      {RecordField::Frame, "Frame", "Frame Column Width", 43},
      {RecordField::Percent, "%", "Percent Complete Column Width", 30},
      {RecordField::Elapsed, "Elapsed", "Elapse Column Width", 53},
      {RecordField::Time, "Time", "Time Column Width", 120},
  };
  // An ASSERT inside the lambda returns only from the lambda, so a size mismatch for one kind
  // still lets the other kind be checked.
  const auto check = [](RecordDialogKind kind, std::span<const Expected> expected) {
    const RecordDialogLayout& layout = GetRecordDialogLayout(kind);
    ASSERT_EQ(layout.columns.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(expected[i].title);
      EXPECT_EQ(layout.columns[i].field, expected[i].field);
      EXPECT_EQ(Strings().Get(layout.columns[i].titleId), expected[i].title);
      EXPECT_STREQ(layout.columns[i].widthKey, expected[i].key);
      EXPECT_EQ(layout.columns[i].defaultWidth, expected[i].width);
    }
  };
  check(RecordDialogKind::JobErrors, jobErrors);
  check(RecordDialogKind::Bans, bans);
  EXPECT_STREQ(GetRecordDialogLayout(RecordDialogKind::JobErrors).widthSection, "Job Error List");
  EXPECT_STREQ(GetRecordDialogLayout(RecordDialogKind::Bans).widthSection, "Job Banned List");

  // The slave error dialog has no width section, only two columns with their defaults.
  const RecordDialogLayout& slaveErrors = GetRecordDialogLayout(RecordDialogKind::SlaveErrors);
  EXPECT_EQ(slaveErrors.widthSection, nullptr);
  ASSERT_EQ(slaveErrors.columns.size(), 2u);
  EXPECT_EQ(slaveErrors.columns[0].defaultWidth, 310);
  EXPECT_EQ(slaveErrors.columns[1].defaultWidth, 130);

  EXPECT_EQ(RecordDialogTitle(RecordDialogKind::JobErrors, "Hero Shot"), "Job [Hero Shot] errors.");
  EXPECT_EQ(RecordDialogTitle(RecordDialogKind::Bans, "Hero Shot"), "Slaves Banned from Job [Hero Shot]");
  EXPECT_EQ(RecordDialogTitle(RecordDialogKind::SlaveErrors, "Render1"), "Slave [Render1] errors.");
}

// Widths are read by each column's key, not by position. The ban dialog's first width comes from
// Slave Name Column Width, though that column is second in the job error dialog.
TEST(RecordDialogLayout, WidthsBelongToTheirColumnsWhereverTheyStand) {
  MemoryRegistry registry;
  EXPECT_EQ(LoadColumnWidths(RecordDialogKind::JobErrors, registry),
            (std::vector<int>{114, 70, 42, 26, 51, 119}));
  registry.SetRegistryValue("Job Banned List", "Slave Name Column Width", 99);
  registry.SetRegistryString("Job Banned List", "Time Column Width", "wide");  // unusable: the default
  EXPECT_EQ(LoadColumnWidths(RecordDialogKind::Bans, registry), (std::vector<int>{99, 105, 43, 30, 53, 120}));
  // The job error dialog keeps its widths in its own section.
  EXPECT_EQ(LoadColumnWidths(RecordDialogKind::JobErrors, registry)[1], 70);

  const int widths[] = {11, 22, 33, 44, 55, 66};
  // Widths are written in column order: the second value, 22, goes under Slave Name and the fifth,
  // 55, under the Elapse key.
  SaveColumnWidths(RecordDialogKind::JobErrors, registry, widths);
  EXPECT_EQ(registry.GetRegistryValue("Job Error List", "Slave Name Column Width", 0), 22);
  EXPECT_EQ(registry.GetRegistryValue("Job Error List", "Elapse Column Width", 0), 55);
  EXPECT_EQ(LoadColumnWidths(RecordDialogKind::JobErrors, registry),
            (std::vector<int>{11, 22, 33, 44, 55, 66}));

  // With no width section, widths saved for the slave error dialog do not come back; loading still
  // gives 310 and 130.
  MemoryRegistry untouched;
  const int slaveWidths[] = {400, 200};
  SaveColumnWidths(RecordDialogKind::SlaveErrors, untouched, slaveWidths);
  EXPECT_EQ(LoadColumnWidths(RecordDialogKind::SlaveErrors, untouched), (std::vector<int>{310, 130}));
}

// Each case gives two records differing only in the tested field. CompareRecords answers 1 or -1
// and swaps its answer with the descending flag. On a tie it answers -1 ascending and 1
// descending, as if the first argument were the smaller.
TEST(RecordSorting, EachColumnComparesItsValueAndNeverAnswersEqual) {
  struct Case {
    RecordField field;
    JobRecordFields smaller, greater;
  };
  const Case cases[] = {
      {RecordField::Description, Record("Abc", "s", 0, 0, kNow, 0), Record("abc", "s", 0, 0, kNow, 0)},
      {RecordField::SlaveName, Record("d", "Render10", 0, 0, kNow, 0), Record("d", "Render9", 0, 0, kNow, 0)},
      // Numbers, not texts: 9 before 10.
      {RecordField::Frame, Record("d", "s", 9, 0, kNow, 0), Record("d", "s", 10, 0, kNow, 0)},
      {RecordField::Percent, Record("d", "s", 0, 0.25f, kNow, 0), Record("d", "s", 0, 0.5f, kNow, 0)},
      {RecordField::Time, Record("d", "s", 0, 0, kNow - 1, 0), Record("d", "s", 0, 0, kNow, 0)},
      // Elapsed as the cells show it: a record without a start time counts 0.
      {RecordField::Elapsed, Record("d", "s", 0, 0, kNow, 0), Record("d", "s", 0, 0, kNow, kNow - 10)},
      {RecordField::Elapsed, Record("d", "s", 0, 0, kNow, kNow - 10),
       Record("d", "s", 0, 0, kNow - 100, kNow - 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.field));
    EXPECT_EQ(CompareRecords(c.greater, c.smaller, c.field, false), 1);
    EXPECT_EQ(CompareRecords(c.smaller, c.greater, c.field, false), -1);
    EXPECT_EQ(CompareRecords(c.greater, c.smaller, c.field, true), -1);
    EXPECT_EQ(CompareRecords(c.smaller, c.greater, c.field, true), 1);
    // Alike records are never "equal".
    EXPECT_EQ(CompareRecords(c.smaller, c.smaller, c.field, false), -1);
    EXPECT_EQ(CompareRecords(c.smaller, c.smaller, c.field, true), 1);
  }

  // Slave errors sort by time or by description: late is later, yet "Alpha" comes before "Zero",
  // and a tie again answers -1 ascending and 1 descending.
  const SlaveErrorRecord early{"Zero", kNow - 5}, late{"Alpha", kNow};
  EXPECT_EQ(CompareRecords(late, early, RecordField::Time, false), 1);
  EXPECT_EQ(CompareRecords(late, early, RecordField::Description, false), -1);
  EXPECT_EQ(CompareRecords(late, late, RecordField::Description, false), -1);
  EXPECT_EQ(CompareRecords(late, late, RecordField::Description, true), 1);
}

// The direction flags outlive each test, so all three are reset first; otherwise the first sort's
// direction would depend on tests run earlier.
class RecordSortFlags : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const RecordDialogKind kind :
         {RecordDialogKind::JobErrors, RecordDialogKind::Bans, RecordDialogKind::SlaveErrors}) {
      RecordSortDirection(kind).Reset();
    }
  }
};

// Frames 10, 9 and 11 sort ascending to b, a, c. The flag then holds descending for the sort by
// slave name, so Render3, Render2, Render1 again gives b, a, c.
TEST_F(RecordSortFlags, EverySortFlipsTheKindsDirectionWhicheverColumn) {
  const JobErrorRecord a{Record("b-desc", "Render2", 10, 0.5f, kNow - 50, 0)};
  const JobErrorRecord b{Record("a-desc", "Render3", 9, 0.1f, kNow - 10, 0)};
  const JobErrorRecord c{Record("c-desc", "Render1", 11, 0.9f, kNow - 30, 0)};
  std::vector<const JobErrorRecord*> rows = {&a, &b, &c};
  SortDirection& direction = RecordSortDirection(RecordDialogKind::JobErrors);

  SortRecordRows(rows, RecordField::Frame, direction);  // first sort: ascending
  EXPECT_EQ(rows, (std::vector<const JobErrorRecord*>{&b, &a, &c}));
  EXPECT_TRUE(direction.Descending());
  SortRecordRows(rows, RecordField::SlaveName, direction);  // another column, still flipped: descending
  EXPECT_EQ(rows, (std::vector<const JobErrorRecord*>{&b, &a, &c}));
  SortRecordRows(rows, RecordField::SlaveName, direction);  // the same column again: ascending
  EXPECT_EQ(rows, (std::vector<const JobErrorRecord*>{&c, &a, &b}));
  // The fourth sort runs descending: b at kNow-10 is latest, then c at kNow-30, then a; afterwards
  // the flag is back to ascending.
  SortRecordRows(rows, RecordField::Time, direction);
  EXPECT_EQ(rows, (std::vector<const JobErrorRecord*>{&b, &c, &a}));
  EXPECT_FALSE(direction.Descending());

  // Each kind of dialog has its own flag.
  SortRecordRows(rows, RecordField::Frame, direction);
  EXPECT_TRUE(RecordSortDirection(RecordDialogKind::JobErrors).Descending());
  EXPECT_FALSE(RecordSortDirection(RecordDialogKind::Bans).Descending());
  EXPECT_FALSE(RecordSortDirection(RecordDialogKind::SlaveErrors).Descending());
}

// "first" stays before "second" after both the ascending and the descending sort by description.
TEST_F(RecordSortFlags, AlikeRowsKeepTheirOrderBothWays) {
  const SlaveErrorRecord first{"same", kNow}, second{"same", kNow}, other{"other", kNow};
  std::vector<const SlaveErrorRecord*> rows = {&first, &other, &second};
  SortDirection& direction = RecordSortDirection(RecordDialogKind::SlaveErrors);
  SortRecordRows(rows, RecordField::Description, direction);
  EXPECT_EQ(rows, (std::vector<const SlaveErrorRecord*>{&other, &first, &second}));
  SortRecordRows(rows, RecordField::Description, direction);
  EXPECT_EQ(rows, (std::vector<const SlaveErrorRecord*>{&first, &second, &other}));
}

class RecordRemoval : public FarmFixture {};

// The selection holds a record from the same job twice and an equal-looking record from outside
// it. Records match by address, so foreign is not removed even though its content equals "two",
// and the duplicate counts once. The pool is marked modified once for the whole removal.
TEST_F(RecordRemoval, RemovingSelectedErrorsKeepsTheOthersInOrder) {
  auto job = MakeJob("Shot");
  for (const char* text : {"one", "two", "three", "four"}) {
    job->AddLoadedError(JobErrorRecord{Record(text, "Render1", 1, 0, kNow, 0)});
  }
  const JobErrorRecord foreign{Record("two", "Render1", 1, 0, kNow, 0)};
  const JobErrorRecord* selected[] = {&job->Errors()[3], &foreign, &job->Errors()[1], &job->Errors()[1]};
  EXPECT_EQ(RemoveSelectedErrors(*job, selected), 2u);
  EXPECT_EQ(Descriptions(job->Errors()), (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(jobPool.modifiedCount, 1);

  // A removal that finds nothing leaves the modified count unchanged.
  const JobErrorRecord* none[] = {&foreign};
  EXPECT_EQ(RemoveSelectedErrors(*job, none), 0u);
  EXPECT_EQ(jobPool.modifiedCount, 1);
}

// Removing Render1's ban clears that slave's crash count too. Render2 keeps its count, and so does
// the never-banned Render3.
TEST_F(RecordRemoval, RemovingABanForgetsThatSlavesCrashesOnly) {
  auto job = MakeJob("Shot");
  job->AddLoadedBan(BanRecord{Record("limit", "Render1", 1, 0, kNow, 0)});
  job->AddLoadedBan(BanRecord{Record("limit", "Render2", 1, 0, kNow, 0)});
  job->CountCrash("RENDER1");
  job->CountCrash("Render1");
  job->CountCrash("Render2");
  job->CountCrash("Render3");

  const BanRecord* selected[] = {&job->Bans()[0]};
  EXPECT_EQ(RemoveSelectedBans(*job, selected), 1u);
  ASSERT_EQ(job->Bans().size(), 1u);
  EXPECT_EQ(job->Bans()[0].slaveName, "Render2");
  EXPECT_EQ(job->GetCrashCount("Render1"), 0);  // its next crash counts 1 again
  EXPECT_EQ(job->GetCrashCount("Render2"), 1);
  EXPECT_EQ(job->GetCrashCount("Render3"), 1);
  // CountCrash returns the new count, so Render1's next crash starts again at 1.
  EXPECT_EQ(job->CountCrash("Render1"), 1);
  EXPECT_EQ(jobPool.modifiedCount, 1);
}

// Errors are removed by address from the slave's own vector, leaving only "b".
TEST_F(RecordRemoval, RemovingSlaveErrors) {
  SlaveRecord slave;
  slave.errors = {{"a", kNow}, {"b", kNow}, {"c", kNow}};
  const SlaveErrorRecord* selected[] = {&slave.errors[0], &slave.errors[2]};
  EXPECT_EQ(RemoveSelectedSlaveErrors(slave, selected), 2u);
  EXPECT_EQ(slave.errors, (std::vector<SlaveErrorRecord>{{"b", kNow}}));
}

// Four jobs: one without records, two with one error each, and one with a ban plus crash counts
// for a banned and an unbanned slave.
class JobRecordMenu : public FarmFixture {
 protected:
  void SetUp() override {
    clean = MakeJob("Clean");
    failing = MakeJob("Failing");
    failing->AddLoadedError(JobErrorRecord{Record("crash", "Render1", 1, 0, kNow, 0)});
    alsoFailing = MakeJob("Also failing");
    alsoFailing->AddLoadedError(JobErrorRecord{Record("crash", "Render2", 1, 0, kNow, 0)});
    banning = MakeJob("Banning");
    banning->AddLoadedBan(BanRecord{Record("limit", "Render1", 1, 0, kNow, 0)});
    banning->CountCrash("Render1");
    banning->CountCrash("Render2");  // crashed, never banned
  }

  std::unique_ptr<Job> clean, failing, alsoFailing, banning;
};

// Show is enabled only when exactly one selected job has that kind of record, and that job is the
// one opened. Clear is enabled when any selected job has some.
TEST_F(JobRecordMenu, CommandsAreEnabledByTheRecordsOfTheSelectedJobs) {
  struct Case {
    const char* name;
    std::vector<Job*> selection;
    JobRecordCommands expected;  // show errors, clear errors, show bans, clear bans
    Job* errorsShown;
    Job* bansShown;
  };
  const Case cases[] = {
      {"nothing selected", {}, {false, false, false, false}, nullptr, nullptr},
      {"a job without records", {clean.get()}, {false, false, false, false}, nullptr, nullptr},
      {"one job with errors", {failing.get()}, {true, true, false, false}, failing.get(), nullptr},
      {"two jobs with errors",
       {failing.get(), alsoFailing.get()},
       {false, true, false, false},
       nullptr,
       nullptr},
      // The dialog opens for the job that has records, not for the first one selected.
      {"a clean job first", {clean.get(), failing.get()}, {true, true, false, false}, failing.get(), nullptr},
      {"errors and bans in different jobs",
       {failing.get(), banning.get()},
       {true, true, true, true},
       failing.get(),
       banning.get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EnabledJobRecordCommands(c.selection), c.expected);
    EXPECT_EQ(JobToShowErrors(c.selection), c.errorsShown);
    EXPECT_EQ(JobToShowBans(c.selection), c.bansShown);
  }
}

// Each clear returns the number of jobs it changed and marks each of them modified. Clearing bans
// drops only the banned slaves' crash counts, and afterwards no command is enabled.
TEST_F(JobRecordMenu, ClearingActsOnTheJobsThatHaveRecords) {
  std::vector<Job*> selection = {clean.get(), failing.get(), alsoFailing.get(), banning.get()};
  EXPECT_EQ(ClearErrorsOfJobs(selection), 2);
  EXPECT_TRUE(failing->Errors().empty());
  EXPECT_TRUE(alsoFailing->Errors().empty());
  EXPECT_EQ(jobPool.modifiedCount, 2);
  EXPECT_EQ(banning->GetCrashCount("Render1"), 1);  // clearing errors leaves crash counts

  EXPECT_EQ(ClearBansOfJobs(selection), 1);
  EXPECT_TRUE(banning->Bans().empty());
  EXPECT_EQ(banning->GetCrashCount("Render1"), 0);
  EXPECT_EQ(banning->GetCrashCount("Render2"), 1);  // only the banned slaves' counts go
  EXPECT_EQ(jobPool.modifiedCount, 3);
  EXPECT_EQ(EnabledJobRecordCommands(selection), (JobRecordCommands{}));
}

}  // namespace
}  // namespace tessary
