/*
 * Implements the render job: it builds frames into the pending list from the output settings'
 * range or from range text, moves them between the pending, in-progress and completed lists as
 * dispatch and slave sessions call in, and keeps error, ban and crash records per slave name. Most
 * changing methods end by telling observers through the context (JobChanged, frame events or
 * FramesReset), while the Quietly helpers skip those calls so a caller can send one FramesReset
 * after many changes. Before a frame is unlinked and deleted, its session is made to let go of it.
 * RenderInfoBlocks caches the serialized settings, and SettingChanged, reached through the
 * observers registered in the constructor, drops that cache.
 */
#include "farm/job.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "records/remove_records.h"
#include "support/string_table.h"
#include "support/strings.h"
#include "support/time_text.h"

namespace tessary {

namespace {

// Adds without wrapping: when b exceeds the headroom max - a the sum is pinned at the maximum, so
// an enormous range count still compares above kMaxFrames instead of wrapping to a small number.
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max()
                                                           : a + b;
}

// The ticks between two frames of the start-to-end walk, rounded to the nearest tick (halves
// away from zero); at least one tick, so the walk always moves.
std::int64_t StepTicks(const NewOutputSettings& output) {
  const double fps = UsableFps(output.Fps());
  // A step below 1 counts as 1, so a zero or negative setting still walks every frame.
  const int step = output.Step() < 1 ? 1 : output.Step();
  // The max guards against a rounded result of 0 when the frame rate is very high, which would
  // make FrameRangeCount divide by zero.
  return std::max<std::int64_t>(1, std::llround(static_cast<double>(Time::kTicksPerSecond) / fps * step));
}

}  // namespace

// The label of a stream's version.
constexpr std::int32_t kFileVersionLabel = 1354;

// --- Construction ------------------------------------------------------------------------------

Job::Job(FarmContext& context, JobPool* pool)
    : context_(context),
      pool_(pool),
      pending_(*this, FrameListKind::Pending),
      inProgress_(*this, FrameListKind::InProgress),
      completed_(*this) {
  // This registration is what makes SettingChanged reset settingsBlocks_; without it
  // RenderInfoBlocks would keep serving the first serialization after either record changes.
  renderSettings_.AddObserver(this);
  outputSettings_.AddObserver(this);
}

const Job::SettingsBlocks& Job::RenderInfoBlocks() const {
  // Built on first use; the const method fills the mutable cache.
  if (!settingsBlocks_) {
    KivoStream render;
    // Only the render block starts with the version label and current version; the output block is
    // the bare record.
    render.Label(kFileVersionLabel).Float(KivoStream::kCurrentVersion).Nl();
    renderSettings_.Write(render);
    KivoStream output;
    outputSettings_.Write(output);
    settingsBlocks_ = SettingsBlocks{render.TakeData(), output.TakeData()};
  }
  return *settingsBlocks_;
}

// Delegating with a null pool leaves the copy in no pool; the project revision is carried over
// here, whereas CopyFrom raises it instead.
Job::Job(const Job& other) : Job(other.context_, nullptr) {
  CopyDefinition(other);
  projectRevision_ = other.projectRevision_;
}

Job::~Job() {
  // Observers hear of the destruction while every frame still exists.
  context_.Notify(&FarmObserver::JobDestroying, *this);
  // Destroying the frames first leaves inProgress_ empty, so DetachSlaves below moves no frames
  // and sends no FrameMoved events.
  DestroyAllFramesQuietly();
  DetachSlaves();
  if (pool_ != nullptr) {
    for (FrameSlave* slave : pool_->Slaves()) {
      if (SlaveSessionLink* session = slave != nullptr ? slave->Session() : nullptr)
        session->ForgetJob(*this);
    }
  }
}

void Job::CopyFrom(const Job& other) {
  // Copying onto itself would otherwise raise the revision and force every slave to reload for
  // nothing.
  if (&other == this) return;
  CopyDefinition(other);
  RequestProjectReload();
  NotifyJobChanged();
}

void Job::CopyDefinition(const Job& other) {
  name_ = other.name_;
  projectPath_ = other.projectPath_;
  choreography_ = other.choreography_;
  cameraName_ = other.cameraName_;
  cameraPath_ = other.cameraPath_;
  systemMessage_ = other.systemMessage_;
  renderSettings_ = other.renderSettings_;
  outputSettings_ = other.outputSettings_;
  disabled_ = other.disabled_;
  choreographyIsFile_ = other.choreographyIsFile_;
}

void Job::MoveToPool(JobPool* pool) {
  // Detaching runs against the old pool_, so the sessions of the pool being left close the project
  // and in-progress frames return to pending.
  DetachSlaves();
  pool_ = pool;
}

// --- Lists -------------------------------------------------------------------------------------

const FrameContainer& Job::List(FrameListKind kind) const {
  switch (kind) {
    case FrameListKind::Pending:
      return pending_;
    case FrameListKind::InProgress:
      return inProgress_;
    // Covers Completed and any other value.
    default:
      return completed_;
  }
}

std::array<FrameContainer*, 3> Job::ListsInSearchOrder() { return {&pending_, &inProgress_, &completed_}; }

// List returns a reference to a non-const member, so casting const away gives write access without
// repeating the switch.
FrameContainer& Job::MutableList(FrameListKind kind) { return const_cast<FrameContainer&>(List(kind)); }

Frame* Job::NewFrame(std::uint32_t number) { return new Frame(*this, number); }

void Job::Relink(Frame& frame, FrameContainer& to, Frame* after) {
  // frame.list_ names the list the frame sits in now; it must be unlinked there before it is
  // inserted into `to`.
  MutableList(frame.list_).Unlink(frame);
  to.InsertAfter(after, &frame);
}

void Job::LetGoOfSession(Frame& frame) {
  SlaveSessionLink* session = frame.session_;
  if (session == nullptr) return;
  // The frame's link is cleared before the session is touched; the render stops only when this is
  // the session's current frame, while a frame the session holds otherwise is just forgotten.
  frame.session_ = nullptr;
  if (session->CurrentFrame() == &frame) {
    session->ClearCurrentFrame();
    session->StopRender();
  }
  session->ForgetFrame(frame);
}

void Job::DestroyQuietly(Frame& frame) {
  // The session lets go first, so no session is left pointing at the deleted frame.
  LetGoOfSession(frame);
  MutableList(frame.list_).Unlink(frame);
  delete &frame;
}

void Job::DestroyAllFramesQuietly() {
  for (FrameContainer* list : ListsInSearchOrder()) {
    while (Frame* head = list->Head()) DestroyQuietly(*head);
  }
}

// --- Building and changing frames ---------------------------------------------------------------

std::optional<std::uint64_t> Job::FrameRangeCount() const {
  const NewOutputSettings& output = outputSettings_;
  // A custom range counts its own frames; the start, end and step settings are ignored for it.
  if (output.RangeType() == FrameRangeType::CustomRange) return output.CustomRangeValue().FrameCount();
  const std::int64_t start = output.Start().ticks;
  const std::int64_t end = output.End().ticks;
  // An end before the start gives zero frames rather than a negative count.
  if (end < start) return 0;
  // Subtracting as unsigned avoids signed overflow when the start is very negative and the end
  // very positive. Example: start 0, end 100 ticks, step 25 ticks gives 100 / 25 + 1 = 5 frames.
  const std::uint64_t span = static_cast<std::uint64_t>(end) - static_cast<std::uint64_t>(start);
  return span / static_cast<std::uint64_t>(StepTicks(output)) + 1;
}

void Job::ShowTooManyFrames(std::uint64_t count) const {
  context_.GetPrompts().MessageRequest(Strings().Format(kTooManyFramesMessage, name_, std::to_string(count)),
                                       kRequestOk | kRequestErrorIcon, kAnswerYes);
}

bool Job::BuildFrames() {
  // FramesReset and JobChanged are sent even when the frames were refused.
  const bool built = AddRangeFramesQuietly();
  context_.Notify(&FarmObserver::FramesReset, *this);
  NotifyJobChanged();
  return built;
}

bool Job::AddRangeFramesQuietly() {
  if (outputSettings_.RangeType() == FrameRangeType::CustomRange) {
    // The custom range goes through its text in frames, exactly as typed range text does.
    return ApplyRangeTextQuietly(
        outputSettings_.CustomRangeValue().ToString(outputSettings_.Fps(), kTimeUnitsFrames, 0), true);
  }
  const std::uint64_t count = FrameRangeCount().value_or(0);
  // The count is added to the frames the job already has, since building appends rather than
  // replaces.
  if (SaturatingAdd(FrameCount(), count) > kMaxFrames) {
    ShowTooManyFrames(SaturatingAdd(FrameCount(), count));
    return false;
  }
  const double fps = UsableFps(outputSettings_.Fps());
  const std::uint64_t start = static_cast<std::uint64_t>(outputSettings_.Start().ticks);
  const std::uint64_t stepTicks = static_cast<std::uint64_t>(StepTicks(outputSettings_));
  for (std::uint64_t i = 0; i < count; ++i) {
    // Unsigned arithmetic wraps modulo 2^64, and converting back to signed restores negative tick
    // values.
    const auto ticks = static_cast<std::int64_t>(start + i * stepTicks);
    // Seconds times fps, plus 0.5, then truncated on the next lines; for example 1.02 s at 24 fps
    // gives 24.48 + 0.5 = 24.98, so frame 24. Values in (-1, 0) truncate to frame 0.
    const double number = static_cast<double>(ticks) / static_cast<double>(Time::kTicksPerSecond) * fps + 0.5;
    if (number <= -1.0 || number >= 4294967296.0) continue;  // no 32-bit frame number: left out
    pending_.PushBack(NewFrame(static_cast<std::uint32_t>(static_cast<std::int64_t>(number))));
  }
  return true;
}

bool Job::RebuildFrames() {
  // Only the range's own count is checked, because every existing frame is destroyed before the
  // new ones are added.
  const std::uint64_t count = FrameRangeCount().value_or(0);
  if (count > kMaxFrames) {
    ShowTooManyFrames(count);
    return false;
  }
  // The check above comes before this, so a refused rebuild leaves the frames untouched.
  DestroyAllFramesQuietly();
  AddRangeFramesQuietly();
  RequestProjectReload();
  context_.Notify(&FarmObserver::FramesReset, *this);
  NotifyJobChanged();
  return true;
}

Frame* Job::AddFrame(std::uint32_t number, bool atHead) {
  // A full job refuses before allocating and sends no notification.
  if (FrameCount() >= kMaxFrames) return nullptr;
  Frame* frame = NewFrame(number);
  if (atHead) {
    pending_.PushFront(frame);
  } else {
    pending_.PushBack(frame);
  }
  context_.Notify(&FarmObserver::FrameAdded, *frame);
  return frame;
}

Frame* Job::InsertFrameAfter(std::uint32_t number, Frame* after) {
  // Both checks run before allocation, so a refusal creates nothing; a null `after` inserts at the
  // head.
  if (after != nullptr && (after->job_ != this || after->list_ != FrameListKind::Pending)) return nullptr;
  if (FrameCount() >= kMaxFrames) return nullptr;
  Frame* frame = NewFrame(number);
  pending_.InsertAfter(after, frame);
  context_.Notify(&FarmObserver::FrameAdded, *frame);
  return frame;
}

Frame* Job::AddLoadedFrame(FrameListKind list, std::uint32_t number) {
  if (FrameCount() >= kMaxFrames) return nullptr;
  Frame* frame = NewFrame(number);
  // The list may be any of the three; the caller fills in times, progress and slave afterwards.
  MutableList(list).PushBack(frame);
  context_.Notify(&FarmObserver::FrameAdded, *frame);
  return frame;
}

void Job::DestroyFrame(Frame& frame) {
  // A frame of another job is ignored. Observers hear FrameRemoved while the frame is still alive.
  if (frame.job_ != this) return;
  context_.Notify(&FarmObserver::FrameRemoved, frame);
  DestroyQuietly(frame);
  NotifyJobChanged();
}

bool Job::DeleteFrameNumber(std::uint32_t number) {
  for (FrameContainer* list : ListsInSearchOrder()) {
    for (Frame& frame : *list) {
      if (frame.number_ == number) {
        // Returning right after the destroy means the range-for never advances past the deleted
        // frame.
        DestroyFrame(frame);
        return true;
      }
    }
  }
  return false;
}

bool Job::ApplyRangeText(std::string_view text, bool add) {
  // Notifications are sent only when something was applied; deleting always applies.
  const bool applied = ApplyRangeTextQuietly(text, add);
  if (applied) {
    context_.Notify(&FarmObserver::FramesReset, *this);
    NotifyJobChanged();
  }
  return applied;
}

bool Job::ApplyRangeTextQuietly(std::string_view text, bool add) {
  const std::vector<FrameWalk> items = ReadRangeItems(NormalizeRangeText(text));
  if (add) {
    std::uint64_t total = FrameCount();
    // Every walk is counted before any frame is pushed, so a refused add leaves the job unchanged.
    for (const FrameWalk& item : items) total = SaturatingAdd(total, item.Count());
    if (total > kMaxFrames) {
      ShowTooManyFrames(total);
      return false;
    }
    for (const FrameWalk& item : items) {
      // Frames are appended in the order of the text, repeats included.
      item.ForEach([this](std::uint32_t number) { pending_.PushBack(NewFrame(number)); });
    }
  } else {
    DeleteNamedFrames(items);
  }
  return true;
}

void Job::DeleteNamedFrames(const std::vector<FrameWalk>& items) {
  // Deleting a number k times removes the first k frames with it in search order, whatever
  // other numbers are deleted in between; so count how often each number is named, then make
  // one pass over the frames. A range wider than the job's distinct numbers is matched against
  // those numbers instead of being walked.
  std::unordered_map<std::uint32_t, std::uint64_t> timesNamed;
  // Every distinct number the job holds is seeded at zero, so numbers in the text that no frame
  // has are ignored.
  timesNamed.reserve(FrameCount());
  for (const FrameContainer* list : ListsInSearchOrder()) {
    for (const Frame& frame : *list) timesNamed.try_emplace(frame.number_, 0);
  }
  // A job with no frames has nothing to delete, and the walks are not even counted.
  if (timesNamed.empty()) return;
  for (const FrameWalk& item : items) {
    // The cheaper side is walked: a walk naming 1-1000000 against 10 distinct numbers makes 10
    // Contains tests instead of a million lookups.
    if (item.Count() <= timesNamed.size()) {
      item.ForEach([&](std::uint32_t number) {
        if (const auto found = timesNamed.find(number); found != timesNamed.end()) ++found->second;
      });
    } else {
      for (auto& [number, times] : timesNamed) {
        if (item.Contains(number)) ++times;
      }
    }
  }
  for (FrameContainer* list : ListsInSearchOrder()) {
    for (Frame* frame = list->Head(); frame != nullptr;) {
      // The next link is read before the frame may be destroyed.
      Frame* next = frame->next_;
      // operator[] never adds an entry here, since every frame's number was seeded above.
      std::uint64_t& times = timesNamed[frame->number_];
      if (times > 0) {
        --times;
        DestroyQuietly(*frame);
      }
      frame = next;
    }
  }
}

std::vector<std::uint32_t> Job::FrameNumbersInRangeOrder() const {
  std::vector<std::uint32_t> numbers;
  numbers.reserve(FrameCount());
  for (const FrameContainer* list :
       {static_cast<const FrameContainer*>(&completed_), &inProgress_, &pending_}) {
    for (const Frame& frame : *list) numbers.push_back(frame.number_);
  }
  return numbers;
}

void Job::UpdateRangeFromFrames() {
  const std::vector<std::uint32_t> numbers = FrameNumbersInRangeOrder();
  // The runs go straight into the list; they are read in frames whatever "Time Units" is set to.
  CustomRange range;
  ForEachFrameRun(std::span<const std::uint32_t>(numbers),
                  [&range](std::uint32_t first, std::uint32_t last, std::uint64_t step) {
                    // A run step of 0 is stored as 1.
                    range.Append(first, last, step == 0 ? 1 : static_cast<int>(step));
                  });
  outputSettings_.SetCustomRangeValue(std::move(range));
  outputSettings_.SetRangeType(FrameRangeType::CustomRange);
  NotifyJobChanged();
}

bool Job::MoveFrameToPending(Frame& frame, Frame* after) {
  if (frame.job_ != this) return false;
  // A frame cannot be placed after itself, and `after` must already be a pending frame of this
  // job.
  if (after != nullptr &&
      (after == &frame || after->job_ != this || after->list_ != FrameListKind::Pending)) {
    return false;
  }
  // Captured before Relink so the FrameMoved event can name the list the frame left.
  const FrameListKind from = frame.list_;
  // The session must let go first, so a slave rendering the frame is stopped before its progress
  // is wiped.
  LetGoOfSession(frame);
  frame.percent_ = 0;
  frame.startTime_ = 0;
  frame.slave_ = nullptr;
  frame.slaveName_.clear();
  Relink(frame, pending_, after);
  context_.Notify(&FarmObserver::FrameMoved, frame, from);
  NotifyJobChanged();
  return true;
}

// --- State machine -------------------------------------------------------------------------------

Frame* Job::TakePendingHead(SlaveSessionLink* session) {
  Frame* frame = pending_.Head();
  if (frame == nullptr) return nullptr;
  // Taken frames queue at the in-progress tail, so that list holds them in the order they were
  // started.
  Relink(*frame, inProgress_, inProgress_.Tail());
  frame->startTime_ = context_.Now();
  // Storing the session lets LetGoOfSession, Rerender and SetDisabled reach it later.
  frame->session_ = session;
  context_.Notify(&FarmObserver::FrameMoved, *frame, FrameListKind::Pending);
  NotifyJobChanged();
  return frame;
}

void Job::SetFrameSlave(Frame& frame, FrameSlave* slave) {
  frame.slave_ = slave;
  // The name is kept beside the pointer; clearing the slave empties both.
  frame.slaveName_ = slave != nullptr ? slave->SlaveName() : std::string();
  context_.Notify(&FarmObserver::FrameChanged, frame);
}

void Job::SetFramePercent(Frame& frame, float percent) {
  frame.SetPercent(percent);
  context_.Notify(&FarmObserver::FrameChanged, frame);
  NotifyJobChanged();
}

bool Job::CompleteFrame(Frame& frame) {
  // Only an in-progress frame of this job completes; a pending or completed one is refused
  // unchanged.
  if (frame.job_ != this || frame.list_ != FrameListKind::InProgress) return false;
  frame.percent_ = 1.0f;
  frame.endTime_ = context_.Now();
  // The link is dropped without calling the session, unlike LetGoOfSession, so nothing is stopped.
  frame.session_ = nullptr;
  Relink(frame, completed_, completed_.Tail());
  context_.Notify(&FarmObserver::FrameMoved, frame, FrameListKind::InProgress);
  NotifyJobChanged();
  return true;
}

bool Job::ReleaseFrame(Frame& frame) {
  // A pending frame is accepted as well and simply moves to the pending head.
  if (frame.job_ != this || frame.list_ == FrameListKind::Completed) return false;
  const FrameListKind from = frame.list_;
  frame.percent_ = 0;
  frame.startTime_ = 0;
  frame.slave_ = nullptr;
  frame.slaveName_.clear();
  // The session is not called here; it clears its own reference, as the caller is the session's
  // ReleaseFrame path.
  frame.session_ = nullptr;
  Relink(frame, pending_, nullptr);
  context_.Notify(&FarmObserver::FrameMoved, frame, from);
  NotifyJobChanged();
  return true;
}

Frame* Job::Rerender(Frame& frame) {
  if (frame.job_ != this || frame.list_ == FrameListKind::Pending) return nullptr;
  SlaveSessionLink* session = frame.session_;
  // Only a frame that is the session's current frame goes through the session; any other frame
  // held by a session is replaced below.
  if (session != nullptr && session->CurrentFrame() == &frame) {
    session->StopRender();
    session->ReleaseFrame();
    // The session's ReleaseFrame is expected to call back into ReleaseFrame above; if the frame is
    // still not pending, it is released here directly.
    if (frame.list_ != FrameListKind::Pending) {  // a session that did not give it back
      if (session->CurrentFrame() == &frame) session->ClearCurrentFrame();
      ReleaseFrame(frame);
    }
    return &frame;
  }
  // The number is read before DestroyFrame deletes the frame.
  const std::uint32_t number = frame.number_;
  DestroyFrame(frame);
  // DestroyFrame has just lowered the frame count by one, so AddFrame cannot hit kMaxFrames here.
  return AddFrame(number, true);
}

// --- Enabling and slaves ---------------------------------------------------------------------------

void Job::SetDisabled(bool disabled, std::optional<DisableJobChoice>& answer) {
  // The flag and JobChanged come before any prompt, so dispatch stops handing out frames while the
  // question is open.
  disabled_ = disabled;
  NotifyJobChanged();
  // The sessions are gathered first: a request may return a frame to the pending list at once.
  std::vector<SlaveSessionLink*> sessions;
  for (Frame& frame : inProgress_) {
    if (frame.session_ != nullptr &&
        std::find(sessions.begin(), sessions.end(), frame.session_) == sessions.end()) {
      sessions.push_back(frame.session_);
    }
  }
  if (!disabled) {
    for (SlaveSessionLink* session : sessions) {
      if (session->IsPaused()) session->ResumeRender();
    }
    return;
  }
  // With nothing in progress, disabling asks no question and leaves `answer` as it was.
  if (inProgress_.Empty()) return;
  if (!answer) answer = context_.GetPrompts().AskDisableJob();
  for (SlaveSessionLink* session : sessions) {
    // The remaining choice, letting the slaves finish, touches no session.
    if (*answer == DisableJobChoice::Pause) session->PauseRender();
    if (*answer == DisableJobChoice::Abort) session->StopRender();
  }
}

void Job::DetachSlaves() {
  if (pool_ != nullptr) {
    for (FrameSlave* slave : pool_->Slaves()) {
      SlaveSessionLink* session = slave != nullptr ? slave->Session() : nullptr;
      // Null slaves, slaves without a session and sessions busy with another job are passed over.
      if (session == nullptr || session->CurrentJob() != this) continue;
      session->CloseProject();
      session->ClearCurrentJob();
      session->ClearCurrentFrame();
    }
  }
  // Frames in progress go back to the head of the pending list, in their order; a session
  // outside the pool that still renders one is told to stop.
  bool moved = false;
  // Taking the tail and pushing it onto the pending head keeps the order: in progress A, B, C
  // moves C, then B, then A, so pending starts A, B, C.
  while (Frame* frame = inProgress_.Tail()) {
    LetGoOfSession(*frame);
    frame->percent_ = 0;
    frame->startTime_ = 0;
    frame->slave_ = nullptr;
    frame->slaveName_.clear();
    Relink(*frame, pending_, nullptr);
    context_.Notify(&FarmObserver::FrameMoved, *frame, FrameListKind::InProgress);
    moved = true;
  }
  if (moved) NotifyJobChanged();
}

void Job::ForgetSlave(const FrameSlave& slave) {
  for (FrameContainer* list : ListsInSearchOrder()) {
    for (Frame& frame : *list) {
      if (frame.slave_ != &slave) continue;
      frame.slave_ = nullptr;
      frame.slaveName_.clear();
      context_.Notify(&FarmObserver::FrameChanged, frame);
    }
  }
}

// --- Errors, bans and crashes ------------------------------------------------------------------------

bool Job::IsSlaveBanned(const FrameSlave& slave) const {
  // Bans are matched by slave name, not by the slave object.
  return std::any_of(bans_.begin(), bans_.end(),
                     [&](const BanRecord& ban) { return EqualsNoCase(ban.slaveName, slave.SlaveName()); });
}

JobRecordFields Job::RecordOf(const FrameSlave& slave, std::string_view description,
                              SlaveFailureValues& event) const {
  // One call fills both the stored record and the event values, with the same time and
  // description.
  const CTime now = context_.Now();
  JobRecordFields record;
  record.description = description;
  record.slaveName = slave.SlaveName();
  record.time = now;
  event.slave = slave.SlaveName();
  event.description = description;
  event.pool = pool_ != nullptr ? pool_->Title() : std::string();
  event.job = name_;
  const SlaveSessionLink* session = slave.Session();
  // The frame is whatever the slave's session currently renders; with none, the event reads "N/A"
  // with a zero elapsed time and the record keeps its default frame fields.
  const Frame* frame = session != nullptr ? session->CurrentFrame() : nullptr;
  if (frame != nullptr) {
    record.frame = frame->Number();
    record.percent = frame->Percent();
    record.startTime = frame->StartTime();
    event.frame = static_cast<std::int32_t>(frame->Number());
    event.time = FormatLocalTime(now, "%m/%d/%Y %I:%M %p");
    event.elapsed = FormatTime(now - frame->StartTime(), 1);
  } else {
    event.time = "N/A";
    event.elapsed = FormatTime(0, 1);
  }
  return record;
}

bool Job::BanSlave(const FrameSlave& slave, std::string_view description) {
  if (IsSlaveBanned(slave)) return false;
  SlaveFailureValues event;
  BanRecord record{RecordOf(slave, description, event)};
  // The event is raised only when the context has an event raiser, and before the ban is stored.
  if (EventRaiser* events = context_.Events()) events->SlaveBanned(std::move(event));
  bans_.push_back(std::move(record));
  NotifyJobChanged();
  return true;
}

void Job::AddJobError(const FrameSlave& slave, std::string_view description) {
  SlaveFailureValues event;
  JobErrorRecord record{RecordOf(slave, description, event)};
  if (EventRaiser* events = context_.Events()) events->JobError(std::move(event));
  errors_.push_back(std::move(record));
  NotifyJobChanged();
}

std::int32_t Job::CountCrash(std::string_view slaveName) {
  for (CrashNode& node : crashCounts_) {
    if (EqualsNoCase(node.slaveName, slaveName)) {
      // The count stops at the int32 maximum instead of overflowing.
      if (node.count < std::numeric_limits<std::int32_t>::max()) ++node.count;
      return node.count;
    }
  }
  // A slave seen for the first time starts at one crash.
  crashCounts_.push_back({std::string(slaveName), 1});
  return 1;
}

std::int32_t Job::GetCrashCount(std::string_view slaveName) const {
  for (const CrashNode& node : crashCounts_) {
    if (EqualsNoCase(node.slaveName, slaveName)) return node.count;
  }
  return 0;
}

bool Job::ForgetCrashes(std::string_view slaveName) {
  const auto found = std::find_if(crashCounts_.begin(), crashCounts_.end(), [&](const CrashNode& node) {
    return EqualsNoCase(node.slaveName, slaveName);
  });
  if (found == crashCounts_.end()) return false;
  crashCounts_.erase(found);
  return true;
}

void Job::ClearJobErrors() {
  errors_.clear();
  NotifyJobChanged();
}

void Job::ClearBans() {
  // Crashes are forgotten by each banned slave's name before the bans themselves go.
  for (const BanRecord& ban : bans_) ForgetCrashes(ban.slaveName);
  bans_.clear();
  NotifyJobChanged();
}

std::size_t Job::RemoveErrors(std::span<const JobErrorRecord* const> records) {
  // RemoveChosenRecords hands back the removed records; only their count is used here.
  const std::size_t removed = RemoveChosenRecords(errors_, records).size();
  if (removed != 0) NotifyJobChanged();
  return removed;
}

std::size_t Job::RemoveBans(std::span<const BanRecord* const> records) {
  const std::vector<BanRecord> removed = RemoveChosenRecords(bans_, records);
  // Each removed ban's slave also loses its crash count, as ClearBans does for all of them.
  for (const BanRecord& ban : removed) ForgetCrashes(ban.slaveName);
  if (!removed.empty()) NotifyJobChanged();
  return removed.size();
}

// --- Texts ----------------------------------------------------------------------------------------

std::string Job::ProgressText() const {
  const std::uint64_t pending = pending_.Count();
  const std::uint64_t rendering = inProgress_.Count();
  const std::uint64_t completed = completed_.Count();
  const std::uint64_t total = pending + rendering + completed;
  int percent = 0;
  if (total != 0) {
    // Rounded half up: 4 of 10 completed gives 40.0 + 0.5, so 40.
    const float share = static_cast<float>(completed) / static_cast<float>(total) * 100.0f;
    percent = static_cast<int>(share + 0.5);
  }
  std::string text = std::to_string(percent) + "% " + std::to_string(completed) + "/" + std::to_string(total);
  // No estimate with nothing completed (no timings yet) or everything completed.
  if (completed == 0 || completed == total) return text;
  // In 64 bits: the summed render times of a large job overflow 32 bits.
  std::int64_t renderSeconds = 0;
  // Each completed frame's end time minus its start time is added to the total.
  for (const Frame& frame : completed_) renderSeconds += frame.endTime_ - frame.startTime_;
  std::int64_t estimate =
      renderSeconds / static_cast<std::int64_t>(completed) * static_cast<std::int64_t>(pending + rendering);
  if (rendering != 0) estimate /= static_cast<std::int64_t>(rendering);
  return text + " Est:" + FormatTime(estimate, 1);
}

std::string Job::ElapsedText() const {
  // The first frame started is the completed head, or the in-progress head when nothing is
  // completed.
  const Frame* first = completed_.Head() != nullptr ? completed_.Head() : inProgress_.Head();
  if (first == nullptr) return FormatTime(0, 1);
  // Once every frame is done the clock stops at the last completion; otherwise it runs to now.
  if (pending_.Empty() && inProgress_.Empty())
    return FormatTime(completed_.Tail()->endTime_ - first->startTime_, 1);
  return FormatTime(context_.Now() - first->startTime_, 1);
}

std::string Job::ColumnText(int column) const {
  switch (column) {
    case 0:
      return name_;
    case 1:
      return ProgressText();
    case 2:
      return ElapsedText();
    case 4:
      return errors_.empty() ? " " : std::to_string(errors_.size());
    case 5:
      return bans_.empty() ? " " : std::to_string(bans_.size());
    case 6:
      // When the project path and the choreography are the same path (ignoring case), that name is
      // shown once.
      if (EqualsNoCase(projectPath_, choreography_))
        return GetNameOnlyWithoutSuffix(choreography_) + ":" + cameraName_;
      return GetNameOnlyWithoutSuffix(projectPath_) + ":" + GetNameOnlyWithoutSuffix(choreography_) + ":" +
             cameraName_;
    case 9:
      return std::to_string(outputSettings_.Fps());
    case 10:
      return outputSettings_.Filename();
    // Columns 3, 7, 8 and any other number are empty here.
    default:
      return {};
  }
}

}  // namespace tessary
