/*
 * Builds the fixed list of search-folder categories, fills and stores each category's folders as a
 * single ";"-joined registry text, and turns the editor's rows into a category's folder list.
 * LoadFolderCategories reads through SplitFolders and SaveFolderCategories writes through
 * JoinFolders.
 */
#include "records/plugin_folders.h"

#include "support/strings.h"

namespace tessary {

std::vector<FolderCategory> FolderCategories() {
  return {
      {"Actions", "Action Folders", {}},     {"Images", "Image Folders", {}},
      {"Materials", "Material Folders", {}}, {"Models", "Model Folders", {}},
      {"Sounds", "Sound Folders", {}},
  };
}

std::vector<FolderCategory> LoadFolderCategories(const Registry& registry) {
  std::vector<FolderCategory> categories = FolderCategories();
  for (FolderCategory& category : categories) {
    category.folders =
        SplitFolders(registry.GetRegistryString(kSearchFoldersSection, category.registryKey, ""));
  }
  return categories;
}

void SaveFolderCategories(Registry& registry, std::span<const FolderCategory> categories) {
  for (const FolderCategory& category : categories) {
    registry.SetRegistryString(kSearchFoldersSection, category.registryKey, JoinFolders(category.folders));
  }
}

// Only neighbours are compared: {X, x, Y} gives "x;Y", while {X, Y, x} keeps all three.
std::string JoinFolders(std::span<const std::string> folders) {
  std::string joined;
  // Tracks whether anything has been written yet, since a skipped folder may be the first element.
  bool first = true;
  for (std::size_t index = 0; index < folders.size(); ++index) {
    const bool sameAsNext = index + 1 < folders.size() && EqualsNoCase(folders[index], folders[index + 1]);
    if (sameAsNext) continue;
    if (!first) joined += ';';
    joined += folders[index];
    first = false;
  }
  return joined;
}

std::vector<std::string> SplitFolders(std::string_view text) {
  std::vector<std::string> folders;
  for (std::string& piece : Split(text, ';')) {
    if (!piece.empty()) folders.push_back(std::move(piece));
  }
  return folders;
}

void StoreEditorRows(FolderCategory& category, std::span<const std::string> rows) {
  category.folders.clear();
  for (const std::string& row : rows) {
    // Rows are kept as typed; duplicates stay until JoinFolders drops neighbouring ones on save.
    if (!row.empty()) category.folders.push_back(row);
  }
}

}  // namespace tessary
