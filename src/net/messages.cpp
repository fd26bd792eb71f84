/*
 * Writes and reads each message's payload with the token stream. Serialize puts the id first and
 * then calls the virtual WritePayload. A receiver reads the id itself, creates the matching object
 * with MakeReceivedMessage and calls Deserialize, which must read fields in exactly the order
 * WritePayload wrote them. Paths pass through NormalizePath on both sides, and a few readers clamp
 * values that arrive out of range instead of failing.
 */
#include "net/messages.h"

#include <cmath>

#include "support/strings.h"

namespace tessary {

namespace {

// Paths travel absolute; both ends may be Windows machines, so "\" is taken as "/".
void WritePath(KivoStream& out, const std::string& path) {
  // An empty path is sent as it is, without normalizing.
  out.String(path.empty() ? std::string() : NormalizePath(path)).Nlb();
}

// False only when no string reads; an empty path stays empty.
bool ReadPath(KivoStream& in, std::string& path) {
  if (!in.ReadString(path)) return false;
  if (!path.empty()) path = NormalizePath(path);
  return true;
}

}  // namespace

void StreamMsg::Serialize(KivoStream& out) const {
  out.Int(id).Nl();
  WritePayload(out);
}

// The base message has no payload; Deserialize on it reads nothing and succeeds.
void StreamMsg::WritePayload(KivoStream&) const {}

bool StreamMsg::Deserialize(KivoStream&) { return true; }

std::string StreamMsg::GetMsgName() const { return "SteamMsg : " + std::to_string(id); }

void StringMsg::WritePayload(KivoStream& out) const { out.String(key).Nlb().String(value).Nlb(); }

bool StringMsg::Deserialize(KivoStream& in) { return in.ReadString(key) && in.ReadString(value); }

void LoadProjectMsg::WritePayload(KivoStream& out) const { WritePath(out, path); }

bool LoadProjectMsg::Deserialize(KivoStream& in) { return ReadPath(in, path); }

void FrameMsg::WritePayload(KivoStream& out) const { out.Int(frame).Nl(); }

bool FrameMsg::Deserialize(KivoStream& in) { return in.ReadInt(frame); }

void RenderInfoMsg::WritePayload(KivoStream& out) const {
  out.String(choreography).Nlb();
  out.String(cameraPath).Nlb();
  out.String(projectPath).Nlb();
  out.String(cameraName).Nlb();
  // The settings blocks go out as raw bytes; on the reading side ReadRaw is given kMaxBlockSize as
  // its limit.
  out.Raw(renderSettingsBlock);
  out.Raw(outputSettingsBlock);
  out.Int(fps).Nl();
  out.Int(timeUnits).Nl();
  out.UInt(flags).Nl();
}

bool RenderInfoMsg::Deserialize(KivoStream& in) {
  // Each read runs only if all the reads before it succeeded, so a failure leaves later fields
  // unchanged.
  return in.ReadString(choreography) && in.ReadString(cameraPath) && in.ReadString(projectPath) &&
         in.ReadString(cameraName) && in.ReadRaw(renderSettingsBlock, kMaxBlockSize) &&
         in.ReadRaw(outputSettingsBlock, kMaxBlockSize) && in.ReadInt(fps) && in.ReadInt(timeUnits) &&
         in.ReadInt(flags);
}

void ErrorMsg::WritePayload(KivoStream& out) const {
  out.Int(code).Nl().String(where).Nlb().String(text).Nlb();
}

bool ErrorMsg::Deserialize(KivoStream& in) {
  return in.ReadInt(code) && in.ReadString(where) && in.ReadString(text);
}

void SuccessfulMsg::WritePayload(KivoStream& out) const { out.Int(code).Nl().String(text).Nlb(); }

bool SuccessfulMsg::Deserialize(KivoStream& in) { return in.ReadInt(code) && in.ReadString(text); }

void ConnectMsg::WritePayload(KivoStream& out) const { out.UInt(version).Nl().String(clientName).Nlb(); }

bool ConnectMsg::Deserialize(KivoStream& in) { return in.ReadInt(version) && in.ReadString(clientName); }

void OpenSlaveMsg::WritePayload(KivoStream& out) const {
  out.UInt(flags).Nl();
  // Only paths whose bit is set go out, in the order slave, folder, scheme; flags 5 sends the
  // slave and scheme paths. The reader tests the same bits, so the flags written first decide what
  // follows.
  if (flags & kSlavePath) WritePath(out, slavePath);
  if (flags & kFolderPath) WritePath(out, folderPath);
  if (flags & kSchemePath) WritePath(out, schemePath);
}

bool OpenSlaveMsg::Deserialize(KivoStream& in) {
  if (!in.ReadInt(flags)) return false;
  return (!(flags & kSlavePath) || ReadPath(in, slavePath)) &&
         (!(flags & kFolderPath) || ReadPath(in, folderPath)) &&
         (!(flags & kSchemePath) || ReadPath(in, schemePath));
}

void PercentCompleteMsg::WritePayload(KivoStream& out) const { out.Float(fraction).Nl(); }

bool PercentCompleteMsg::Deserialize(KivoStream& in) {
  if (!in.ReadFloat(fraction)) {
    // A messenger that divides by zero reports "nan" or "inf": no progress, not a broken message.
    std::string word;
    if (!in.ReadString(word)) return false;
    word = TrimRight(word);
    // A single leading sign is dropped only when something follows it, so "-inf" and "+NaN" are
    // accepted but "-" alone is not.
    const std::string_view text = word.size() > 1 && (word[0] == '-' || word[0] == '+')
                                      ? std::string_view(word).substr(1)
                                      : std::string_view(word);
    if (!EqualsNoCase(text, "nan") && !EqualsNoCase(text, "inf") && !EqualsNoCase(text, "infinity"))
      return false;
    // Any of these words, in any letter case, reads as no progress rather than an error.
    fraction = 0.0f;
    return true;
  }
  // The test is negated so that a NaN which ReadFloat did parse also becomes 0; for example, -0.2
  // reads as 0 and 1.5 reads as 1.
  if (!(fraction >= 0.0f)) fraction = 0.0f;
  if (fraction > 1.0f) fraction = 1.0f;
  return true;
}

void SlaveStatsMsg::WritePayload(KivoStream& out) const {
  out.Int(exeValid).Nl();
  out.UInt(ramMB).Nl();
  // The six strings are written in this fixed order, the same list Deserialize walks.
  for (const std::string* text : {&name, &platform, &os, &version, &slaveExe, &userData})
    out.String(*text).Nlb();
  out.Int(platformIndex).Int(revision).Int(slowPoll).Nl();
}

bool SlaveStatsMsg::Deserialize(KivoStream& in) {
  if (!in.ReadInt(exeValid) || !in.ReadInt(ramMB)) return false;
  for (std::string* text : {&name, &platform, &os, &version, &slaveExe, &userData}) {
    if (!in.ReadString(*text)) return false;
  }
  if (!in.ReadInt(platformIndex) || !in.ReadInt(revision) || !in.ReadInt(slowPoll)) return false;
  // Negative indexes are reset too, so only 0 and 1 are kept.
  if (platformIndex >= 2 || platformIndex < 0) platformIndex = 0;
  return true;
}

void NodeMsg::WritePayload(KivoStream& out) const { out.String(text).Nlb(); }

bool NodeMsg::Deserialize(KivoStream& in) { return in.ReadString(text); }

std::unique_ptr<StreamMsg> MakeReceivedMessage(std::int32_t id) {
  switch (id) {
    case CN_CONNECTMSG:
      return std::make_unique<ConnectMsg>();
    case CN_ERRORMSG:
      return std::make_unique<ErrorMsg>();
    case CN_PERCENTCOMPLETEMSG:
      return std::make_unique<PercentCompleteMsg>();
    case CN_FRAMECOMPLETEMSG:
      // Ids 313 and 334 carry no payload, so a plain StreamMsg with that id is enough.
      return std::make_unique<StreamMsg>(CN_FRAMECOMPLETEMSG);
    case CN_SUCCESSFULMSG:
      return std::make_unique<SuccessfulMsg>();
    case CN_SLAVESTATSMSG:
    case CN_SLAVESTATSUPDATEMSG:
      // Both stats ids share one payload, and the object keeps the id it arrived with.
      return std::make_unique<SlaveStatsMsg>(id);
    case CN_CHANGESLAVEEXEMSG:
      return std::make_unique<ChangeSlaveExeMsg>();
    case CN_READYFORFRAMEMSG:
      return std::make_unique<StreamMsg>(CN_READYFORFRAMEMSG);
    default:
      // For any other id the caller gets null.
      return nullptr;
  }
}

}  // namespace tessary
