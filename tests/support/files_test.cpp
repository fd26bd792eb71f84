/*
 * Checks the file helpers against a real temporary folder: existence tests, folder creation and
 * removal, extension search, bounded reading and replacing a file's contents. Binary detection is
 * covered too, and so is a check that each path element matches the letter case on disk. The last
 * test covers MemoryRegistry, whose lookups ignore letter case and whose typed reads fall back on
 * bad numbers.
 */
#include "support/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/registry.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart, and the folder is cleared first in case an earlier
    // run left it behind.
    folder_ = fs::temp_directory_path() / ("tessary-files-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }

  fs::path folder_;
};

TEST_F(FilesTest, ExistenceAndFolders) {
  Write("a.pre", "x");
  EXPECT_TRUE(FileExists(Path("a.pre")));
  EXPECT_FALSE(FileExists(folder_.string()));
  EXPECT_TRUE(DirExists(folder_.string()));
  EXPECT_TRUE(MakeDirPath(Path("x/y/z")));
  EXPECT_TRUE(DirExists(Path("x/y/z")));
  EXPECT_TRUE(Remove(Path("a.pre")));
  EXPECT_FALSE(FileExists(Path("a.pre")));
  // Removing a file that is already gone counts as success, while a folder is refused.
  EXPECT_TRUE(Remove(Path("a.pre")));  // already gone
  EXPECT_FALSE(Remove(Path("x")));     // folders are not removed
}

TEST_F(FilesTest, FindFilesWithExtensionMatchesAnyCase) {
  for (const char* name : {"b.pre", "a.PRE", "c.prex", "d.tmp", "pre"}) Write(name, "x");
  fs::create_directories(Path("folder.pre"));
  // Only regular files whose extension is exactly pre, in any case, are found, sorted by name;
  // folder.pre, c.prex and the dotless pre are left out, and a missing folder gives an empty list.
  const std::vector<std::string> found = FindFilesWithExtension(folder_.string(), "pre");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], Path("a.PRE"));
  EXPECT_EQ(found[1], Path("b.pre"));
  EXPECT_TRUE(FindFilesWithExtension(Path("missing"), "pre").empty());
}

TEST_F(FilesTest, ReadsOnlyRegularFilesWithinTheLimit) {
  Write("f.txt", "0123456789");
  std::string contents;
  EXPECT_TRUE(ReadFileContents(Path("f.txt"), contents, 100));
  EXPECT_EQ(contents, "0123456789");
  // Over the limit the read fails unless truncating is allowed, which keeps the first five bytes.
  EXPECT_FALSE(ReadFileContents(Path("f.txt"), contents, 5));
  EXPECT_TRUE(ReadFileContents(Path("f.txt"), contents, 5, /*allowTruncate=*/true));
  EXPECT_EQ(contents, "01234");
  // A FIFO would block a reader forever; it is refused at once.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(ReadFileContents(Path("fifo"), contents, 100));
  EXPECT_FALSE(ReadFileContents(folder_.string(), contents, 100));
}

TEST_F(FilesTest, ReplaceKeepsTheOldFileWhenItCannotWrite) {
  Write("pool.rpl", "old");
  ASSERT_TRUE(ReplaceFileContents(Path("pool.rpl"), "new"));
  std::string contents;
  ASSERT_TRUE(ReadFileContents(Path("pool.rpl"), contents, 100));
  EXPECT_EQ(contents, "new");
  // A read-only folder: the save fails and the old file stays whole.
  if (::geteuid() != 0) {
    // Root ignores folder permissions, so the read-only case runs only for other users.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(ReplaceFileContents(Path("pool.rpl"), "newer"));
    // Permissions are restored before the read, and also so that TearDown can remove the folder.
    fs::permissions(folder_, fs::perms::owner_all);
    ASSERT_TRUE(ReadFileContents(Path("pool.rpl"), contents, 100));
    EXPECT_EQ(contents, "new");
  }
  // The target is a folder: nothing is replaced and no temporary file is left.
  fs::create_directories(Path("dir.rpl/inner"));
  EXPECT_FALSE(ReplaceFileContents(Path("dir.rpl"), "x"));
  EXPECT_TRUE(DirExists(Path("dir.rpl/inner")));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++entries;
  // Only pool.rpl and dir.rpl remain.
  EXPECT_EQ(entries, 2);
}

TEST_F(FilesTest, BinaryDetectionLooksAtTheFirst4KiB) {
  EXPECT_FALSE(IsBinary("<Chor>\nName=x\n"));
  EXPECT_TRUE(IsBinary(std::string("ab\0cd", 5)));
  std::string late(5000, 'a');
  late[4500] = '\0';
  // The NUL at 4500 lies past the first 4096 bytes, so it goes unseen.
  EXPECT_FALSE(IsBinary(late));
}

TEST_F(FilesTest, CaseOfEveryPathElementMustMatch) {
  fs::create_directories(Path("Shots/Sh010"));
  Write("Shots/Sh010/Scene.prj", "x");
  EXPECT_TRUE(SVNCheckURLCase(Path("Shots/Sh010/Scene.prj")));
  EXPECT_FALSE(SVNCheckURLCase(Path("shots/Sh010/Scene.prj")));
  EXPECT_FALSE(SVNCheckURLCase(Path("Shots/Sh010/scene.prj")));
  EXPECT_FALSE(SVNCheckURLCase(Path("Shots/Sh010/Missing.prj")));
  // A relative path is refused as well.
  EXPECT_FALSE(SVNCheckURLCase("relative/Scene.prj"));
}

TEST(MemoryRegistry, SectionsAndKeysIgnoreLetterCase) {
  MemoryRegistry registry;
  registry.SetRegistryString("Options", "Port Number", "49200");
  EXPECT_EQ(registry.GetRegistryString("OPTIONS", "port number", "x"), "49200");
  EXPECT_EQ(registry.GetRegistryValue("options", "Port Number", 1), 49200);
  EXPECT_EQ(registry.GetRegistryString("Options", "Missing", "fallback"), "fallback");
  registry.SetRegistryValue("Options", "Ratio", 0.25);
  EXPECT_EQ(registry.GetRegistryValue("Options", "Ratio", 1.0), 0.25);
  // Unreadable or out-of-range numbers give the fallback.
  registry.SetRegistryString("Options", "Bad", "12abc");
  EXPECT_EQ(registry.GetRegistryValue("Options", "Bad", 7), 7);
  registry.SetRegistryString("Options", "Huge", "99999999999");
  // 99999999999 does not fit the int fallback's type and gives 7, while a long long fallback reads
  // it whole; the fallback's type sets the type that is read.
  EXPECT_EQ(registry.GetRegistryValue("Options", "Huge", 7), 7);
  EXPECT_EQ(registry.GetRegistryValue("Options", "Huge", 7LL), 99999999999LL);
  registry.SetRegistryString("Options", "NaN", "nan");
  EXPECT_EQ(registry.GetRegistryValue("Options", "NaN", 2.5), 2.5);
}

}  // namespace
}  // namespace tessary
