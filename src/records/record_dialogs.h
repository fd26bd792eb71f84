#pragma once
// The error and ban records as their dialogs show them, without the windows: the job error
// dialog, the ban dialog and the slave error dialog (their titles, columns, column widths in the
// registry, cell texts, sort orders and "Remove"), and the four Job menu commands that show and
// clear a job's error and ban records.
//
// Sorting: a click on a column header sorts the rows by that column and then flips a direction
// flag that all dialogs of one kind share, so the first sort is ascending, the next descending,
// whichever column was clicked. The comparison asks whether row a is greater than row b and
// answers 1 or -1, never "equal".

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "farm/job.h"
#include "farm/job_records.h"
#include "net/slave_record.h"
#include "support/registry.h"

namespace tessary {

// What a column of a record dialog shows.
enum class RecordField : int { Description, SlaveName, Frame, Percent, Elapsed, Time };

enum class RecordDialogKind : int { JobErrors, Bans, SlaveErrors };

struct RecordColumn {
  RecordField field;
  std::int32_t titleId;  // string-table id of the header text
  const char* widthKey;  // registry key of its width; none where the dialog keeps no widths
  int defaultWidth;
};

struct RecordDialogLayout {
  std::int32_t titleId;                   // "%1" is the job's or the slave's name
  const char* widthSection;               // registry section of the widths; none when not kept
  std::span<const RecordColumn> columns;  // in their order on the screen
};

// Job errors: section "Job Error List", Description, Slave Name, Frame, %, Elapsed, Time.
// Bans: section "Job Banned List", Slave Name, Description, Frame, %, Elapsed, Time.
// Slave errors: Description and Time, widths not kept.
const RecordDialogLayout& GetRecordDialogLayout(RecordDialogKind kind);
// "Job [Shot] errors.", "Slaves Banned from Job [Shot]", "Slave [Render1] errors.".
std::string RecordDialogTitle(RecordDialogKind kind, std::string_view name);
// The widths of the columns in their order, from the dialog's section (each key belongs to its
// column wherever the column stands); the defaults where nothing usable is stored.
std::vector<int> LoadColumnWidths(RecordDialogKind kind, const Registry& registry);
// Writes them back when the dialog is destroyed; `widths` in column order.
void SaveColumnWidths(RecordDialogKind kind, Registry& registry, std::span<const int> widths);

// --- Cells --------------------------------------------------------------------------------

// Frame in decimal; percent as the whole percent followed by "%" ("37%"); elapsed from the start
// time to the record's time (" 0:00:00" without a start time); the record's time in local time as
// "06/30/2025 4:05 PM".
std::string RecordCellText(const JobRecordFields& record, RecordField field);
// Description and Time; empty for other fields.
std::string RecordCellText(const SlaveErrorRecord& record, RecordField field);

// --- Sorting ------------------------------------------------------------------------------

// The direction of the next sort of one kind of dialog.
class SortDirection {
 public:
  bool Descending() const { return descending_; }
  void Flip() { descending_ = !descending_; }
  void Reset() { descending_ = false; }

 private:
  bool descending_ = false;
};

// The flag of each kind, shared by all its dialogs while the program runs; ascending at start.
SortDirection& RecordSortDirection(RecordDialogKind kind);

// 1 when a is greater than b in `field`, -1 otherwise; inverted when `descending`. Texts by
// their bytes, frame as a number, percent as a fraction, time as a moment, elapsed as the time
// the Elapsed cell shows (0 without a start time).
int CompareRecords(const JobRecordFields& a, const JobRecordFields& b, RecordField field, bool descending);
// By description or by time.
int CompareRecords(const SlaveErrorRecord& a, const SlaveErrorRecord& b, RecordField field, bool descending);

// Sorts the rows by `field` in the direction `direction` holds, then flips it. Rows that compare
// alike keep their order.
template <typename Record>
void SortRecordRows(std::vector<const Record*>& rows, RecordField field, SortDirection& direction) {
  const bool descending = direction.Descending();
  // A strict order from the "greater" question alone: a comes first when b is greater
  // (ascending) or a is greater (descending).
  std::stable_sort(rows.begin(), rows.end(), [&](const Record* a, const Record* b) {
    return descending ? CompareRecords(*a, *b, field, false) > 0 : CompareRecords(*b, *a, field, false) > 0;
  });
  direction.Flip();
}

// --- "Remove" -----------------------------------------------------------------------------
// Each answers how many records went; pointers into the lists are invalid afterwards.

// The job error dialog's "Remove": the selected records (of job.Errors()) go; the job's pool is
// marked modified, since the records are saved with it.
std::size_t RemoveSelectedErrors(Job& job, std::span<const JobErrorRecord* const> selected);
// The ban dialog's "Remove": the selected bans go and their slaves' crashes are forgotten.
std::size_t RemoveSelectedBans(Job& job, std::span<const BanRecord* const> selected);
// The slave error dialog's "Remove".
std::size_t RemoveSelectedSlaveErrors(SlaveRecord& slave, std::span<const SlaveErrorRecord* const> selected);

// --- The Job menu commands on errors and bans ----------------------------------------------

struct JobRecordCommands {
  bool showErrors = false;         // "Show Errors...": exactly one selected job has error records
  bool clearAllErrors = false;     // "Clear All Errors": a selected job has error records
  bool showBannedSlaves = false;   // "Show Banned Slaves...": exactly one selected job has bans
  bool clearBannedSlaves = false;  // "Clear Banned Slaves": a selected job has bans

  bool operator==(const JobRecordCommands&) const = default;
};
JobRecordCommands EnabledJobRecordCommands(std::span<Job* const> selection);

// The job whose dialog "Show Errors..." or "Show Banned Slaves..." opens: the one selected job
// that has such records; none while the command is disabled.
Job* JobToShowErrors(std::span<Job* const> selection);
Job* JobToShowBans(std::span<Job* const> selection);

// "Clear All Errors" and "Clear Banned Slaves": every selected job that has such records is
// cleared and its pool marked modified. Answers how many jobs were cleared.
int ClearErrorsOfJobs(std::span<Job* const> selection);
int ClearBansOfJobs(std::span<Job* const> selection);

}  // namespace tessary
