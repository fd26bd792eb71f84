#pragma once
// Render-settings presets: named pairs of render and output settings with a small thumbnail,
// kept as files in the folder "Presets" of the data folder and offered in most-recently-used
// order.
//
// File form (a token stream): FileVersion, PresetFormat 1, PresetName, then with a thumbnail its
// Width and Height and block Thumbnail (thumbnail.h), then the RenderOptions block and the
// OutputOptions block.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imageio/rgb_bitmap.h"
#include "jobdef/output_settings.h"
#include "jobdef/render_settings.h"

namespace tessary {

class Prompts;
class Registry;

namespace preset_keyword {
constexpr std::int32_t kFileVersion = 1354;
constexpr std::int32_t kFormat = 4946;
constexpr std::int32_t kName = 4947;
}  // namespace preset_keyword

// The folder of the presets inside the data folder, and the suffix of their files.
inline constexpr const char* kPresetFolderName = "Presets";
inline constexpr const char* kPresetSuffix = ".Pre";
// Preset files larger than this are not read.
inline constexpr std::uintmax_t kMaxPresetFileBytes = 64ull << 20;

class Preset {
 public:
  virtual ~Preset() = default;

  std::string name;
  std::string path;  // the file it was read from or last saved to; empty until saved
  std::optional<RgbBitmap> thumbnail;

  virtual SettingsRecord& RenderRecord() = 0;
  virtual SettingsRecord& OutputRecord() = 0;
  const SettingsRecord& RenderRecord() const { return const_cast<Preset*>(this)->RenderRecord(); }
  const SettingsRecord& OutputRecord() const { return const_cast<Preset*>(this)->OutputRecord(); }
  // The render settings in words.
  virtual std::string Summary() const = 0;
};

class NewRenderSettingsPreset final : public Preset {
 public:
  NewRenderSettings renderSettings;
  NewOutputSettings outputSettings;

  SettingsRecord& RenderRecord() override { return renderSettings; }
  SettingsRecord& OutputRecord() override { return outputSettings; }
  std::string Summary() const override;
};

// How reading a preset file ended.
enum class PresetRead {
  Loaded,
  NotOpened,   // no regular file, or too large
  NotAPreset,  // no render settings block first, or a block that did not read
};

// Reads one preset file. The preset changes only when the file loads whole.
PresetRead Load(Preset& preset, const std::string& path);
// Writes the preset's file, atomically. A preset never saved gets a file in `presetFolder` named
// after it ("Studio.Pre", else "Studio1.Pre", "Studio2.Pre" ...); its folders are made. A file
// that cannot be written shows message 5773 and answers false; the preset stays as it was.
bool Save(Preset& preset, const std::string& presetFolder, Prompts* prompts);

// The name of the file that stands for preset `name`: characters that would lead out of the
// folder or are not allowed in file names become "_".
std::string PresetFileStem(std::string_view name);
// `presetFolder`/stem.Pre, numbered in front of the suffix until no file has that name.
std::string UniquePresetPath(const std::string& presetFolder, std::string_view name);

// A collection of presets of one kind of settings record, in display order.
class Presets {
 public:
  static constexpr int kMostRecentSlots = 7;

  Presets(std::string recordName, std::vector<std::string> defaultMostRecent)
      : recordName_(std::move(recordName)), defaultMostRecent_(std::move(defaultMostRecent)) {}
  virtual ~Presets() = default;

  // The record's keyword name, "RenderOptions": the registry keys of the slots begin with it.
  const std::string& RecordName() const { return recordName_; }
  const std::vector<std::string>& DefaultMostRecent() const { return defaultMostRecent_; }
  const std::vector<std::unique_ptr<Preset>>& List() const { return presets_; }

  // The preset named `name` (any case), or null.
  Preset* Find(std::string_view name) const;
  // Appends (a preset the list owns cannot be in it already); answers the preset.
  Preset& AddPreset(std::unique_ptr<Preset> preset);
  // Takes the preset out of the list, deletes its file and destroys it.
  void RemovePreset(Preset& preset);
  // Moves the preset to the head of the list.
  void MakeMostRecent(Preset& preset);
  // The slots from the registry (section "MRU", keys RecordName() and 0 to 6, "NONE" for none)
  // over the defaults; then the named presets go to the head in slot order, the others keep their
  // order.
  void RestoreMostRecent(const Registry& registry);
  // Writes the names of the first seven presets to the seven slots ("NONE" past the end).
  void SaveMostRecent(Registry& registry) const;
  // `base`, or "base (2)", "base (3)" ... whichever no preset has yet.
  std::string UniqueName(std::string_view base) const;

 private:
  std::string recordName_;
  std::vector<std::string> defaultMostRecent_;
  std::vector<std::unique_ptr<Preset>> presets_;
};

class NewRenderSettingsPresets final : public Presets {
 public:
  NewRenderSettingsPresets();
};

// The application's presets: its collections, the folder they live in, and the operations of
// the preset picker.
class PresetLibrary {
 public:
  // `dataFolder` is the folder beside the program; the presets live in its folder "Presets".
  PresetLibrary(std::string dataFolder, Registry& registry, Prompts* prompts);

  const std::string& Folder() const { return folder_; }
  // The collection of the record named `recordName` (any case); only "RenderOptions" has one.
  Presets* FindCollection(std::string_view recordName);
  NewRenderSettingsPresets& RenderPresets() { return renderPresets_; }

  // Reads every ".pre" file of the folder into its collection, then restores the
  // most-recently-used order. `status` is told "Loading Presets: " and each file's name.
  void LoadPresets(const std::function<void(const std::string&)>& status = {});
  bool Save(Preset& preset) { return tessary::Save(preset, folder_, prompts_); }

  // "Duplicate...": a copy with the source's settings and thumbnail, named `name` (by default
  // string 7019, "Copy of" the source's name), made unique, saved.
  Preset& Duplicate(Presets& collection, const Preset& source, std::string_view name = {});
  // "New Preset...": a preset of the job's current settings, saved.
  Preset& NewPreset(Presets& collection, const NewRenderSettings& render, const NewOutputSettings& output,
                    std::string_view name = "New Preset");
  // "Delete": after the question of string 4415, the preset and its file go. Answers whether it
  // was deleted.
  bool Delete(Presets& collection, Preset& preset);
  // "Rename": the old file goes and the preset is saved under its new name.
  bool Rename(Preset& preset, std::string_view newName);
  // The wizard finished with `preset` chosen: it becomes the most recent and the slots are saved.
  void FinishWithPreset(Presets& collection, Preset& preset);

 private:
  std::string folder_;
  Registry& registry_;
  Prompts* prompts_;
  NewRenderSettingsPresets renderPresets_;
};

// The output page's "Load a preset": a preset file's settings replace the job's; the output file
// name is then checked as the output page checks it. False, changing nothing, when the file does
// not load.
bool LoadPresetIntoJob(const std::string& path, NewRenderSettings& render, NewOutputSettings& output,
                       Prompts* prompts);

}  // namespace tessary
