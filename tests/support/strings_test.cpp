/*
 * Table-driven checks of the string and path helpers. They cover ASCII-only case folding, natural
 * ordering for version texts, and substring helpers that clamp out-of-range positions. They also
 * cover single-pass Replace, splitting paths into folder, name and suffix, making paths absolute
 * or relative to a base file, frame numbering in file names, and shortening a path to a width.
 * Where a case is run with the arguments in both orders, the comparison must also give the
 * opposite sign.
 */
#include "support/strings.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

TEST(Strings, CaseFoldingIsAsciiOnly) {
  EXPECT_TRUE(EqualsNoCase("Render-Node", "rENDER-nODE"));
  EXPECT_FALSE(EqualsNoCase("node", "node1"));
  EXPECT_LT(CompareNoCase("alpha", "BETA"), 0);
  EXPECT_GT(CompareNoCase("b", "A"), 0);
  // A shorter text that is a prefix of the other sorts first.
  EXPECT_LT(CompareNoCase("abc", "ABCD"), 0);
  EXPECT_FALSE(EqualsNoCase("\xC4", "\xE4"));  // bytes above ASCII are compared as they are
}

TEST(Strings, NaturalOrderForVersions) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Digit runs compare by numeric value, so 9.5 sorts before 16.0 and 1.2.10 after 1.2.9. Leading
  // zeros do not count, so 007 equals 7 and 16.0 equals 16.00. Letters compare without case, so
  // 16.0a sorts before 16.0B, and a trailing letter sorts after no letter. Twenty-digit runs that
  // would overflow 64 bits must still order by value.
  const Case cases[] = {
      {"9.5", "16.0", -1},   {"16.0", "16.0", 0},    {"16.0b", "16.0", 1},  {"16.0", "16.1", -1},
      {"16.0", "16.00", 0},  {"v2", "V10", -1},      {"", "1", -1},         {"16.0a", "16.0B", -1},
      {"1.2.10", "1.2.9", 1}, {"007", "7", 0},       {"99999999999999999999", "100000000000000000000", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(CompareNatural(c.a, c.b), c.order);
    // Swapping the arguments must flip the sign, which checks that the ordering is consistent in
    // both directions.
    EXPECT_EQ(CompareNatural(c.b, c.a), -c.order);
  }
}

TEST(Strings, SubstringsClampInsteadOfThrowing) {
  EXPECT_EQ(Find("frame.tga", "."), 5);
  EXPECT_EQ(Find("frame.tga", "x"), -1);
  // A start position past the end gives -1 rather than throwing.
  EXPECT_EQ(Find("abc", "c", 10), -1);
  EXPECT_EQ(Left("abc", 10), "abc");
  EXPECT_EQ(Right("abc", 2), "bc");
  EXPECT_EQ(Right("abc", 10), "abc");
  EXPECT_EQ(Mid("abcdef", 2, 2), "cd");
  // A start beyond the end yields an empty string.
  EXPECT_EQ(Mid("abc", 5), "");
}

TEST(Strings, ReplaceChangesEveryOccurrenceOnce) {
  std::string text = "%s and %s";
  EXPECT_EQ(Replace(text, "%s", "%s%s"), 2);  // the replacement is never scanned again
  EXPECT_EQ(text, "%s%s and %s%s");
  std::string unchanged = "abc";
  // An empty search text counts as zero matches and leaves the text as it was.
  EXPECT_EQ(Replace(unchanged, "", "x"), 0);
  EXPECT_EQ(unchanged, "abc");
}

TEST(Paths, Parts) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* suffix;
    const char* withoutSuffix;
    const char* bareName;
  };
  // Backslashes count as separators, and the folder comes back with forward slashes, keeping the
  // slash after a root or drive. GetWithoutSuffix keeps the original separators. The suffix is
  // only the text after the last dot in the name: a dot in a folder name, or a leading dot as in
  // .profile, is not a suffix.
  const Case cases[] = {
      {"/farm/shots/a.tga", "/farm/shots", "a.tga", "tga", "/farm/shots/a", "a"},
      {"/a.tar.gz", "/", "a.tar.gz", "gz", "/a.tar", "a.tar"},
      {"C:\\Work\\scene.prj", "C:/Work", "scene.prj", "prj", "C:\\Work\\scene", "scene"},
      {"C:\\scene.prj", "C:/", "scene.prj", "prj", "C:\\scene", "scene"},
      {"folder.d/file", "folder.d", "file", "", "folder.d/file", "file"},
      {"/home/.profile", "/home", ".profile", "", "/home/.profile", ".profile"},
      {"name", "", "name", "", "name", "name"},
      {"", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetPathOnly(c.path), c.folder);
    EXPECT_EQ(GetNameOnly(c.path), c.name);
    EXPECT_EQ(GetSuffixOnly(c.path), c.suffix);
    EXPECT_EQ(GetWithoutSuffix(c.path), c.withoutSuffix);
    EXPECT_EQ(GetNameOnlyWithoutSuffix(c.path), c.bareName);
    // GetFileNamesMatchName must give the same bare name as GetNameOnlyWithoutSuffix for every
    // case here.
    EXPECT_EQ(GetFileNamesMatchName(c.path), c.bareName);
  }
}

TEST(Paths, AbsoluteAndRelativeAgainstABaseFile) {
  struct Case {
    const char* relative;
    const char* base;
    const char* absolute;
  };
  // Relative paths resolve against the folder of the base file, not the file itself. The . and ..
  // parts are folded, so ../../x/../y/./z.cho from /farm/pools climbs to the root and then enters
  // y.
  const Case cases[] = {
      {"shot.prj", "/farm/pools/a.rpl", "/farm/pools/shot.prj"},
      {"../projects/shot.prj", "/farm/pools/a.rpl", "/farm/projects/shot.prj"},
      {"../../x/../y/./z.cho", "/farm/pools/a.rpl", "/y/z.cho"},
      {"sub/dir/f.tga", "/farm/a.rpl", "/farm/sub/dir/f.tga"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    EXPECT_EQ(GetAbsolutePath(c.relative, c.base), c.absolute);
  }
  // Relative forms come out shortest, with "/" separators.
  EXPECT_EQ(GetRelativePath("/farm/pools/shot.prj", "/farm/pools/a.rpl"), "shot.prj");
  EXPECT_EQ(GetRelativePath("/farm/projects/shot.prj", "/farm/pools/a.rpl"), "../projects/shot.prj");
  EXPECT_EQ(GetRelativePath("/y/z.cho", "/farm/pools/a.rpl"), "../../y/z.cho");
  // Drive paths written with backslashes are compared on their common C: root, and the result uses
  // forward slashes.
  EXPECT_EQ(GetRelativePath("C:\\Work\\a.prj", "C:\\Pools\\p.rpl"), "../Work/a.prj");
  // No common root: the path stays as it is.
  EXPECT_EQ(GetRelativePath("D:\\Work\\a.prj", "C:\\Pools\\p.rpl"), "D:\\Work\\a.prj");
  EXPECT_EQ(GetRelativePath("relative/a.prj", "/farm/p.rpl"), "relative/a.prj");
  // Absolute paths are only normalised; ".." never climbs above the root.
  EXPECT_EQ(GetAbsolutePath("/a/./b//../c", "/farm/p.rpl"), "/a/c");
  EXPECT_EQ(GetAbsolutePath("/../../etc", "/farm/p.rpl"), "/etc");
  // A leading double backslash becomes a double slash, and the empty base plays no part for an
  // absolute path.
  EXPECT_EQ(GetAbsolutePath("\\\\server\\share\\a.prj", ""), "//server/share/a.prj");
  EXPECT_EQ(GetAbsolutePath("", "/farm/p.rpl"), "");
  EXPECT_TRUE(IsAbsolutePath("C:/x"));
  // A drive letter not followed by a slash is not taken as absolute.
  EXPECT_FALSE(IsAbsolutePath("C:x"));
  // GetUNCFileName folds .. the same way GetAbsolutePath does for this input.
  EXPECT_EQ(GetUNCFileName("/a/b/../c.prj"), "/a/c.prj");
}

TEST(Paths, NumberFrameAndEndingNumber) {
  // The frame number goes before the last suffix only, padded to four digits. The minus sign of a
  // negative frame precedes the padding, and a number wider than four digits is written in full.
  EXPECT_EQ(NumberFrame("shot.tga", 12), "shot0012.tga");
  EXPECT_EQ(NumberFrame("/out/shot.v2.exr", 0), "/out/shot.v20000.exr");
  EXPECT_EQ(NumberFrame("/out.d/shot", 123456), "/out.d/shot123456");
  EXPECT_EQ(NumberFrame("shot.tga", -3), "shot-0003.tga");
  EXPECT_EQ(GetEndingNumber("Frame 12"), 12);
  // 4294967295 is read whole, so the result type holds at least the unsigned 32-bit range.
  EXPECT_EQ(GetEndingNumber("Frame 4294967295"), 4294967295);
  EXPECT_EQ(GetEndingNumber("Frame"), 0);
  EXPECT_EQ(GetEndingNumber("99999999999999999999999"), 0);  // too large to mean a frame
}

TEST(Paths, AbbreviatedKeepsTheStartAndTheName) {
  const std::string path = "/home/render/projects/big-show/shots/sh010/scene.prj";
  EXPECT_EQ(GetAbbreviated(path, 100), path);
  // Folders are dropped from the middle, keeping the leading folder and as many trailing folders
  // as fit, with "..." between. When even the first folder does not fit, only "..." and the name
  // remain, and below that the ellipsis itself is cut.
  EXPECT_EQ(GetAbbreviated(path, 30), "/home/.../sh010/scene.prj");
  EXPECT_EQ(GetAbbreviated(path, 20), "/home/.../scene.prj");
  EXPECT_EQ(GetAbbreviated(path, 12), "...scene.prj");
  EXPECT_EQ(GetAbbreviated(path, 2), "..");
  // Every width from zero upward is checked never to be exceeded, including widths too small for
  // the name.
  for (std::size_t width = 0; width < path.size(); ++width) EXPECT_LE(GetAbbreviated(path, width).size(), width);
}

}  // namespace
}  // namespace tessary
