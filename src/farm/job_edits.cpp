#include "farm/job_edits.h"

#include <algorithm>
#include <unordered_set>

#include "farm/job_commands.h"

namespace tessary {

namespace {

// The jobs of `pool` once each, in their first order.
std::vector<Job*> DistinctJobsOf(const CPoolDoc& pool, std::span<Job* const> jobs) {
  std::vector<Job*> distinct;
  for (Job* job : jobs) {
    if (job == nullptr || !pool.IndexOf(*job)) continue;
    if (std::find(distinct.begin(), distinct.end(), job) == distinct.end()) distinct.push_back(job);
  }
  return distinct;
}

}  // namespace

bool DeleteJobItems(CPoolDoc& pool, std::span<Job* const> jobs, std::span<Frame* const> frames) {
  const std::vector<Job*> doomedJobs = DistinctJobsOf(pool, jobs);
  const std::unordered_set<const Job*> doomed(doomedJobs.begin(), doomedJobs.end());
  // Frames whose job goes too are left to it: deleting them first would rewrite a range that is
  // about to vanish, and deleting them after would touch freed frames.
  std::vector<Frame*> loneFrames;
  for (Frame* frame : frames) {
    if (frame == nullptr || doomed.contains(&frame->GetJob()) || !pool.IndexOf(frame->GetJob())) continue;
    loneFrames.push_back(frame);
  }
  if (doomedJobs.empty() && loneFrames.empty()) return false;
  DeleteFrames(loneFrames);  // each touched job rewrites its range once
  for (Job* job : doomedJobs) pool.DeleteJob(*job);
  pool.SetModified();
  return true;
}

Job& AddJobCopy(CPoolDoc& pool, const Job& source, const Job* after, bool atEnd) {
  std::unique_ptr<Job> copy = pool.MakeJob();
  copy->CopyFrom(source);
  Job& added = atEnd ? pool.AppendLoadedJob(std::move(copy)) : pool.InsertJobAfter(std::move(copy), after);
  added.BuildFrames();
  return added;
}

void JobClipboard::Copy(std::span<Job* const> jobs) {
  jobs_.clear();
  std::vector<const Job*> seen;
  for (const Job* job : jobs) {
    if (job == nullptr || std::find(seen.begin(), seen.end(), job) != seen.end()) continue;
    seen.push_back(job);
    jobs_.push_back(std::make_unique<Job>(*job));
  }
}

void JobClipboard::Cut(CPoolDoc& pool, std::span<Job* const> jobs) {
  Copy(jobs);
  const std::vector<Job*> doomed = DistinctJobsOf(pool, jobs);
  for (Job* job : doomed) pool.DeleteJob(*job);
  if (!doomed.empty()) pool.SetModified();
}

std::vector<Job*> JobClipboard::Paste(CPoolDoc& pool, const Job* after) const {
  std::vector<Job*> pasted;
  const Job* previous = after;
  for (const auto& source : jobs_) {
    Job& added = AddJobCopy(pool, *source, previous, previous == nullptr);
    pasted.push_back(&added);
    if (after != nullptr) previous = &added;
  }
  if (!pasted.empty()) pool.SetModified();
  return pasted;
}

}  // namespace tessary
