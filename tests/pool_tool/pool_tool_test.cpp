// tessary-pool run in-process: each test gives it an argument vector and reads back its exit
// status, its two outputs and the files it wrote, through the core's own readers.

#include "tools/pool_tool/pool_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../farm/farm_test_support.h"
#include "farm/pool_doc.h"
#include "farm/pool_file.h"
#include "net/slave_record.h"
#include "records/options.h"
#include "support/clock.h"
#include "support/files.h"
#include "support/server_log.h"
#include "support/strings.h"
#include "support/time_text.h"

namespace tessary::test {
namespace {

// Collects the exit status and both outputs of one run.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the tool in the same process, with string streams in place of standard output and standard
// error.
RunResult Tool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  RunResult result;
  result.status = RunPoolTool(args, out, err);
  result.out = out.str();
  result.err = err.str();
  return result;
}

std::string Contents(const std::string& path) {
  std::string contents;
  // Reads at most 1 << 26 bytes (67,108,864). A failed read is only an expectation failure naming
  // the path, so the caller still gets whatever was read.
  EXPECT_TRUE(ReadFileContents(path, contents, 1 << 26)) << path;
  return contents;
}

void Write(const std::string& path, const std::string& contents) {
  // Binary mode writes the text byte for byte. The temporary stream is flushed and closed at the
  // end of the statement, before the tool reads the file.
  std::ofstream(path, std::ios::binary) << contents;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each newline, and a trailing newline adds no empty last line, so a table of a
  // header and two rows counts 3.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Lets the pool reader run without writing a log anywhere.
class NullLog final : public ServerLog {
 public:
  void WriteLog(std::string_view) override {}
};

class PoolToolTest : public ::testing::Test {
 protected:
  PoolToolTest() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Each test gets its own folder named after the test, and anything left there from an earlier
    // run is removed first.
    folder_ = (std::filesystem::temp_directory_path() / ("tessary-pool-tool-" + std::string(test->name())))
                  .string();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    project = Path("hero.prj");
    // The project file has to exist, since add-job refuses a missing project with "no such file";
    // the pool path is only named here, not created.
    Write(project, "a project\n");
    poolPath = Path("farm.rpl");
  }
  ~PoolToolTest() override { std::filesystem::remove_all(folder_); }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  // add-job with the given range arguments and the other required ones.
  RunResult AddJob(const std::string& name, const std::vector<std::string>& more) {
    std::vector<std::string> args = {"add-job",   poolPath, "--name",   name,
                                     "--project", project,  "--camera", "Cam1"};
    args.insert(args.end(), more.begin(), more.end());
    return Tool(args);
  }

  // The pool as the server would open it.
  std::unique_ptr<CPoolDoc> Read(const std::string& path) {
    // Reads the file with the same reader the server uses, and fails the expectation with the path
    // if it reports any error.
    PoolFileRead read = ReadPoolFile(poolContext, path);
    EXPECT_EQ(read.error, PoolFileError::None) << path;
    return std::move(read.pool);
  }

  std::string folder_;
  std::string project;
  std::string poolPath;

  // The fields are declared in the order they are used: farm takes the clock and prompts, and
  // poolContext takes farm, options, log and titles, so each is built before the one that uses it.
  ManualClock clock{1'700'000'000};
  FakePrompts prompts;
  FarmContext farm{clock, prompts};
  Options options;
  NullLog log;
  PoolTitles titles;
  PoolContext poolContext{farm, options, log, titles};
};

TEST_F(PoolToolTest, CreateThenShowPrintsThePoolAndOneLinePerJob) {
  RunResult created = Tool({"create", poolPath, "--auto-join"});
  EXPECT_EQ(created.status, kPoolToolOk) << created.err;
  // The "on" in the message comes from --auto-join.
  EXPECT_EQ(created.out, "Created " + poolPath + " (auto-join on)\n");
  EXPECT_TRUE(Read(poolPath)->AutoJoin());

  RunResult shown = Tool({"show", poolPath});
  EXPECT_EQ(shown.status, kPoolToolOk) << shown.err;
  // Show prints only the pool's file name, without its folder.
  EXPECT_EQ(shown.out, "Pool farm.rpl: auto-join on, 0 jobs\n");
  EXPECT_EQ(shown.err, "");

  // Both range forms are inclusive: "1-50" gives 50 frames and 0 to 9 gives 10.
  ASSERT_EQ(AddJob("Hero", {"--range", "1-50"}).status, kPoolToolOk);
  ASSERT_EQ(AddJob("Crowd", {"--start", "0", "--end", "9"}).status, kPoolToolOk);
  shown = Tool({"show", poolPath});
  EXPECT_EQ(shown.status, kPoolToolOk) << shown.err;
  EXPECT_EQ(shown.out,
            "Pool farm.rpl: auto-join on, 2 jobs\n"
            "Hero: 50 pending, 0 in progress, 0 completed, 0 errors, 0 bans\n"
            "Crowd: 10 pending, 0 in progress, 0 completed, 0 errors, 0 bans\n");

  ASSERT_EQ(Tool({"create", Path("plain.rpl")}).status, kPoolToolOk);
  // Without --auto-join the pool is created with it off.
  EXPECT_EQ(Tool({"show", Path("plain.rpl")}).out, "Pool plain.rpl: auto-join off, 0 jobs\n");
}

// Builds the pool in memory the way a loaded file would fill it, then saves it, so show can be
// checked on counts the tool never writes itself.
TEST_F(PoolToolTest, ShowCountsCompletedFramesErrorsAndBans) {
  // A pool the server has worked on: frames completed, an error and a ban recorded.
  CPoolDoc pool(poolContext);
  std::unique_ptr<Job> job = pool.MakeJob();
  job->SetName("Hero");
  // Frames 0 to 29 are pending and 30 to 49 completed, giving the 30 and 20 in the expected line.
  for (std::uint32_t n = 0; n < 30; ++n) job->AddLoadedFrame(FrameListKind::Pending, n);
  for (std::uint32_t n = 30; n < 50; ++n)
    job->AddLoadedFrame(FrameListKind::Completed, n)->SetSlaveName("r1");
  JobErrorRecord error;
  error.description = "Out of memory";
  error.slaveName = "r1";
  job->AddLoadedError(error);
  pool.AppendLoadedJob(std::move(job));
  std::unique_ptr<Job> banned = pool.MakeJob();
  banned->SetName("Crowd");
  banned->AddLoadedFrame(FrameListKind::Pending, 7);
  BanRecord ban;
  ban.slaveName = "r2";
  banned->AddLoadedBan(ban);
  // The same ban is added twice and show counts both.
  banned->AddLoadedBan(ban);
  pool.AppendLoadedJob(std::move(banned));
  ASSERT_TRUE(pool.Save(poolPath));

  const RunResult shown = Tool({"show", poolPath});
  EXPECT_EQ(shown.status, kPoolToolOk) << shown.err;
  EXPECT_EQ(shown.out,
            "Pool farm.rpl: auto-join off, 2 jobs\n"
            "Hero: 30 pending, 0 in progress, 20 completed, 1 errors, 0 bans\n"
            "Crowd: 1 pending, 0 in progress, 0 completed, 0 errors, 2 bans\n");
}

TEST_F(PoolToolTest, AddJobWithRangeTextBuildsThoseFrames) {
  ASSERT_EQ(Tool({"create", poolPath}).status, kPoolToolOk);
  std::filesystem::create_directories(Path("images"));
  // The range "1-5,8,10-14s2" gives 1 to 5 (five frames), 8 (one) and 10, 12, 14 (a step of 2),
  // which is 9 frames in all.
  const RunResult added =
      AddJob("Hero", {"--range", "1-5,8,10-14s2", "--fps", "24", "--output", Path("images/hero.png")});
  ASSERT_EQ(added.status, kPoolToolOk) << added.err;
  EXPECT_EQ(added.out, "Added job Hero to " + poolPath + ": 9 frames pending\n");

  const std::unique_ptr<CPoolDoc> pool = Read(poolPath);
  ASSERT_EQ(pool->Jobs().size(), 1u);
  const Job& job = *pool->Jobs()[0];
  EXPECT_EQ(job.Name(), "Hero");
  // Stored paths go through GetUNCFileName, so the test compares against that form and not the
  // path as typed.
  EXPECT_EQ(job.ProjectPath(), GetUNCFileName(project));
  EXPECT_EQ(job.CameraName(), "Cam1");
  // With no --camera-path the camera path is the camera name.
  EXPECT_EQ(job.CameraPath(), "Cam1");
  EXPECT_EQ(job.Choreography(), "");
  EXPECT_EQ(Numbers(job.Pending()), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 8, 10, 12, 14}));
  const NewOutputSettings& output = job.OutputSettings();
  EXPECT_EQ(output.Fps(), 24);
  EXPECT_EQ(output.RangeType(), FrameRangeType::CustomRange);
  // The custom range is kept as given and prints back unchanged.
  EXPECT_EQ(output.CustomRangeValue().ToString(24, kTimeUnitsFrames, 0), "1-5,8,10-14s2");
  EXPECT_EQ(output.Filename(), GetUNCFileName(Path("images/hero.png")));
  // The writer is picked from the output file's suffix.
  EXPECT_EQ(output.Writer()->suffix, "png");
}

TEST_F(PoolToolTest, AddJobWithStartEndAndStepBuildsThoseFramesAfterTheOthers) {
  ASSERT_EQ(Tool({"create", poolPath}).status, kPoolToolOk);
  ASSERT_EQ(AddJob("First", {"--range", "3"}).status, kPoolToolOk);
  // Start 10, end 20, step 3 gives 10, 13, 16 and 19, since the next, 22, is past the end. The new
  // job goes after the existing one.
  const RunResult added = AddJob("Hero", {"--start", "10", "--end", "20", "--step", "3", "--fps", "25"});
  ASSERT_EQ(added.status, kPoolToolOk) << added.err;

  const std::unique_ptr<CPoolDoc> pool = Read(poolPath);
  ASSERT_EQ(pool->Jobs().size(), 2u);
  EXPECT_EQ(Numbers(pool->Jobs()[0]->Pending()), (std::vector<std::uint32_t>{3}));
  const Job& job = *pool->Jobs()[1];
  EXPECT_EQ(Numbers(job.Pending()), (std::vector<std::uint32_t>{10, 13, 16, 19}));
  const NewOutputSettings& output = job.OutputSettings();
  EXPECT_EQ(output.RangeType(), FrameRangeType::FrameRange);
  // Start and end are stored as times, so they are turned back into frames at the same 25 fps.
  EXPECT_EQ(TimeToFrame(output.Start(), 25), 10);
  EXPECT_EQ(TimeToFrame(output.End(), 25), 20);
  EXPECT_EQ(output.Step(), 3);
  EXPECT_EQ(output.Fps(), 25);

  // One frame, at a frame rate whose frames do not fall on whole ticks.
  ASSERT_EQ(AddJob("Odd", {"--start", "7", "--end", "7", "--fps", "7"}).status, kPoolToolOk);
  EXPECT_EQ(Numbers(Read(poolPath)->Jobs()[2]->Pending()), (std::vector<std::uint32_t>{7}));
}

TEST_F(PoolToolTest, AddJobTakesChoreographiesAndCameraPaths) {
  ASSERT_EQ(Tool({"create", poolPath}).status, kPoolToolOk);
  const std::string choreography = Path("walk.cho");
  Write(choreography, "a choreography\n");
  ASSERT_EQ(
      AddJob("Named", {"--range", "0", "--choreography", "Walk", "--camera-path", "Cameras/Main"}).status,
      kPoolToolOk);
  ASSERT_EQ(AddJob("File", {"--range", "0", "--choreography-file", choreography}).status, kPoolToolOk);
  // The choreography file itself is given as the project here.
  ASSERT_EQ(Tool({"add-job", poolPath, "--name", "Own", "--project", choreography, "--camera", "Cam2",
                  "--range", "0"})
                .status,
            kPoolToolOk);

  const std::unique_ptr<CPoolDoc> pool = Read(poolPath);
  ASSERT_EQ(pool->Jobs().size(), 3u);
  const Job& named = *pool->Jobs()[0];
  EXPECT_EQ(named.Choreography(), "Walk");
  EXPECT_FALSE(named.ChoreographyIsFile());
  EXPECT_EQ(named.CameraPath(), "Cameras/Main");
  const Job& file = *pool->Jobs()[1];
  EXPECT_EQ(file.Choreography(), GetUNCFileName(choreography));
  EXPECT_TRUE(file.ChoreographyIsFile());
  // A choreography file as the job's file is its own choreography.
  const Job& own = *pool->Jobs()[2];
  EXPECT_EQ(own.ProjectPath(), GetUNCFileName(choreography));
  EXPECT_EQ(own.Choreography(), GetUNCFileName(choreography));
  EXPECT_TRUE(own.ChoreographyIsFile());
}

// Every case runs against the same pool, which must end byte for byte as it began. Nothing may be
// printed to standard output; the message is searched for anywhere in standard error.
TEST_F(PoolToolTest, BadArgumentsAreRefusedAndThePoolIsUnchanged) {
  ASSERT_EQ(Tool({"create", poolPath}).status, kPoolToolOk);
  const std::string before = Contents(poolPath);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::string p = poolPath;
  const std::vector<std::string> job = {"--name", "Hero", "--project", project, "--camera", "Cam1"};
  // Builds a complete add-job call and appends the case's own options, so each case fails only on
  // what it adds.
  auto addJob = [&](std::vector<std::string> more) {
    std::vector<std::string> args = {"add-job", p};
    args.insert(args.end(), job.begin(), job.end());
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const std::vector<Case> cases = {
      {{}, 2, "Usage: tessary-pool COMMAND"},
      {{"frobnicate", p}, 2, "unknown command \"frobnicate\""},
      {{"create"}, 2, "create needs POOL.rpl"},
      {{"create", p, Path("b.rpl")}, 2, "unexpected argument \"" + Path("b.rpl") + "\" for create"},
      {{"create", p, "--bogus"}, 2, "unknown option --bogus for create"},
      {{"create", p, "--auto-join=yes"}, 2, "--auto-join takes no value"},
      {{"show", p, "--data-dir", "."}, 2, "unknown option --data-dir for show"},
      {{"export", p}, 2, "export needs POOL.rpl FILE.txt"},
      {{"add-job", p, "--project", project, "--camera", "C", "--range", "1"}, 2, "add-job needs --name"},
      {{"add-job", p, "--name", "H", "--camera", "C", "--range", "1"}, 2, "add-job needs --project"},
      {{"add-job", p, "--name", "H", "--project", project, "--range", "1"}, 2, "add-job needs --camera"},
      {{"add-job", p, "--name=", "--project", project, "--camera", "C", "--range", "1"},
       2,
       "--name must not be empty"},
      {addJob({"--name", "Again", "--range", "1"}), 2, "--name is given twice"},
      {addJob({"--range"}), 2, "--range needs a value"},
      {addJob({}), 2, "add-job needs --range, or --start and --end"},
      {addJob({"--start", "1"}), 2, "add-job needs --range, or --start and --end"},
      {addJob({"--range", "1-5", "--start", "1", "--end", "5"}), 2,
       "give either --range or --start and --end"},
      {addJob({"--range", "1-5", "--step", "2"}), 2, "give either --range or --start and --end"},
      {addJob({"--range", "a-b"}), 2, "--range \"a-b\" is no frame range"},
      {addJob({"--range", ","}), 2, "--range \",\" is no frame range"},
      {addJob({"--start", "20", "--end", "10"}), 2, "--end must not be before --start"},
      {addJob({"--start", "-1", "--end", "10"}), 2,
       "--start needs a whole number from 0 to 4294967295, not \"-1\""},
      {addJob({"--start", "1", "--end", "1x"}), 2,
       "--end needs a whole number from 0 to 4294967295, not \"1x\""},
      {addJob({"--start", "1", "--end", "2", "--step", "0"}), 2, "--step needs a whole number from 1"},
      {addJob({"--range", "1", "--fps", "0"}), 2, "--fps needs a whole number from 1 to 1000, not \"0\""},
      {addJob({"--range", "1", "--fps", "1001"}), 2, "--fps needs a whole number from 1 to 1000"},
      {addJob({"--range", "1", "--choreography", "A", "--choreography-file", project}), 2,
       "give either --choreography or --choreography-file, not both"},
      {addJob({"--range", "1", "--output", ""}), 2, "--output must not be empty"},
      {addJob({"--start", "0", "--end", "4000000000"}), 2,
       "--end 4000000000 is beyond the last frame a job can have at 30 frames per second"},
      // The job's own message: a job holds at most ten million frames.
      {addJob({"--range", "0-10000000"}), 2,
       "The frame range of job [Hero] would make 10000001 frames. A job can hold at most 10000000 frames"},
      {addJob({"--start", "0", "--end", "10000000", "--fps", "1000"}), 2, "would make 10000001 frames"},
      {{"add-job", p, "--name", "H", "--project", Path("missing.prj"), "--camera", "C", "--range", "1"},
       1,
       "--project " + Path("missing.prj") + ": no such file"},
      {addJob({"--range", "1", "--choreography-file", Path("missing.cho")}), 1,
       "--choreography-file " + Path("missing.cho") + ": no such file"},
      {{"show", Path("missing.rpl")}, 1, "cannot read " + Path("missing.rpl") + ": no such file"},
      {{"export", p, Path("out.txt"), "--data-dir", Path("nowhere")},
       1,
       "--data-dir " + Path("nowhere") + ": no such folder"},
  };
  for (const Case& c : cases) {
    std::string line;
    // The trace shows the arguments of the case that failed, joined by spaces.
    for (const std::string& arg : c.args) line += arg + " ";
    SCOPED_TRACE(line);
    const RunResult result = Tool(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    // The help hint is expected for usage errors with arguments, except for the frame-count
    // refusal, which is the job's own message.
    if (c.status == kPoolToolUsage && !c.args.empty() && c.message.find("would make") == std::string::npos) {
      EXPECT_NE(result.err.find("Try 'tessary-pool --help'."), std::string::npos) << result.err;
    }
    // Checked after every case, so a refusal that still wrote the pool is caught at the case that
    // did it.
    EXPECT_EQ(Contents(p), before);
  }
  // The failed export must not have written even its first table.
  EXPECT_FALSE(FileExists(Path("out_Slaves.txt")));
}

TEST_F(PoolToolTest, HelpGoesToStandardOutput) {
  // Help is recognised as an option, as a command, after a command and as -h. Each form prints the
  // usage text to standard output with status OK.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"help"}, {"add-job", "--help"}, {"export", poolPath, "-h"}}) {
    const RunResult result = Tool(args);
    EXPECT_EQ(result.status, kPoolToolOk);
    EXPECT_EQ(result.out, PoolToolUsage());
    EXPECT_EQ(result.err, "");
  }
  EXPECT_NE(PoolToolUsage().find("--data-dir DIR"), std::string::npos);
  // No help call creates the pool file.
  EXPECT_FALSE(FileExists(poolPath));
}

TEST_F(PoolToolTest, AFileThatIsNoPoolFailsWithTheReadersMessage) {
  // The file is readable, but it is a project, not a pool.
  Write(poolPath, "<Project>\nFileVersion=16\n</Project>\n");
  const std::string message = "Invalid Pool file [" + GetUNCFileName(poolPath) + "].";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"add-job", poolPath, "--name", "H", "--project", project, "--camera", "C",
                                 "--range", "1"},
        {"show", poolPath},
        {"export", poolPath, Path("out.txt"), "--data-dir", folder_}}) {
    const RunResult result = Tool(args);
    // All three commands fail with the reader's own message after the "tessary-pool: " prefix.
    EXPECT_EQ(result.status, kPoolToolFileProblem) << args[0];
    EXPECT_EQ(result.err, "tessary-pool: " + message + "\n") << args[0];
    EXPECT_EQ(result.out, "");
  }
  // None of the commands changes the file, and export writes no table.
  EXPECT_EQ(Contents(poolPath), "<Project>\nFileVersion=16\n</Project>\n");
  EXPECT_FALSE(FileExists(Path("out_Jobs.txt")));
}

TEST_F(PoolToolTest, ADamagedPoolIsReportedAndLeftUntouched) {
  ASSERT_EQ(Tool({"create", poolPath}).status, kPoolToolOk);
  ASSERT_EQ(AddJob("Hero", {"--range", "1-20"}).status, kPoolToolOk);
  // The file ends inside the pool: a save cut short by something other than the tool.
  std::string text = Contents(poolPath);
  // Keeps two thirds of the saved bytes; a 300-byte file becomes 200, so the file ends partway
  // through the pool.
  text.resize(text.size() * 2 / 3);
  Write(poolPath, text);

  const RunResult added = AddJob("Crowd", {"--range", "1-5"});
  EXPECT_EQ(added.status, kPoolToolFileProblem);
  EXPECT_EQ(added.err, "tessary-pool: Invalid Pool file [" + GetUNCFileName(poolPath) + "].\n");
  // The refusal leaves even a damaged file exactly as it was.
  EXPECT_EQ(Contents(poolPath), text);
  EXPECT_EQ(Tool({"show", poolPath}).status, kPoolToolFileProblem);
}

TEST_F(PoolToolTest, ATemporaryCopyIsShownButNeverWrittenAsAPool) {
  ASSERT_EQ(Tool({"create", poolPath}).status, kPoolToolOk);
  ASSERT_EQ(AddJob("Hero", {"--range", "1-4"}).status, kPoolToolOk);
  const std::string copy = Path("KVO1.tmp");
  // The copy is the pool's text behind a "TEMPPOOL" line and the pool's own path.
  Write(copy, "TEMPPOOL\n" + GetUNCFileName(poolPath) + "\n" + Contents(poolPath));
  const std::string before = Contents(copy);

  // Show reads through the header, and the pool name shown comes from the pool path held in the
  // copy.
  EXPECT_EQ(Tool({"show", copy}).out,
            "Pool farm.rpl: auto-join off, 1 jobs\n"
            "Hero: 4 pending, 0 in progress, 0 completed, 0 errors, 0 bans\n");
  const RunResult result =
      Tool({"add-job", copy, "--name", "H", "--project", project, "--camera", "C", "--range", "1"});
  EXPECT_EQ(result.status, kPoolToolFileProblem);
  // A temporary copy can be read but not changed, so add-job stops before any write.
  EXPECT_NE(result.err.find("is a temporary copy of an unsaved pool"), std::string::npos) << result.err;
  EXPECT_EQ(Contents(copy), before);
}

TEST_F(PoolToolTest, ExportWritesTheThreeTablesWithTheSlavesOfTheDataFolder) {
  // Slaves.dat as the server leaves it.
  const std::string dataDir = Path("data");
  std::filesystem::create_directories(dataDir);
  std::vector<std::unique_ptr<SlaveRecord>> slaves;
  for (const char* name : {"render01", "render02"}) {
    slaves.push_back(std::make_unique<SlaveRecord>());
    slaves.back()->name = name;
    slaves.back()->framesRendered = 3;
  }
  // Writes the slave list the way the server saves it, in the data folder given with --data-dir.
  ASSERT_TRUE(SaveSlaveListFile(dataDir + "/Slaves.dat", slaves));

  CPoolDoc pool(poolContext);
  std::unique_ptr<Job> job = pool.MakeJob();
  job->SetName("Hero");
  job->AddLoadedFrame(FrameListKind::Pending, 4);
  job->AddLoadedFrame(FrameListKind::Completed, 3)->SetSlaveName("render02");
  pool.AppendLoadedJob(std::move(job));
  ASSERT_TRUE(pool.Save(poolPath));

  // Each table's file name is the output name with "_Slaves", "_Jobs" or "_Frames" put before its
  // extension.
  const RunResult result = Tool({"export", poolPath, Path("farm.txt"), "--data-dir", dataDir});
  EXPECT_EQ(result.status, kPoolToolOk) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "Wrote " + Path("farm_Slaves.txt") + "\nWrote " + Path("farm_Jobs.txt") + "\nWrote " +
                            Path("farm_Frames.txt") + "\n");

  const std::vector<std::string> slaveRows = Lines(Contents(Path("farm_Slaves.txt")));
  // Each table is a header line and one row per item, so two slaves give 3 lines and one job gives
  // 2.
  ASSERT_EQ(slaveRows.size(), 3u);
  // Slaves are numbered by their order in Slaves.dat, starting at 0, and names are quoted.
  EXPECT_EQ(slaveRows[1].substr(0, 13), "0\t\"render01\"\t");
  EXPECT_EQ(slaveRows[2].substr(0, 13), "1\t\"render02\"\t");
  const std::vector<std::string> jobRows = Lines(Contents(Path("farm_Jobs.txt")));
  ASSERT_EQ(jobRows.size(), 2u);
  EXPECT_EQ(jobRows[1].substr(0, 9), "0\t\"Hero\"\t");
  const std::vector<std::string> frameRows = Lines(Contents(Path("farm_Frames.txt")));
  ASSERT_EQ(frameRows.size(), 3u);
  // Job 0, frame 4, no slave; then job 0, frame 3, rendered by slave 1.
  EXPECT_EQ(frameRows[1].substr(0, 9), "0\t4\t-1\t0\t");
  // The completed frame names render02, which is slave 1 in the slave table.
  EXPECT_EQ(frameRows[2].substr(0, 8), "0\t3\t1\t0\t");
}

TEST_F(PoolToolTest, ExportReadsSlavesDatFromTheCurrentFolderByDefault) {
  ASSERT_EQ(Tool({"create", poolPath}).status, kPoolToolOk);
  std::vector<std::unique_ptr<SlaveRecord>> slaves;
  slaves.push_back(std::make_unique<SlaveRecord>());
  slaves.back()->name = "render07";
  ASSERT_TRUE(SaveSlaveListFile(Path("Slaves.dat"), slaves));

  // The working directory is changed for the two runs and restored before any assertion, so later
  // tests run from where they started.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  const RunResult here = Tool({"export", "farm.rpl", "here.txt"});
  std::filesystem::create_directories("empty");
  std::filesystem::current_path("empty");
  // The "empty" folder has no Slaves.dat, while the pool and the output file are reached with
  // "../".
  const RunResult empty = Tool({"export", "../farm.rpl", "../empty.txt"});
  std::filesystem::current_path(previous);

  EXPECT_EQ(here.status, kPoolToolOk) << here.err;
  EXPECT_EQ(Lines(Contents(Path("here_Slaves.txt"))).size(), 2u);
  EXPECT_NE(Contents(Path("here_Slaves.txt")).find("render07"), std::string::npos);
  // No slave list there: the tables are still written, the slaves table without rows.
  EXPECT_EQ(empty.status, kPoolToolOk);
  // The missing slave list is only a warning on standard error; the status stays OK, and the data
  // folder is named ".".
  EXPECT_EQ(empty.err, "tessary-pool: no Slaves.dat in .: the slaves table lists no slaves\n");
  // Only the header line is left in the slaves table.
  EXPECT_EQ(Lines(Contents(Path("empty_Slaves.txt"))).size(), 1u);
  EXPECT_TRUE(FileExists(Path("empty_Frames.txt")));
}

TEST_F(PoolToolTest, CreateRefusesToOverwriteUnlessForced) {
  ASSERT_EQ(Tool({"create", poolPath}).status, kPoolToolOk);
  ASSERT_EQ(AddJob("Hero", {"--range", "1-4"}).status, kPoolToolOk);
  const std::string before = Contents(poolPath);

  // The refusal is a file problem and leaves the existing pool and its job as they were.
  const RunResult refused = Tool({"create", poolPath, "--auto-join"});
  EXPECT_EQ(refused.status, kPoolToolFileProblem);
  EXPECT_EQ(refused.err, "tessary-pool: " + poolPath + " exists already: give --force to replace it\n");
  EXPECT_EQ(Contents(poolPath), before);
  // Any file counts, not only pools.
  EXPECT_EQ(Tool({"create", project}).status, kPoolToolFileProblem);
  EXPECT_EQ(Contents(project), "a project\n");

  // --force replaces the file with a new, empty pool that takes the options of this call.
  const RunResult forced = Tool({"create", poolPath, "--auto-join", "--force"});
  EXPECT_EQ(forced.status, kPoolToolOk) << forced.err;
  const std::unique_ptr<CPoolDoc> pool = Read(poolPath);
  EXPECT_TRUE(pool->Jobs().empty());
  EXPECT_TRUE(pool->AutoJoin());

  // The folder does not exist, and create does not make it, so the write fails with a file
  // problem.
  const RunResult unwritable = Tool({"create", Path("no/such/folder/farm.rpl")});
  EXPECT_EQ(unwritable.status, kPoolToolFileProblem);
  EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;
}

}  // namespace
}  // namespace tessary::test
