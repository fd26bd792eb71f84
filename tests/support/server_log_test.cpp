/*
 * Checks FileServerLog against a ManualClock. Begin replaces any earlier file contents with the
 * clock's date and a version line. Each WriteLog then adds one entry, prefixed with "---" and
 * ending in a single newline whether or not the text brought one. TZ is forced to UTC first so the
 * written date does not depend on the machine.
 */
#include "support/server_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "support/files.h"

namespace tessary {
namespace {

TEST(ServerLog, StartsAnewWithDateAndVersionThenOneEntryALine) {
  setenv("TZ", "UTC", 1);
  tzset();
  const auto folder = std::filesystem::temp_directory_path() / "tessary-log-test";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "tessary.log").string();
  // Stale contents that Begin must discard.
  ReplaceFileContents(path, "an old log\n");
  ManualClock clock(1765000000);  // Sat Dec  6 05:46:40 2025 UTC
  FileServerLog log(path, clock);
  log.Begin("Tessary 16.0b 64bit");
  log.WriteLog("Job:Hero Slave:node-1 Frame:12 Time: 0:00:42\n");
  // This text has no trailing newline, yet the expected file shows one; the entry above, which
  // ends in \n, does not get a second one.
  log.WriteLog("Only one instance allowed");
  std::string contents;
  ASSERT_TRUE(ReadFileContents(path, contents, 1 << 20));
  EXPECT_EQ(contents,
            "Sat Dec  6 05:46:40 2025\n"
            "---Tessary 16.0b 64bit\n"
            "---Job:Hero Slave:node-1 Frame:12 Time: 0:00:42\n"
            "---Only one instance allowed\n");
  // A log that cannot be written loses the entry and nothing else happens.
  FileServerLog lost((folder / "missing" / "tessary.log").string(), clock);
  lost.WriteLog("gone");
  // The missing folder is not created by the failed write.
  EXPECT_FALSE(FileExists((folder / "missing" / "tessary.log").string()));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tessary
