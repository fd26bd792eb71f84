#pragma once
// The File menu's list of recently used pool files, newest first, kept in the registry as a
// classic desktop program keeps it: section "Recent File List", keys "File1" to "File5".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/registry.h"

namespace tessary {

inline constexpr const char* kRecentFileSection = "Recent File List";

class RecentFileList {
 public:
  static constexpr std::size_t kDefaultCapacity = 5;

  explicit RecentFileList(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

  // Reads "File1" onwards; empty entries and repeats are passed over.
  void Load(const Registry& registry);
  // Writes every slot: the entries, then empty texts for the slots left over, so that an entry
  // removed since the last save does not come back.
  void Save(Registry& registry) const;

  // Puts `path` at the top; an entry already there moves up, and the oldest falls off the end.
  void Add(std::string_view path);
  void Remove(std::size_t index);
  void Remove(std::string_view path);

  const std::vector<std::string>& Entries() const { return entries_; }
  std::size_t Capacity() const { return capacity_; }

  // The menu text of entry `index`: "&1 path" for the first, with every "&" of the path doubled
  // so that it shows as itself.
  static std::string MenuText(std::size_t index, std::string_view path);

 private:
  std::size_t capacity_;
  std::vector<std::string> entries_;
};

}  // namespace tessary
