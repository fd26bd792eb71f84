#pragma once
// How the job and frame model tells the views what to show again. Every call comes after the
// change unless its comment says otherwise; a view keeps its own rows and updates them from these.

#include <cstdint>

namespace tessary {

class Frame;
class Job;

// The three lists of a job; a frame's state is the list that holds it.
enum class FrameListKind : std::uint8_t { Pending = 0, InProgress = 1, Completed = 2 };

class FarmObserver {
 public:
  virtual ~FarmObserver() = default;

  // Redraw the job's row: name, progress, elapsed time, error and ban counts, range, and its
  // grey look while disabled.
  virtual void JobChanged(const Job&) {}
  // Before the job is destroyed: forget it and everything shown under it.
  virtual void JobDestroying(const Job&) {}

  // A new frame is in a list of its job; Prev() and Next() tell where. Completed frames are shown
  // at FrameCompleteContainer::SortedPlace instead.
  virtual void FrameAdded(const Frame&) {}
  // A frame left list `from` for the list that holds it now (the same list when it only moved
  // inside it); Prev() and Next() tell where.
  virtual void FrameMoved(const Frame&, FrameListKind /*from*/) {}
  // Before the frame is destroyed; it is still in its list.
  virtual void FrameRemoved(const Frame&) {}
  // A frame's cells changed: percent, slave, times.
  virtual void FrameChanged(const Frame&) {}

  // The completed list's sort key or direction changed: show its frames again in the order of
  // FrameCompleteContainer::SortedFrames.
  virtual void FramesReordered(const Job&) {}
  // Many frames of the job changed at once (built, rebuilt, added or deleted by range text):
  // show its three lists again from scratch. No per-frame call came for them.
  virtual void FramesReset(const Job&) {}
};

}  // namespace tessary
