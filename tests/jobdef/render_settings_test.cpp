/*
 * Tests NewRenderSettings, the record of render options. The tests cover its text at defaults and
 * the labels, kinds and clamping limits of its settings. They also check the pass-count entries,
 * post-effect entries that write their dependent values, and when a child setting is available
 * under its parent. Reading back through KivoStream is tested with unknown lines, with older file
 * versions, and with values offered one token at a time through ParseArg. Written,
 * ChangeEverySetting and SettingsAtDefault come from the shared settings test support.
 */
#include "jobdef/render_settings.h"

#include <gtest/gtest.h>

#include <optional>

#include "settings_test_support.h"

namespace tessary {
namespace {

using R = NewRenderSettings;

// The whole default record in the writer's nesting. A switch such as MultiPass=FALSE is written
// before the block of settings it opens, and that block is written even while the switch is off.
constexpr const char* kDefaultRenderSettings =
    "<RenderOptions>\n"
    "Quality=Final\n"
    "MultiPass=FALSE\n"
    "<MultiPass>\n"
    "Passes=4X4Pass\n"
    "Soften=TRUE\n"
    "</MultiPass>\n"
    "MotionBlur=FALSE\n"
    "<MotionBlur>\n"
    "MotionBlurPercent=0.2\n"
    "</MotionBlur>\n"
    "DepthOfField=FALSE\n"
    "<DepthOfField>\n"
    "FocusDistance=600\n"
    "NearFocus=100\n"
    "FarFocus=100\n"
    "</DepthOfField>\n"
    "Shadows=TRUE\n"
    "AmbianceOcclusion=FALSE\n"
    "<AmbianceOcclusion>\n"
    "OcclusionSampling=0.3\n"
    "TransparentAO=FALSE\n"
    "</AmbianceOcclusion>\n"
    "Reflections=TRUE\n"
    "<Reflections>\n"
    "Levels=2\n"
    "Soft=FALSE\n"
    "<Soft>\n"
    "SoftQuality=0.4\n"
    "</Soft>\n"
    "</Reflections>\n"
    "DrawParticlesHair=TRUE\n"
    "SubsurfaceScattering=FALSE\n"
    "Fog=FALSE\n"
    "<Fog>\n"
    "FogStart=200\n"
    "FogEnd=800\n"
    "Image=\n"
    "</Fog>\n"
    "ToonRender=FALSE\n"
    "<ToonRender>\n"
    "LinesOnly=FALSE\n"
    "OverrideLines=FALSE\n"
    "<OverrideLines>\n"
    "RenderLines=TRUE\n"
    "ColorMethod=Specified\n"
    "<ColorMethod>\n"
    "Color=0 0 0\n"
    "ColorMethodPercent=0.2\n"
    "</ColorMethod>\n"
    "Thickness=1.5\n"
    "ToonLineBias=20\n"
    "</OverrideLines>\n"
    "OverrideShading=FALSE\n"
    "<OverrideShading>\n"
    "Method=Toon\n"
    "<Method>\n"
    "Gradient=\n"
    "</Method>\n"
    "</OverrideShading>\n"
    "</ToonRender>\n"
    "FieldRender=FALSE\n"
    "<FieldRender>\n"
    "FieldOrder=Odd\n"
    "</FieldRender>\n"
    "Stereo=FALSE\n"
    "<Stereo>\n"
    "EyeSpacing=7.62\n"
    "UseFrameDistance=TRUE\n"
    "<UseFrameDistance>\n"
    "FrameDistance=300\n"
    "</UseFrameDistance>\n"
    "StereoType=FreeViewing\n"
    "<StereoType>\n"
    "FreeViewingType=Parallel\n"
    "AnaglyphType=Pure\n"
    "GlassesLR=RedBlue\n"
    "InterlaceOrder=Left\n"
    "</StereoType>\n"
    "</Stereo>\n"
    "PluginShaders=FALSE\n"
    "<PluginShaders>\n"
    "DiffuseRenderShader=\n"
    "SpecularRenderShader=\n"
    "AmbianceRenderShader=\n"
    "</PluginShaders>\n"
    "PolysPerPatch=4\n"
    "ShowBackFacingPolys=TRUE\n"
    "ShowDecals=TRUE\n"
    "ShowCPs=FALSE\n"
    "ShowBones=FALSE\n"
    "ShowGrid=FALSE\n"
    "<Post>\n"
    "FilmGrain=OFF\n"
    "<FilmGrain>\n"
    "Size=0\n"
    "FilmGrainAmount=0.01\n"
    "</FilmGrain>\n"
    "Bloom=OFF\n"
    "<Bloom>\n"
    "Strength=0\n"
    "Threshold=0\n"
    "Radius=1\n"
    "</Bloom>\n"
    "Tint=OFF\n"
    "<Tint>\n"
    "TintPercent=1\n"
    "LightColor=1 1 1\n"
    "DarkColor=0 0 0\n"
    "</Tint>\n"
    "Soften=OFF\n"
    "<Soften>\n"
    "Softness=1\n"
    "</Soften>\n"
    "GammaCorrection=OFF\n"
    "<GammaCorrection>\n"
    "GammaAmount=1\n"
    "</GammaCorrection>\n"
    "Dither=FALSE\n"
    "RemoveEdgeAntialiasing=FALSE\n"
    "</Post>\n"
    "</RenderOptions>\n";

TEST(NewRenderSettings, ANewRecordWritesEverySettingAtItsDefault) {
  // The whole text is compared, so any change in order, spelling or a default value fails here.
  EXPECT_EQ(Written(NewRenderSettings()), kDefaultRenderSettings);
}

TEST(NewRenderSettings, LabelsKindsAndLimitsOfEverySettingWithLimits) {
  struct Row {
    SettingId id;
    const char* label;
    SettingKind kind;
    std::optional<double> lowest;  // none: open
    std::optional<double> highest;
  };
  const auto open = std::nullopt;
  const Row rows[] = {
      {R::kMotionBlurPercent, "Percent", SettingKind::Percent, 0, 1},
      {R::kFocusDistance, "Focus Distance", SettingKind::Float, 0.01, open},
      {R::kNearFocus, "Near Focus", SettingKind::Float, 0, open},
      {R::kFarFocus, "Far Focus", SettingKind::Float, 0, open},
      {R::kOcclusionSampling, "Occlusion Sampling", SettingKind::Percent, 0.1, 1},
      {R::kReflectionLevels, "Levels", SettingKind::Int, 1, 10},
      {R::kSoftQuality, "Quality", SettingKind::Percent, 0.1, 1},
      {R::kFogStart, "Start", SettingKind::Float, open, open},
      {R::kFogEnd, "End", SettingKind::Float, open, open},
      {R::kLinePercent, "Percent", SettingKind::Percent, 0, 1},
      {R::kLineThickness, "Thickness", SettingKind::Float, 0, 20},
      {R::kToonLineBias, "Toon Line Bias", SettingKind::Float, 0.01, 1000},
      {R::kEyeSpacing, "Eye Spacing", SettingKind::Float, 0.001, open},
      {R::kFrameDistance, "Frame Distance", SettingKind::Float, 0, open},
      {R::kFilmGrainSize, "Size", SettingKind::Float, 0, 1},
      {R::kFilmGrainAmount, "Amount", SettingKind::Percent, 0.01, 1},
      {R::kBloomStrength, "Strength", SettingKind::Float, 0, 100},
      {R::kBloomThreshold, "Threshold", SettingKind::Float, 0, 100},
      {R::kBloomRadius, "Radius", SettingKind::Float, 1, 16},
      {R::kTintPercent, "Percent", SettingKind::Percent, 0, 1},
      {R::kSoftness, "Softness", SettingKind::Float, 0.1, 15},
      {R::kGammaAmount, "Amount", SettingKind::Float, 0, 10},
  };
  // Each row sets a value far below its range and one far above. Clamping must give the limit,
  // while an open side lets ±1e6 through unchanged.
  for (const Row& row : rows) {
    NewRenderSettings settings;
    EXPECT_EQ(settings.Def(row.id).label, row.label);
    EXPECT_EQ(settings.Def(row.id).kind, row.kind) << row.label;
    const bool isInt = row.kind == SettingKind::Int;
    const auto set = [&](double value) {
      // Int settings go through SetInt with the value cut to int32; all others go through
      // SetFloat.
      return isInt ? settings.SetInt(row.id, static_cast<std::int32_t>(value))
                   : settings.SetFloat(row.id, static_cast<float>(value));
    };
    const auto get = [&] {
      return isInt ? settings.Int(row.id) : static_cast<double>(settings.Float(row.id));
    };
    // Set returns true even when it clamps, so this ASSERT fails only if the value is refused.
    ASSERT_TRUE(set(-1e6));
    // EXPECT_FLOAT_EQ allows float rounding, so a limit such as 0.01 read back from float storage
    // still matches.
    EXPECT_FLOAT_EQ(get(), row.lowest.value_or(-1e6)) << row.label;
    ASSERT_TRUE(set(1e6));
    EXPECT_FLOAT_EQ(get(), row.highest.value_or(1e6)) << row.label;
  }
  NewRenderSettings settings;
  // distance marks the lengths among the float settings; line thickness is a float but not one of
  // them.
  for (SettingId id : {R::kFocusDistance, R::kNearFocus, R::kFarFocus, R::kFogStart, R::kFogEnd,
                       R::kEyeSpacing, R::kFrameDistance}) {
    EXPECT_TRUE(settings.Def(id).distance) << settings.Def(id).label;
  }
  EXPECT_FALSE(settings.Def(R::kLineThickness).distance);
  // Settings that are not numbers, and a few labels and entry labels, are checked by single
  // values.
  EXPECT_EQ(settings.Def(R::kFogImage).kind, SettingKind::ImageClip);
  EXPECT_EQ(settings.Def(R::kShadingGradient).kind, SettingKind::Gradient);
  EXPECT_EQ(settings.Def(R::kAmbianceShader).kind, SettingKind::Shader);
  EXPECT_EQ(settings.Def(R::kPost).kind, SettingKind::Group);
  EXPECT_EQ(settings.Def(R::kLineColor).kind, SettingKind::Color);
  EXPECT_EQ(settings.Label(), "Render Options");
  EXPECT_EQ(settings.Def(R::kGlasses).label, "Glasses L/R");
  EXPECT_EQ(settings.Def(R::kTransparentAO).label, "Transparent AO (Slow!)");
  EXPECT_EQ(settings.Def(R::kQuality).entries[0].label, "Realtime");
  EXPECT_EQ(settings.Def(R::kShadingMethod).entries[3].label, "Toon with Falloff");
}

TEST(NewRenderSettings, PassesStandForOneToFivePassesThenSquares) {
  NewRenderSettings settings;
  const SettingDef& passes = settings.Def(R::kPasses);
  // Nineteen entries: 1 to 5 passes, then the fourteen squares from 3 X 3 to 16 X 16.
  ASSERT_EQ(passes.entries.size(), 19u);
  EXPECT_EQ(passes.entries[0].name, "1Pass");
  EXPECT_EQ(passes.entries[4].label, "5 Pass");
  EXPECT_EQ(passes.entries[5].name, "3X3Pass");
  EXPECT_EQ(passes.entries[5].label, "9 Pass (3 X 3)");
  EXPECT_EQ(passes.entries[6].label, "16 Pass (4 X 4)");
  EXPECT_EQ(passes.entries[18].name, "16X16Pass");
  EXPECT_EQ(passes.entries[18].label, "256 Pass (16 X 16)");

  EXPECT_EQ(settings.NumberOfPasses(), 16);  // the default entry 6
  // From entry 5 on, the count is (entry − 2) squared: entry 5 gives 3 × 3 = 9, entry 7 gives 25,
  // entry 17 gives 225.
  const std::pair<int, int> cases[] = {{0, 1}, {4, 5}, {5, 9}, {6, 16}, {7, 25}, {17, 225}, {18, 256}};
  for (const auto& [entry, count] : cases) {
    settings.SetEntry(R::kPasses, entry);
    EXPECT_EQ(settings.NumberOfPasses(), count) << "entry " << entry;
  }
  // Read back from a stream, the count follows the entry read.
  KivoStream in("<RenderOptions>\n<MultiPass>\nPasses=5Pass\n</MultiPass>\n</RenderOptions>\n");
  ASSERT_TRUE(settings.Read(in));
  EXPECT_EQ(settings.NumberOfPasses(), 5);
}

TEST(NewRenderSettings, PostEffectPresetsSetTheirValues) {
  struct FilmGrainCase {
    int entry;
    float size, amount;
  };
  // Each film-grain entry named by film speed writes both size and amount. Setting Custom and then
  // OFF afterwards leaves the written size in place.
  for (const FilmGrainCase& c : {FilmGrainCase{R::kFilmGrain100Asa, 0.4f, 0.2f},
                                 {R::kFilmGrain200Asa, 0.5f, 0.3f},
                                 {R::kFilmGrain400Asa, 1.0f, 0.4f}}) {
    NewRenderSettings settings;
    settings.SetEntry(R::kFilmGrain, c.entry);
    EXPECT_EQ(settings.Float(R::kFilmGrainSize), c.size);
    EXPECT_EQ(settings.Float(R::kFilmGrainAmount), c.amount);
    // OFF and Custom leave the values as they are.
    settings.SetEntry(R::kFilmGrain, R::kFilmGrainCustom);
    settings.SetEntry(R::kFilmGrain, R::kFilmGrainOff);
    EXPECT_EQ(settings.Float(R::kFilmGrainSize), c.size);
  }

  NewRenderSettings settings;
  // Day and Night each write strength, threshold and radius; Custom afterwards keeps Night's
  // values.
  settings.SetEntry(R::kBloom, R::kBloomDay);
  EXPECT_EQ(settings.Float(R::kBloomStrength), 0.9f);
  EXPECT_EQ(settings.Float(R::kBloomThreshold), 0.25f);
  EXPECT_EQ(settings.Float(R::kBloomRadius), 6.0f);
  settings.SetEntry(R::kBloom, R::kBloomNight);
  EXPECT_EQ(settings.Float(R::kBloomStrength), 0.75f);
  EXPECT_EQ(settings.Float(R::kBloomThreshold), 0.3f);
  EXPECT_EQ(settings.Float(R::kBloomRadius), 6.0f);
  settings.SetEntry(R::kBloom, R::kBloomCustom);
  EXPECT_EQ(settings.Float(R::kBloomStrength), 0.75f);

  struct TintCase {
    int entry;
    Color light, dark;
  };
  const Color black{0, 0, 0}, white{1, 1, 1};
  for (const TintCase& c : {TintCase{R::kTintBlackAndWhite, white, black},
                            {R::kTintCobalt, {0.282f, 0.09f, 0.803f}, black},
                            {R::kTintSepia, {0.996f, 0.866f, 0.674f}, black},
                            {R::kTintXRay, black, white}}) {
    NewRenderSettings tinted;
    // Percent and light color are changed first so each tint entry visibly overwrites them. Every
    // named tint puts percent back to 1 and sets both colors, and X-Ray swaps black and white.
    tinted.SetFloat(R::kTintPercent, 0.5f);
    tinted.SetColor(R::kTintLightColor, {0.1f, 0.2f, 0.3f});
    tinted.SetEntry(R::kTint, c.entry);
    EXPECT_EQ(tinted.Float(R::kTintPercent), 1.0f) << c.entry;
    EXPECT_EQ(tinted.ColorValue(R::kTintLightColor), c.light) << c.entry;
    EXPECT_EQ(tinted.ColorValue(R::kTintDarkColor), c.dark) << c.entry;
  }

  for (const auto& [entry, softness] :
       {std::pair{R::kSoften8mm, 3.0f}, {R::kSoften16mm, 2.0f}, {R::kSoften35mm, 1.0f}}) {
    NewRenderSettings softened;
    // Softness starts at 9 so that each film-size entry visibly writes its own value; the smaller
    // the film, the larger the softness.
    softened.SetFloat(R::kSoftness, 9);
    softened.SetEntry(R::kPostSoften, entry);
    EXPECT_EQ(softened.Float(R::kSoftness), softness) << entry;
  }
}

TEST(NewRenderSettings, PostGammaEntryAndAmountFollowEachOther) {
  NewRenderSettings settings;
  // Monitor and NTSC write 1.8 and 2.2, Custom keeps what is there, and OFF puts 1 back.
  settings.SetEntry(R::kPostGamma, R::kPostGammaMonitor);
  EXPECT_EQ(settings.Float(R::kGammaAmount), 1.8f);
  settings.SetEntry(R::kPostGamma, R::kPostGammaNtsc);
  EXPECT_EQ(settings.Float(R::kGammaAmount), 2.2f);
  settings.SetEntry(R::kPostGamma, R::kPostGammaCustom);
  EXPECT_EQ(settings.Float(R::kGammaAmount), 2.2f);
  settings.SetEntry(R::kPostGamma, R::kPostGammaOff);
  EXPECT_EQ(settings.Float(R::kGammaAmount), 1.0f);

  // Typing an amount picks the entry back: a value that matches a named entry selects it. Any
  // other value, even the 1.0 that OFF writes, gives Custom.
  const std::pair<float, int> typed[] = {{1.8f, R::kPostGammaMonitor},
                                         {2.2f, R::kPostGammaNtsc},
                                         {2.5f, R::kPostGammaCustom},  // CRT is the output gamma's alone
                                         {1.0f, R::kPostGammaCustom},
                                         {3.0f, R::kPostGammaCustom}};
  for (const auto& [amount, entry] : typed) {
    NewRenderSettings typedInto;
    typedInto.SetEntry(R::kPostGamma, R::kPostGammaMonitor);
    typedInto.SetFloat(R::kGammaAmount, amount);
    // Only the entry follows the typed amount; the amount itself is kept as typed.
    EXPECT_EQ(typedInto.Entry(R::kPostGamma), entry) << amount;
    EXPECT_EQ(typedInto.Float(R::kGammaAmount), amount);
  }
}

TEST(NewRenderSettings, ChildrenAreAvailableWhileTheirParentIsOnOrNotOff) {
  NewRenderSettings settings;
  // At defaults, passes are closed because MultiPass is FALSE, while reflection levels are open
  // because Reflections is TRUE.
  EXPECT_FALSE(settings.Available(R::kPasses));
  EXPECT_TRUE(settings.Available(R::kReflectionLevels));
  EXPECT_FALSE(settings.Available(R::kSoftQuality));
  // Soft quality needs both its parent Soft and the grandparent Reflections to be on; turning off
  // either closes it.
  settings.SetBool(R::kSoftReflections, true);
  EXPECT_TRUE(settings.Available(R::kSoftQuality));
  settings.SetBool(R::kReflections, false);
  EXPECT_FALSE(settings.Available(R::kSoftQuality));

  // An enumeration parent opens its children while it is not on OFF: Custom film grain opens size,
  // and NTSC gamma opens amount.
  EXPECT_TRUE(settings.Available(R::kFilmGrain));
  EXPECT_FALSE(settings.Available(R::kFilmGrainSize));
  settings.SetEntry(R::kFilmGrain, R::kFilmGrainCustom);
  EXPECT_TRUE(settings.Available(R::kFilmGrainSize));
  EXPECT_FALSE(settings.Available(R::kGammaAmount));
  settings.SetEntry(R::kPostGamma, R::kPostGammaNtsc);
  EXPECT_TRUE(settings.Available(R::kGammaAmount));
  // An enumeration without an OFF entry always opens its children.
  settings.SetBool(R::kStereo, true);
  EXPECT_TRUE(settings.Available(R::kInterlaceOrder));
}

TEST(NewRenderSettings, EveryChangedSettingSurvivesARoundTripAmongUnknownLines) {
  NewRenderSettings settings;
  // ChangeEverySetting moves every setting off its default, and the empty SettingsAtDefault result
  // confirms that none was missed.
  ChangeEverySetting(settings);
  EXPECT_EQ(SettingsAtDefault(settings), "");

  std::string text = Written(settings);
  // Lines of some later version: a label and a block the reader does not know, at two levels.
  const std::string unknown = "FutureLabel=1\n<FutureBlock>\nQuality=Wireframe\n</FutureBlock>\n";
  // The unknown lines go before MultiPass at the top level and before Softness two blocks deep.
  // The Quality=Wireframe inside the unknown block must not reach the real Quality.
  text.insert(text.find("MultiPass="), unknown);
  text.insert(text.find("Softness="), unknown);
  KivoStream in(text);
  NewRenderSettings read;
  ASSERT_TRUE(read.Read(in));
  // Equal records, equal rewritten text, and a record that differs from a default one together
  // show the round trip kept every change.
  EXPECT_TRUE(read == settings);
  EXPECT_EQ(Written(read), Written(settings));
  EXPECT_FALSE(read == NewRenderSettings());
}

TEST(NewRenderSettings, OldStereoTypesBecomeFreeViewingKinds) {
  struct Case {
    const char* version;
    const char* stereoType;
    int expectedType;
    int expectedFreeViewing;
  };
  // At versions 9 and 9.01, CrossEyed and Parallel become FreeViewing of that kind and Anaglyph
  // stays Anaglyph. At 9.02 and 16, and for an unknown name, the type is left as it was.
  const Case cases[] = {
      {"9", "CrossEyed", R::kStereoFreeViewing, R::kFreeViewingCrossEyed},
      {"9", "Parallel", R::kStereoFreeViewing, R::kFreeViewingParallel},
      {"9.01", "Anaglyph", R::kStereoAnaglyph, R::kFreeViewingParallel},
      {"9", "Sideways", R::kStereoInterlaced, R::kFreeViewingParallel},  // unknown: unchanged
      {"9.02", "CrossEyed", R::kStereoInterlaced, R::kFreeViewingParallel},
      {"16", "CrossEyed", R::kStereoInterlaced, R::kFreeViewingParallel},
  };
  for (const Case& c : cases) {
    // This older text has a FileVersion line and square-bracket blocks, which Read accepts as
    // well.
    KivoStream in(std::string("FileVersion=") + c.version +
                  "\n[RenderOptions]\nStereo=TRUE\n[Stereo]\nStereoType=" + c.stereoType +
                  "\n[/Stereo]\n[/RenderOptions]\n");
    NewRenderSettings settings;
    // The type is set to Interlaced first, so a name that is not translated shows up as unchanged
    // rather than as the default FreeViewing.
    settings.SetEntry(R::kStereoType, R::kStereoInterlaced);
    ASSERT_TRUE(settings.Read(in)) << c.version;
    EXPECT_TRUE(settings.Bool(R::kStereo));
    EXPECT_EQ(settings.Entry(R::kStereoType), c.expectedType) << c.version << " " << c.stereoType;
    EXPECT_EQ(settings.Entry(R::kFreeViewingType), c.expectedFreeViewing) << c.version << " " << c.stereoType;
  }
}

TEST(NewRenderSettings, ValuesOfferedOneByOneAsAProjectCameraOffersThem) {
  NewRenderSettings settings;
  KivoStream in("Quality=Shaded\nPasses=16X16Pass\nCodec=H264\nSoftness=4\n");
  std::vector<ParseArgResult> results;
  // Each token is offered to ParseArg the way a reader of a larger record would offer it. Codec is
  // no render setting, so it comes back NotHandled and the loop goes on.
  for (Token token; in.ReadToken(token);) results.push_back(settings.ParseArg(in, token));
  using P = ParseArgResult;
  EXPECT_EQ(results, (std::vector<P>{P::Handled, P::Handled, P::NotHandled, P::Handled}));
  EXPECT_EQ(settings.Quality(), R::kQualityShaded);
  // Passes=16X16Pass is handled although no MultiPass block surrounds it, giving 16 × 16 = 256
  // passes.
  EXPECT_EQ(settings.NumberOfPasses(), 256);
  EXPECT_EQ(settings.Float(R::kSoftness), 4.0f);
}

}  // namespace
}  // namespace tessary
