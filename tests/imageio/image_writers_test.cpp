/*
 * Tests the built-in image writer table and its helpers. It checks the table's order, suffixes and
 * flag bits, and lookup by type name and by suffix. It checks which writer is chosen as the
 * default. It also checks how each writer's option group is declared into a settings schema,
 * written out and read back. The first test fixes the table's indices, which the lookups then
 * compare by address.
 */
#include "imageio/image_writers.h"

#include <gtest/gtest.h>

#include "framework/settings_record.h"

namespace tessary {
namespace {

TEST(ImageWriters, TheBuiltInTableHasTheSevenFormats) {
  struct Row {
    const char* typeName;
    const char* suffix;
    int flags;
  };
  // Rows are in table order, so the address checks below depend on this order as well as on the
  // contents.
  const Row expected[] = {
      {"AVI", "avi", 1 | 2 | 4}, {"QuickTime", "mov", 1 | 2 | 4 | 8}, {"Targa", "tga", 2 | 4 | 8},
      {"PNG", "png", 2 | 8},     {"OpenEXR", "exr", 2 | 4 | 8},       {"WinBmp", "bmp", 2},
      {"JPEG", "jpg", 2 | 4},
  };
  const std::vector<ImageWriter>& writers = ImageWriters();
  ASSERT_EQ(writers.size(), std::size(expected));
  for (std::size_t i = 0; i < writers.size(); ++i) {
    EXPECT_EQ(writers[i].typeName, expected[i].typeName);
    EXPECT_EQ(writers[i].suffix, expected[i].suffix);
    EXPECT_EQ(writers[i].flags, expected[i].flags) << expected[i].typeName;
    // Exactly the writers with options declare them.
    EXPECT_EQ(writers[i].declareOptions != nullptr, writers[i].Has(kWriterHasOptions))
        << expected[i].typeName;
  }
  // Lookups ignore letter case: "openexr" finds the OpenEXR row at index 4 and "TGA" the Targa row
  // at index 2. An empty suffix or an unknown name gives null.
  EXPECT_EQ(FindWriter(writers, "openexr"), &writers[4]);
  EXPECT_EQ(FindWriterBySuffix(writers, "TGA"), &writers[2]);
  EXPECT_EQ(FindWriterBySuffix(writers, ""), nullptr);
  EXPECT_EQ(FindWriter(writers, "GIF"), nullptr);
  // Every one of the seven built-in writers is offered.
  EXPECT_EQ(OfferedWriters(writers).size(), 7u);
}

TEST(ImageWriters, DefaultWriterPrefersAviThenQuickTimeThenTargaThenTheFirstOffered) {
  const ImageWriter avi{"AVI", "avi", 1 | 2 | 4};
  const ImageWriter quickTime{"QuickTime", "mov", 1 | 2 | 4 | 8};
  const ImageWriter targa{"Targa", "tga", 2 | 4 | 8};
  const ImageWriter png{"PNG", "png", 2 | 8};
  const ImageWriter hidden{"Raw", "raw", 0};
  const ImageWriter bmp{"WinBmp", "bmp", 2};
  struct Case {
    std::vector<ImageWriter> writers;
    const char* expected;  // null for none
  };
  // AVI wins wherever it sits, even behind PNG. Without AVI and QuickTime, Targa beats the earlier
  // PNG and WinBmp. With none of the three, the first offered writer wins, so WinBmp is chosen
  // past the zero-flag Raw writer. A list holding only Raw, or an empty list, gives null.
  const Case cases[] = {
      {{png, targa, quickTime, avi}, "AVI"},
      {{png, targa, quickTime}, "QuickTime"},
      {{png, bmp, targa}, "Targa"},
      {{hidden, bmp, png}, "WinBmp"},
      {{hidden}, nullptr},
      {{}, nullptr},
  };
  for (const Case& c : cases) {
    const ImageWriter* chosen = DefaultWriter(c.writers);
    if (!c.expected) {
      EXPECT_EQ(chosen, nullptr);
    } else {
      ASSERT_NE(chosen, nullptr) << c.expected;
      EXPECT_EQ(chosen->typeName, c.expected);
    }
  }
  EXPECT_EQ(DefaultWriter(ImageWriters())->typeName, "AVI");
}

TEST(ImageWriters, OptionsRecordsStreamUnderTheirOwnBlocks) {
  auto schema = std::make_shared<Schema>(2807, "Save Options");
  for (const ImageWriter& writer : ImageWriters()) {
    // Writers without options get kNoSetting, so only the AVI, QuickTime, Targa, OpenEXR and JPEG
    // groups exist in the schema.
    const SettingId group = DeclareWriterOptions(*schema, kRootSetting, writer);
    EXPECT_EQ(group != kNoSetting, writer.Has(kWriterHasOptions)) << writer.typeName;
  }
  SettingsRecord options(schema);
  KivoStream out;
  options.Write(out);
  // Groups stream in table order, each holding its declared defaults.
  EXPECT_EQ(out.Data(),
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
            "</SaveOptions>\n");

  // The shared quality keyword stays with its own writer; qualities are clamped to 1 to 100.
  KivoStream in(
      "<SaveOptions>\n<JpegOptions>\nCompressionQuality=140\n</JpegOptions>\n"
      "<AviOptions>\nCodec=H264\nCompressionQuality=0\n</AviOptions>\n</SaveOptions>\n");
  // Each CompressionQuality is read under its own block. JPEG's 140 clamps to 100 and AVI's 0
  // clamps to 1, while AVI's codec reads as H264.
  ASSERT_TRUE(options.Read(in));
  const SettingId jpeg = options.FindChild(kRootSetting, "JpegOptions");
  const SettingId avi = options.FindChild(kRootSetting, "AVI Options");
  EXPECT_EQ(options.Int(options.FindChild(jpeg, "Quality")), 100);
  EXPECT_EQ(options.Int(options.FindChild(avi, "Quality")), 1);
  EXPECT_EQ(options.EntryName(options.FindChild(avi, "Codec")), "H264");
}

}  // namespace
}  // namespace tessary
