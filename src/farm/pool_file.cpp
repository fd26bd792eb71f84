#include "farm/pool_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "net/slave_list.h"
#include "support/keywords.h"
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

// A keyword's text as it stands in a file, with what a reader needs to recognise it fast:
// keywords are short, so they are compared sixteen bytes at a time where the data allows it.
class Pattern {
 public:
  explicit Pattern(std::string text) : text_(std::move(text)) {
    unsigned char bytes[16] = {};
    unsigned char counted[16] = {};
    for (std::size_t i = 0; i < text_.size() && i < 16; ++i) {
      bytes[i] = static_cast<unsigned char>(text_[i]);
      counted[i] = 0xff;
    }
    std::memcpy(words_, bytes, sizeof words_);
    std::memcpy(masks_, counted, sizeof masks_);
  }
  const std::string& Text() const { return text_; }
  std::size_t Size() const { return text_.size(); }
  // Whether the bytes from `at` begin with the text and at least one byte follows it before `end`.
  bool At(const char* at, const char* end) const {
    const std::size_t left = static_cast<std::size_t>(end - at);
    if (left <= text_.size()) return false;
    if (text_.size() <= 16 && left >= 16) {
      std::uint64_t have[2];
      std::memcpy(have, at, sizeof have);
      return ((have[0] ^ words_[0]) & masks_[0]) == 0 && ((have[1] ^ words_[1]) & masks_[1]) == 0;
    }
    return std::memcmp(at, text_.data(), text_.size()) == 0;
  }

 private:
  std::string text_;
  std::uint64_t words_[2] = {0, 0};
  std::uint64_t masks_[2] = {0, 0};
};

// How the token stream spells a keyword of ours, in a stream of version 13.0 and above.
struct Spelling {
  Pattern label;      // "FrameNumber="
  Pattern header;     // "<Frame>"
  Pattern endHeader;  // "</Frame>"
};

const Spelling& SpellingOf(std::int32_t id) {
  static const std::unordered_map<std::int32_t, Spelling> spellings = [] {
    std::unordered_map<std::int32_t, Spelling> made;
    // clang-format off
    for (const std::int32_t keyword :
         {kPool, kFileVersion, kAutoJoin, kJob, kName, kProjectFile, kChoreographyFile, kChoreography, kCameraName,
          kCameraPath, kDisabled, kPendingFrames, kCompletedFrames, kSortKey, kSortAscending, kFrame, kSlaveName,
          kFrameNumber, kReserved, kPercent, kStartTime, kEndTime, kJobError, kBan, kDescription, kRecordTime,
          kRecordStartTime, kOverrideLabels[0][0], kOverrideLabels[0][1], kOverrideLabels[0][2],
          kOverrideLabels[1][0], kOverrideLabels[1][1], kOverrideLabels[1][2]}) {
      // clang-format on
      const std::string text = KeywordTable::Builtin().Text(keyword);
      made.emplace(keyword,
                   Spelling{Pattern(text + "="), Pattern("<" + text + ">"), Pattern("</" + text + ">")});
    }
    return made;
  }();
  return spellings.at(id);
}

// Writes the tokens of the pool file straight into its text, byte for byte as KivoStream writes
// them (a file has hundreds of thousands of frames): each label with its value and its line end,
// each header and end header alone on its line. The settings records write themselves through a
// KivoStream of their own.
class PoolWriter {
 public:
  explicit PoolWriter(std::string_view basePath) : basePath_(basePath) {}

  void Pool(const CPoolDoc& pool);
  void Line(std::string_view value) {
    AppendOneLine(value);
    text_ += '\n';
  }
  std::string Take() { return std::move(text_); }

 private:
  void Job(const tessary::Job& job);
  void Frame(const tessary::Frame& frame);
  void RecordNumbers(const JobRecordFields& record);

  void Header(const Spelling& keyword) {
    text_ += keyword.header.Text();
    text_ += '\n';
  }
  void EndHeader(const Spelling& keyword) {
    text_ += keyword.endHeader.Text();
    text_ += '\n';
  }
  // Strings are one line: a line break inside one becomes a blank.
  void AppendOneLine(std::string_view value) {
    const std::size_t start = text_.size();
    text_ += value;
    for (std::size_t i = start; i < text_.size(); ++i) {
      if (text_[i] == '\n' || text_[i] == '\r') text_[i] = ' ';
    }
  }
  void String(const Spelling& keyword, std::string_view value) {
    text_ += keyword.label.Text();
    Line(value);
  }
  // A file of the pool's own, relative to the pool file when both are absolute.
  void Path(const Spelling& keyword, std::string_view path) {
    const bool relate = !basePath_.empty() && IsAbsolutePath(path) && IsAbsolutePath(basePath_);
    String(keyword, relate ? GetRelativePath(path, basePath_) : NormalizeSeparators(path));
  }
  template <typename Value>
  void Number(const Spelling& keyword, Value value) {
    text_ += keyword.label.Text();
    char digits[32];
    text_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    text_ += '\n';
  }
  void Float(const Spelling& keyword, float value) {
    // The shortest text that reads back the same; never NaN or an infinity.
    Number(keyword, std::isfinite(value) ? value : 0.0f);
  }
  void Bool(const Spelling& keyword, bool value) {
    text_ += keyword.label.Text();
    text_ += value ? "TRUE\n" : "FALSE\n";
  }
  void Settings(const SettingsRecord& settings) {
    KivoStream out;
    out.SetVersion(kFileVersionWritten);
    out.SetBasePath(std::string(basePath_));
    settings.Write(out);
    text_ += out.Data();
  }

  std::string_view basePath_;
  std::string text_;
  std::string frameName_;  // "Frame ", as the frames name themselves
  std::string block_;      // where a frame block is assembled
  const Spelling& frame_ = SpellingOf(kFrame);
  const Spelling& name_ = SpellingOf(kName);
  const Spelling& slaveName_ = SpellingOf(kSlaveName);
  const Spelling& number_ = SpellingOf(kFrameNumber);
  const Spelling& reserved_ = SpellingOf(kReserved);
  const Spelling& percent_ = SpellingOf(kPercent);
  const Spelling& startTime_ = SpellingOf(kStartTime);
  const Spelling& endTime_ = SpellingOf(kEndTime);
};

void PoolWriter::Pool(const CPoolDoc& pool) {
  std::size_t frames = 0;
  for (const auto& job : pool.Jobs()) frames += job->FrameCount();
  text_.reserve(text_.size() + frames * 160 + pool.Jobs().size() * 8192 + 256);

  Header(SpellingOf(kPool));
  Float(SpellingOf(kFileVersion), kFileVersionWritten);
  Number(SpellingOf(kAutoJoin), pool.AutoJoin() ? 1 : 0);
  for (int platform = 0; platform < kPlatformCount; ++platform) {
    const PlatformPoolOptions& options = pool.Overrides()[platform];
    const std::int32_t* labels = kOverrideLabels[platform];
    // The paths name files on the slave machines: written as they stand, never made relative.
    if (options.overrideSlave) String(SpellingOf(labels[0]), options.slavePath);
    if (options.overrideFolders) String(SpellingOf(labels[1]), options.folderPath);
    if (options.overrideScheme) String(SpellingOf(labels[2]), options.schemePath);
  }
  frameName_ = Strings().Get(4695) + " ";
  std::replace_if(
      frameName_.begin(), frameName_.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  for (const auto& job : pool.Jobs()) Job(*job);
  EndHeader(SpellingOf(kPool));
}

void PoolWriter::Job(const tessary::Job& job) {
  Header(SpellingOf(kJob));
  String(name_, job.Name());
  Path(SpellingOf(kProjectFile), job.ProjectPath());
  if (job.ChoreographyIsFile()) {
    Path(SpellingOf(kChoreographyFile), job.Choreography());
  } else {
    String(SpellingOf(kChoreography), job.Choreography());
  }
  String(SpellingOf(kCameraName), job.CameraName());
  String(SpellingOf(kCameraPath), job.CameraPath());
  Bool(SpellingOf(kDisabled), job.IsDisabled());
  Settings(job.RenderSettings());
  Settings(job.OutputSettings());

  Header(SpellingOf(kPendingFrames));
  for (const tessary::Frame& frame : job.Pending()) Frame(frame);
  for (const tessary::Frame& frame : job.InProgress()) Frame(frame);
  EndHeader(SpellingOf(kPendingFrames));

  Header(SpellingOf(kCompletedFrames));
  Number(SpellingOf(kSortKey), job.Completed().GetSortKey());
  Number(SpellingOf(kSortAscending), job.Completed().SortAscending() ? 1 : 0);
  for (const tessary::Frame& frame : job.Completed()) Frame(frame);
  EndHeader(SpellingOf(kCompletedFrames));

  // The two records hold the same fields in different orders.
  for (const JobErrorRecord& error : job.Errors()) {
    Header(SpellingOf(kJobError));
    String(SpellingOf(kDescription), error.description);
    String(slaveName_, error.slaveName);
    RecordNumbers(error);
    EndHeader(SpellingOf(kJobError));
  }
  for (const BanRecord& ban : job.Bans()) {
    Header(SpellingOf(kBan));
    String(slaveName_, ban.slaveName);
    String(SpellingOf(kDescription), ban.description);
    RecordNumbers(ban);
    EndHeader(SpellingOf(kBan));
  }
  EndHeader(SpellingOf(kJob));
}

void PoolWriter::Frame(const tessary::Frame& frame) {
  // A file holds hundreds of thousands of frames: each block is assembled in a buffer and
  // appended at once.
  constexpr std::size_t kNumberRoom = 24;  // any 64-bit number or float, with room to spare
  const std::string& slave = frame.SlaveName();
  const std::size_t room = frame_.header.Size() + frame_.endHeader.Size() + name_.label.Size() +
                           frameName_.size() + slaveName_.label.Size() + slave.size() + number_.label.Size() +
                           reserved_.label.Size() + percent_.label.Size() + startTime_.label.Size() +
                           endTime_.label.Size() + 6 * kNumberRoom + 16;
  if (block_.size() < room) block_.resize(room);
  char* const start = block_.data();
  char* at = start;
  const auto put = [&at](std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  const auto line = [&](const Spelling& keyword, auto value) {
    put(keyword.label.Text());
    at = std::to_chars(at, at + kNumberRoom, value).ptr;
    *at++ = '\n';
  };
  put(frame_.header.Text());
  *at++ = '\n';
  put(name_.label.Text());
  put(frameName_);
  at = std::to_chars(at, at + kNumberRoom, frame.Number()).ptr;
  *at++ = '\n';
  // The name alone is kept for a frame whose slave is unknown, so it survives the save.
  if (!slave.empty()) {
    put(slaveName_.label.Text());
    char* const name = at;
    put(slave);
    std::replace_if(
        name, at, [](char c) { return c == '\n' || c == '\r'; }, ' ');
    *at++ = '\n';
  }
  line(number_, frame.Number());
  line(reserved_, frame.Reserved());
  line(percent_, std::isfinite(frame.Percent()) ? frame.Percent() : 0.0f);
  line(startTime_, frame.StartTime());
  line(endTime_, frame.EndTime());
  put(frame_.endHeader.Text());
  *at++ = '\n';
  text_.append(start, static_cast<std::size_t>(at - start));
}

void PoolWriter::RecordNumbers(const JobRecordFields& record) {
  Number(number_, record.frame);
  Float(percent_, record.percent);
  Number(SpellingOf(kRecordTime), record.time);
  Number(SpellingOf(kRecordStartTime), record.startTime);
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
  // Frames are most of a file, and the writer spells their lines one way only: such a line is
  // taken by its bytes, without the keyword table. Any other line is left to the general path.
  enum class Canonical { No, Taken, End };
  Canonical CanonicalFrameLine(FrameFields& frame);
  // The read position, when it is the start of a line of a stream that ends with a line end
  // (as every stream being read does); none otherwise.
  const char* LineStart() const {
    const std::string& data = in_.Data();
    const std::size_t position = in_.Position();
    if (position >= data.size() || data.back() != '\n' || (position != 0 && data[position - 1] != '\n')) {
      return nullptr;
    }
    return data.data() + position;
  }
  // Whether the line at `at` is exactly `line`.
  bool IsWholeLine(const char* at, const Pattern& line) const;
  // Moves the read position to the start of the line after the line end at `lineEnd`.
  void ConsumeThrough(const char* lineEnd);
  bool AddFrame(Job& job, bool completed, FrameFields& fields, Frame*& lastStarted);
  bool ReadRecord(JobRecordFields& record, std::int32_t id);
  // A settings block read through the record's own ParseArg hook. A block that loses its end
  // header is closed where the next block of the job begins; the job goes on.
  bool ReadSettings(SettingsRecord& record, const Token& header);
  void CloseSettings(SettingsRecord& record);
  // A frame number as a 32-bit long (negative numbers wrap) or an unsigned 32-bit number.
  bool ReadFrameNumber(std::uint32_t& number);
  FrameSlave* FindSlave(const std::string& name);

  KivoStream& in_;
  CPoolDoc& pool_;
  std::vector<std::int32_t> open_;
  std::size_t tokenStart_ = 0;
  // The slave of each name met so far (none for a name nobody has).
  std::unordered_map<std::string, FrameSlave*> slavesByName_;
  const Spelling& frame_ = SpellingOf(kFrame);
  const Spelling& name_ = SpellingOf(kName);
  const Spelling& slaveName_ = SpellingOf(kSlaveName);
  const Spelling& number_ = SpellingOf(kFrameNumber);
  const Spelling& reserved_ = SpellingOf(kReserved);
  const Spelling& percent_ = SpellingOf(kPercent);
  const Spelling& startTime_ = SpellingOf(kStartTime);
  const Spelling& endTime_ = SpellingOf(kEndTime);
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
  for (;;) {
    const char* at = LineStart();
    if (at != nullptr && IsWholeLine(at, frame_.header)) {
      ConsumeThrough(at + frame_.header.Size());
      FrameFields fields;
      if (!ReadFrame(fields) || !AddFrame(job, completed, fields, lastStarted)) return false;
      continue;
    }
    Token token;
    if (!Next(token)) break;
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
  for (;;) {
    const Canonical canonical = CanonicalFrameLine(frame);
    if (canonical == Canonical::End) return true;
    if (canonical == Canonical::Taken) continue;
    Token token;
    if (!Next(token)) break;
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

bool PoolReader::IsWholeLine(const char* at, const Pattern& line) const {
  return line.At(at, in_.Data().data() + in_.Data().size()) && at[line.Size()] == '\n';
}

void PoolReader::ConsumeThrough(const char* lineEnd) {
  tokenStart_ = in_.Position();
  in_.Seek(static_cast<std::size_t>(lineEnd - in_.Data().data()) + 1);
}

PoolReader::Canonical PoolReader::CanonicalFrameLine(FrameFields& frame) {
  const char* at = LineStart();
  if (at == nullptr) return Canonical::No;
  const char* const end = in_.Data().data() + in_.Data().size();  // the last byte is a line end
  const char* value = nullptr;
  const auto is = [&](const Spelling& keyword) {
    if (!keyword.label.At(at, end)) return false;
    value = at + keyword.label.Size();
    return true;
  };
  // A number is taken when it fills the rest of its line; where it stops is the line end.
  const auto parse = [&](auto& parsed) -> const char* {
    using Value = std::remove_reference_t<decltype(parsed)>;
    if constexpr (std::is_integral_v<Value>) {
      // Integers as the writer gives them: an optional "-" and at most 18 digits, which no 64-bit
      // value overflows; longer ones take the general path.
      const char* digit = value + (*value == '-' ? 1 : 0);
      std::int64_t magnitude = 0;
      const char* first = digit;
      for (; static_cast<unsigned char>(*digit - '0') <= 9; ++digit) {
        if (digit - first == 18) return nullptr;
        magnitude = magnitude * 10 + (*digit - '0');
      }
      if (digit == first || *digit != '\n') return nullptr;
      const std::int64_t number = *value == '-' ? -magnitude : magnitude;
      if (number < std::numeric_limits<Value>::min() || number > std::numeric_limits<Value>::max())
        return nullptr;
      parsed = static_cast<Value>(number);
      return digit;
    } else {
      const auto [stop, error] = std::from_chars(value, end, parsed);
      return error == std::errc() && stop != value && *stop == '\n' ? stop : nullptr;
    }
  };
  const auto take = [&](auto& field) {
    auto parsed = field;
    const char* lineEnd = parse(parsed);
    if constexpr (std::is_floating_point_v<std::remove_reference_t<decltype(field)>>) {
      if (lineEnd != nullptr && !std::isfinite(parsed)) lineEnd = nullptr;
    }
    if (lineEnd == nullptr) return Canonical::No;
    field = parsed;
    ConsumeThrough(lineEnd);
    return Canonical::Taken;
  };
  const auto restOfLine = [&]() { return static_cast<const char*>(std::memchr(value, '\n', end - value)); };

  if (*at == '<') {
    if (!IsWholeLine(at, frame_.endHeader)) return Canonical::No;
    ConsumeThrough(at + frame_.endHeader.Size());
    return Canonical::End;
  }
  if (is(name_)) {
    ConsumeThrough(restOfLine());  // the name is made from the number
    return Canonical::Taken;
  }
  if (is(slaveName_)) {
    const char* lineEnd = restOfLine();
    const std::size_t length = static_cast<std::size_t>(lineEnd - value);
    if (length > KivoStream::kMaxStringLength || (length != 0 && lineEnd[-1] == '\r')) return Canonical::No;
    frame.slaveName.assign(value, length);
    ConsumeThrough(lineEnd);
    return Canonical::Taken;
  }
  if (is(number_)) {
    std::int64_t wide = 0;
    const char* lineEnd = parse(wide);
    if (lineEnd == nullptr || wide < std::numeric_limits<std::int32_t>::min() ||
        wide > std::numeric_limits<std::uint32_t>::max()) {
      return Canonical::No;
    }
    frame.number = static_cast<std::uint32_t>(wide);
    ConsumeThrough(lineEnd);
    return Canonical::Taken;
  }
  if (is(reserved_)) return take(frame.reserved);
  if (is(percent_)) return take(frame.percent);
  if (is(startTime_)) return take(frame.startTime);
  if (is(endTime_)) return take(frame.endTime);
  return Canonical::No;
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

FrameSlave* PoolReader::FindSlave(const std::string& name) {
  SlaveList* slaves = pool_.Context().slaves;
  if (slaves == nullptr) return nullptr;
  const auto known = slavesByName_.find(name);
  if (known != slavesByName_.end()) return known->second;
  FrameSlave* slave = slaves->Find(name);
  slavesByName_.emplace(name, slave);
  return slave;
}

}  // namespace

std::string PoolText(const CPoolDoc& pool, std::string_view basePath) {
  PoolWriter writer(basePath);
  writer.Pool(pool);
  return writer.Take();
}

std::string PoolCopyText(const CPoolDoc& pool, std::string_view basePath) {
  PoolWriter writer(basePath);
  writer.Line(kCopyMark);
  writer.Line(pool.PathName().empty() ? std::string_view(kCopyNotSaved) : std::string_view(pool.PathName()));
  writer.Pool(pool);
  return writer.Take();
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
