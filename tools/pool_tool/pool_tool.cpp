/*
 * Runs the tessary-pool command line. RunPoolTool first looks for a help request, then picks the
 * command by its first argument and passes the remaining arguments to Create, AddJob, Show or
 * Export. Each command parses its own options against a table of OptionSpec and builds a
 * ToolContext that gives the pool core its clock, prompts, options, log and titles. Pools are read
 * through ReadPoolOrFail and written through SavePoolOrFail. Failures travel as two exception
 * types that RunPoolTool turns into exit statuses: UsageError for the command line and FileProblem
 * for files. The commands that change a pool save it only after every check has passed.
 */
#include "tools/pool_tool/pool_tool.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "farm/farm_context.h"
#include "farm/job.h"
#include "farm/pool_doc.h"
#include "farm/pool_file.h"
#include "jobdef/output_settings.h"
#include "net/slave_record.h"
#include "records/data_export.h"
#include "records/options.h"
#include "support/clock.h"
#include "support/custom_range.h"
#include "support/files.h"
#include "support/prompts.h"
#include "support/server_log.h"
#include "support/string_table.h"
#include "support/strings.h"
#include "support/time_text.h"

namespace tessary {

namespace {

constexpr std::string_view kProgram = "tessary-pool";
constexpr const char* kSlaveListName = "Slaves.dat";
// Used both as the bounds for parsing --fps and in the usage text's "1 to 1000".
constexpr int kMinFps = 1, kMaxFps = 1000;  // the limits of the output settings' "FPS"

// Printed to stdout on a help request, and to stderr when no arguments are given.
const char* const kUsage =
    R"(Usage: tessary-pool COMMAND ARGUMENTS

Makes, fills, shows and exports the render pools (.rpl) of a Tessary server from the
command line. Work on a pool while no server has it open: the server does not see the
change until it opens the pool again, and its next save replaces the file.

Commands:
  create POOL.rpl [--auto-join] [--force]
      Writes a new pool without jobs. --auto-join: slaves that connect join it by themselves.
      An existing file is never replaced, unless --force is given.

  add-job POOL.rpl --name NAME --project FILE [--choreography NAME | --choreography-file FILE]
          --camera NAME [--camera-path PATH] (--range TEXT | --start F --end F [--step N])
          [--fps N] [--output FILE]
      Adds a job at the end of the pool, its frames pending, as the new-job wizard does.
      --project FILE            the project (.prj) or choreography (.cho) file to render
      --choreography NAME       a choreography inside the project
      --choreography-file FILE  a separate choreography file
      --camera NAME             the camera to render; --camera-path PATH is how the slaves
                                find it inside the project (default: its name)
      --range TEXT              frame range text, such as "1-30,32,39-80s2"
      --start F --end F         the first and last frame, --step N every Nth frame (default 1)
                                (frames are numbered from 0)
      --fps N                   frames per second, 1 to 1000 (default 30)
      --output FILE             the images' file name; its suffix picks the image format
                                (tga, png, exr, bmp, jpg, avi, mov ...)

  show POOL.rpl
      Prints the pool's title and auto join, then one line per job:
        NAME: P pending, I in progress, C completed, E errors, B bans

  export POOL.rpl FILE.txt [--data-dir DIR]
      Writes the tab-separated tables FILE_Slaves.txt, FILE_Jobs.txt and FILE_Frames.txt.
      The slaves table lists the slaves of Slaves.dat in the server's data folder DIR
      (default: the current folder).

Options may also be written --option=VALUE. --help after any command shows this text.

Exit status: 0 done; 1 a file could not be read or written, or is no pool (no pool file
is changed then); 2 bad arguments.
)";

// A wrong command line: the message, then a pointer to --help, exit 2.
struct UsageError {
  std::string message;
};
// A file that cannot be read, written or used: the message, exit 1.
struct FileProblem {
  std::string message;
};

// The core's questions, with nobody to ask: each message is printed and answered with its
// preselected choice; everything else is cancelled.
class ConsolePrompts final : public UnattendedPrompts {
 public:
  explicit ConsolePrompts(std::ostream& err) : err_(err) {}

  // Requests whose kind, after masking, is a plain OK are answered Yes; every other request gets
  // its preselected answer, and nobody is asked.
  int MessageRequest(std::string_view text, int kind, int preselected) override {
    // AddJob compares this count before and after adding a job to tell whether the core refused
    // it.
    ++messages_;
    err_ << kProgram << ": " << text << '\n';
    return (kind & kRequestKindMask) == kRequestOk ? kAnswerYes : preselected;
  }

  // How many messages were shown so far.
  int Messages() const { return messages_; }

 private:
  std::ostream& err_;
  int messages_ = 0;
};

// The tool keeps no server log.
class NoServerLog final : public ServerLog {
 public:
  void WriteLog(std::string_view) override {}
};

// What pools reach outside themselves, for one run of the tool: default options, no slave list.
struct ToolContext {
  // The members are built in declaration order, and farm and pool take references to the members
  // above them; moving pool above options, log or titles would hand it references to members not
  // yet built.
  explicit ToolContext(std::ostream& err) : prompts(err) {}

  SystemClock clock;
  ConsolePrompts prompts;
  FarmContext farm{clock, prompts};
  Options options;
  NoServerLog log;
  PoolTitles titles;
  PoolContext pool{farm, options, log, titles};
};

// --- The command line --------------------------------------------------------------------------

struct OptionSpec {
  std::string_view name;  // with its "--"
  bool takesValue;
};

struct CommandLine {
  std::vector<std::string> positionals;
  // The transparent comparator lets Has and Value look up a string_view without building a
  // std::string.
  std::map<std::string, std::string, std::less<>> values;  // flags hold an empty value

  bool Has(std::string_view option) const { return values.find(option) != values.end(); }
  // Returns null when the option is absent; the pointer stays valid only as long as this
  // CommandLine does.
  const std::string* Value(std::string_view option) const {
    const auto found = values.find(option);
    return found == values.end() ? nullptr : &found->second;
  }
};

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// Splits the arguments after the command into positionals and the options of `specs`. "--" ends
// the options; an option given twice is refused rather than one of them silently winning.
CommandLine ParseCommandLine(std::string_view command, std::span<const std::string> args,
                             std::span<const OptionSpec> specs) {
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An argument that does not start with '-', a lone "-", and everything after "--" (even
    // "--force") are positionals.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      line.positionals.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // The name ends at the first '=': "--range=1-30" gives "--range" with "1-30", and "--name=a=b"
    // gives the value "a=b".
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& candidate : specs) {
      if (candidate.name == name) spec = &candidate;
    }
    if (spec == nullptr) throw UsageError{"unknown option " + name + " for " + std::string(command)};
    // "--start 1 --start=2" is refused here, so neither value can silently replace the other.
    if (line.Has(name)) throw UsageError{name + " is given twice"};
    std::string value;
    if (!spec->takesValue) {
      if (equals != std::string::npos) throw UsageError{name + " takes no value"};
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken as the value even when it starts with '-': "--name --force"
      // names the job "--force".
      value = args[++i];
    } else {
      throw UsageError{name + " needs a value"};
    }
    line.values.emplace(name, std::move(value));
  }
  return line;
}

void ExpectPositionals(const CommandLine& line, std::string_view command, std::string_view names) {
  // Only one or two positionals are supported, and a space in the names means two: "POOL.rpl
  // FILE.txt" wants exactly 2.
  const std::size_t wanted = names.find(' ') == std::string_view::npos ? 1 : 2;
  if (line.positionals.size() < wanted)
    throw UsageError{std::string(command) + " needs " + std::string(names)};
  if (line.positionals.size() > wanted) {
    throw UsageError{"unexpected argument \"" + line.positionals[wanted] + "\" for " + std::string(command)};
  }
}

const std::string& Required(const CommandLine& line, std::string_view option, std::string_view command) {
  const std::string* value = line.Value(option);
  // An absent option is reported as missing, and an empty one such as "--name=" as empty, so
  // callers never receive an empty value.
  if (value == nullptr) throw UsageError{std::string(command) + " needs " + std::string(option)};
  if (value->empty()) throw UsageError{std::string(option) + " must not be empty"};
  return *value;
}

// A whole decimal number from `min` to `max`, nothing else in the text.
std::int64_t ParseNumber(const std::string& text, std::string_view option, std::int64_t min,
                         std::int64_t max) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [next, error] = std::from_chars(text.data(), end, value);
  // from_chars accepts no leading '+' or spaces; "12a" stops early and fails the next != end
  // check, and values beyond int64 come back as an error.
  if (text.empty() || error != std::errc() || next != end || value < min || value > max) {
    throw UsageError{std::string(option) + " needs a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not \"" + text + "\""};
  }
  return value;
}

// --- Pools -------------------------------------------------------------------------------------

std::unique_ptr<CPoolDoc> ReadPoolOrFail(ToolContext& context, const std::string& path, bool forWriting) {
  // A missing file gets its own message, apart from a file that exists but cannot be read.
  if (!FileExists(path)) throw FileProblem{"cannot read " + path + ": no such file"};
  PoolFileRead read = ReadPoolFile(context.pool, path);
  switch (read.error) {
    case PoolFileError::None:
      break;
    case PoolFileError::Unreadable:
      throw FileProblem{"cannot read " + path};
    case PoolFileError::Invalid:
      // The message the server shows when it opens such a file.
      throw FileProblem{Strings().Format(143, path)};
  }
  // A temporary copy may be shown or exported, but not changed, so add-job refuses it before
  // anything is written.
  if (read.temporaryCopy && forWriting) {
    throw FileProblem{path +
                      " is a temporary copy of an unsaved pool, not a pool file: let the server restore it"};
  }
  return std::move(read.pool);
}

void SavePoolOrFail(CPoolDoc& pool, const std::string& path) {
  if (!pool.Save(path)) throw FileProblem{"cannot write " + path + " (the file is unchanged)"};
}

// A path given on the command line, made absolute against the current folder as pool files keep
// their paths.
std::string AbsolutePath(const std::string& path) { return GetUNCFileName(path); }

// --- Commands ----------------------------------------------------------------------------------

int Create(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  // Both options are flags: "--force=1" is refused as taking no value.
  static constexpr OptionSpec kSpecs[] = {{"--auto-join", false}, {"--force", false}};
  const CommandLine line = ParseCommandLine("create", args, kSpecs);
  ExpectPositionals(line, "create", "POOL.rpl");
  // The positional as typed is used in messages; the absolute path is used for file work and is
  // what the pool keeps.
  const std::string path = AbsolutePath(line.positionals[0]);

  std::error_code error;
  // The error_code form does not throw: when existence cannot be determined, it reports false and
  // the create goes on to the save.
  if (std::filesystem::exists(path, error) && !line.Has("--force")) {
    throw FileProblem{line.positionals[0] + " exists already: give --force to replace it"};
  }
  // The context is built only after the arguments are checked, so a usage error touches nothing.
  ToolContext context(err);
  CPoolDoc pool(context.pool);
  pool.SetAutoJoin(line.Has("--auto-join"));
  SavePoolOrFail(pool, path);
  out << "Created " << line.positionals[0] << " (auto-join " << (pool.AutoJoin() ? "on" : "off") << ")\n";
  return kPoolToolOk;
}

// The job's frame range from the command line, into its output settings. `fps` is set already.
void SetFrameRange(const CommandLine& line, NewOutputSettings& output) {
  // Either --start or --end alone selects the start-and-end form, so "--end 9 --range 1-3" is
  // refused as mixing both.
  const bool hasRange = line.Has("--range");
  const bool hasStartEnd = line.Has("--start") || line.Has("--end");
  if (hasRange && (hasStartEnd || line.Has("--step"))) {
    throw UsageError{"give either --range or --start and --end, not both"};
  }
  const int fps = output.Fps();
  if (hasRange) {
    const std::string& text = Required(line, "--range", "add-job");
    CustomRange range;
    // The text is read in frame units at the job's fps, and a range that parses to no frames is
    // refused as well.
    if (!range.Set(text, fps, kTimeUnitsFrames) || range.Empty()) {
      throw UsageError{"--range \"" + text + "\" is no frame range (such as \"1-30,32,39-80s2\")"};
    }
    output.SetRangeType(FrameRangeType::CustomRange);
    output.SetCustomRangeValue(range);
    return;
  }
  if (!line.Has("--start") || !line.Has("--end")) {
    throw UsageError{"add-job needs --range, or --start and --end"};
  }
  // Parsing accepts frames up to 4294967295; whether such a frame fits a job is checked after
  // conversion to time.
  constexpr std::int64_t kLastFrame = std::numeric_limits<std::uint32_t>::max();
  const std::int64_t first = ParseNumber(*line.Value("--start"), "--start", 0, kLastFrame);
  const std::int64_t last = ParseNumber(*line.Value("--end"), "--end", 0, kLastFrame);
  if (last < first) throw UsageError{"--end must not be before --start"};
  const std::int64_t step =
      line.Has("--step") ? ParseNumber(*line.Value("--step"), "--step", 1, std::numeric_limits<int>::max())
                         : 1;

  // A frame that cannot become a time gives no value; the check below then refuses it.
  const std::optional<Time> start = FrameToTime(first, fps);
  const std::optional<Time> end = FrameToTime(last, fps);
  output.SetRangeType(FrameRangeType::FrameRange);
  if (start) output.SetStart(*start);
  if (end) output.SetEnd(*end);
  // The settings hold times up to a limit and clamp beyond it: a frame past it is refused, not
  // quietly moved.
  for (const auto& [option, frame, time, held] :
       {std::tuple{"--start", first, start, output.Start()}, std::tuple{"--end", last, end, output.End()}}) {
    // Compares the time the settings now hold with the time that was asked for; a clamped value or
    // a failed conversion differs, and the option is refused.
    if (!time || held != *time) {
      throw UsageError{std::string(option) + " " + std::to_string(frame) +
                       " is beyond the last frame a job can have at " + std::to_string(fps) +
                       " frames per second"};
    }
  }
  // This cast cannot overflow, since the step was parsed within the int range.
  output.SetStep(static_cast<int>(step));
}

int AddJob(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  static constexpr OptionSpec kSpecs[] = {
      {"--name", true},   {"--project", true},     {"--choreography", true}, {"--choreography-file", true},
      {"--camera", true}, {"--camera-path", true}, {"--range", true},        {"--start", true},
      {"--end", true},    {"--step", true},        {"--fps", true},          {"--output", true}};
  const CommandLine line = ParseCommandLine("add-job", args, kSpecs);
  ExpectPositionals(line, "add-job", "POOL.rpl");
  const std::string& name = Required(line, "--name", "add-job");
  const std::string& project = Required(line, "--project", "add-job");
  const std::string& camera = Required(line, "--camera", "add-job");
  if (line.Has("--choreography") && line.Has("--choreography-file")) {
    throw UsageError{"give either --choreography or --choreography-file, not both"};
  }
  // Defaults to 30 frames per second when --fps is absent.
  const int fps =
      line.Has("--fps") ? static_cast<int>(ParseNumber(*line.Value("--fps"), "--fps", kMinFps, kMaxFps)) : 30;

  ToolContext context(err);
  // The range is checked before any file is read, so a wrong command line is always exit 2.
  NewOutputSettings range;
  // SetFrameRange reads the fps from these settings to convert frames, so it must be set first.
  range.SetFps(fps);
  SetFrameRange(line, range);

  const std::string projectPath = AbsolutePath(project);
  if (!FileExists(projectPath)) throw FileProblem{"--project " + project + ": no such file"};
  std::string choreography;
  bool choreographyIsFile = false;
  // Required is called again so that an empty "--choreography-file=" is refused rather than taken
  // as a path.
  if (const std::string* file = line.Value("--choreography-file")) {
    choreography = AbsolutePath(Required(line, "--choreography-file", "add-job"));
    choreographyIsFile = true;
    if (!FileExists(choreography)) throw FileProblem{"--choreography-file " + *file + ": no such file"};
  } else if (line.Has("--choreography")) {
    // A choreography inside the project is kept by name and not made into a path.
    choreography = Required(line, "--choreography", "add-job");
  } else if (EqualsNoCase(GetSuffixOnly(projectPath), "cho")) {
    // A choreography file rendered on its own is its own choreography, as the wizard takes it.
    choreography = projectPath;
    choreographyIsFile = true;
  }

  const std::string path = AbsolutePath(line.positionals[0]);
  // The pool is opened for writing, so a temporary copy is refused here, after every argument
  // check has passed.
  std::unique_ptr<CPoolDoc> pool = ReadPoolOrFail(context, path, true);

  std::unique_ptr<Job> job = pool->MakeJob();
  job->SetName(name);
  job->SetProjectPath(projectPath);
  job->SetChoreography(choreography);
  job->SetChoreographyIsFile(choreographyIsFile);
  job->SetCameraName(camera);
  const std::string* cameraPath = line.Value("--camera-path");
  // The camera path defaults to the camera's name; an empty "--camera-path=" is refused.
  job->SetCameraPath(cameraPath != nullptr ? Required(line, "--camera-path", "add-job") : camera);
  NewOutputSettings& output = job->OutputSettings();
  // Without --output, the job keeps whatever file name MakeJob gave it.
  if (const std::string* file = line.Value("--output")) {
    if (file->empty()) throw UsageError{"--output must not be empty"};
    output.SetFilename(AbsolutePath(*file));
  }
  // Copies every field the checked range set, for both range kinds, into the job's own settings,
  // fps first, as in SetFrameRange.
  output.SetFps(fps);
  output.SetRangeType(range.RangeType());
  output.SetCustomRangeValue(range.CustomRangeValue());
  output.SetStart(range.Start());
  output.SetEnd(range.End());
  output.SetStep(range.Step());

  // Building the frames refuses a range that makes too many, with the job's own message; the pool
  // is then left unsaved.
  const int messagesBefore = context.prompts.Messages();
  Job& added = pool->AddNewJob(std::move(job));
  // Any message shown while the job is added is taken as a refusal, and the pool is not saved.
  if (context.prompts.Messages() != messagesBefore) {
    err << kProgram << ": the job was not added; " << line.positionals[0] << " is unchanged\n";
    return kPoolToolUsage;
  }
  SavePoolOrFail(*pool, path);
  out << "Added job " << added.Name() << " to " << line.positionals[0] << ": " << added.Pending().Count()
      << " frames pending\n";
  return kPoolToolOk;
}

int Show(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  // An empty spec table makes every option an unknown option for show.
  const CommandLine line = ParseCommandLine("show", args, {});
  ExpectPositionals(line, "show", "POOL.rpl");
  ToolContext context(err);
  // Opened read-only, so a temporary copy of an unsaved pool can still be shown.
  const std::unique_ptr<CPoolDoc> pool = ReadPoolOrFail(context, AbsolutePath(line.positionals[0]), false);
  out << "Pool " << pool->Title() << ": auto-join " << (pool->AutoJoin() ? "on" : "off") << ", "
      << pool->Jobs().size() << " jobs\n";
  for (const std::unique_ptr<Job>& job : pool->Jobs()) {
    out << job->Name() << ": " << job->Pending().Count() << " pending, " << job->InProgress().Count()
        << " in progress, " << job->Completed().Count() << " completed, " << job->Errors().size()
        << " errors, " << job->Bans().size() << " bans\n";
  }
  return kPoolToolOk;
}

int Export(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  static constexpr OptionSpec kSpecs[] = {{"--data-dir", true}};
  const CommandLine line = ParseCommandLine("export", args, kSpecs);
  ExpectPositionals(line, "export", "POOL.rpl FILE.txt");
  // Defaults to the current folder; an empty "--data-dir=" is refused.
  const std::string dataDir = line.Has("--data-dir") ? Required(line, "--data-dir", "export") : ".";
  if (!DirExists(dataDir)) throw FileProblem{"--data-dir " + dataDir + ": no such folder"};

  ToolContext context(err);
  const std::unique_ptr<CPoolDoc> pool = ReadPoolOrFail(context, AbsolutePath(line.positionals[0]), false);
  const std::string slaveListPath = (std::filesystem::path(dataDir) / kSlaveListName).string();
  // A missing slave list is only a warning; the export still writes all three tables.
  if (!FileExists(slaveListPath)) {
    err << kProgram << ": no " << kSlaveListName << " in " << dataDir
        << ": the slaves table lists no slaves\n";
  }
  const std::vector<std::unique_ptr<SlaveRecord>> slaves = LoadSlaveListFile(slaveListPath);

  const std::string& chosen = line.positionals[1];
  const ExportResult result = ExportPool(chosen, *pool, slaves);
  const ExportTablePaths paths = GetExportTablePaths(chosen);
  int status = kPoolToolOk;
  // Every table is reported, even after one fails; any failure makes the exit status a file
  // problem.
  for (const auto& [written, table] :
       {std::pair{result.slavesWritten, &paths.slaves}, std::pair{result.jobsWritten, &paths.jobs},
        std::pair{result.framesWritten, &paths.frames}}) {
    if (written) {
      out << "Wrote " << *table << '\n';
    } else {
      err << kProgram << ": cannot write " << *table << '\n';
      status = kPoolToolFileProblem;
    }
  }
  return status;
}

}  // namespace

std::string PoolToolUsage() { return kUsage; }

int RunPoolTool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  // No arguments prints the usage to stderr and returns the usage status.
  if (args.empty()) {
    err << PoolToolUsage();
    return kPoolToolUsage;
  }
  for (const std::string& arg : args) {
    if (arg == "--") break;
    // "--help" or "-h" anywhere before "--" wins, even after an unknown command: "frob --help"
    // prints the usage and returns OK.
    if (IsHelp(arg)) {
      out << PoolToolUsage();
      return kPoolToolOk;
    }
  }
  const std::string& command = args[0];
  const std::span<const std::string> rest = args.subspan(1);
  try {
    // The "help" command is checked inside the try block, but it cannot throw; it returns the
    // usage with the OK status.
    if (command == "help") {
      out << PoolToolUsage();
      return kPoolToolOk;
    }
    if (command == "create") return Create(rest, out, err);
    if (command == "add-job") return AddJob(rest, out, err);
    if (command == "show") return Show(rest, out, err);
    if (command == "export") return Export(rest, out, err);
    // An unknown command is a usage error, so it gets the pointer to --help and the usage status.
    throw UsageError{"unknown command \"" + command + "\""};
  } catch (const UsageError& error) {
    err << kProgram << ": " << error.message << "\nTry '" << kProgram << " --help'.\n";
    return kPoolToolUsage;
  } catch (const FileProblem& problem) {
    err << kProgram << ": " << problem.message << '\n';
    return kPoolToolFileProblem;
  } catch (const std::exception& error) {
    // Out of memory and the like: nothing was saved.
    err << kProgram << ": " << error.what() << '\n';
    return kPoolToolFileProblem;
  }
}

}  // namespace tessary
