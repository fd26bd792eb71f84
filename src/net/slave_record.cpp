/*
 * Turns slave records into the token text of Slaves.dat and back, and copies live machine reports
 * into records. Writing emits a list header, the file version, one header block of labelled fields
 * per record and the list's end header; reading walks the tokens, applies the file version to the
 * stream and hands each record block to ReadRecord, stopping at the first damaged block. The file
 * functions wrap these with a type check on load and a whole-file replace on save.
 */
#include "net/slave_record.h"

#include "support/files.h"

namespace tessary {

namespace {

// Block and label ids of the format; writer and reader must share them, or files already on disk
// lose the field.
constexpr std::int32_t kSlaveList = 358;
constexpr std::int32_t kSlave = 359;
constexpr std::int32_t kFileVersion = 1354;
constexpr std::int32_t kName = 4007;
constexpr std::int32_t kPlatform = 4002;
constexpr std::int32_t kPlatformIndex = 4043;
constexpr std::int32_t kOs = 1831;
constexpr std::int32_t kRam = 1832;
constexpr std::int32_t kVersion = 4001;
constexpr std::int32_t kSlaveExe = 1833;
constexpr std::int32_t kUserData = 1834;
constexpr std::int32_t kExeValid = 1835;
constexpr std::int32_t kFramesRendered = 3802;
constexpr std::int32_t kElapsed = 3803;
constexpr std::int32_t kAverageFrameTime = 3801;

// Reads the labels of one record up to its end header; false when the record is damaged.
bool ReadRecord(KivoStream& in, SlaveRecord& record) {
  // Running out of tokens before the record's end header counts as damage.
  for (Token token; in.ReadToken(token);) {
    if (token.Is(TokenType::EndHeader, kSlave)) return true;
    if (token.type == TokenType::Header) {
      // A record inside a record means the first lost its end; other blocks are additions.
      if (token.id == kSlave || !in.SkipHeader(token)) return false;
      continue;
    }
    // An end header of another block here means the nesting is broken.
    if (token.type == TokenType::EndHeader) return false;
    // Value tokens not read through a label are skipped by the loop.
    if (token.type != TokenType::Label) continue;
    switch (token.id) {
      case kName: in.ReadString(record.name); break;
      case kPlatform: in.ReadString(record.platform); break;
      case kPlatformIndex: in.ReadInt(record.platformIndex); break;
      case kOs: in.ReadString(record.os); break;
      case kRam: in.ReadInt(record.ramMB); break;
      case kVersion: in.ReadString(record.version); break;
      case kSlaveExe: in.ReadString(record.slaveExe); break;
      case kUserData: in.ReadString(record.userData); break;
      case kExeValid: in.ReadBool(record.exeValid); break;
      case kFramesRendered: in.ReadInt(record.framesRendered); break;
      case kElapsed: in.ReadInt(record.elapsed); break;
      case kAverageFrameTime: in.ReadInt(record.avgFrameTime); break;
      // A label this reader does not know is ignored, and its value is skipped as a non-label
      // token.
      default: break;
    }
  }
  return false;
}

}  // namespace

void CopyReport(SlaveRecord& record, const SlaveStatsMsg& report) {
  record.name = report.name;
  record.platform = report.platform;
  record.os = report.os;
  record.version = report.version;
  record.slaveExe = report.slaveExe;
  record.userData = report.userData;
  record.ramMB = report.ramMB;
  // Only the lowest bit counts: 3 gives true, 2 gives false.
  record.exeValid = (report.exeValid & 1) != 0;
  // Any value but 1 becomes 0: 2 gives 0.
  record.platformIndex = report.platformIndex == 1 ? 1 : 0;
  // revision and slowPoll are kept in memory only; WriteSlaveList does not write them.
  record.revision = report.revision;
  record.slowPoll = report.slowPoll;
}

std::string WriteSlaveList(const std::vector<std::unique_ptr<SlaveRecord>>& records) {
  KivoStream out;
  out.Header(kSlaveList).Nl();
  out.Label(kFileVersion).Float(KivoStream::kCurrentVersion).Nl();
  for (const auto& record : records) {
    out.Header(kSlave).Nl();
    out.Label(kName).String(record->name).Nlb();
    out.Label(kPlatform).String(record->platform).Nlb();
    out.Label(kPlatformIndex).Int(record->platformIndex).Nl();
    out.Label(kOs).String(record->os).Nlb();
    out.Label(kRam).UInt(record->ramMB).Nl();
    out.Label(kVersion).String(record->version).Nlb();
    out.Label(kSlaveExe).String(record->slaveExe).Nlb();
    out.Label(kUserData).String(record->userData).Nlb();
    out.Label(kExeValid).Bool(record->exeValid).Nl();
    out.Label(kFramesRendered).Int(record->framesRendered).Nlb();
    out.Label(kElapsed).Int(record->elapsed).Nlb();
    out.Label(kAverageFrameTime).Int(record->avgFrameTime).Nlb();
    out.EndHeader(kSlave).Nl();
  }
  out.EndHeader(kSlaveList).Nl();
  return out.TakeData();
}

std::vector<std::unique_ptr<SlaveRecord>> ReadSlaveList(KivoStream& in) {
  std::vector<std::unique_ptr<SlaveRecord>> records;
  for (Token token; in.ReadToken(token);) {
    if (token.Is(TokenType::EndHeader, kSlaveList)) break;
    if (token.Is(TokenType::Label, kFileVersion)) {
      float version = 0;
      // A version that fails to read leaves the stream's version as it was.
      if (in.ReadFloat(version)) in.SetVersion(version);
    } else if (token.Is(TokenType::Header, kSlave)) {
      auto record = std::make_unique<SlaveRecord>();
      // A damaged record is dropped and reading stops; the records before it are kept.
      if (!ReadRecord(in, *record)) break;
      records.push_back(std::move(record));
    }
  }
  return records;
}

bool SaveSlaveListFile(const std::string& path, const std::vector<std::unique_ptr<SlaveRecord>>& records) {
  return ReplaceFileContents(path, WriteSlaveList(records));
}

std::vector<std::unique_ptr<SlaveRecord>> LoadSlaveListFile(const std::string& path) {
  FileStream in;
  // A missing file or one of another type gives an empty list before anything is parsed.
  if (!IsFileOfType(path, kSlaveList) || !in.Load(path)) return {};
  return ReadSlaveList(in);
}

}  // namespace tessary
