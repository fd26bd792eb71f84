/*
 * Runs one messenger connection: OnReceive cuts incoming bytes into messages, lets through only a
 * handshake and then a first machine report, and ProcessMessage hands each message to a handler
 * that updates the slave list, the bound record or the current job. Job and frame are tracked as
 * current (what the slave works on), pending (taken, waiting for the slave to be ready) and
 * loadedJob_ (whose project the slave has open). status_ follows what the slave was asked and what
 * it confirmed. End may be called repeatedly but acts once; the list frees the object later.
 */
#include "net/slave_session.h"

#include "farm/job.h"
#include "net/slave_list.h"
#include "net/slave_pool.h"
#include "net/slave_record.h"
#include "support/string_table.h"
#include "support/strings.h"
#include "support/time_text.h"

namespace tessary {

namespace {

// Indexed by status value, so the order must follow the status constants up to
// kTryingToResumeRender.
constexpr std::int32_t kStatusTexts[] = {195, 196, 197, 198, 4681, 200, 201, 202, 203, 204, 205};

std::string NowText(const FarmContext& farm) { return FormatLocalTime(farm.Now(), "%m/%d/%Y %I:%M %p"); }

}  // namespace

std::string StatusText(std::int32_t status) {
  if (status < 0 || status > kTryingToResumeRender) return "???";
  return Strings().Get(kStatusTexts[status]);
}

CSlaveSocket::CSlaveSocket(SlaveList& list, std::unique_ptr<Connection> connection)
    : list_(list), connection_(std::move(connection)) {}

// Harmless after an earlier End, which returns at once.
CSlaveSocket::~CSlaveSocket() { End(); }

std::string CSlaveSocket::PeerAddress() const { return connection_->PeerAddress(); }

// --- Ending -------------------------------------------------------------------------------------

void CSlaveSocket::End() {
  // End is reached from OnClosed, Drop, OnReceive, the list and the destructor; the flag makes
  // every call after the first do nothing.
  if (ended_) return;
  ended_ = true;
  // The frame goes back before the job pointers are cleared, since ReleaseFrame needs currentJob_.
  ReleaseFrame();
  pendingJob_ = nullptr;
  pendingFrame_ = nullptr;
  currentJob_ = nullptr;
  connection_->Close();
  SlaveRecord* slave = slave_;
  slave_ = nullptr;
  // SessionEnded is given the record only while this session is still its session, so no row is
  // refreshed on behalf of a stale connection.
  if (slave != nullptr && slave->session == this) {
    slave->session = nullptr;
  } else {
    slave = nullptr;  // another session holds the record now
  }
  list_.SessionEnded(slave);
}

void CSlaveSocket::OnClosed(int lossCode) {
  if (ended_) return;
  if (slave_ != nullptr) {
    std::int32_t message = 0;
    // Only these three loss codes leave an error on the slave; any other code ends the session
    // silently, and an unbound session records nothing.
    if (lossCode == kNetworkDown) message = 120;
    if (lossCode == kConnectionAborted) message = 122;
    if (lossCode == kConnectionReset) message = 121;
    if (message != 0) AddSlaveError(Strings().Get(message));
  }
  End();
}

void CSlaveSocket::Drop() {
  if (ended_) return;
  // Reached when a send fails: the slave gets string 274 as an error and its frame goes back to
  // the job.
  if (slave_ != nullptr) AddSlaveError(Strings().Get(274));
  ReleaseFrame();
  status_ = kSlaveClosed;
  currentJob_ = nullptr;
  End();
}

bool CSlaveSocket::Send(const StreamMsg& message) {
  // After End nothing is sent and false comes back.
  return !ended_ && connection_->Send(FrameMessage(message));
}

bool CSlaveSocket::SendOrDrop(const StreamMsg& message) {
  // A failed send drops the session, so callers check ended_ before sending more.
  if (Send(message)) return true;
  Drop();
  return false;
}

// --- Frames -------------------------------------------------------------------------------------

void CSlaveSocket::ClearCurrentFrame() {
  // The pending pair is cleared only when it names the same frame; a different pending frame stays
  // queued.
  if (pendingFrame_ == currentFrame_) {
    pendingFrame_ = nullptr;
    pendingJob_ = nullptr;
  }
  currentFrame_ = nullptr;
}

void CSlaveSocket::ReleaseFrame() {
  // Nothing happens unless both a frame and its job are known.
  if (currentFrame_ != nullptr && currentJob_ != nullptr) {
    currentJob_->ReleaseFrame(*currentFrame_);
    ClearCurrentFrame();
  }
}

void CSlaveSocket::ForgetFrame(const Frame& frame) {
  // Only the pointers are cleared; the frame is not handed back to a job.
  if (currentFrame_ == &frame) currentFrame_ = nullptr;
  if (pendingFrame_ == &frame) {
    pendingFrame_ = nullptr;
    pendingJob_ = nullptr;
  }
}

void CSlaveSocket::ForgetJob(const Job& job) {
  if (currentJob_ == &job) {
    currentJob_ = nullptr;
    currentFrame_ = nullptr;
  }
  if (pendingJob_ == &job) {
    pendingJob_ = nullptr;
    pendingFrame_ = nullptr;
  }
  if (loadedJob_ == &job) loadedJob_ = nullptr;
}

bool CSlaveSocket::InPool() const { return slave_ != nullptr && slave_->pool != nullptr; }

// --- Requests -----------------------------------------------------------------------------------

void CSlaveSocket::OpenSlave() {
  if (!InPool()) return;
  // platformIndex picks the pool's settings for the slave's platform.
  const PlatformPoolOptions& options = slave_->pool->PoolOptionsFor(slave_->platformIndex);
  OpenSlaveMsg message;
  message.flags = (options.overrideSlave ? OpenSlaveMsg::kSlavePath : 0u) |
                  (options.overrideFolders ? OpenSlaveMsg::kFolderPath : 0u) |
                  (options.overrideScheme ? OpenSlaveMsg::kSchemePath : 0u);
  message.slavePath = options.slavePath;
  message.folderPath = options.folderPath;
  message.schemePath = options.schemePath;
  // The status moves only when the request went out; a failed send drops the session.
  if (SendOrDrop(message)) status_ = kTryingToOpenSlave;
}

bool CSlaveSocket::StartNextFrame() {
  if (ended_ || !InPool()) return false;
  Job* job = nullptr;
  Frame* frame = nullptr;
  // A frame parked while the slave was not ready is sent now, without asking the pool again.
  if (readyForFrame_ && pendingFrame_ != nullptr) {
    job = pendingJob_;
    frame = pendingFrame_;
    pendingJob_ = nullptr;
    pendingFrame_ = nullptr;
  } else {
    // A frame still held (a ready report with nothing pending) goes back before a new one is taken.
    ReleaseFrame();
    auto [nextJob, nextFrame] = slave_->pool->NextFrameForSlave(*slave_, *this);
    // No work from the pool returns false; on a ready report ProcessMessage then closes the slave
    // program.
    if (nextJob == nullptr || nextFrame == nullptr) return false;
    job = nextJob;
    frame = nextFrame;
    if (job != currentJob_) loadedJob_ = nullptr;  // another job: its project is loaded anew
    currentFrame_ = frame;
    currentJob_ = job;
    // A slave not yet ready gets the frame parked as pending until its ready report.
    if (!readyForFrame_) {
      pendingJob_ = job;
      pendingFrame_ = frame;
    }
  }

  // The project is loaded again when there is no current job, the project path differs ignoring
  // case, the slave has another job's project loaded, or the job says the revision loaded last
  // needs a reload.
  const bool reload = currentJob_ == nullptr ||
                      !EqualsNoCase(job->ProjectPath(), currentJob_->ProjectPath()) || loadedJob_ != job ||
                      job->ReloadProjectNeeded(loadedRevision_);
  if (reload) {
    // The frame stays pending and readyForFrame_ is cleared, so the slave's ready report after
    // loading the project sends it through the first branch.
    readyForFrame_ = false;
    pendingJob_ = job;
    pendingFrame_ = frame;
    currentJob_ = job;
    currentFrame_ = frame;
    // These sends ignore their result, unlike SendOrDrop; the session is not dropped when one
    // fails.
    Send(StringMsg("JOBNAME", job->Name()));
    status_ = kLoadingFrame;
    Send(LoadProjectMsg(job->ProjectPath()));
    loadedJob_ = job;
    loadedRevision_ = job->ProjectRevision();
    return true;
  }
  // Render settings go with the frame when the slave reported ready or the job changed; the job
  // name only when the job changed.
  SendFrame(*job, *frame, readyForFrame_ || currentJob_ != job, currentJob_ != job);
  return true;
}

void CSlaveSocket::SendFrame(Job& job, Frame& frame, bool sendRenderInfo, bool announceJob) {
  if (sendRenderInfo) {
    RenderInfoMsg info;
    info.choreography = job.Choreography();
    info.cameraPath = job.CameraPath();
    info.projectPath = job.ProjectPath();
    info.cameraName = job.CameraName();
    const Job::SettingsBlocks& blocks = job.RenderInfoBlocks();
    info.renderSettingsBlock = blocks.render;
    info.outputSettingsBlock = blocks.output;
    info.fps = job.OutputSettings().Fps();
    info.timeUnits = list_.GetOptions().timeUnits;
    // Bit 1 of flags carries useLog.
    info.flags = list_.GetOptions().useLog ? 1u : 0u;
    Send(info);
    if (announceJob) Send(StringMsg("JOBNAME", job.Name()));
  }
  // The system message is sent only when its text changed, letter case ignored.
  if (!EqualsNoCase(job.SystemMessage(), lastSystemMessage_)) {
    lastSystemMessage_ = job.SystemMessage();
    Send(StringMsg("SYS", lastSystemMessage_));
  }
  Send(FrameMsg(static_cast<std::int32_t>(frame.Number())));
  currentJob_ = &job;
  currentFrame_ = &frame;
  status_ = kLoadingFrame;
  // The job notes this slave as the frame's renderer.
  job.SetFrameSlave(frame, slave_);
}

void CSlaveSocket::CloseSlave() {
  // A closed slave program is not closed again.
  if (status_ == kSlaveClosed) return;
  // The frame goes back before the request, so it returns even if the send fails and the session
  // drops.
  ReleaseFrame();
  if (!SendOrDrop(StreamMsg(CN_CLOSESLAVEMSG))) return;
  status_ = kTryingToCloseSlave;
  currentJob_ = nullptr;
}

void CSlaveSocket::StopRender() {
  if (SendOrDrop(StreamMsg(CN_STOPRENDERMSG))) status_ = kTryingToStopRender;
}

void CSlaveSocket::PauseRender() {
  if (SendOrDrop(StreamMsg(CN_PAUSERENDERMSG))) status_ = kTryingToPauseRender;
}

void CSlaveSocket::ResumeRender() {
  if (SendOrDrop(StreamMsg(CN_RESUMERENDERMSG))) status_ = kTryingToResumeRender;
}

void CSlaveSocket::CloseProject() {
  if (SendOrDrop(StreamMsg(CN_CLOSEPROJECTMSG))) status_ = kTryingToCloseProject;
  // Cleared even when the send failed, so the next frame loads the project again.
  loadedJob_ = nullptr;
}

void CSlaveSocket::Poll() { SendOrDrop(StreamMsg(CN_POLLMSG)); }

void CSlaveSocket::ChangeSlaveExe(const std::string& path) {
  CloseSlave();
  // CloseSlave may have dropped the session; nothing more is sent then.
  if (!ended_) SendOrDrop(ChangeSlaveExeMsg(path));
}

void CSlaveSocket::ShutdownMessenger() {
  CloseSlave();
  if (!ended_) SendOrDrop(StreamMsg(CN_SHUTDOWNMESSENGERMSG));
}

void CSlaveSocket::ResetSvnCache() { SendOrDrop(StreamMsg(CN_RESETSVNCACHEMSG)); }

void CSlaveSocket::SendNodeText(const std::string& text) { SendOrDrop(NodeMsg(text)); }

// --- Receiving ----------------------------------------------------------------------------------

void CSlaveSocket::OnReceive(std::string_view bytes) {
  if (ended_) return;
  // Bytes are appended first; the loop then handles every complete message in the buffer, stopping
  // when one is incomplete, on a protocol error, or once a handler ended the session.
  assembler_.Append(bytes);
  std::string body;
  while (!ended_) {
    const MessageAssembler::Status status = assembler_.Next(body);
    if (status == MessageAssembler::Status::Incomplete) return;
    if (status == MessageAssembler::Status::ProtocolError) {
      End();
      return;
    }
    // The body's first integer is the message id; the rest is read by the message's Deserialize.
    KivoStream in(std::move(body));
    std::int32_t id = 0;
    if (!in.ReadInt(id)) {
      End();
      return;
    }
    // The gate: first an accepted ConnectMsg, then the first machine report, nothing else before.
    if (!connectAccepted_ && id != CN_CONNECTMSG) {
      End();
      return;
    }
    if (connectAccepted_ && !firstReportSeen_ && id != CN_SLAVESTATSMSG) {
      End();
      return;
    }
    std::unique_ptr<StreamMsg> message = MakeReceivedMessage(id);
    if (!message) continue;  // not ours to handle: skipped by its count
    // A body that fails to parse ends the session.
    if (!message->Deserialize(in)) {
      End();
      return;
    }
    ProcessMessage(*message);
  }
}

void CSlaveSocket::ProcessMessage(StreamMsg& message) {
  switch (message.id) {
    case CN_CONNECTMSG:
      if (!connectAccepted_) HandleConnect(static_cast<ConnectMsg&>(message));
      break;  // a second handshake changes nothing
    case CN_SLAVESTATSMSG:
    case CN_SLAVESTATSUPDATEMSG:
      // Both kinds share a handler; whether a first report was seen decides between registering
      // and updating.
      HandleStats(static_cast<SlaveStatsMsg&>(message), !firstReportSeen_);
      break;
    case CN_ERRORMSG:
      HandleSlaveError(static_cast<ErrorMsg&>(message));
      break;
    case CN_PERCENTCOMPLETEMSG:
      HandlePercent(static_cast<PercentCompleteMsg&>(message));
      break;
    case CN_FRAMECOMPLETEMSG:
      // The pool decides what a completed frame means; the session keeps its pointers.
      if (InPool()) slave_->pool->FrameCompleted(*this);
      break;
    case CN_SUCCESSFULMSG:
      HandleSuccess(static_cast<SuccessfulMsg&>(message));
      break;
    case CN_CHANGESLAVEEXEMSG:
      CloseSlave();
      // The requested path is sent back to the messenger after the slave program is closed.
      if (!ended_) SendOrDrop(ChangeSlaveExeMsg(static_cast<ChangeSlaveExeMsg&>(message).path));
      break;
    case CN_READYFORFRAMEMSG:
      if (InPool()) {
        // Set before StartNextFrame so a pending frame is sent at once.
        readyForFrame_ = true;
        if (!StartNextFrame()) CloseSlave();
      }
      break;
    default:
      break;
  }
}

void CSlaveSocket::HandleConnect(const ConnectMsg& message) {
  // Only version 1 is accepted; any other version gets an error reply and the session ends.
  if (message.version != 1) {
    Send(ErrorMsg(CN_CONNECTMSG, StreamMsg(CN_CONNECTMSG).GetMsgName(), Strings().Get(187)));
    End();
    return;
  }
  // RegisterSlave looks the record up by this name.
  clientName_ = message.clientName;
  connectAccepted_ = true;
}

void CSlaveSocket::HandleStats(const SlaveStatsMsg& message, bool firstReport) {
  if (firstReport) {
    // The flag is set before registering, so a report arriving later in the same buffer goes
    // through UpdateSlave.
    firstReportSeen_ = true;
    list_.RegisterSlave(*this, message);
  } else {
    list_.UpdateSlave(*this, message);
  }
  // Registration may have ended the session or left it unbound.
  if (!ended_ && slave_ != nullptr) CheckSlave(firstReport);
}

void CSlaveSocket::CheckSlave(bool firstReport) {
  const Options& options = list_.GetOptions();
  // A version below the limit refuses the slave; the refusal may end the session, hence the check
  // after it.
  if (CompareNatural(slave_->version, options.lowestAutoJoinVersion) < 0) {
    RefuseSlave("Clientversion for " + slave_->name + "\nreported " + slave_->version + "\nneeded   " +
                options.lowestAutoJoinVersion);
  }
  if (ended_ || slave_ == nullptr) return;
  const std::uint32_t ram = slave_->ramMB;
  const std::uint32_t lowest = options.lowestAutoJoinRam;
  // A first report needs more than the limit, a later one at least the limit: with 1024, a first
  // report of 1024 MB is refused while a later one of 1024 MB passes.
  const bool enoughMemory = firstReport ? ram > lowest : ram >= lowest;
  if (!enoughMemory) {
    list_.Log().WriteLog("Too lttle memory for slavenode " + slave_->name + " reported " +
                         std::to_string(ram) + " MB");
    RefuseSlave("Too little memory for " + slave_->name + "\nreported " + std::to_string(ram) + " MB" +
                "\nneeded   " + std::to_string(lowest) + " MB");
  }
}

void CSlaveSocket::RefuseSlave(const std::string& text) {
  list_.Farm().GetPrompts().MessageRequest(text, kRequestOk | kRequestErrorIcon, kAnswerYes);
  // The prompt comes first; afterwards an ended session is left alone, otherwise the slave program
  // is closed and the messenger told to shut down.
  if (ended_) return;
  CloseSlave();
  if (!ended_) SendOrDrop(StreamMsg(CN_SHUTDOWNMESSENGERMSG));
}

void CSlaveSocket::HandleSuccess(const SuccessfulMsg& message) {
  // Confirmations move the status to the state the request aimed at; stop and close confirmations
  // also hand the frame back.
  switch (message.code) {
    case CN_OPENSLAVEMSG:
      status_ = kWaitingForFrame;
      break;
    case CN_RENDERFRAMEMSG:
      status_ = kRendering;
      break;
    case CN_CLOSEPROJECTMSG:
      status_ = kWaitingForFrame;
      break;
    case CN_PAUSERENDERMSG:
      status_ = kPaused;
      break;
    // A resumed slave renders again, and is polled again as one.
    case CN_RESUMERENDERMSG:
      status_ = kRendering;
      break;
    case CN_STOPRENDERMSG:
      ReleaseFrame();
      status_ = kWaitingForFrame;
      break;
    case CN_CLOSESLAVEMSG:
      status_ = kSlaveClosed;
      ReleaseFrame();
      currentJob_ = nullptr;
      // The project went with the slave program, so the next frame loads it again.
      loadedJob_ = nullptr;
      break;
    default:
      break;
  }
  // Every confirmation redraws the row, known code or not.
  if (slave_ != nullptr) list_.RefreshRow(*slave_);
}

void CSlaveSocket::HandlePercent(const PercentCompleteMsg& message) {
  // Progress counts only for a slave in a pool with a current job and frame.
  if (!InPool() || currentFrame_ == nullptr || currentJob_ == nullptr) return;
  currentJob_->SetFramePercent(*currentFrame_, message.fraction);
  slave_->pool->SlaveChanged(*slave_);
}

// --- Slave errors -------------------------------------------------------------------------------

void CSlaveSocket::AddJobError(const std::string& description) {
  if (currentJob_ != nullptr && slave_ != nullptr) currentJob_->AddJobError(*slave_, description);
}

void CSlaveSocket::AddSlaveError(const std::string& description) {
  if (slave_ != nullptr) list_.AddSlaveError(*slave_, description);
}

void CSlaveSocket::HandleSlaveError(const ErrorMsg& message) {
  const std::int32_t code = message.code;
  const std::string& description = message.text;
  // Code 329 is logged indented, without the SlaveError prefix.
  list_.Log().WriteLog(code == 329 ? "           " + description : "SlaveError " + description);
  // The record is taken before the switch, since handlers below may end the session and clear
  // slave_.
  SlaveRecord* const slave = slave_;

  // A fault of the job: recorded on it, the frame goes back, the slave waits for another.
  const auto jobFault = [&](bool ban) {
    if (currentJob_ != nullptr && slave_ != nullptr) {
      currentJob_->AddJobError(*slave_, description);
      if (ban) currentJob_->BanSlave(*slave_, description);
    }
    ReleaseFrame();
    status_ = kWaitingForFrame;
  };

  // Codes are grouped by effect: some disable the slave, some treat the error as a job fault with
  // or without a ban, some only record it on the slave or the job.
  switch (code) {
    case 302:
      AddSlaveError(description);
      AddSlaveError(Strings().Get(226));
      // DisableSlave with Abort closes a rendering slave program.
      if (slave != nullptr) list_.DisableSlave(*slave, DisableJobChoice::Abort);
      break;
    case 303:
    case 304:
    case 321:
    case 322:
    case 324:
      jobFault(true);
      break;
    case 305:
    case 325:
      jobFault(false);
      break;
    case 306:
      if (slave != nullptr) list_.DisableSlave(*slave, DisableJobChoice::Abort);
      AddJobError(description);
      break;
    case 307:
    case 308:
    case 310:
      AddSlaveError(description);
      break;
    case 309:
      AddJobError(description);
      AddSlaveError(description);
      break;
    case 320:
    case 328:
    case 329:
      if (currentJob_ != nullptr)
        AddJobError(description);
      else
        AddSlaveError(description);
      break;
    case CN_SLAVENOTCONNECTEDMSG:
      if (slave != nullptr) {
        list_.Log().WriteLog("SlaveError CN_SLAVENOTCONNECTEDMSG " + slave->name + " " + description);
        AddJobError(description);
        ReleaseFrame();
        list_.DisableSlave(*slave, DisableJobChoice::Abort);
      } else {
        list_.Log().WriteLog("SlaveError CN_SLAVENOTCONNECTEDMSG !UNKNOWN SLAVE! " + description);
        // An unbound session is only marked closed.
        status_ = kSlaveClosed;
      }
      break;
    case 326:
      HandleCrash(description);
      break;
    case 327:
      AddSlaveError(description);
      ReleaseFrame();
      currentJob_ = nullptr;
      status_ = kSlaveClosed;
      break;
    case 333:
      AddSlaveError(description);
      // The ban follows only when a job is current.
      if (currentJob_ != nullptr) jobFault(true);
      break;
    default:
      break;
  }
  // The job's row is redrawn by the records and frame moves themselves.
  if (!ended_ && slave_ != nullptr) list_.RefreshRow(*slave_);
}

void CSlaveSocket::HandleCrash(const std::string& description) {
  // Nothing but the status changes unless a job and a record are known.
  if (currentJob_ != nullptr && slave_ != nullptr) {
    Job& job = *currentJob_;
    FarmContext& farm = list_.Farm();
    const CTime now = farm.Now();
    SlaveFailureValues crash;
    crash.slave = slave_->name;
    crash.description = description;
    crash.pool = slave_->pool != nullptr ? slave_->pool->Title() : std::string();
    crash.job = job.Name();
    // Without a frame the crash is told as frame 0 with no time spent.
    crash.frame = currentFrame_ != nullptr ? static_cast<std::int32_t>(currentFrame_->Number()) : 0;
    crash.time = NowText(farm);
    crash.elapsed = FormatTime(currentFrame_ != nullptr ? now - currentFrame_->StartTime() : 0, 1);
    if (EventRaiser* events = farm.Events()) events->SlaveCrashed(std::move(crash));
    // The job's crash count for this name replaces "%1" in the text: the third crash turns "crash
    // %1" into "crash 3".
    const std::int32_t crashes = job.CountCrash(slave_->name);
    std::string counted = description;
    Replace(counted, "%1", std::to_string(crashes));
    job.AddJobError(*slave_, counted);
    const Options& options = list_.GetOptions();
    // With banWhenCrash set and numberCrashesToBan 3, the third crash bans the slave from the job.
    if (options.banWhenCrash && crashes >= options.numberCrashesToBan)
      job.BanSlave(*slave_, Strings().Get(248));
    ReleaseFrame();
    currentJob_ = nullptr;
  }
  // After a crash the slave program counts as closed in every case.
  status_ = kSlaveClosed;
}

}  // namespace tessary
