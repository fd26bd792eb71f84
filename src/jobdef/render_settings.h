#pragma once
// NewRenderSettings: how the slaves compute a job's pictures (quality, passes, effects, stereo,
// post effects). A record of keyword 2738 "RenderOptions"; the constants below name its settings
// in their order, children after their parent.

#include "framework/settings_record.h"

namespace tessary {

class NewRenderSettings : public SettingsRecord {
 public:
  static constexpr std::int32_t kKeyword = 2738;

  enum Setting : SettingId {
    kQuality = 1,             // 1224 enumeration, Final
    kMultiPass,               // 1271 boolean
    kPasses,                  //   1270 enumeration, "16 Pass (4 X 4)"
    kMultiPassSoften,         //   1238 boolean, on
    kMotionBlur,              // 1229 boolean
    kMotionBlurPercent,       //   1232 percent 0.2
    kDepthOfField,            // 1272 boolean
    kFocusDistance,           //   1211 distance 600
    kNearFocus,               //   1206 distance 100
    kFarFocus,                //   1207 distance 100
    kShadows,                 // 1228 boolean, on
    kAmbianceOcclusion,       // 4954 boolean
    kOcclusionSampling,       //   1792 percent 0.3
    kTransparentAO,           //   1795 boolean
    kReflections,             // 1230 boolean, on
    kReflectionLevels,        //   1231 integer 2
    kSoftReflections,         //   1790 boolean
    kSoftQuality,             //     1791 percent 0.4
    kDrawParticlesHair,       // 4119 boolean, on
    kSubsurfaceScattering,    // 1794 boolean
    kFog,                     // 1273 boolean
    kFogStart,                //   2092 distance 200
    kFogEnd,                  //   2093 distance 800
    kFogImage,                //   4526 image clip
    kToonRender,              // 1244 boolean
    kLinesOnly,               //   1263 boolean
    kOverrideLines,           //   1295 boolean
    kRenderLines,             //     1717 boolean, on
    kColorMethod,             //     1719 enumeration
    kLineColor,               //       4020 colour
    kLinePercent,             //       4240 percent 0.2
    kLineThickness,           //     1921 float 1.5
    kToonLineBias,            //     1256 float 20
    kOverrideShading,         //   1296 boolean
    kShadingMethod,           //     1720 enumeration, Toon
    kShadingGradient,         //       4245 gradient
    kFieldRender,             // 1249 boolean
    kFieldOrder,              //   1250 enumeration
    kStereo,                  // 1275 boolean
    kEyeSpacing,              //   1276 distance 7.62
    kUseFrameDistance,        //   1278 boolean, on
    kFrameDistance,           //     1277 distance 300
    kStereoType,              //   1293 enumeration
    kFreeViewingType,         //     1298 enumeration
    kAnaglyphType,            //     1288 enumeration
    kGlasses,                 //     1294 enumeration
    kInterlaceOrder,          //     1297 enumeration
    kPluginShaders,           // 2550 boolean
    kDiffuseShader,           //   2553 shader
    kSpecularShader,          //   2554 shader
    kAmbianceShader,          //   2568 shader
    kPolysPerPatch,           // 1267 enumeration, "4"
    kShowBackFacingPolys,     // 1268 boolean, on
    kShowDecals,              // 1235 boolean, on
    kShowCPs,                 // 1234 boolean
    kShowBones,               // 1233 boolean
    kShowGrid,                // 1269 boolean
    kPost,                    // 2750 group
    kFilmGrain,               //   1226 enumeration
    kFilmGrainSize,           //     1260 float 0
    kFilmGrainAmount,         //     1261 percent 0.01
    kBloom,                   //   1237 enumeration
    kBloomStrength,           //     4931 float 0
    kBloomThreshold,          //     4932 float 0
    kBloomRadius,             //     4930 float 1
    kTint,                    //   1279 enumeration
    kTintPercent,             //     1282 percent 1
    kTintLightColor,          //     1280 colour white
    kTintDarkColor,           //     1281 colour black
    kPostSoften,              //   1238 enumeration
    kSoftness,                //     4241 float 1
    kPostGamma,               //   4802 enumeration
    kGammaAmount,             //     2752 float 1
    kDither,                  //   1239 boolean
    kRemoveEdgeAntialiasing,  // 2753 boolean
    kSettingCount
  };

  // Entries of the enumerations that the rules and the job list use.
  enum QualityEntry {
    kQualityDefault,
    kQualityWireframe,
    kQualityShaded,
    kQualityShadedWireframe,
    kQualityFinal
  };
  enum FilmGrainEntry {
    kFilmGrainOff,
    kFilmGrain100Asa,
    kFilmGrain200Asa,
    kFilmGrain400Asa,
    kFilmGrainCustom
  };
  enum BloomEntry { kBloomOff, kBloomDay, kBloomNight, kBloomCustom };
  enum TintEntry { kTintOff, kTintBlackAndWhite, kTintCobalt, kTintSepia, kTintXRay, kTintCustom };
  enum SoftenEntry { kSoftenOff, kSoften8mm, kSoften16mm, kSoften35mm, kSoftenCustom };
  enum PostGammaEntry { kPostGammaOff, kPostGammaMonitor, kPostGammaNtsc, kPostGammaCustom };
  enum StereoTypeEntry { kStereoFreeViewing, kStereoAnaglyph, kStereoInterlaced };
  enum FreeViewingEntry { kFreeViewingParallel, kFreeViewingCrossEyed };

  NewRenderSettings();

  int Quality() const { return Entry(kQuality); }
  bool MultiPass() const { return Bool(kMultiPass); }
  // The number of passes that "Passes" stands for (whether or not "Multi-Pass" is on).
  int NumberOfPasses() const { return PassesOfEntry(Entry(kPasses)); }
  // Entries 0 to 4 are 1 to 5 passes, entries 5 on the squares of 3 to 16 (9, 16, ... 256).
  static int PassesOfEntry(int entry);

 protected:
  void OnSettingChanged(SettingId id) override;
  bool ReadValue(KivoStream& in, SettingId id) override;
};

}  // namespace tessary
