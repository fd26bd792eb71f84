// The keyword and string tables the program is built with, and their loaders.

#include <gtest/gtest.h>

#include "support/keywords.h"
#include "support/string_table.h"
#include "support/strings.h"

namespace tessary {
namespace {

TEST(KeywordTable, BuiltinTableIsWellFormed) {
  const KeywordTable& table = KeywordTable::Builtin();
  EXPECT_GT(table.Size(), 150u);
  EXPECT_EQ(table.Text(2738), "RenderOptions");
  EXPECT_EQ(table.Text(2798), "OutputOptions");
  // Id matches a text regardless of letter case.
  EXPECT_EQ(table.Id("renderoptions"), 2738);
  EXPECT_EQ(table.Id("OUTPUTOPTIONS"), 2798);
  // Every pool-file keyword has a text of its own.
  for (std::int32_t id : {344, 327, 343, 305, 323, 1354, 1819, 4007, 1566, 1825, 1826, 1827, 1828, 1829}) {
    SCOPED_TRACE(id);
    // Text reports an id that has no entry with a leading #, so this checks that each listed id
    // has a real keyword. Id must then map that text back to the same id.
    EXPECT_NE(table.Text(id).front(), '#');
    EXPECT_EQ(table.Id(table.Text(id)), id);
  }
}

TEST(KeywordTable, EveryTextFindsItsIdInAnyLetterCase) {
  const KeywordTable& table = KeywordTable::Builtin();
  std::size_t seen = 0;
  // Scans ids 0 to 99999 and counts those that have texts. Comparing the count with Size shows
  // that every entry lies within this range.
  for (std::int32_t id = 0; id < 100000; ++id) {
    const std::string text = table.Text(id);
    if (text.front() == '#') continue;
    ++seen;
    SCOPED_TRACE(text);
    EXPECT_EQ(table.IdOrUnknown(text), id);
    EXPECT_EQ(table.IdOrUnknown(ToLowerAscii(text)), id);
    EXPECT_EQ(table.IdOrUnknown(ToUpperAscii(text)), id);
    // Adding or changing a character must find nothing, so a lookup accepts only the whole text,
    // never a prefix or a near match.
    EXPECT_EQ(table.IdOrUnknown(text + "x"), kUnknownKeyword);
    std::string changed = text;
    changed.back() = '_';  // no keyword holds "_"
    EXPECT_EQ(table.IdOrUnknown(changed), kUnknownKeyword);
  }
  EXPECT_EQ(seen, table.Size());
}

TEST(KeywordTable, HashFormForIdsWithoutText) {
  const KeywordTable& table = KeywordTable::Builtin();
  // Ids without a text are written as # followed by the decimal id. Id reads that form back, even
  // for an id that also has a text.
  EXPECT_EQ(table.Text(987654), "#987654");
  EXPECT_EQ(table.Id("#987654"), 987654);
  EXPECT_EQ(table.Id("#344"), 344);
  // Refused: no digits, a sign, trailing characters, a number too large for the id type, an
  // unknown word, and the empty text.
  for (const char* bad : {"#", "#-1", "#12x", "#99999999999", "NoSuchKeyword", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(table.Id(bad).has_value());
  }
}

TEST(KeywordTable, ParseRefusesAmbiguousTables) {
  std::string error;
  // Lines starting with # and blank lines are skipped. Each entry is an id, a tab, then the text.
  EXPECT_TRUE(KeywordTable::Parse("# comment\n\n1\tOne\n2\tTwo\n", &error).has_value());
  const char* broken[] = {
      "1\tOne\n1\tAgain\n",  // an id twice
      "1\tOne\n2\tONE\n",    // a text twice, letter case aside
      "1\tHas blank\n",      // not a keyword
      "x\tBad\n",            // not an id
      "1 One\n",             // no tab
  };
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    error.clear();
    EXPECT_FALSE(KeywordTable::Parse(text, &error).has_value());
    // Each refusal must also fill in the error text.
    EXPECT_FALSE(error.empty());
  }
}

TEST(StringTable, BuiltinTextsAndPlaceholders) {
  const StringTable& table = Strings();
  EXPECT_EQ(table.Get(4695), "Frame");
  EXPECT_EQ(table.Get(136), "Frames Pending");
  EXPECT_EQ(table.Format(143, "/farm/a.rpl"), "Invalid Pool file [/farm/a.rpl].");
  EXPECT_EQ(table.Get(207),
            "This Job contains frames that have been or currently are being rendered. \nThe changes you have made "
            "to the frame range will force these frames to be rerendered.  Is this acceptable?");
  // A missing id yields # and the number, the same form KeywordTable::Text uses.
  EXPECT_EQ(table.Get(999999), "#999999");
  // A value holding a placeholder is never expanded again.
  EXPECT_EQ(ReplacePlaceholders("%1 and %2, %1", "%2", "b"), "%2 and b, %2");
}

TEST(StringTable, LanguageFileReplacesEntries) {
  std::optional<StringTable> table = StringTable::Parse("1\tOne\n2\tTwo\\tTabbed\\\\\n");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->Get(2), "Two\tTabbed\\");
  // The language file uses id=text lines. The ; line, the line without =, and the non-numeric id
  // are skipped, and the CR before a LF is dropped. The return counts the two entries applied, one
  // of which adds id 3, which the base table lacks.
  EXPECT_EQ(table->ApplyLanguage("; translated\r\n1=Eins\r\n3=Drei\\nZeilen\nbroken line\nx=nope\n"), 2);
  EXPECT_EQ(table->Get(1), "Eins");
  EXPECT_EQ(table->Get(2), "Two\tTabbed\\");
  EXPECT_EQ(table->Get(3), "Drei\nZeilen");
  // A repeated id makes Parse fail, as it does for KeywordTable.
  EXPECT_FALSE(StringTable::Parse("1\tOne\n1\tAgain\n").has_value());
}

}  // namespace
}  // namespace tessary
