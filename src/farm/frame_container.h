#pragma once
// The three frame lists of a job. A list owns its frames and keeps them in order; frames are
// added, moved and removed in constant time (each frame knows its neighbours), only by the job.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "farm/frame.h"

namespace tessary {

class FrameContainer {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Frame;
    using difference_type = std::ptrdiff_t;
    using pointer = Frame*;
    using reference = Frame&;

    Iterator() = default;
    explicit Iterator(Frame* frame) : frame_(frame) {}
    Frame& operator*() const { return *frame_; }
    Frame* operator->() const { return frame_; }
    Iterator& operator++() {
      frame_ = frame_->Next();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator&) const = default;

   private:
    Frame* frame_ = nullptr;
  };

  FrameContainer(Job& job, FrameListKind kind) : job_(job), kind_(kind) {}
  FrameContainer(const FrameContainer&) = delete;
  FrameContainer& operator=(const FrameContainer&) = delete;
  // Destroys its frames, head first.
  virtual ~FrameContainer();

  FrameListKind Kind() const { return kind_; }
  Job& GetJob() const { return job_; }
  // "Frames Pending", "Frames In Progress" or "Frames Completed".
  std::string Name() const;
  std::size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  Frame* Head() const { return head_; }
  Frame* Tail() const { return tail_; }
  Iterator begin() const { return Iterator(head_); }
  Iterator end() const { return Iterator(); }

  // Column 1 is the count and "Frames": "12 Frames"; column 0 the name; others are empty.
  std::string ColumnText(int column) const;

 private:
  friend class Job;

  // Links `frame` in after `after`, or at the head when `after` is none; takes ownership.
  void InsertAfter(Frame* after, Frame* frame);
  void PushFront(Frame* frame) { InsertAfter(nullptr, frame); }
  void PushBack(Frame* frame) { InsertAfter(tail_, frame); }
  // Unlinks `frame`, which this list holds; the caller owns it afterwards.
  void Unlink(Frame& frame);

  Job& job_;
  FrameListKind kind_;
  Frame* head_ = nullptr;
  Frame* tail_ = nullptr;
  std::size_t count_ = 0;
};

// The completed list also keeps the order in which the job view shows its frames. The list itself
// stays in completion order.
class FrameCompleteContainer : public FrameContainer {
 public:
  enum SortKey : int { kByNumber = 0, kByRenderedOrder = 1, kBySlaveName = 2, kByRenderedTime = 3 };

  explicit FrameCompleteContainer(Job& job) : FrameContainer(job, FrameListKind::Completed) {}

  int GetSortKey() const { return sortKey_; }
  bool SortAscending() const { return sortAscending_; }
  // For the pool file reader; a key outside 0 to 3 counts as the frame number.
  void SetSort(int key, bool ascending);
  // The "Sort" menu: a new key is taken as it is; the key already chosen reverses the direction.
  // Then the view shows the list again in SortedFrames order. Other keys are ignored.
  void ChooseSortKey(int key);
  // The same for the menu's command ids; answers whether the command was one of them.
  bool OnSortCommand(int commandId);
  // The command that carries the menu's radio mark.
  int CheckedSortCommand() const;

  // <0, 0 or >0 as frame `a` comes before, with or after `b` by `key`, smallest first: the
  // number, the end time, the slave name (byte order), or the time taken (end minus start).
  static int CompareByKey(int key, const Frame& a, const Frame& b);

  // The frames in the order the view shows them: by the key and direction, frames with equal
  // keys in completion order.
  std::vector<Frame*> SortedFrames() const;
  // Where a newly completed frame goes among the frames `shown` in the view (which are in sorted
  // order): after every frame whose key it does not precede in the current direction, so that
  // equal keys keep the order in which they came. Answers the index to insert at.
  std::size_t SortedPlace(std::span<const Frame* const> shown, const Frame& frame) const;

 private:
  // True when `frame` goes after `shown` in the current order.
  bool GoesAfter(const Frame& frame, const Frame& shown) const;

  int sortKey_ = kByNumber;
  bool sortAscending_ = false;  // a new job shows the largest first
};

}  // namespace tessary
