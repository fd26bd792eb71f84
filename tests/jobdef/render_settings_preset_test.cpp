/*
 * Tests preset files of render and output settings from several sides. They cover Load and Save of
 * single NewRenderSettingsPreset files, including thumbnails and damaged input, and the naming
 * rules Save keeps so that each file stays inside its folder and has a free name. They also cover
 * the PresetLibrary, which reads a Presets folder, orders presets by most-recent slots held in a
 * registry, and duplicates, renames, deletes and creates them. The last tests load a preset into a
 * job's settings and check the Summary text. Each test works on fixture files or in its own
 * ScratchFolder, with MemoryRegistry and RecordingPrompts so that registry writes and user prompts
 * can be inspected afterwards.
 */
#include "jobdef/render_settings_preset.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "jobdef/job_wizard_logic.h"
#include "support/files.h"
#include "support/registry.h"
#include "support/string_table.h"
#include "test_support.h"

namespace tessary {
namespace {

using testing::Fixture;
using testing::RecordingPrompts;
using testing::ScratchFolder;

// Keeps the order List returns, so tests compare the order of a collection as well as its content.
std::vector<std::string> Names(const Presets& presets) {
  std::vector<std::string> names;
  for (const auto& preset : presets.List()) names.push_back(preset->name);
  return names;
}

// A preset file named `name` in `folder`, with one setting that tells it apart.
void WritePreset(const std::string& folder, const std::string& name, int reflectionLevels = 2) {
  NewRenderSettingsPreset preset;
  preset.name = name;
  // Reflection levels is the one setting varied, so a test can check that a copy carries its
  // source's settings.
  preset.renderSettings.SetInt(NewRenderSettings::kReflectionLevels, reflectionLevels);
  // An ASSERT inside a void helper only returns from this helper; the calling test goes on even
  // when the save failed.
  ASSERT_TRUE(Save(preset, folder, nullptr));
}

TEST(PresetFile, ReadFromAHandWrittenFile) {
  NewRenderSettingsPreset preset;
  // The fixture file was written by hand, so this checks the reader against text that Save did not
  // produce.
  ASSERT_EQ(Load(preset, Fixture("presets/WithThumbnail.pre")), PresetRead::Loaded);
  EXPECT_EQ(preset.name, "With Thumbnail");
  EXPECT_EQ(preset.path, Fixture("presets/WithThumbnail.pre"));
  ASSERT_TRUE(preset.thumbnail.has_value());
  const RgbBitmap& picture = *preset.thumbnail;
  ASSERT_EQ(picture.Width(), 3);
  ASSERT_EQ(picture.Height(), 2);
  // Rows are compared one channel at a time. In row 0, red stays at 0x10 while green counts 1, 2,
  // 3, so a swap of channels or rows would fail.
  EXPECT_EQ(picture.ChannelRow(0, RgbBitmap::kRed), (std::vector<std::uint8_t>{0x10, 0x10, 0x10}));
  EXPECT_EQ(picture.ChannelRow(0, RgbBitmap::kGreen), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(picture.ChannelRow(1, RgbBitmap::kGreen), (std::vector<std::uint8_t>{0x12, 0x13, 0x13}));
  EXPECT_EQ(picture.ChannelRow(1, RgbBitmap::kBlue), (std::vector<std::uint8_t>{0x31, 0x31, 0x31}));
}

// A thumbnail block of format 2 is passed over instead of failing the load, and thumbnail stays
// empty.
TEST(PresetFile, AThumbnailOfFormat2IsSkipped) {
  NewRenderSettingsPreset preset;
  ASSERT_EQ(Load(preset, Fixture("presets/OldThumbnail.pre")), PresetRead::Loaded);
  EXPECT_EQ(preset.name, "Old Thumbnail");
  EXPECT_FALSE(preset.thumbnail.has_value());
  // The settings after the skipped block are read.
  EXPECT_EQ(preset.renderSettings.Quality(), NewRenderSettings::kQualityShaded);
  // These values come after the skipped block, so they show that the reader picked up again at the
  // right line.
  EXPECT_TRUE(preset.renderSettings.MultiPass());
  EXPECT_EQ(preset.renderSettings.NumberOfPasses(), 9);
  EXPECT_FALSE(preset.renderSettings.Bool(NewRenderSettings::kMultiPassSoften));
  EXPECT_FALSE(preset.renderSettings.Bool(NewRenderSettings::kShadows));
  EXPECT_EQ(preset.outputSettings.Width(), 320);
}

TEST(PresetFile, SavedAndReadBackWhole) {
  ScratchFolder folder("preset-round-trip");
  NewRenderSettingsPreset preset;
  preset.name = "Studio Night";
  preset.renderSettings.SetEntry(NewRenderSettings::kQuality, NewRenderSettings::kQualityShaded);
  preset.renderSettings.SetBool(NewRenderSettings::kFog, true);
  preset.renderSettings.SetEntry(NewRenderSettings::kBloom, NewRenderSettings::kBloomNight);
  preset.outputSettings.SetFps(25);
  preset.outputSettings.SetFilename(folder.Path("out/shot.png"));
  // On row 1, red follows x and blue jumps from 0 to 255 at x = 65, so every column of that row
  // differs. Any shift or cut in the saved row would break the thumbnail comparison below.
  RgbBitmap picture(130, 3);
  for (int x = 0; x < 130; ++x) picture.SetPixel(x, 1, static_cast<std::uint8_t>(x), 7, x < 65 ? 0 : 255);
  preset.thumbnail = picture;
  // Save chooses the path itself, as the preset name plus .Pre inside the given folder. The
  // Presets folder does not exist yet, so Save also creates it.
  ASSERT_TRUE(Save(preset, folder.Path("Presets"), nullptr));
  EXPECT_EQ(preset.path, folder.Path("Presets/Studio Night.Pre"));

  NewRenderSettingsPreset read;
  ASSERT_EQ(Load(read, preset.path), PresetRead::Loaded);
  EXPECT_EQ(read.name, "Studio Night");
  // The settings types are compared with operator== through EXPECT_TRUE rather than EXPECT_EQ.
  EXPECT_TRUE(read.renderSettings == preset.renderSettings);
  EXPECT_TRUE(read.outputSettings == preset.outputSettings);
  EXPECT_EQ(read.thumbnail, preset.thumbnail);

  // Saving again replaces the file in place, leaving nothing else in the folder.
  read.renderSettings.SetBool(NewRenderSettings::kFog, false);
  // read.path already points at the file, so saving again must reuse that path and not pick a
  // numbered name.
  ASSERT_TRUE(Save(read, folder.Path("Presets"), nullptr));
  EXPECT_EQ(read.path, preset.path);
  EXPECT_EQ(FindFilesWithExtension(folder.Path("Presets"), "pre").size(), 1u);
  // The raw directory count adds to the extension search: the search alone would not see a
  // leftover file with another extension.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("Presets")), {}), 1);
  NewRenderSettingsPreset again;
  ASSERT_EQ(Load(again, preset.path), PresetRead::Loaded);
  EXPECT_FALSE(again.renderSettings.Bool(NewRenderSettings::kFog));
}

TEST(PresetFile, FilesThatAreNoPresets) {
  ScratchFolder folder("preset-damaged");
  struct Case {
    const char* what;
    std::string text;
    PresetRead result;
  };
  // Each case lacks something a preset needs: any render block at all, a render block before the
  // output block, a closed render block, or an output block. A thumbnail with no settings is not a
  // preset either.
  const Case cases[] = {
      {"no settings", "FileVersion=16\nPresetName=A\n", PresetRead::NotAPreset},
      {"output first", "PresetName=A\n<OutputOptions>\n</OutputOptions>\n<RenderOptions>\n</RenderOptions>\n",
       PresetRead::NotAPreset},
      {"render block unclosed", "PresetName=A\n<RenderOptions>\nQuality=Final\n", PresetRead::NotAPreset},
      {"no output block", "PresetName=A\n<RenderOptions>\n</RenderOptions>\n", PresetRead::NotAPreset},
      {"thumbnail without settings",
       "Width=1\nHeight=1\n<Thumbnail>\nVersion=1\n0001\n0001\n0001\n</Thumbnail>\n", PresetRead::NotAPreset},
  };
  // The same x.pre is rewritten for each case. The name set beforehand and the empty thumbnail
  // show that a failed Load leaves the preset untouched.
  for (const Case& c : cases) {
    NewRenderSettingsPreset preset;
    preset.name = "Unchanged";
    EXPECT_EQ(Load(preset, folder.Write("x.pre", c.text)), c.result) << c.what;
    EXPECT_EQ(preset.name, "Unchanged") << c.what;
    EXPECT_FALSE(preset.thumbnail.has_value()) << c.what;
  }
  NewRenderSettingsPreset preset;
  // A missing path and a folder path both report NotOpened, which is kept apart from NotAPreset.
  EXPECT_EQ(Load(preset, folder.Path("missing.pre")), PresetRead::NotOpened);
  EXPECT_EQ(Load(preset, folder.Path()), PresetRead::NotOpened);  // a folder
}

TEST(PresetSave, NumberedNamesBesideExistingFiles) {
  ScratchFolder folder("preset-numbers");
  const std::string presets = folder.Path("Presets");
  // Studio.Pre and Studio1.Pre already exist, so Save must go on to Studio2.Pre and overwrite
  // neither.
  folder.Write("Presets/Studio.Pre", "x");
  folder.Write("Presets/Studio1.Pre", "x");
  NewRenderSettingsPreset preset;
  preset.name = "Studio";
  ASSERT_TRUE(Save(preset, presets, nullptr));
  EXPECT_EQ(preset.path, presets + "/Studio2.Pre");
  EXPECT_TRUE(FileExists(presets + "/Studio2.Pre"));
}

TEST(PresetSave, ANameNeverLeadsOutOfTheFolder) {
  ScratchFolder folder("preset-names");
  const std::string presets = folder.Path("deep/Presets");
  // The names hold parent references, separators of both kinds, a colon, wildcards, a bare "..",
  // an empty string and a tab. Each must give a file directly inside presets, while the name
  // stored in the file keeps its exact text.
  for (const char* name : {"../../escape", "/etc/passwd", "a\\b:c*?", "..", "", "Tab\there"}) {
    NewRenderSettingsPreset preset;
    preset.name = name;
    ASSERT_TRUE(Save(preset, presets, nullptr)) << name;
    EXPECT_EQ(GetPathOnly(preset.path), presets) << name;
    NewRenderSettingsPreset read;
    ASSERT_EQ(Load(read, preset.path), PresetRead::Loaded) << name;
    EXPECT_EQ(read.name, name);
  }
  // PresetFileStem turns separators into underscores, gives "Preset" for "..", and cuts a
  // 1000-character name down to 200 characters.
  EXPECT_EQ(PresetFileStem("../../escape"), ".._.._escape");
  EXPECT_EQ(PresetFileStem(".."), "Preset");
  EXPECT_EQ(PresetFileStem(std::string(1000, 'n')).size(), 200u);
  // Only "deep" exists at the top of the scratch folder, so no save landed beside or above the
  // presets folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);  // only "deep"
}

TEST(PresetSave, AFileThatCannotBeCreatedShowsMessage5773) {
  ScratchFolder folder("preset-unwritable");
  // A plain file named Presets stands where Save would create the folder, so creating the preset
  // file fails.
  folder.Write("Presets", "a file where the folder should be");
  RecordingPrompts prompts;
  NewRenderSettingsPreset preset;
  preset.name = "Lost";
  // Save fails, leaves path empty, and shows exactly one prompt: string 5773 filled with the path
  // it tried, an OK button and the error icon.
  EXPECT_FALSE(Save(preset, folder.Path("Presets"), &prompts));
  EXPECT_EQ(preset.path, "");
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], Strings().Format(5773, folder.Path("Presets/Lost.Pre")));
  EXPECT_EQ(prompts.kinds[0], kRequestOk | kRequestErrorIcon);
  // If string 5773 had no %1, Format would leave the path out, and the comparison above would pass
  // without showing it.
  EXPECT_NE(Strings().Get(5773).find("%1"), std::string::npos);
}

TEST(PresetLibrary, FirstStartListsTheDefaultsFirst) {
  ScratchFolder folder("preset-first-start");
  const std::string presets = folder.Path("Presets");
  for (const char* name : {"Alpha", "Toon", "Final", "Zeta", "Preview", "Multi-Pass"})
    WritePreset(presets, name);
  // Besides the six good presets, the folder holds an unclosed render block, an output-only file
  // and a directory with a .pre name. None of these may enter the list.
  folder.Write("Presets/Broken.pre", "PresetName=Broken\n<RenderOptions>\n");
  folder.Write("Presets/Output.pre", "PresetName=Output\n<OutputOptions>\n</OutputOptions>\n");
  std::filesystem::create_directories(folder.Path("Presets/Folder.pre"));
  MemoryRegistry registry;
  PresetLibrary library(folder.Path(), registry, nullptr);
  std::vector<std::string> status;
  // The callback receives one status text per file as loading goes on.
  library.LoadPresets([&](const std::string& text) { status.push_back(text); });
  // Those that exist, in slot order, then the others in file order; files that are no presets
  // are passed over.
  EXPECT_EQ(Names(library.RenderPresets()),
            (std::vector<std::string>{"Final", "Preview", "Toon", "Multi-Pass", "Alpha", "Zeta"}));
  // Status texts follow file order, with Alpha.Pre first, not the order of the list. Eight texts
  // are expected for these nine folder entries.
  EXPECT_EQ(status.front(), "Loading Presets: Alpha.Pre");
  EXPECT_EQ(status.size(), 8u);
  // FindCollection matches the block name in any letter case and returns nullptr for
  // OutputOptions.
  EXPECT_EQ(library.FindCollection("renderoptions"), &library.RenderPresets());
  EXPECT_EQ(library.FindCollection("OutputOptions"), nullptr);
}

TEST(PresetLibrary, MostRecentSlotsFromTheRegistryAndBack) {
  ScratchFolder folder("preset-mru");
  for (const char* name : {"Alpha", "Final", "Preview", "Zeta"}) WritePreset(folder.Path("Presets"), name);
  MemoryRegistry registry;
  registry.Write("MRU", "RenderOptions0", "zeta");  // any letter case
  registry.Write("MRU", "RenderOptions1", "NONE");  // the default "Preview" stays
  registry.Write("MRU", "RenderOptions5", "Alpha");
  PresetLibrary library(folder.Path(), registry, nullptr);
  library.LoadPresets();
  // Zeta replaces slot 0's default and Preview keeps slot 1, with Alpha from slot 5 after them.
  // Final, now named by no slot, falls behind all the slotted presets.
  EXPECT_EQ(Names(library.RenderPresets()), (std::vector<std::string>{"Zeta", "Preview", "Alpha", "Final"}));

  // A wizard finishes with "Final": it goes to the head and the slots are written.
  Presets& presets = library.RenderPresets();
  library.FinishWithPreset(presets, *presets.Find("Final"));
  const std::vector<std::string> order = {"Final", "Zeta", "Preview", "Alpha"};
  EXPECT_EQ(Names(presets), order);
  // Every slot up to kMostRecentSlots is written back. The first four hold the new order and the
  // rest hold NONE.
  for (int i = 0; i < Presets::kMostRecentSlots; ++i) {
    EXPECT_EQ(registry.GetRegistryString("MRU", "RenderOptions" + std::to_string(i), "?"),
              i < 4 ? order[static_cast<std::size_t>(i)] : "NONE");
  }
  // The next start restores that order.
  PresetLibrary next(folder.Path(), registry, nullptr);
  // A fresh library on the same registry shows that the written slots alone carry the order to the
  // next start.
  next.LoadPresets();
  EXPECT_EQ(Names(next.RenderPresets()), order);
}

TEST(PresetLibrary, DuplicateRenameAndDelete) {
  ScratchFolder folder("preset-edit");
  WritePreset(folder.Path("Presets"), "Studio", 7);
  MemoryRegistry registry;
  RecordingPrompts prompts;
  PresetLibrary library(folder.Path(), registry, &prompts);
  library.LoadPresets();
  Presets& presets = library.RenderPresets();
  Preset& studio = *presets.Find("Studio");

  // Each copy takes string 7019 filled with the source name. A second copy of the same name gets "
  // (2)" added so the names stay unique.
  Preset& copy = library.Duplicate(presets, studio);
  Preset& second = library.Duplicate(presets, studio);
  EXPECT_EQ(copy.name, Strings().Format(7019, "Studio"));
  EXPECT_EQ(second.name, Strings().Format(7019, "Studio") + " (2)");
  // The cast reaches the typed getters of the render record; a value of 7 shows the copy has
  // Studio's settings and not the defaults.
  EXPECT_EQ(
      static_cast<const NewRenderSettings&>(copy.RenderRecord()).Int(NewRenderSettings::kReflectionLevels),
      7);
  // Duplicate saves each copy at once, under its own path.
  EXPECT_TRUE(FileExists(copy.path));
  EXPECT_TRUE(FileExists(second.path));

  // Renaming deletes the old file and saves under the new name.
  const std::string oldPath = copy.path;
  ASSERT_TRUE(library.Rename(copy, "Daylight"));
  EXPECT_FALSE(FileExists(oldPath));
  EXPECT_EQ(copy.path, library.Folder() + "/Daylight.Pre");
  NewRenderSettingsPreset read;
  ASSERT_EQ(Load(read, copy.path), PresetRead::Loaded);
  EXPECT_EQ(read.name, "Daylight");

  // Deleting asks with string 4415; "no" keeps it, "yes" deletes preset and file.
  prompts.answer = kAnswerNo;
  // With the answer No, Delete returns false and the preset stays, though the prompt (string 4415
  // with the preset name) was still shown.
  EXPECT_FALSE(library.Delete(presets, copy));
  EXPECT_EQ(prompts.messages.back(), Strings().Format(4415, "Daylight"));
  EXPECT_NE(presets.Find("Daylight"), nullptr);
  prompts.answer = kAnswerYes;
  // The path is taken before Delete, which removes the preset that copy refers to from the
  // collection; copy is not read afterwards.
  const std::string deletedPath = copy.path;
  EXPECT_TRUE(library.Delete(presets, copy));
  EXPECT_EQ(presets.Find("Daylight"), nullptr);
  EXPECT_FALSE(FileExists(deletedPath));
  EXPECT_NE(Strings().Get(4415).find("%1"), std::string::npos);

  // A new preset from the job's settings.
  NewRenderSettings render;
  render.SetBool(NewRenderSettings::kStereo, true);
  // NewPreset starts from the name "New Preset", saves at once and, like Duplicate, adds " (2)"
  // when the name is taken.
  Preset& made = library.NewPreset(presets, render, NewOutputSettings());
  EXPECT_EQ(made.name, "New Preset");
  EXPECT_TRUE(FileExists(made.path));
  EXPECT_EQ(library.NewPreset(presets, render, NewOutputSettings()).name, "New Preset (2)");
}

TEST(PresetIntoJob, LoadAPresetOnTheOutputPage) {
  NewRenderSettings render;
  NewOutputSettings output;
  RecordingPrompts prompts;
  // OldThumbnail.pre is the fixture whose format-2 thumbnail is skipped; its settings still load
  // into the job.
  ASSERT_TRUE(LoadPresetIntoJob(Fixture("presets/OldThumbnail.pre"), render, output, &prompts));
  EXPECT_EQ(render.Quality(), NewRenderSettings::kQualityShaded);
  EXPECT_EQ(render.NumberOfPasses(), 9);
  EXPECT_EQ(output.Width(), 320);
  // Read against the preset file's folder, the name is whole: nothing to say about it.
  EXPECT_EQ(output.Filename(), Fixture("presets/renders/shot.tga"));
  EXPECT_TRUE(prompts.messages.empty());

  // A preset without an output name loads, and the output page's check speaks up.
  ScratchFolder folder("preset-into-job");
  const std::string unnamed =
      folder.Write("unnamed.pre",
                   "PresetName=U\n<RenderOptions>\n</RenderOptions>\n<OutputOptions>\nFilename=\n"
                   "</OutputOptions>\n");
  // An empty Filename still loads, and the output page's check gives kCheckOutputNameMessage once.
  EXPECT_TRUE(LoadPresetIntoJob(unnamed, render, output, &prompts));
  EXPECT_EQ(prompts.messages, (std::vector<std::string>{kCheckOutputNameMessage}));
  // Quality goes back to its default because this preset's render block is empty, so loading
  // replaces the render settings rather than merging them.
  EXPECT_EQ(render.Quality(), NewRenderSettings().Quality());

  // A file that is no preset changes nothing.
  render.SetBool(NewRenderSettings::kFog, true);
  const NewRenderSettings before = render;
  // A project file and a missing path both return false, and render, with fog set just before,
  // still equals the copy taken.
  EXPECT_FALSE(LoadPresetIntoJob(Fixture("studio/studio.prj"), render, output, &prompts));
  EXPECT_FALSE(LoadPresetIntoJob(folder.Path("missing.pre"), render, output, &prompts));
  EXPECT_TRUE(render == before);
}

TEST(PresetSummary, InWords) {
  NewRenderSettingsPreset preset;
  const std::string plain = preset.Summary();
  // With default settings, the summary mentions Final quality and shadows.
  EXPECT_NE(plain.find("Final quality"), std::string::npos) << plain;
  EXPECT_NE(plain.find("shadows"), std::string::npos) << plain;
  preset.renderSettings.SetBool(NewRenderSettings::kMultiPass, true);
  preset.renderSettings.SetBool(NewRenderSettings::kShadows, false);
  preset.renderSettings.SetEntry(NewRenderSettings::kTint, NewRenderSettings::kTintSepia);
  const std::string changed = preset.Summary();
  // The multi-pass part uses the label of the default passes entry; turning shadows off drops the
  // word, and the tint adds its entry label.
  EXPECT_NE(changed.find("multi-pass 16 Pass (4 X 4)"), std::string::npos) << changed;
  EXPECT_EQ(changed.find("shadows"), std::string::npos) << changed;
  EXPECT_NE(changed.find("tint Sepia"), std::string::npos) << changed;
}

TEST(PresetLibrary, DuplicateTakesAChosenNameMadeUnique) {
  ScratchFolder folder("preset-duplicate-name");
  WritePreset(folder.Path("Presets"), "Studio", 5);
  MemoryRegistry registry;
  PresetLibrary library(folder.Path(), registry, nullptr);
  library.LoadPresets();
  Presets& presets = library.RenderPresets();
  Preset& studio = *presets.Find("Studio");

  // A chosen name is used as given. When a preset already has it in any letter case, " (2)" is
  // added to the name as typed, so "night" becomes "night (2)".
  Preset& night = library.Duplicate(presets, studio, "Night");
  Preset& again = library.Duplicate(presets, studio, "night");
  EXPECT_EQ(night.name, "Night");
  EXPECT_EQ(again.name, "night (2)");
  EXPECT_EQ(static_cast<const NewRenderSettings&>(night.RenderRecord()).Int(NewRenderSettings::kReflectionLevels), 5);
  // The file stem follows the chosen name, not the name of the source preset.
  EXPECT_EQ(night.path, library.Folder() + "/Night.Pre");
}

}  // namespace
}  // namespace tessary
