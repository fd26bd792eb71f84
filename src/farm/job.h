#pragma once
// A render job: what to render (a project or choreography file, a choreography and a camera in
// it), how (its render and output settings) and which frames. The job owns its frames in three
// lists and moves them between the lists; dispatch and the slave sessions drive those moves.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "farm/farm_context.h"
#include "farm/frame.h"
#include "farm/frame_container.h"
#include "farm/frame_range_text.h"
#include "farm/job_records.h"
#include "jobdef/net_object.h"
#include "jobdef/output_settings.h"
#include "jobdef/render_settings.h"
#include "support/prompts.h"

namespace tessary {

class Job final : private SettingsObserver {
 public:
  // The most frames one job holds; a range that would make more is refused with a message.
  static constexpr std::uint64_t kMaxFrames = 10'000'000;
  // String-table id of that message: %1 the job's name, %2 the count of frames it would have.
  static constexpr int kTooManyFramesMessage = 7120;

  // An empty job of `pool` (none for a job in no pool yet), with no frames.
  explicit Job(FarmContext& context, JobPool* pool = nullptr);
  // A copy of `other`'s definition, in no pool: name, files, choreography, camera, system message,
  // settings and flags. Frames, errors, bans and crash counts are not copied. The modify-job
  // wizard edits such a copy.
  Job(const Job& other);
  Job& operator=(const Job&) = delete;
  // Tells the views, destroys every frame (a slave that renders one is told to stop), then
  // detaches the pool's slaves from the job.
  ~Job();

  // Takes over `other`'s definition as the copy constructor does. The project counts as changed:
  // every slave that has it open loads it again before its next frame of this job.
  void CopyFrom(const Job& other);

  // --- Definition ---------------------------------------------------------------------------

  FarmContext& Context() const { return context_; }
  JobPool* Pool() const { return pool_; }
  // A job moved to another pool stays the same object: its slaves are detached first.
  void MoveToPool(JobPool* pool);

  const std::string& Name() const { return name_; }
  void SetName(std::string_view name) { name_ = name; }
  // Absolute path of the project (.prj) or choreography (.cho) file that slaves open.
  const std::string& ProjectPath() const { return projectPath_; }
  void SetProjectPath(std::string_view path) { projectPath_ = path; }
  // The path of a separate choreography file when ChoreographyIsFile(), otherwise the name of a
  // choreography inside the project.
  const std::string& Choreography() const { return choreography_; }
  void SetChoreography(std::string_view choreography) { choreography_ = choreography; }
  bool ChoreographyIsFile() const { return choreographyIsFile_; }
  void SetChoreographyIsFile(bool isFile) { choreographyIsFile_ = isFile; }
  const std::string& CameraName() const { return cameraName_; }
  void SetCameraName(std::string_view name) { cameraName_ = name; }
  const std::string& CameraPath() const { return cameraPath_; }
  void SetCameraPath(std::string_view path) { cameraPath_ = path; }
  const std::string& SystemMessage() const { return systemMessage_; }
  void SetSystemMessage(std::string_view message) { systemMessage_ = message; }
  // The job's position in its pool, set by the export.
  std::int32_t ExportIndex() const { return exportIndex_; }
  void SetExportIndex(std::int32_t index) { exportIndex_ = index; }
  // The scan of the project or choreography file the job wizard read last; none until it reads
  // one. Neither saved nor copied.
  NetProject* ProjectTree() const { return projectTree_.get(); }
  void SetProjectTree(std::unique_ptr<NetProject> tree) { projectTree_ = std::move(tree); }

  NewRenderSettings& RenderSettings() { return renderSettings_; }
  const NewRenderSettings& RenderSettings() const { return renderSettings_; }
  NewOutputSettings& OutputSettings() { return outputSettings_; }
  const NewOutputSettings& OutputSettings() const { return outputSettings_; }
  // The two settings records as they travel to slaves: the render record after the version label,
  // and the output record. Made once and kept until either record changes, since every frame a
  // slave starts carries them.
  struct SettingsBlocks {
    std::string render;
    std::string output;
  };
  const SettingsBlocks& RenderInfoBlocks() const;

  // --- Project loads ------------------------------------------------------------------------
  // Each change that needs slaves to open the project again raises the job's project revision. A
  // session remembers the revision it loaded; every session, not only the next one, reloads when
  // its revision is not the job's. Revisions start at 1, so 0 never counts as loaded.

  std::uint64_t ProjectRevision() const { return projectRevision_; }
  void RequestProjectReload() { ++projectRevision_; }
  // Whether a session that loaded revision `loadedRevision` of this job's project must load it
  // again before it renders a frame of this job.
  bool ReloadProjectNeeded(std::uint64_t loadedRevision) const { return loadedRevision != projectRevision_; }

  // --- Frames -------------------------------------------------------------------------------

  FrameContainer& Pending() { return pending_; }
  const FrameContainer& Pending() const { return pending_; }
  FrameContainer& InProgress() { return inProgress_; }
  const FrameContainer& InProgress() const { return inProgress_; }
  FrameCompleteContainer& Completed() { return completed_; }
  const FrameCompleteContainer& Completed() const { return completed_; }
  const FrameContainer& List(FrameListKind kind) const;
  std::size_t FrameCount() const { return pending_.Count() + inProgress_.Count() + completed_.Count(); }
  // Whether any frame is in progress or completed.
  bool HasStartedFrames() const { return !inProgress_.Empty() || !completed_.Empty(); }

  // Appends the frames of the job's frame range to the pending list: the custom range, or the
  // frames from "Start" to "End" by "Step". False, with a message, when the job would then have
  // more than kMaxFrames frames; nothing is added then.
  bool BuildFrames();
  // Destroys every frame (a slave that renders one is told to stop), builds the frames again and
  // asks every slave to reload the project. When the range would make too many frames the
  // message is shown and the job is left as it was; answers false then.
  bool RebuildFrames();

  // A new frame at the tail of the pending list, or at its head with `atHead`. None when the job
  // already has kMaxFrames frames. Numbers need not be unique.
  Frame* AddFrame(std::uint32_t number, bool atHead);
  // A new frame in the pending list right after `after` (a pending frame of this job), or at its
  // head when `after` is none. None when `after` is not such a frame or the job is full.
  Frame* InsertFrameAfter(std::uint32_t number, Frame* after);
  // For the pool file reader: a frame at the tail of `list` with its fields still to be filled.
  Frame* AddLoadedFrame(FrameListKind list, std::uint32_t number);

  // Destroys `frame`, a frame of this job; a slave that renders it is told to stop.
  void DestroyFrame(Frame& frame);
  // Destroys the first frame with that number, searching the pending, then the in-progress, then
  // the completed list; false when no frame has it.
  bool DeleteFrameNumber(std::uint32_t number);

  // Adds (`add`) or deletes the frames that range text names, one frame per number named (the
  // text "1-5,3" adds frame 3 twice, and deletes two frames numbered 3). Deleting removes, for
  // each number, the first frames with it in the order of DeleteFrameNumber. Adding is refused
  // whole, with a message, when the job would have more than kMaxFrames frames; answers false then.
  bool ApplyRangeText(std::string_view text, bool add);
  // Rewrites the custom range from the frames the job has (completed, in progress, then pending,
  // each from head to tail, not sorted) and makes the range custom.
  void UpdateRangeFromFrames();
  // The frame numbers in that order.
  std::vector<std::uint32_t> FrameNumbersInRangeOrder() const;

  // Moves `frame`, a frame of this job, into the pending list after `after` (a pending frame of
  // this job other than `frame`), or to its head when `after` is none; its progress, start time
  // and slave are cleared and a slave that renders it is told to stop. False when `after` does
  // not qualify.
  bool MoveFrameToPending(Frame& frame, Frame* after);

  // --- The frame's state machine, driven by dispatch and the sessions ------------------------

  // Pending → in progress: the head of the pending list, started now, at the tail of the
  // in-progress list, held by `session` (its current or pending frame). None when nothing is
  // pending.
  Frame* TakePendingHead(SlaveSessionLink* session);
  // The frame was sent to `slave`: the frame names it from now on. None clears it.
  void SetFrameSlave(Frame& frame, FrameSlave* slave);
  // A progress report: the percent, capped at 1.0 (NaN and values below 0 count as 0).
  void SetFramePercent(Frame& frame, float percent);
  // In progress → completed: rendered, ended now, at the tail of the completed list; the session
  // no longer holds it. False when the frame is not in progress.
  bool CompleteFrame(Frame& frame);
  // The frame side of a session's ReleaseFrame: an in-progress (or pending) frame goes to the
  // head of the pending list with its progress, start time and slave cleared. The session clears
  // its own reference. False for a completed frame, which stays.
  bool ReleaseFrame(Frame& frame);
  // "Reset": a pending frame is left alone. A frame that a session renders is stopped and
  // released by that session, back to the head of the pending list. Any other frame is replaced
  // by a fresh frame of the same number at the head of the pending list. Answers the frame now
  // at the head (the same one when released), or none when nothing changed.
  Frame* Rerender(Frame& frame);

  // --- Enabling, modifying, slaves -----------------------------------------------------------

  bool IsDisabled() const { return disabled_; }
  // Enabling resumes every paused slave that renders a frame of the job. Disabling with frames in
  // progress asks what to do with their slaves unless `answer` holds a choice already, and stores
  // the choice there, so one question serves several jobs: pause them, stop them, or let them
  // finish. A disabled job gets no new frames from dispatch.
  void SetDisabled(bool disabled, std::optional<DisableJobChoice>& answer);

  // For every slave of the pool whose session has this job open: close the project and clear the
  // session's current job and frame. Then every frame still in progress returns to the head of
  // the pending list, in its order, so none is left stranded.
  void DetachSlaves();
  // The slave record goes away: frames that name it keep no reference to it, nor its name.
  void ForgetSlave(const FrameSlave& slave);

  // --- Errors, bans and crashes -------------------------------------------------------------

  const std::vector<JobErrorRecord>& Errors() const { return errors_; }
  const std::vector<BanRecord>& Bans() const { return bans_; }
  const std::vector<CrashNode>& CrashCounts() const { return crashCounts_; }

  // Whether a ban names the slave (without regard to case).
  bool IsSlaveBanned(const FrameSlave& slave) const;
  // Bans the slave unless it is banned already: raises the slave-banned event, then keeps a
  // record of what the slave was doing. Answers whether a ban was added.
  bool BanSlave(const FrameSlave& slave, std::string_view description);
  // Raises the job-error event and keeps a record of what the slave was doing.
  void AddJobError(const FrameSlave& slave, std::string_view description);
  // For the pool file reader.
  void AddLoadedError(JobErrorRecord record) { errors_.push_back(std::move(record)); }
  void AddLoadedBan(BanRecord record) { bans_.push_back(std::move(record)); }

  // One more crash of the slave of that name (without regard to case); answers the new count.
  std::int32_t CountCrash(std::string_view slaveName);
  std::int32_t GetCrashCount(std::string_view slaveName) const;
  // Forgets the slave's crashes; answers whether it had any.
  bool ForgetCrashes(std::string_view slaveName);

  void ClearJobErrors();
  // Also forgets the crashes of every banned slave.
  void ClearBans();
  // Removes the records that `records` point at (records of Errors(), as the error dialog's
  // selected rows hold them); pointers to anything else are passed over. Answers how many went.
  // Pointers into the list are invalid afterwards.
  std::size_t RemoveErrors(std::span<const JobErrorRecord* const> records);
  // The same for bans; each ban removed also forgets its slave's crashes.
  std::size_t RemoveBans(std::span<const BanRecord* const> records);

  // --- Texts of the job view ----------------------------------------------------------------

  // "40% 4/10 Est: 0:01:15": the completed share, completed and total frames and, while some
  // frames are done and some are not, an estimate of the time left.
  std::string ProgressText() const;
  // The time since the first frame started, up to the end of the last one once all are done;
  // " 0:00:00" before any frame started.
  std::string ElapsedText() const;
  // 0 name, 1 progress, 2 elapsed, 3 empty, 4 errors and 5 bans (a blank when 0), 6 project,
  // choreography and camera, 9 FPS, 10 output name. The columns that show render settings are
  // left to those settings and are empty here.
  std::string ColumnText(int column) const;

 private:
  void SettingChanged(const SettingsRecord&, SettingId) override { settingsBlocks_.reset(); }
  void CopyDefinition(const Job& other);
  bool AddRangeFramesQuietly();
  bool ApplyRangeTextQuietly(std::string_view text, bool add);
  FrameContainer& MutableList(FrameListKind kind);
  // Pending, in progress, completed: the order in which frames are searched by number.
  std::array<FrameContainer*, 3> ListsInSearchOrder();
  Frame* NewFrame(std::uint32_t number);
  // Moves `frame` from its list into `to` after `after` (head when none).
  void Relink(Frame& frame, FrameContainer& to, Frame* after);
  // The session that holds `frame` lets go of it; one that renders it is told to stop.
  void LetGoOfSession(Frame& frame);
  // Destroys a frame without telling the views.
  void DestroyQuietly(Frame& frame);
  void DestroyAllFramesQuietly();
  void DeleteNamedFrames(const std::vector<FrameWalk>& items);
  void ShowTooManyFrames(std::uint64_t count) const;
  std::optional<std::uint64_t> FrameRangeCount() const;
  JobRecordFields RecordOf(const FrameSlave& slave, std::string_view description,
                           SlaveFailureValues& event) const;
  void NotifyJobChanged() { context_.Notify(&FarmObserver::JobChanged, *this); }

  FarmContext& context_;
  JobPool* pool_ = nullptr;
  std::string name_;
  std::string projectPath_;
  std::string choreography_;
  std::string cameraName_;
  std::string cameraPath_;
  std::string systemMessage_;
  NewRenderSettings renderSettings_;
  NewOutputSettings outputSettings_;
  mutable std::optional<SettingsBlocks> settingsBlocks_;
  FrameContainer pending_;
  FrameContainer inProgress_;
  FrameCompleteContainer completed_;
  std::vector<JobErrorRecord> errors_;
  std::vector<BanRecord> bans_;
  std::vector<CrashNode> crashCounts_;
  std::int32_t exportIndex_ = 0;
  std::unique_ptr<NetProject> projectTree_;
  bool disabled_ = false;
  bool choreographyIsFile_ = false;
  std::uint64_t projectRevision_ = 1;
};

}  // namespace tessary
