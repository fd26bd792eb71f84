#pragma once
// The messages between the server and the messengers of the slave machines. Every message is
// its id and its payload as token-stream tokens; on the connection each is preceded by a 4-byte
// little-endian count of the bytes that follow (see message_framing.h).

#include <cstdint>
#include <memory>
#include <string>

#include "support/kivo_stream.h"

namespace tessary {

// Message ids. Ids 320 to 329 and 333 occur only as codes of an ErrorMsg from a slave.
enum : std::int32_t {
  CN_CONNECTMSG = 300,
  CN_ERRORMSG = 301,
  CN_OPENSLAVEMSG = 302,
  CN_LOADPROJECTMSG = 303,
  CN_RENDERINFOMSG = 304,
  CN_RENDERFRAMEMSG = 305,
  CN_CLOSEPROJECTMSG = 306,
  CN_PAUSERENDERMSG = 307,
  CN_RESUMERENDERMSG = 308,
  CN_STOPRENDERMSG = 309,
  CN_CLOSESLAVEMSG = 310,
  CN_POLLMSG = 311,
  CN_PERCENTCOMPLETEMSG = 312,
  CN_FRAMECOMPLETEMSG = 313,
  CN_SUCCESSFULMSG = 314,
  CN_SLAVESTATSMSG = 316,
  CN_STRINGMSG = 317,
  CN_SLAVESTATSUPDATEMSG = 318,
  CN_CHANGESLAVEEXEMSG = 319,
  CN_SLAVENOTCONNECTEDMSG = 323,
  CN_SHUTDOWNMESSENGERMSG = 330,
  CN_RESETSVNCACHEMSG = 331,
  CN_NODEMSG = 332,
  CN_READYFORFRAMEMSG = 334,
};

// A message with no payload, and the base of all others. Serialize writes the id and the
// payload; Deserialize reads the payload only, the id having been read by the receiver.
class StreamMsg {
 public:
  explicit StreamMsg(std::int32_t messageId) : id(messageId) {}
  virtual ~StreamMsg() = default;

  void Serialize(KivoStream& out) const;
  // False when the payload does not parse.
  virtual bool Deserialize(KivoStream& in);
  virtual std::string GetMsgName() const;

  std::int32_t id;

 protected:
  virtual void WritePayload(KivoStream& out) const;
};

class StringMsg : public StreamMsg {
 public:
  StringMsg() : StreamMsg(CN_STRINGMSG) {}
  StringMsg(std::string k, std::string v) : StreamMsg(CN_STRINGMSG), key(std::move(k)), value(std::move(v)) {}
  bool Deserialize(KivoStream& in) override;
  std::string GetMsgName() const override { return "StringMsg"; }

  std::string key;
  std::string value;

 protected:
  void WritePayload(KivoStream& out) const override;
};

// A path to a file on the slave machine, sent absolute.
class LoadProjectMsg : public StreamMsg {
 public:
  explicit LoadProjectMsg(std::string p = {}) : StreamMsg(CN_LOADPROJECTMSG), path(std::move(p)) {}
  bool Deserialize(KivoStream& in) override;
  std::string GetMsgName() const override { return "LoadProjectMsg"; }

  std::string path;

 protected:
  LoadProjectMsg(std::int32_t messageId, std::string p) : StreamMsg(messageId), path(std::move(p)) {}
  void WritePayload(KivoStream& out) const override;
};

class ChangeSlaveExeMsg : public LoadProjectMsg {
 public:
  explicit ChangeSlaveExeMsg(std::string p = {}) : LoadProjectMsg(CN_CHANGESLAVEEXEMSG, std::move(p)) {}
  std::string GetMsgName() const override { return "ChangeSlaveExeMsg"; }
};

class FrameMsg : public StreamMsg {
 public:
  explicit FrameMsg(std::int32_t f = 0) : StreamMsg(CN_RENDERFRAMEMSG), frame(f) {}
  bool Deserialize(KivoStream& in) override;
  std::string GetMsgName() const override { return "RenderFrameMsg"; }

  std::int32_t frame;

 protected:
  void WritePayload(KivoStream& out) const override;
};

// What a slave needs to render a job's frames. The two settings blocks are the records as they
// save themselves into a stream of version 16.0; the render block begins with the version label.
class RenderInfoMsg : public StreamMsg {
 public:
  // The largest settings block a reader takes.
  static constexpr std::size_t kMaxBlockSize = 1 << 20;

  RenderInfoMsg() : StreamMsg(CN_RENDERINFOMSG) {}
  bool Deserialize(KivoStream& in) override;
  std::string GetMsgName() const override { return "RenderInfoMsg"; }

  std::string choreography;
  std::string cameraPath;
  std::string projectPath;
  std::string cameraName;
  std::string renderSettingsBlock;
  std::string outputSettingsBlock;
  std::int32_t fps = 30;
  std::int32_t timeUnits = 1;
  std::uint32_t flags = 0;  // bit 0: the slave keeps a log

 protected:
  void WritePayload(KivoStream& out) const override;
};

class ErrorMsg : public StreamMsg {
 public:
  ErrorMsg() : StreamMsg(CN_ERRORMSG) {}
  ErrorMsg(std::int32_t c, std::string w, std::string t)
      : StreamMsg(CN_ERRORMSG), code(c), where(std::move(w)), text(std::move(t)) {}
  bool Deserialize(KivoStream& in) override;
  std::string GetMsgName() const override { return "ErrorMsg"; }

  std::int32_t code = 0;
  std::string where;
  std::string text;

 protected:
  void WritePayload(KivoStream& out) const override;
};

class SuccessfulMsg : public StreamMsg {
 public:
  SuccessfulMsg() : StreamMsg(CN_SUCCESSFULMSG) {}
  SuccessfulMsg(std::int32_t c, std::string t) : StreamMsg(CN_SUCCESSFULMSG), code(c), text(std::move(t)) {}
  bool Deserialize(KivoStream& in) override;
  std::string GetMsgName() const override { return "SuccessfulMsg"; }

  std::int32_t code = 0;
  std::string text;

 protected:
  void WritePayload(KivoStream& out) const override;
};

class ConnectMsg : public StreamMsg {
 public:
  ConnectMsg() : StreamMsg(CN_CONNECTMSG) {}
  ConnectMsg(std::uint16_t v, std::string name) : StreamMsg(CN_CONNECTMSG), version(v), clientName(std::move(name)) {}
  bool Deserialize(KivoStream& in) override;
  std::string GetMsgName() const override { return "ConnectMsg"; }

  std::uint16_t version = 1;
  std::string clientName;

 protected:
  void WritePayload(KivoStream& out) const override;
};

class OpenSlaveMsg : public StreamMsg {
 public:
  enum : std::uint32_t { kSlavePath = 1, kFolderPath = 2, kSchemePath = 4 };

  OpenSlaveMsg() : StreamMsg(CN_OPENSLAVEMSG) {}
  bool Deserialize(KivoStream& in) override;
  std::string GetMsgName() const override { return "OpenSlaveMsg"; }

  std::uint32_t flags = 0;
  std::string slavePath;
  std::string folderPath;
  std::string schemePath;

 protected:
  void WritePayload(KivoStream& out) const override;
};

class PercentCompleteMsg : public StreamMsg {
 public:
  explicit PercentCompleteMsg(float f = 0) : StreamMsg(CN_PERCENTCOMPLETEMSG), fraction(f) {}
  // A fraction above 1 reads as 1; one below 0, not a number ("nan") or infinite reads as 0.
  bool Deserialize(KivoStream& in) override;
  std::string GetMsgName() const override { return "PercentCompleteMsg"; }

  float fraction;

 protected:
  void WritePayload(KivoStream& out) const override;
};

class SlaveStatsMsg : public StreamMsg {
 public:
  explicit SlaveStatsMsg(std::int32_t messageId = CN_SLAVESTATSMSG) : StreamMsg(messageId) {}
  // A platform index of 2 or more reads as 0.
  bool Deserialize(KivoStream& in) override;
  std::string GetMsgName() const override { return "SlaveStatsMsg"; }

  std::int32_t exeValid = 0;  // bit 0: the slave program on the machine is valid
  std::uint32_t ramMB = 0;
  std::string name;
  std::string platform;
  std::string os;
  std::string version;
  std::string slaveExe;
  std::string userData;
  std::int32_t platformIndex = 0;  // 0 PC, 1 Mac
  std::int32_t revision = 0;
  std::int32_t slowPoll = 0;

 protected:
  void WritePayload(KivoStream& out) const override;
};

class NodeMsg : public StreamMsg {
 public:
  explicit NodeMsg(std::string t = {}) : StreamMsg(CN_NODEMSG), text(std::move(t)) {}
  bool Deserialize(KivoStream& in) override;
  std::string GetMsgName() const override { return "NodeMsg"; }

  std::string text;

 protected:
  void WritePayload(KivoStream& out) const override;
};

// The message object for an id the server receives (300, 301, 312, 313, 314, 316, 318, 319, 334);
// none for any other id, whose message is skipped unread.
std::unique_ptr<StreamMsg> MakeReceivedMessage(std::int32_t id);

}  // namespace tessary
