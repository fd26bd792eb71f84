#pragma once
// NewOutputSettings: what the slaves write for a job: image format and its options, file name,
// frame range, frame rate, resolution, gamma and extra buffers. A record of keyword 2798
// "OutputOptions"; the constants below name its settings in their order, children after their
// parent. The options records of the image writers are groups under "Save Options".

#include <string>
#include <string_view>

#include "framework/settings_record.h"
#include "imageio/image_writers.h"
#include "support/custom_range.h"
#include "support/time.h"

namespace tessary {

// The entries of "Range": frames from "Start" to "End" by "Step", or the "Custom Range" list.
enum class FrameRangeType : int { FrameRange = 0, CustomRange = 1 };

class NewOutputSettings : public SettingsRecord {
 public:
  static constexpr std::int32_t kKeyword = 2798;

  enum Setting : SettingId {
    kFormat = 1,        // 2799 enumeration of the offered image writers, the default writer
    kSaveOptions,       //   2807 button; holds one options group per writer with options
    kFilename,          // 1222 file name, "untitled." and the default writer's suffix
    kRange,             // 4023 enumeration FrameRange, CustomRange
    kStart,             //   1219 time 0
    kEnd,               //   1220 time 0
    kStep,              //   1221 integer 1
    kCustomRange,       //   1824 frame-range list
    kFps,               // 1223 integer 30
    kResolution,        // 2800 enumeration of presets, VGA
    kWidth,             //   1322 integer 640
    kHeight,            //   1215 integer 480
    kAspect,            //   1216 float 1
    kGamma,             // 2801 enumeration None, Monitor, NTSC, CRT, Custom
    kGammaValue,        //   4802 float 1
    kBuffers,           // 2802 group
    kAlpha,             //   1217 boolean, on
    kLightBuffers,      //   2808 boolean
    kLightBufferType,   //     2809 enumeration, light buffer objects
    kShadow,            //   1247 boolean
    kDepth,             //   1245 boolean
    kSurfaceNormal,     //   1246 boolean
    kApplyPostEffects,  //   3111 boolean
    kSaveBuffers,       //   2743 boolean
    kSaveLightBuffers,  //   2744 boolean
    kSettingCount
  };

  enum GammaEntry { kGammaNone, kGammaMonitor, kGammaNtsc, kGammaCrt, kGammaCustom };
  enum ResolutionEntry {
    kResolutionMini,
    kResolutionLow,
    kResolutionTga,
    kResolutionVga,
    kResolutionPar,
    kResolutionDv,
    kResolutionD1Ntsc,
    kResolutionD1Pal,
    kResolutionHdtv720,
    kResolutionHdtv1080,
    kResolutionPanavision,
    kResolutionVistavision,
    kResolutionSuper35,
    kResolutionCustom
  };
  enum LightBufferTypeEntry { kLightBufferSingle, kLightBufferObjects, kLightBufferEachLight };

  // The file name of a record made before any image writer offers a format.
  static constexpr std::string_view kNoWriterFilename = "Untitled.avi";

  NewOutputSettings();

  // --- The frame-range group ---------------------------------------------------------------------
  std::string Filename() const { return Text(kFilename); }
  // Also chooses the format whose suffix the name has (the first format when none has it).
  void SetFilename(std::string_view filename) { SetText(kFilename, filename); }
  // 0 FrameRange ("Start", "End", "Step"), 1 CustomRange ("Custom Range").
  FrameRangeType RangeType() const { return static_cast<FrameRangeType>(Entry(kRange)); }
  void SetRangeType(FrameRangeType type) { SetEntry(kRange, static_cast<int>(type)); }
  // Raising "Start" above "End" moves "End" with it, and lowering "End" below "Start" moves
  // "Start".
  Time Start() const { return TimeValue(kStart); }
  void SetStart(Time start) { SetTime(kStart, start); }
  Time End() const { return TimeValue(kEnd); }
  void SetEnd(Time end) { SetTime(kEnd, end); }
  int Step() const { return Int(kStep); }
  void SetStep(int step) { SetInt(kStep, step); }
  const CustomRange& CustomRangeValue() const { return Ranges(kCustomRange); }
  void SetCustomRangeValue(const CustomRange& ranges) { SetRanges(kCustomRange, ranges); }
  int Fps() const { return Int(kFps); }
  void SetFps(int fps) { SetInt(kFps, fps); }

  // --- Format, resolution, gamma -----------------------------------------------------------------
  // The writer of the chosen format; the Targa writer when no format is available.
  const ImageWriter* Writer() const;
  // Chooses the format of writer `typeName`; false when no offered writer has that name.
  bool SetFormat(std::string_view typeName) { return SetEntryByName(kFormat, typeName); }
  // The options group of `writer` under "Save Options", kNoSetting for a writer without options.
  SettingId OptionsGroup(const ImageWriter& writer) const;
  int Width() const { return Int(kWidth); }
  int Height() const { return Int(kHeight); }
  float Aspect() const { return Float(kAspect); }
  float GammaValue() const { return Float(kGammaValue); }

  // Width, height and aspect of a resolution preset (none for Custom).
  struct ResolutionPreset {
    std::int32_t width;
    std::int32_t height;
    float aspect;
  };
  static const ResolutionPreset* PresetOf(int entry);

 protected:
  void OnSettingChanged(SettingId id) override;
  void RefreshAvailability() override;

 private:
  // Enables what the chosen format supports; with `clear`, buffers it does not support are also
  // turned off.
  void ApplyFormatAvailability(bool clear);
  void UpdateAlphaAvailability();
  void UpdateRangeAvailability();
  void EnableOrClear(SettingId id, bool allowed, bool clear);
};

}  // namespace tessary
