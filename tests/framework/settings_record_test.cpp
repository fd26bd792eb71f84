/*
 * Exercises SettingsRecord through a sample schema: writing and reading the settings tree as
 * nested keyword blocks, passing over what the reader does not know, answering token by token
 * through ParseArg, clamping values on set, choosing enumeration entries by name, running change
 * rules and telling observers, working out availability from parents and enabled flags, finding
 * settings, and copying. SampleRecord declares the tree and one pair of rules, kDefaultSample is
 * the text an untouched record writes, and Written and CountingObserver capture a record's output
 * and its change notices.
 */
#include "framework/settings_record.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessary {
namespace {

// A small record with one setting of most kinds, two settings under keyword 1238 in different
// blocks, and a change rule. Keyword texts are those of res/keywords.tsv.
class SampleRecord : public SettingsRecord {
 public:
  // Ids run from 1 in declaration order; each trailing comment gives the keyword text the setting
  // is streamed under, indented by its depth in the tree.
  enum : SettingId {
    kQuality = 1,  // Quality
    kMultiPass,    // MultiPass
    kSoften,       //   Soften (boolean)
    kLevels,       // Levels
    kFog,          // Fog
    kFogStart,     //   FogStart
    kFogImage,     //   Image
    kColor,        // Color
    kStart,        // Start
    kRanges,       // CustomRange
    kFilename,     // Filename
    kShader,       // DiffuseRenderShader
    kGradient,     // Gradient
    kButton,       // SaveOptions (no value, no children: not streamed)
    kPost,         // Post
    kPostSoften,   //   Soften (enumeration)
    kSoftness,     //     Softness
    kAmount,       //     GammaAmount (percent)
  };

  SampleRecord() : SettingsRecord(MakeSchema()) {}

  // Counts calls of OnSettingChanged, so tests can tell when rules ran and that reading runs none.
  int rulesRun = 0;

 protected:
  // "Softness" follows the soften entry, as the render settings' post soften does.
  void OnSettingChanged(SettingId id) override {
    // Two rules that would feed each other: entry 1 of the post soften forces Softness to 3, and
    // any change of Softness moves the post soften to entry 2; the tests show that the change a
    // rule makes runs no further rule.
    ++rulesRun;
    if (id == kPostSoften && Entry(kPostSoften) == 1) SetFloat(kSoftness, 3);
    if (id == kSoftness) SetEntry(kPostSoften, 2);
  }

 private:
  static std::shared_ptr<const Schema> MakeSchema() {
    // The function-local static is built once, on the first call, and shared by every record
    // afterwards; the schema's own arguments are keyword 2738 and the label the record reports.
    static const std::shared_ptr<const Schema> schema = [] {
      auto s = std::make_shared<Schema>(2738, "Render Options");
      using D = SettingDef;
      // Each Add gives an id, its parent and a definition of keyword, label, entries for an
      // enumeration, default and optional limits; Quality starts on entry 2, and its first entry
      // carries a second text that SetEntryByName also accepts.
      s->Add(kQuality, kRootSetting,
             D::Enum(1224, "Quality", {{"Default", "Realtime"}, {"Wireframe"}, {"Final"}}, 2));
      s->Add(kMultiPass, kRootSetting, D::Bool(1271, "Multi-Pass", false));
      // This Soften and the post one share keyword 1238 under different parents, which is what
      // keeps them apart in the stream.
      s->Add(kSoften, kMultiPass, D::Bool(1238, "Soften", true));
      s->Add(kLevels, kRootSetting, D::Int(1231, "Levels", 2, Between(1, 10)));
      s->Add(kFog, kRootSetting, D::Bool(1273, "Fog", false));
      s->Add(kFogStart, kFog, D::Distance(2092, "Start", 200));
      s->Add(kFogImage, kFog, D::ImageClip(4526, "Image"));
      s->Add(kColor, kRootSetting, D::ColorValue(4020, "Color", {1, 0.5f, 0}));
      s->Add(kStart, kRootSetting, D::TimeValue(1219, "Start", Time{0}, Between(0, 2147445000)));
      s->Add(kRanges, kRootSetting, D::FrameRanges(1824, "Custom Range"));
      s->Add(kFilename, kRootSetting, D::FileName(1222, "Filename", "untitled.tga", "OUT"));
      s->Add(kShader, kRootSetting, D::Shader(2553, "Diffuse Render Shader"));
      s->Add(kGradient, kRootSetting, D::Gradient(4245, "Gradient"));
      // A button holds no value and has no children, so it never appears in the written text.
      s->Add(kButton, kRootSetting, D::Button(2807, "Save Options"));
      s->Add(kPost, kRootSetting, D::Group(2750, "Post"));
      s->Add(kPostSoften, kPost, D::Enum(1238, "Soften", {{"OFF"}, {"8MM", "8mm"}, {"Custom"}}, 0));
      // Softness is held between 0.1 and 15; the percent below it is held between 0 and 1, as the
      // clamping test shows.
      s->Add(kSoftness, kPostSoften, D::Float(4241, "Softness", 1, Between(0.1, 15)));
      s->Add(kAmount, kPostSoften, D::Percent(2752, "Amount", 0.5f));
      return s;
    }();
    return schema;
  }
};

// A child block follows its parent's line even while the parent is off, a group writes only its
// block, an empty text is written as a bare label with "=", and the button is left out.
constexpr const char* kDefaultSample =
    "<RenderOptions>\n"
    "Quality=Final\n"
    "MultiPass=FALSE\n"
    "<MultiPass>\n"
    "Soften=TRUE\n"
    "</MultiPass>\n"
    "Levels=2\n"
    "Fog=FALSE\n"
    "<Fog>\n"
    "FogStart=200\n"
    "Image=\n"
    "</Fog>\n"
    "Color=1 0.5 0\n"
    "Start=0\n"
    "CustomRange=\n"
    "Filename=untitled.tga\n"
    "DiffuseRenderShader=\n"
    "Gradient=\n"
    "<Post>\n"
    "Soften=OFF\n"
    "<Soften>\n"
    "Softness=1\n"
    "GammaAmount=0.5\n"
    "</Soften>\n"
    "</Post>\n"
    "</RenderOptions>\n";

std::string Written(const SettingsRecord& record) {
  KivoStream out;
  record.Write(out);
  return out.Data();
}

class CountingObserver : public SettingsObserver {
 public:
  void SettingChanged(const SettingsRecord&, SettingId setting) override { seen.push_back(setting); }
  std::vector<SettingId> seen;
};

// Entries are written by name, colours as three numbers, times as their count, ranges without
// spaces, and a line break inside a text becomes a space so the value stays on one line.
TEST(SettingsRecordStream, WritesEverySettingUnderItsKeywordInDeclarationOrder) {
  EXPECT_EQ(Written(SampleRecord()), kDefaultSample);

  SampleRecord changed;
  changed.SetEntry(SampleRecord::kQuality, 0);
  changed.SetColor(SampleRecord::kColor, {0.282f, 0.09f, 0.803f});
  changed.SetTime(SampleRecord::kStart, Time{270000});
  CustomRange ranges;
  ranges.Set("1-30, 32, 39-80s2", 30, 1);
  changed.SetRanges(SampleRecord::kRanges, ranges);
  changed.SetText(SampleRecord::kShader, "Shaders/Marble Plus");
  changed.SetText(SampleRecord::kFogImage, "clip\nwith break");
  const std::string text = Written(changed);
  EXPECT_NE(text.find("Quality=Default\n"), std::string::npos);
  EXPECT_NE(text.find("Color=0.282 0.09 0.803\n"), std::string::npos);
  EXPECT_NE(text.find("Start=270000\n"), std::string::npos);
  EXPECT_NE(text.find("CustomRange=1-30,32,39-80s2\n"), std::string::npos);
  EXPECT_NE(text.find("DiffuseRenderShader=Shaders/Marble Plus\n"), std::string::npos);
  EXPECT_NE(text.find("Image=clip with break\n"), std::string::npos);
}

// Setting the post soften to 8MM shows up in the post block only; the multi-pass Soften keeps its
// own value.
TEST(SettingsRecordStream, TheTwoSettingsOfOneKeywordStayInTheirOwnBlocks) {
  SampleRecord record;
  record.SetBool(SampleRecord::kSoften, false);
  record.SetEntry(SampleRecord::kPostSoften, 1);  // 8MM; its rule sets "Softness" 3
  EXPECT_EQ(Written(record),
            "<RenderOptions>\n"
            "Quality=Final\n"
            "MultiPass=FALSE\n"
            "<MultiPass>\n"
            "Soften=FALSE\n"
            "</MultiPass>\n"
            "Levels=2\n"
            "Fog=FALSE\n"
            "<Fog>\n"
            "FogStart=200\n"
            "Image=\n"
            "</Fog>\n"
            "Color=1 0.5 0\n"
            "Start=0\n"
            "CustomRange=\n"
            "Filename=untitled.tga\n"
            "DiffuseRenderShader=\n"
            "Gradient=\n"
            "<Post>\n"
            "Soften=8MM\n"
            "<Soften>\n"
            "Softness=3\n"
            "GammaAmount=0.5\n"
            "</Soften>\n"
            "</Post>\n"
            "</RenderOptions>\n");

  // Read from hand-written bytes, the post block first: each value lands in its own setting.
  KivoStream in(
      "<RenderOptions>\n"
      "<Post>\n"
      "Soften=Custom\n"
      "</Post>\n"
      "<MultiPass>\n"
      "Soften=FALSE\n"
      "</MultiPass>\n"
      "</RenderOptions>\n");
  // Each Soften lands by the block that encloses it, whatever order the blocks come in.
  SampleRecord read;
  ASSERT_TRUE(read.Read(in));
  EXPECT_FALSE(read.Bool(SampleRecord::kSoften));
  EXPECT_EQ(read.Entry(SampleRecord::kPostSoften), 2);

  KivoStream swapped(
      "<RenderOptions>\n<MultiPass>\nSoften=TRUE\n</MultiPass>\n<Post>\nSoften=OFF\n</Post>\n</"
      "RenderOptions>\n");
  // Reading again into the same record overwrites both values with the new ones.
  ASSERT_TRUE(read.Read(swapped));
  EXPECT_TRUE(read.Bool(SampleRecord::kSoften));
  EXPECT_EQ(read.Entry(SampleRecord::kPostSoften), 0);
}

TEST(SettingsRecordStream, RoundTripRestoresEveryValueWithoutRunningRules) {
  SampleRecord record;
  record.SetEntry(SampleRecord::kQuality, 1);
  record.SetBool(SampleRecord::kMultiPass, true);
  record.SetBool(SampleRecord::kSoften, false);
  record.SetInt(SampleRecord::kLevels, 7);
  record.SetBool(SampleRecord::kFog, true);
  record.SetFloat(SampleRecord::kFogStart, -12.5f);
  record.SetText(SampleRecord::kFogImage, "/clips/smoke.avi");
  record.SetColor(SampleRecord::kColor, {0.996f, 0.866f, 0.674f});
  record.SetTime(SampleRecord::kStart, Time{1234567});
  CustomRange ranges;
  ranges.Set("5, 9-1s4, 100", 30, 1);
  record.SetRanges(SampleRecord::kRanges, ranges);
  record.SetText(SampleRecord::kFilename, "/renders/shot.tga");
  record.SetText(SampleRecord::kShader, "Marble");
  record.SetText(SampleRecord::kGradient, "Sunset");
  // 8MM with its "Softness" 3: were the softness rule run while reading, it would choose Custom.
  record.SetEntry(SampleRecord::kPostSoften, 1);
  record.SetFloat(SampleRecord::kAmount, 0.1f + 0.2f);

  KivoStream out;
  record.Write(out);
  KivoStream in(out.Data());
  SampleRecord read;
  CountingObserver observer;
  read.AddObserver(&observer);
  ASSERT_TRUE(read.Read(in));
  EXPECT_TRUE(read == record);
  // rulesRun stays 0, and the observer hears one notice for the whole record, kRootSetting, rather
  // than one per setting; the stream is left at its end.
  EXPECT_EQ(read.rulesRun, 0);
  EXPECT_EQ(observer.seen, std::vector<SettingId>{kRootSetting});
  EXPECT_TRUE(in.AtEnd());
}

// The reader accepts square as well as angle brackets for headers, carriage returns and leading
// spaces; FileVersion before the block sets the stream's version, and unknown labels and plain
// lines are skipped.
TEST(SettingsRecordStream, UnknownLabelsBlocksAndLinesArePassedOver) {
  KivoStream in(
      "FileVersion=12\n"
      "[RenderOptions]\r\n"
      "  Levels=4\r\n"
      "NoSuchLabel=17\n"
      "#98765=3\n"
      "a plain line\n"
      "[Mystery]\n"
      "Levels=9\n"
      "[Mystery]\n"
      "Quality=Wireframe\n"
      "[/Mystery]\n"
      "[/Mystery]\n"
      "[Fog]\n"
      "FogStart=55\n"
      "<Unheard>\n"
      "FogStart=66\n"
      "</Unheard>\n"
      "Image=\n"
      "[/Fog]\n"
      "Quality=NoSuchEntry\n"
      "Color=not a colour\n"
      "[/RenderOptions]\n"
      "<OutputOptions>\n");
  SampleRecord record;
  // An unknown block is skipped whole, a nested one of the same name included, so the Levels 9 and
  // Wireframe inside Mystery never apply, and FogStart 66 inside Unheard leaves the Fog value at
  // 55.
  ASSERT_TRUE(record.Read(in));
  EXPECT_EQ(in.Version(), 12.0f);
  EXPECT_EQ(record.Int(SampleRecord::kLevels), 4);
  EXPECT_EQ(record.Float(SampleRecord::kFogStart), 55.0f);
  // An entry name that names no entry and an unreadable value leave their settings alone.
  EXPECT_EQ(record.Entry(SampleRecord::kQuality), 2);
  EXPECT_EQ(record.ColorValue(SampleRecord::kColor), (Color{1, 0.5f, 0}));
  // The reader stops after its own block.
  Token next;
  ASSERT_TRUE(in.ReadToken(next));
  // The next token is the following block's header, keyword 2798, left in the stream for its own
  // reader.
  EXPECT_TRUE(next.Is(TokenType::Header, 2798));
}

// Read fails when the stream opens another block, when it ends before the block closes, and when
// it is empty.
TEST(SettingsRecordStream, ReadFailsOnAnotherBlockOrACutStream) {
  SampleRecord record;
  KivoStream other("<OutputOptions>\nLevels=5\n</OutputOptions>\n");
  EXPECT_FALSE(record.Read(other));
  KivoStream cut("<RenderOptions>\nLevels=5\n<Post>\nSoften=8MM\n");
  EXPECT_FALSE(record.Read(cut));
  // What was read before the cut is kept.
  EXPECT_EQ(record.Int(SampleRecord::kLevels), 5);
  // Entry 1 of the post soften is 8MM, read before the stream ran out.
  EXPECT_EQ(record.Entry(SampleRecord::kPostSoften), 1);
  KivoStream empty("");
  EXPECT_FALSE(record.Read(empty));
}

// File names are written relative to the folder of the writing stream's base path and resolved
// against the reading stream's: /jobs/renders/shot.tga under /jobs/pool.rpl becomes
// renders/shot.tga, which, read under /elsewhere/pool.rpl, becomes /elsewhere/renders/shot.tga.
TEST(SettingsRecordStream, FileNamesTravelRelativeToTheBaseFile) {
  SampleRecord record;
  record.SetText(SampleRecord::kFilename, "/jobs/renders/shot.tga");
  KivoStream out;
  out.SetBasePath("/jobs/pool.rpl");
  record.Write(out);
  EXPECT_NE(out.Data().find("Filename=renders/shot.tga\n"), std::string::npos);

  KivoStream in(out.Data());
  in.SetBasePath("/elsewhere/pool.rpl");
  SampleRecord read;
  ASSERT_TRUE(read.Read(in));
  EXPECT_EQ(read.Text(SampleRecord::kFilename), "/elsewhere/renders/shot.tga");
}

TEST(SettingsRecordParseArg, AnswersAsTheReadersExpect) {
  SampleRecord record;
  KivoStream in(
      "<RenderOptions>\n"
      "Levels=3\n"
      "<Post>\n"
      "Soften=Custom\n"
      "</Post>\n"
      "<Unknown>\n"
      "Levels=8\n"
      "</Unknown>\n"
      "</RenderOptions>\n");
  std::vector<ParseArgResult> results;
  // Each token goes to ParseArg; the test skips a header it does not handle with its whole block,
  // as a reader would, so the Levels 8 inside Unknown is never offered.
  for (Token token; in.ReadToken(token);) {
    results.push_back(record.ParseArg(in, token));
    if (token.type == TokenType::Header && results.back() == ParseArgResult::NotHandled) {
      ASSERT_TRUE(in.SkipHeader(token));
    }
  }
  using P = ParseArgResult;
  // Seven tokens: the record's header, Levels, the Post header, Soften and the Post end are
  // handled, the Unknown header is not, and the record's own end header gives EndOfBlock.
  EXPECT_EQ(results, (std::vector<P>{P::Handled, P::Handled, P::Handled, P::Handled, P::Handled,
                                     P::NotHandled, P::EndOfBlock}));
  EXPECT_EQ(record.Int(SampleRecord::kLevels), 3);
  EXPECT_EQ(record.Entry(SampleRecord::kPostSoften), 2);

  // Values offered one at a time outside any block, as a project camera offers them, are found
  // below the record too; an end header of no open block is not the record's.
  SampleRecord camera;
  KivoStream flat("Softness=7\nLevels=12\nNoSuch=1\n</Post>\n");
  Token token;
  ASSERT_TRUE(flat.ReadToken(token));
  // Softness is a grandchild of the root, yet it is found as a flat value.
  EXPECT_EQ(camera.ParseArg(flat, token), ParseArgResult::Handled);
  EXPECT_EQ(camera.Float(SampleRecord::kSoftness), 7.0f);
  ASSERT_TRUE(flat.ReadToken(token));
  EXPECT_EQ(camera.ParseArg(flat, token), ParseArgResult::Handled);
  EXPECT_EQ(camera.Int(SampleRecord::kLevels), 10);  // clamped like any other set
  ASSERT_TRUE(flat.ReadToken(token));
  // An unknown label and a stray end header are both left to the caller.
  EXPECT_EQ(camera.ParseArg(flat, token), ParseArgResult::NotHandled);
  ASSERT_TRUE(flat.ReadToken(token));
  EXPECT_EQ(camera.ParseArg(flat, token), ParseArgResult::NotHandled);
}

// Set clamps into the definition's limits: entries into 0 to the last index (2 for three entries),
// percents into 0 to 1, and times and numbers into their Between range; a distance without limits
// keeps even -1e30.
TEST(SettingsRecordValues, SetClampsToTheLimitsAndRefusesWhatItCannotHold) {
  struct Case {
    const char* what;
    SettingId id;
    SettingValue set;
    SettingValue expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"integer above", SampleRecord::kLevels, std::int32_t{11}, std::int32_t{10}},
      {"integer below", SampleRecord::kLevels, std::int32_t{-4}, std::int32_t{1}},
      {"integer inside", SampleRecord::kLevels, std::int32_t{6}, std::int32_t{6}},
      {"float above", SampleRecord::kSoftness, 20.0f, 15.0f},
      {"float below", SampleRecord::kSoftness, 0.0f, 0.1f},
      {"percent above", SampleRecord::kAmount, 1.5f, 1.0f},
      {"percent below", SampleRecord::kAmount, -0.5f, 0.0f},
      {"open float", SampleRecord::kFogStart, -1e30f, -1e30f},
      {"time above", SampleRecord::kStart, Time{3000000000}, Time{2147445000}},
      {"time below", SampleRecord::kStart, Time{-1}, Time{0}},
      {"entry above", SampleRecord::kQuality, std::int32_t{7}, std::int32_t{2}},
      {"entry below", SampleRecord::kQuality, std::int32_t{-1}, std::int32_t{0}},
  };
  for (const Case& c : cases) {
    SampleRecord record;
    EXPECT_TRUE(record.SetValue(c.id, c.set)) << c.what;
    EXPECT_EQ(record.Value(c.id), c.expected) << c.what;
  }

  SampleRecord record;
  // Refused sets: NaN, a value of the wrong kind, a value for a group, and an unknown id; none of
  // them changes anything, so the record still equals a fresh one.
  EXPECT_FALSE(record.SetFloat(SampleRecord::kSoftness, nan));
  EXPECT_FALSE(record.SetFloat(SampleRecord::kLevels, 3.0f));  // wrong kind
  EXPECT_FALSE(record.SetBool(SampleRecord::kPost, true));     // a group holds no value
  EXPECT_FALSE(record.SetInt(999, 1));
  EXPECT_EQ(record, SampleRecord());
}

TEST(SettingsRecordValues, EnumerationsAreChosenByNameOrLabelAndUnknownNamesChangeNothing) {
  SampleRecord record;
  // Names match without regard to case, and an entry's second text selects it too; an unknown name
  // returns false and leaves the entry, here 0 from the set before.
  EXPECT_TRUE(record.SetEntryByName(SampleRecord::kQuality, "wireframe"));
  EXPECT_EQ(record.Entry(SampleRecord::kQuality), 1);
  EXPECT_TRUE(record.SetEntryByName(SampleRecord::kQuality, "Realtime"));  // the label
  EXPECT_EQ(record.EntryName(SampleRecord::kQuality), "Default");
  EXPECT_FALSE(record.SetEntryByName(SampleRecord::kQuality, "Ultra"));
  EXPECT_EQ(record.Entry(SampleRecord::kQuality), 0);
  EXPECT_FALSE(record.SetEntryByName(SampleRecord::kLevels, "Final"));
}

TEST(SettingsRecordValues, ChangesTellTheRulesOnceAndTheObserversAlways) {
  SampleRecord record;
  CountingObserver observer;
  record.AddObserver(&observer);
  // Trace: the set notifies kPostSoften and runs its rule once, which sets Softness to 3 and
  // notifies kSoftness without running the Softness rule.
  record.SetEntry(SampleRecord::kPostSoften, 1);
  // The rule set "Softness", whose own rule would have chosen entry 2: rules do not chain.
  EXPECT_EQ(record.Entry(SampleRecord::kPostSoften), 1);
  EXPECT_EQ(record.Float(SampleRecord::kSoftness), 3.0f);
  EXPECT_EQ(record.rulesRun, 1);
  EXPECT_EQ(observer.seen, (std::vector<SettingId>{SampleRecord::kPostSoften, SampleRecord::kSoftness}));

  // Setting the value a setting already has is no change.
  record.SetEntry(SampleRecord::kPostSoften, 1);
  EXPECT_EQ(record.rulesRun, 1);
  // This time the Softness rule runs and moves the post soften to entry 2, adding notices for
  // kSoftness and kPostSoften, four in all.
  record.SetFloat(SampleRecord::kSoftness, 4);
  EXPECT_EQ(record.Entry(SampleRecord::kPostSoften), 2);
  EXPECT_EQ(record.rulesRun, 2);

  record.RemoveObserver(&observer);
  record.SetInt(SampleRecord::kLevels, 5);
  // The observer is no longer told after its removal, so the count stays at four.
  EXPECT_EQ(observer.seen.size(), 4u);
}

TEST(SettingsRecordAvailability, ChildrenFollowTheirParentAndTheEnabledFlag) {
  SampleRecord record;
  // Boolean parent off, enumeration parent on its OFF entry: children unavailable.
  EXPECT_FALSE(record.Available(SampleRecord::kSoften));
  // Fog is off by default, so FogStart is closed like the multi-pass Soften.
  EXPECT_FALSE(record.Available(SampleRecord::kFogStart));
  EXPECT_FALSE(record.Available(SampleRecord::kSoftness));
  // A group always opens its children.
  EXPECT_TRUE(record.Available(SampleRecord::kPostSoften));
  record.SetBool(SampleRecord::kMultiPass, true);
  record.SetEntry(SampleRecord::kPostSoften, 2);
  EXPECT_TRUE(record.Available(SampleRecord::kSoften));
  EXPECT_TRUE(record.Available(SampleRecord::kSoftness));

  // Disabling a setting keeps its value and closes its subtree.
  record.SetEnabled(SampleRecord::kPostSoften, false);
  EXPECT_FALSE(record.Available(SampleRecord::kPostSoften));
  EXPECT_FALSE(record.Available(SampleRecord::kSoftness));
  // The child's own enabled flag stays set; only its availability follows the disabled parent.
  EXPECT_TRUE(record.Enabled(SampleRecord::kSoftness));
  EXPECT_EQ(record.Entry(SampleRecord::kPostSoften), 2);
  record.SetEnabled(SampleRecord::kPostSoften, true);
  EXPECT_TRUE(record.Available(SampleRecord::kSoftness));
}

// FindChild matches a direct child by label or internal name without regard to case; Find searches
// the whole subtree depth first in declaration order; FindKeyword looks only among direct
// children, so keyword 4241, two levels down, is not found from the root.
TEST(SettingsRecordTree, FindsSettingsByLabelInternalNameAndKeyword) {
  SampleRecord record;
  EXPECT_EQ(record.FindChild(kRootSetting, "multi-pass"), SampleRecord::kMultiPass);
  EXPECT_EQ(record.FindChild(kRootSetting, "MULTIPASS"), SampleRecord::kMultiPass);
  EXPECT_EQ(record.FindChild(SampleRecord::kFog, "Start"), SampleRecord::kFogStart);
  EXPECT_EQ(record.FindChild(SampleRecord::kFog, "FogStart"), SampleRecord::kFogStart);
  EXPECT_EQ(record.FindChild(kRootSetting, "Softness"), kNoSetting);  // not a direct child
  EXPECT_EQ(record.Find(kRootSetting, "Softness"), SampleRecord::kSoftness);
  // Depth first, in order: the multi-pass "Soften" comes before the post one.
  EXPECT_EQ(record.Find(kRootSetting, "Soften"), SampleRecord::kSoften);
  EXPECT_EQ(record.FindChild(SampleRecord::kPost, "Soften"), SampleRecord::kPostSoften);
  EXPECT_EQ(record.FindKeyword(SampleRecord::kPost, 1238), SampleRecord::kPostSoften);
  EXPECT_EQ(record.FindKeyword(kRootSetting, 4241), kNoSetting);
  EXPECT_EQ(record.Name(), "RenderOptions");
  EXPECT_EQ(record.Label(), "Render Options");
  EXPECT_EQ(record.Def(SampleRecord::kSoften).parent, SampleRecord::kMultiPass);
}

// A copy takes the values and enabled flags but no observers, so changing the copy tells the
// source's observer nothing.
TEST(SettingsRecordCopy, CopiesValuesAndFlagsButNotObservers) {
  SampleRecord source;
  source.SetInt(SampleRecord::kLevels, 8);
  source.SetEnabled(SampleRecord::kFog, false);
  CountingObserver sourceObserver;
  source.AddObserver(&sourceObserver);

  SampleRecord copy(source);
  EXPECT_EQ(copy, source);
  EXPECT_FALSE(copy.Enabled(SampleRecord::kFog));
  copy.SetInt(SampleRecord::kLevels, 9);
  EXPECT_TRUE(sourceObserver.seen.empty());
  EXPECT_FALSE(copy == source);
  EXPECT_EQ(source.Int(SampleRecord::kLevels), 8);

  SampleRecord target;
  CountingObserver targetObserver;
  target.AddObserver(&targetObserver);
  target = source;
  EXPECT_EQ(target, source);
  // Assignment keeps the target's own observers and tells them once, with kRootSetting, rather
  // than once per setting.
  EXPECT_EQ(targetObserver.seen, std::vector<SettingId>{kRootSetting});
  target.SetInt(SampleRecord::kLevels, 2);
  EXPECT_EQ(targetObserver.seen.size(), 2u);
  EXPECT_TRUE(sourceObserver.seen.empty());

  // ResetToDefaults restores the default values and enables the disabled Fog again.
  target.ResetToDefaults();
  EXPECT_EQ(target, SampleRecord());
  EXPECT_TRUE(target.Enabled(SampleRecord::kFog));
}

}  // namespace
}  // namespace tessary
