#pragma once
// The declaration of one setting of a settings record: its kind, keyword id, names, default,
// limits and place in the tree. Declarations are shared by every record of one kind; the values
// live in the records (framework/settings_record.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/custom_range.h"
#include "support/time.h"

namespace tessary {

// The index of a setting within its record's schema. The root (the record itself) is 0.
using SettingId = int;
inline constexpr SettingId kRootSetting = 0;
inline constexpr SettingId kNoSetting = -1;

enum class SettingKind : std::uint8_t {
  Group,   // no value: only its children
  Button,  // no value: an action of the editor, may hold children
  Bool,
  Int,
  Float,    // a "distance" float is a length in centimetres (SettingDef::distance)
  Percent,  // a float shown as a percentage of 0 to 1
  Time,     // settings time in ticks
  Color,    // red, green, blue
  Enum,     // the index of an entry is stored, the entry's internal name is streamed
  Text,
  FileName,
  FrameRanges,  // a CustomRange
  Shader,       // reference to a plug-in shader by name or path
  ImageClip,    // reference to an image clip by name or path
  Gradient,     // reference to a gradient by name
};

struct Color {
  float red = 0, green = 0, blue = 0;
  bool operator==(const Color&) const = default;
};

// One value of any kind. Enumerations hold the entry index as an int; the four text-like kinds
// and the references hold a string; groups and buttons hold nothing.
using SettingValue =
    std::variant<std::monostate, bool, std::int32_t, float, Time, Color, std::string, CustomRange>;

struct EnumEntry {
  EnumEntry(std::string internalName, std::string displayLabel = {})
      : name(std::move(internalName)), label(displayLabel.empty() ? name : std::move(displayLabel)) {}
  std::string name;   // streamed, and matched when a value is chosen by name
  std::string label;  // shown
};

// Lower and upper bound of a number (times in ticks); an absent bound is open.
struct Limits {
  std::optional<double> min;
  std::optional<double> max;
};
inline Limits Between(double low, double high) { return {low, high}; }
inline Limits AtLeast(double low) { return {low, std::nullopt}; }
inline Limits AtMost(double high) { return {std::nullopt, high}; }

struct SettingDef {
  SettingKind kind = SettingKind::Group;
  std::int32_t keyword = 0;
  std::string name;   // internal name: the keyword's text
  std::string label;  // shown in editors
  SettingValue defaultValue;
  Limits limits;
  bool distance = false;
  std::vector<EnumEntry> entries;
  // The entry ("OFF" or "None") on which an enumeration's children are not available, or -1.
  int offEntry = -1;
  std::string browseType;  // file names: the kind of file a browse dialog offers
  SettingId parent = kNoSetting;
  std::vector<SettingId> children;  // in their order among siblings

  bool HasValue() const { return kind != SettingKind::Group && kind != SettingKind::Button; }
  // The name of entry `index`, empty when there is none.
  std::string_view EntryName(int index) const;
  // The entry named `text` (internal name first, then label; letter case ignored), or -1.
  int FindEntry(std::string_view text) const;

  // Declarations of each kind. `keyword` must have a text in the keyword table; it becomes the
  // internal name.
  static SettingDef Group(std::int32_t keyword, std::string label);
  static SettingDef Button(std::int32_t keyword, std::string label);
  static SettingDef Bool(std::int32_t keyword, std::string label, bool value);
  static SettingDef Int(std::int32_t keyword, std::string label, std::int32_t value, Limits limits = {});
  static SettingDef Float(std::int32_t keyword, std::string label, float value, Limits limits = {});
  // A length in centimetres, shown in the user's unit of measurement.
  static SettingDef Distance(std::int32_t keyword, std::string label, float centimeters, Limits limits = {});
  static SettingDef Percent(std::int32_t keyword, std::string label, float value,
                            Limits limits = Between(0, 1));
  static SettingDef TimeValue(std::int32_t keyword, std::string label, Time value, Limits limits = {});
  static SettingDef ColorValue(std::int32_t keyword, std::string label, Color value);
  static SettingDef Enum(std::int32_t keyword, std::string label, std::vector<EnumEntry> entries, int value);
  static SettingDef Text(std::int32_t keyword, std::string label, std::string value = {});
  static SettingDef FileName(std::int32_t keyword, std::string label, std::string value,
                             std::string browseType);
  static SettingDef FrameRanges(std::int32_t keyword, std::string label);
  static SettingDef Shader(std::int32_t keyword, std::string label);
  static SettingDef ImageClip(std::int32_t keyword, std::string label);
  static SettingDef Gradient(std::int32_t keyword, std::string label);
};

// The declarations of one kind of record, in a tree whose root is the record itself.
class Schema {
 public:
  // The root: the record's own keyword (its block header) and label.
  Schema(std::int32_t keyword, std::string label);

  std::size_t Size() const { return defs_.size(); }
  const SettingDef& Def(SettingId id) const { return defs_[static_cast<std::size_t>(id)]; }
  bool Contains(SettingId id) const { return id >= 0 && static_cast<std::size_t>(id) < defs_.size(); }

  // Appends `def` as the last child of `parent` and answers its id.
  SettingId Add(SettingId parent, SettingDef def);
  // The same, for records that name their settings by constants: aborts unless the new setting
  // gets id `expected`, so a declaration out of step with its constants never runs.
  void Add(SettingId expected, SettingId parent, SettingDef def);

 private:
  std::vector<SettingDef> defs_;
};

}  // namespace tessary
