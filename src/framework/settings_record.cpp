/*
 * Keeps one value and one enabled flag per setting of a Schema, indexed by SettingId, and moves
 * those values between callers, observers and a KivoStream. Every store passes through Conform,
 * which checks the value's variant against the setting's kind and clamps numbers to the limits.
 * SetValue then notifies observers and runs OnSettingChanged once, with applyingRules_ keeping
 * rule-made changes from running the rules again. Writing walks the schema tree depth first,
 * giving label lines and nested blocks. Reading feeds tokens to ParseArg, which keeps a stack of
 * open blocks in parseBlocks_ and stores through Restore; inside ReadBlock no per-setting notices
 * fire, and FinishRead refreshes availability and notifies kRootSetting once at the end.
 */
#include "framework/settings_record.h"

#include <cmath>

#include "support/strings.h"
#include "support/time_text.h"

namespace tessary {

namespace {

// Frame-range lists travel in frames elapsed, where the frame rate plays no part.
constexpr int kRangeTextFps = 30;

// Maps each kind to the one variant alternative it may hold. Int and Enum share int32 because an
// enumeration stores its entry index; Float and Percent share float; every string-backed kind
// shares std::string; groups and buttons accept only monostate.
bool KindHolds(SettingKind kind, const SettingValue& value) {
  switch (kind) {
    case SettingKind::Group:
    case SettingKind::Button:
      return std::holds_alternative<std::monostate>(value);
    case SettingKind::Bool:
      return std::holds_alternative<bool>(value);
    case SettingKind::Int:
    case SettingKind::Enum:
      return std::holds_alternative<std::int32_t>(value);
    case SettingKind::Float:
    case SettingKind::Percent:
      return std::holds_alternative<float>(value);
    case SettingKind::Time:
      return std::holds_alternative<Time>(value);
    case SettingKind::Color:
      return std::holds_alternative<Color>(value);
    case SettingKind::Text:
    case SettingKind::FileName:
    case SettingKind::Shader:
    case SettingKind::ImageClip:
    case SettingKind::Gradient:
      return std::holds_alternative<std::string>(value);
    case SettingKind::FrameRanges:
      return std::holds_alternative<CustomRange>(value);
  }
  // Reached only for a kind value outside the enumerators, which is refused.
  return false;
}

// Either bound may be absent, so the two checks run separately and a min-only or max-only setting
// is clamped on one side. For example, 150 with a max of 100 gives 100. If min exceeded max, max
// would win because it is applied last.
double Clamp(double value, const Limits& limits) {
  if (limits.min && value < *limits.min) value = *limits.min;
  if (limits.max && value > *limits.max) value = *limits.max;
  return value;
}

// `value` within the setting's limits; false when it has the wrong kind or is not a number.
bool Conform(const SettingDef& def, SettingValue& value) {
  // The kind check comes first, so a float handed to an Int setting is refused rather than
  // converted.
  if (!KindHolds(def.kind, value)) return false;
  // Integers are clamped through double; with Between(1, 100), 0 becomes 1 and 250 becomes 100.
  if (auto* number = std::get_if<std::int32_t>(&value)) {
    *number = static_cast<std::int32_t>(Clamp(*number, def.limits));
  } else if (auto* real = std::get_if<float>(&value)) {
    // NaN would slip past the clamp because every comparison with it is false, so non-finite
    // floats are refused outright.
    if (!std::isfinite(*real)) return false;
    *real = static_cast<float>(Clamp(*real, def.limits));
  } else if (auto* time = std::get_if<Time>(&value)) {
    // Times are clamped on their tick count, so a time setting's limits are read as ticks.
    if (def.limits.min && static_cast<double>(time->ticks) < *def.limits.min) {
      time->ticks = static_cast<std::int64_t>(*def.limits.min);
    }
    if (def.limits.max && static_cast<double>(time->ticks) > *def.limits.max) {
      time->ticks = static_cast<std::int64_t>(*def.limits.max);
    }
  }
  // Colours, texts and ranges pass on their kind alone; nothing else about them is checked.
  return true;
}

// A setting answers to either its label or its internal name, with letter case ignored, so "render
// options" and "RENDEROPTIONS" both match.
bool NamedBy(const SettingDef& def, std::string_view text) {
  return EqualsNoCase(def.label, text) || EqualsNoCase(def.name, text);
}

// Strips only spaces and tabs at both ends; used on enumeration names read from a stream before
// they are looked up.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

// One state per schema entry, with position equal to SettingId, each starting at its definition's
// default and enabled. No rules run and availability is not refreshed here.
SettingsRecord::SettingsRecord(std::shared_ptr<const Schema> schema) : schema_(std::move(schema)) {
  states_.resize(schema_->Size());
  for (std::size_t i = 0; i < states_.size(); ++i)
    states_[i].value = schema_->Def(static_cast<SettingId>(i)).defaultValue;
}

// Shares the schema pointer. The observer list, the rule guard and the parse state start fresh.
SettingsRecord::SettingsRecord(const SettingsRecord& other)
    : schema_(other.schema_), states_(other.states_) {}

// The target keeps its own observers and tells them kRootSetting, since any value may have
// changed. Self-assignment does nothing.
SettingsRecord& SettingsRecord::operator=(const SettingsRecord& other) {
  if (this != &other) {
    schema_ = other.schema_;
    states_ = other.states_;
    Notify(kRootSetting);
  }
  return *this;
}

bool SettingsRecord::operator==(const SettingsRecord& other) const {
  // Schemas are compared by pointer, so records built from two separate schemas differ. State's ==
  // compares only values.
  return schema_ == other.schema_ && states_ == other.states_;
}

// --- Tree ------------------------------------------------------------------------------------

SettingId SettingsRecord::FindChild(SettingId parent, std::string_view text) const {
  // Only direct children are searched, and the first match in declaration order wins.
  for (SettingId child : Children(parent)) {
    if (NamedBy(Def(child), text)) return child;
  }
  return kNoSetting;
}

// Pre-order: each child is tested before its own subtree, and an earlier sibling's whole subtree
// before a later sibling. `from` itself is never tested.
SettingId SettingsRecord::Find(SettingId from, std::string_view text) const {
  for (SettingId child : Children(from)) {
    if (NamedBy(Def(child), text)) return child;
    const SettingId below = Find(child, text);
    if (below != kNoSetting) return below;
  }
  return kNoSetting;
}

SettingId SettingsRecord::FindKeyword(SettingId parent, std::int32_t keyword) const {
  for (SettingId child : Children(parent)) {
    if (Def(child).keyword == keyword) return child;
  }
  return kNoSetting;
}

// --- Values ----------------------------------------------------------------------------------

bool SettingsRecord::Bool(SettingId id) const {
  // get_if gives null when the setting holds another kind, and the getter then answers false.
  const bool* value = std::get_if<bool>(&Value(id));
  return value && *value;
}

std::int32_t SettingsRecord::Int(SettingId id) const {
  const std::int32_t* value = std::get_if<std::int32_t>(&Value(id));
  return value ? *value : 0;
}

float SettingsRecord::Float(SettingId id) const {
  const float* value = std::get_if<float>(&Value(id));
  return value ? *value : 0.0f;
}

Time SettingsRecord::TimeValue(SettingId id) const {
  const Time* value = std::get_if<Time>(&Value(id));
  return value ? *value : Time{};
}

Color SettingsRecord::ColorValue(SettingId id) const {
  const Color* value = std::get_if<Color>(&Value(id));
  return value ? *value : Color{};
}

// Answers -1 for any non-enumeration, even one that holds an int32.
int SettingsRecord::Entry(SettingId id) const { return Def(id).kind == SettingKind::Enum ? Int(id) : -1; }

const std::string& SettingsRecord::Text(SettingId id) const {
  // A static empty string lets a reference be returned for settings that hold no text; it lives
  // for the whole program.
  static const std::string kEmpty;
  const std::string* value = std::get_if<std::string>(&Value(id));
  return value ? *value : kEmpty;
}

const CustomRange& SettingsRecord::Ranges(SettingId id) const {
  static const CustomRange kEmpty;
  const CustomRange* value = std::get_if<CustomRange>(&Value(id));
  return value ? *value : kEmpty;
}

// The same checks as SetValue, but with no equality test, no notice and no rules; ReadValue stores
// through it.
bool SettingsRecord::Restore(SettingId id, SettingValue value) {
  if (!schema_->Contains(id) || !Conform(Def(id), value)) return false;
  states_[Index(id)].value = std::move(value);
  return true;
}

bool SettingsRecord::SetValue(SettingId id, SettingValue value) {
  if (!schema_->Contains(id) || !Conform(Def(id), value)) return false;
  State& state = states_[Index(id)];
  // An unchanged value answers true without notifying, so repeated sets wake neither observers nor
  // rules.
  if (state.value == value) return true;
  state.value = std::move(value);
  Notify(id);
  // While the rules run, a SetValue made from inside them stores and notifies but skips
  // OnSettingChanged.
  if (!applyingRules_) {
    applyingRules_ = true;
    OnSettingChanged(id);
    applyingRules_ = false;
  }
  return true;
}

bool SettingsRecord::SetEntryByName(SettingId id, std::string_view name) {
  if (!schema_->Contains(id) || Def(id).kind != SettingKind::Enum) return false;
  // The entry is chosen through SetEntry and so through SetValue, so rules and observers run as
  // for any set.
  const int entry = Def(id).FindEntry(name);
  return entry >= 0 && SetEntry(id, entry);
}

// Values and enabled flags are written directly with no per-setting notice and no rules;
// RefreshAvailability then recomputes the flags before one root notice.
void SettingsRecord::ResetToDefaults() {
  for (std::size_t i = 0; i < states_.size(); ++i) {
    states_[i].value = schema_->Def(static_cast<SettingId>(i)).defaultValue;
    states_[i].enabled = true;
  }
  RefreshAvailability();
  Notify(kRootSetting);
}

// --- Availability ----------------------------------------------------------------------------

void SettingsRecord::SetEnabled(SettingId id, bool enabled) {
  // An unknown id or an unchanged flag does nothing. Changing a flag notifies observers but never
  // runs rules.
  if (!schema_->Contains(id) || states_[Index(id)].enabled == enabled) return;
  states_[Index(id)].enabled = enabled;
  Notify(id);
}

bool SettingsRecord::OpensChildren(SettingId id) const {
  const SettingDef& def = Def(id);
  if (def.kind == SettingKind::Bool) return Bool(id);
  // offEntry below 0 means the enumeration has no off entry, so it always opens. With offEntry 0,
  // entry 2 opens its children and entry 0 closes them.
  if (def.kind == SettingKind::Enum && def.offEntry >= 0) return Entry(id) != def.offEntry;
  return true;
}

bool SettingsRecord::Available(SettingId id) const {
  // Walks up from `id` to just below the root, checking each setting's enabled flag and whether
  // each parent opens its children. The root's own flag and value are never checked. For example,
  // a child of an off boolean answers false.
  for (SettingId at = id; at > kRootSetting; at = Parent(at)) {
    if (!Enabled(at)) return false;
    if (Parent(at) != kRootSetting && !OpensChildren(Parent(at))) return false;
  }
  return true;
}

void SettingsRecord::Notify(SettingId id) const {
  observers_.Notify(&SettingsObserver::SettingChanged, *this, id);
}

// --- Writing ---------------------------------------------------------------------------------

void SettingsRecord::Write(KivoStream& out) const {
  // The record's block is its keyword's header, its children, then the matching end header.
  out.Header(Keyword()).Nl();
  WriteChildren(out, kRootSetting);
  out.EndHeader(Keyword()).Nl();
}

void SettingsRecord::WriteChildren(KivoStream& out, SettingId parent) const {
  for (SettingId child : Children(parent)) {
    const SettingDef& def = Def(child);
    // A setting with a value gets a label line, and one that owns a block gets its block after it.
    // One with both gets both, in that order.
    if (def.HasValue()) {
      out.Label(def.keyword);
      WriteValue(out, child);
      out.Nl();
    }
    if (OwnsBlock(child)) {
      out.Header(def.keyword).Nl();
      WriteChildren(out, child);
      out.EndHeader(def.keyword).Nl();
    }
  }
}

void SettingsRecord::WriteValue(KivoStream& out, SettingId id) const {
  switch (Def(id).kind) {
    case SettingKind::Group:
    case SettingKind::Button:
      break;
    case SettingKind::Bool:
      out.Bool(Bool(id));
      break;
    case SettingKind::Int:
      out.Int(Int(id));
      break;
    case SettingKind::Float:
    case SettingKind::Percent:
      out.Float(Float(id));
      break;
    case SettingKind::Time:
      out.TimeValue(TimeValue(id));
      break;
    case SettingKind::Color: {
      const Color color = ColorValue(id);
      out.VectorValue({color.red, color.green, color.blue});
      break;
    }
    case SettingKind::Enum:
      // Enumerations go out by the entry's internal name, which ReadValue looks up again with
      // FindEntry.
      out.String(EntryName(id));
      break;
    case SettingKind::FileName:
      out.Path(Text(id));
      break;
    case SettingKind::Text:
    case SettingKind::Shader:
    case SettingKind::ImageClip:
    case SettingKind::Gradient:
      out.String(Text(id));
      break;
    case SettingKind::FrameRanges:
      // Written with the fixed kRangeTextFps in frames elapsed, the same pair that ReadValue uses
      // to read the text back.
      out.String(Ranges(id).ToString(kRangeTextFps, kTimeUnitsFrames, 0));
      break;
  }
}

// A group counts as owning a block even with no children, so an empty group still writes an empty
// block.
bool SettingsRecord::OwnsBlock(SettingId id) const {
  return !Children(id).empty() || Def(id).kind == SettingKind::Group;
}

// --- Reading ---------------------------------------------------------------------------------

bool SettingsRecord::Read(KivoStream& in) {
  // Tokens before the first header are passed over; only a version label is acted on.
  for (Token token; in.ReadToken(token);) {
    if (token.Is(TokenType::Label, 1354)) {
      float version = 0;
      // The stream's version changes only when a float follows the label.
      if (in.ReadFloat(version)) in.SetVersion(version);
    } else if (token.type == TokenType::Header) {
      // Only the first header counts: another block's header answers false without reading on.
      return token.id == Keyword() && ReadBlock(in);
    } else if (token.type == TokenType::EndHeader) {
      // An end header before any header means the record's block is absent.
      return false;
    }
  }
  return false;
}

bool SettingsRecord::ReadBlock(KivoStream& in) {
  // The record's own header was already read, so the stack starts with the root. readingBlock_
  // stops ParseArg from refreshing and notifying after each label; FinishRead does it once below.
  parseBlocks_.assign(1, kRootSetting);
  readingBlock_ = true;
  bool ended = false;
  for (Token token; in.ReadToken(token);) {
    const ParseArgResult result = ParseArg(in, token);
    if (result == ParseArgResult::EndOfBlock) {
      ended = true;
      break;
    }
    // A header the record does not know is skipped whole; if skipping fails, reading stops.
    if (token.type == TokenType::Header && result == ParseArgResult::NotHandled && !in.SkipHeader(token))
      break;
  }
  // The flags and stack are reset and FinishRead runs even when the data ended early, in which
  // case the answer is false.
  readingBlock_ = false;
  parseBlocks_.clear();
  FinishRead();
  return ended;
}

void SettingsRecord::FinishRead() {
  RefreshAvailability();
  Notify(kRootSetting);
}

SettingId SettingsRecord::LookUp(SettingId block, std::int32_t keyword, bool blockOwner) const {
  const auto fits = [&](SettingId id) {
    return Def(id).keyword == keyword && (blockOwner ? OwnsBlock(id) : Def(id).HasValue());
  };
  // Direct children are tried first, so a keyword at the block's own level wins over a deeper
  // setting with the same keyword.
  for (SettingId child : Children(block)) {
    if (fits(child)) return child;
  }
  // Then depth first below the block, for streams that hold the values without their blocks.
  std::vector<SettingId> pending(Children(block).rbegin(), Children(block).rend());
  while (!pending.empty()) {
    const SettingId at = pending.back();
    pending.pop_back();
    if (at != block && fits(at)) return at;
    // Children are pushed reversed for the same reason, keeping the first declared child on top.
    for (auto child = Children(at).rbegin(); child != Children(at).rend(); ++child) pending.push_back(*child);
  }
  return kNoSetting;
}

// Every branch that stores a value goes through Restore, so it is clamped but triggers no rules or
// notices.
bool SettingsRecord::ReadValue(KivoStream& in, SettingId id) {
  switch (Def(id).kind) {
    case SettingKind::Group:
    case SettingKind::Button:
      return false;
    case SettingKind::Bool: {
      bool value = false;
      return in.ReadBool(value) && Restore(id, value);
    }
    case SettingKind::Int:
    case SettingKind::Enum: {
      if (Def(id).kind == SettingKind::Enum) {
        std::string name;
        if (!in.ReadString(name)) return false;
        // The name is trimmed and must name an entry; the entry's index is what gets stored.
        const int entry = Def(id).FindEntry(Trim(name));
        return entry >= 0 && Restore(id, std::int32_t{entry});
      }
      std::int32_t value = 0;
      return in.ReadInt(value) && Restore(id, value);
    }
    case SettingKind::Float:
    case SettingKind::Percent: {
      float value = 0;
      return in.ReadFloat(value) && Restore(id, value);
    }
    case SettingKind::Time: {
      Time value;
      return in.ReadTime(value) && Restore(id, value);
    }
    case SettingKind::Color: {
      Vector value;
      // The vector's x, y and z become red, green and blue.
      return in.ReadVector(value) && Restore(id, Color{value.x, value.y, value.z});
    }
    case SettingKind::FileName: {
      std::string value;
      return in.ReadPath(value) && Restore(id, std::move(value));
    }
    case SettingKind::Text:
    case SettingKind::Shader:
    case SettingKind::ImageClip:
    case SettingKind::Gradient: {
      std::string value;
      return in.ReadString(value) && Restore(id, std::move(value));
    }
    case SettingKind::FrameRanges: {
      std::string text;
      if (!in.ReadString(text)) return false;
      CustomRange ranges;
      ranges.Set(text, kRangeTextFps, kTimeUnitsFrames);  // unreadable items are left out
      // Stored even when no item was readable, which leaves an empty list.
      return Restore(id, std::move(ranges));
    }
  }
  return false;
}

ParseArgResult SettingsRecord::ParseArg(KivoStream& in, const Token& token) {
  // Outside ReadBlock a host may offer lines with nothing open, and these are then looked up under
  // the root.
  const SettingId block = parseBlocks_.empty() ? kRootSetting : parseBlocks_.back();
  switch (token.type) {
    case TokenType::Label: {
      const SettingId id = LookUp(block, token.id, /*blockOwner=*/false);
      if (id == kNoSetting) return ParseArgResult::NotHandled;
      // A value that cannot be read leaves the setting as it was; the label is still ours.
      if (ReadValue(in, id) && !readingBlock_) {
        RefreshAvailability();
        Notify(id);
      }
      return ParseArgResult::Handled;
    }
    case TokenType::Header: {
      // With nothing open, the record's own header opens the root block, so the host's lines that
      // follow are looked up under it.
      if (parseBlocks_.empty() && token.id == Keyword()) {
        parseBlocks_.push_back(kRootSetting);
        return ParseArgResult::Handled;
      }
      const SettingId id = LookUp(block, token.id, /*blockOwner=*/true);
      if (id == kNoSetting) return ParseArgResult::NotHandled;
      // Later labels and headers are looked up under this setting until its end header arrives.
      parseBlocks_.push_back(id);
      return ParseArgResult::Handled;
    }
    case TokenType::EndHeader: {
      // The innermost open block of that keyword ends, and with it any left open inside it.
      for (std::size_t i = parseBlocks_.size(); i-- > 0;) {
        if (Def(parseBlocks_[i]).keyword != token.id) continue;
        // For example, with [root, A, B] open, A's end header leaves [root] and answers Handled,
        // while the record's own end header empties the stack.
        const bool recordEnds = parseBlocks_[i] == kRootSetting;
        parseBlocks_.resize(i);
        if (!recordEnds) return ParseArgResult::Handled;
        // ReadBlock calls FinishRead itself, so it is called here only for a parse that a host
        // drives.
        if (!readingBlock_) FinishRead();
        return ParseArgResult::EndOfBlock;
      }
      // An end header that matches no open block is not the record's.
      return ParseArgResult::NotHandled;
    }
    // Plain lines and the end of data are left to the caller.
    case TokenType::Line:
    case TokenType::End:
      break;
  }
  return ParseArgResult::NotHandled;
}

}  // namespace tessary
