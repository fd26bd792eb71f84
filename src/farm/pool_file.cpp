#include "farm/pool_file.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "net/slave_list.h"
#include "support/prompts.h"
#include "support/string_table.h"
#include "support/strings.h"

namespace tessary {

namespace {

// Keyword ids of the pool file.
constexpr std::int32_t kPool = 344;
constexpr std::int32_t kFileVersion = 1354;
constexpr std::int32_t kAutoJoin = 1819;
constexpr std::int32_t kJob = 327;
constexpr std::int32_t kName = 4007;
constexpr std::int32_t kProjectFile = 1820;
constexpr std::int32_t kChoreographyFile = 1390;
constexpr std::int32_t kChoreography = 1821;
constexpr std::int32_t kCameraName = 1822;
constexpr std::int32_t kCameraPath = 1848;
constexpr std::int32_t kDisabled = 1840;
constexpr std::int32_t kPendingFrames = 343;
constexpr std::int32_t kCompletedFrames = 305;
constexpr std::int32_t kSortKey = 3800;
constexpr std::int32_t kSortAscending = 1849;
constexpr std::int32_t kFrame = 323;
constexpr std::int32_t kSlaveName = 1825;
constexpr std::int32_t kFrameNumber = 1566;
constexpr std::int32_t kReserved = 1826;
constexpr std::int32_t kPercent = 1827;
constexpr std::int32_t kStartTime = 1828;
constexpr std::int32_t kEndTime = 1829;
constexpr std::int32_t kJobError = 316;
constexpr std::int32_t kBan = 298;
constexpr std::int32_t kDescription = 4018;
constexpr std::int32_t kRecordTime = 1837;
constexpr std::int32_t kRecordStartTime = 1839;

// The override labels: slave program, plug-in folder, scheme; PC first, then Mac.
constexpr std::int32_t kOverrideLabels[kPlatformCount][3] = {{1841, 1842, 1843}, {1844, 1845, 1846}};

constexpr float kFileVersionWritten = 16.0f;
constexpr const char* kCopyMark = "TEMPPOOL";
constexpr const char* kCopyNotSaved = "NOTSAVED";

// --- Writing ------------------------------------------------------------------------------------

void WriteFrame(KivoStream& out, const Frame& frame) {
  out.Header(kFrame).Nl();
  out.Label(kName).String(frame.Name()).Nlb();
  // The name alone is kept for a frame whose slave is unknown, so it survives the save.
  if (!frame.SlaveName().empty()) out.Label(kSlaveName).String(frame.SlaveName()).Nlb();
  out.Label(kFrameNumber).UInt(frame.Number()).Nl();
  out.Label(kReserved).Int(frame.Reserved()).Nl();
  out.Label(kPercent).Float(frame.Percent()).Nl();
  out.Label(kStartTime).Int(frame.StartTime()).Nl();
  out.Label(kEndTime).Int(frame.EndTime()).Nl();
  out.EndHeader(kFrame).Nl();
}

void WriteRecordNumbers(KivoStream& out, const JobRecordFields& record) {
  out.Label(kFrameNumber).UInt(record.frame).Nl();
  out.Label(kPercent).Float(record.percent).Nl();
  out.Label(kRecordTime).Int(record.time).Nl();
  out.Label(kRecordStartTime).Int(record.startTime).Nl();
}

void WriteJob(KivoStream& out, const Job& job) {
  out.Header(kJob).Nl();
  out.Label(kName).String(job.Name()).Nlb();
  out.Label(kProjectFile).Path(job.ProjectPath()).Nlb();
  if (job.ChoreographyIsFile()) {
    out.Label(kChoreographyFile).Path(job.Choreography()).Nlb();
  } else {
    out.Label(kChoreography).String(job.Choreography()).Nlb();
  }
  out.Label(kCameraName).String(job.CameraName()).Nlb();
  out.Label(kCameraPath).String(job.CameraPath()).Nlb();
  out.Label(kDisabled).Bool(job.IsDisabled()).Nl();
  job.RenderSettings().Write(out);
  job.OutputSettings().Write(out);

  out.Header(kPendingFrames).Nl();
  for (const Frame& frame : job.Pending()) WriteFrame(out, frame);
  for (const Frame& frame : job.InProgress()) WriteFrame(out, frame);
  out.EndHeader(kPendingFrames).Nl();

  out.Header(kCompletedFrames).Nl();
  out.Label(kSortKey).Int(job.Completed().GetSortKey()).Nl();
  out.Label(kSortAscending).Int(job.Completed().SortAscending() ? 1 : 0).Nl();
  for (const Frame& frame : job.Completed()) WriteFrame(out, frame);
  out.EndHeader(kCompletedFrames).Nl();

  // The two records hold the same fields in different orders.
  for (const JobErrorRecord& error : job.Errors()) {
    out.Header(kJobError).Nl();
    out.Label(kDescription).String(error.description).Nlb();
    out.Label(kSlaveName).String(error.slaveName).Nlb();
    WriteRecordNumbers(out, error);
    out.EndHeader(kJobError).Nl();
  }
  for (const BanRecord& ban : job.Bans()) {
    out.Header(kBan).Nl();
    out.Label(kSlaveName).String(ban.slaveName).Nlb();
    out.Label(kDescription).String(ban.description).Nlb();
    WriteRecordNumbers(out, ban);
    out.EndHeader(kBan).Nl();
  }
  out.EndHeader(kJob).Nl();
}

// --- Reading ------------------------------------------------------------------------------------

// The depth at which a block of ours opens (the pool at 1, its jobs at 2, a job's lists, records
// and settings at 3, frames at 4); 0 for any other block. None of these blocks ever holds a block
// of its own depth or above, so meeting one means the block being read lost its end header.
std::size_t OpeningDepth(std::int32_t id) {
  switch (id) {
    case kPool:
      return 1;
    case kJob:
      return 2;
    case kPendingFrames:
    case kCompletedFrames:
    case kJobError:
    case kBan:
    case NewRenderSettings::kKeyword:
    case NewOutputSettings::kKeyword:
      return 3;
    case kFrame:
      return 4;
    default:
      return 0;
  }
}

// A frame block as read, before the frame is made.
struct FrameFields {
  std::uint32_t number = 0;
  std::int32_t reserved = 0;
  float percent = 0;
  CTime startTime = 0;
  CTime endTime = 0;
  std::string slaveName;
};

class PoolReader {
 public:
  PoolReader(KivoStream& in, CPoolDoc& pool) : in_(in), pool_(pool) {}

  bool ReadPool();

 private:
  // The blocks of ours being read, outermost first; pushed for the life of a block reader.
  class OpenBlock {
   public:
    OpenBlock(PoolReader& reader, std::int32_t id) : reader_(reader) { reader_.open_.push_back(id); }
    ~OpenBlock() { reader_.open_.pop_back(); }
    OpenBlock(const OpenBlock&) = delete;
    OpenBlock& operator=(const OpenBlock&) = delete;

   private:
    PoolReader& reader_;
  };

  // The next header, end header or label; plain lines are passed over.
  bool Next(Token& token);
  // Puts the token just read back, for the reader of an enclosing block.
  void PutBack() { in_.Seek(tokenStart_); }
  // Whether `token`, met directly inside the innermost open block of ours, belongs to an
  // enclosing block instead: the end of an enclosing block, or the header of a block that cannot
  // open at this depth.
  bool EndsInnermost(const Token& token) const { return Breaks(token, open_.size(), open_.size() - 1); }
  // The same for a token met inside an unknown block nested in the innermost block of ours.
  bool EndsUnknown(const Token& token) const { return Breaks(token, open_.size() + 1, open_.size()); }
  bool Breaks(const Token& token, std::size_t depth, std::size_t enclosing) const;
  // Passes over an unknown block, nested blocks included, up to its end header, or up to a token
  // that belongs to a block of ours around it (put back). False when the data ends first.
  bool SkipUnknown(const Token& header);

  bool ReadJob(Job& job);
  // After a job failed: passes over what is left of it, up to its end header or up to the next
  // job or the pool's end (put back).
  void SkipRestOfJob();
  bool ReadFrameList(Job& job, std::int32_t listId);
  bool ReadFrame(FrameFields& frame);
  bool AddFrame(Job& job, bool completed, FrameFields& fields, Frame*& lastStarted);
  bool ReadRecord(JobRecordFields& record, std::int32_t id);
  // A settings block read through the record's own ParseArg hook. A block that loses its end
  // header is closed where the next block of the job begins; the job goes on.
  bool ReadSettings(SettingsRecord& record, const Token& header);
  void CloseSettings(SettingsRecord& record);
  // A frame number as a 32-bit long (negative numbers wrap) or an unsigned 32-bit number.
  bool ReadFrameNumber(std::uint32_t& number);
  FrameSlave* FindSlave(const std::string& name) const;

  KivoStream& in_;
  CPoolDoc& pool_;
  std::vector<std::int32_t> open_;
  std::size_t tokenStart_ = 0;
};

bool PoolReader::Next(Token& token) {
  for (;;) {
    tokenStart_ = in_.Position();
    if (!in_.ReadToken(token)) return false;
    if (token.type != TokenType::Line) return true;
  }
}

bool PoolReader::Breaks(const Token& token, std::size_t depth, std::size_t enclosing) const {
  if (token.type == TokenType::Header) {
    const std::size_t opens = OpeningDepth(token.id);
    return opens != 0 && opens <= depth;
  }
  if (token.type == TokenType::EndHeader) {
    return std::find(open_.begin(), open_.begin() + static_cast<std::ptrdiff_t>(enclosing), token.id) !=
           open_.begin() + static_cast<std::ptrdiff_t>(enclosing);
  }
  return false;
}

bool PoolReader::SkipUnknown(const Token& header) {
  std::size_t depth = 0;
  for (Token token; Next(token);) {
    if (token.type == TokenType::EndHeader && SameKeyword(token, header)) {
      if (depth == 0) return true;
      --depth;
    } else if (EndsUnknown(token)) {
      PutBack();
      return true;
    } else if (token.type == TokenType::Header && SameKeyword(token, header)) {
      ++depth;
    }
  }
  return false;
}

bool PoolReader::ReadPool() {
  pool_.SetAutoJoin(false);
  PoolOptions overrides{};
  Token token;
  // The first header must be the pool's; a version label may come before it.
  for (;;) {
    if (!Next(token) || token.type == TokenType::EndHeader) return false;
    if (token.type == TokenType::Header) break;
    float version = 0;
    if (token.Is(TokenType::Label, kFileVersion) && in_.ReadFloat(version)) in_.SetVersion(version);
  }
  if (token.id != kPool) return false;

  OpenBlock block(*this, kPool);
  while (Next(token)) {
    if (token.Is(TokenType::EndHeader, kPool)) {
      pool_.SetOverrides(overrides);
      return true;
    }
    if (token.type == TokenType::Header) {
      if (token.id == kJob) {
        auto job = std::make_unique<Job>(pool_.Context().farm, &pool_);
        if (ReadJob(*job)) {
          pool_.AppendLoadedJob(std::move(job));
        } else {
          SkipRestOfJob();
        }
      } else if (token.id != kPool && !SkipUnknown(token)) {
        return false;
      }
      continue;
    }
    if (token.type != TokenType::Label) continue;
    if (token.id == kFileVersion) {
      float version = 0;
      if (in_.ReadFloat(version)) in_.SetVersion(version);
    } else if (token.id == kAutoJoin) {
      std::int32_t autoJoin = 0;
      if (in_.ReadInt(autoJoin)) pool_.SetAutoJoin(autoJoin != 0);
    } else {
      for (int platform = 0; platform < kPlatformCount; ++platform) {
        PlatformPoolOptions& options = overrides[platform];
        const std::int32_t* labels = kOverrideLabels[platform];
        // The paths name files on the slave machines: kept as they stand.
        if (token.id == labels[0] && in_.ReadString(options.slavePath)) options.overrideSlave = true;
        if (token.id == labels[1] && in_.ReadString(options.folderPath)) options.overrideFolders = true;
        if (token.id == labels[2] && in_.ReadString(options.schemePath)) options.overrideScheme = true;
      }
    }
  }
  return false;
}

bool PoolReader::ReadJob(Job& job) {
  OpenBlock block(*this, kJob);
  std::optional<DisableJobChoice> noQuestion;  // a job being read has no frames in progress
  std::string text;
  for (Token token; Next(token);) {
    if (token.Is(TokenType::EndHeader, kJob)) return true;
    if (EndsInnermost(token)) {
      PutBack();
      return false;
    }
    if (token.type == TokenType::Header) {
      switch (token.id) {
        case kPendingFrames:
        case kCompletedFrames:
          if (!ReadFrameList(job, token.id)) return false;
          break;
        case kJobError: {
          JobErrorRecord error;
          if (ReadRecord(error, kJobError)) job.AddLoadedError(std::move(error));
          break;
        }
        case kBan: {
          BanRecord ban;
          if (ReadRecord(ban, kBan)) job.AddLoadedBan(std::move(ban));
          break;
        }
        case NewRenderSettings::kKeyword:
          if (!ReadSettings(job.RenderSettings(), token)) return false;
          break;
        case NewOutputSettings::kKeyword:
          if (!ReadSettings(job.OutputSettings(), token)) return false;
          break;
        default:
          if (!SkipUnknown(token)) return false;
      }
      continue;
    }
    if (token.type != TokenType::Label) continue;
    switch (token.id) {
      case kName:
        if (in_.ReadString(text)) job.SetName(text);
        break;
      case kProjectFile:
        if (in_.ReadPath(text)) job.SetProjectPath(text);
        break;
      case kChoreographyFile:
        // Written relative like every file of the pool, so read back absolute.
        if (in_.ReadPath(text)) {
          job.SetChoreography(text);
          job.SetChoreographyIsFile(true);
        }
        break;
      case kChoreography:
        if (in_.ReadString(text)) {
          job.SetChoreography(text);
          job.SetChoreographyIsFile(false);
        }
        break;
      case kCameraName:
        if (in_.ReadString(text)) job.SetCameraName(text);
        break;
      case kCameraPath:
        if (in_.ReadString(text)) job.SetCameraPath(text);
        break;
      case kDisabled: {
        bool disabled = false;
        if (in_.ReadBool(disabled)) job.SetDisabled(disabled, noQuestion);
        break;
      }
      default:
        // A setting outside its record's block: offered to the render settings, then the output's.
        if (job.RenderSettings().ParseArg(in_, token) == ParseArgResult::NotHandled)
          job.OutputSettings().ParseArg(in_, token);
    }
  }
  return false;
}

void PoolReader::SkipRestOfJob() {
  for (Token token; Next(token);) {
    if (token.Is(TokenType::EndHeader, kJob)) return;
    if (token.Is(TokenType::Header, kJob) || token.Is(TokenType::EndHeader, kPool)) {
      PutBack();
      return;
    }
  }
}

bool PoolReader::ReadFrameList(Job& job, std::int32_t listId) {
  OpenBlock block(*this, listId);
  const bool completed = listId == kCompletedFrames;
  Frame* lastStarted = nullptr;
  for (Token token; Next(token);) {
    if (token.Is(TokenType::EndHeader, listId)) return true;
    if (EndsInnermost(token)) {
      PutBack();
      return false;
    }
    if (token.Is(TokenType::Header, kFrame)) {
      FrameFields fields;
      if (!ReadFrame(fields) || !AddFrame(job, completed, fields, lastStarted)) return false;
    } else if (token.type == TokenType::Header) {
      if (!SkipUnknown(token)) return false;
    } else if (completed && token.Is(TokenType::Label, kSortKey)) {
      std::int32_t key = 0;
      if (in_.ReadInt(key)) job.Completed().SetSort(key, job.Completed().SortAscending());
    } else if (completed && token.Is(TokenType::Label, kSortAscending)) {
      std::int32_t ascending = 0;
      if (in_.ReadInt(ascending)) job.Completed().SetSort(job.Completed().GetSortKey(), ascending != 0);
    }
  }
  return false;
}

bool PoolReader::ReadFrame(FrameFields& frame) {
  OpenBlock block(*this, kFrame);
  for (Token token; Next(token);) {
    if (token.Is(TokenType::EndHeader, kFrame)) return true;
    if (EndsInnermost(token)) {
      PutBack();
      return false;
    }
    if (token.type == TokenType::Header) {
      if (!SkipUnknown(token)) return false;
      continue;
    }
    if (token.type != TokenType::Label) continue;
    switch (token.id) {
      case kSlaveName:
        in_.ReadString(frame.slaveName);
        break;
      case kFrameNumber:
        ReadFrameNumber(frame.number);
        break;
      case kReserved:
        in_.ReadInt(frame.reserved);
        break;
      case kPercent:
        in_.ReadFloat(frame.percent);
        break;
      case kStartTime:
        in_.ReadInt(frame.startTime);
        break;
      case kEndTime:
        in_.ReadInt(frame.endTime);
        break;
      default:
        break;  // the name is made from the number
    }
  }
  return false;
}

bool PoolReader::AddFrame(Job& job, bool completed, FrameFields& fields, Frame*& lastStarted) {
  Frame* frame = nullptr;
  if (completed) {
    frame = job.AddLoadedFrame(FrameListKind::Completed, fields.number);
  } else if (fields.startTime != 0) {
    // A frame that was in progress when the pool was saved: pending again, ahead of the frames
    // that never started, in its order.
    frame = job.InsertFrameAfter(fields.number, lastStarted);
    lastStarted = frame;
  } else {
    frame = job.AddLoadedFrame(FrameListKind::Pending, fields.number);
  }
  if (frame == nullptr) return false;  // the job is full
  if (!fields.slaveName.empty()) {
    if (FrameSlave* slave = FindSlave(fields.slaveName)) job.SetFrameSlave(*frame, slave);
    frame->SetSlaveName(std::move(fields.slaveName));
  }
  frame->SetReserved(fields.reserved);
  frame->SetPercent(fields.percent);
  frame->SetStartTime(fields.startTime);
  frame->SetEndTime(fields.endTime);
  return true;
}

bool PoolReader::ReadRecord(JobRecordFields& record, std::int32_t id) {
  OpenBlock block(*this, id);
  for (Token token; Next(token);) {
    if (token.Is(TokenType::EndHeader, id)) return true;
    if (EndsInnermost(token)) {
      PutBack();
      return false;
    }
    if (token.type == TokenType::Header) {
      if (!SkipUnknown(token)) return false;
      continue;
    }
    if (token.type != TokenType::Label) continue;
    switch (token.id) {
      case kDescription:
        in_.ReadString(record.description);
        break;
      case kSlaveName:
        in_.ReadString(record.slaveName);
        break;
      case kFrameNumber:
        ReadFrameNumber(record.frame);
        break;
      case kPercent:
        in_.ReadFloat(record.percent);
        break;
      case kRecordTime:
        in_.ReadInt(record.time);
        break;
      case kRecordStartTime:
        in_.ReadInt(record.startTime);
        break;
      default:
        break;
    }
  }
  return false;
}

bool PoolReader::ReadSettings(SettingsRecord& record, const Token& header) {
  OpenBlock block(*this, header.id);
  if (record.ParseArg(in_, header) != ParseArgResult::Handled) return SkipUnknown(header);
  for (Token token; Next(token);) {
    if (EndsInnermost(token)) {
      CloseSettings(record);
      PutBack();
      return true;
    }
    switch (record.ParseArg(in_, token)) {
      case ParseArgResult::EndOfBlock:
        return true;
      case ParseArgResult::Handled:
        break;
      case ParseArgResult::NotHandled:
        if (token.type == TokenType::Header && !SkipUnknown(token)) {
          CloseSettings(record);
          return false;
        }
        break;
      case ParseArgResult::Abort:
      case ParseArgResult::SkipBlock:
        // The record wants no more of its block: pass over the rest of it.
        CloseSettings(record);
        for (Token rest; Next(rest);) {
          if (rest.Is(TokenType::EndHeader, header.id)) return true;
          if (EndsInnermost(rest)) {
            PutBack();
            return true;
          }
        }
        return false;
    }
  }
  CloseSettings(record);
  return false;
}

void PoolReader::CloseSettings(SettingsRecord& record) {
  // Ending the record's outermost block ends every block left open inside it.
  Token end;
  end.type = TokenType::EndHeader;
  end.id = record.Keyword();
  record.ParseArg(in_, end);
}

bool PoolReader::ReadFrameNumber(std::uint32_t& number) {
  std::int64_t value = 0;
  if (!in_.ReadInt(value) || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  number = static_cast<std::uint32_t>(value);
  return true;
}

FrameSlave* PoolReader::FindSlave(const std::string& name) const {
  SlaveList* slaves = pool_.Context().slaves;
  return slaves != nullptr ? slaves->Find(name) : nullptr;
}

}  // namespace

void WritePool(const CPoolDoc& pool, KivoStream& out) {
  out.SetVersion(kFileVersionWritten);
  out.Header(kPool).Nl();
  out.Label(kFileVersion).Float(kFileVersionWritten).Nl();
  out.Label(kAutoJoin).Int(pool.AutoJoin() ? 1 : 0).Nl();
  for (int platform = 0; platform < kPlatformCount; ++platform) {
    const PlatformPoolOptions& options = pool.Overrides()[platform];
    const std::int32_t* labels = kOverrideLabels[platform];
    // The paths name files on the slave machines: written as they stand, never made relative.
    if (options.overrideSlave) out.Label(labels[0]).String(options.slavePath).Nlb();
    if (options.overrideFolders) out.Label(labels[1]).String(options.folderPath).Nlb();
    if (options.overrideScheme) out.Label(labels[2]).String(options.schemePath).Nlb();
  }
  for (const auto& job : pool.Jobs()) WriteJob(out, *job);
  out.EndHeader(kPool).Nl();
}

void WritePoolCopy(const CPoolDoc& pool, KivoStream& out) {
  out.String(kCopyMark).Nl();
  out.String(pool.PathName().empty() ? std::string(kCopyNotSaved) : pool.PathName()).Nl();
  WritePool(pool, out);
}

bool ReadPool(KivoStream& in, CPoolDoc& pool) { return PoolReader(in, pool).ReadPool(); }

PoolFileRead ReadPoolFile(PoolContext& context, const std::string& path) {
  PoolFileRead result;
  FileStream in;
  if (!in.Load(path)) {
    result.error = PoolFileError::Unreadable;
    return result;
  }
  const std::string fullPath = GetUNCFileName(path);
  std::string ownPath;
  std::string first;
  if (in.ReadString(first) && EqualsNoCase(first, kCopyMark)) {
    result.temporaryCopy = true;
    std::string second;
    if (in.ReadString(second) && !EqualsNoCase(second, kCopyNotSaved)) ownPath = second;
    in.SetBasePath(ownPath.empty() ? fullPath : ownPath);
  } else {
    in.Seek(0);
    in.SetBasePath(fullPath);
  }

  auto pool = std::make_unique<CPoolDoc>(context);
  if (!ReadPool(in, *pool)) {
    result.error = PoolFileError::Invalid;
    return result;
  }
  if (!result.temporaryCopy) {
    pool->SetPathName(fullPath);
  } else {
    if (ownPath.empty()) {
      pool->SetUntitled();
    } else {
      pool->SetPathName(ownPath);
    }
    pool->SetModifiedFlag(true);
  }
  result.pool = std::move(pool);
  return result;
}

std::unique_ptr<CPoolDoc> OpenPool(PoolContext& context, const std::string& path) {
  PoolFileRead read = ReadPoolFile(context, path);
  if (read.error == PoolFileError::Invalid) {
    context.farm.GetPrompts().MessageRequest(Strings().Format(143, path), kRequestOk, kAnswerYes);
  }
  return std::move(read.pool);
}

}  // namespace tessary
