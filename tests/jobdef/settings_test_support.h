#pragma once
// Helpers shared by the settings record tests.

#include <gtest/gtest.h>

#include <string>

#include "framework/settings_record.h"

namespace tessary {

// A value of the setting's kind, inside its limits, that differs from its default.
inline SettingValue OtherValue(const SettingDef& def) {
  const auto inside = [&](double value) {
    if (def.limits.max && value > *def.limits.max) value = (*def.limits.max + def.limits.min.value_or(0)) / 2;
    return value;
  };
  switch (def.kind) {
    case SettingKind::Bool:
      return !std::get<bool>(def.defaultValue);
    case SettingKind::Int:
      return static_cast<std::int32_t>(inside(std::get<std::int32_t>(def.defaultValue) + 1));
    case SettingKind::Enum:
      return static_cast<std::int32_t>((std::get<std::int32_t>(def.defaultValue) + 1) % def.entries.size());
    case SettingKind::Float:
    case SettingKind::Percent:
      return static_cast<float>(inside(std::get<float>(def.defaultValue) + 0.5));
    case SettingKind::Time:
      return Time{std::get<Time>(def.defaultValue).ticks + 135000};
    case SettingKind::Color:
      return Color{0.25f, 0.5f, 0.75f};
    case SettingKind::FrameRanges: {
      CustomRange ranges;
      ranges.Set("1-5, 9, 20-40s4", 30, 1);
      return ranges;
    }
    case SettingKind::FileName:
      return std::string("/renders/frames/shot");
    case SettingKind::Text:
    case SettingKind::Shader:
    case SettingKind::ImageClip:
    case SettingKind::Gradient:
      return "some " + def.name;
    case SettingKind::Group:
    case SettingKind::Button:
      break;
  }
  return std::monostate{};
}

// Gives every setting of the record a value other than its default, in declaration order (so
// rules triggered by one setting may still move settings before it).
inline void ChangeEverySetting(SettingsRecord& record) {
  for (SettingId id = 1; id < static_cast<SettingId>(record.GetSchema().Size()); ++id) {
    if (record.Def(id).HasValue()) {
      ASSERT_TRUE(record.SetValue(id, OtherValue(record.Def(id)))) << record.Def(id).name;
    }
  }
}

// The settings whose value is still the default.
inline std::string SettingsAtDefault(const SettingsRecord& record) {
  std::string names;
  for (SettingId id = 1; id < static_cast<SettingId>(record.GetSchema().Size()); ++id) {
    if (record.Def(id).HasValue() && record.Value(id) == record.Def(id).defaultValue)
      names += record.Def(id).name + " ";
  }
  return names;
}

inline std::string Written(const SettingsRecord& record) {
  KivoStream out;
  record.Write(out);
  return out.Data();
}

}  // namespace tessary
