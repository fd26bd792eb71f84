/*
 * Describes the three record dialogs in tables and derives the rest from them: the layout chosen
 * by dialog kind gives the title, the columns in screen order and where their widths live in the
 * registry. Cell texts and comparisons are computed per field. Every change to a job's records
 * marks its pool modified, so the records are saved with it.
 */
#include "records/record_dialogs.h"

#include <cmath>
#include <limits>

#include "farm/farm_links.h"
#include "records/remove_records.h"
#include "support/string_table.h"
#include "support/time_text.h"

namespace tessary {

namespace {

constexpr std::int32_t kDescriptionTitle = 4924;
constexpr std::int32_t kSlaveNameTitle = 189;
constexpr std::int32_t kFrameTitle = 4695;
constexpr std::int32_t kPercentTitle = 229;
constexpr std::int32_t kElapsedTitle = 209;
constexpr std::int32_t kTimeTitle = 4925;

// Job errors and bans use these same keys under different sections, so each dialog keeps its own
// widths.
constexpr const char* kDescriptionKey = "Description Column Width";
constexpr const char* kSlaveNameKey = "Slave Name Column Width";
constexpr const char* kFrameKey = "Frame Column Width";
constexpr const char* kPercentKey = "Percent Complete Column Width";
constexpr const char* kElapsedKey = "Elapse Column Width";
constexpr const char* kTimeKey = "Time Column Width";

constexpr RecordColumn kJobErrorColumns[] = {
    {RecordField::Description, kDescriptionTitle, kDescriptionKey, 114},
    {RecordField::SlaveName, kSlaveNameTitle, kSlaveNameKey, 70},
    {RecordField::Frame, kFrameTitle, kFrameKey, 42},
    {RecordField::Percent, kPercentTitle, kPercentKey, 26},
    {RecordField::Elapsed, kElapsedTitle, kElapsedKey, 51},
    {RecordField::Time, kTimeTitle, kTimeKey, 119},
};

constexpr RecordColumn kBanColumns[] = {
    {RecordField::SlaveName, kSlaveNameTitle, kSlaveNameKey, 71},
    {RecordField::Description, kDescriptionTitle, kDescriptionKey, 105},
    {RecordField::Frame, kFrameTitle, kFrameKey, 43},
    {RecordField::Percent, kPercentTitle, kPercentKey, 30},
    {RecordField::Elapsed, kElapsedTitle, kElapsedKey, 53},
    {RecordField::Time, kTimeTitle, kTimeKey, 120},
};

// Null keys: these widths are never read from or written to the registry.
constexpr RecordColumn kSlaveErrorColumns[] = {
    {RecordField::Description, kDescriptionTitle, nullptr, 310},
    {RecordField::Time, kTimeTitle, nullptr, 130},
};

// Indexed by RecordDialogKind, so the rows must stay in the enum's order: JobErrors, Bans,
// SlaveErrors.
const RecordDialogLayout kLayouts[] = {
    {224, "Job Error List", kJobErrorColumns},
    {228, "Job Banned List", kBanColumns},
    {225, nullptr, kSlaveErrorColumns},
};

// The record dialogs show the hour without a leading zero.
constexpr std::string_view kRecordTimeFormat = "%m/%d/%Y %#I:%M %p";

// Seconds from the start of the frame to the record; 0 when the slave had no frame. Times read
// from a damaged pool file may be anything, so the difference saturates.
CTime ElapsedSeconds(const JobRecordFields& record) {
  // A start time of 0 means the slave was on no frame, so no subtraction happens.
  if (record.startTime == 0) return 0;
  constexpr CTime kMin = std::numeric_limits<CTime>::min();
  constexpr CTime kMax = std::numeric_limits<CTime>::max();
  // Here time - startTime would underflow; for example, startTime 10 and time kMin + 5 answers
  // kMin instead.
  if (record.startTime > 0 && record.time < kMin + record.startTime) return kMin;
  if (record.startTime < 0 && record.time > kMax + record.startTime) return kMax;
  return record.time - record.startTime;
}

// The whole percent of a fraction, truncated as the slave views show it; a value that is not a
// number shows 0.
long long WholePercent(float fraction) {
  // 0.374 becomes 37.4 and prints as 37; -0.005 becomes -0.5 and truncates to 0.
  const float percent = fraction * 100.0f;
  if (!std::isfinite(percent)) return 0;
  // Converting a float outside long long's range is undefined, so huge values are clamped first.
  constexpr float kLimit = 1e15f;  // far beyond any real percent, safely inside long long
  return static_cast<long long>(std::clamp(percent, -kLimit, kLimit));
}

template <typename T>
int Greater(const T& a, const T& b, bool descending) {
  // With descending false: 1 when a > b, otherwise -1, so equal values answer -1; descending flips
  // both answers.
  return (a > b) != descending ? 1 : -1;
}

void MarkPoolModified(Job& job) {
  if (JobPool* pool = job.Pool()) pool->SetModified();
}

// Answers the single job that passes `has`; none when no job or more than one does, with null
// entries skipped.
template <typename Has>
Job* OnlyJobWith(std::span<Job* const> selection, Has has) {
  Job* found = nullptr;
  for (Job* job : selection) {
    if (job == nullptr || !has(*job)) continue;
    if (found != nullptr) return nullptr;
    found = job;
  }
  return found;
}

bool HasErrors(const Job& job) { return !job.Errors().empty(); }
bool HasBans(const Job& job) { return !job.Bans().empty(); }

}  // namespace

const RecordDialogLayout& GetRecordDialogLayout(RecordDialogKind kind) {
  return kLayouts[static_cast<int>(kind)];
}

std::string RecordDialogTitle(RecordDialogKind kind, std::string_view name) {
  return Strings().Format(GetRecordDialogLayout(kind).titleId, name);
}

// One width per column in screen order; the column's default stands where the dialog has no
// section or the column has no key.
std::vector<int> LoadColumnWidths(RecordDialogKind kind, const Registry& registry) {
  const RecordDialogLayout& layout = GetRecordDialogLayout(kind);
  std::vector<int> widths;
  for (const RecordColumn& column : layout.columns) {
    widths.push_back(
        layout.widthSection != nullptr && column.widthKey != nullptr
            ? registry.GetRegistryValue(layout.widthSection, column.widthKey, column.defaultWidth)
            : column.defaultWidth);
  }
  return widths;
}

void SaveColumnWidths(RecordDialogKind kind, Registry& registry, std::span<const int> widths) {
  const RecordDialogLayout& layout = GetRecordDialogLayout(kind);
  if (layout.widthSection == nullptr) return;
  // Stops at the shorter of columns and widths, so a short span leaves the later stored widths as
  // they are.
  for (std::size_t index = 0; index < layout.columns.size() && index < widths.size(); ++index) {
    if (const char* key = layout.columns[index].widthKey)
      registry.SetRegistryValue(layout.widthSection, key, widths[index]);
  }
}

std::string RecordCellText(const JobRecordFields& record, RecordField field) {
  switch (field) {
    case RecordField::Description:
      return record.description;
    case RecordField::SlaveName:
      return record.slaveName;
    case RecordField::Frame:
      return std::to_string(record.frame);
    case RecordField::Percent:
      return std::to_string(WholePercent(record.percent)) + "%";
    case RecordField::Elapsed:
      return FormatTime(ElapsedSeconds(record), 1);
    case RecordField::Time:
      return FormatLocalTime(record.time, kRecordTimeFormat);
  }
  // Reached only for a value outside RecordField's named fields.
  return {};
}

std::string RecordCellText(const SlaveErrorRecord& record, RecordField field) {
  switch (field) {
    case RecordField::Description:
      return record.description;
    case RecordField::Time:
      return FormatLocalTime(record.time, kRecordTimeFormat);
    default:
      // The slave error dialog shows only Description and Time; other fields give an empty cell.
      return {};
  }
}

SortDirection& RecordSortDirection(RecordDialogKind kind) {
  // One flag per dialog kind, kept for the program's run, so every dialog of a kind shares it.
  static SortDirection directions[3];
  return directions[static_cast<int>(kind)];
}

int CompareRecords(const JobRecordFields& a, const JobRecordFields& b, RecordField field, bool descending) {
  switch (field) {
    case RecordField::Description:
      return Greater(a.description, b.description, descending);
    case RecordField::SlaveName:
      return Greater(a.slaveName, b.slaveName, descending);
    case RecordField::Frame:
      return Greater(a.frame, b.frame, descending);
    case RecordField::Percent:
      // Compares the stored fraction, not the shown whole percent: 0.372 sorts below 0.378 though
      // both cells show 37%.
      return Greater(a.percent, b.percent, descending);
    case RecordField::Elapsed:
      // Uses the saturated ElapsedSeconds, so records without a start time sort as 0.
      return Greater(ElapsedSeconds(a), ElapsedSeconds(b), descending);
    case RecordField::Time:
      return Greater(a.time, b.time, descending);
  }
  return descending ? 1 : -1;
}

int CompareRecords(const SlaveErrorRecord& a, const SlaveErrorRecord& b, RecordField field, bool descending) {
  // Any field other than Time sorts by description.
  if (field == RecordField::Time) return Greater(a.time, b.time, descending);
  return Greater(a.description, b.description, descending);
}

std::size_t RemoveSelectedErrors(Job& job, std::span<const JobErrorRecord* const> selected) {
  const std::size_t removed = job.RemoveErrors(selected);
  // The pool is marked only when something went, so an empty or foreign selection leaves it
  // unmodified.
  if (removed != 0) MarkPoolModified(job);
  return removed;
}

std::size_t RemoveSelectedBans(Job& job, std::span<const BanRecord* const> selected) {
  const std::size_t removed = job.RemoveBans(selected);
  if (removed != 0) MarkPoolModified(job);
  return removed;
}

std::size_t RemoveSelectedSlaveErrors(SlaveRecord& slave, std::span<const SlaveErrorRecord* const> selected) {
  // Nothing is marked modified here; RemoveChosenRecords ignores pointers outside slave.errors,
  // and the count is of records actually removed.
  return RemoveChosenRecords(slave.errors, selected).size();
}

// Counts jobs, not records: two selected jobs with errors enable Clear All Errors but not Show
// Errors, matching JobToShowErrors answering none.
JobRecordCommands EnabledJobRecordCommands(std::span<Job* const> selection) {
  JobRecordCommands commands;
  int withErrors = 0;
  int withBans = 0;
  for (const Job* job : selection) {
    if (job == nullptr) continue;
    if (HasErrors(*job)) ++withErrors;
    if (HasBans(*job)) ++withBans;
  }
  commands.showErrors = withErrors == 1;
  commands.clearAllErrors = withErrors > 0;
  commands.showBannedSlaves = withBans == 1;
  commands.clearBannedSlaves = withBans > 0;
  return commands;
}

Job* JobToShowErrors(std::span<Job* const> selection) { return OnlyJobWith(selection, HasErrors); }

Job* JobToShowBans(std::span<Job* const> selection) { return OnlyJobWith(selection, HasBans); }

int ClearErrorsOfJobs(std::span<Job* const> selection) {
  int cleared = 0;
  for (Job* job : selection) {
    // Jobs without errors are passed over, so their pools are not marked modified and they do not
    // count.
    if (job == nullptr || !HasErrors(*job)) continue;
    job->ClearJobErrors();
    MarkPoolModified(*job);
    ++cleared;
  }
  return cleared;
}

int ClearBansOfJobs(std::span<Job* const> selection) {
  int cleared = 0;
  for (Job* job : selection) {
    if (job == nullptr || !HasBans(*job)) continue;
    job->ClearBans();
    MarkPoolModified(*job);
    ++cleared;
  }
  return cleared;
}

}  // namespace tessary
