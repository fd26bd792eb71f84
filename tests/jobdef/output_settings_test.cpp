/*
 * Tests NewOutputSettings, a record of render output settings that writes itself as nested text
 * blocks and reads that text back. A record's format, file name, gamma, resolution and frame range
 * are linked, so a change to one setting can change, clear, disable or hide others. The tests
 * check which settings stay available, enabled and set after each change, and how clamped values
 * come out. Written, ChangeEverySetting and SettingsAtDefault come from the shared settings test
 * support. The checks run against the record's text, its getters and its copy and compare
 * operators.
 */
#include "jobdef/output_settings.h"

#include <gtest/gtest.h>

#include "settings_test_support.h"
#include "support/time_text.h"

namespace tessary {
namespace {

using O = NewOutputSettings;

// Expected text of a fresh record: each setting is a Key=Value line, and a list setting such as
// Format, Range, Resolution or Gamma is followed by a block of the settings that belong to it.
constexpr const char* kDefaultOutputSettings =
    "<OutputOptions>\n"
    "Format=AVI\n"
    "<Format>\n"
    "<SaveOptions>\n"
    "<AviOptions>\n"
    "Codec=MotionJPEG\n"
    "CompressionQuality=85\n"
    "</AviOptions>\n"
    "<QuickTimeOptions>\n"
    "Codec=Animation\n"
    "CompressionQuality=85\n"
    "</QuickTimeOptions>\n"
    "<TargaOptions>\n"
    "RunLengthCompression=TRUE\n"
    "</TargaOptions>\n"
    "<OpenExrOptions>\n"
    "Compression=ZIP\n"
    "HalfFloat=TRUE\n"
    "</OpenExrOptions>\n"
    "<JpegOptions>\n"
    "CompressionQuality=90\n"
    "</JpegOptions>\n"
    "</SaveOptions>\n"
    "</Format>\n"
    "Filename=untitled.avi\n"
    "Range=FrameRange\n"
    "<Range>\n"
    "Start=0\n"
    "End=0\n"
    "Step=1\n"
    "CustomRange=\n"
    "</Range>\n"
    "Fps=30\n"
    "Resolution=VGA\n"
    "<Resolution>\n"
    "Width=640\n"
    "Height=480\n"
    "Aspect=1\n"
    "</Resolution>\n"
    "Gamma=None\n"
    "<Gamma>\n"
    "GammaCorrection=1\n"
    "</Gamma>\n"
    "<Buffers>\n"
    "Alpha=TRUE\n"
    "LightBuffers=FALSE\n"
    "<LightBuffers>\n"
    "LightBufferType=UseLightBuffersInChoreograhpy\n"
    "</LightBuffers>\n"
    "Shadow=FALSE\n"
    "Depth=FALSE\n"
    "SurfaceNormal=FALSE\n"
    "ApplyCameraPostEffects=FALSE\n"
    "SaveBuffers=FALSE\n"
    "SaveLightBuffers=FALSE\n"
    "</Buffers>\n"
    "</OutputOptions>\n";

// Time of a frame at 30 frames a second, the record's default rate, so the frame numbers in the
// range tests line up with what the record holds.
Time FrameTime(int frame) { return *FrameToTime(frame, 30); }

TEST(NewOutputSettings, ANewRecordWritesEverySettingAtItsDefaultAndRendersFrameZero) {
  NewOutputSettings settings;
  EXPECT_EQ(Written(settings), kDefaultOutputSettings);
  EXPECT_EQ(settings.RangeType(), FrameRangeType::FrameRange);
  EXPECT_EQ(settings.Start(), Time{0});
  EXPECT_EQ(settings.End(), Time{0});
  EXPECT_EQ(settings.Step(), 1);
  EXPECT_TRUE(settings.CustomRangeValue().Empty());
  EXPECT_EQ(settings.Fps(), 30);
  EXPECT_EQ(settings.Filename(), "untitled.avi");
  ASSERT_NE(settings.Writer(), nullptr);
  EXPECT_EQ(settings.Writer()->typeName, "AVI");
  EXPECT_EQ(settings.Label(), "Output Options");
  EXPECT_EQ(settings.Def(O::kFilename).browseType, "OUT");
  EXPECT_EQ(settings.Def(O::kSaveOptions).kind, SettingKind::Button);
  EXPECT_EQ(settings.Def(O::kLightBufferType).entries[1].label, "Light Buffers objects ");
  // What the default format, AVI, supports.
  EXPECT_TRUE(settings.Available(O::kSaveOptions));
  // AVI gives no alpha here; a later test shows camera post effects can still make it available.
  EXPECT_FALSE(settings.Available(O::kAlpha));
  // None of these buffers can be written by AVI, so each is disabled from the start; the label is
  // streamed to show which one failed.
  for (SettingId id : {O::kShadow, O::kDepth, O::kSurfaceNormal, O::kSaveBuffers, O::kSaveLightBuffers}) {
    EXPECT_FALSE(settings.Enabled(id)) << settings.Def(id).label;
  }
  EXPECT_TRUE(settings.Available(O::kStart));
  EXPECT_FALSE(settings.Available(O::kCustomRange));
}

// Each case starts on PNG with every extra buffer turned on, then switches format. The new format
// must rename the suffix, for example .png to .tga, and either keep the buffers (Targa) or clear
// and disable them (AVI, JPEG).
TEST(NewOutputSettings, FormatDecidesSuffixOptionsAndBuffers) {
  struct Case {
    const char* format;
    const char* filename;
    bool saveOptions, alpha, extraBuffers, saveBuffers;
  };
  const Case cases[] = {
      {"AVI", "/renders/shot.avi", true, false, false, false},
      {"QuickTime", "/renders/shot.mov", true, true, false, false},
      {"Targa", "/renders/shot.tga", true, true, true, true},
      {"PNG", "/renders/shot.png", false, true, true, true},
      {"OpenEXR", "/renders/shot.exr", true, true, true, false},
      {"WinBmp", "/renders/shot.bmp", false, false, true, true},
      {"JPEG", "/renders/shot.jpg", true, false, false, false},
  };
  for (const Case& c : cases) {
    NewOutputSettings settings;
    // An unknown suffix; SetFormat("PNG") replaces it with .png before the case's format replaces
    // it again.
    settings.SetFilename("/renders/shot.xyz");
    ASSERT_TRUE(settings.SetFormat("PNG"));
    // PNG enables all four, so every one of them is really set before the switch.
    for (SettingId id : {O::kShadow, O::kDepth, O::kSurfaceNormal, O::kSaveBuffers})
      settings.SetBool(id, true);
    ASSERT_TRUE(settings.SetFormat(c.format));
    EXPECT_EQ(settings.Writer()->typeName, c.format);
    EXPECT_EQ(settings.Filename(), c.filename);
    EXPECT_EQ(settings.Available(O::kSaveOptions), c.saveOptions) << c.format;
    EXPECT_EQ(settings.Available(O::kAlpha), c.alpha) << c.format;
    for (SettingId id : {O::kShadow, O::kDepth, O::kSurfaceNormal}) {
      EXPECT_EQ(settings.Enabled(id), c.extraBuffers) << c.format << " " << settings.Def(id).label;
      // Turned off where the format has no room for them, kept where it has.
      EXPECT_EQ(settings.Bool(id), c.extraBuffers) << c.format << " " << settings.Def(id).label;
    }
    // Save Buffers has a rule of its own: OpenEXR keeps the extra buffers but neither enables nor
    // keeps Save Buffers.
    EXPECT_EQ(settings.Enabled(O::kSaveBuffers), c.saveBuffers) << c.format;
    EXPECT_EQ(settings.Bool(O::kSaveBuffers), c.saveBuffers) << c.format;
    // Only the chosen format's own options are offered.
    for (const ImageWriter& writer : ImageWriters()) {
      // Writers without options have no group (kNoSetting). Of those with a group, only the
      // current writer's group is available.
      const SettingId group = settings.OptionsGroup(writer);
      EXPECT_EQ(group != kNoSetting, writer.Has(kWriterHasOptions));
      if (group != kNoSetting) {
        EXPECT_EQ(settings.Available(group), &writer == settings.Writer()) << writer.typeName;
      }
    }
  }
  // An unknown format name is refused, and the record keeps its previous writer.
  NewOutputSettings settings;
  EXPECT_FALSE(settings.SetFormat("GIF"));
  EXPECT_EQ(settings.Writer()->typeName, "AVI");
}

// Apply camera post effects overrides the format's own alpha rule, for JPEG and for WinBmp alike.
TEST(NewOutputSettings, CameraPostEffectsMakeAlphaAvailableForAnyFormat) {
  NewOutputSettings settings;
  settings.SetFormat("JPEG");
  EXPECT_FALSE(settings.Available(O::kAlpha));
  settings.SetBool(O::kApplyPostEffects, true);
  EXPECT_TRUE(settings.Available(O::kAlpha));
  settings.SetFormat("WinBmp");
  EXPECT_TRUE(settings.Available(O::kAlpha));
  settings.SetBool(O::kApplyPostEffects, false);
  EXPECT_FALSE(settings.Available(O::kAlpha));
  EXPECT_TRUE(settings.Bool(O::kAlpha));  // unavailable, not cleared
}

// On WinBmp the result depends on which setting changed last. A format change only checks the
// format, so Save Light Buffers stays available. A change to Light Buffers also applies the WinBmp
// limit, which clears and disables it even once Light Buffers is back on.
TEST(NewOutputSettings, LightBuffersOnWinBmpDependOnWhichSettingChangedLast) {
  NewOutputSettings settings;
  settings.SetFormat("Targa");
  settings.SetBool(O::kLightBuffers, true);
  EXPECT_TRUE(settings.Available(O::kLightBufferType));
  EXPECT_TRUE(settings.Available(O::kSaveLightBuffers));

  // A change of format to WinBmp keeps "Save Light Buffers" available...
  settings.SetFormat("WinBmp");
  EXPECT_TRUE(settings.Available(O::kSaveLightBuffers));
  settings.SetBool(O::kSaveLightBuffers, true);
  // ...a later change of "Light Buffers" itself clears and disables it, even back on.
  settings.SetBool(O::kLightBuffers, false);
  EXPECT_FALSE(settings.Available(O::kLightBufferType));
  EXPECT_FALSE(settings.Enabled(O::kSaveLightBuffers));
  EXPECT_FALSE(settings.Bool(O::kSaveLightBuffers));
  settings.SetBool(O::kLightBuffers, true);
  EXPECT_FALSE(settings.Enabled(O::kSaveLightBuffers));
  // PNG passes both rules.
  settings.SetFormat("PNG");
  // A format change re-enables it while Light Buffers is on; on PNG, toggling Light Buffers leaves
  // it enabled as well.
  EXPECT_TRUE(settings.Enabled(O::kSaveLightBuffers));
  settings.SetBool(O::kLightBuffers, false);
  settings.SetBool(O::kLightBuffers, true);
  EXPECT_TRUE(settings.Enabled(O::kSaveLightBuffers));
  // Without light buffers no format offers it.
  settings.SetBool(O::kLightBuffers, false);
  settings.SetFormat("Targa");
  EXPECT_FALSE(settings.Enabled(O::kSaveLightBuffers));
}

// The format comes from the suffix of the last path part, without regard to case. A dot in a
// folder name does not count, and a missing or unknown suffix falls back to AVI even from PNG.
TEST(NewOutputSettings, FilenameChoosesTheFormatOfItsSuffix) {
  struct Case {
    const char* filename;
    const char* format;
  };
  const Case cases[] = {
      {"/renders/shot.EXR", "OpenEXR"},  {"shot.jpg", "JPEG"},
      {"C:/out/a.b/shot.Bmp", "WinBmp"}, {"shot.xyz", "AVI"},
      {"/renders.tga/shot", "AVI"},      {"shot.mov", "QuickTime"},
  };
  for (const Case& c : cases) {
    NewOutputSettings settings;
    settings.SetFormat("PNG");
    settings.SetFilename(c.filename);
    EXPECT_EQ(settings.Writer()->typeName, c.format) << c.filename;
    EXPECT_EQ(settings.Filename(), c.filename);  // the name stays as typed
  }
  // A format chosen by suffix has the same side effects as SetFormat: moving from Targa to JPEG
  // clears and disables Shadow.
  NewOutputSettings settings;
  settings.SetFormat("Targa");
  settings.SetBool(O::kShadow, true);
  settings.SetFilename("shot.jpg");
  EXPECT_FALSE(settings.Bool(O::kShadow));
  EXPECT_FALSE(settings.Enabled(O::kShadow));
}

TEST(NewOutputSettings, GammaEntryAndValueFollowEachOther) {
  const std::pair<int, float> chosen[] = {
      {O::kGammaMonitor, 1.8f}, {O::kGammaNtsc, 2.2f}, {O::kGammaCrt, 2.5f}, {O::kGammaNone, 1.0f}};
  NewOutputSettings settings;
  for (const auto& [entry, value] : chosen) {
    settings.SetEntry(O::kGamma, entry);
    EXPECT_EQ(settings.GammaValue(), value) << entry;
  }
  settings.SetEntry(O::kGamma, O::kGammaCustom);
  EXPECT_EQ(settings.GammaValue(), 1.0f);

  // A typed value that matches a preset selects that entry; any other value selects Custom.
  const std::pair<float, int> typed[] = {{2.5f, O::kGammaCrt},     {1.0f, O::kGammaNone},
                                         {1.8f, O::kGammaMonitor}, {2.2f, O::kGammaNtsc},
                                         {2.4f, O::kGammaCustom},  {12.0f, O::kGammaCustom}};
  for (const auto& [value, entry] : typed) {
    settings.SetFloat(O::kGammaValue, value);
    EXPECT_EQ(settings.Entry(O::kGamma), entry) << value;
  }
  // 12.0 was typed but 10.0 is read back, so the value has an upper limit of 10, while the entry
  // stays Custom.
  EXPECT_EQ(settings.GammaValue(), 10.0f);
}

TEST(NewOutputSettings, ResolutionPresetsBothWays) {
  struct Row {
    int entry;
    const char* name;
    int width, height;
    float aspect;
  };
  const Row rows[] = {
      {O::kResolutionMini, "Mini", 80, 60, 1.0f},
      {O::kResolutionLow, "Low", 320, 240, 1.0f},
      {O::kResolutionTga, "TGA", 512, 486, 1.266f},
      {O::kResolutionVga, "VGA", 640, 480, 1.0f},
      {O::kResolutionPar, "Par", 752, 486, 0.875f},
      {O::kResolutionDv, "DV", 720, 480, 0.9f},
      {O::kResolutionD1Ntsc, "D1NTSC", 720, 486, 0.9f},
      {O::kResolutionD1Pal, "D1PAL", 720, 576, 1.067f},
      {O::kResolutionHdtv720, "HDTV720", 1280, 720, 1.0f},
      {O::kResolutionHdtv1080, "HDTV1080", 1920, 1080, 1.0f},
      {O::kResolutionPanavision, "Panavision", 2048, 871, 1.0f},
      {O::kResolutionVistavision, "Vistavision", 2048, 1366, 1.0f},
      {O::kResolutionSuper35, "Super35", 2048, 1536, 1.0f},
  };
  for (const Row& row : rows) {
    NewOutputSettings settings;
    // Starting from Custom shows that selecting a preset by name sets width, height and aspect
    // together.
    settings.SetEntry(O::kResolution, O::kResolutionCustom);
    ASSERT_TRUE(settings.SetEntryByName(O::kResolution, row.name));
    EXPECT_EQ(settings.Width(), row.width) << row.name;
    EXPECT_EQ(settings.Height(), row.height) << row.name;
    EXPECT_EQ(settings.Aspect(), row.aspect) << row.name;

    // Typed in one value at a time from a custom size, the preset is found once all three match.
    NewOutputSettings typed;
    // 3 x 3 with aspect 3 matches no preset, so the entry is Custom after the first three values.
    typed.SetInt(O::kWidth, 3);
    typed.SetInt(O::kHeight, 3);
    typed.SetFloat(O::kAspect, 3);
    EXPECT_EQ(typed.Entry(O::kResolution), O::kResolutionCustom);
    typed.SetInt(O::kWidth, row.width);
    typed.SetInt(O::kHeight, row.height);
    typed.SetFloat(O::kAspect, row.aspect);
    // The entry is looked up again after each value, so the preset is found only once the last of
    // the three matches.
    EXPECT_EQ(typed.Entry(O::kResolution), row.entry) << row.name;
  }
  NewOutputSettings settings;
  settings.SetEntry(O::kResolution, O::kResolutionHdtv720);
  // Changing one dimension of a preset makes the entry Custom and leaves the other values as they
  // were.
  settings.SetInt(O::kHeight, 721);
  EXPECT_EQ(settings.Entry(O::kResolution), O::kResolutionCustom);
  EXPECT_EQ(settings.Width(), 1280);
  // Choosing Custom by hand keeps the typed size and does not reset it.
  settings.SetEntry(O::kResolution, O::kResolutionCustom);
  EXPECT_EQ(settings.Height(), 721);
  // Display labels differ from the names SetEntryByName accepts, for example "D1PAL" against "D1 -
  // PAL".
  EXPECT_EQ(settings.Def(O::kResolution).entries[O::kResolutionD1Pal].label, "D1 - PAL");
  EXPECT_EQ(settings.Def(O::kResolution).entries[O::kResolutionVistavision].label, "VistaVision");
}

TEST(NewOutputSettings, StartAndEndKeepTheirOrderAndRangeTypeChoosesWhatIsOffered) {
  NewOutputSettings settings;
  // Start 20 is past End 0, so End is pulled up to 20. End 10 is then before Start 20, so Start is
  // pulled down to 10.
  settings.SetStart(FrameTime(20));
  EXPECT_EQ(settings.End(), FrameTime(20));
  settings.SetEnd(FrameTime(10));
  EXPECT_EQ(settings.Start(), FrameTime(10));
  EXPECT_EQ(settings.End(), FrameTime(10));
  settings.SetEnd(FrameTime(40));
  // Start 30 is still before End 40, so End is left alone.
  settings.SetStart(FrameTime(30));
  EXPECT_EQ(settings.End(), FrameTime(40));

  // The range type decides which range settings are offered: CustomRange hides Start and Step, and
  // FrameRange hides the custom text.
  settings.SetRangeType(FrameRangeType::CustomRange);
  EXPECT_FALSE(settings.Available(O::kStart));
  EXPECT_FALSE(settings.Available(O::kStep));
  EXPECT_TRUE(settings.Available(O::kCustomRange));
  settings.SetRangeType(FrameRangeType::FrameRange);
  EXPECT_TRUE(settings.Available(O::kEnd));
  EXPECT_FALSE(settings.Available(O::kCustomRange));

  // Limits: times 0 to 2147445000 ticks, step 1 and more, 1 to 1000 frames a second.
  settings.SetEnd(Time{5000000000});
  EXPECT_EQ(settings.End(), Time{2147445000});
  settings.SetStart(Time{-5});
  EXPECT_EQ(settings.Start(), Time{0});
  settings.SetStep(0);
  EXPECT_EQ(settings.Step(), 1);
  settings.SetFps(5000);
  EXPECT_EQ(settings.Fps(), 1000);
  settings.SetFps(-2);
  EXPECT_EQ(settings.Fps(), 1);
  CustomRange ranges;
  // The custom range text is parsed at 30 frames a second in frame units, then stored and compared
  // as a whole value.
  ranges.Set("1-30, 32, 39-80s2", 30, kTimeUnitsFrames);
  settings.SetCustomRangeValue(ranges);
  EXPECT_EQ(settings.CustomRangeValue(), ranges);
}

TEST(NewOutputSettings, EveryChangedSettingSurvivesARoundTripAmongUnknownLines) {
  NewOutputSettings settings;
  ChangeEverySetting(settings);
  // The file name chose the first format again; Targa keeps the buffers that were turned on.
  settings.SetFormat("Targa");
  EXPECT_EQ(SettingsAtDefault(settings), "");
  EXPECT_EQ(settings.Filename(), "/renders/frames/shot.tga");

  std::string text = Written(settings);
  // An unknown label and an unknown block go inside the SaveOptions and Buffers blocks. The block
  // holds Fps=99, so the reader must skip it whole and not take it as the record's rate.
  const std::string unknown = "FutureLabel=1\n<FutureBlock>\nFps=99\n</FutureBlock>\n";
  text.insert(text.find("<TargaOptions>"), unknown);
  text.insert(text.find("Shadow="), unknown);
  KivoStream in(text);
  NewOutputSettings read;
  ASSERT_TRUE(read.Read(in));
  // The values read must equal the written record and must write the same text, with the unknown
  // lines dropped.
  EXPECT_TRUE(read == settings);
  EXPECT_EQ(Written(read), Written(settings));
  // Availability follows the values read.
  EXPECT_TRUE(read.Available(read.OptionsGroup(*FindWriter(ImageWriters(), "Targa"))));
  EXPECT_FALSE(read.Available(read.OptionsGroup(*FindWriter(ImageWriters(), "AVI"))));
  EXPECT_TRUE(read.Available(O::kCustomRange));
  EXPECT_FALSE(read.Available(O::kStart));
}

TEST(NewOutputSettings, RecordsCopyAndCompareAsValues) {
  NewOutputSettings camera;
  camera.SetFormat("OpenEXR");
  camera.SetFps(24);
  NewOutputSettings job;
  EXPECT_FALSE(job == camera);
  // Assignment copies the format together with its availability: OpenEXR enables Shadow in the
  // copy too.
  job = camera;
  EXPECT_TRUE(job == camera);
  EXPECT_EQ(job.Writer()->typeName, "OpenEXR");
  EXPECT_TRUE(job.Enabled(O::kShadow));
  NewOutputSettings copy(job);
  // Changing the copy's rate leaves the source at 24, so copies share no state.
  copy.SetFps(25);
  EXPECT_FALSE(copy == job);
  EXPECT_EQ(job.Fps(), 24);
}

}  // namespace
}  // namespace tessary
