// Frame dispatch: which slave of a pool renders which frame and when. Jobs are served strictly in
// the pool's order; a pool-wide launch throttle spaces out slave launches and frame starts.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "farm/pool_doc.h"
#include "net/slave_list.h"
#include "net/slave_record.h"
#include "net/slave_session.h"
#include "support/strings.h"
#include "support/time_text.h"

namespace tessary {

namespace {

constexpr std::int32_t kSlowPollTicks = 10;  // a slow-poll slave is polled every eleventh tick
constexpr const char* kEventTimeFormat = "%m/%d/%Y %I:%M %p";

std::int32_t SaturatedInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// A slave's statistics after one more frame rendered in `seconds`.
void CountRenderedFrame(SlaveRecord& slave, CTime seconds) {
  slave.elapsed = SaturatedInt32(static_cast<std::int64_t>(slave.elapsed) + std::max<CTime>(seconds, 0));
  if (slave.framesRendered < std::numeric_limits<std::int32_t>::max()) ++slave.framesRendered;
  // Divided in single precision and truncated, as the average has always been counted.
  slave.avgFrameTime = slave.framesRendered > 0
                           ? static_cast<std::int32_t>(static_cast<float>(slave.elapsed) /
                                                       static_cast<float>(slave.framesRendered))
                           : 0;
}

}  // namespace

Job* CPoolDoc::JobWithWorkFor(const SlaveRecord& slave) const {
  for (const auto& job : jobs_) {
    if (job->Pending().Empty() || job->IsDisabled() || job->IsSlaveBanned(slave)) continue;
    return job.get();
  }
  return nullptr;
}

std::pair<Job*, Frame*> CPoolDoc::NextFrameForSlave(SlaveRecord& slave, CSlaveSocket& session) {
  Job* job = JobWithWorkFor(slave);
  if (job == nullptr) return {nullptr, nullptr};
  Frame* frame = job->TakePendingHead(&session);
  SetModified();
  return {job, frame};
}

void CPoolDoc::StatusTick() {
  const CTime now = context_.farm.Now();
  // A request may end a session or change the pool's slaves; the tick goes over those it began with.
  const std::vector<SlaveRecord*> slaves = slaves_;
  for (SlaveRecord* slave : slaves) {
    if (slave->pool != this) continue;
    CSlaveSocket* session = slave->session;
    if (session != nullptr && !slave->disabled) {
      switch (session->Status()) {
        case kSlaveClosed:
          if (JobWithWorkFor(*slave) == nullptr) {
            slave->throttled = false;
          } else if (now >= lastLaunch_ + context_.options.launchThrottle) {
            slave->throttled = false;
            session->OpenSlave();
            lastLaunch_ = now;
          } else {
            slave->throttled = true;
          }
          break;
        case kWaitingForFrame:
          // A slave that waits is served without the throttle: it was counted when it launched
          // or when its last frame completed.
          slave->throttled = false;
          if (!session->StartNextFrame()) session->CloseSlave();
          break;
        case kRendering:
          if (slave->slowPoll == 0) {
            session->Poll();
          } else if (slave->pollCountdown-- <= 0) {
            slave->pollCountdown = kSlowPollTicks;
            session->Poll();
          }
          break;
        default:
          break;
      }
    }
    RedrawRow(*slave);
  }
}

void CPoolDoc::FrameCompleted(CSlaveSocket& session) {
  session.SetStatus(kWaitingForFrame);
  SlaveRecord* slave = session.Slave();
  if (Frame* frame = session.CurrentFrame()) {
    Job& job = frame->GetJob();
    if (job.CompleteFrame(*frame)) {
      const CTime elapsed = frame->EndTime() - frame->StartTime();
      context_.log.WriteLog("Job:" + job.Name() + " Slave:" + frame->SlaveName() + " Frame:" +
                            std::to_string(frame->Number()) + " Time:" + FormatTime(elapsed, 1) + "\n");
      if (slave != nullptr) {
        CountRenderedFrame(*slave, elapsed);
        RedrawInSlaveList(*slave);
      }
      RaiseCompletionEvents(job, *frame, elapsed);
    }
    session.ClearCurrentFrame();
  }

  if (slave != nullptr && slave->disabled) {
    session.CloseSlave();
  } else if (context_.farm.Now() < lastLaunch_ + context_.options.launchThrottle) {
    // Held back: it stays waiting for a frame and the next tick serves it.
    if (slave != nullptr) slave->throttled = true;
  } else {
    if (slave != nullptr) slave->throttled = false;
    if (!session.StartNextFrame()) session.CloseSlave();
    lastLaunch_ = context_.farm.Now();
  }
  if (slave != nullptr && slave->pool == this) RedrawRow(*slave);
}

void CPoolDoc::RaiseCompletionEvents(const Job& job, const Frame& frame, CTime elapsed) {
  EventRaiser* events = context_.farm.Events();
  if (events == nullptr) return;
  const std::string endText = FormatLocalTime(frame.EndTime(), kEventTimeFormat);
  const std::string outputFolder = GetPathOnly(job.OutputSettings().Filename());
  events->FrameComplete(Title(), job.Name(), frame.RenderedFileName(),
                        static_cast<std::int32_t>(frame.Number()), endText, FormatTime(elapsed, 1),
                        outputFolder);

  if (!job.Pending().Empty() || !job.InProgress().Empty()) return;
  const FrameCompleteContainer& completed = job.Completed();
  events->JobComplete(Title(), job.Name(), endText, static_cast<std::int32_t>(completed.Count()),
                      FormatTime(completed.Tail()->EndTime() - completed.Head()->StartTime(), 1),
                      outputFolder);

  // The pool is complete when no job has a frame left; jobs with no frames take no part.
  std::int64_t frames = 0;
  CTime earliest = std::numeric_limits<CTime>::max();
  CTime latest = std::numeric_limits<CTime>::min();
  for (const auto& other : jobs_) {
    if (!other->Pending().Empty() || !other->InProgress().Empty()) return;
    const FrameCompleteContainer& done = other->Completed();
    if (done.Empty()) continue;
    frames += static_cast<std::int64_t>(done.Count());
    earliest = std::min(earliest, done.Head()->StartTime());
    latest = std::max(latest, done.Tail()->EndTime());
  }
  events->PoolComplete(Title(), endText, SaturatedInt32(frames), FormatTime(latest - earliest, 1));
}

// --- Joining and leaving ------------------------------------------------------------------------

std::vector<FrameSlave*> CPoolDoc::Slaves() const { return {slaves_.begin(), slaves_.end()}; }

void CPoolDoc::AddSlave(SlaveRecord& slave) {
  if (slave.pool == this) return;
  if (slave.pool != nullptr) slave.pool->RemoveSlave(slave);
  slaves_.push_back(&slave);
  slave.pool = this;
  observers_.Notify(&PoolObserver::SlaveJoined, *this, slave);
  slave.removedFromPool = false;
  RedrawInSlaveList(slave);
  RedrawRow(slave);
}

void CPoolDoc::RemoveSlave(SlaveRecord& slave) {
  if (!Unlist(slave)) return;
  SendOut(slave);
  slave.pool = nullptr;
  slave.removedFromPool = true;
  slave.throttled = false;
  RedrawInSlaveList(slave);
}

void CPoolDoc::MoveSlave(SlaveRecord& slave, SlavePool& other) {
  if (&other == static_cast<SlavePool*>(this) || !Unlist(slave)) return;
  if (CSlaveSocket* session = slave.session) {
    // A slave program that is closed has no project to close.
    if (session->Status() != kSlaveClosed) session->CloseProject();
    session->ReleaseFrame();
    for (const auto& job : jobs_) session->ForgetJob(*job);
  }
  slave.pool = nullptr;
  slave.throttled = false;
  other.AddSlave(slave);
}

void CPoolDoc::SlaveChanged(const SlaveRecord& slave) { RedrawRow(slave); }

bool CPoolDoc::Unlist(SlaveRecord& slave) {
  const auto found = std::find(slaves_.begin(), slaves_.end(), &slave);
  if (found == slaves_.end()) return false;
  slaves_.erase(found);
  observers_.Notify(&PoolObserver::SlaveLeft, *this, slave);
  return true;
}

void CPoolDoc::SendOut(SlaveRecord& slave) {
  CSlaveSocket* session = slave.session;
  if (session == nullptr) return;
  session->ReleaseFrame();
  session->CloseSlave();
  // The session must hold nothing of this pool's jobs, which may go before it does. A closing
  // request that failed ended the session; the object lives until the slave list frees it.
  for (const auto& job : jobs_) session->ForgetJob(*job);
}

void CPoolDoc::RedrawInSlaveList(SlaveRecord& slave) {
  if (context_.slaves != nullptr) context_.slaves->RefreshRow(slave);
}

void CPoolDoc::RedrawRow(const SlaveRecord& slave) {
  observers_.Notify(&PoolObserver::SlaveRowChanged, *this, slave);
}

}  // namespace tessary
