/*
 * Defines the schema of the render options record and how some of its settings fill others.
 * BuildSchema adds each setting under its parent with a keyword, label, default and optional
 * range; RenderSchema builds it once, and every NewRenderSettings shares it. OnSettingChanged
 * writes a preset's child values when a preset entry is chosen, and maps a gamma amount back to
 * its entry. ReadValue converts the stereo type of files older than 9.02.
 */
#include "jobdef/render_settings.h"

#include <string>

#include "support/strings.h"

namespace tessary {

namespace {

using R = NewRenderSettings;

constexpr Color kBlack{0, 0, 0};
constexpr Color kWhite{1, 1, 1};

// Entries 0 to 4 are 1 to 5 passes; entries 5 to 18 are squares of sides 3 to 16, so entry 5 shows
// "9 Pass (3 X 3)". PassesOfEntry inverts this.
std::vector<EnumEntry> PassEntries() {
  std::vector<EnumEntry> entries;
  for (int passes = 1; passes <= 5; ++passes) {
    entries.emplace_back(std::to_string(passes) + "Pass", std::to_string(passes) + " Pass");
  }
  for (int side = 3; side <= 16; ++side) {
    const std::string n = std::to_string(side);
    entries.emplace_back(n + "X" + n + "Pass", std::to_string(side * side) + " Pass (" + n + " X " + n + ")");
  }
  return entries;
}

std::shared_ptr<const Schema> BuildSchema() {
  // Each parent is added before the settings that name it as parent.
  auto s = std::make_shared<Schema>(R::kKeyword, "Render Options");
  using D = SettingDef;
  const SettingId root = kRootSetting;

  // The first string of an entry is the name FindEntry matches, as ReadValue relies on for
  // "CrossEyed".
  s->Add(R::kQuality, root,
         D::Enum(1224, "Quality",
                 {{"Default", "Realtime"},
                  {"Wireframe"},
                  {"Shaded"},
                  {"ShadedWireframe", "Shaded & Wireframe"},
                  {"Final"}},
                 R::kQualityFinal));
  s->Add(R::kMultiPass, root, D::Bool(1271, "Multi-Pass", false));
  // Default entry 6 is side 4, that is 16 passes.
  s->Add(R::kPasses, R::kMultiPass, D::Enum(1270, "Passes", PassEntries(), 6));
  s->Add(R::kMultiPassSoften, R::kMultiPass, D::Bool(1238, "Soften", true));
  s->Add(R::kMotionBlur, root, D::Bool(1229, "Motion Blur", false));
  s->Add(R::kMotionBlurPercent, R::kMotionBlur, D::Percent(1232, "Percent", 0.2f));
  s->Add(R::kDepthOfField, root, D::Bool(1272, "Depth of Field", false));
  s->Add(R::kFocusDistance, R::kDepthOfField, D::Distance(1211, "Focus Distance", 600, AtLeast(0.01)));
  s->Add(R::kNearFocus, R::kDepthOfField, D::Distance(1206, "Near Focus", 100, AtLeast(0)));
  s->Add(R::kFarFocus, R::kDepthOfField, D::Distance(1207, "Far Focus", 100, AtLeast(0)));
  s->Add(R::kShadows, root, D::Bool(1228, "Shadows", true));
  s->Add(R::kAmbianceOcclusion, root, D::Bool(4954, "Ambiance Occlusion", false));
  s->Add(R::kOcclusionSampling, R::kAmbianceOcclusion,
         D::Percent(1792, "Occlusion Sampling", 0.3f, Between(0.1, 1)));
  s->Add(R::kTransparentAO, R::kAmbianceOcclusion, D::Bool(1795, "Transparent AO (Slow!)", false));
  s->Add(R::kReflections, root, D::Bool(1230, "Reflections", true));
  s->Add(R::kReflectionLevels, R::kReflections, D::Int(1231, "Levels", 2, Between(1, 10)));
  s->Add(R::kSoftReflections, R::kReflections, D::Bool(1790, "Soft", false));
  s->Add(R::kSoftQuality, R::kSoftReflections, D::Percent(1791, "Quality", 0.4f, Between(0.1, 1)));
  s->Add(R::kDrawParticlesHair, root, D::Bool(4119, "Draw Particles / Hair", true));
  s->Add(R::kSubsurfaceScattering, root, D::Bool(1794, "Subsurface Scattering", false));
  s->Add(R::kFog, root, D::Bool(1273, "Fog", false));
  s->Add(R::kFogStart, R::kFog, D::Distance(2092, "Start", 200));
  s->Add(R::kFogEnd, R::kFog, D::Distance(2093, "End", 800));
  s->Add(R::kFogImage, R::kFog, D::ImageClip(4526, "Image"));
  s->Add(R::kToonRender, root, D::Bool(1244, "Toon Render", false));
  s->Add(R::kLinesOnly, R::kToonRender, D::Bool(1263, "Lines Only", false));
  s->Add(R::kOverrideLines, R::kToonRender, D::Bool(1295, "Override Lines", false));
  s->Add(R::kRenderLines, R::kOverrideLines, D::Bool(1717, "Render Lines", true));
  s->Add(R::kColorMethod, R::kOverrideLines,
         D::Enum(1719, "Color Method", {{"Specified"}, {"Percent", "Percent of Underlying"}}, 0));
  s->Add(R::kLineColor, R::kColorMethod, D::ColorValue(4020, "Color", kBlack));
  s->Add(R::kLinePercent, R::kColorMethod, D::Percent(4240, "Percent", 0.2f));
  s->Add(R::kLineThickness, R::kOverrideLines, D::Float(1921, "Thickness", 1.5f, Between(0, 20)));
  s->Add(R::kToonLineBias, R::kOverrideLines, D::Float(1256, "Toon Line Bias", 20, Between(0.01, 1000)));
  s->Add(R::kOverrideShading, R::kToonRender, D::Bool(1296, "Override Shading", false));
  s->Add(R::kShadingMethod, R::kOverrideShading,
         D::Enum(1720, "Method",
                 {{"Standard"},
                  {"Toon"},
                  {"ToonMultiLights", "Toon with Multiple Lights"},
                  {"ToonWithFalloff", "Toon with Falloff"},
                  {"ToonGradientOnly", "Toon Gradient Only"}},
                 1));
  s->Add(R::kShadingGradient, R::kShadingMethod, D::Gradient(4245, "Gradient"));
  s->Add(R::kFieldRender, root, D::Bool(1249, "Field Render", false));
  s->Add(R::kFieldOrder, R::kFieldRender, D::Enum(1250, "Field Order", {{"Odd"}, {"Even"}}, 0));
  s->Add(R::kStereo, root, D::Bool(1275, "Stereo", false));
  s->Add(R::kEyeSpacing, R::kStereo, D::Distance(1276, "Eye Spacing", 7.62f, AtLeast(0.001)));
  s->Add(R::kUseFrameDistance, R::kStereo, D::Bool(1278, "Use Frame Distance", true));
  s->Add(R::kFrameDistance, R::kUseFrameDistance, D::Distance(1277, "Frame Distance", 300, AtLeast(0)));
  s->Add(R::kStereoType, R::kStereo,
         D::Enum(1293, "Stereo Type", {{"FreeViewing", "Free Viewing"}, {"Anaglyph"}, {"Interlaced"}}, 0));
  s->Add(R::kFreeViewingType, R::kStereoType,
         D::Enum(1298, "Free Viewing Type", {{"Parallel"}, {"CrossEyed", "Cross-eyed"}}, 0));
  s->Add(R::kAnaglyphType, R::kStereoType,
         D::Enum(1288, "Anaglyph Type", {{"Pure"}, {"Grey"}, {"Color"}}, 0));
  s->Add(R::kGlasses, R::kStereoType,
         D::Enum(1294, "Glasses L/R",
                 {{"RedBlue", "Red/Blue"},
                  {"BlueRed", "Blue/Red"},
                  {"RedGreen", "Red/Green"},
                  {"GreenRed", "Green/Red"}},
                 0));
  s->Add(R::kInterlaceOrder, R::kStereoType, D::Enum(1297, "Interlace Order", {{"Left"}, {"Right"}}, 0));
  s->Add(R::kPluginShaders, root, D::Bool(2550, "Plugin Shaders", false));
  s->Add(R::kDiffuseShader, R::kPluginShaders, D::Shader(2553, "Diffuse Render Shader"));
  s->Add(R::kSpecularShader, R::kPluginShaders, D::Shader(2554, "Specular Render Shader"));
  s->Add(R::kAmbianceShader, R::kPluginShaders, D::Shader(2568, "Ambiance Render Shader"));
  s->Add(R::kPolysPerPatch, root, D::Enum(1267, "Polys Per Patch", {{"1"}, {"4"}, {"16"}, {"Adaptive"}}, 1));
  s->Add(R::kShowBackFacingPolys, root, D::Bool(1268, "Show Back Facing Polys", true));
  s->Add(R::kShowDecals, root, D::Bool(1235, "Show Decals", true));
  s->Add(R::kShowCPs, root, D::Bool(1234, "Show CPs", false));
  s->Add(R::kShowBones, root, D::Bool(1233, "Show Bones", false));
  s->Add(R::kShowGrid, root, D::Bool(1269, "Show Grid", false));
  // The post-processing settings all sit under this group.
  s->Add(R::kPost, root, D::Group(2750, "Post"));
  s->Add(
      R::kFilmGrain, R::kPost,
      D::Enum(1226, "Film Grain",
              {{"OFF"}, {"100ASA", "100 ASA"}, {"200ASA", "200 ASA"}, {"400ASA", "400 ASA"}, {"Custom"}}, 0));
  s->Add(R::kFilmGrainSize, R::kFilmGrain, D::Float(1260, "Size", 0, Between(0, 1)));
  s->Add(R::kFilmGrainAmount, R::kFilmGrain, D::Percent(1261, "Amount", 0.01f, Between(0.01, 1)));
  s->Add(R::kBloom, R::kPost, D::Enum(1237, "Bloom", {{"OFF"}, {"Day"}, {"Night"}, {"Custom"}}, 0));
  s->Add(R::kBloomStrength, R::kBloom, D::Float(4931, "Strength", 0, Between(0, 100)));
  s->Add(R::kBloomThreshold, R::kBloom, D::Float(4932, "Threshold", 0, Between(0, 100)));
  s->Add(R::kBloomRadius, R::kBloom, D::Float(4930, "Radius", 1, Between(1, 16)));
  s->Add(
      R::kTint, R::kPost,
      D::Enum(1279, "Tint",
              {{"OFF"}, {"BW", "Black and White"}, {"Cobalt"}, {"Sepia"}, {"XRay", "X-Ray"}, {"Custom"}}, 0));
  s->Add(R::kTintPercent, R::kTint, D::Percent(1282, "Percent", 1));
  s->Add(R::kTintLightColor, R::kTint, D::ColorValue(1280, "Light Color", kWhite));
  s->Add(R::kTintDarkColor, R::kTint, D::ColorValue(1281, "Dark Color", kBlack));
  s->Add(
      R::kPostSoften, R::kPost,
      D::Enum(1238, "Soften", {{"OFF"}, {"8MM", "8mm"}, {"16MM", "16mm"}, {"35MM", "35mm"}, {"Custom"}}, 0));
  s->Add(R::kSoftness, R::kPostSoften, D::Float(4241, "Softness", 1, Between(0.1, 15)));
  s->Add(R::kPostGamma, R::kPost, D::Enum(4802, "Gamma", {{"OFF"}, {"Monitor"}, {"NTSC"}, {"Custom"}}, 0));
  s->Add(R::kGammaAmount, R::kPostGamma, D::Float(2752, "Amount", 1, Between(0, 10)));
  s->Add(R::kDither, R::kPost, D::Bool(1239, "Dither", false));
  s->Add(R::kRemoveEdgeAntialiasing, R::kPost, D::Bool(2753, "Remove Edge Antialiasing", false));
  return s;
}

const std::shared_ptr<const Schema>& RenderSchema() {
  // A function-local static: built on the first call, with thread-safe initialisation, then shared
  // by every record.
  static const std::shared_ptr<const Schema> schema = BuildSchema();
  return schema;
}

}  // namespace

NewRenderSettings::NewRenderSettings() : SettingsRecord(RenderSchema()) {}

int NewRenderSettings::PassesOfEntry(int entry) {
  // Negative entries give 1, entries 0 to 4 give entry + 1, and later entries give (entry − 2)²:
  // entry 18 gives 256.
  if (entry < 5) return entry < 0 ? 1 : entry + 1;
  const int side = entry - 2;
  return side * side;
}

void NewRenderSettings::OnSettingChanged(SettingId id) {
  switch (id) {
    case kFilmGrain: {
      struct Grain {
        float size, amount;
      };
      static constexpr Grain kGrains[] = {{0.4f, 0.2f}, {0.5f, 0.3f}, {1.0f, 0.4f}};
      const int entry = Entry(kFilmGrain);
      // Only 100 to 400 ASA index the table, entry − kFilmGrain100Asa giving 0 to 2; other entries
      // leave size and amount as they are.
      if (entry >= kFilmGrain100Asa && entry <= kFilmGrain400Asa) {
        SetFloat(kFilmGrainSize, kGrains[entry - kFilmGrain100Asa].size);
        SetFloat(kFilmGrainAmount, kGrains[entry - kFilmGrain100Asa].amount);
      }
      break;
    }
    case kBloom:
      // Day and Night set all three bloom values; other entries leave them unchanged.
      if (Entry(kBloom) == kBloomDay) {
        SetFloat(kBloomStrength, 0.9f);
        SetFloat(kBloomThreshold, 0.25f);
        SetFloat(kBloomRadius, 6);
      } else if (Entry(kBloom) == kBloomNight) {
        SetFloat(kBloomStrength, 0.75f);
        SetFloat(kBloomThreshold, 0.3f);
        SetFloat(kBloomRadius, 6);
      }
      break;
    case kTint: {
      struct Tint {
        Color light, dark;
      };
      static constexpr Tint kTints[] = {
          {kWhite, kBlack},                    // black and white
          {{0.282f, 0.09f, 0.803f}, kBlack},   // cobalt
          {{0.996f, 0.866f, 0.674f}, kBlack},  // sepia
          {kBlack, kWhite},                    // x-ray
      };
      const int entry = Entry(kTint);
      // The table follows the entries Black and White through X-Ray; each also resets the percent
      // to 1, and X-Ray swaps light and dark.
      if (entry >= kTintBlackAndWhite && entry <= kTintXRay) {
        SetFloat(kTintPercent, 1);
        SetColor(kTintLightColor, kTints[entry - kTintBlackAndWhite].light);
        SetColor(kTintDarkColor, kTints[entry - kTintBlackAndWhite].dark);
      }
      break;
    }
    case kPostSoften:
      // 8mm, 16mm and 35mm give softness 3, 2 and 1; other entries leave it unchanged.
      if (Entry(kPostSoften) == kSoften8mm)
        SetFloat(kSoftness, 3);
      else if (Entry(kPostSoften) == kSoften16mm)
        SetFloat(kSoftness, 2);
      else if (Entry(kPostSoften) == kSoften35mm)
        SetFloat(kSoftness, 1);
      break;
    case kPostGamma:
      // Off, Monitor and NTSC set amounts 1, 1.8 and 2.2; Custom keeps the current amount.
      if (Entry(kPostGamma) == kPostGammaOff)
        SetFloat(kGammaAmount, 1.0f);
      else if (Entry(kPostGamma) == kPostGammaMonitor)
        SetFloat(kGammaAmount, 1.8f);
      else if (Entry(kPostGamma) == kPostGammaNtsc)
        SetFloat(kGammaAmount, 2.2f);
      break;
    case kGammaAmount: {
      const float amount = Float(kGammaAmount);
      // Exact comparison: 2.2 selects NTSC, while 2.0, or 1.0, selects Custom.
      SetEntry(kPostGamma, amount == 1.8f   ? kPostGammaMonitor
                           : amount == 2.2f ? kPostGammaNtsc
                                            : kPostGammaCustom);
      break;
    }
    default:
      break;
  }
}

bool NewRenderSettings::ReadValue(KivoStream& in, SettingId id) {
  // Before 9.02 the free-viewing kinds were entries of "Stereo Type" itself.
  if (id == kStereoType && in.Version() < 9.02f) {
    std::string name;
    if (!in.ReadString(name)) return false;
    if (EqualsNoCase(name, "Parallel") || EqualsNoCase(name, "CrossEyed")) {
      return Restore(kStereoType, std::int32_t{kStereoFreeViewing}) &&
             Restore(kFreeViewingType, std::int32_t{Def(kFreeViewingType).FindEntry(name)});
    }
    const int entry = Def(kStereoType).FindEntry(name);
    return entry >= 0 && Restore(kStereoType, std::int32_t{entry});
  }
  // Every other setting, and files from 9.02 on, use the base reader.
  return SettingsRecord::ReadValue(in, id);
}

}  // namespace tessary
