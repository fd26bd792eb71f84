#pragma once
// Dragging jobs and frames in the job view and between pools' views: whether a drop is allowed,
// whether it moves or copies, and carrying it out. The view only says where the drop landed.

#include <vector>

#include "farm/job.h"
#include "farm/pool_doc.h"

namespace tessary {

// What a row of the job view holds.
struct DropRow {
  enum class Kind { None, Job, List, Frame };
  Kind kind = Kind::None;
  Job* job = nullptr;  // the job of a job row, or of the list or frame row under it
  FrameListKind list = FrameListKind::Pending;  // list and frame rows
  Frame* frame = nullptr;                       // frame rows

  static DropRow OfJob(Job& job) { return {Kind::Job, &job, FrameListKind::Pending, nullptr}; }
  static DropRow OfList(Job& job, FrameListKind list) { return {Kind::List, &job, list, nullptr}; }
  static DropRow OfFrame(Frame& frame) { return {Kind::Frame, &frame.GetJob(), frame.List(), &frame}; }
};

// Where a drop landed in the view of `pool`: on a row, or in the gap between two rows of one
// parent (`above` and `below`, none at either end; `parent` none for the top level of jobs).
struct DropTarget {
  CPoolDoc* pool = nullptr;
  bool onRow = false;
  DropRow row{};  // when onRow
  DropRow parent{};
  DropRow above{};
  DropRow below{};
};

// What is dragged: the selected jobs when the drag began on a job, the selected frames when it
// began on a frame, each in the order of the view. `pool` is the pool of the view it came from.
struct DraggedItems {
  CPoolDoc* pool = nullptr;
  std::vector<Job*> jobs{};
  std::vector<Frame*> frames{};
};

enum class DropOperation { Refused, Move, Copy };

// The keys held decide: in one pool Ctrl copies and anything else moves; onto another pool's view
// jobs are copied, and moved with Shift. Allowed:
// - jobs in a gap between jobs of their own pool (a move not beside a dragged job);
// - jobs anywhere on another pool's view;
// - frames in a gap between pending frames of their own job (a move not beside a dragged frame);
// - frames on their own job's pending list.
// Frames never change jobs: a drop among another job's rows is refused.
DropOperation DecideDrop(const DraggedItems& dragged, const DropTarget& target, bool control, bool shift);

// Carries out a drop that DecideDrop allowed with `operation`; false (and nothing changes) for a
// refused one.
// - Jobs in one pool: moved, or copied with fresh frames, right after the job above the gap
//   (the head when none), each next one after the previous.
// - Jobs onto another pool: copies with fresh frames are appended there; a move detaches the
//   job's slaves, takes it out of its pool and appends it with its frames.
// - Frames: moved (a slave rendering one is stopped) or copied as new pending frames after the
//   frame above the gap, each after the previous; on the pending list, each goes to its head.
//   Their job then rewrites its range from its frames.
// Every pool that changed is marked modified.
bool PerformDrop(const DraggedItems& dragged, const DropTarget& target, DropOperation operation);

}  // namespace tessary
