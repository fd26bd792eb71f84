/*
 * Lists the image and movie writers offered for output, each with a type name, a file suffix, flag
 * bits and, for writers with options, a stream keyword and a function that declares their option
 * settings into a Schema. Lookups search the table by type name or suffix with letter case
 * ignored. DeclareWriterOptions adds a group under a given parent and lets the writer fill it.
 */
#include "imageio/image_writers.h"

#include "support/strings.h"

namespace tessary {

namespace {

// Movie codecs are kept by name for the slaves' writers; the quality is a codec's 1 to 100 scale.
void DeclareAviOptions(Schema& schema, SettingId group) {
  // The default entry index 1 is "MotionJPEG".
  schema.Add(group,
             SettingDef::Enum(kCodecKeyword, "Codec",
                              {{"Uncompressed"}, {"MotionJPEG", "Motion JPEG"}, {"H264", "H.264"}}, 1));
  // A record clamps values set for this setting to 1 through 100.
  schema.Add(group, SettingDef::Int(kCompressionQualityKeyword, "Quality", 85, Between(1, 100)));
}

void DeclareQuickTimeOptions(Schema& schema, SettingId group) {
  // "Animation" by default: lossless, and it keeps the alpha channel QuickTime can store.
  schema.Add(
      group,
      SettingDef::Enum(
          kCodecKeyword, "Codec",
          {{"Animation"}, {"PhotoJPEG", "Photo JPEG"}, {"H264", "H.264"}, {"ProRes4444", "ProRes 4444"}}, 0));
  schema.Add(group, SettingDef::Int(kCompressionQualityKeyword, "Quality", 85, Between(1, 100)));
}

void DeclareTargaOptions(Schema& schema, SettingId group) {
  schema.Add(group, SettingDef::Bool(kRunLengthCompressionKeyword, "Run-Length Compression", true));
}

void DeclareOpenExrOptions(Schema& schema, SettingId group) {
  // The default entry index 3 is "ZIP" (16 lines).
  schema.Add(group, SettingDef::Enum(kCompressionKeyword, "Compression",
                                     {{"None"},
                                      {"RLE"},
                                      {"ZIPS", "ZIP (single line)"},
                                      {"ZIP", "ZIP (16 lines)"},
                                      {"PIZ"},
                                      {"PXR24"},
                                      {"B44"}},
                                     3));
  schema.Add(group, SettingDef::Bool(kHalfFloatKeyword, "Half Float Channels", true));
}

void DeclareJpegOptions(Schema& schema, SettingId group) {
  schema.Add(group, SettingDef::Int(kCompressionQualityKeyword, "Quality", 90, Between(1, 100)));
}

}  // namespace

const std::vector<ImageWriter>& ImageWriters() {
  // Short names for the flag bits, combined with | in each row below.
  constexpr int kCamera = kWriterNotForCameraOutput;
  constexpr int kOffered = kWriterOffered;
  constexpr int kOptions = kWriterHasOptions;
  constexpr int kAlpha = kWriterStoresAlpha;
  // A function-local static built once on first call, so the pointers that the finders return stay
  // valid for the rest of the program.
  static const std::vector<ImageWriter> writers = {
      {"AVI", "avi", kCamera | kOffered | kOptions, kAviOptionsKeyword, &DeclareAviOptions},
      {"QuickTime", "mov", kCamera | kOffered | kOptions | kAlpha, kQuickTimeOptionsKeyword,
       &DeclareQuickTimeOptions},
      {"Targa", "tga", kOffered | kOptions | kAlpha, kTargaOptionsKeyword, &DeclareTargaOptions},
      {"PNG", "png", kOffered | kAlpha},
      {"OpenEXR", "exr", kOffered | kOptions | kAlpha, kOpenExrOptionsKeyword, &DeclareOpenExrOptions},
      {"WinBmp", "bmp", kOffered},
      {"JPEG", "jpg", kOffered | kOptions, kJpegOptionsKeyword, &DeclareJpegOptions},
  };
  return writers;
}

const ImageWriter* FindWriter(const std::vector<ImageWriter>& writers, std::string_view typeName) {
  for (const ImageWriter& writer : writers) {
    if (EqualsNoCase(writer.typeName, typeName)) return &writer;
  }
  return nullptr;
}

const ImageWriter* FindWriterBySuffix(const std::vector<ImageWriter>& writers, std::string_view suffix) {
  // An empty suffix answers null instead of matching any writer.
  if (suffix.empty()) return nullptr;
  for (const ImageWriter& writer : writers) {
    if (EqualsNoCase(writer.suffix, suffix)) return &writer;
  }
  return nullptr;
}

const ImageWriter* DefaultWriter(const std::vector<ImageWriter>& writers) {
  // AVI, then QuickTime, then Targa are tried by name alone, without checking the offered flag;
  // only then is the first offered writer taken, and null if there is none. With the table above,
  // this gives AVI.
  for (std::string_view preferred : {"AVI", "QuickTime", "Targa"}) {
    if (const ImageWriter* writer = FindWriter(writers, preferred)) return writer;
  }
  for (const ImageWriter& writer : writers) {
    if (writer.Has(kWriterOffered)) return &writer;
  }
  return nullptr;
}

std::vector<const ImageWriter*> OfferedWriters(const std::vector<ImageWriter>& writers) {
  std::vector<const ImageWriter*> offered;
  for (const ImageWriter& writer : writers) {
    if (writer.Has(kWriterOffered)) offered.push_back(&writer);
  }
  return offered;
}

SettingId DeclareWriterOptions(Schema& schema, SettingId parent, const ImageWriter& writer) {
  // Both the flag and a declaring function are needed; PNG and WinBmp lack the flag and get
  // kNoSetting.
  if (!writer.Has(kWriterHasOptions) || !writer.declareOptions) return kNoSetting;
  const SettingId group =
      schema.Add(parent, SettingDef::Group(writer.optionsKeyword, writer.typeName + " Options"));
  writer.declareOptions(schema, group);
  return group;
}

}  // namespace tessary
