/*
 * Implements the linked frame lists and the completed list's sort state. InsertAfter and Unlink
 * keep head, tail and count in step with each frame's links and stamp the list kind on each frame.
 * The completed list stays in completion order. Views get the sorted order from SortedFrames for a
 * full redraw, or from SortedPlace for one new frame.
 */
#include "farm/frame_container.h"

#include <algorithm>

#include "farm/job.h"
#include "farm/tree_items.h"
#include "support/string_table.h"

namespace tessary {

namespace {

int NameIdOf(FrameListKind kind) {
  switch (kind) {
    case FrameListKind::Pending:
      return 136;
    case FrameListKind::InProgress:
      return 139;
    default:
      return 137;
  }
}

template <typename T>
int ThreeWay(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

FrameContainer::~FrameContainer() {
  while (head_ != nullptr) {
    Frame* frame = head_;
    // Next is read before the delete, because the frame's links go with it.
    head_ = frame->next_;
    delete frame;
  }
}

std::string FrameContainer::Name() const { return Strings().Get(NameIdOf(kind_)); }

std::string FrameContainer::ColumnText(int column) const {
  if (column == 0) return Name();
  if (column == 1) return std::to_string(count_) + " " + Strings().Get(208);
  return {};
}

void FrameContainer::InsertAfter(Frame* after, Frame* frame) {
  frame->prev_ = after;
  // With no `after`, the frame becomes the head and the old head follows it. In an empty list next
  // stays null, so the frame is also the tail.
  frame->next_ = after != nullptr ? after->next_ : head_;
  if (frame->next_ != nullptr) {
    frame->next_->prev_ = frame;
  } else {
    tail_ = frame;
  }
  if (after != nullptr) {
    after->next_ = frame;
  } else {
    head_ = frame;
  }
  frame->list_ = kind_;
  ++count_;
}

void FrameContainer::Unlink(Frame& frame) {
  if (frame.prev_ != nullptr) {
    frame.prev_->next_ = frame.next_;
  } else {
    head_ = frame.next_;
  }
  if (frame.next_ != nullptr) {
    frame.next_->prev_ = frame.prev_;
  } else {
    tail_ = frame.prev_;
  }
  // Cleared so that an unlinked frame carries no stale neighbours into the list that takes it
  // next.
  frame.prev_ = nullptr;
  frame.next_ = nullptr;
  --count_;
}

void FrameCompleteContainer::SetSort(int key, bool ascending) {
  sortKey_ = (key >= kByNumber && key <= kByRenderedTime) ? key : kByNumber;
  sortAscending_ = ascending;
}

void FrameCompleteContainer::ChooseSortKey(int key) {
  if (key < kByNumber || key > kByRenderedTime) return;
  // Choosing the current key again only flips the direction; a new key keeps the direction already
  // set.
  if (key == sortKey_) {
    sortAscending_ = !sortAscending_;
  } else {
    sortKey_ = key;
  }
  GetJob().Context().Notify(&FarmObserver::FramesReordered, GetJob());
}

bool FrameCompleteContainer::OnSortCommand(int commandId) {
  if (commandId < kCommandSortByNumber || commandId > kCommandSortByRenderedTime) return false;
  // Ids map to keys by offset, so the four commands must be consecutive and in key order.
  ChooseSortKey(commandId - kCommandSortByNumber);
  return true;
}

int FrameCompleteContainer::CheckedSortCommand() const { return kCommandSortByNumber + sortKey_; }

int FrameCompleteContainer::CompareByKey(int key, const Frame& a, const Frame& b) {
  switch (key) {
    case kByRenderedOrder:
      return ThreeWay(a.EndTime(), b.EndTime());
    case kBySlaveName:
      return ThreeWay(a.SlaveName(), b.SlaveName());
    case kByRenderedTime:
      return ThreeWay(a.EndTime() - a.StartTime(), b.EndTime() - b.StartTime());
    default:
      return ThreeWay(a.Number(), b.Number());
  }
}

bool FrameCompleteContainer::GoesAfter(const Frame& frame, const Frame& shown) const {
  const int order = CompareByKey(sortKey_, frame, shown);
  // Equal keys count as after in both directions, so a new frame lands behind its equals.
  return sortAscending_ ? order >= 0 : order <= 0;
}

std::vector<Frame*> FrameCompleteContainer::SortedFrames() const {
  std::vector<Frame*> frames;
  frames.reserve(Count());
  for (Frame& frame : *this) frames.push_back(&frame);
  // Stable, so equal keys keep completion order, as if each frame had been placed in turn.
  std::stable_sort(frames.begin(), frames.end(), [this](const Frame* a, const Frame* b) {
    const int order = CompareByKey(sortKey_, *a, *b);
    return sortAscending_ ? order < 0 : order > 0;
  });
  return frames;
}

std::size_t FrameCompleteContainer::SortedPlace(std::span<const Frame* const> shown,
                                                const Frame& frame) const {
  // `shown` must be sorted so that GoesAfter holds for a prefix. Descending by number, with shown
  // 9, 7, 3 and frame 7, the answer is index 2.
  const auto place = std::partition_point(shown.begin(), shown.end(),
                                          [&](const Frame* other) { return GoesAfter(frame, *other); });
  return static_cast<std::size_t>(place - shown.begin());
}

}  // namespace tessary
