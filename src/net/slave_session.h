#pragma once
// CSlaveSocket: the server's side of one messenger's connection. It takes the handshake, binds
// the connection to the slave's record, keeps the slave's status, turns the server's decisions
// into requests and the slave's reports into changes of status, frames and records.
//
// A session that must end (a failed check, a failed send, a lost connection) is ended at once,
// frame released and record unbound, but the object lives on, marked ended, until the slave list
// frees it after the handler that ended it has returned.

#include <cstdint>
#include <memory>
#include <string>

#include "farm/farm_links.h"
#include "net/message_framing.h"
#include "net/messages.h"
#include "support/connection.h"

namespace tessary {

class Job;
class SlaveList;
class SlaveRecord;

enum SlaveStatus : std::int32_t {
  kSlaveClosed = 0,
  kTryingToOpenSlave = 1,
  kWaitingForFrame = 2,
  kLoadingFrame = 3,
  kRendering = 4,
  kTryingToCloseSlave = 5,
  kTryingToStopRender = 6,
  kTryingToCloseProject = 7,
  kTryingToPauseRender = 8,
  kPaused = 9,
  kTryingToResumeRender = 10,
};

// "Slave Closed", "Rendering" …; "???" for a value that is no status.
std::string StatusText(std::int32_t status);

class CSlaveSocket final : public ConnectionHandler, public SlaveSessionLink {
 public:
  CSlaveSocket(SlaveList& list, std::unique_ptr<Connection> connection);
  ~CSlaveSocket() override;
  CSlaveSocket(const CSlaveSocket&) = delete;
  CSlaveSocket& operator=(const CSlaveSocket&) = delete;

  // --- The connection ---------------------------------------------------------------------
  void OnReceive(std::string_view bytes) override;
  // Records the loss on the slave (10050, 10053 and 10054 have messages) and ends the session.
  void OnClosed(int lossCode) override;
  std::string PeerAddress() const;
  bool IsEnded() const { return ended_; }

  // --- Requests (a failed send drops the session, except inside StartNextFrame) ------------
  // Tells the messenger its first report was registered (the send result is not looked at).
  void SendAcknowledgement() { Send(StreamMsg(CN_CONNECTMSG)); }
  void OpenSlave();
  // Gives the slave its next frame, loading the job's project first when it must. False when the
  // pool has no frame for the slave.
  bool StartNextFrame();
  // Only when the slave program may be running: the frame goes back, then the close request.
  void CloseSlave();
  void StopRender() override;
  void PauseRender() override;
  void ResumeRender() override;
  void CloseProject() override;
  void Poll();
  void ChangeSlaveExe(const std::string& path);
  void ShutdownMessenger();
  void ResetSvnCache();
  void SendNodeText(const std::string& text);
  // A request could not be sent: the slave gets an error record, its frame goes back and the
  // session ends.
  void Drop();

  // --- What the session holds ---------------------------------------------------------------
  std::int32_t Status() const { return status_; }
  void SetStatus(std::int32_t status) { status_ = status; }
  const std::string& ClientName() const { return clientName_; }
  SlaveRecord* Slave() const { return slave_; }
  void SetSlave(SlaveRecord* slave) { slave_ = slave; }
  Frame* PendingFrame() const { return pendingFrame_; }
  bool ReadyForFrame() const { return readyForFrame_; }

  Frame* CurrentFrame() const override { return currentFrame_; }
  Job* CurrentJob() const override { return currentJob_; }
  void ClearCurrentFrame() override;
  void ClearCurrentJob() override { currentJob_ = nullptr; }
  bool IsPaused() const override { return status_ == kPaused; }
  void ReleaseFrame() override;
  void ForgetFrame(const Frame& frame) override;
  void ForgetJob(const Job& job) override;

  // Ends the session without a word to the slave: frame released, record unbound, connection
  // closed. The slave list frees the object later.
  void End();

 private:
  bool Send(const StreamMsg& message);
  // Sends, and drops the session when that fails; false then.
  bool SendOrDrop(const StreamMsg& message);
  void ProcessMessage(StreamMsg& message);
  void HandleConnect(const ConnectMsg& message);
  void HandleStats(const SlaveStatsMsg& message, bool firstReport);
  void HandleSuccess(const SuccessfulMsg& message);
  void HandlePercent(const PercentCompleteMsg& message);
  void HandleSlaveError(const ErrorMsg& message);
  void HandleCrash(const std::string& description);
  // The version and memory checks after a machine report; a slave that fails one is closed and
  // its messenger asked to shut down.
  void CheckSlave(bool firstReport);
  void RefuseSlave(const std::string& text);
  // Sends the job's render information, its name when `announceJob`, and the system message
  // when it changed, then the frame.
  void SendFrame(Job& job, Frame& frame, bool sendRenderInfo, bool announceJob);
  void AddJobError(const std::string& description);
  void AddSlaveError(const std::string& description);
  bool InPool() const;

  SlaveList& list_;
  std::unique_ptr<Connection> connection_;
  MessageAssembler assembler_;
  SlaveRecord* slave_ = nullptr;
  Job* currentJob_ = nullptr;
  Frame* currentFrame_ = nullptr;
  Job* pendingJob_ = nullptr;
  Frame* pendingFrame_ = nullptr;
  // The job whose project the slave has open, and the project revision it loaded.
  const Job* loadedJob_ = nullptr;
  std::uint64_t loadedRevision_ = 0;
  std::string clientName_;
  std::string lastSystemMessage_;
  std::int32_t status_ = kSlaveClosed;
  bool readyForFrame_ = false;
  bool connectAccepted_ = false;
  bool firstReportSeen_ = false;
  bool ended_ = false;
};

}  // namespace tessary
