/*
 * Checks how messages turn into newline-separated tokens, how received bytes turn back into
 * messages, and how frames are split out of a byte stream. Tokens serializes a message into a
 * KivoStream and returns the tokens without a frame. Receive does what the receiver does: it reads
 * the leading id, asks MakeReceivedMessage for the message of that id, and lets that message read
 * the rest. The framing tests put a four-byte little-endian count in front of the tokens and use a
 * MessageAssembler to get back one token string per frame.
 */
#include "net/messages.h"

#include <gtest/gtest.h>

#include "net/message_framing.h"

namespace tessary {
namespace {

// The result starts with the message id and has no count in front of it, so the expected strings
// below are the bare tokens.
std::string Tokens(const StreamMsg& message) {
  KivoStream out;
  message.Serialize(out);
  return out.Data();
}

// Reads `bytes` as the receiver does: the id, then the payload into the message of that id.
std::unique_ptr<StreamMsg> Receive(const std::string& bytes) {
  KivoStream in(bytes);
  std::int32_t id = 0;
  if (!in.ReadInt(id)) return nullptr;
  // An id that the receiver does not handle gives null here, and so does a payload that fails to
  // parse, so a test that checks for null cannot tell the two apart.
  std::unique_ptr<StreamMsg> message = MakeReceivedMessage(id);
  if (!message || !message->Deserialize(in)) return nullptr;
  return message;
}

// Each case checks the name the message reports (spelled as the code spells it) and its exact
// tokens. LoadProjectMsg turns backslashes into slashes and collapses "..", so
// "C:\Projects\..\shot.prj" becomes "C:/shot.prj". OpenSlaveMsg with flags 5 sends the slave and
// scheme paths and leaves out the folder path. SlaveStatsMsg keeps the backslashes in slaveExe,
// writes an empty userData as an empty line, and puts its last three ints on one line separated by
// spaces.
TEST(Messages, GoldenBytesOfEveryKind) {
  SlaveStatsMsg stats;
  stats.exeValid = 1;
  stats.ramMB = 4096;
  stats.name = "node-7";
  stats.platform = "PC";
  stats.os = "Windows 10";
  stats.version = "16.0b";
  stats.slaveExe = "C:\\Zen\\slave.exe";
  stats.userData = "";
  stats.platformIndex = 0;
  stats.revision = 4242;
  stats.slowPoll = 0;
  OpenSlaveMsg open;
  open.flags = 5;
  open.slavePath = "C:\\Zen\\slave.exe";
  open.folderPath = "not sent";
  open.schemePath = "/schemes/default.sch";
  // Each settings block is written as its length, a space, then the raw text with nothing after
  // it. "FileVersion=16\n" is 15 bytes, so it becomes "15 FileVersion=16\n". "12" becomes "2 12",
  // and fps 24 follows it at once, which gives the line "2 1224".
  RenderInfoMsg info;
  info.choreography = "Chor1";
  info.cameraPath = "Chor1/Camera1";
  info.projectPath = "/farm/shot.prj";
  info.cameraName = "Camera1";
  info.renderSettingsBlock = "FileVersion=16\n";
  info.outputSettingsBlock = "12";
  info.fps = 24;
  info.timeUnits = 1;
  info.flags = 1;

  struct Case {
    const StreamMsg& message;
    const char* name;
    const char* bytes;
  };
  const Case cases[] = {
      {StreamMsg(CN_CONNECTMSG), "SteamMsg : 300", "300\n"},
      {StreamMsg(CN_POLLMSG), "SteamMsg : 311", "311\n"},
      {StringMsg("JOBNAME", "Shot 10"), "StringMsg", "317\nJOBNAME\nShot 10\n"},
      {LoadProjectMsg("C:\\Projects\\..\\shot.prj"), "LoadProjectMsg", "303\nC:/shot.prj\n"},
      {ChangeSlaveExeMsg("/opt/zen/slave"), "ChangeSlaveExeMsg", "319\n/opt/zen/slave\n"},
      {FrameMsg(12), "RenderFrameMsg", "305\n12\n"},
      {ErrorMsg(300, "SteamMsg : 300", "Invalid slave version."), "ErrorMsg",
       "301\n300\nSteamMsg : 300\nInvalid slave version.\n"},
      {SuccessfulMsg(302, "ok"), "SuccessfulMsg", "314\n302\nok\n"},
      {ConnectMsg(1, "messenger"), "ConnectMsg", "300\n1\nmessenger\n"},
      {open, "OpenSlaveMsg", "302\n5\nC:/Zen/slave.exe\n/schemes/default.sch\n"},
      {PercentCompleteMsg(0.25f), "PercentCompleteMsg", "312\n0.25\n"},
      {stats, "SlaveStatsMsg", "316\n1\n4096\nnode-7\nPC\nWindows 10\n16.0b\nC:\\Zen\\slave.exe\n\n0 4242 0\n"},
      {NodeMsg("Back at 5"), "NodeMsg", "332\nBack at 5\n"},
      {info, "RenderInfoMsg",
       "304\nChor1\nChor1/Camera1\n/farm/shot.prj\nCamera1\n15 FileVersion=16\n2 1224\n1\n1\n"},
  };
  // SCOPED_TRACE tags any failure with the case name, because every case runs through the same two
  // checks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.message.GetMsgName(), c.name);
    EXPECT_EQ(Tokens(c.message), c.bytes);
  }
}

TEST(Messages, ReceivedMessagesReadBackFromHandWrittenBytes) {
  // Id 318 reads into the same SlaveStatsMsg type as 316 but keeps 318 as its id. The final "0
  // 4242 1" line gives platformIndex, revision and slowPoll.
  auto stats = Receive("318\n1\n4096\nnode-7\nPC\nWindows 10\n16.0b\nC:\\Zen\\slave.exe\n\n0 4242 1\n");
  ASSERT_TRUE(stats);
  const auto& s = static_cast<const SlaveStatsMsg&>(*stats);
  EXPECT_EQ(s.id, CN_SLAVESTATSUPDATEMSG);
  EXPECT_EQ(s.ramMB, 4096u);
  EXPECT_EQ(s.name, "node-7");
  EXPECT_EQ(s.slaveExe, "C:\\Zen\\slave.exe");
  EXPECT_EQ(s.userData, "");
  EXPECT_EQ(s.revision, 4242);
  EXPECT_EQ(s.slowPoll, 1);

  auto connect = Receive("300\n1\nmessenger\n");
  ASSERT_TRUE(connect);
  EXPECT_EQ(static_cast<const ConnectMsg&>(*connect).version, 1);
  EXPECT_EQ(static_cast<const ConnectMsg&>(*connect).clientName, "messenger");

  // The middle token ("Render") is read but this test does not compare it; only the code and the
  // text are checked.
  auto error = Receive("301\n326\nRender\nSlave crashed\n");
  ASSERT_TRUE(error);
  EXPECT_EQ(static_cast<const ErrorMsg&>(*error).code, 326);
  EXPECT_EQ(static_cast<const ErrorMsg&>(*error).text, "Slave crashed");

  auto exe = Receive("319\nC:\\Zen\\new.exe\n");
  ASSERT_TRUE(exe);
  // Reading applies the same slash normalization that writing does.
  EXPECT_EQ(static_cast<const ChangeSlaveExeMsg&>(*exe).path, "C:/Zen/new.exe");

  // These two ids carry no payload, so the id alone is a complete message.
  for (const char* plain : {"313\n", "334\n"}) EXPECT_TRUE(Receive(plain));
}

// A received fraction is clamped to the range 0 to 1: 1.3 becomes 1 and -0.5 becomes 0.
TEST(Messages, ReceivedValuesAreBounded) {
  struct Case {
    const char* bytes;
    float fraction;
  };
  for (const Case c : {Case{"312\n1.3\n", 1.0f}, Case{"312\n-0.5\n", 0.0f}, Case{"312\n0.5\n", 0.5f}}) {
    SCOPED_TRACE(c.bytes);
    auto message = Receive(c.bytes);
    ASSERT_TRUE(message);
    EXPECT_EQ(static_cast<const PercentCompleteMsg&>(*message).fraction, c.fraction);
  }
  // Values that are not finite, infinity included, become 0 rather than being clamped to 1.
  for (const char* bytes : {"312\nnan\n", "312\n-NaN\n", "312\ninf\n"}) {
    SCOPED_TRACE(bytes);
    auto message = Receive(bytes);
    ASSERT_TRUE(message);
    EXPECT_EQ(static_cast<const PercentCompleteMsg&>(*message).fraction, 0.0f);
  }
  // A token that is not a number makes Deserialize fail, which is different from the
  // accepted-but-bounded cases above.
  EXPECT_FALSE(Receive("312\nhalf\n"));
  auto mac = Receive("316\n0\n1\nn\np\no\nv\ne\nu\n1 0 0\n");
  ASSERT_TRUE(mac);
  EXPECT_EQ(static_cast<const SlaveStatsMsg&>(*mac).platformIndex, 1);
  // A platformIndex outside the known platforms is read as 0 rather than rejected; 1 is kept as it
  // is.
  auto odd = Receive("316\n0\n1\nn\np\no\nv\ne\nu\n7 0 0\n");
  ASSERT_TRUE(odd);
  EXPECT_EQ(static_cast<const SlaveStatsMsg&>(*odd).platformIndex, 0);
}

TEST(Messages, OnlyTheHandledIdsAreRead) {
  // These ids must exactly match the receiver's table. Ids that the server only sends, such as
  // 302, 305, 311 and 317, have no received form.
  for (std::int32_t id : {300, 301, 312, 313, 314, 316, 318, 319, 334}) EXPECT_NE(MakeReceivedMessage(id), nullptr) << id;
  for (std::int32_t id : {0, 299, 302, 305, 311, 315, 317, 320, 329, 332, 333, 335, -1}) {
    EXPECT_EQ(MakeReceivedMessage(id), nullptr) << id;
  }
  // Payloads that do not parse.
  for (const char* bytes : {"300\nx\nname\n", "300\n70000\nname\n", "301\n", "316\n0\n1\nname\n", "312\n\n"}) {
    SCOPED_TRACE(bytes);
    EXPECT_FALSE(Receive(bytes));
  }
}

TEST(Messages, RenderInfoBlocksReadBackByTheirLength) {
  // The render block ends in digits and the output block's length follows it directly.
  KivoStream in("Chor1\nChor1/Camera1\n/farm/shot.prj\nCamera1\n17 FileVersion=16\n122 1224\n1\n1\n");
  RenderInfoMsg info;
  // The render block length of 17 covers "FileVersion=16\n" (15 bytes) plus "12". What follows, "2
  // 12", is the output block, and then "24" is fps. This works only because the reader counts
  // bytes instead of looking for a newline.
  ASSERT_TRUE(info.Deserialize(in));
  EXPECT_EQ(info.renderSettingsBlock, "FileVersion=16\n12");
  EXPECT_EQ(info.outputSettingsBlock, "12");
  EXPECT_EQ(info.fps, 24);
  EXPECT_EQ(info.flags, 1u);
  // The length 999 is more than the bytes left in the stream, so the read fails instead of
  // returning a short block.
  KivoStream truncated("c\np\nj\nn\n999 FileVersion=16\n");
  EXPECT_FALSE(RenderInfoMsg().Deserialize(truncated));
}

TEST(Messages, OpenSlaveCarriesOnlyFlaggedPaths) {
  OpenSlaveMsg none;
  none.slavePath = "C:\\slave.exe";
  // With flags 0, no path is written, even though slavePath is set.
  EXPECT_EQ(Tokens(none), "302\n0\n");
  KivoStream in("7\nC:\\a.exe\n/plugins\n/s.sch\n");
  OpenSlaveMsg all;
  // Flags 7 carries all three paths. Only slavePath is normalized here, from "C:\a.exe" to
  // "C:/a.exe".
  ASSERT_TRUE(all.Deserialize(in));
  EXPECT_EQ(all.slavePath, "C:/a.exe");
  EXPECT_EQ(all.folderPath, "/plugins");
  EXPECT_EQ(all.schemePath, "/s.sch");
}

TEST(MessageFraming, CountThenTokens) {
  // "305\n12\n" is 7 bytes, so the count is the four bytes 07 00 00 00, low byte first.
  EXPECT_EQ(FrameMessage(FrameMsg(12)), std::string("\x07\x00\x00\x00" "305\n12\n", 11));
  const std::string big = FrameMessage(NodeMsg(std::string(300, 'a')));
  // "332\n" (4 bytes) plus 300 'a's plus the final newline gives 305 bytes, which is 0x131 and is
  // written as 31 01 00 00.
  EXPECT_EQ(big.substr(0, 4), std::string("\x31\x01\x00\x00", 4));  // 4 + 300 + 1 = 305 bytes
}

TEST(MessageFraming, SplitsAndJoinsReads) {
  const std::string one = FrameMessage(FrameMsg(1));
  const std::string two = FrameMessage(StringMsg("SYS", "hello"));
  MessageAssembler assembler;
  std::string message;
  // Two messages in one read.
  assembler.Append(one + two);
  ASSERT_EQ(assembler.Next(message), MessageAssembler::Status::Ready);
  EXPECT_EQ(message, "305\n1\n");
  ASSERT_EQ(assembler.Next(message), MessageAssembler::Status::Ready);
  EXPECT_EQ(message, "317\nSYS\nhello\n");
  EXPECT_EQ(assembler.Next(message), MessageAssembler::Status::Incomplete);
  // One message in three reads, the count itself split.
  assembler.Append(two.substr(0, 2));
  EXPECT_EQ(assembler.Next(message), MessageAssembler::Status::Incomplete);
  // Bytes 2 to 6 finish the count and start the tokens. Even with the count complete, the body is
  // still short, so Next says Incomplete.
  assembler.Append(two.substr(2, 5));
  EXPECT_EQ(assembler.Next(message), MessageAssembler::Status::Incomplete);
  assembler.Append(two.substr(7));
  ASSERT_EQ(assembler.Next(message), MessageAssembler::Status::Ready);
  EXPECT_EQ(message, "317\nSYS\nhello\n");
  // Pending counts the buffered bytes not yet handed out; here every byte has been consumed.
  EXPECT_EQ(assembler.Pending(), 0u);
}

// A count of zero is refused at once. The largest allowed count is 4 MiB (0x400000) inclusive, so
// 0x400001 is a protocol error while 0x400000 waits for its body.
TEST(MessageFraming, BadCountsAreProtocolErrors) {
  std::string message;
  MessageAssembler zero;
  zero.Append(std::string(4, '\0'));
  EXPECT_EQ(zero.Next(message), MessageAssembler::Status::ProtocolError);
  MessageAssembler huge;
  huge.Append(std::string("\x01\x00\x40\x00", 4));  // 4 MiB + 1
  EXPECT_EQ(huge.Next(message), MessageAssembler::Status::ProtocolError);
  MessageAssembler cap;
  cap.Append(std::string("\x00\x00\x40\x00", 4));  // exactly 4 MiB: waits for the body
  EXPECT_EQ(cap.Next(message), MessageAssembler::Status::Incomplete);
}

}  // namespace
}  // namespace tessary
