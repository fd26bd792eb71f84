#pragma once
// The search-folder categories of the "Folders" options page: for each kind of file that a
// project refers to, the folders where the job wizard also looks for it. The set is fixed; the
// page edits only each category's folders.
//
// Categories, as the page lists them (by name) with their registry keys:
//   "Actions"    "Action Folders"    action files (.act)
//   "Images"     "Image Folders"     image and movie files that materials, decals and
//                                    rotoscopes use
//   "Materials"  "Material Folders"  material files (.mat)
//   "Models"     "Model Folders"     model files (.mdl)
//   "Sounds"     "Sound Folders"     sound files (.wav)
// Each category's folders are one registry text in section "Search Folders", joined with ";"
// (so ";" cannot be part of a folder's name); empty pieces are passed over when read.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/registry.h"

namespace tessary {

inline constexpr const char* kSearchFoldersSection = "Search Folders";

struct FolderCategory {
  std::string name;
  std::string registryKey;
  std::vector<std::string> folders;

  bool operator==(const FolderCategory&) const = default;
};

// The categories without folders, sorted by name.
std::vector<FolderCategory> FolderCategories();
// The categories with their folders from the registry.
std::vector<FolderCategory> LoadFolderCategories(const Registry& registry);
// The page's OK: every category's folders, joined, under its key.
void SaveFolderCategories(Registry& registry, std::span<const FolderCategory> categories);

// ";"-joined; of two neighbouring folders that are equal without regard to letter case only the
// later one is written.
std::string JoinFolders(std::span<const std::string> folders);
// The pieces between ";", empty ones passed over.
std::vector<std::string> SplitFolders(std::string_view text);
// The folder editor's rows go into the category it showed: the rows that are not empty, in order.
void StoreEditorRows(FolderCategory& category, std::span<const std::string> rows);

}  // namespace tessary
