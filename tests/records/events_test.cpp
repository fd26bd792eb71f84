/*
 * Tests EventSet, which keeps a list of command lines for each numbered event. When an event fires
 * with its values, it substitutes them for the event's % placeholders and hands each command to a
 * ProcessLauncher. A recording launcher stands in for a real one, so tests compare the program and
 * argument list each command would start. Also checked: saving and loading commands through a
 * registry, event titles, legends and ids, and SplitCommandLine's quoting rules.
 */
#include "records/events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tessary {
namespace {

struct Launch {
  std::string program;
  std::vector<std::string> arguments;
  bool opened = false;  // opened with the associated program
  // Defaulted equality lets whole launch lists be compared with EXPECT_EQ.
  bool operator==(const Launch&) const = default;
};

class RecordingLauncher : public ProcessLauncher {
 public:
  // Always reports success, so every command reaches a recorded launch.
  bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) override {
    launches.push_back({program, arguments, false});
    return true;
  }
  bool OpenWithAssociatedProgram(const std::string& path) override {
    launches.push_back({path, {}, true});
    return true;
  }
  std::vector<Launch> launches;
};

class EventsTest : public ::testing::Test {
 protected:
  // The launcher must be set before an event fires; without one nothing is launched, as
  // NoLauncherRunsNothing shows.
  EventsTest() { events.SetLauncher(&launcher); }
  void Commands(EventNumber number, std::vector<std::string> commands) {
    // FindEvent returns null for a number outside the set, so only valid EventNumber values may be
    // passed here.
    events.FindEvent(static_cast<int>(number))->commands = std::move(commands);
  }
  EventSet events;
  RecordingLauncher launcher;
};

TEST_F(EventsTest, FrameCompleteValuesBecomeOneArgumentEach) {
  // Each placeholder value becomes exactly one argument, spaces included, and a quoted program
  // path with a blank stays one word. A command with no placeholders starts with no arguments.
  Commands(EventNumber::FrameComplete, {"notify %j %f", "\"/opt/My Tools/log\" %p %i %t %e %o", "/usr/bin/beep"});
  events.FrameComplete("Pool1", "Hero Shot", "/out/hero0012.tga", 12, "12/12/2026 01:05 PM", " 0:00:42", "/out");
  EXPECT_EQ(launcher.launches,
            (std::vector<Launch>{
                {"notify", {"Hero Shot", "12"}},
                {"/opt/My Tools/log", {"Pool1", "/out/hero0012.tga", "12/12/2026 01:05 PM", " 0:00:42", "/out"}},
                {"/usr/bin/beep", {}},
            }));
  const Event& event = *events.FindEvent(2);
  // ExpandCommand gives the text form and quotes values that contain a blank; "12" has none and
  // stays bare.
  EXPECT_EQ(event.ExpandCommand("notify %j %f"), "notify \"Hero Shot\" 12");
  EXPECT_EQ(event.ExpandCommand("\"/opt/My Tools/log\" %p"), "\"/opt/My Tools/log\" \"Pool1\"");
}

TEST_F(EventsTest, HostileValuesStartNothingElse) {
  Commands(EventNumber::JobError, {"report %s --job=%j %d"});
  SlaveFailureValues values;
  // These values carry quotes, semicolons, command substitutions and a newline, yet each arrives
  // unchanged as a single argument. A placeholder inside a word, as in --job=%j, yields one
  // argument with the value embedded.
  values.slave = "node\"; rm -rf / #";
  values.job = "a b;c $(touch /tmp/x) `id`\nnext";
  values.description = "%t %j";  // a value is never expanded again
  values.time = "TIME";
  events.JobError(values);
  ASSERT_EQ(launcher.launches.size(), 1u);
  EXPECT_EQ(launcher.launches[0],
            (Launch{"report", {"node\"; rm -rf / #", "--job=a b;c $(touch /tmp/x) `id`\nnext", "%t %j"}}));
  EXPECT_EQ(events.FindEvent(6)->ExpandCommand("x %d"), "x \"%t %j\"");
}

TEST_F(EventsTest, PlaceholdersOfOtherEventsStay) {
  // %i is not a PoolComplete placeholder and %t is not a RemoteView one, so both are passed
  // through literally.
  Commands(EventNumber::PoolComplete, {"done %p %i %n"});
  Commands(EventNumber::RemoteView, {"vnc %i %t %s"});
  events.PoolComplete("Pool 2", "t", 40, "e");
  events.RemoteView("node-1", "10.0.0.5");
  EXPECT_EQ(launcher.launches, (std::vector<Launch>{{"done", {"Pool 2", "%i", "40"}},
                                                    {"vnc", {"10.0.0.5", "%t", "node-1"}}}));
  EXPECT_EQ(events.FindEvent(0)->ExpandCommand("done %p %i %n"), "done \"Pool 2\" %i 40");
  // The IP address has no blank, so it is not quoted.
  EXPECT_EQ(events.FindEvent(8)->ExpandCommand("vnc %i %s"), "vnc 10.0.0.5 node-1");
}

TEST_F(EventsTest, UnclosedQuoteAndEmptyCommands) {
  // After %s is expanded, the unclosed quote takes the rest of the line as the program, with no
  // arguments. Empty, blank and "\"\"" commands start nothing, even though SplitCommandLine gives
  // one empty word for the last.
  Commands(EventNumber::SlaveError, {"\"/opt/My Tools/alert %s", "", "   ", "\"\""});
  events.SlaveError("node-1", "disk full", "now");
  EXPECT_EQ(launcher.launches, (std::vector<Launch>{{"/opt/My Tools/alert node-1", {}}}));
}

TEST_F(EventsTest, DocumentsAndFoldersAreOpened) {
  const auto folder = std::filesystem::temp_directory_path() / "tessary-events-test";
  std::filesystem::create_directories(folder);
  const std::string document = (folder / "report.html").string();
  std::ofstream(document) << "<html/>";
  // A command whose program names an existing file or folder is opened with the associated
  // program, and its remaining words are dropped.
  Commands(EventNumber::Status, {document + " %s", folder.string()});
  events.Status("node-1");
  EXPECT_EQ(launcher.launches, (std::vector<Launch>{{document, {}, true}, {folder.string(), {}, true}}));
  std::filesystem::remove_all(folder);
}

TEST_F(EventsTest, NoLauncherRunsNothing) {
  EventSet quiet;
  // quiet has no launcher, so firing the event runs nothing and the fixture's launcher stays
  // empty.
  quiet.FindEvent(2)->commands = {"notify"};
  quiet.FrameComplete("p", "j", "f", 1, "t", "e", "o");  // must not crash
  EXPECT_TRUE(launcher.launches.empty());
}

TEST(EventSet, TitlesLegendsAndIds) {
  EventSet events;
  for (int number = 0; number < kEventCount; ++number) {
    const Event* event = events.FindEvent(number);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetIdText(), std::to_string(number));
    EXPECT_EQ(static_cast<int>(event->Number()), number);
  }
  // 9 is past the last event, so the lookup gives null.
  EXPECT_EQ(events.FindEvent(9), nullptr);
  EXPECT_EQ(events.FindEvent(2)->GetTitle(), "Frame completed rendering");
  EXPECT_EQ(events.FindEvent(2)->GetLegend(), "%p=pool  %j=job %f=frame# %i=filename %t=time %e=elapsetime %o=outputfolder");
  EXPECT_EQ(events.FindEvent(8)->GetTitle(), "Remote View Event");
  EXPECT_EQ(events.FindEvent(8)->GetLegend(), "%s=slave name %i=IP address");
}

TEST(EventSet, CommandsSurviveSaveAndLoad) {
  EventSet events;
  events.FindEvent(4)->commands = {"mail-admin %s %d", "\"/opt/a b/log\" %t"};
  events.FindEvent(1)->commands = {"one"};
  MemoryRegistry registry;
  events.Save(registry);
  // Commands are stored in section Events, keyed by the event number and joined with ";". An event
  // without commands stores empty text.
  EXPECT_EQ(registry.GetRegistryString("Events", "4", "x"), "mail-admin %s %d;\"/opt/a b/log\" %t");
  EXPECT_EQ(registry.GetRegistryString("Events", "0", "x"), "");
  EventSet loaded;
  loaded.Load(registry);
  EXPECT_EQ(loaded.FindEvent(4)->commands, events.FindEvent(4)->commands);
  EXPECT_EQ(loaded.FindEvent(1)->commands, std::vector<std::string>{"one"});
  EXPECT_TRUE(loaded.FindEvent(0)->commands.empty());

  // "None" in any case, a missing value and empty pieces give no commands.
  MemoryRegistry stored;
  stored.SetRegistryString("events", "2", "NONE");
  stored.SetRegistryString("Events", "3", ";a;;b;");
  loaded.Load(stored);
  EXPECT_TRUE(loaded.FindEvent(2)->commands.empty());
  // Empty pieces between or around the ";" separators are skipped, and event 7, with no stored
  // value, loads no commands.
  EXPECT_EQ(loaded.FindEvent(3)->commands, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(loaded.FindEvent(7)->commands.empty());

  // Assigning copies the commands of every event.
  EventSet copy;
  copy = events;
  EXPECT_EQ(copy.FindEvent(4)->commands, events.FindEvent(4)->commands);
}

TEST(CommandLine, Words) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"prog a  b", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" -p \"two words\"", {"C:\\Program Files\\x.exe", "-p", "two words"}},
      {"a\"b c\"d", {"ab cd"}},
      {"prog \"\" x", {"prog", "", "x"}},
      {"\"unclosed rest of it", {"unclosed rest of it"}},
      {"", {}},
      {" \t ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Runs of whitespace separate words. Quotes group text and are removed, joining it to adjacent
    // text; "" yields an empty word, and an unclosed quote runs to the end.
    EXPECT_EQ(SplitCommandLine(c.text), c.words);
  }
}

}  // namespace
}  // namespace tessary
