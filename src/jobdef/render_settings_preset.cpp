/*
 * Reads and writes preset files as token streams, keeps each collection of presets in
 * most-recently-used order, and carries out the preset picker's operations. Load and Save share
 * one field order: labels first, then the optional thumbnail block, then the render block and the
 * output block. Presets owns its presets; its list order is the display order, and MakeMostRecent,
 * RestoreMostRecent and SaveMostRecent keep that order in step with the registry's seven slots.
 * PresetLibrary joins the preset folder, the registry and the prompts, and each picker operation
 * (new, duplicate, rename) saves to disk straight away.
 */
#include "jobdef/render_settings_preset.h"

#include <algorithm>

#include "jobdef/job_wizard_logic.h"
#include "jobdef/thumbnail.h"
#include "support/files.h"
#include "support/prompts.h"
#include "support/registry.h"
#include "support/string_table.h"
#include "support/strings.h"

namespace tessary {

namespace {

constexpr std::int32_t kUnableToCreatePreset = 5773;  // "... [%1]."
constexpr std::int32_t kDeletePresetQuestion = 4415;  // "... "%1"? ..."
constexpr std::int32_t kCopyOf = 7019;                // "Copy of %1"
constexpr const char* kMostRecentSection = "MRU";
constexpr const char* kNoPreset = "NONE";
// File names longer than this are cut, well inside every file system's limit.
constexpr std::size_t kMaxStemBytes = 200;
// Numbered names tried before a save gives up.
constexpr int kMaxNumberedNames = 100000;

}  // namespace

// --- File form ---------------------------------------------------------------------------------------

PresetRead Load(Preset& preset, const std::string& path) {
  std::string contents;
  if (!ReadFileContents(path, contents, kMaxPresetFileBytes)) return PresetRead::NotOpened;
  KivoStream in(std::move(contents));
  in.SetBasePath(path);

  // Name, size and thumbnail are held here and reach the preset only on success, so a failed read
  // leaves the preset as it was.
  std::string name;
  int width = 0, height = 0;
  std::optional<RgbBitmap> thumbnail;
  // Labels set the locals until the first header that is not the thumbnail block; that header
  // alone decides the result.
  for (Token token; in.ReadToken(token);) {
    if (token.type == TokenType::Label) {
      switch (token.id) {
        case preset_keyword::kFileVersion: {
          float version = 0;
          // The version is stored on the stream before any block is read, so later reads use it.
          if (in.ReadFloat(version)) in.SetVersion(version);
          break;
        }
        case preset_keyword::kName:
          in.ReadString(name);
          break;
        case thumbnail_keyword::kWidth:
          in.ReadInt(width);
          break;
        case thumbnail_keyword::kHeight:
          in.ReadInt(height);
          break;
        default:
          break;  // the format number and anything unknown
      }
      continue;
    }
    if (token.type != TokenType::Header) continue;
    if (token.id == thumbnail_keyword::kBlock) {
      // The block uses the Width and Height labels read before it; Save writes them ahead of the
      // block for that reason.
      thumbnail = ReadThumbnail(in, token, width, height);
      continue;
    }
    // The settings: the render record's block first, then the output record's.
    if (token.id != preset.RenderRecord().Keyword()) return PresetRead::NotAPreset;
    // Both records are read into a scratch preset, so a block that fails partway changes nothing
    // in `preset`.
    NewRenderSettingsPreset read;
    if (!read.RenderRecord().ReadBlock(in)) return PresetRead::NotAPreset;
    if (!read.OutputRecord().Read(in)) return PresetRead::NotAPreset;
    preset.RenderRecord() = read.RenderRecord();
    preset.OutputRecord() = read.OutputRecord();
    preset.name = std::move(name);
    preset.path = path;
    preset.thumbnail = std::move(thumbnail);
    return PresetRead::Loaded;
  }
  // The stream ended without any render block.
  return PresetRead::NotAPreset;
}

std::string PresetFileStem(std::string_view name) {
  std::string stem;
  // The name is cut to 200 bytes first; each control or forbidden byte then becomes "_", so
  // "a/b:c" gives "a_b_c".
  for (const char c : name.substr(0, std::min(name.size(), kMaxStemBytes))) {
    const bool forbidden = static_cast<unsigned char>(c) < 0x20 ||
                           std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
    stem += forbidden ? '_' : c;
  }
  // Windows drops trailing dots and blanks from file names; "." and ".." are folders everywhere.
  while (!stem.empty() && (stem.back() == '.' || stem.back() == ' ')) stem.pop_back();
  // "Studio. " gives "Studio", while "..." is stripped to nothing and so becomes "Preset".
  if (stem.empty()) stem = "Preset";
  return stem;
}

std::string UniquePresetPath(const std::string& presetFolder, std::string_view name) {
  const std::string stem = presetFolder + "/" + PresetFileStem(name);
  std::string path = stem + kPresetSuffix;
  // With "Studio.Pre" taken this tries "Studio1.Pre", "Studio2.Pre" and so on; once the limit is
  // reached, the last candidate is returned whether or not it exists.
  for (int number = 1; FileExists(path) && number < kMaxNumberedNames; ++number) {
    path = stem + std::to_string(number) + kPresetSuffix;
  }
  return path;
}

bool Save(Preset& preset, const std::string& presetFolder, Prompts* prompts) {
  // A preset that already has a path keeps it even if its name has changed; Rename clears the path
  // to get a new file.
  const std::string path = preset.path.empty() ? UniquePresetPath(presetFolder, preset.name) : preset.path;
  KivoStream out;
  out.SetBasePath(path);
  out.Label(preset_keyword::kFileVersion).Float(KivoStream::kCurrentVersion).Nl();
  out.Label(preset_keyword::kFormat).Int(1).Nl();
  out.Label(preset_keyword::kName).String(preset.name).Nl();
  if (preset.thumbnail && !preset.thumbnail->Empty()) {
    out.Label(thumbnail_keyword::kWidth).Int(preset.thumbnail->Width()).Nl();
    out.Label(thumbnail_keyword::kHeight).Int(preset.thumbnail->Height()).Nl();
    WriteThumbnail(out, *preset.thumbnail);
  }
  preset.RenderRecord().Write(out);
  preset.OutputRecord().Write(out);

  // The folder is made before writing; on either failure the path stays unchanged, and the message
  // appears only when `prompts` is given.
  if (!MakeDirPath(GetPathOnly(path)) || !ReplaceFileContents(path, out.Data())) {
    if (prompts != nullptr) {
      prompts->MessageRequest(Strings().Format(kUnableToCreatePreset, path), kRequestOk | kRequestErrorIcon,
                              kAnswerYes);
    }
    return false;
  }
  // The path is recorded only after the write succeeds.
  preset.path = path;
  return true;
}

// --- Summary -----------------------------------------------------------------------------------------

std::string NewRenderSettingsPreset::Summary() const {
  using S = NewRenderSettings;
  const NewRenderSettings& r = renderSettings;
  std::vector<std::string> parts;
  // The label of the chosen Quality entry, followed by " quality".
  parts.push_back(std::string(r.Def(S::kQuality).entries[static_cast<std::size_t>(r.Quality())].label) +
                  " quality");
  if (r.MultiPass()) {
    parts.push_back("multi-pass " +
                    r.Def(S::kPasses).entries[static_cast<std::size_t>(r.Entry(S::kPasses))].label +
                    (r.Bool(S::kMultiPassSoften) ? ", softened" : ""));
  }
  if (r.Bool(S::kMotionBlur)) {
    parts.push_back("motion blur " +
                    std::to_string(static_cast<int>(r.Float(S::kMotionBlurPercent) * 100 + 0.5f)) + "%");
  }
  if (r.Bool(S::kDepthOfField)) parts.push_back("depth of field");
  if (r.Bool(S::kShadows)) parts.push_back("shadows");
  if (r.Bool(S::kAmbianceOcclusion)) parts.push_back("ambiance occlusion");
  if (r.Bool(S::kReflections)) {
    parts.push_back("reflections (" + std::to_string(r.Int(S::kReflectionLevels)) + " levels" +
                    (r.Bool(S::kSoftReflections) ? ", soft)" : ")"));
  }
  if (r.Bool(S::kSubsurfaceScattering)) parts.push_back("subsurface scattering");
  if (r.Bool(S::kFog)) parts.push_back("fog");
  if (r.Bool(S::kToonRender)) parts.push_back("toon render");
  if (r.Bool(S::kFieldRender)) parts.push_back("field render");
  if (r.Bool(S::kStereo)) parts.push_back("stereo");
  if (r.Bool(S::kPluginShaders)) parts.push_back("plug-in shaders");
  // The post effects that are not off, by their chosen entry.
  for (const SettingId post : {S::kFilmGrain, S::kBloom, S::kTint, S::kPostSoften, S::kPostGamma}) {
    const int entry = r.Entry(post);
    if (entry == 0) continue;
    parts.push_back(ToLowerAscii(r.Def(post).label) + " " +
                    r.Def(post).entries[static_cast<std::size_t>(entry)].label);
  }
  if (r.Bool(S::kDither)) parts.push_back("dither");
  std::string text;
  // Parts are joined with ", "; if nothing is on, the text holds only the quality part.
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// --- Collections -------------------------------------------------------------------------------------

Preset* Presets::Find(std::string_view name) const {
  for (const auto& preset : presets_) {
    // Matching ignores case, and the first match in list order wins.
    if (EqualsNoCase(preset->name, name)) return preset.get();
  }
  return nullptr;
}

// New presets go to the tail, the least recent place.
Preset& Presets::AddPreset(std::unique_ptr<Preset> preset) {
  presets_.push_back(std::move(preset));
  return *presets_.back();
}

void Presets::RemovePreset(Preset& preset) {
  const auto it =
      std::find_if(presets_.begin(), presets_.end(), [&](const auto& p) { return p.get() == &preset; });
  if (it == presets_.end()) return;
  // The file is removed before erase, because erase destroys the preset that `preset` refers to.
  if (!preset.path.empty()) tessary::Remove(preset.path);
  presets_.erase(it);
}

void Presets::MakeMostRecent(Preset& preset) {
  const auto it =
      std::find_if(presets_.begin(), presets_.end(), [&](const auto& p) { return p.get() == &preset; });
  // Rotation moves the preset to the head and shifts those before it back by one: [A,B,C,D] with C
  // gives [C,A,B,D].
  if (it != presets_.end()) std::rotate(presets_.begin(), it, it + 1);
}

void Presets::RestoreMostRecent(const Registry& registry) {
  // The defaults are padded with empty names or cut down to seven slots.
  std::vector<std::string> slots = defaultMostRecent_;
  slots.resize(kMostRecentSlots);
  for (int i = 0; i < kMostRecentSlots; ++i) {
    const std::string value =
        registry.GetRegistryString(kMostRecentSection, recordName_ + std::to_string(i), kNoPreset);
    // A slot holding "NONE" keeps its default name.
    if (value != kNoPreset) slots[static_cast<std::size_t>(i)] = value;
  }
  // Slots are applied in reverse order, because each move puts a preset at the head. For slots
  // X,Y, Y moves first and then X, which leaves X,Y at the front.
  for (int i = kMostRecentSlots - 1; i >= 0; --i) {
    const std::string& name = slots[static_cast<std::size_t>(i)];
    // Empty slots and names with no loaded preset leave the order alone.
    if (name.empty()) continue;
    if (Preset* preset = Find(name)) MakeMostRecent(*preset);
  }
}

void Presets::SaveMostRecent(Registry& registry) const {
  for (int i = 0; i < kMostRecentSlots; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    // Keys are the record name and the slot index, e.g. "RenderOptions0".
    registry.SetRegistryString(kMostRecentSection, recordName_ + std::to_string(i),
                               at < presets_.size() ? presets_[at]->name : kNoPreset);
  }
}

std::string Presets::UniqueName(std::string_view base) const {
  std::string name(base);
  // "Studio" taken gives "Studio (2)", then "Studio (3)", always built from `base`.
  for (int number = 2; Find(name) != nullptr; ++number)
    name = std::string(base) + " (" + std::to_string(number) + ")";
  return name;
}

NewRenderSettingsPresets::NewRenderSettingsPresets()
    : Presets("RenderOptions", {"Final", "Preview", "Toon", "Real-Time", "Multi-Pass"}) {}

// --- The library -------------------------------------------------------------------------------------

PresetLibrary::PresetLibrary(std::string dataFolder, Registry& registry, Prompts* prompts)
    : folder_(NormalizePath(dataFolder + "/" + kPresetFolderName)), registry_(registry), prompts_(prompts) {}

Presets* PresetLibrary::FindCollection(std::string_view recordName) {
  return EqualsNoCase(recordName, renderPresets_.RecordName()) ? &renderPresets_ : nullptr;
}

void PresetLibrary::LoadPresets(const std::function<void(const std::string&)>& status) {
  for (const std::string& path : FindFilesWithExtension(folder_, "pre")) {
    if (status) status("Loading Presets: " + GetNameOnly(path));
    auto preset = std::make_unique<NewRenderSettingsPreset>();
    // Files that do not load are skipped without a message.
    if (Load(*preset, path) != PresetRead::Loaded) continue;
    // A preset whose record name has no collection is dropped here with its unique_ptr.
    if (Presets* collection = FindCollection(preset->RenderRecord().Name())) {
      collection->AddPreset(std::move(preset));
    }
  }
  // The order is restored only after every file is in, so all slot names can be found.
  renderPresets_.RestoreMostRecent(registry_);
}

Preset& PresetLibrary::Duplicate(Presets& collection, const Preset& source, std::string_view name) {
  auto copy = std::make_unique<NewRenderSettingsPreset>();
  copy->RenderRecord() = source.RenderRecord();
  copy->OutputRecord() = source.OutputRecord();
  copy->thumbnail = source.thumbnail;
  // The copy has no path, so Save gives it a new file named after its unique name.
  copy->name = collection.UniqueName(name.empty() ? Strings().Format(kCopyOf, source.name) : std::string(name));
  Preset& added = collection.AddPreset(std::move(copy));
  // The copy stays in the collection even when saving fails; its path then stays empty.
  Save(added);
  return added;
}

Preset& PresetLibrary::NewPreset(Presets& collection, const NewRenderSettings& render,
                                 const NewOutputSettings& output, std::string_view name) {
  auto preset = std::make_unique<NewRenderSettingsPreset>();
  preset->renderSettings = render;
  preset->outputSettings = output;
  preset->name = collection.UniqueName(name);
  Preset& added = collection.AddPreset(std::move(preset));
  Save(added);
  return added;
}

bool PresetLibrary::Delete(Presets& collection, Preset& preset) {
  // Without prompts the preset is deleted without asking; any answer but yes cancels.
  if (prompts_ != nullptr && prompts_->MessageRequest(Strings().Format(kDeletePresetQuestion, preset.name),
                                                      kRequestYesNo, kAnswerNo) != kAnswerYes) {
    return false;
  }
  collection.RemovePreset(preset);
  return true;
}

bool PresetLibrary::Rename(Preset& preset, std::string_view newName) {
  // An empty or unchanged name answers false and touches neither file nor preset.
  if (newName.empty() || newName == preset.name) return false;
  // The old file goes first and the path is cleared, so Save derives a fresh unique path from the
  // new name.
  if (!preset.path.empty()) tessary::Remove(preset.path);
  preset.path.clear();
  preset.name = std::string(newName);
  return Save(preset);
}

void PresetLibrary::FinishWithPreset(Presets& collection, Preset& preset) {
  collection.MakeMostRecent(preset);
  // The slots are written to the registry on every finish.
  collection.SaveMostRecent(registry_);
}

bool LoadPresetIntoJob(const std::string& path, NewRenderSettings& render, NewOutputSettings& output,
                       Prompts* prompts) {
  NewRenderSettingsPreset preset;
  // A file that fails to load leaves `render` and `output` untouched.
  if (Load(preset, path) != PresetRead::Loaded) return false;
  render = preset.renderSettings;
  output = preset.outputSettings;
  std::string filename = output.Filename();
  // CheckOutputName may change the name; it is written back only when the check answers true.
  if (CheckOutputName(filename, prompts)) output.SetFilename(filename);
  return true;
}

}  // namespace tessary
