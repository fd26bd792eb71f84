/*
 * Builds setting declarations and the schema tree that holds them. Every kind's factory goes
 * through Make, so the internal name is always the keyword table's text for the keyword. Schema
 * keeps its declarations in one vector. A setting's id is its index there, and the root group made
 * by the constructor is id 0. Add appends a declaration and links it into its parent's child list.
 * The checked Add ends the process when a declaration would get a different id than its constant
 * expects.
 */
#include "framework/setting.h"

#include <cstdio>
#include <cstdlib>

#include "support/keywords.h"
#include "support/strings.h"

namespace tessary {

namespace {

SettingDef Make(SettingKind kind, std::int32_t keyword, std::string label, SettingValue value,
                Limits limits = {}) {
  SettingDef def;
  def.kind = kind;
  def.keyword = keyword;
  def.name = KeywordTable::Builtin().Text(keyword);
  def.label = std::move(label);
  def.defaultValue = std::move(value);
  def.limits = limits;
  return def;
}

}  // namespace

// Out of range gives an empty view. A found name is a view into `entries`, valid only while the
// declaration and its entries are unchanged.
std::string_view SettingDef::EntryName(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return {};
  return entries[static_cast<std::size_t>(index)].name;
}

// Internal names are searched in full before any label. With entries {"A" labelled "B"} and {"B"},
// the text "B" finds index 1 by name, not index 0 by label.
int SettingDef::FindEntry(std::string_view text) const {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (EqualsNoCase(entries[i].name, text)) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (EqualsNoCase(entries[i].label, text)) return static_cast<int>(i);
  }
  return -1;
}

SettingDef SettingDef::Group(std::int32_t keyword, std::string label) {
  return Make(SettingKind::Group, keyword, std::move(label), std::monostate{});
}

SettingDef SettingDef::Button(std::int32_t keyword, std::string label) {
  return Make(SettingKind::Button, keyword, std::move(label), std::monostate{});
}

SettingDef SettingDef::Bool(std::int32_t keyword, std::string label, bool value) {
  return Make(SettingKind::Bool, keyword, std::move(label), value);
}

SettingDef SettingDef::Int(std::int32_t keyword, std::string label, std::int32_t value, Limits limits) {
  return Make(SettingKind::Int, keyword, std::move(label), value, limits);
}

SettingDef SettingDef::Float(std::int32_t keyword, std::string label, float value, Limits limits) {
  return Make(SettingKind::Float, keyword, std::move(label), value, limits);
}

SettingDef SettingDef::Distance(std::int32_t keyword, std::string label, float centimeters, Limits limits) {
  // A distance is an ordinary Float; the flag alone makes the text functions show and read it in
  // the user's unit.
  SettingDef def = Make(SettingKind::Float, keyword, std::move(label), centimeters, limits);
  def.distance = true;
  return def;
}

SettingDef SettingDef::Percent(std::int32_t keyword, std::string label, float value, Limits limits) {
  return Make(SettingKind::Percent, keyword, std::move(label), value, limits);
}

SettingDef SettingDef::TimeValue(std::int32_t keyword, std::string label, Time value, Limits limits) {
  return Make(SettingKind::Time, keyword, std::move(label), value, limits);
}

SettingDef SettingDef::ColorValue(std::int32_t keyword, std::string label, Color value) {
  return Make(SettingKind::Color, keyword, std::move(label), value);
}

SettingDef SettingDef::Enum(std::int32_t keyword, std::string label, std::vector<EnumEntry> entries,
                            int value) {
  // The stored default is the entry index, limited to the valid indices: three entries give
  // Between(0, 2), and no entries give 0..0.
  SettingDef def = Make(SettingKind::Enum, keyword, std::move(label), std::int32_t{value},
                        Between(0, entries.empty() ? 0.0 : static_cast<double>(entries.size() - 1)));
  // Only the first entry named "OFF" or "None", letter case ignored, is marked. The search reads
  // the parameter before it is moved into the declaration.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (EqualsNoCase(entries[i].name, "OFF") || EqualsNoCase(entries[i].name, "None")) {
      def.offEntry = static_cast<int>(i);
      break;
    }
  }
  def.entries = std::move(entries);
  return def;
}

SettingDef SettingDef::Text(std::int32_t keyword, std::string label, std::string value) {
  return Make(SettingKind::Text, keyword, std::move(label), std::move(value));
}

SettingDef SettingDef::FileName(std::int32_t keyword, std::string label, std::string value,
                                std::string browseType) {
  SettingDef def = Make(SettingKind::FileName, keyword, std::move(label), std::move(value));
  def.browseType = std::move(browseType);
  return def;
}

SettingDef SettingDef::FrameRanges(std::int32_t keyword, std::string label) {
  // Frame ranges start as an empty CustomRange; the three reference kinds start as an empty name.
  return Make(SettingKind::FrameRanges, keyword, std::move(label), CustomRange{});
}

SettingDef SettingDef::Shader(std::int32_t keyword, std::string label) {
  return Make(SettingKind::Shader, keyword, std::move(label), std::string());
}

SettingDef SettingDef::ImageClip(std::int32_t keyword, std::string label) {
  return Make(SettingKind::ImageClip, keyword, std::move(label), std::string());
}

SettingDef SettingDef::Gradient(std::int32_t keyword, std::string label) {
  return Make(SettingKind::Gradient, keyword, std::move(label), std::string());
}

// The root takes index 0, matching kRootSetting, and keeps parent kNoSetting.
Schema::Schema(std::int32_t keyword, std::string label) {
  defs_.push_back(SettingDef::Group(keyword, std::move(label)));
}

SettingId Schema::Add(SettingId parent, SettingDef def) {
  // The parent must already be declared, so parents always come before their children and ids grow
  // in declaration order.
  if (!Contains(parent)) {
    std::fprintf(stderr, "Settings declaration with no parent at \"%s\"\n", def.name.c_str());
    std::abort();
  }
  // The new id is the vector's size before the append.
  const SettingId id = static_cast<SettingId>(defs_.size());
  def.parent = parent;
  // Children come only from later Adds; any child list passed in is dropped.
  def.children.clear();
  defs_.push_back(std::move(def));
  // The parent is looked up after push_back, because growing the vector may move its elements and
  // leave an earlier reference dangling.
  defs_[static_cast<std::size_t>(parent)].children.push_back(id);
  return id;
}

void Schema::Add(SettingId expected, SettingId parent, SettingDef def) {
  // The name is copied first because `def` is moved into Add and cannot be read for the message
  // afterwards.
  const std::string name = def.name;
  if (Add(parent, std::move(def)) != expected) {
    std::fprintf(stderr, "Settings declaration out of step with its constants at \"%s\"\n", name.c_str());
    std::abort();
  }
}

}  // namespace tessary
