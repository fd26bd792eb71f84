/*
 * Tests the plugin search-folder categories: the fixed list from FolderCategories, the joined text
 * form with ';' separators, and the round trip through the registry. StoreEditorRows only drops
 * empty rows, while joining folds neighbouring folders that are equal but for case. So the saved
 * text can hold fewer folders than the category held before saving, and loading returns that
 * shorter list.
 */
#include "records/plugin_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tessary {
namespace {

using Folders = std::vector<std::string>;

// The list is sorted by name, starts with no folders, and gives each category its own registry
// key, so no two categories share a stored value.
TEST(PluginFolders, TheCategoriesAreListedByNameWithTheirOwnKeys) {
  const std::vector<FolderCategory> categories = FolderCategories();
  ASSERT_FALSE(categories.empty());
  EXPECT_TRUE(std::is_sorted(categories.begin(), categories.end(),
                             [](const auto& a, const auto& b) { return a.name < b.name; }));
  std::set<std::string> keys;
  for (const FolderCategory& category : categories) {
    EXPECT_TRUE(category.folders.empty());
    EXPECT_TRUE(keys.insert(category.registryKey).second) << category.registryKey;
  }
  EXPECT_EQ(categories.front().name, "Actions");
  EXPECT_EQ(categories.front().registryKey, "Action Folders");
}

TEST(PluginFolders, JoiningWritesOnlyTheLaterOfTwoNeighboursEqualButForCase) {
  struct Case {
    Folders folders;
    const char* joined;
  };
  const Case cases[] = {
      {{}, ""},
      {{"/zen/maps"}, "/zen/maps"},
      {{"/zen/maps", "/ZEN/Maps", "/zen/sky"}, "/ZEN/Maps;/zen/sky"},
      {{"/a", "/A", "/a"}, "/a"},
      // Only neighbours fold; the same folder further on is written again.
      {{"/a", "/b", "/a"}, "/a;/b;/a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joined);
    EXPECT_EQ(JoinFolders(c.folders), c.joined);
  }
}

// Leading, trailing and doubled separators yield no empty entries, and a space inside a folder
// name is kept.
TEST(PluginFolders, SplittingPassesOverEmptyPieces) {
  EXPECT_EQ(SplitFolders(""), Folders{});
  EXPECT_EQ(SplitFolders(";/a;;/b c;"), (Folders{"/a", "/b c"}));
}

TEST(PluginFolders, StoredAndLoadedUnderEachCategorysKey) {
  MemoryRegistry registry;
  // With nothing stored, loading gives the same categories FolderCategories lists, each with an
  // empty folder list.
  std::vector<FolderCategory> categories = LoadFolderCategories(registry);
  ASSERT_EQ(categories, FolderCategories());  // nothing stored: no folders

  // The page's editor shows one empty row for a new folder; it is not stored.
  const Folders rows = {"/farm/maps", "", "/farm/Maps", "/farm/textures", ""};
  FolderCategory& images = *std::find_if(categories.begin(), categories.end(),
                                         [](const FolderCategory& c) { return c.name == "Images"; });
  // Both empty rows are dropped, but the two maps folders differing only in case both stay in the
  // category until saving folds them.
  StoreEditorRows(images, rows);
  EXPECT_EQ(images.folders, (Folders{"/farm/maps", "/farm/Maps", "/farm/textures"}));
  SaveFolderCategories(registry, categories);

  // Only the later spelling of the neighbouring pair is stored. A category with no folders is
  // written as an empty string rather than left absent, since the fallback "?" is not returned.
  EXPECT_EQ(registry.GetRegistryString(kSearchFoldersSection, "Image Folders", "?"),
            "/farm/Maps;/farm/textures");
  EXPECT_EQ(registry.GetRegistryString(kSearchFoldersSection, "Sound Folders", "?"), "");
  const std::vector<FolderCategory> loaded = LoadFolderCategories(registry);
  for (const FolderCategory& category : loaded) {
    const Folders expected = category.name == "Images" ? Folders{"/farm/Maps", "/farm/textures"} : Folders{};
    EXPECT_EQ(category.folders, expected) << category.name;
  }
}

}  // namespace
}  // namespace tessary
