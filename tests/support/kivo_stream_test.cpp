/*
 * Tests KivoStream, a text format of keyword labels and headers, in both directions. Writing
 * chains calls that append tokens to Data, and the stream chooses the blanks and line ends between
 * them and, from SetVersion, the header brackets. Reading pulls a Token with ReadToken and then
 * its value with a typed Read call; a value left unread is passed over by the next ReadToken.
 * Further tests cover block skipping, paths relative to a base file, bad input, FileStream saving
 * and loading, and ReadBlock, which walks one block and hands each token to a hook whose answer
 * decides what follows.
 */
#include "support/kivo_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/files.h"

namespace tessary {
namespace {

// Keyword texts these tests rely on, from res/keywords.tsv.
constexpr std::int32_t kPool = 344;         // Pool
constexpr std::int32_t kFrame = 323;        // Frame
constexpr std::int32_t kVersion = 1354;     // FileVersion
constexpr std::int32_t kAutoJoin = 1819;    // AutoJoin
constexpr std::int32_t kName = 4007;        // Name
constexpr std::int32_t kNumber = 1566;      // FrameNumber
constexpr std::int32_t kPercent = 1827;     // PercentComplete
constexpr std::int32_t kProject = 1820;     // ProjectFile
// Ids without keyword text are written as "#" and the number, in headers and labels alike.
constexpr std::int32_t kNoText = 987654;    // an id with no text

TEST(KivoStreamWrite, EveryTokenTypeInTheModernSyntax) {
  KivoStream out;
  // Headers and labels take keyword ids; the writer turns them into text, as the expected output
  // shows for each id used here.
  out.Header(kPool).Nl();
  out.Label(kVersion).Float(16.0f).Nl();
  out.Label(kAutoJoin).Int(-3).Nl();
  // The angle and square brackets in the name are written as they are, with no escaping.
  out.Label(kName).String("Shot <12> [a=b]").Nlb();
  out.Label(kPercent).Float(0.2f).Nl();
  out.Label(kNumber).UInt(4294967295u).Nl();
  out.Label(1840).Bool(true).Nl();
  out.Label(1219).TimeValue(Time{270000}).Nl();
  out.Label(1221).VectorValue({1.0f, 0.5f, -2.0f}).Nl();
  out.Header(kNoText).Nl().Label(kNoText).Float(1e20f).Nl().EndHeader(kNoText).Nl();
  out.EndHeader(kPool).Nl();
  // Floats take their shortest form, 16 and 0.2, a true Bool writes TRUE, and a vector is its
  // parts with one blank between.
  EXPECT_EQ(out.Data(),
            "<Pool>\n"
            "FileVersion=16\n"
            "AutoJoin=-3\n"
            "Name=Shot <12> [a=b]\n"
            "PercentComplete=0.2\n"
            "FrameNumber=4294967295\n"
            "Disabled=TRUE\n"
            "Start=270000\n"
            "Step=1 0.5 -2\n"
            "<#987654>\n"
            "#987654=1e+20\n"
            "</#987654>\n"
            "</Pool>\n");
}

TEST(KivoStreamWrite, OldVersionsUseSquareHeaders) {
  KivoStream out;
  // A version of 12 switches headers to square brackets, end headers included.
  out.SetVersion(12.0f);
  out.Header(kPool).Nl().Label(kAutoJoin).Int(1).Nl().EndHeader(kPool).Nl();
  EXPECT_EQ(out.Data(), "[Pool]\nAutoJoin=1\n[/Pool]\n");
}

TEST(KivoStreamWrite, SeparatorsBetweenTokens) {
  KivoStream out;
  // Numbers written with no separator travel with one blank between them.
  out.Int(0).Int(4242).Int(0).Nl();
  // A string after a number gets the blank; a token after a string gets a line end.
  out.Int(7).String("").Int(8).Nl();
  // A line break inside a string never splits it.
  out.String("two\nlines\r\n").Nl();
  // A raw block: the length, one blank, the bytes, then the next token right after them.
  out.Raw("12 ab").Int(5).Nl();
  // Headers and labels always start their own line; a header stands alone on its line.
  out.Int(1).Label(kAutoJoin).Int(2).Header(kFrame).Int(3).Nl();
  // Sp writes a blank, so a line may begin with one.
  out.Sp().Int(9).Nl();
  // NaN and infinities are never written.
  out.Float(std::numeric_limits<float>::quiet_NaN()).Float(std::numeric_limits<float>::infinity()).Nl();
  // The empty string after 7 shows only as its blank, then 8 starts a new line. A line break
  // inside a string becomes a blank, so "\r\n" turns into two. The raw block writes 5, a blank and
  // its five bytes, and the next 5 follows with no gap.
  EXPECT_EQ(out.Data(),
            "0 4242 0\n"
            "7 \n8\n"
            "two lines  \n"
            "5 12 ab5\n"
            "1\nAutoJoin=2\n<Frame>\n3\n"
            " 9\n"
            "0 0\n");
}

TEST(KivoStreamRead, EveryTokenTypeFromHandWrittenBytes) {
  for (const char* syntax : {"modern", "old"}) {
    SCOPED_TRACE(syntax);
    // The same values must read from both header syntaxes.
    const bool modern = std::string(syntax) == "modern";
    std::string data = modern ? "<Pool>\n" : "[Pool]\n";
    data +=
        "FileVersion=16\n"
        "AutoJoin=-3\n"
        "Name=Shot <12> [a=b]\n"
        "PercentComplete=0.2\n"
        "FrameNumber=4294967295\n"
        "Disabled=on\n"
        "Start=270000\n"
        "Step=1 0.5 -2\n";
    data += modern ? "</Pool>\n" : "[/Pool]\n";
    KivoStream in(data);
    Token token;
    ASSERT_TRUE(in.ReadToken(token));
    EXPECT_TRUE(token.Is(TokenType::Header, kPool));
    float version = 0;
    ASSERT_TRUE(in.ReadToken(token));
    EXPECT_TRUE(token.Is(TokenType::Label, kVersion));
    ASSERT_TRUE(in.ReadFloat(version));
    EXPECT_EQ(version, 16.0f);
    std::int32_t autoJoin = 0;
    ASSERT_TRUE(in.ReadToken(token) && token.id == kAutoJoin && in.ReadInt(autoJoin));
    EXPECT_EQ(autoJoin, -3);
    std::string name;
    ASSERT_TRUE(in.ReadToken(token) && token.id == kName && in.ReadString(name));
    EXPECT_EQ(name, "Shot <12> [a=b]");
    float percent = 0;
    ASSERT_TRUE(in.ReadToken(token) && token.id == kPercent && in.ReadFloat(percent));
    EXPECT_EQ(percent, 0.2f);
    std::uint32_t number = 0;
    ASSERT_TRUE(in.ReadToken(token) && token.id == kNumber && in.ReadInt(number));
    EXPECT_EQ(number, 4294967295u);
    bool disabled = false;
    // "on" reads as true.
    ASSERT_TRUE(in.ReadToken(token) && token.id == 1840 && in.ReadBool(disabled));
    EXPECT_TRUE(disabled);
    Time start;
    ASSERT_TRUE(in.ReadToken(token) && token.id == 1219 && in.ReadTime(start));
    EXPECT_EQ(start.ticks, 270000);
    Vector vector;
    ASSERT_TRUE(in.ReadToken(token) && token.id == 1221 && in.ReadVector(vector));
    EXPECT_EQ(vector, (Vector{1.0f, 0.5f, -2.0f}));
    ASSERT_TRUE(in.ReadToken(token));
    EXPECT_TRUE(token.Is(TokenType::EndHeader, kPool));
    // ArgId folds the end marker into the id, so one number tells a block's end from its header.
    EXPECT_EQ(token.ArgId(), kPool | kEndHeaderBit);
    // After the last end header nothing remains, so ReadToken fails.
    EXPECT_FALSE(in.ReadToken(token));
  }
}

TEST(KivoStreamRead, NumbersAndStringsWithoutLabels) {
  // The text written by the separators test, read back value by value with no labels.
  KivoStream in("0 4242 0\n7 \n8\n5 12 ab5\n");
  std::int32_t a = -1, b = -1, c = -1;
  ASSERT_TRUE(in.ReadInt(a) && in.ReadInt(b) && in.ReadInt(c));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 4242);
  EXPECT_EQ(c, 0);
  // An empty string between two numbers.
  std::int64_t seven = 0, eight = 0;
  std::string empty = "x";
  ASSERT_TRUE(in.ReadInt(seven) && in.ReadString(empty) && in.ReadInt(eight));
  EXPECT_EQ(seven, 7);
  EXPECT_EQ(empty, "");
  EXPECT_EQ(eight, 8);
  // A raw block whose bytes begin with digits, and the number right after it.
  std::string raw;
  std::int32_t five = 0;
  // The length prefix decides how many bytes are raw, so the digits in "12 ab" are not taken for a
  // number, and the 5 right after them reads as the next int.
  ASSERT_TRUE(in.ReadRaw(raw, 100));
  EXPECT_EQ(raw, "12 ab");
  ASSERT_TRUE(in.ReadInt(five));
  EXPECT_EQ(five, 5);
}

TEST(KivoStreamRead, LenientForms) {
  // "\r\n" line ends, leading blanks and tabs, any letter case, "+" and leading zeros, "#id"
  // keywords, and a last line without its line end.
  KivoStream in(" \t<pool>\r\n\tautojoin=+007\r\nname=Crlf name\r\n#1566=12\r\nDISABLED=Off\r\n</POOL>\r\nname=last");
  Token token;
  ASSERT_TRUE(in.ReadToken(token));
  EXPECT_TRUE(token.Is(TokenType::Header, kPool));
  std::int32_t autoJoin = 0;
  ASSERT_TRUE(in.ReadToken(token) && token.id == kAutoJoin && in.ReadInt(autoJoin));
  EXPECT_EQ(autoJoin, 7);
  std::string name;
  ASSERT_TRUE(in.ReadToken(token) && token.id == kName && in.ReadString(name));
  EXPECT_EQ(name, "Crlf name");
  std::int32_t number = 0;
  // #1566 names the keyword by its number, the form the writer uses for ids without text.
  ASSERT_TRUE(in.ReadToken(token) && token.id == kNumber && in.ReadInt(number));
  EXPECT_EQ(number, 12);
  bool disabled = true;
  ASSERT_TRUE(in.ReadToken(token) && token.id == 1840 && in.ReadBool(disabled));
  EXPECT_FALSE(disabled);
  ASSERT_TRUE(in.ReadToken(token));
  EXPECT_TRUE(token.Is(TokenType::EndHeader, kPool));
  // A value on a last line that has no line end still reads.
  ASSERT_TRUE(in.ReadToken(token) && token.id == kName && in.ReadString(name));
  EXPECT_EQ(name, "last");
  EXPECT_FALSE(in.ReadToken(token));
}

TEST(KivoStreamRead, EndHeaderOfEitherSyntaxClosesABlock) {
  // An opening and its closing need not share a syntax.
  KivoStream in("<Pool>\n[/Pool]\n[Frame]\n</Frame>\n");
  Token token;
  ASSERT_TRUE(in.ReadToken(token) && token.type == TokenType::Header);
  ASSERT_TRUE(in.ReadToken(token));
  EXPECT_TRUE(token.Is(TokenType::EndHeader, kPool));
  ASSERT_TRUE(in.ReadToken(token) && token.Is(TokenType::Header, kFrame));
  ASSERT_TRUE(in.ReadToken(token));
  EXPECT_TRUE(token.Is(TokenType::EndHeader, kFrame));
}

TEST(KivoStreamRead, UnreadValuesAndPlainLinesArePassedOver) {
  KivoStream in("<Pool>\nUnknownLabel=1 2 3\nName=not read\njust a line\n\n</Pool>\n");
  Token token;
  std::vector<TokenType> types;
  while (in.ReadToken(token)) types.push_back(token.type);
  // A label whose value is not read, a line with no label and an empty line are all stepped over
  // by the next ReadToken; lines without a label come back as Line tokens.
  EXPECT_EQ(types, (std::vector<TokenType>{TokenType::Header, TokenType::Label, TokenType::Label, TokenType::Line,
                                           TokenType::Line, TokenType::EndHeader}));
  KivoStream again("UnknownLabel=1\n");
  ASSERT_TRUE(again.ReadToken(token));
  // An unknown label gets kUnknownKeyword but keeps its text.
  EXPECT_EQ(token.id, kUnknownKeyword);
  EXPECT_EQ(token.text, "UnknownLabel");
}

TEST(KivoStreamRead, SkipHeaderSkipsWholeBlocksNestedToo) {
  const std::string data =
      "<Pool>\n"
      "<Mystery>\n"
      "Name=inside\n"
      "<Mystery>\n<Frame>\nName=deeper\n</Frame>\n</Mystery>\n"
      "<Other>\n"  // never closed: only the block being skipped counts
      "</Mystery>\n"
      "Name=after\n"
      "</Pool>\n";
  KivoStream in(data);
  Token token;
  ASSERT_TRUE(in.ReadToken(token) && token.id == kPool);
  ASSERT_TRUE(in.ReadToken(token) && token.type == TokenType::Header);
  // Mystery is no keyword, so the header carries kUnknownKeyword.
  EXPECT_EQ(token.id, kUnknownKeyword);
  // SkipHeader counts only headers of the same kind as the one being skipped: the inner Mystery
  // pair nests, and the unclosed Other does not hold the skip open.
  ASSERT_TRUE(in.SkipHeader(token));
  std::string name;
  ASSERT_TRUE(in.ReadToken(token) && token.id == kName && in.ReadString(name));
  EXPECT_EQ(name, "after");

  KivoStream known(data);
  ASSERT_TRUE(known.ReadToken(token));
  ASSERT_TRUE(known.SkipHeader(token));  // the whole pool
  EXPECT_FALSE(known.ReadToken(token));

  KivoStream unterminated("<Frame>\n<Frame>\n</Frame>\n");
  ASSERT_TRUE(unterminated.ReadToken(token));
  // The inner Frame closes but the outer one never does, so the skip runs out of data and fails.
  EXPECT_FALSE(unterminated.SkipHeader(token));

  KivoStream past("<Pool>\nName=x\n<Frame>\n</Frame>\n</Pool>\nName=next\n");
  // SkipPast reads on through the pool's end header, nested Frame block included, so the next
  // token is the label after it.
  ASSERT_TRUE(past.SkipPast(kPool));
  ASSERT_TRUE(past.ReadToken(token) && past.ReadString(name));
  EXPECT_EQ(name, "next");
}

TEST(KivoStreamPaths, RelativeToTheBaseFileBothWays) {
  struct Case {
    const char* base;
    const char* path;
    const char* written;
  };
  // Written paths are relative to the base file's folder, climbing with .. as needed; with no base
  // the path stays absolute. Reading joins the text back to the same absolute path.
  const Case cases[] = {
      {"/farm/pools/a.rpl", "/farm/pools/shot.prj", "shot.prj"},
      {"/farm/pools/a.rpl", "/farm/projects/x/shot.prj", "../projects/x/shot.prj"},
      {"/farm/pools/a.rpl", "/other/shot.prj", "../../other/shot.prj"},
      {"/farm/pools/a.rpl", "/farm/pools/sub/dir/shot.prj", "sub/dir/shot.prj"},
      {"", "/farm/shot.prj", "/farm/shot.prj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    KivoStream out;
    out.SetBasePath(c.base);
    out.Label(kProject).Path(c.path).Nlb();
    EXPECT_EQ(out.Data(), std::string("ProjectFile=") + c.written + "\n");
    KivoStream in(out.Data());
    in.SetBasePath(c.base);
    Token token;
    std::string path;
    ASSERT_TRUE(in.ReadToken(token) && in.ReadPath(path));
    EXPECT_EQ(path, c.path);
  }
  // Paths from Windows machines arrive with backslashes.
  KivoStream in("ProjectFile=..\\projects\\shot.prj\n");
  in.SetBasePath("/farm/pools/a.rpl");
  Token token;
  std::string path;
  ASSERT_TRUE(in.ReadToken(token) && in.ReadPath(path));
  // Backslashes read as separators before the path is joined to the base file's folder.
  EXPECT_EQ(path, "/farm/projects/shot.prj");
}

TEST(KivoStreamRead, BadInputFailsWithoutCrashingOrHanging) {
  Token token;
  std::int32_t i32 = 0;
  std::int16_t i16 = 0;
  std::uint32_t u32 = 0;
  float f = 0;
  bool b = false;
  std::string s;

  // Numbers that do not fit their type, or are no numbers at all.
  for (const char* text : {"4294967296\n", "-1\n", "99999999999999999999999999\n", "12abc\n", "\n", "- 5\n"}) {
    SCOPED_TRACE(text);
    KivoStream in(text);
    // Unsigned reads refuse overflow, a minus sign, trailing letters, an empty line and a sign
    // parted from its digits.
    EXPECT_FALSE(in.ReadInt(u32));
  }
  KivoStream shortNumber("40000\n");
  EXPECT_FALSE(shortNumber.ReadInt(i16));
  // 40000 does not fit 16 bits; the failed read leaves the position unchanged, so a wider read
  // succeeds on the same text.
  EXPECT_EQ(shortNumber.Position(), 0u);  // a failed read consumes nothing
  EXPECT_TRUE(shortNumber.ReadInt(i32));
  // NaN, infinities, overflow to infinity, hex and a second decimal point are all refused.
  for (const char* text : {"nan\n", "inf\n", "-inf\n", "1e999\n", "0x10\n", "1.5.5\n"}) {
    SCOPED_TRACE(text);
    KivoStream in(text);
    EXPECT_FALSE(in.ReadFloat(f));
  }
  KivoStream notBool("maybe\n");
  EXPECT_FALSE(notBool.ReadBool(b));

  // Reading past the end.
  KivoStream empty("");
  EXPECT_FALSE(empty.ReadToken(token));
  EXPECT_FALSE(empty.ReadString(s));
  EXPECT_FALSE(empty.ReadInt(i32));
  KivoStream truncated("<Pool>\nFrameNumber=");
  ASSERT_TRUE(truncated.ReadToken(token) && truncated.ReadToken(token));
  // The label's value is empty at the end of the data: no number reads, an empty string does, and
  // after that nothing.
  EXPECT_FALSE(truncated.ReadInt(i32));
  EXPECT_TRUE(truncated.ReadString(s));  // an empty value on the unterminated last line
  EXPECT_EQ(s, "");
  EXPECT_FALSE(truncated.ReadString(s));

  // A raw block longer than the data or than allowed.
  KivoStream rawTooLong("100 abc");
  // The length 100 runs past the data, and in the next case 5 is over the cap of 4; both fail.
  EXPECT_FALSE(rawTooLong.ReadRaw(s, 1000));
  KivoStream rawOverCap("5 abcde");
  EXPECT_FALSE(rawOverCap.ReadRaw(s, 4));

  // A string longer than any line the server writes.
  KivoStream longLine("Name=" + std::string(KivoStream::kMaxStringLength + 1, 'x') + "\n");
  ASSERT_TRUE(longLine.ReadToken(token));
  // One character over kMaxStringLength makes ReadString fail.
  EXPECT_FALSE(longLine.ReadString(s));

  // Binary garbage: every byte value, many times over, read token by token to the end.
  std::string garbage;
  // Each round shifts the byte values, so every value meets changing neighbours; whatever the
  // reads in between return, the loop must end at AtEnd.
  for (int round = 0; round < 2000; ++round) {
    for (int c = 0; c < 256; ++c) garbage += static_cast<char>((c * 7 + round) & 0xff);
  }
  KivoStream noise(garbage);
  std::size_t tokens = 0;
  while (noise.ReadToken(token)) {
    ++tokens;
    noise.ReadInt(i32);
    noise.ReadFloat(f);
    if (token.type == TokenType::Header) noise.SkipHeader(token);
  }
  EXPECT_TRUE(noise.AtEnd());
  EXPECT_GT(tokens, 0u);
}

TEST(FileStream, SavesAtomicallyAndLoadsOnlyRegularFiles) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tessary-filestream-test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "pool.rpl").string();

  FileStream out;
  out.Header(kPool).Nl().EndHeader(kPool).Nl();
  // Save writes the stream to the file. Load reads it back and records the path as BasePath, and
  // IsFileOfType looks at the file's first header.
  ASSERT_TRUE(out.Save(path));
  FileStream in;
  ASSERT_TRUE(in.Load(path));
  EXPECT_EQ(in.Data(), "<Pool>\n</Pool>\n");
  EXPECT_EQ(in.BasePath(), path);
  EXPECT_TRUE(IsFileOfType(path, kPool));
  EXPECT_FALSE(IsFileOfType(path, kFrame));

  // A save into a folder that does not exist fails and leaves nothing behind.
  EXPECT_FALSE(out.Save((folder / "missing" / "pool.rpl").string()));
  // Replacing keeps no temporary file beside the target.
  ASSERT_TRUE(out.Save(path));
  // Only pool.rpl is left in the folder, with no temporary file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

  EXPECT_FALSE(in.Load(folder.string()));  // a folder
  EXPECT_FALSE(in.Load((folder / "absent.rpl").string()));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tessary

namespace tessary {
namespace {

TEST(ReadBlock, OffersTokensAndFollowsTheHookAnswers) {
  const std::string pool =
      "<Pool>\n"
      "AutoJoin=1\n"
      "<Mystery>\nAutoJoin=99\n</Mystery>\n"  // nobody takes it: skipped whole
      "Unknown=5\n"
      "<Frame>\nFrameNumber=7\n</Frame>\n"
      "</Pool>\n"
      "AutoJoin=2\n";
  KivoStream in(pool);
  Token header;
  ASSERT_TRUE(in.ReadToken(header));
  std::vector<std::int32_t> seen;
  // The hook sees each token of the block in turn, the closing end header included, but not what
  // it reads itself or what a nested ReadBlock takes.
  const bool ok = ReadBlock(in, header, [&](KivoStream& stream, const Token& token) {
    seen.push_back(token.ArgId());
    if (token.Is(TokenType::Label, 1819)) {
      std::int32_t value = 0;
      EXPECT_TRUE(stream.ReadInt(value));
      EXPECT_EQ(value, 1);
      return ParseArgResult::Handled;
    }
    if (token.Is(TokenType::Header, 323)) {
      return ReadBlock(stream, token, [](KivoStream&, const Token&) { return ParseArgResult::NotHandled; })
                 ? ParseArgResult::Handled
                 : ParseArgResult::Abort;
    }
    // NotHandled on a header skips the whole block, so the AutoJoin=99 inside Mystery never
    // reaches the hook; on a label, its value is passed over.
    return ParseArgResult::NotHandled;
  });
  EXPECT_TRUE(ok);
  // 1819 for the first label, kUnknownKeyword for the Mystery header and for Unknown=5, 323 for
  // Frame, then the pool's end header.
  EXPECT_EQ(seen, (std::vector<std::int32_t>{1819, kUnknownKeyword, kUnknownKeyword, 323, 344 | kEndHeaderBit}));
  // Reading goes on after the block.
  Token after;
  // ReadBlock stops right after </Pool> and leaves the later label to the caller.
  ASSERT_TRUE(in.ReadToken(after));
  EXPECT_TRUE(after.Is(TokenType::Label, 1819));
}

TEST(ReadBlock, AbortSkipAndTruncation) {
  const std::string frame = "<Frame>\nFrameNumber=x\nName=a\n</Frame>\nName=after\n";
  Token header;
  KivoStream aborted(frame);
  ASSERT_TRUE(aborted.ReadToken(header));
  // Abort on the first token ends the read with false.
  EXPECT_FALSE(ReadBlock(aborted, header, [](KivoStream&, const Token&) { return ParseArgResult::Abort; }));

  KivoStream skipped(frame);
  ASSERT_TRUE(skipped.ReadToken(header));
  // SkipBlock passes over the rest of the block and still counts as success, leaving the stream
  // after </Frame>.
  EXPECT_TRUE(ReadBlock(skipped, header, [](KivoStream&, const Token&) { return ParseArgResult::SkipBlock; }));
  Token next;
  std::string name;
  ASSERT_TRUE(skipped.ReadToken(next) && skipped.ReadString(name));
  EXPECT_EQ(name, "after");

  KivoStream truncated("<Frame>\nName=a\n<Inner>\n");
  ASSERT_TRUE(truncated.ReadToken(header));
  // Neither Inner nor Frame is closed before the data ends, so ReadBlock fails.
  EXPECT_FALSE(ReadBlock(truncated, header, [](KivoStream&, const Token&) { return ParseArgResult::NotHandled; }));
}

}  // namespace
}  // namespace tessary
