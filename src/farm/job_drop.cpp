/*
 * Decides and performs drag-and-drop of jobs and frames in the job view and between pools' views.
 * DecideDrop refuses a drag with a missing pool, or one that holds both kinds or neither.
 * Otherwise it hands the drag to DecideJobDrop or DecideFrameDrop, which check the gap or row
 * against the dragged items and the keys held. PerformDrop then sends an allowed operation to
 * DropJobs or DropFrames, which rebuild the order by inserting each item after the previous one.
 * DropFrames needs all dragged frames to share one job, which DecideFrameDrop has already checked.
 */
#include "farm/job_drop.h"

#include <algorithm>

#include "farm/job_edits.h"

namespace tessary {

namespace {

bool IsDraggedJob(const DraggedItems& dragged, const DropRow& row) {
  return row.kind == DropRow::Kind::Job &&
         std::find(dragged.jobs.begin(), dragged.jobs.end(), row.job) != dragged.jobs.end();
}

bool IsDraggedFrame(const DraggedItems& dragged, const DropRow& row) {
  return row.kind == DropRow::Kind::Frame &&
         std::find(dragged.frames.begin(), dragged.frames.end(), row.frame) != dragged.frames.end();
}

// The one job all dragged frames belong to; none when they belong to several.
Job* JobOfFrames(const std::vector<Frame*>& frames) {
  Job* job = nullptr;
  for (const Frame* frame : frames) {
    // Frames of A, A, B give A until B is reached, and then none. An empty list gives none too.
    if (job != nullptr && &frame->GetJob() != job) return nullptr;
    job = &frame->GetJob();
  }
  return job;
}

bool IsJobRowOrEnd(const DropRow& row) {
  // Kind::None stands for an end of the list, where there is no row above or below.
  return row.kind == DropRow::Kind::None || row.kind == DropRow::Kind::Job;
}

bool IsPendingFrameOrEnd(const DropRow& row, const Job& job) {
  if (row.kind == DropRow::Kind::None) return true;
  return row.kind == DropRow::Kind::Frame && row.job == &job && row.list == FrameListKind::Pending;
}

DropOperation DecideJobDrop(const DraggedItems& dragged, const DropTarget& target, bool control, bool shift) {
  // For another pool's view the place in it is not looked at; only Shift decides between move and
  // copy.
  if (target.pool != dragged.pool) return shift ? DropOperation::Move : DropOperation::Copy;
  // In the job's own pool, a drop onto any row, or into a gap under a job row, is refused.
  if (target.onRow || target.parent.kind != DropRow::Kind::None) return DropOperation::Refused;
  if (!IsJobRowOrEnd(target.above) || !IsJobRowOrEnd(target.below)) return DropOperation::Refused;
  // Ctrl is checked before the beside test, so a copy may land right next to a dragged job while a
  // move there is refused.
  if (control) return DropOperation::Copy;
  if (IsDraggedJob(dragged, target.above) || IsDraggedJob(dragged, target.below)) return DropOperation::Refused;
  return DropOperation::Move;
}

DropOperation DecideFrameDrop(const DraggedItems& dragged, const DropTarget& target, bool control) {
  Job* job = JobOfFrames(dragged.frames);
  // Frames from several jobs, or a drop into another pool, are refused.
  if (job == nullptr || target.pool != dragged.pool) return DropOperation::Refused;
  if (target.onRow) {
    const DropRow& row = target.row;
    // On a row, only the dragged frames' own pending list accepts them.
    const bool ownPendingList =
        row.kind == DropRow::Kind::List && row.job == job && row.list == FrameListKind::Pending;
    if (!ownPendingList) return DropOperation::Refused;
    return control ? DropOperation::Copy : DropOperation::Move;
  }
  const DropRow& parent = target.parent;
  // A gap is accepted only inside the own job's pending list, with pending frames or an end on
  // each side.
  if (parent.kind != DropRow::Kind::List || parent.job != job || parent.list != FrameListKind::Pending) {
    return DropOperation::Refused;
  }
  if (!IsPendingFrameOrEnd(target.above, *job) || !IsPendingFrameOrEnd(target.below, *job)) {
    return DropOperation::Refused;
  }
  if (control) return DropOperation::Copy;
  if (IsDraggedFrame(dragged, target.above) || IsDraggedFrame(dragged, target.below)) {
    return DropOperation::Refused;
  }
  return DropOperation::Move;
}

void DropJobs(const DraggedItems& dragged, const DropTarget& target, DropOperation operation) {
  CPoolDoc& source = *dragged.pool;
  CPoolDoc& destination = *target.pool;
  if (&source != &destination) {
    for (Job* job : dragged.jobs) {
      if (operation == DropOperation::Copy) {
        // A copy across pools is appended at the end, so no previous job is tracked.
        AddJobCopy(destination, *job, nullptr, true);
      } else if (std::unique_ptr<Job> taken = source.TakeJob(*job)) {
        destination.AppendLoadedJob(std::move(taken));  // detaches its slaves from the old pool
      }
    }
    // The source pool changes only on a move, so only then is it marked.
    if (operation == DropOperation::Move) source.SetModified();
    destination.SetModified();
    return;
  }
  // Each job goes after the one placed before it, keeping the dragged order. For example, B and D
  // dropped below A give A, B, D; with no job above, the first goes to the head.
  const Job* previous = target.above.job;
  for (Job* job : dragged.jobs) {
    if (operation == DropOperation::Copy) {
      previous = &AddJobCopy(destination, *job, previous, false);
    } else if (destination.MoveJobAfter(*job, previous)) {
      previous = job;
    }
  }
  destination.SetModified();
}

void DropFrames(const DraggedItems& dragged, const DropTarget& target, DropOperation operation) {
  // JobOfFrames cannot be null here, because DecideFrameDrop refused that case.
  Job& job = *JobOfFrames(dragged.frames);
  if (target.onRow) {
    for (Frame* frame : dragged.frames) {
      if (operation == DropOperation::Copy) {
        job.AddFrame(frame->Number(), true);
      } else {
        job.MoveFrameToPending(*frame, nullptr);
      }
    }
  } else {
    Frame* previous = target.above.frame;
    for (Frame* frame : dragged.frames) {
      if (operation == DropOperation::Copy) {
        // A failed insert leaves previous unchanged.
        if (Frame* added = job.InsertFrameAfter(frame->Number(), previous)) previous = added;
      } else if (frame != previous && job.MoveFrameToPending(*frame, previous)) {
        previous = frame;
      }
    }
  }
  // The range is rewritten once, after every frame has been placed.
  job.UpdateRangeFromFrames();
  target.pool->SetModified();
}

}  // namespace

DropOperation DecideDrop(const DraggedItems& dragged, const DropTarget& target, bool control, bool shift) {
  if (dragged.pool == nullptr || target.pool == nullptr) return DropOperation::Refused;
  if (!dragged.jobs.empty() && dragged.frames.empty()) return DecideJobDrop(dragged, target, control, shift);
  if (!dragged.frames.empty() && dragged.jobs.empty()) return DecideFrameDrop(dragged, target, control);
  // A drag that holds both jobs and frames, or neither, is refused.
  return DropOperation::Refused;
}

bool PerformDrop(const DraggedItems& dragged, const DropTarget& target, DropOperation operation) {
  // A refused drop returns before any pool or job is touched.
  if (operation == DropOperation::Refused) return false;
  if (!dragged.jobs.empty()) {
    DropJobs(dragged, target, operation);
  } else {
    DropFrames(dragged, target, operation);
  }
  return true;
}

}  // namespace tessary
