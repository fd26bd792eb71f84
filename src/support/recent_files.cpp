/*
 * Keeps the recent-file entries in memory, newest first, and copies them to and from a Registry
 * slot by slot. Add and the two Removes keep the entries unique and no longer than the capacity;
 * Load rebuilds the list from scratch and Save overwrites every slot.
 */
#include "support/recent_files.h"

#include <algorithm>

namespace tessary {

namespace {
// Keys count from one: slot 0 is "File1", slot 4 is "File5".
std::string SlotKey(std::size_t index) { return "File" + std::to_string(index + 1); }
}  // namespace

void RecentFileList::Load(const Registry& registry) {
  entries_.clear();
  for (std::size_t slot = 0; slot < capacity_; ++slot) {
    const std::string path = registry.GetRegistryString(kRecentFileSection, SlotKey(slot), "");
    // A blank slot does not end the read, so an empty "File1" with a set "File2" still loads one
    // entry.
    if (path.empty() || std::find(entries_.begin(), entries_.end(), path) != entries_.end()) continue;
    entries_.push_back(path);
  }
}

void RecentFileList::Save(Registry& registry) const {
  for (std::size_t slot = 0; slot < capacity_; ++slot) {
    registry.SetRegistryString(kRecentFileSection, SlotKey(slot),
                               slot < entries_.size() ? entries_[slot] : "");
  }
}

void RecentFileList::Add(std::string_view path) {
  if (path.empty() || capacity_ == 0) return;
  // Removing first makes a path that is already listed move to the top instead of appearing twice.
  Remove(path);
  entries_.insert(entries_.begin(), std::string(path));
  // With capacity 5 and five entries, a new path makes six, and the oldest one at the end is cut
  // off.
  if (entries_.size() > capacity_) entries_.resize(capacity_);
}

void RecentFileList::Remove(std::size_t index) {
  if (index < entries_.size()) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

void RecentFileList::Remove(std::string_view path) { std::erase(entries_, path); }

// Example: index 0 and "R&D.rpl" give "&1 R&&D.rpl".
std::string RecentFileList::MenuText(std::size_t index, std::string_view path) {
  std::string text = "&" + std::to_string(index + 1) + " ";
  for (char c : path) {
    if (c == '&') text += '&';
    text += c;
  }
  return text;
}

}  // namespace tessary
