/*
 * Builds the output-settings schema once and keeps a NewOutputSettings record consistent as single
 * settings change. OnSettingChanged ties pairs of settings together: format with the filename's
 * suffix, start with end, the gamma entry with its value, and the resolution preset with width,
 * height and aspect. The Apply and Update helpers enable each setting according to the chosen
 * writer and range type. With `clear` set, they also switch off buffer flags that the new format
 * cannot save.
 */
#include "jobdef/output_settings.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "support/strings.h"

namespace tessary {

namespace {

using O = NewOutputSettings;

// Each preset's width, height and aspect, in entry order (Custom has none).
constexpr O::ResolutionPreset kPresets[] = {
    {80, 60, 1.0f},    {320, 240, 1.0f},   {512, 486, 1.266f}, {640, 480, 1.0f},  {752, 486, 0.875f},
    {720, 480, 0.9f},  {720, 486, 0.9f},   {720, 576, 1.067f}, {1280, 720, 1.0f}, {1920, 1080, 1.0f},
    {2048, 871, 1.0f}, {2048, 1366, 1.0f}, {2048, 1536, 1.0f},
};

// "Value" of each gamma entry before Custom.
constexpr float kGammaValues[] = {1.0f, 1.8f, 2.2f, 2.5f};

// The largest settings time: the last whole second of 32-bit ticks.
constexpr double kMaxTicks = 2147445000;

// The shared schema, plus the writers behind the "Format" entries in entry order, so that an entry
// index maps straight to a writer. optionGroups pairs each writer that declared options with its
// group under "Save Options".
struct OutputSchema {
  std::shared_ptr<const Schema> schema;
  std::vector<const ImageWriter*> formats;  // the entries of "Format"
  std::vector<std::pair<const ImageWriter*, SettingId>> optionGroups;
};

OutputSchema BuildSchema() {
  OutputSchema built;
  built.formats = OfferedWriters(ImageWriters());
  auto s = std::make_shared<Schema>(O::kKeyword, "Output Options");
  using D = SettingDef;
  const SettingId root = kRootSetting;

  std::vector<EnumEntry> formatEntries;
  // Stays 0 when the default writer is not among the offered formats, so the first offered format
  // becomes the default.
  int defaultFormat = 0;
  const ImageWriter* defaultWriter = DefaultWriter(ImageWriters());
  for (std::size_t i = 0; i < built.formats.size(); ++i) {
    formatEntries.emplace_back(built.formats[i]->typeName);
    if (built.formats[i] == defaultWriter) defaultFormat = static_cast<int>(i);
  }
  const std::string defaultFilename =
      defaultWriter ? "untitled." + defaultWriter->suffix : std::string(O::kNoWriterFilename);

  s->Add(O::kFormat, root, D::Enum(2799, "Format", std::move(formatEntries), defaultFormat));
  s->Add(O::kSaveOptions, O::kFormat, D::Button(2807, "Save Options"));
  s->Add(O::kFilename, root, D::FileName(1222, "Filename", defaultFilename, "OUT"));
  s->Add(O::kRange, root,
         D::Enum(4023, "Range", {{"FrameRange", "Frame Range"}, {"CustomRange", "Custom Range"}}, 0));
  // Start and End are both held within 0..kMaxTicks.
  s->Add(O::kStart, O::kRange, D::TimeValue(1219, "Start", Time{0}, Between(0, kMaxTicks)));
  s->Add(O::kEnd, O::kRange, D::TimeValue(1220, "End", Time{0}, Between(0, kMaxTicks)));
  s->Add(O::kStep, O::kRange, D::Int(1221, "Step", 1, AtLeast(1)));
  s->Add(O::kCustomRange, O::kRange, D::FrameRanges(1824, "Custom Range"));
  // A rate below 1 would make every frame conversion meaningless.
  s->Add(O::kFps, root, D::Int(1223, "FPS", 30, Between(1, 1000)));
  s->Add(O::kResolution, root,
         D::Enum(2800, "Resolution",
                 {{"Mini"},
                  {"Low"},
                  {"TGA"},
                  {"VGA"},
                  {"Par"},
                  {"DV"},
                  {"D1NTSC", "D1 - NTSC"},
                  {"D1PAL", "D1 - PAL"},
                  {"HDTV720", "HDTV - 720p"},
                  {"HDTV1080", "HDTV - 1080"},
                  {"Panavision"},
                  {"Vistavision", "VistaVision"},
                  {"Super35"},
                  {"Custom"}},
                 O::kResolutionVga));
  s->Add(O::kWidth, O::kResolution, D::Int(1322, "Width", 640, AtLeast(1)));
  s->Add(O::kHeight, O::kResolution, D::Int(1215, "Height", 480, AtLeast(1)));
  s->Add(O::kAspect, O::kResolution, D::Float(1216, "Aspect", 1.0f, AtLeast(0.01)));
  s->Add(O::kGamma, root, D::Enum(2801, "Gamma", {{"None"}, {"Monitor"}, {"NTSC"}, {"CRT"}, {"Custom"}}, 0));
  s->Add(O::kGammaValue, O::kGamma, D::Float(4802, "Value", 1.0f, Between(0, 10)));
  s->Add(O::kBuffers, root, D::Group(2802, "Buffers"));
  s->Add(O::kAlpha, O::kBuffers, D::Bool(1217, "Alpha", true));
  s->Add(O::kLightBuffers, O::kBuffers, D::Bool(2808, "Light Buffers", false));
  // The internal name's spelling and the label's trailing blank are those the files carry.
  s->Add(O::kLightBufferType, O::kLightBuffers,
         D::Enum(2809, "Light Buffer Type",
                 {{"Single"},
                  {"UseLightBuffersInChoreograhpy", "Light Buffers objects "},
                  {"EachLightInItsOwnBuffer", "Each light in its own buffer"}},
                 O::kLightBufferObjects));
  s->Add(O::kShadow, O::kBuffers, D::Bool(1247, "Shadow", false));
  s->Add(O::kDepth, O::kBuffers, D::Bool(1245, "Depth", false));
  s->Add(O::kSurfaceNormal, O::kBuffers, D::Bool(1246, "Surface Normal", false));
  s->Add(O::kApplyPostEffects, O::kBuffers, D::Bool(3111, "Apply camera's PostEffects to renderings", false));
  s->Add(O::kSaveBuffers, O::kBuffers, D::Bool(2743, "Save Buffers", false));
  s->Add(O::kSaveLightBuffers, O::kBuffers, D::Bool(2744, "Save Light Buffers", false));

  // Loops over every writer, not only the offered ones. A writer whose DeclareWriterOptions
  // returns kNoSetting gets no entry in optionGroups.
  for (const ImageWriter& writer : ImageWriters()) {
    const SettingId group = DeclareWriterOptions(*s, O::kSaveOptions, writer);
    if (group != kNoSetting) built.optionGroups.emplace_back(&writer, group);
  }
  built.schema = std::move(s);
  return built;
}

// A function-local static, so the schema is built on first use and shared by every record
// afterwards.
const OutputSchema& Output() {
  static const OutputSchema built = BuildSchema();
  return built;
}

// A null writer matches nothing. Names are compared without regard to case.
bool IsOneOf(const ImageWriter* writer, std::initializer_list<std::string_view> typeNames) {
  if (!writer) return false;
  for (std::string_view name : typeNames) {
    if (EqualsNoCase(writer->typeName, name)) return true;
  }
  return false;
}

}  // namespace

// Sets availability with clear=false, so setting states are adjusted but no value is overwritten.
NewOutputSettings::NewOutputSettings() : SettingsRecord(Output().schema) { RefreshAvailability(); }

// Entries 0..12 map to kPresets. Custom (entry 13) and any out-of-range entry give null.
const NewOutputSettings::ResolutionPreset* NewOutputSettings::PresetOf(int entry) {
  if (entry < 0 || entry >= static_cast<int>(std::size(kPresets))) return nullptr;
  return &kPresets[entry];
}

// When the Format entry falls outside the offered list, this falls back to the writer whose suffix
// is "tga".
const ImageWriter* NewOutputSettings::Writer() const {
  const int entry = Entry(kFormat);
  const auto& formats = Output().formats;
  if (entry >= 0 && static_cast<std::size_t>(entry) < formats.size())
    return formats[static_cast<std::size_t>(entry)];
  return FindWriterBySuffix(ImageWriters(), "tga");
}

SettingId NewOutputSettings::OptionsGroup(const ImageWriter& writer) const {
  for (const auto& [owner, group] : Output().optionGroups) {
    if (owner == &writer) return group;
  }
  return kNoSetting;
}

void NewOutputSettings::OnSettingChanged(SettingId id) {
  switch (id) {
    // An empty filename is left as it is. For example, "a.png" becomes "a.tga" when the new
    // writer's suffix is "tga".
    case kFormat: {
      // The name keeps its folder and name and takes the new format's suffix.
      const ImageWriter* writer = Writer();
      const std::string filename = Filename();
      if (writer && !filename.empty()) SetText(kFilename, GetWithoutSuffix(filename) + "." + writer->suffix);
      ApplyFormatAvailability(/*clear=*/true);
      break;
    }
    // Picks the first format whose suffix matches the filename's suffix, ignoring case, so "a.PNG"
    // selects the PNG entry. A name with no suffix, or with an unknown one, selects entry 0.
    case kFilename: {
      const std::string suffix = GetSuffixOnly(Filename());
      const auto& formats = Output().formats;
      int entry = 0;
      for (std::size_t i = 0; i < formats.size(); ++i) {
        if (!suffix.empty() && EqualsNoCase(formats[i]->suffix, suffix)) {
          entry = static_cast<int>(i);
          break;
        }
      }
      SetEntry(kFormat, entry);
      ApplyFormatAvailability(/*clear=*/true);
      break;
    }
    case kRange:
      UpdateRangeAvailability();
      break;
    // Editing one end pulls the other along, so Start <= End holds after either change.
    case kStart:
      if (Start() > End()) SetEnd(Start());
      break;
    case kEnd:
      if (End() < Start()) SetStart(End());
      break;
    case kLightBuffers:
      // Narrower than the format's own rule: WinBmp keeps light buffers only through a format change.
      EnableOrClear(kSaveLightBuffers, Bool(kLightBuffers) && IsOneOf(Writer(), {"Targa", "PNG"}),
                    /*clear=*/true);
      break;
    case kApplyPostEffects:
      UpdateAlphaAvailability();
      break;
    // Entries None through CRT copy their table value; for example, NTSC (entry 2) sets 2.2.
    // Custom leaves the value unchanged.
    case kGamma:
      if (Entry(kGamma) >= kGammaNone && Entry(kGamma) < kGammaCustom)
        SetFloat(kGammaValue, kGammaValues[Entry(kGamma)]);
      break;
    // Floats are compared exactly, so only the table values themselves select a named entry. For
    // example, 1.8 gives Monitor, and anything else gives Custom.
    case kGammaValue: {
      int entry = kGammaCustom;
      for (int i = kGammaNone; i < kGammaCustom; ++i) {
        if (GammaValue() == kGammaValues[i]) entry = i;
      }
      SetEntry(kGamma, entry);
      break;
    }
    // Picking Custom yields no preset, so width, height and aspect keep their current values.
    case kResolution:
      if (const ResolutionPreset* preset = PresetOf(Entry(kResolution))) {
        SetInt(kWidth, preset->width);
        SetInt(kHeight, preset->height);
        SetFloat(kAspect, preset->aspect);
      }
      break;
    // All three values must equal a preset exactly, and the first match wins. For example, 720x480
    // with aspect 0.9 selects DV (entry 5), while 720x486 with 0.9 selects D1 - NTSC. Any other
    // combination selects Custom.
    case kWidth:
    case kHeight:
    case kAspect: {
      int entry = kResolutionCustom;
      for (int i = 0; i < kResolutionCustom; ++i) {
        if (kPresets[i].width == Width() && kPresets[i].height == Height() &&
            kPresets[i].aspect == Aspect()) {
          entry = i;
          break;
        }
      }
      SetEntry(kResolution, entry);
      break;
    }
    default:
      break;
  }
}

// Recomputes only enabled states from the current values and never clears anything.
void NewOutputSettings::RefreshAvailability() {
  ApplyFormatAvailability(/*clear=*/false);
  UpdateRangeAvailability();
}

// Enables only the option group that belongs to the current writer. Shadow, Depth and Surface
// Normal need Targa, OpenEXR, PNG or WinBmp. Save Buffers needs Targa, PNG or WinBmp, and Save
// Light Buffers additionally needs Light Buffers turned on.
void NewOutputSettings::ApplyFormatAvailability(bool clear) {
  const ImageWriter* writer = Writer();
  SetEnabled(kSaveOptions, writer && writer->Has(kWriterHasOptions));
  for (const auto& [owner, group] : Output().optionGroups) SetEnabled(group, owner == writer);
  UpdateAlphaAvailability();
  const bool extraBuffers = IsOneOf(writer, {"Targa", "OpenEXR", "PNG", "WinBmp"});
  for (SettingId id : {kShadow, kDepth, kSurfaceNormal}) EnableOrClear(id, extraBuffers, clear);
  const bool savedBuffers = IsOneOf(writer, {"Targa", "PNG", "WinBmp"});
  EnableOrClear(kSaveBuffers, savedBuffers, clear);
  EnableOrClear(kSaveLightBuffers, savedBuffers && Bool(kLightBuffers), clear);
}

// Alpha stays available without writer support when camera post effects are applied.
void NewOutputSettings::UpdateAlphaAvailability() {
  const ImageWriter* writer = Writer();
  SetEnabled(kAlpha, (writer && writer->Has(kWriterStoresAlpha)) || Bool(kApplyPostEffects));
}

// The two range styles exclude each other: Custom Range enables only the frame-range list, and
// Frame Range enables only Start, End and Step.
void NewOutputSettings::UpdateRangeAvailability() {
  const bool custom = RangeType() == FrameRangeType::CustomRange;
  for (SettingId id : {kStart, kEnd, kStep}) SetEnabled(id, !custom);
  SetEnabled(kCustomRange, custom);
}

// When clear is false, a disabled flag keeps its value and can come back as it was once it is
// allowed again.
void NewOutputSettings::EnableOrClear(SettingId id, bool allowed, bool clear) {
  if (!allowed && clear) SetBool(id, false);
  SetEnabled(id, allowed);
}

}  // namespace tessary
