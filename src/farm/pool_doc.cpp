/*
 * Keeps a pool document: its title and modified flag, the ordered jobs it owns, the slaves
 * attached to it, and its option overrides per platform. Changes to the title, the modified flag
 * and the job list are reported through observers_. Jobs are held as unique_ptr in jobs_.
 * Inserting methods first move a job into this pool, and removing methods take it out of jobs_
 * before it is destroyed, because a job's destructor still reaches the pool. Close sends out every
 * slave before any job goes.
 */
#include "farm/pool_doc.h"

#include <algorithm>

#include "farm/pool_file.h"
#include "net/slave_list.h"
#include "net/slave_record.h"
#include "net/slave_session.h"
#include "support/files.h"
#include "support/string_table.h"
#include "support/strings.h"

namespace tessary {

namespace {

// The new-document name of the pool's document template: the second field of string 130.
std::string UntitledBase() {
  // Fields are split on newlines. With fewer than two fields, or an empty second one, the name
  // falls back to "Pool".
  const std::vector<std::string> fields = Split(Strings().Get(130), '\n');
  return fields.size() > 1 && !fields[1].empty() ? fields[1] : "Pool";
}

}  // namespace

// Pre-increment numbers the first untitled pool 1, giving the base name followed by 1.
std::string PoolTitles::NextUntitled() { return UntitledBase() + std::to_string(++count_); }

CPoolDoc::CPoolDoc(PoolContext& context)
    : context_(context), lastLaunch_(context.farm.Now() - context.options.launchThrottle) {
  // Goes through SetOverrides so that empty overrides are cleared as for any later setting.
  SetOverrides(context.options.defaultPoolOptions);
}

std::unique_ptr<CPoolDoc> CPoolDoc::New(PoolContext& context) {
  auto pool = std::make_unique<CPoolDoc>(context);
  pool->SetUntitled();
  return pool;
}

CPoolDoc::~CPoolDoc() { Close(); }

// --- The document ---------------------------------------------------------------------------

void CPoolDoc::SetPathName(std::string path) {
  pathName_ = std::move(path);
  title_ = GetNameOnly(pathName_);
  observers_.Notify(&PoolObserver::TitleChanged, *this);
}

void CPoolDoc::SetUntitled() {
  pathName_.clear();
  title_ = context_.titles.NextUntitled();
  observers_.Notify(&PoolObserver::TitleChanged, *this);
}

void CPoolDoc::SetModifiedFlag(bool modified) {
  // Observers hear ModifiedChanged only when the flag really flips.
  if (modified_ == modified) return;
  modified_ = modified;
  observers_.Notify(&PoolObserver::ModifiedChanged, *this);
}

bool CPoolDoc::Save(const std::string& path) {
  // The path and the flag change only after the file was written; a failed write leaves both as
  // they were.
  if (!ReplaceFileContents(path, PoolText(*this, path))) return false;
  if (path != pathName_) SetPathName(path);
  SetModifiedFlag(false);
  return true;
}

void CPoolDoc::Close() {
  // Each pass must remove the front slave from slaves_, or the loop cannot end.
  while (!slaves_.empty()) {
    SlaveRecord& slave = *slaves_.front();
    Unlist(slave);
    SendOut(slave);
    slave.pool = nullptr;
    slave.removedFromPool = true;
    RedrawInSlaveList(slave);
  }
  // The jobs leave the list before they go, head first; a job's destructor still reaches the
  // pool (its slaves, none by now).
  std::vector<std::unique_ptr<Job>> jobs = std::move(jobs_);
  // The moved-from vector is cleared so jobs_ is known to be empty while the jobs are destroyed.
  jobs_.clear();
  for (auto& job : jobs) job.reset();
}

// --- Jobs -----------------------------------------------------------------------------------

std::unique_ptr<Job> CPoolDoc::MakeJob() { return std::make_unique<Job>(context_.farm, this); }

Job& CPoolDoc::AddNewJob(std::unique_ptr<Job> job) {
  // BuildFrames runs after the job is in jobs_, so its frames are built while it belongs to the
  // pool.
  SetModified();
  Job& added = AppendLoadedJob(std::move(job));
  added.BuildFrames();
  return added;
}

Job& CPoolDoc::AppendLoadedJob(std::unique_ptr<Job> job) {
  // A job from another pool is moved here first; one already in this pool is left as is.
  if (job->Pool() != this) job->MoveToPool(this);
  jobs_.push_back(std::move(job));
  Job& added = *jobs_.back();
  observers_.Notify(&PoolObserver::JobAdded, *this, added);
  return added;
}

Job& CPoolDoc::InsertJobAfter(std::unique_ptr<Job> job, const Job* after) {
  if (job->Pool() != this) job->MoveToPool(this);
  const std::optional<std::size_t> afterIndex = after != nullptr ? IndexOf(*after) : std::nullopt;
  // A null or unknown `after` places the job at the head; `after` at index 2 places it at index 3.
  const std::size_t place = afterIndex ? *afterIndex + 1 : 0;
  Job& inserted = **jobs_.insert(jobs_.begin() + static_cast<std::ptrdiff_t>(place), std::move(job));
  observers_.Notify(&PoolObserver::JobAdded, *this, inserted);
  return inserted;
}

bool CPoolDoc::MoveJobAfter(Job& job, const Job* after) {
  // Moving a job after itself is refused, and the list does not change.
  if (&job == after) return false;
  const std::optional<std::size_t> from = IndexOf(job);
  if (!from) return false;
  std::optional<std::size_t> afterIndex;
  if (after != nullptr) {
    afterIndex = IndexOf(*after);
    if (!afterIndex) return false;
  }
  std::unique_ptr<Job> moving = std::move(jobs_[*from]);
  jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(*from));
  // `after` may have shifted up by one when the job stood before it.
  const std::size_t place = afterIndex ? *afterIndex + (*afterIndex < *from ? 1 : 0) : 0;
  jobs_.insert(jobs_.begin() + static_cast<std::ptrdiff_t>(place), std::move(moving));
  // B after A in [A, B, C] lands back at index 1, so no JobMoved is sent, though true is still
  // answered.
  if (place != *from) observers_.Notify(&PoolObserver::JobMoved, *this, job);
  return true;
}

std::unique_ptr<Job> CPoolDoc::TakeJob(const Job& job) {
  const std::optional<std::size_t> index = IndexOf(job);
  if (!index) return nullptr;
  // Observers are told while the job is still in the list.
  observers_.Notify(&PoolObserver::JobLeaving, *this, job);
  std::unique_ptr<Job> taken = std::move(jobs_[*index]);
  jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(*index));
  return taken;
}

bool CPoolDoc::DeleteJob(const Job& job) {
  const std::optional<std::size_t> index = IndexOf(job);
  if (!index) return false;
  // The job leaves the list before it goes; its destructor still reaches the pool's slaves.
  std::unique_ptr<Job> doomed = std::move(jobs_[*index]);
  jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(*index));
  doomed.reset();
  return true;
}

std::optional<std::size_t> CPoolDoc::IndexOf(const Job& job) const {
  // A linear search; other methods use it as the test of whether a job belongs to this pool.
  for (std::size_t i = 0; i < jobs_.size(); ++i) {
    if (jobs_[i].get() == &job) return i;
  }
  return std::nullopt;
}

void CPoolDoc::ForgetSlave(const FrameSlave& slave) {
  for (const auto& job : jobs_) job->ForgetSlave(slave);
}

// --- Options --------------------------------------------------------------------------------

void CPoolDoc::SetOverrides(const PoolOptions& overrides) {
  overrides_ = overrides;
  for (PlatformPoolOptions& platform : overrides_) platform.ClearEmptyOverrides();
}

const PlatformPoolOptions& CPoolDoc::PoolOptionsFor(int platform) const {
  // Every platform other than Mac gets the PC overrides.
  return overrides_[platform == kPlatformMac ? kPlatformMac : kPlatformPC];
}

}  // namespace tessary
