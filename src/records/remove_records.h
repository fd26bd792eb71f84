#pragma once
// Removing the records a dialog's selected rows point at from the list that owns them.

#include <cstddef>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace tessary {

// Removes the elements of `list` that `chosen` points at, keeping the order of the others, and
// answers the removed ones in list order. Pointers to anything else (or twice to one record) are
// harmless. Pointers into `list` are invalid afterwards.
template <typename Record>
std::vector<Record> RemoveChosenRecords(std::vector<Record>& list, std::span<const Record* const> chosen) {
  std::vector<bool> remove(list.size(), false);
  const Record* first = list.data();
  const Record* end = first + list.size();
  for (const Record* record : chosen) {
    // std::less orders any two pointers, also those into other arrays.
    if (record != nullptr && !std::less<>()(record, first) && std::less<>()(record, end)) {
      remove[static_cast<std::size_t>(record - first)] = true;
    }
  }
  std::vector<Record> kept;
  std::vector<Record> removed;
  for (std::size_t index = 0; index < list.size(); ++index) {
    (remove[index] ? removed : kept).push_back(std::move(list[index]));
  }
  list = std::move(kept);
  return removed;
}

}  // namespace tessary
