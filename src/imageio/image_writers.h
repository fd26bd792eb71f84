#pragma once
// The image writers: the output formats a job can render to. Each has a type name, a file suffix
// and capability flags; a writer with options declares a small options record of its own, which
// the output settings keep under "Save Options".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/setting.h"

namespace tessary {

// Capability flags of a writer.
inline constexpr int kWriterNotForCameraOutput = 1;  // not used for a project camera's output
inline constexpr int kWriterOffered = 2;             // offered in the output file lists
inline constexpr int kWriterHasOptions = 4;
inline constexpr int kWriterStoresAlpha = 8;

// Keyword ids of the writers' options.
inline constexpr std::int32_t kAviOptionsKeyword = 9100;
inline constexpr std::int32_t kQuickTimeOptionsKeyword = 9101;
inline constexpr std::int32_t kTargaOptionsKeyword = 9102;
inline constexpr std::int32_t kOpenExrOptionsKeyword = 9103;
inline constexpr std::int32_t kJpegOptionsKeyword = 9104;
inline constexpr std::int32_t kCodecKeyword = 9110;
inline constexpr std::int32_t kCompressionQualityKeyword = 9111;
inline constexpr std::int32_t kRunLengthCompressionKeyword = 9112;
inline constexpr std::int32_t kCompressionKeyword = 9113;
inline constexpr std::int32_t kHalfFloatKeyword = 9114;

struct ImageWriter {
  std::string typeName;
  std::string suffix;  // without the dot
  int flags = 0;
  // Writers with options: the keyword of their options block, and the declaration of its
  // settings as children of `group`.
  std::int32_t optionsKeyword = 0;
  void (*declareOptions)(Schema& schema, SettingId group) = nullptr;

  bool Has(int flag) const { return (flags & flag) != 0; }
};

// The writers built into the server: AVI, QuickTime, Targa, PNG, OpenEXR, WinBmp and JPEG.
const std::vector<ImageWriter>& ImageWriters();

// Look-ups in a table, letter case ignored; null when none matches.
const ImageWriter* FindWriter(const std::vector<ImageWriter>& writers, std::string_view typeName);
const ImageWriter* FindWriterBySuffix(const std::vector<ImageWriter>& writers, std::string_view suffix);
// The writer a new output record uses: "AVI", else "QuickTime", else "Targa", else the first one
// offered; null for a table that offers none.
const ImageWriter* DefaultWriter(const std::vector<ImageWriter>& writers);
// The offered writers, in table order: the entries of an output record's "Format".
std::vector<const ImageWriter*> OfferedWriters(const std::vector<ImageWriter>& writers);

// Adds the options record of `writer` to `schema` as a group under `parent`; kNoSetting for a
// writer without options.
SettingId DeclareWriterOptions(Schema& schema, SettingId parent, const ImageWriter& writer);

}  // namespace tessary
