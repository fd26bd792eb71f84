/*
 * Exercises the options dialogs without user input: COptionsSheet over an Options value,
 * PlatformOptionsWidget for one platform's pool overrides, CPoolOptionsSheet over a pool, and the
 * main window's Options and Pool Options actions. QueuedPrompts answers file and folder requests
 * from queues filled before each call, and records messages, titles and start paths. Most tests
 * build a sheet on SampleOptions, change controls through its accessors, then accept or reject and
 * compare every field with ExpectSameOptions. Modal sheets opened by an action are answered from a
 * zero-delay timer that is set up before the trigger.
 */
#include "ui/options_sheet_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/headless_prompts.h"
#include "app/server.h"
#include "free_ports.h"
#include "support/string_table.h"
#include "ui/main_window.h"

namespace tessary {
namespace {

// Answers file and folder requests from queues (nothing once a queue is empty) and keeps every
// message and request.
class QueuedPrompts final : public UnattendedPrompts {
 public:
  // Returns the preselected button, so refusals and warnings are acknowledged without a choice.
  int MessageRequest(std::string_view text, int, int preselected) override {
    messages.emplace_back(text);
    return preselected;
  }
  // Keeps the title and start path of each request, so tests can check which request was made and
  // where it began.
  std::optional<std::string> OpenRequest(const FileRequest& request) override {
    openTitles.push_back(request.title);
    openStarts.push_back(request.startPath);
    return Next(files);
  }
  std::optional<std::string> DirRequest(std::string_view, std::string_view start) override {
    dirStarts.emplace_back(start);
    return Next(folders);
  }

  std::deque<std::optional<std::string>> files, folders;
  std::vector<std::string> messages, openTitles, openStarts, dirStarts;

 private:
  // Answers are used in order; a std::nullopt in the queue and an empty queue both act as a
  // cancelled request.
  static std::optional<std::string> Next(std::deque<std::optional<std::string>>& queue) {
    if (queue.empty()) return std::nullopt;
    std::optional<std::string> next = queue.front();
    queue.pop_front();
    return next;
  }
};

// Options where every field differs from its default, so that a field the sheet drops or mixes
// up with another shows.
Options SampleOptions() {
  Options options;
  options.unit = MeasurementUnit::Feet;
  options.statusUpdateTime = 7;
  options.timeUnits = 2;
  options.launchThrottle = 25;
  options.lowestAutoJoinVersion = "15.5";
  options.autoShutdownMessengers = false;
  options.portNumber = 50100;
  options.numberCrashesToBan = 4;
  options.banWhenCrash = false;
  // Each entry holds the slave, folder and scheme override flags, then the slave, folder and
  // scheme paths; the PC entry has no folder path.
  options.defaultPoolOptions[kPlatformPC] = {true, false, true, "C:/slave.exe", "", "C:/a.sch"};
  options.defaultPoolOptions[kPlatformMac] = {false, true, false, "", "/plugins", "/b.sch"};
  // Event 2 gets two commands, one with a quoted program path, and event 4 gets one.
  options.events.FindEvent(2)->commands = {"copy-frame %i %o", "\"/opt/notify me\" %j %f"};
  options.events.FindEvent(4)->commands = {"mail-admin %s %d"};
  return options;
}

// Compares field by field so a failure names the field; each event's commands are compared under a
// trace of its number.
void ExpectSameOptions(const Options& actual, const Options& expected) {
  EXPECT_EQ(actual.unit, expected.unit);
  EXPECT_EQ(actual.statusUpdateTime, expected.statusUpdateTime);
  EXPECT_EQ(actual.timeUnits, expected.timeUnits);
  EXPECT_EQ(actual.launchThrottle, expected.launchThrottle);
  EXPECT_EQ(actual.lowestAutoJoinVersion, expected.lowestAutoJoinVersion);
  EXPECT_EQ(actual.autoShutdownMessengers, expected.autoShutdownMessengers);
  EXPECT_EQ(actual.portNumber, expected.portNumber);
  EXPECT_EQ(actual.numberCrashesToBan, expected.numberCrashesToBan);
  EXPECT_EQ(actual.banWhenCrash, expected.banWhenCrash);
  EXPECT_EQ(actual.lowestAutoJoinRam, expected.lowestAutoJoinRam);
  EXPECT_EQ(actual.useLog, expected.useLog);
  EXPECT_EQ(actual.defaultPoolOptions, expected.defaultPoolOptions);
  for (int number = 0; number < kEventCount; ++number) {
    SCOPED_TRACE(number);
    EXPECT_EQ(actual.events.FindEvent(number)->commands, expected.events.FindEvent(number)->commands);
  }
}

TEST(OptionsSheetTest, ShowsTheOptionsOnItsPages) {
  MemoryRegistry registry;
  QueuedPrompts prompts;
  Options options = SampleOptions();
  COptionsSheet sheet(options, registry, prompts);

  EXPECT_EQ(sheet.windowTitle(), QString::fromStdString(Strings().Get(231)));
  QStringList titles;
  for (int page = 0; page < sheet.Pages()->count(); ++page) titles << sheet.Pages()->tabText(page);
  // The tab order is fixed; stored page indices, such as 5 for Folders, depend on it.
  EXPECT_EQ(titles, (QStringList{"Global", "Connection", "Errors", "Event Commands", "Default Pool Options", "Folders"}));

  EXPECT_EQ(sheet.StatusUpdateEdit()->value(), 7);
  // The time-unit buttons carry ids equal to the stored timeUnits value.
  EXPECT_EQ(sheet.TimeUnitButtons()->checkedId(), 2);
  EXPECT_EQ(sheet.UnitList()->currentText(), "Feet");
  EXPECT_EQ(sheet.LaunchThrottleEdit()->value(), 25);
  EXPECT_EQ(sheet.MinimumVersionEdit()->text(), "15.5");
  EXPECT_FALSE(sheet.ShutdownMessengersCheck()->isChecked());
  EXPECT_EQ(sheet.PortEdit()->value(), 50100);
  EXPECT_FALSE(sheet.BanCheck()->isChecked());
  EXPECT_EQ(sheet.CrashesEdit()->value(), 4);
  // The limit is greyed while banning is off, and follows the check box.
  EXPECT_FALSE(sheet.CrashesEdit()->isEnabled());
  sheet.BanCheck()->setChecked(true);
  EXPECT_TRUE(sheet.CrashesEdit()->isEnabled());
  EXPECT_TRUE(sheet.DefaultPoolPage(kPlatformPC)->SlaveCheck()->isChecked());
  EXPECT_FALSE(sheet.DefaultPoolPage(kPlatformPC)->FolderCheck()->isChecked());
  EXPECT_TRUE(sheet.DefaultPoolPage(kPlatformMac)->FolderCheck()->isChecked());
}

TEST(OptionsSheetTest, OkWritesEachEditedFieldAndNothingElse) {
  struct Case {
    const char* field;
    std::function<void(COptionsSheet&)> edit;
    std::function<void(Options&)> expect;
  };
  // Each case edits one control on a fresh sheet and sets the same single field in the expected
  // options, so any other field that moves is caught; unit index 4 is FeetAndInches and index 0 is
  // Centimeters.
  const Case cases[] = {
      {"nothing edited", [](COptionsSheet&) {}, [](Options&) {}},
      {"status update", [](COptionsSheet& s) { s.StatusUpdateEdit()->setValue(30); },
       [](Options& o) { o.statusUpdateTime = 30; }},
      {"time units", [](COptionsSheet& s) { s.TimeUnitButtons()->button(0)->setChecked(true); },
       [](Options& o) { o.timeUnits = 0; }},
      {"unit", [](COptionsSheet& s) { s.UnitList()->setCurrentIndex(4); },
       [](Options& o) { o.unit = MeasurementUnit::FeetAndInches; }},
      {"unit first item", [](COptionsSheet& s) { s.UnitList()->setCurrentIndex(0); },
       [](Options& o) { o.unit = MeasurementUnit::Centimeters; }},
      {"throttle", [](COptionsSheet& s) { s.LaunchThrottleEdit()->setValue(3); },
       [](Options& o) { o.launchThrottle = 3; }},
      {"version", [](COptionsSheet& s) { s.MinimumVersionEdit()->setText("17.1"); },
       [](Options& o) { o.lowestAutoJoinVersion = "17.1"; }},
      {"shutdown messengers", [](COptionsSheet& s) { s.ShutdownMessengersCheck()->setChecked(true); },
       [](Options& o) { o.autoShutdownMessengers = true; }},
      {"port", [](COptionsSheet& s) { s.PortEdit()->setValue(40000); }, [](Options& o) { o.portNumber = 40000; }},
      {"ban", [](COptionsSheet& s) { s.BanCheck()->setChecked(true); }, [](Options& o) { o.banWhenCrash = true; }},
      {"crashes", [](COptionsSheet& s) { s.CrashesEdit()->setValue(60); },
       [](Options& o) { o.numberCrashesToBan = 60; }},
      {"default pool override", [](COptionsSheet& s) { s.DefaultPoolPage(kPlatformMac)->SchemeCheck()->setChecked(true); },
       [](Options& o) { o.defaultPoolOptions[kPlatformMac].overrideScheme = true; }},
      // An override without a path means nothing and is turned off.
      {"override without path", [](COptionsSheet& s) { s.DefaultPoolPage(kPlatformPC)->FolderCheck()->setChecked(true); },
       [](Options&) {}},
  };
  // Each case gets its own registry, prompts and options, so nothing carries over between cases.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.field);
    MemoryRegistry registry;
    QueuedPrompts prompts;
    Options options = SampleOptions();
    COptionsSheet sheet(options, registry, prompts);
    test.edit(sheet);
    // accept() runs the sheet's OK path directly, without a modal loop.
    sheet.accept();
    Options expected = SampleOptions();
    test.expect(expected);
    ExpectSameOptions(options, expected);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
  }
}

TEST(OptionsSheetTest, RangesRefuseValuesOutsideThem) {
  MemoryRegistry registry;
  QueuedPrompts prompts;
  Options options = SampleOptions();
  COptionsSheet sheet(options, registry, prompts);
  const struct {
    QSpinBox* edit;
    int minimum, maximum;
  } ranges[] = {{sheet.StatusUpdateEdit(), 1, 60}, {sheet.CrashesEdit(), 1, 60}, {sheet.PortEdit(), 1, 65528}};
  for (const auto& range : ranges) {
    range.edit->setValue(range.minimum - 1);
    EXPECT_EQ(range.edit->value(), range.minimum);
    range.edit->setValue(range.maximum + 1);
    EXPECT_EQ(range.edit->value(), range.maximum);
  }
}

TEST(OptionsSheetTest, CancelLeavesTheOptionsAlone) {
  MemoryRegistry registry;
  QueuedPrompts prompts;
  Options options = SampleOptions();
  COptionsSheet sheet(options, registry, prompts);
  sheet.StatusUpdateEdit()->setValue(40);
  sheet.PortEdit()->setValue(41000);
  sheet.DefaultPoolPage(kPlatformMac)->SchemeCheck()->setChecked(true);
  // reject() is Cancel: none of the control changes above may reach options.
  sheet.reject();
  ExpectSameOptions(options, SampleOptions());
}

TEST(OptionsSheetTest, OpensOnTheRememberedPageAndRemembersTheLastOne) {
  const struct {
    int stored;
    int opened;
  } cases[] = {{3, 3}, {1, 1}, {5, 5}, {6, 0}, {-2, 0}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.stored);
    MemoryRegistry registry;
    registry.SetRegistryValue(kGeneralSection, kPreviousOptionsPageKey, test.stored);
    QueuedPrompts prompts;
    Options options;
    COptionsSheet sheet(options, registry, prompts);
    EXPECT_EQ(sheet.Pages()->currentIndex(), test.opened);
  }
  for (bool ok : {true, false}) {
    MemoryRegistry registry;
    QueuedPrompts prompts;
    Options options;
    COptionsSheet sheet(options, registry, prompts);
    sheet.Pages()->setCurrentIndex(2);
    // On OK and on Cancel alike, the page shown at closing, 2, is saved.
    ok ? sheet.accept() : sheet.reject();
    EXPECT_EQ(registry.GetRegistryValue<int>(kGeneralSection, kPreviousOptionsPageKey, -1), 2);
  }
}

// The rows the Event Commands page shows, the empty row for a new command included.
QStringList CommandRows(const COptionsSheet& sheet) {
  QStringList rows;
  for (int row = 0; row < sheet.CommandRows()->count(); ++row) rows << sheet.CommandRows()->item(row)->text();
  return rows;
}

// Finds the event by the title a default Options gives it, because the list is sorted by title and
// does not follow event numbers; the test fails if the title is absent.
void SelectEvent(COptionsSheet& sheet, EventNumber number) {
  const int item = sheet.EventList()->findText(
      QString::fromStdString(Options().events.FindEvent(static_cast<int>(number))->GetTitle()));
  ASSERT_GE(item, 0);
  sheet.EventList()->setCurrentIndex(item);
}

TEST(OptionsSheetTest, EventCommandsPageListsTheTitlesSortedAndShowsTheSelectedEvent) {
  MemoryRegistry registry;
  QueuedPrompts prompts;
  Options options = SampleOptions();
  COptionsSheet sheet(options, registry, prompts);

  QStringList titles;
  for (int item = 0; item < sheet.EventList()->count(); ++item) titles << sheet.EventList()->itemText(item);
  // The titles appear in alphabetical order.
  EXPECT_EQ(titles, (QStringList{"Frame completed rendering", "Job completed rendering", "Pool completed rendering",
                                 "Remote View Event", "Slave crashed during rendering",
                                 "Slave reported job related error during rendering",
                                 "Slave reported non-job related error during rendering", "Slave was banned from a job",
                                 "Status Event"}));

  // The first title is shown when the page opens: the frame-complete event.
  EXPECT_EQ(sheet.EventList()->currentIndex(), 0);
  // Each event has its own legend string; the first event's is string 238.
  EXPECT_EQ(sheet.EventLegend()->text().toStdString(), Strings().Get(238));
  // The trailing empty row is where a new command is typed.
  EXPECT_EQ(CommandRows(sheet), (QStringList{"copy-frame %i %o", "\"/opt/notify me\" %j %f", ""}));

  const struct {
    EventNumber number;
    int legend;
    QStringList rows;
  } cases[] = {
      {EventNumber::SlaveError, 242, {"mail-admin %s %d", ""}},
      {EventNumber::RemoteView, 259, {""}},
      {EventNumber::PoolComplete, 234, {""}},
      {EventNumber::FrameComplete, 238, {"copy-frame %i %o", "\"/opt/notify me\" %j %f", ""}},
  };
  // Choosing an event replaces both the rows and the legend; going back to FrameComplete shows its
  // commands unchanged.
  for (const auto& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.number));
    SelectEvent(sheet, test.number);
    EXPECT_EQ(sheet.EventLegend()->text().toStdString(), Strings().Get(test.legend));
    EXPECT_EQ(CommandRows(sheet), test.rows);
  }
}

TEST(OptionsSheetTest, EventCommandsPageEditsOneEventAndWritesTheSetOnOk) {
  struct Case {
    const char* what;
    std::function<void(COptionsSheet&)> edit;
    std::function<void(Options&)> expect;
  };
  // Rows are items of the sheet's list widget; setText acts like an in-place edit.
  auto rowOf = [](COptionsSheet& s, int row) { return s.CommandRows()->item(row); };
  const Case cases[] = {
      {"command typed into the empty row",
       [&](COptionsSheet& s) {
         SelectEvent(s, EventNumber::SlaveError);
         // Text in the empty row makes it a command and adds a new empty row, so the next command
         // goes into row 2.
         rowOf(s, 1)->setText("beep %t");
         EXPECT_EQ(CommandRows(s), (QStringList{"mail-admin %s %d", "beep %t", ""}));
         rowOf(s, 2)->setText("page-me %s");
       },
       [](Options& o) { o.events.FindEvent(4)->commands = {"mail-admin %s %d", "beep %t", "page-me %s"}; }},
      {"command edited",
       [&](COptionsSheet& s) { rowOf(s, 0)->setText("copy-frame %i \"%o\""); },
       [](Options& o) { o.events.FindEvent(2)->commands = {"copy-frame %i \"%o\"", "\"/opt/notify me\" %j %f"}; }},
      {"row emptied",
       [&](COptionsSheet& s) { rowOf(s, 0)->setText(""); },
       [](Options& o) { o.events.FindEvent(2)->commands = {"\"/opt/notify me\" %j %f"}; }},
      {"event without commands given one, then another event shown",
       [&](COptionsSheet& s) {
         // Status has no commands; its typed row must survive a switch to another event and back.
         SelectEvent(s, EventNumber::Status);
         rowOf(s, 0)->setText("status %s");
         SelectEvent(s, EventNumber::JobComplete);
         EXPECT_EQ(CommandRows(s), QStringList{""});
         SelectEvent(s, EventNumber::Status);
         EXPECT_EQ(CommandRows(s), (QStringList{"status %s", ""}));
       },
       [](Options& o) { o.events.FindEvent(7)->commands = {"status %s"}; }},
      {"edits of two events, the last still shown at OK",
       [&](COptionsSheet& s) {
         // Row 1 of the first event is changed, then SlaveBanned is shown and edited, and both are
         // written on OK.
         rowOf(s, 1)->setText("\"/opt/notify me\" %p");
         SelectEvent(s, EventNumber::SlaveBanned);
         rowOf(s, 0)->setText("ban-report %s %j");
       },
       [](Options& o) {
         o.events.FindEvent(2)->commands = {"copy-frame %i %o", "\"/opt/notify me\" %p"};
         o.events.FindEvent(5)->commands = {"ban-report %s %j"};
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    MemoryRegistry registry;
    QueuedPrompts prompts;
    Options options = SampleOptions();
    COptionsSheet sheet(options, registry, prompts);
    test.edit(sheet);
    // Nothing reaches the options before OK.
    ExpectSameOptions(options, SampleOptions());
    sheet.accept();
    Options expected = SampleOptions();
    test.expect(expected);
    ExpectSameOptions(options, expected);
    // None of these edits holds a semicolon, so no message is shown.
    EXPECT_TRUE(prompts.messages.empty());
  }
}

TEST(OptionsSheetTest, EventCommandsPageRefusesASemicolonAndCancelKeepsTheCommands) {
  MemoryRegistry registry;
  QueuedPrompts prompts;
  Options options = SampleOptions();
  COptionsSheet sheet(options, registry, prompts);
  SelectEvent(sheet, EventNumber::SlaveError);

  // Kept joined by ";", such a row would come back as two commands: it gets its text back.
  sheet.CommandRows()->item(0)->setText("mail-admin %s; rm -rf /");
  // The refused edit is undone: row 0 gets its earlier command back.
  EXPECT_EQ(CommandRows(sheet), (QStringList{"mail-admin %s %d", ""}));
  sheet.CommandRows()->item(1)->setText("a;b");
  // A refusal in the empty row leaves it empty, and no row is added.
  EXPECT_EQ(CommandRows(sheet), (QStringList{"mail-admin %s %d", ""}));
  ASSERT_EQ(prompts.messages.size(), 2u);
  // Two refusals give two messages, the first being string 7265.
  EXPECT_EQ(prompts.messages[0], Strings().Get(7265));
  // A refused row can still be edited into a command that is kept.
  sheet.CommandRows()->item(0)->setText("mail-admin %d");
  EXPECT_EQ(CommandRows(sheet), (QStringList{"mail-admin %d", ""}));

  // Edits of two events, one of them an emptied row, must all be dropped by reject.
  sheet.CommandRows()->item(1)->setText("extra");
  SelectEvent(sheet, EventNumber::FrameComplete);
  sheet.CommandRows()->item(0)->setText("");
  sheet.reject();
  ExpectSameOptions(options, SampleOptions());
}

TEST(OptionsSheetTest, EventCommandBrowsePutsTheProgramIntoTheRow) {
  const struct {
    const char* what;
    int current;  // -1: no current row
    std::optional<std::string> chosen;
    std::string start;
    QStringList rows;
  } cases[] = {
      {"into the empty row", -1, "/opt/bin/notify", "", {"mail-admin %s %d", "/opt/bin/notify", ""}},
      {"a blank quotes it", 1, "/opt/my tools/notify", "", {"mail-admin %s %d", "\"/opt/my tools/notify\"", ""}},
      {"over a command", 0, "/bin/mail", "mail-admin %s %d", {"/bin/mail", ""}},
      {"cancelled", 0, std::nullopt, "mail-admin %s %d", {"mail-admin %s %d", ""}},
  };
  // Each case queues one answer to the open request: a path, or nullopt for Cancel.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    MemoryRegistry registry;
    QueuedPrompts prompts;
    prompts.files.push_back(test.chosen);
    Options options = SampleOptions();
    COptionsSheet sheet(options, registry, prompts);
    SelectEvent(sheet, EventNumber::SlaveError);
    // With a current row, the chosen program replaces that row's whole text; with none, it goes
    // into the empty row and a new empty row follows; a path holding a blank is wrapped in quotes.
    if (test.current >= 0) sheet.CommandRows()->setCurrentRow(test.current);
    sheet.BrowseCommand();
    ASSERT_EQ(prompts.openStarts.size(), 1u);
    // The request starts from the current row's text, which is empty for the empty row.
    EXPECT_EQ(prompts.openStarts[0], test.start);
    EXPECT_EQ(CommandRows(sheet), test.rows);
    sheet.accept();
    Options expected = SampleOptions();
    QStringList rows = test.rows;
    // The expected commands are the shown rows without the empty one.
    rows.removeAll("");
    expected.events.FindEvent(4)->commands.clear();
    for (const QString& row : rows) expected.events.FindEvent(4)->commands.push_back(row.toStdString());
    ExpectSameOptions(options, expected);
  }
}

// The rows the Folders page shows, the empty row for a new folder included.
QStringList FolderRows(const COptionsSheet& sheet) {
  QStringList rows;
  for (int row = 0; row < sheet.FolderRows()->count(); ++row) rows << sheet.FolderRows()->item(row)->text();
  return rows;
}

TEST(OptionsSheetTest, FoldersPageEditsEachCategoryAndWritesThemOnOk) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    MemoryRegistry registry;
    registry.SetRegistryString(kSearchFoldersSection, "Image Folders", "/img/a;/img/b");
    registry.SetRegistryString(kSearchFoldersSection, "Model Folders", "/mdl");
    QueuedPrompts prompts;
    Options options;
    COptionsSheet sheet(options, registry, prompts);
    // Actions is the category shown first; nothing is stored for it, so only the empty row
    // appears.
    ASSERT_EQ(sheet.FolderCategoryList()->currentText(), "Actions");
    EXPECT_EQ(FolderRows(sheet), QStringList{""});

    sheet.FolderCategoryList()->setCurrentText("Images");
    EXPECT_EQ(FolderRows(sheet), (QStringList{"/img/a", "/img/b", ""}));
    // The first row emptied, a new folder typed into the empty row: a further empty row follows.
    sheet.FolderRows()->item(0)->setText("");
    sheet.FolderRows()->item(2)->setText("/img/c");
    EXPECT_EQ(FolderRows(sheet), (QStringList{"", "/img/b", "/img/c", ""}));

    // Kept joined by ";", a folder holding one would come back as two: it gets its text back.
    sheet.FolderRows()->item(1)->setText("/mnt/a;b");
    EXPECT_EQ(FolderRows(sheet), (QStringList{"", "/img/b", "/img/c", ""}));
    // One message only, string 7267, for the refusal.
    EXPECT_EQ(prompts.messages, std::vector<std::string>{Strings().Get(7267)});

    // Another category and back: the edits were kept.
    sheet.FolderCategoryList()->setCurrentText("Models");
    EXPECT_EQ(FolderRows(sheet), (QStringList{"/mdl", ""}));
    sheet.FolderRows()->item(0)->setText("/models");
    // Back on Images, the emptied row has gone and the refused text was not kept.
    sheet.FolderCategoryList()->setCurrentText("Images");
    EXPECT_EQ(FolderRows(sheet), (QStringList{"/img/b", "/img/c", ""}));
    sheet.FolderCategoryList()->setCurrentText("Models");

    ok ? sheet.accept() : sheet.reject();
    // Each category is stored as its folders joined by ';'; on Cancel the registry keeps its first
    // values.
    EXPECT_EQ(registry.GetRegistryString(kSearchFoldersSection, "Image Folders", ""),
              ok ? "/img/b;/img/c" : "/img/a;/img/b");
    // The category still shown is stored too.
    EXPECT_EQ(registry.GetRegistryString(kSearchFoldersSection, "Model Folders", ""), ok ? "/models" : "/mdl");
  }
}

class PlatformOptionsWidgetTest : public ::testing::Test {
 protected:
  std::string WriteFile(const char* name, const std::string& bytes) {
    const std::string path = folder.filePath(QString::fromLatin1(name)).toStdString();
    // Binary mode writes the bytes exactly as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  QTemporaryDir folder;
  MemoryRegistry registry;
  QueuedPrompts prompts;
};

TEST_F(PlatformOptionsWidgetTest, SlaveProgramIsAskedForAgainUntilOneIsASlave) {
  // The explicit length of 20 keeps the bytes after the embedded zero byte, which a plain literal
  // conversion would cut off.
  const std::string other = WriteFile("other.exe", std::string("MZ\x90\0 plain program", 20));
  const std::string text = WriteFile("text.exe", "a text file with a program's name");
  const std::string slave = WriteFile("slave.exe", std::string("MZ\x90\0 dont localize", 20));
  // {} gives default platform options: no overrides and no paths.
  PlatformOptionsWidget widget({}, registry, prompts);
  // Three answers: the first two are refused with one message each and the request is made again,
  // until the third is accepted.
  prompts.files = {other, text, slave};
  widget.BrowseSlave();
  EXPECT_EQ(prompts.messages, (std::vector<std::string>{Strings().Format(181, other), Strings().Format(181, text)}));
  // Every repeated request has the same title.
  EXPECT_EQ(prompts.openTitles,
            (std::vector<std::string>{Strings().Get(108), Strings().Get(108), Strings().Get(108)}));
  EXPECT_TRUE(widget.SlaveCheck()->isChecked());
  EXPECT_EQ(widget.Value().slavePath, slave);

  // A cancelled request changes nothing.
  widget.SlaveCheck()->setChecked(false);
  widget.BrowseSlave();
  EXPECT_FALSE(widget.SlaveCheck()->isChecked());
  EXPECT_EQ(widget.Value().slavePath, slave);
}

TEST_F(PlatformOptionsWidgetTest, FolderStartsAtTheLastOneAndIsRemembered) {
  registry.SetRegistryString("Files", kLastPluginFolderKey, "/last");
  PlatformOptionsWidget widget({}, registry, prompts);
  // The second answer is a cancel.
  prompts.folders = {"/chosen", std::nullopt};
  widget.BrowseFolder();
  EXPECT_EQ(registry.GetRegistryString("Files", kLastPluginFolderKey, ""), "/chosen");
  EXPECT_TRUE(widget.FolderCheck()->isChecked());
  EXPECT_EQ(widget.Value().folderPath, "/chosen");
  // With a folder of its own the request starts there.
  widget.BrowseFolder();
  // The first request starts at the folder stored in the registry, the second at the widget's own
  // folder.
  EXPECT_EQ(prompts.dirStarts, (std::vector<std::string>{"/last", "/chosen"}));
  EXPECT_EQ(widget.Value().folderPath, "/chosen");
}

TEST_F(PlatformOptionsWidgetTest, SchemeChosenTurnsItsOverrideOn) {
  PlatformOptionsWidget widget({}, registry, prompts);
  prompts.files = {"/s/render.sch"};
  widget.BrowseScheme();
  EXPECT_EQ(prompts.openTitles, std::vector<std::string>{Strings().Get(125)});
  const PlatformPoolOptions value = widget.Value();
  // Choosing a scheme turns on only the scheme override; the slave override stays off.
  EXPECT_TRUE(value.overrideScheme);
  EXPECT_EQ(value.schemePath, "/s/render.sch");
  EXPECT_FALSE(value.overrideSlave);
}

class PoolOptionsSheetTest : public ::testing::Test {
 protected:
  // Declaration order puts folder and log before prompts and server, so both exist when those are
  // built.
  PoolOptionsSheetTest() : prompts(log), server(registry, prompts, folder.path(), folder.filePath("tmp")) {}

  QTemporaryDir folder;
  std::ostringstream log;
  HeadlessPrompts prompts;
  QueuedPrompts sheetPrompts;
  MemoryRegistry registry;
  Server server;
};

TEST_F(PoolOptionsSheetTest, OkPutsTheEditedPagesIntoThePool) {
  CPoolDoc& pool = server.Pools().New();
  PoolOptions start;
  // Mac starts with a slave path but no override flag, so ticking its check is enough; the
  // modified flag is cleared so the test can see the sheet set it.
  start[kPlatformMac] = {false, false, false, "/mac/slave", "", ""};
  pool.SetOverrides(start);
  pool.SetModifiedFlag(false);

  CPoolOptionsSheet sheet(pool, registry, sheetPrompts);
  // Tab indices equal the platform constants, so kPlatformPC and kPlatformMac address both the tab
  // and the page.
  EXPECT_EQ(sheet.Pages()->tabText(kPlatformPC), QString::fromStdString(Strings().Get(264)));
  EXPECT_EQ(sheet.Pages()->tabText(kPlatformMac), QString::fromStdString(Strings().Get(265)));
  sheet.Page(kPlatformMac)->SlaveCheck()->setChecked(true);
  sheet.Page(kPlatformPC)->SchemeCheck()->setChecked(true);  // no path: turned off again
  sheet.Pages()->setCurrentIndex(kPlatformMac);
  sheet.accept();

  PoolOptions expected = start;
  expected[kPlatformMac].overrideSlave = true;
  EXPECT_EQ(pool.Overrides(), expected);
  EXPECT_TRUE(pool.IsModified());
  // The page shown at OK is stored under its own key, apart from the options sheet's.
  EXPECT_EQ(registry.GetRegistryValue<int>(kGeneralSection, kPreviousPoolPageKey, -1), kPlatformMac);
}

TEST_F(PoolOptionsSheetTest, UnchangedOrCancelledSheetLeavesThePoolUnmodified) {
  CPoolDoc& pool = server.Pools().New();
  pool.SetModifiedFlag(false);
  {
    CPoolOptionsSheet sheet(pool, registry, sheetPrompts);
    // OK without edits counts as no change to the pool.
    sheet.accept();
  }
  EXPECT_FALSE(pool.IsModified());
  {
    registry.SetRegistryValue(kGeneralSection, kPreviousPoolPageKey, kPlatformMac);
    CPoolOptionsSheet sheet(pool, registry, sheetPrompts);
    EXPECT_EQ(sheet.Pages()->currentIndex(), kPlatformMac);
    // A ticked box and a folder chosen through Browse are both dropped by reject.
    sheet.Page(kPlatformMac)->FolderCheck()->setChecked(true);
    sheetPrompts.folders = {"/f"};
    sheet.Page(kPlatformMac)->BrowseFolder();
    sheet.reject();
  }
  EXPECT_FALSE(pool.IsModified());
  // The overrides stay equal to a default-built PoolOptions.
  EXPECT_EQ(pool.Overrides(), PoolOptions{});
}

// Runs `answer` on the sheet that the next modal loop shows.
template <typename Sheet>
void AnswerNextSheet(std::function<void(Sheet&)> answer) {
  // The zero-delay timer fires once the modal loop started by the next trigger is running, so
  // activeModalWidget is the sheet; this must be called before the action is triggered.
  QTimer::singleShot(0, [answer] {
    auto* sheet = qobject_cast<Sheet*>(QApplication::activeModalWidget());
    ASSERT_NE(sheet, nullptr);
    answer(*sheet);
  });
}

class OptionsCommandTest : public ::testing::Test {
 protected:
  OptionsCommandTest() : prompts(log), server(registry, prompts, folder.path(), folder.filePath("tmp")) {
    // OpenOnFreePorts returns 0 when no base could be started, leaving `started` false.
    started = OpenOnFreePorts([&](int first) { return server.Start(first); }) != 0;
  }

  QTemporaryDir folder;
  std::ostringstream log;
  HeadlessPrompts prompts;
  MemoryRegistry registry;
  Server server;
  bool started = false;
};

TEST_F(OptionsCommandTest, OkChangesTheServersOptionsAndSavesThem) {
  ASSERT_TRUE(started);
  CMainFrame window(server, registry, prompts);
  // The action is found by object name, not by menu text.
  QAction* options = window.findChild<QAction*>("options");
  ASSERT_NE(options, nullptr);
  AnswerNextSheet<COptionsSheet>([](COptionsSheet& sheet) {
    sheet.StatusUpdateEdit()->setValue(12);
    sheet.TimeUnitButtons()->button(0)->setChecked(true);
    sheet.accept();
  });
  // The queued answer runs inside the modal loop that trigger() starts, so the checks below see
  // the sheet already closed.
  options->trigger();
  EXPECT_EQ(server.GetOptions().statusUpdateTime, 12);
  EXPECT_EQ(server.GetOptions().timeUnits, 0);
  // Accepted options are also written to the registry under Global.
  EXPECT_EQ(registry.GetRegistryValue<int>("Global", "Status Update Time", 0), 12);

  AnswerNextSheet<COptionsSheet>([](COptionsSheet& sheet) {
    sheet.StatusUpdateEdit()->setValue(50);
    sheet.reject();
  });
  options->trigger();
  // The rejected value 50 never reaches the server.
  EXPECT_EQ(server.GetOptions().statusUpdateTime, 12);
}

TEST_F(OptionsCommandTest, PoolOptionsEntryOfTheEditMenuEditsTheActivePool) {
  CMainFrame window(server, registry, prompts);
  CPoolDoc& pool = server.Pools().New();
  window.ShowPools();
  ASSERT_EQ(window.ActivePool(), &pool);
  QAction* poolOptions = window.findChild<QAction*>("poolOptions");
  ASSERT_NE(poolOptions, nullptr);
  PoolOptions withPath;
  // A scheme path is set first, since an override without a path is turned off on OK.
  withPath[kPlatformPC].schemePath = "/x.sch";
  pool.SetOverrides(withPath);
  pool.SetModifiedFlag(false);
  AnswerNextSheet<CPoolOptionsSheet>([](CPoolOptionsSheet& sheet) {
    sheet.Page(kPlatformPC)->SchemeCheck()->setChecked(true);
    sheet.accept();
  });
  poolOptions->trigger();
  // Accepting through the Edit menu entry sets the override on the active pool and marks it
  // modified.
  EXPECT_TRUE(pool.Overrides()[kPlatformPC].overrideScheme);
  EXPECT_TRUE(pool.IsModified());
}

}  // namespace
}  // namespace tessary
