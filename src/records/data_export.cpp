/*
 * Builds three tab-separated tables (slaves, jobs, frames) as text and writes each to its own
 * file. ExportTableWriter collects one table in memory: each value call adds a tab before every
 * value but the first on its line, and EndLine closes the line. ExportData needs jobs numbered
 * first, because the jobs and frames tables both read each job's export index. Slave ids are list
 * positions. SlavesTableText counts them one way and SlaveIds another, and both count null
 * entries, so the frames table's "Slave ID" matches the slaves table's "ID".
 */
#include "records/data_export.h"

#include <charconv>
#include <cmath>
#include <unordered_map>

#include "farm/farm_links.h"
#include "farm/frame.h"
#include "net/slave_pool.h"
#include "support/files.h"
#include "support/string_table.h"
#include "support/strings.h"
#include "support/time_text.h"

namespace tessary {

namespace {

// String-table ids for the save dialog's filter and title, read in ExportDataCommand.
constexpr std::int32_t kExportFilter = 210;
constexpr std::int32_t kExportTitle = 211;

// The order must match the eleven values SlavesTableText writes per slave; a column added here
// needs its value added there in the same place.
constexpr const char* kSlaveColumns[] = {
    "ID",
    "Name",
    "Platform",
    "OS",
    "RAM",
    "Version",
    "Slave Exe",
    "User Data",
    "Frames Rendered",
    "Total Render Seconds",
    "Average Frame Seconds",
};

// The six values WriteFrames writes per frame, in this order.
constexpr const char* kFrameColumns[] = {"Job ID",           "Frame Number", "Slave ID",
                                         "Percent Complete", "Start Time",   "End Time"};

// The columns of the jobs table that describe the job itself, before its settings.
constexpr const char* kJobColumns[] = {"ID",          "Name",       "Project Name", "Choreography Name",
                                       "Camera Name", "Output Name"};

// One settings column of the jobs table.
struct SettingColumn {
  // Source picks which of the job's two settings records is read; Kind picks the reader and the
  // table writer used.
  enum Source { kOutput, kRender };
  enum Kind { kFlag, kInteger, kFloat, kEntry, kPasses };
  const char* name;
  Source source;
  Kind kind;
  SettingId id;
};

using R = NewRenderSettings;
using O = NewOutputSettings;

// The jobs table's header and each row both walk this array, so the column order here is the value
// order in every row.
constexpr SettingColumn kSettingColumns[] = {
    {"Width", SettingColumn::kOutput, SettingColumn::kInteger, O::kWidth},
    {"Height", SettingColumn::kOutput, SettingColumn::kInteger, O::kHeight},
    {"Aspect", SettingColumn::kOutput, SettingColumn::kFloat, O::kAspect},
    {"Gamma Correction", SettingColumn::kOutput, SettingColumn::kFloat, O::kGammaValue},
    {"Alpha Buffer", SettingColumn::kOutput, SettingColumn::kFlag, O::kAlpha},
    {"Depth Buffer", SettingColumn::kOutput, SettingColumn::kFlag, O::kDepth},
    {"Normal Buffer", SettingColumn::kOutput, SettingColumn::kFlag, O::kSurfaceNormal},
    {"Shadow Buffer", SettingColumn::kOutput, SettingColumn::kFlag, O::kShadow},
    {"RenderQuality", SettingColumn::kRender, SettingColumn::kEntry, R::kQuality},
    {"Shadows", SettingColumn::kRender, SettingColumn::kFlag, R::kShadows},
    {"Ambiance Occlusion", SettingColumn::kRender, SettingColumn::kFlag, R::kAmbianceOcclusion},
    {"Occlusion Sampling", SettingColumn::kRender, SettingColumn::kFloat, R::kOcclusionSampling},
    {"Reflections", SettingColumn::kRender, SettingColumn::kFlag, R::kReflections},
    {"Reflection Levels", SettingColumn::kRender, SettingColumn::kInteger, R::kReflectionLevels},
    {"Fog", SettingColumn::kRender, SettingColumn::kFlag, R::kFog},
    {"Toon Render", SettingColumn::kRender, SettingColumn::kFlag, R::kToonRender},
    {"Multipass", SettingColumn::kRender, SettingColumn::kFlag, R::kMultiPass},
    {"Number Passes", SettingColumn::kRender, SettingColumn::kPasses, R::kPasses},
    {"DOF", SettingColumn::kRender, SettingColumn::kFlag, R::kDepthOfField},
    {"Motion Blur", SettingColumn::kRender, SettingColumn::kFlag, R::kMotionBlur},
    {"Field Render", SettingColumn::kRender, SettingColumn::kFlag, R::kFieldRender},
    {"Field Order", SettingColumn::kRender, SettingColumn::kEntry, R::kFieldOrder},
    {"Stereo", SettingColumn::kRender, SettingColumn::kFlag, R::kStereo},
    {"Plugin Shaders", SettingColumn::kRender, SettingColumn::kFlag, R::kPluginShaders},
    {"Patch Subdivisions", SettingColumn::kRender, SettingColumn::kEntry, R::kPolysPerPatch},
    {"Show Decals", SettingColumn::kRender, SettingColumn::kFlag, R::kShowDecals},
    {"Show Backfacing", SettingColumn::kRender, SettingColumn::kFlag, R::kShowBackFacingPolys},
    {"Display Bones", SettingColumn::kRender, SettingColumn::kFlag, R::kShowBones},
    {"Display CPs", SettingColumn::kRender, SettingColumn::kFlag, R::kShowCPs},
    {"Display Grid", SettingColumn::kRender, SettingColumn::kFlag, R::kShowGrid},
    {"Film Grain", SettingColumn::kRender, SettingColumn::kEntry, R::kFilmGrain},
    {"Bloom", SettingColumn::kRender, SettingColumn::kEntry, R::kBloom},
    {"Soften", SettingColumn::kRender, SettingColumn::kEntry, R::kPostSoften},
    {"Tint", SettingColumn::kRender, SettingColumn::kEntry, R::kTint},
    {"Gamma As Effect", SettingColumn::kRender, SettingColumn::kEntry, R::kPostGamma},
    {"Dither", SettingColumn::kRender, SettingColumn::kFlag, R::kDither},
    {"Deantialias", SettingColumn::kRender, SettingColumn::kFlag, R::kRemoveEdgeAntialiasing},
};
// Fixes the count at the 37 settings the header file names; adding or removing a column stops
// compilation until this number changes too.
static_assert(std::size(kSettingColumns) == 37);

void WriteSetting(ExportTableWriter& table, const SettingColumn& column, const Job& job) {
  // The casts give both branches a common base type, so one reference can hold either record.
  const SettingsRecord& record = column.source == SettingColumn::kOutput
                                     ? static_cast<const SettingsRecord&>(job.OutputSettings())
                                     : static_cast<const SettingsRecord&>(job.RenderSettings());
  switch (column.kind) {
    case SettingColumn::kFlag:
      table.Flag(record.Bool(column.id));
      break;
    case SettingColumn::kInteger:
      table.Integer(record.Int(column.id));
      break;
    case SettingColumn::kFloat:
      table.Float(record.Float(column.id));
      break;
    // An entry setting is written as the integer index of its chosen entry, not as its text.
    case SettingColumn::kEntry:
      table.Integer(record.Entry(column.id));
      break;
    // Passes ignore the column's id and source and ask the render settings for the pass count
    // directly.
    case SettingColumn::kPasses:
      table.Integer(job.RenderSettings().NumberOfPasses());
      break;
  }
}

// Only spaces are skipped, which is enough because ExportTextValue has already turned tabs and
// line breaks into spaces. For example, "  -5" gives '-' and is true; an empty or all-space value
// is false.
bool StartsLikeFormula(std::string_view value) {
  const std::size_t first = value.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const char c = value[first];
  return c == '=' || c == '+' || c == '-' || c == '@';
}

// The program the slave runs: its pool's for its platform when the pool overrides it.
std::string SlaveExeOf(const SlaveRecord& slave) {
  // platformIndex is range-checked before it indexes the pool options. With no pool, an index out
  // of range, the override off, or an empty path, the slave's own reported program is used.
  if (slave.pool != nullptr && slave.platformIndex >= 0 && slave.platformIndex < kPlatformCount) {
    const PlatformPoolOptions& options = slave.pool->PoolOptionsFor(slave.platformIndex);
    if (options.overrideSlave && !options.slavePath.empty()) return options.slavePath;
  }
  return slave.slaveExe;
}

// The export ids of the slaves: their places in the list.
class SlaveIds {
 public:
  explicit SlaveIds(ExportSlaves slaves) : slaves_(slaves) {
    for (std::size_t index = 0; index < slaves.size(); ++index) {
      // Null entries get no map entry, but the index still advances, so each id stays the record's
      // position in the list.
      if (slaves[index]) ids_.emplace(static_cast<const FrameSlave*>(slaves[index].get()), Id(index));
    }
  }

  // The slave that renders or rendered the frame, by its record or else by the name the frame
  // keeps (a frame read from a file before its slave was known); -1 for none.
  std::int64_t Of(const Frame& frame) const {
    // The pointer lookup fails for a record that is not in this list. The code then matches by
    // name instead.
    if (frame.Slave() != nullptr) {
      const auto found = ids_.find(frame.Slave());
      if (found != ids_.end()) return found->second;
    }
    // Names compare without regard to case, and the first match wins, so among duplicate names the
    // lowest position is the one given.
    const std::string& name = frame.Slave() != nullptr ? frame.Slave()->SlaveName() : frame.SlaveName();
    if (name.empty()) return -1;
    for (std::size_t index = 0; index < slaves_.size(); ++index) {
      if (slaves_[index] && EqualsNoCase(slaves_[index]->name, name)) return Id(index);
    }
    return -1;
  }

 private:
  static std::int64_t Id(std::size_t index) { return static_cast<std::int64_t>(index); }

  ExportSlaves slaves_;
  std::unordered_map<const FrameSlave*, std::int64_t> ids_;
};

void WriteFrames(ExportTableWriter& table, const Job& job, const FrameContainer& list, const SlaveIds& ids) {
  for (const Frame& frame : list) {
    // Column one is the job's export index, so NumberJobsForExport must have run before this.
    table.Integer(job.ExportIndex()).Integer(frame.Number()).Integer(ids.Of(frame)).Float(frame.Percent());
    table.TimeValue(frame.StartTime()).TimeValue(frame.EndTime());
    table.EndLine();
  }
}

}  // namespace

// Control characters become spaces first, so the formula check sees them as blanks. The apostrophe
// goes in before quoting, so it lands inside the quotes. Example: `=a"b` unquoted becomes
// `"'=a""b"`, quoted because of the inner quote.
std::string ExportTextValue(std::string_view text, bool quoted) {
  std::string value(text);
  bool holdsQuote = false;
  for (char& c : value) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    if (c == '"') holdsQuote = true;
  }
  if (StartsLikeFormula(value)) value.insert(0, 1, '\'');
  if (!quoted && !holdsQuote) return value;
  std::string result = "\"";
  for (const char c : value) {
    if (c == '"') result += '"';
    result += c;
  }
  result += '"';
  return result;
}

// Without a format argument, to_chars writes the shortest form that reads back exactly: 0.5f gives
// "0.5" and 16.0f gives "16". The 32-byte buffer covers any float; an error still yields "0".
std::string ExportFloatValue(float value) {
  if (!std::isfinite(value)) value = 0.0f;
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string("0");
}

std::string ExportTimeValue(CTime time) {
  return time != 0 ? FormatLocalTime(time, "%m/%d/%Y %#H:%M:%S") : std::string();
}

// The names are always quoted, even in a writer built with quoteText false such as the frames
// table's.
void ExportTableWriter::Header(std::span<const char* const> names) {
  for (const char* name : names) {
    Separate();
    contents_ += ExportTextValue(name, true);
  }
  EndLine();
}

// With lineStarted_ false only the first value of a line goes in bare: values a, b, c give
// "a\tb\tc".
void ExportTableWriter::Separate() {
  if (lineStarted_) contents_ += '\t';
  lineStarted_ = true;
}

ExportTableWriter& ExportTableWriter::Text(std::string_view value) {
  Separate();
  contents_ += ExportTextValue(value, quoteText_);
  return *this;
}

ExportTableWriter& ExportTableWriter::Integer(std::int64_t value) {
  Separate();
  contents_ += std::to_string(value);
  return *this;
}

ExportTableWriter& ExportTableWriter::Float(float value) {
  Separate();
  contents_ += ExportFloatValue(value);
  return *this;
}

ExportTableWriter& ExportTableWriter::TimeValue(CTime time) {
  Separate();
  contents_ += ExportTimeValue(time);
  return *this;
}

// The reset makes the next record's first value start without a tab.
void ExportTableWriter::EndLine() {
  contents_ += '\n';
  lineStarted_ = false;
}

// For example, "report.txt" gives "report_Slaves.txt", "report_Jobs.txt" and "report_Frames.txt".
ExportTablePaths GetExportTablePaths(std::string_view chosenPath) {
  const std::string base = GetWithoutSuffix(chosenPath);
  return {base + "_Slaves.txt", base + "_Jobs.txt", base + "_Frames.txt"};
}

void NumberJobsForExport(ExportJobs jobs) {
  std::int32_t next = 0;
  for (const std::unique_ptr<Job>& job : jobs) {
    // next advances for null entries as well, so a job's id is always its position in the list, as
    // slave ids are.
    if (job) job->SetExportIndex(next);
    ++next;
  }
}

std::string SlavesTableText(ExportSlaves slaves) {
  ExportTableWriter table(true);
  table.Header(kSlaveColumns);
  std::int64_t id = 0;
  // id advances for null entries too, keeping these ids equal to the positions SlaveIds uses.
  for (const std::unique_ptr<SlaveRecord>& slave : slaves) {
    if (slave) {
      table.Integer(id).Text(slave->name).Text(slave->platform).Text(slave->os).Integer(slave->ramMB);
      table.Text(slave->version).Text(SlaveExeOf(*slave)).Text(slave->userData);
      table.Integer(slave->framesRendered).Integer(slave->elapsed).Integer(slave->avgFrameTime);
      table.EndLine();
    }
    ++id;
  }
  return table.Contents();
}

std::string JobsTableText(ExportJobs jobs) {
  ExportTableWriter table(true);
  // Six job columns followed by the 37 setting names make 43 header columns, in the same order as
  // each row.
  std::vector<const char*> header(std::begin(kJobColumns), std::end(kJobColumns));
  for (const SettingColumn& column : kSettingColumns) header.push_back(column.name);
  table.Header(header);
  for (const std::unique_ptr<Job>& job : jobs) {
    if (!job) continue;
    table.Integer(job->ExportIndex()).Text(job->Name()).Text(job->ProjectPath()).Text(job->Choreography());
    table.Text(job->CameraName()).Text(job->OutputSettings().Filename());
    for (const SettingColumn& column : kSettingColumns) WriteSetting(table, column, *job);
    table.EndLine();
  }
  return table.Contents();
}

std::string FramesTableText(ExportJobs jobs, ExportSlaves slaves) {
  const SlaveIds ids(slaves);
  // Text is not quoted here; every value in this table is a number or a time.
  ExportTableWriter table(false);
  table.Header(kFrameColumns);
  for (const std::unique_ptr<Job>& job : jobs) {
    if (!job) continue;
    WriteFrames(table, *job, job->Pending(), ids);
    WriteFrames(table, *job, job->InProgress(), ids);
    WriteFrames(table, *job, job->Completed(), ids);
  }
  return table.Contents();
}

ExportResult ExportData(std::string_view chosenPath, ExportSlaves slaves, ExportJobs jobs) {
  // The ids are given out whether or not a table can be written, so the frames table always
  // agrees with the order of the lists.
  NumberJobsForExport(jobs);
  const ExportTablePaths paths = GetExportTablePaths(chosenPath);
  ExportResult result;
  // Each file is written whether or not an earlier one failed; a false field marks only its own
  // table.
  result.slavesWritten = ReplaceFileContents(paths.slaves, SlavesTableText(slaves));
  result.jobsWritten = ReplaceFileContents(paths.jobs, JobsTableText(jobs));
  result.framesWritten = ReplaceFileContents(paths.frames, FramesTableText(jobs, slaves));
  return result;
}

// On cancel nothing is numbered or written.
std::optional<ExportResult> ExportDataCommand(Prompts& prompts, ExportSlaves slaves, ExportJobs jobs) {
  FileRequest request;
  request.title = Strings().Get(kExportTitle);
  request.filter = Strings().Get(kExportFilter);
  request.defaultSuffix = "txt";
  const std::optional<std::string> path = prompts.SaveRequest(request);
  if (!path) return std::nullopt;
  return ExportData(*path, slaves, jobs);
}

// The pool contributes only its job list; the slaves come from the caller.
ExportResult ExportPool(std::string_view chosenPath, const CPoolDoc& pool, ExportSlaves slaves) {
  return ExportData(chosenPath, slaves, pool.Jobs());
}

std::optional<ExportResult> ExportDataCommand(Prompts& prompts, const CPoolDoc& pool, ExportSlaves slaves) {
  return ExportDataCommand(prompts, slaves, pool.Jobs());
}

}  // namespace tessary
