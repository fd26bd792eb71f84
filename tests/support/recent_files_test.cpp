/*
 * Checks RecentFileList: the order Add keeps, removal by index or by path, the cap of five
 * entries, the round trip through a MemoryRegistry under a "Recent File List" section with keys
 * File1 onward, and the menu label MenuText builds. Each test builds its own list and registry, so
 * the tests share no state.
 */
#include "support/recent_files.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

using Paths = std::vector<std::string>;

TEST(RecentFileListTest, NewestFirstMovedUpWhenUsedAgainAndCappedAtFive) {
  RecentFileList list;
  for (const char* path : {"/a.rpl", "/b.rpl", "/c.rpl"}) list.Add(path);
  EXPECT_EQ(list.Entries(), (Paths{"/c.rpl", "/b.rpl", "/a.rpl"}));

  list.Add("/a.rpl");  // opened again: to the top, not twice
  EXPECT_EQ(list.Entries(), (Paths{"/a.rpl", "/c.rpl", "/b.rpl"}));

  for (const char* path : {"/d.rpl", "/e.rpl", "/f.rpl"}) list.Add(path);
  // After the reorder the list is a, c, b; adding d, e and f gives f, e, d, a, c, b, and the cap
  // of five drops /b.rpl, the oldest.
  EXPECT_EQ(list.Entries(), (Paths{"/f.rpl", "/e.rpl", "/d.rpl", "/a.rpl", "/c.rpl"}));

  // Index 1 is /e.rpl at this point; /c.rpl then goes by its path, which leaves f, d and a.
  list.Remove(1);
  list.Remove(std::string_view("/c.rpl"));
  list.Remove(7);  // no such entry
  EXPECT_EQ(list.Entries(), (Paths{"/f.rpl", "/d.rpl", "/a.rpl"}));
}

TEST(RecentFileListTest, KeptUnderFileOneToFiveAndRemovedEntriesStayGone) {
  MemoryRegistry registry;
  RecentFileList list;
  for (const char* path : {"/a.rpl", "/b.rpl", "/c.rpl"}) list.Add(path);
  list.Save(registry);
  // Slot numbers start at 1 for the newest entry. The "?" default would come back only if the key
  // were absent.
  EXPECT_EQ(registry.GetRegistryString("Recent File List", "File1", "?"), "/c.rpl");
  EXPECT_EQ(registry.GetRegistryString("Recent File List", "File3", "?"), "/a.rpl");

  list.Remove(0);
  list.Save(registry);
  RecentFileList reloaded;
  reloaded.Load(registry);
  // Reloading into a fresh list shows that the saved slots hold only the two remaining paths,
  // newest first.
  EXPECT_EQ(reloaded.Entries(), (Paths{"/b.rpl", "/a.rpl"}));
}

TEST(RecentFileListTest, LoadPassesOverGapsRepeatsAndSlotsBeyondTheCap) {
  MemoryRegistry registry;
  // The section and key are written here in lower case and are still read, so Load matches
  // registry names without regard to letter case.
  registry.SetRegistryString("recent file list", "file1", "/a.rpl");
  registry.SetRegistryString("Recent File List", "File2", "");
  registry.SetRegistryString("Recent File List", "File3", "/b.rpl");
  registry.SetRegistryString("Recent File List", "File4", "/a.rpl");
  registry.SetRegistryString("Recent File List", "File6", "/beyond.rpl");
  RecentFileList list;
  list.Load(registry);
  // The empty File2 and the missing File5 are passed over. File4 repeats /a.rpl and is dropped.
  // File6 lies past the five slots and is not read.
  EXPECT_EQ(list.Entries(), (Paths{"/a.rpl", "/b.rpl"}));
}

TEST(RecentFileListTest, MenuTextNumbersFromOneAndKeepsAmpersands) {
  EXPECT_EQ(RecentFileList::MenuText(0, "/pools/a.rpl"), "&1 /pools/a.rpl");
  // The index is zero-based and is shown plus one. A literal & in the path is doubled so that the
  // menu shows it as text.
  EXPECT_EQ(RecentFileList::MenuText(4, "/R&D/b.rpl"), "&5 /R&&D/b.rpl");
}

}  // namespace
}  // namespace tessary
