#pragma once
// Edits of a pool's job list from the job view: deleting the selected jobs and frames, and the
// job clipboard with its copy, cut and paste.

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "farm/job.h"
#include "farm/pool_doc.h"

namespace tessary {

// Deletes the selected jobs of `pool` and the selected frames (the view's "Delete", after the
// question). Each item goes once: a frame of a selected job goes with its job, a pointer named
// twice is taken once, and items of other pools are passed over. Each job that survives and lost
// frames rewrites its range from its frames, once. The pool is marked modified when anything
// went. Answers whether anything went.
bool DeleteJobItems(CPoolDoc& pool, std::span<Job* const> jobs, std::span<Frame* const> frames);

// A new job of `pool` with `source`'s definition (not its frames, errors or bans) and fresh
// frames built from its range: right after `after`, at the head when `after` is none, or at the
// end with `atEnd`.
Job& AddJobCopy(CPoolDoc& pool, const Job& source, const Job* after, bool atEnd);

// The job clipboard: copies of jobs, shared by every pool of the program (not the desktop's
// clipboard). The program owns one and hands it to each pool's view; the copies refer to the
// server's farm context, so the clipboard must go before it.
class JobClipboard {
 public:
  JobClipboard() = default;
  JobClipboard(const JobClipboard&) = delete;
  JobClipboard& operator=(const JobClipboard&) = delete;

  bool Empty() const { return jobs_.empty(); }
  const std::vector<std::unique_ptr<Job>>& Jobs() const { return jobs_; }
  void Clear() { jobs_.clear(); }

  // Empties the clipboard and keeps a copy of each job's definition, in the order given, each
  // job once.
  void Copy(std::span<Job* const> jobs);
  // Copy, then the jobs of `pool` among them are deleted and the pool marked modified.
  void Cut(CPoolDoc& pool, std::span<Job* const> jobs);
  // A new job of `pool` for each copy, each with fresh frames: one after the other behind
  // `after`, or appended at the end when `after` is none. The pool is marked modified when
  // anything was pasted. Answers the new jobs in their order.
  std::vector<Job*> Paste(CPoolDoc& pool, const Job* after) const;

 private:
  std::vector<std::unique_ptr<Job>> jobs_;
};

}  // namespace tessary
