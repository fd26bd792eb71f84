#pragma once
// Data export: a pool's state as three tab-separated tables for a spreadsheet or a script. For a
// chosen file NAME.txt they are NAME_Slaves.txt (every known slave), NAME_Jobs.txt (the pool's
// jobs with their settings) and NAME_Frames.txt (the pool's frames). The tables share numeric
// ids: each run numbers the slaves and the jobs from 0 in list order, and a frame's line names
// its job and its slave by those numbers.
//
// Lines: the first names the columns (each name in double quotes), then one line per record;
// values are separated by one tab, every line ends with "\n". Text values of the slaves and jobs
// tables are in double quotes, those of the frames table bare; numbers are bare: integers in
// decimal, floats in their shortest form ("0.5", "16"), booleans 1 or 0, enumerations as the
// index of their entry, times in local time as "06/30/2025 16:05:09".
//
// A value never breaks its table: tabs and line breaks inside it become blanks, a double quote
// inside a quoted value is doubled (a bare value holding one is quoted), and a text value that
// begins with "=", "+", "-" or "@" (blanks aside) gets a leading apostrophe, so that no
// spreadsheet runs it as a formula.
//
// Slaves table: "ID", "Name", "Platform", "OS", "RAM" (megabytes), "Version", "Slave Exe" (the
// program the slave's pool tells it to run on its platform, else the one it reported), "User
// Data", and its statistics "Frames Rendered", "Total Render Seconds", "Average Frame Seconds".
// Jobs table: "ID", "Name", "Project Name", "Choreography Name", "Camera Name", "Output Name",
// then 37 settings of the job's output and render settings, each column named for its setting.
// Frames table: "Job ID", "Frame Number", "Slave ID" (-1 for none), "Percent Complete" (0 to 1),
// "Start Time" and "End Time" (empty while not started or not ended); per job its pending frames,
// then those in progress, then the completed ones.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "farm/job.h"
#include "farm/pool_doc.h"
#include "net/slave_record.h"
#include "support/prompts.h"
#include "support/time.h"

namespace tessary {

// --- Values and lines ---------------------------------------------------------------------

// A text value made safe for its table (see above); `quoted` puts it in double quotes.
std::string ExportTextValue(std::string_view text, bool quoted);
// The shortest text that reads back as the same float; 0 for NaN and infinities.
std::string ExportFloatValue(float value);
// Local time as "%m/%d/%Y %#H:%M:%S" (hour without a leading zero); empty for 0, the time that
// never was.
std::string ExportTimeValue(CTime time);

// One table being written: the header, then records value by value.
class ExportTableWriter {
 public:
  // `quoteText`: text values go in double quotes.
  explicit ExportTableWriter(bool quoteText) : quoteText_(quoteText) {}

  // The header line: each name in double quotes.
  void Header(std::span<const char* const> names);
  ExportTableWriter& Text(std::string_view value);
  ExportTableWriter& Integer(std::int64_t value);
  ExportTableWriter& Float(float value);
  ExportTableWriter& Flag(bool value) { return Integer(value ? 1 : 0); }
  // Bare local time, empty for 0.
  ExportTableWriter& TimeValue(CTime time);
  // Ends the record's line.
  void EndLine();

  const std::string& Contents() const { return contents_; }

 private:
  void Separate();
  std::string contents_;
  bool quoteText_;
  bool lineStarted_ = false;
};

// --- The three tables ---------------------------------------------------------------------

struct ExportTablePaths {
  std::string slaves, jobs, frames;
};
// The chosen path without its suffix, followed by "_Slaves.txt", "_Jobs.txt" and "_Frames.txt".
ExportTablePaths GetExportTablePaths(std::string_view chosenPath);

using ExportSlaves = std::span<const std::unique_ptr<SlaveRecord>>;
using ExportJobs = std::span<const std::unique_ptr<Job>>;

// Gives each job its export id, from 0 in list order.
void NumberJobsForExport(ExportJobs jobs);
// The table texts. Slaves are numbered by their place in `slaves`; the jobs table and the frames
// table read the jobs' export ids.
std::string SlavesTableText(ExportSlaves slaves);
std::string JobsTableText(ExportJobs jobs);
std::string FramesTableText(ExportJobs jobs, ExportSlaves slaves);

struct ExportResult {
  bool slavesWritten = false;
  bool jobsWritten = false;
  bool framesWritten = false;

  bool operator==(const ExportResult&) const = default;
};

// Numbers the slaves and jobs afresh and writes the slaves, jobs and frames tables, in this order,
// each file replaced whole (readers never see a part). A table whose file cannot be written is
// passed over silently and the others are still written.
ExportResult ExportData(std::string_view chosenPath, ExportSlaves slaves, ExportJobs jobs);

// The tables of a pool: its jobs, and `slaves` (the slave list's records, or those of a
// Slaves.dat for a tool with no slave list).
ExportResult ExportPool(std::string_view chosenPath, const CPoolDoc& pool, ExportSlaves slaves);

// The pool's "Export Data..." command: asks for the file (title 211, filter 210, suffix "txt"),
// then exports. None when the user cancelled.
std::optional<ExportResult> ExportDataCommand(Prompts& prompts, ExportSlaves slaves, ExportJobs jobs);
std::optional<ExportResult> ExportDataCommand(Prompts& prompts, const CPoolDoc& pool, ExportSlaves slaves);

}  // namespace tessary
