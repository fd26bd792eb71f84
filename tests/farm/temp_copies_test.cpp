// Temporary copies of modified pools: the private folder, the three-minute copy, the restore at
// start-up, and their removal when the server closes.

#include "farm/temp_copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#if __has_include(<unistd.h>)
#include <sys/stat.h>
#include <unistd.h>
// Marks a build that has the POSIX calls, so the permission test, which needs lstat, chmod, chown
// and geteuid, is compiled only there.
#define TESSARY_TEST_POSIX 1
#endif

#include "pool_test_support.h"
#include "support/string_table.h"
#include "support/strings.h"

namespace tessary::test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so the texts the tests compare keep their bytes exactly as
// written.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Adds to the pool fixture a scratch folder, a TempCopies whose user folder is its "user"
// subfolder, and a second set of pools with titles of its own that plays the server's next run, so
// a restored untitled pool is numbered afresh.
class TempCopy : public PoolFixture {
 protected:
  // Makes the job through the pool's own factory, appends it and gives it frames 1 to frames (3
  // gives 1, 2, 3); marking the pool modified last is what makes Update copy it.
  Job& AddJob(CPoolDoc& pool, const std::string& name, const std::string& project, std::uint32_t frames) {
    std::unique_ptr<Job> made = pool.MakeJob();
    made->SetName(name);
    made->SetProjectPath(project);
    Job& job = pool.AppendLoadedJob(std::move(made));
    for (std::uint32_t number = 1; number <= frames; ++number) job.AddFrame(number, false);
    pool.SetModified();
    return job;
  }

  static std::vector<std::string> JobNames(const CPoolDoc& pool) {
    std::vector<std::string> names;
    for (const auto& job : pool.Jobs()) names.push_back(job->Name());
    return names;
  }

  ScratchFolder folder;
  TempCopies copies{folder / "user"};
  // The next run of the server, after a crash: its own pools and untitled numbers.
  PoolTitles nextTitles;
  PoolContext nextContext{farm, options, log, nextTitles, &list};
  PoolDocuments nextRun{nextContext};
};

#ifdef TESSARY_TEST_POSIX
// lstat reads a symbolic link itself rather than its target; the mask keeps the permission bits
// with setuid, setgid and sticky, and a failed call yields 0, which differs from the expected
// 0700.
mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

TEST_F(TempCopy, TheFolderIsPrivateToTheUser) {
  ASSERT_TRUE(copies.PrepareFolder());
  // The copies live in a DurezaVuvodo folder inside the user folder, and both folders end with
  // owner-only access.
  EXPECT_EQ(copies.Folder(), folder / "user/DurezaVuvodo");
  EXPECT_EQ(ModeOf(folder / "user"), 0700u);
  EXPECT_EQ(ModeOf(copies.Folder()), 0700u);
  // A folder of the user's own that others may enter is narrowed before use.
  ::chmod(copies.Folder().c_str(), 0777);
  ASSERT_TRUE(copies.PrepareFolder());
  EXPECT_EQ(ModeOf(copies.Folder()), 0700u);

  // A link, a file or another user's folder is never used: nothing is written through it.
  fs::create_directories(folder / "elsewhere/DurezaVuvodo");
  // The link leads to a folder that already holds a DurezaVuvodo folder, so a writer that followed
  // it would find somewhere to write; the emptiness check at the end shows none did.
  fs::create_directory_symlink(folder / "elsewhere", folder / "link");
  std::ofstream(folder / "file") << "x";
  std::vector<std::string> refused = {folder / "link", folder / "file"};
  // Handing a folder to another owner needs root, so that case is added only when the effective
  // user id is 0.
  if (::geteuid() == 0) {
    fs::create_directories(folder / "theirs");
    ASSERT_EQ(::chown((folder / "theirs").c_str(), 65534, 65534), 0);
    refused.push_back(folder / "theirs");
  }
  CPoolDoc& pool = documents.New();
  pool.SetModified();
  for (const std::string& userFolder : refused) {
    SCOPED_TRACE(userFolder);
    // Each entry point refuses every such folder: PrepareFolder reports string 7141 formatted with
    // the folder, Update fails, WriteCopy returns an empty string and no copy is listed.
    const TempCopies unsafe(userFolder);
    std::string problem;
    EXPECT_FALSE(unsafe.PrepareFolder(&problem));
    EXPECT_EQ(problem, Strings().Format(7141, userFolder));
    EXPECT_FALSE(unsafe.Update(documents));
    EXPECT_EQ(unsafe.WriteCopy(pool), "");
    EXPECT_TRUE(unsafe.Copies().empty());
  }
  EXPECT_TRUE(fs::is_empty(folder / "elsewhere/DurezaVuvodo"));
}
#endif

TEST_F(TempCopy, ModifiedPoolsAreCopiedAndOlderCopiesGo) {
  // Three pools: one untitled and modified, one saved and then modified, one untouched; only the
  // first two are copied.
  CPoolDoc& untitled = documents.New();
  AddJob(untitled, "Draft", folder / "a.prj", 2);
  CPoolDoc& saved = documents.New();
  ASSERT_TRUE(saved.Save(folder / "saved.rpl"));
  AddJob(saved, "Added", folder / "b.prj", 1);
  documents.New();  // not modified: no copy

  ASSERT_TRUE(copies.Update(documents));
  const std::vector<std::string> first = copies.Copies();
  ASSERT_EQ(first.size(), 2u);
  std::vector<std::string> heads;
  for (const std::string& path : first) {
    // Each copy is named KVO, then one to four upper-case hex digits, then .tmp.
    EXPECT_TRUE(std::regex_match(GetNameOnly(path), std::regex("KVO[0-9A-F]{1,4}\\.tmp"))) << path;
    const std::string text = ReadFile(path);
    // The head is everything before the pool block: the line TEMPPOOL, then the pool's own path,
    // or NOTSAVED for a pool never saved.
    heads.push_back(text.substr(0, text.find("<Pool>\n")));
  }
  std::sort(heads.begin(), heads.end());
  EXPECT_EQ(heads,
            (std::vector<std::string>{"TEMPPOOL\n" + folder / "saved.rpl" + "\n", "TEMPPOOL\nNOTSAVED\n"}));

  // The next copy replaces them.
  ASSERT_TRUE(copies.Update(documents));
  const std::vector<std::string> second = copies.Copies();
  ASSERT_EQ(second.size(), 2u);
  // No path of the first round survives the second: the update writes new files and removes the
  // old ones.
  for (const std::string& path : first) EXPECT_EQ(std::count(second.begin(), second.end(), path), 0) << path;

  // Once no pool is modified the copies go.
  untitled.SetModifiedFlag(false);
  saved.SetModifiedFlag(false);
  ASSERT_TRUE(copies.Update(documents));
  EXPECT_TRUE(copies.Copies().empty());
}

TEST_F(TempCopy, NeverSavedAndSavedPoolsAreRestoredModified) {
  const std::string root = folder.Path();
  CPoolDoc& draft = documents.New();
  Job& job = AddJob(draft, "Draft", root + "/projects/a.prj", 3);
  // Completing the pending head leaves frames 2 and 3 pending and frame 1 completed, the counts
  // the restored job must show.
  job.CompleteFrame(*job.TakePendingHead(nullptr));
  CPoolDoc& shots = documents.New();
  fs::create_directories(root + "/pools");
  ASSERT_TRUE(shots.Save(root + "/pools/shots.rpl"));
  AddJob(shots, "Added", root + "/projects/b.prj", 1);
  ASSERT_TRUE(copies.Update(documents));
  const std::vector<std::string> old = copies.Copies();

  // The server went down with both pools unsaved; the next run restores them.
  prompts.answers = {kAnswerYes};
  // Restore asks one yes-or-no question, string 247, for both copies together, and the queued yes
  // accepts it.
  const std::vector<CPoolDoc*> restored = copies.Restore(nextRun, prompts);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, Strings().Get(247));
  EXPECT_EQ(prompts.messages[0].kind, kRequestYesNo);
  ASSERT_EQ(restored.size(), 2u);
  ASSERT_EQ(nextRun.Pools().size(), 2u);
  // Restored pools are told apart by path; the pool never saved has an empty path.
  const auto byPath = [&](const std::string& path) {
    const auto found = std::find_if(restored.begin(), restored.end(),
                                    [&](const CPoolDoc* pool) { return pool->PathName() == path; });
    return found != restored.end() ? *found : nullptr;
  };

  CPoolDoc* untitled = byPath("");
  ASSERT_NE(untitled, nullptr);
  // nextTitles keeps its own numbering, so the restored untitled pool is the first of the next
  // run.
  EXPECT_EQ(untitled->Title(), "Pool1");
  EXPECT_TRUE(untitled->IsModified());
  ASSERT_EQ(JobNames(*untitled), std::vector<std::string>{"Draft"});
  EXPECT_EQ(untitled->Jobs()[0]->ProjectPath(), root + "/projects/a.prj");
  EXPECT_EQ(untitled->Jobs()[0]->Pending().Count(), 2u);
  EXPECT_EQ(untitled->Jobs()[0]->Completed().Count(), 1u);

  CPoolDoc* titled = byPath(root + "/pools/shots.rpl");
  ASSERT_NE(titled, nullptr);
  EXPECT_EQ(titled->Title(), "shots.rpl");
  EXPECT_TRUE(titled->IsModified());
  ASSERT_EQ(JobNames(*titled), std::vector<std::string>{"Added"});
  EXPECT_EQ(titled->Jobs()[0]->ProjectPath(), root + "/projects/b.prj");

  // Fresh copies of the restored pools stand in for the old ones at once.
  const std::vector<std::string> fresh = copies.Copies();
  EXPECT_EQ(fresh.size(), 2u);
  for (const std::string& path : old) EXPECT_EQ(std::count(fresh.begin(), fresh.end(), path), 0) << path;

  // Saving the restored pool writes to its own file.
  ASSERT_TRUE(titled->Save(titled->PathName()));
  EXPECT_NE(ReadFile(root + "/pools/shots.rpl").find("\nName=Added\n"), std::string::npos);
  EXPECT_FALSE(titled->IsModified());
}

TEST_F(TempCopy, DecliningTheRestoreRemovesTheCopiesAllTheSame) {
  AddJob(documents.New(), "Draft", folder / "a.prj", 1);
  ASSERT_TRUE(copies.Update(documents));
  ASSERT_EQ(copies.Copies().size(), 1u);
  prompts.answers = {kAnswerNo};
  // Declining opens no pool but still removes the copies; the second Restore then finds none and
  // asks nothing, so one message remains.
  EXPECT_TRUE(copies.Restore(nextRun, prompts).empty());
  EXPECT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(nextRun.Pools().empty());
  EXPECT_TRUE(copies.Copies().empty());
  // Without copies nothing is asked.
  EXPECT_TRUE(copies.Restore(nextRun, prompts).empty());
  EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(TempCopy, ACopyThatCannotBeRestoredIsKeptAside) {
  AddJob(documents.New(), "Draft", folder / "a.prj", 1);
  ASSERT_TRUE(copies.Update(documents));
  // A cut-off copy is planted beside the real one: its head is right, but its pool block never
  // closes.
  const std::string broken = copies.Folder() + "/KVO1.tmp";
  const std::string brokenText = "TEMPPOOL\nNOTSAVED\n<Pool>\n<Job>\nName=cut off";
  std::ofstream(broken, std::ios::binary) << brokenText;

  prompts.answers = {kAnswerYes};
  const std::vector<CPoolDoc*> restored = copies.Restore(nextRun, prompts);
  EXPECT_EQ(restored.size(), 1u);
  // The unreadable copy is renamed to the same name with .rpl; the second message, string 7140,
  // names both paths, and the bytes stay unchanged.
  const std::string kept = copies.Folder() + "/KVO1.rpl";
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1].text, Strings().Format(7140, broken, kept));
  EXPECT_FALSE(fs::exists(broken));
  EXPECT_EQ(ReadFile(kept), brokenText);
  // Only the fresh copy of the restored pool counts as a copy; clean-ups leave the kept one alone.
  EXPECT_EQ(copies.Copies().size(), 1u);
  copies.RemoveCopies();
  EXPECT_TRUE(copies.Copies().empty());
  EXPECT_TRUE(fs::exists(kept));
}

TEST_F(TempCopy, CopiesAreRemovedOnlyOnceEveryPoolHasClosed) {
  CPoolDoc& first = documents.New();
  AddJob(first, "A", folder / "a.prj", 1);
  CPoolDoc& second = documents.New();
  second.SetModified();
  ASSERT_TRUE(copies.Update(documents));
  ASSERT_EQ(copies.Copies().size(), 2u);

  // The person cancels the question about the second pool: nothing closes, every copy stays.
  std::vector<std::string> asked;
  // The callback is asked about each pool, in order, before any pool closes; returning false for
  // the second cancels the whole close, so even the first pool stays open.
  EXPECT_FALSE(documents.CloseAll(
      [&](CPoolDoc& pool) {
        asked.push_back(pool.Title());
        return &pool != &second;
      },
      &copies));
  EXPECT_EQ(asked, (std::vector<std::string>{"Pool1", "Pool2"}));
  EXPECT_EQ(documents.Pools().size(), 2u);
  EXPECT_EQ(copies.Copies().size(), 2u);

  // Every pool may close: the pools close while the copies are still there, then the copies go.
  struct Watch : FarmObserver {
    // Watch records how many copies exist each time a job is destroyed, which happens while the
    // pools are closing.
    const TempCopies* copies = nullptr;
    std::vector<std::size_t> copiesWhileClosing;
    void JobDestroying(const Job&) override { copiesWhileClosing.push_back(copies->Copies().size()); }
  } watch;
  watch.copies = &copies;
  farm.Observers().Add(&watch);
  EXPECT_TRUE(documents.CloseAll([](CPoolDoc&) { return true; }, &copies));
  farm.Observers().Remove(&watch);
  // There is one entry because only the first pool has a job; its value 2 shows the copies were
  // still there while it closed and went only afterwards.
  EXPECT_EQ(watch.copiesWhileClosing, std::vector<std::size_t>{2});
  EXPECT_TRUE(documents.Pools().empty());
  EXPECT_TRUE(copies.Copies().empty());
}

}  // namespace
}  // namespace tessary::test
