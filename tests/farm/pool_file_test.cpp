// The pool file: its exact form, round trips of pools in every state, additions from newer
// servers, and damaged or hostile files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pool_test_support.h"
#include "support/string_table.h"

namespace tessary::test {
namespace {

// Fixture for writing and reading pool files in a scratch folder, with a slave, ghost, that the
// slave list does not know.
class PoolFile : public PoolFixture {
 protected:
  // Returns PoolText, with basePath as the place the file would stand. Paths inside the pool are
  // written relative to it.
  static std::string Write(const CPoolDoc& pool, const std::string& basePath = {}) {
    return PoolText(pool, basePath);
  }

  // Binary mode writes every byte as given, so CR LF ends and odd bytes reach the reader
  // unchanged.
  std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = folder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Reads the whole file back byte for byte, for exact comparison.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Appends the job as a file load would, then adds frames 1 to frames as pending.
  Job& AddJob(CPoolDoc& pool, const std::string& name, std::uint32_t frames) {
    std::unique_ptr<Job> made = pool.MakeJob();
    made->SetName(name);
    Job& job = pool.AppendLoadedJob(std::move(made));
    for (std::uint32_t number = 1; number <= frames; ++number) job.AddFrame(number, false);
    return job;
  }

  // The head pending frame, rendered by `slave` in `seconds`.
  Frame* Render(Job& job, FrameSlave& slave, CTime seconds) {
    Frame* frame = job.TakePendingHead(nullptr);
    job.SetFrameSlave(*frame, &slave);
    // The clock moves by seconds between taking the frame and completing it.
    clock.Advance(seconds);
    job.CompleteFrame(*frame);
    return frame;
  }

  static std::vector<std::string> JobNames(const CPoolDoc& pool) {
    std::vector<std::string> names;
    for (const auto& job : pool.Jobs()) names.push_back(job->Name());
    return names;
  }

  ScratchFolder folder;
  FakeSlave ghost{"ghost"};  // a slave the slave list does not know
};

TEST_F(PoolFile, AnEmptyPoolIsFourLines) {
  CPoolDoc& pool = documents.New();
  // A pool with no jobs writes only the version and the auto-join flag between its tags. Save
  // writes exactly the bytes that PoolText returns.
  const std::string expected = "<Pool>\nFileVersion=16\nAutoJoin=0\n</Pool>\n";
  EXPECT_EQ(Write(pool), expected);
  ASSERT_TRUE(pool.Save(folder / "empty.rpl"));
  EXPECT_EQ(ReadFile(folder / "empty.rpl"), expected);
}

TEST_F(PoolFile, TokensComeInTheirOrderWithTheirLineEnds) {
  // The base path is one folder below the files the job names, so those paths come out with ../.
  const std::string base = folder / "pools/shots.rpl";
  CPoolDoc& pool = documents.New();
  PoolOptions overrides;
  overrides[kPlatformPC].overrideScheme = true;
  overrides[kPlatformPC].schemePath = "D:\\schemes\\a.sch";
  overrides[kPlatformMac].overrideFolders = true;
  overrides[kPlatformMac].folderPath = "/Volumes/Zen/Plugins";
  pool.SetOverrides(overrides);
  // The name holds a line break, checked below. The slave name used next is 3000 characters long.
  Job& job = AddJob(pool, "Two\nlines", 3);
  job.SetProjectPath(folder / "shot.prj");
  job.SetChoreography(folder / "take.cho");
  job.SetChoreographyIsFile(true);
  job.SetCameraName("Camera");
  FakeSlave longNamed(std::string(3000, 'n'));
  Render(job, longNamed, 5);
  // Frame 2 stays in progress on ghost at 12.5%.
  Frame* busy = job.TakePendingHead(nullptr);
  job.SetFrameSlave(*busy, &ghost);
  job.SetFramePercent(*busy, 0.125f);
  JobErrorRecord error;
  error.description = "failed";
  error.slaveName = "ghost";
  error.frame = 2;
  error.percent = 0.125f;
  error.time = clock.Now();
  error.startTime = clock.Now() - 1;
  job.AddLoadedError(error);
  BanRecord ban;
  ban.description = "banned";
  ban.slaveName = "ghost";
  ban.time = clock.Now();
  job.AddLoadedBan(ban);

  // The same tokens through the token stream, in the order the pool file has them.
  KivoStream out;
  out.SetBasePath(base);
  out.Header(344).Nl();
  out.Label(1354).Float(16.0f).Nl();
  out.Label(1819).Int(0).Nl();
  out.Label(1843).String(overrides[kPlatformPC].schemePath).Nlb();
  out.Label(1845).String(overrides[kPlatformMac].folderPath).Nlb();
  out.Header(327).Nl();
  out.Label(4007).String(job.Name()).Nlb();
  out.Label(1820).Path(job.ProjectPath()).Nlb();
  out.Label(1390).Path(job.Choreography()).Nlb();
  out.Label(1822).String("Camera").Nlb();
  out.Label(1848).String("").Nlb();
  out.Label(1840).Bool(false).Nl();
  job.RenderSettings().Write(out);
  job.OutputSettings().Write(out);
  // Writes one block per frame, leaving out the slave name line when the frame has none.
  const auto frameBlock = [&](const Frame& frame) {
    out.Header(323).Nl();
    out.Label(4007).String(frame.Name()).Nlb();
    if (!frame.SlaveName().empty()) out.Label(1825).String(frame.SlaveName()).Nlb();
    out.Label(1566).Int(frame.Number()).Nl();
    out.Label(1826).Int(frame.Reserved()).Nl();
    out.Label(1827).Float(frame.Percent()).Nl();
    out.Label(1828).Int(frame.StartTime()).Nl();
    out.Label(1829).Int(frame.EndTime()).Nl();
    out.EndHeader(323).Nl();
  };
  out.Header(343).Nl();
  // Pending and in-progress frames share one block, pending first. The completed frames get a
  // block of their own that opens with two integer values.
  for (const Frame& frame : job.Pending()) frameBlock(frame);
  for (const Frame& frame : job.InProgress()) frameBlock(frame);
  out.EndHeader(343).Nl();
  out.Header(305).Nl();
  out.Label(3800).Int(0).Nl();
  out.Label(1849).Int(0).Nl();
  for (const Frame& frame : job.Completed()) frameBlock(frame);
  out.EndHeader(305).Nl();
  out.Header(316).Nl();
  out.Label(4018).String("failed").Nlb();
  out.Label(1825).String("ghost").Nlb();
  out.Label(1566).Int(2).Nl();
  out.Label(1827).Float(0.125f).Nl();
  out.Label(1837).Int(error.time).Nl();
  out.Label(1839).Int(error.startTime).Nl();
  out.EndHeader(316).Nl();
  // The ban is written with the same labels as the error, the first two swapped. Its frame,
  // percent and start time are the zero defaults of the record.
  out.Header(298).Nl();
  out.Label(1825).String("ghost").Nlb();
  out.Label(4018).String("banned").Nlb();
  out.Label(1566).Int(0).Nl();
  out.Label(1827).Float(0.0f).Nl();
  out.Label(1837).Int(ban.time).Nl();
  out.Label(1839).Int(0).Nl();
  out.EndHeader(298).Nl();
  out.EndHeader(327).Nl();
  out.EndHeader(344).Nl();

  const std::string text = Write(pool, base);
  EXPECT_EQ(text, out.Data());
  // The line break in the job name comes out as a blank, and the choreography file is written
  // relative to the base path.
  EXPECT_NE(text.find("\nName=Two lines\n"), std::string::npos);
  EXPECT_NE(text.find("\nChoreographyFile=../take.cho\n"), std::string::npos);
}

TEST_F(PoolFile, APoolInEveryStateSurvivesSavingAndReopening) {
  std::shared_ptr<FakeConnection::State> state;
  OnLine(state, "node-1");
  SlaveRecord& known = *list.Find("node-1");
  const std::string root = folder.Path();

  CPoolDoc& pool = documents.New();
  pool.SetAutoJoin(true);
  PoolOptions overrides;
  overrides[kPlatformPC].overrideSlave = true;
  overrides[kPlatformPC].slavePath = "C:\\Zentara\\slave.exe";
  overrides[kPlatformPC].overrideFolders = true;
  overrides[kPlatformPC].folderPath = "plugins";
  overrides[kPlatformMac].overrideScheme = true;
  overrides[kPlatformMac].schemePath = root + "/schemes/mac.sch";
  overrides[kPlatformMac].slavePath = "/Applications/Zen/slave";  // off: not written
  pool.SetOverrides(overrides);

  Job& shot = AddJob(pool, "Shot", 7);
  shot.SetProjectPath(root + "/projects/shot.prj");
  shot.SetChoreography(root + "/projects/chor/take2.cho");
  shot.SetChoreographyIsFile(true);
  shot.SetCameraName("Camera 1");
  shot.SetCameraPath("Take2/Camera 1");
  shot.RenderSettings().SetBool(NewRenderSettings::kMultiPass, true);
  shot.OutputSettings().SetFilename(root + "/renders/shot.tga");
  // Completed by a known slave and by one nobody knows, two in progress, three pending.
  Render(shot, known, 30);
  Render(shot, ghost, 45);
  Frame* busy = shot.TakePendingHead(nullptr);
  shot.SetFrameSlave(*busy, &known);
  shot.SetFramePercent(*busy, 0.25f);
  clock.Advance(5);
  Frame* lost = shot.TakePendingHead(nullptr);
  shot.SetFrameSlave(*lost, &ghost);
  shot.SetFramePercent(*lost, 0.5f);
  // The sort settings of the completed list are part of the file.
  shot.Completed().SetSort(FrameCompleteContainer::kByRenderedTime, true);
  JobErrorRecord error;
  // Markup and an equals sign in a description must survive the round trip.
  error.description = "<b>Render failed</b> at x=1";
  error.slaveName = "node-1";
  error.frame = 3;
  error.percent = 0.25f;
  error.time = clock.Now();
  error.startTime = clock.Now() - 20;
  shot.AddLoadedError(error);
  JobErrorRecord bare;
  bare.description = "No frame";
  bare.slaveName = "ghost";
  bare.time = clock.Now();
  shot.AddLoadedError(bare);
  BanRecord ban;
  ban.description = "Slave exceeded crash limit for job.";
  ban.slaveName = "ghost";
  ban.frame = 4;
  ban.percent = 0.5f;
  ban.time = clock.Now();
  ban.startTime = clock.Now() - 5;
  shot.AddLoadedBan(ban);

  Job& chor = AddJob(pool, "Main", 2);
  chor.SetProjectPath(root + "/projects/shot.prj");
  // This choreography is given by name, not as a file.
  chor.SetChoreography("Main Choreography");
  std::optional<DisableJobChoice> noQuestion;
  chor.SetDisabled(true, noQuestion);
  // Render returns the completed frame, so its reserved value can be set after completion.
  Render(chor, known, 10)->SetReserved(7);
  Render(chor, known, 10);
  AddJob(pool, "Empty", 0);

  // The pool goes one folder down so that the files it names come out with ../.
  std::filesystem::create_directories(folder / "pools");
  const std::string path = folder / "pools/shots.rpl";
  ASSERT_TRUE(pool.Save(path));
  const std::string text = ReadFile(path);
  // The pool's own files relative to it, the choreography file too; override paths as typed.
  EXPECT_NE(text.find("\nProjectFile=../projects/shot.prj\n"), std::string::npos);
  EXPECT_NE(text.find("\nChoreographyFile=../projects/chor/take2.cho\n"), std::string::npos);
  EXPECT_NE(text.find("\nSlavePathPC=C:\\Zentara\\slave.exe\n"), std::string::npos);
  EXPECT_NE(text.find("\nFolderPathPC=plugins\n"), std::string::npos);
  EXPECT_NE(text.find("\nSchemePathMac=" + root + "/schemes/mac.sch\n"), std::string::npos);
  EXPECT_EQ(text.find("SlavePathMac"), std::string::npos);

  // Opening the saved file gives a titled, unmodified pool. The Mac slave path, never written,
  // reads back empty.
  CPoolDoc* reopened = documents.Open(path);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->PathName(), path);
  EXPECT_EQ(reopened->Title(), "shots.rpl");
  EXPECT_FALSE(reopened->IsModified());
  EXPECT_TRUE(reopened->AutoJoin());
  PoolOptions expectedOverrides = overrides;
  expectedOverrides[kPlatformMac].slavePath.clear();
  EXPECT_EQ(reopened->Overrides(), expectedOverrides);
  ASSERT_EQ(JobNames(*reopened), (std::vector<std::string>{"Shot", "Main", "Empty"}));

  const Job& back = *reopened->Jobs()[0];
  // Paths written relative come back absolute.
  EXPECT_EQ(back.ProjectPath(), root + "/projects/shot.prj");
  EXPECT_EQ(back.Choreography(), root + "/projects/chor/take2.cho");
  EXPECT_TRUE(back.ChoreographyIsFile());
  EXPECT_EQ(back.CameraName(), "Camera 1");
  EXPECT_EQ(back.CameraPath(), "Take2/Camera 1");
  EXPECT_FALSE(back.IsDisabled());
  EXPECT_TRUE(back.RenderSettings() == shot.RenderSettings());
  EXPECT_TRUE(back.OutputSettings() == shot.OutputSettings());
  EXPECT_EQ(back.OutputSettings().Filename(), root + "/renders/shot.tga");
  // The frames in progress are pending again, first, with their percent, start time and slave.
  EXPECT_EQ(Numbers(back.Pending()), (std::vector<std::uint32_t>{3, 4, 5, 6, 7}));
  EXPECT_TRUE(back.InProgress().Empty());
  const Frame& again = *back.Pending().Head();
  EXPECT_EQ(again.Percent(), 0.25f);
  EXPECT_EQ(again.StartTime(), busy->StartTime());
  // The slave name resolves to the slave list's record because one of that name is online.
  EXPECT_EQ(again.Slave(), &known);
  const Frame& unknown = *again.Next();
  EXPECT_EQ(unknown.Percent(), 0.5f);
  EXPECT_EQ(unknown.StartTime(), lost->StartTime());
  EXPECT_EQ(unknown.Slave(), nullptr);  // nobody of that name: no slave, the name stays
  EXPECT_EQ(unknown.SlaveName(), "ghost");
  // Frame 5 was never started, so its start time is 0.
  EXPECT_EQ(unknown.Next()->StartTime(), 0);
  EXPECT_EQ(Numbers(back.Completed()), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(back.Completed().Head()->Slave(), &known);
  EXPECT_EQ(back.Completed().Tail()->SlaveName(), "ghost");
  EXPECT_EQ(back.Completed().Tail()->EndTime(), shot.Completed().Tail()->EndTime());
  EXPECT_EQ(back.Completed().GetSortKey(), FrameCompleteContainer::kByRenderedTime);
  EXPECT_TRUE(back.Completed().SortAscending());
  EXPECT_EQ(back.Errors(), shot.Errors());
  EXPECT_EQ(back.Bans(), shot.Bans());

  // The disabled flag, a choreography given by name and a reserved value set after completion all
  // come back, and the empty job stays empty.
  const Job& main = *reopened->Jobs()[1];
  EXPECT_TRUE(main.IsDisabled());
  EXPECT_EQ(main.Choreography(), "Main Choreography");
  EXPECT_FALSE(main.ChoreographyIsFile());
  EXPECT_EQ(main.Completed().Head()->Reserved(), 7);
  EXPECT_EQ(main.Completed().Count(), 2u);
  EXPECT_EQ(reopened->Jobs()[2]->FrameCount(), 0u);

  // The reopened pool writes itself the same way once more; the unknown slave's name survives
  // the second save although no slave stands behind it any more.
  const std::string second = Write(*reopened, path);
  // Two writes of the reopened pool are compared, not the first file, because reading turned the
  // frames in progress into pending ones. ReadPool fills a fresh CPoolDoc, with path as the base
  // path.
  CPoolDoc third(poolContext);
  KivoStream in(second);
  in.SetBasePath(path);
  ASSERT_TRUE(ReadPool(in, third));
  EXPECT_EQ(Write(third, path), second);
  ASSERT_EQ(third.Jobs().size(), 3u);
  EXPECT_EQ(third.Jobs()[0]->Pending().Head()->Next()->SlaveName(), "ghost");
  EXPECT_EQ(third.Jobs()[0]->Completed().Tail()->SlaveName(), "ghost");
}

TEST_F(PoolFile, AnOverrideThatIsOffIsNotWrittenAndReadsBackOff) {
  // The default PC slave override is on, so the pool starts with it, and then the test turns it
  // off.
  PlatformPoolOptions& defaults = options.defaultPoolOptions[kPlatformPC];
  defaults.overrideSlave = true;
  defaults.slavePath = "/opt/zen/default-slave";
  CPoolDoc& pool = documents.New();
  ASSERT_TRUE(pool.PoolOptionsFor(kPlatformPC).overrideSlave);
  PoolOptions off = pool.Overrides();
  off[kPlatformPC].overrideSlave = false;
  pool.SetOverrides(off);
  ASSERT_TRUE(pool.Save(folder / "off.rpl"));
  // The path of an override that is off is not written. Reading gives off with an empty path, not
  // the default's.
  EXPECT_EQ(ReadFile(folder / "off.rpl").find("SlavePathPC"), std::string::npos);

  CPoolDoc* reopened = documents.Open(folder / "off.rpl");
  ASSERT_NE(reopened, nullptr);
  EXPECT_FALSE(reopened->PoolOptionsFor(kPlatformPC).overrideSlave);
  EXPECT_EQ(reopened->PoolOptionsFor(kPlatformPC).slavePath, "");
}

TEST_F(PoolFile, AFileWithAdditionsStillOpens) {
  // The reader skips what it does not know: a fractional version, unknown labels and numeric ids,
  // and unknown blocks at any level. That includes nested blocks of the same name, a stray <Frame>
  // inside one, and blocks inside frames, settings and errors. The known values around them are
  // still read, and no message is shown.
  const std::string path =
      WriteFile("newer.rpl",
                "<Pool>\n"
                "FileVersion=17.5\n"
                "AutoJoin=1\n"
                "Comment=written by a newer server\n"
                "#9999=5\n"
                "<Extension>\n<Extension>\nValue=1\n</Extension>\n<Frame>\n</Extension>\n"
                "<Job>\n"
                "Name=Shot\n"
                "Priority=3\n"
                "<Notes>\nText=<b>x</b>\n</Notes>\n"
                "<RenderOptions>\nMultiPass=TRUE\nHalo=1\n<Halo>\nSize=3\n</Halo>\n"
                "</RenderOptions>\n"
                "<PendingFrames>\n"
                "<Frame>\nFrameNumber=5\nColor=red\n<Thumbnail>\nData=abc\n</Thumbnail>\n</Frame>\n"
                "Extra=1\n"
                "</PendingFrames>\n"
                "<CompletedFrames>\nSortKey=2\nGrouping=4\n</CompletedFrames>\n"
                "<JobError>\nDescription=boom\nSeverity=3\n<Trace>\n</Trace>\n</JobError>\n"
                "</Job>\n"
                "</Pool>\n");
  CPoolDoc* pool = documents.Open(path);
  ASSERT_NE(pool, nullptr);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(pool->AutoJoin());
  ASSERT_EQ(JobNames(*pool), std::vector<std::string>{"Shot"});
  const Job& job = *pool->Jobs()[0];
  EXPECT_EQ(Numbers(job.Pending()), std::vector<std::uint32_t>{5});
  // SortKey=2 is read as it stands.
  EXPECT_EQ(job.Completed().GetSortKey(), 2);
  ASSERT_EQ(job.Errors().size(), 1u);
  EXPECT_EQ(job.Errors()[0].description, "boom");
  EXPECT_TRUE(job.RenderSettings().Bool(NewRenderSettings::kMultiPass));
}

// Damage outside any job refuses the whole file with one OK message. Damage inside the first job,
// Bad, drops that job or only the broken record, while Good still loads.
TEST_F(PoolFile, DamagedFilesFailWholeOrLoseOnlyTheBrokenJob) {
  CPoolDoc& source = documents.New();
  AddJob(source, "Bad", 2);
  AddJob(source, "Good", 2);
  const std::string valid = Write(source);
  // Both helpers act at the first occurrence of the text. For job parts that is inside Bad, which
  // is written first.
  const auto without = [&](const std::string& part) {
    std::string text = valid;
    text.erase(text.find(part), part.size());
    return text;
  };
  const auto with = [&](const std::string& before, const std::string& inserted) {
    std::string text = valid;
    text.insert(text.find(before), inserted);
    return text;
  };
  std::string deep;
  // 300000 opening tags that never close.
  for (int i = 0; i < 300000; ++i) deep += "<Deep>\n";

  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> jobs;  // empty: the file is refused
  };
  // Refused: a file cut short, one without </Pool>, empty or garbage text, one that starts with
  // another block, and deep nesting where the end should be. Bad alone is lost for an unclosed
  // frame list, job or frame, or a frame list opened inside it. Both jobs stay for deep nesting
  // before an end that does come, an unclosed block in a frame, error record or settings, and a
  // line of 3 << 20 characters.
  const std::vector<Case> cases = {
      {"the intact file", valid, {"Bad", "Good"}},
      {"truncated inside a job", valid.substr(0, valid.find("</PendingFrames>")), {}},
      {"no end of the pool", without("</Pool>\n"), {}},
      {"empty", "", {}},
      {"garbage", "\x01\x02\x03 not a pool\n\xff\xfe\n= = =\n<<>>\n", {}},
      {"another kind of file first", "<CompletedFrames>\n" + valid, {}},
      {"a job first", valid.substr(valid.find("<Job>")), {}},
      {"endless nesting in place of the end", without("</Pool>\n") + deep, {}},
      {"nesting that never ends before the end", with("</Pool>", deep), {"Bad", "Good"}},
      {"a frame list that never ends", without("</PendingFrames>\n"), {"Good"}},
      {"a job that never ends", without("</Job>\n"), {"Good"}},
      {"a frame that never ends", without("</Frame>\n"), {"Good"}},
      {"a frame inside a frame list of another job", with("</Job>", "<PendingFrames>\n<Frame>\n"), {"Good"}},
      {"nesting that never ends inside a frame", with("</Frame>", deep), {"Bad", "Good"}},
      {"an error record that never ends", with("</Job>", "<JobError>\nDescription=lost\n"), {"Bad", "Good"}},
      {"a settings block that never ends", without("</OutputOptions>\n"), {"Bad", "Good"}},
      {"a huge line", with("</Frame>", "Blob=" + std::string(3 << 20, 'x') + "\n"), {"Bad", "Good"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.messages.clear();
    const std::string path = WriteFile("damaged.rpl", c.text);
    CPoolDoc* pool = documents.Open(path);
    // An empty job list means refusal: no pool, and exactly one message naming the path.
    if (c.jobs.empty()) {
      EXPECT_EQ(pool, nullptr);
      ASSERT_EQ(prompts.messages.size(), 1u);
      EXPECT_EQ(prompts.messages[0].text, "Invalid Pool file [" + path + "].");
      EXPECT_EQ(prompts.messages[0].kind, kRequestOk);
      continue;
    }
    ASSERT_NE(pool, nullptr);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(JobNames(*pool), c.jobs);
    // Surviving jobs keep frames 1 and 2, and an unclosed error record leaves no error behind.
    for (const auto& job : pool->Jobs()) {
      EXPECT_EQ(Numbers(job->Pending()), (std::vector<std::uint32_t>{1, 2})) << job->Name();
      EXPECT_TRUE(job->Errors().empty());
    }
    // Each pool is closed before the next case rewrites the same file.
    documents.Close(*pool);
  }
}

TEST_F(PoolFile, FrameLinesReadAlikeInEverySpellingTheStreamAllows) {
  // Turns every LF into CR LF.
  const auto crlf = [](std::string text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  const std::string canonical =
      "<Frame>\nName=Frame 5\nSlaveName=node\nFrameNumber=5\nReserved=2\nPercentComplete=0.5\n"
      "StartTime=100\nEndTime=0\n</Frame>\n";
  // Each spelling must read like the canonical frame. The spellings use labels in any letter case,
  // CR LF ends, blanks and tabs around tags and values, plus signs and leading zeros, 5e-1 and .5
  // for 0.5, numeric ids in place of names, and bracket tags. Text after a value is ignored, so "5
  // 6" reads 5.
  const std::vector<std::pair<const char*, std::string>> spellings = {
      {"as written", canonical},
      {"other letter case",
       "<frame>\nslavename=node\nFRAMENUMBER=5\nreserved=2\npercentcomplete=0.5\nstarttime=100\n"
       "</FRAME>\n"},
      {"CR LF line ends", crlf(canonical)},
      {"blanks and tabs",
       "  <Frame>\n\tSlaveName=node\n  FrameNumber= 5\nReserved=2  \nPercentComplete=0.5\t\n"
       " StartTime=100\n\t</Frame>\n"},
      {"signs, zeros and ids",
       "<#323>\nSlaveName=node\n#1566=+0000000000000000000005\nReserved=+2\n#1827=5e-1\n"
       "StartTime=0100\n</#323>\n"},
      {"the older syntax",
       "[Frame]\nSlaveName=node\nFrameNumber=5\nReserved=2\nPercentComplete=.5\nStartTime=100\n"
       "[/Frame]\n"},
      {"values followed by more",
       "<Frame>\nSlaveName=node\nFrameNumber=5 6\nReserved=2 x\nPercentComplete=0.5 1\n"
       "StartTime=100 7\n</Frame>\n"},
  };
  for (const auto& [what, frame] : spellings) {
    SCOPED_TRACE(what);
    // The frame is written twice in one list, so the reader must also find the second frame after
    // the first one ends.
    const std::string path = WriteFile("spelling.rpl", "<Pool>\n<Job>\nName=Shot\n<PendingFrames>\n" + frame +
                                                           frame + "</PendingFrames>\n</Job>\n</Pool>\n");
    CPoolDoc* pool = documents.Open(path);
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->Jobs().size(), 1u);
    const Job& job = *pool->Jobs()[0];
    ASSERT_EQ(job.Pending().Count(), 2u);
    for (const Frame& read : job.Pending()) {
      EXPECT_EQ(read.Number(), 5u);
      EXPECT_EQ(read.SlaveName(), "node");
      EXPECT_EQ(read.Reserved(), 2);
      EXPECT_EQ(read.Percent(), 0.5f);
      EXPECT_EQ(read.StartTime(), 100);
    }
    documents.Close(*pool);
  }
}

TEST_F(PoolFile, AbsurdValuesAreIgnored) {
  const std::string path =
      WriteFile("absurd.rpl",
                "<Pool>\nAutoJoin=99999999999999999999\n<Job>\nName=Shot\n"
                "<PendingFrames>\n"
                "<Frame>\nFrameNumber=99999999999\nPercentComplete=nan\nStartTime=1e9\n</Frame>\n"
                "<Frame>\nFrameNumber=-1\nPercentComplete=7\nReserved=x\n</Frame>\n"
                "</PendingFrames>\n"
                "<CompletedFrames>\nSortKey=2147483648\nSortAscending=-5\n</CompletedFrames>\n"
                "</Job>\n</Pool>\n");
  CPoolDoc* pool = documents.Open(path);
  ASSERT_NE(pool, nullptr);
  // An AutoJoin value beyond any integer is ignored, and the flag stays off.
  EXPECT_FALSE(pool->AutoJoin());
  const Job& job = *pool->Jobs()[0];
  // Numbers that do not fit are left out; a 32-bit long that is negative wraps as it always did.
  EXPECT_EQ(Numbers(job.Pending()), (std::vector<std::uint32_t>{0, 4294967295u}));
  // NaN reads as 0, 7 is held at 1.0, and StartTime=1e9 leaves the start time at 0.
  EXPECT_EQ(job.Pending().Head()->Percent(), 0.0f);
  EXPECT_EQ(job.Pending().Head()->StartTime(), 0);
  EXPECT_EQ(job.Pending().Tail()->Percent(), 1.0f);
  // A SortKey one past the 32-bit signed limit falls back to kByNumber, and SortAscending=-5
  // leaves the order ascending.
  EXPECT_EQ(job.Completed().GetSortKey(), FrameCompleteContainer::kByNumber);
  EXPECT_TRUE(job.Completed().SortAscending());
}

TEST_F(PoolFile, AFileThatCannotBeReadFailsWithoutAMessage) {
  // A path that does not exist and a folder in place of a file both fail without the invalid-file
  // message and add no pool.
  EXPECT_EQ(documents.Open(folder / "missing.rpl"), nullptr);
  std::filesystem::create_directories(folder / "folder.rpl");
  EXPECT_EQ(documents.Open(folder / "folder.rpl"), nullptr);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(documents.Pools().empty());
}

}  // namespace
}  // namespace tessary::test
