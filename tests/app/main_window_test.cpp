/*
 * Drives CMainFrame over a real Server and an in-memory registry. ScriptedPrompts records every
 * message and save request and answers from fields the test sets, while HeadlessPrompts writes its
 * questions to a log stream. The fixture builds the server on a temporary folder, switches time
 * units to SMPTE and starts the server on free ports, and each test asserts `started` first. The
 * tests cover closing with a modified pool, placement and bars carried over to the next window,
 * the recent-file list, job-view commands through the Edit and Job menus, the status bar after a
 * server tick, data export and help topics.
 */
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QToolBar>
#include <map>
#include <sstream>

#include "app/headless_prompts.h"
#include "app/server.h"
#include "farm/job.h"
#include "free_ports.h"
#include "support/string_table.h"
#include "support/time_text.h"
#include "support/window_placement.h"
#include "ui/job_view.h"

namespace tessary {
namespace {

// Answers the window's questions from a script and keeps every message it was shown.
class ScriptedPrompts final : public UnattendedPrompts {
 public:
  // Returns the preselected answer, so each question is answered as the window's default would be.
  int MessageRequest(std::string_view text, int, int preselected) override {
    messages.emplace_back(text);
    return preselected;
  }
  // Returns whatever savePath holds; while it is unset, the request acts as cancelled.
  std::optional<std::string> SaveRequest(const FileRequest& request) override {
    saveRequests.push_back(request);
    return savePath;
  }

  std::vector<std::string> messages;
  std::vector<FileRequest> saveRequests;
  std::optional<std::string> savePath;
};

class MainWindowTest : public ::testing::Test {
 protected:
  // The initialiser list relies on declaration order: folder and log are declared above prompts
  // and server, so the path and the stream exist when those are built.
  MainWindowTest()
      : prompts(log), server(registry, prompts, folder.path(), folder.filePath(QStringLiteral("tmp"))) {
    // Frame ranges in SMPTE rather than the default, so that a job view shows it was told.
    registry.SetRegistryValue("Global", "Time Units", kTimeUnitsSmpte);
    // OpenOnFreePorts hands candidate bases to Server::Start and returns 0 when none worked, so
    // `started` is false only if the server could not listen.
    started = OpenOnFreePorts([&](int first) { return server.Start(first); }) != 0;
  }

  // A pool file saved in the test folder, not left open.
  std::string MakePoolFile(const std::string& name) {
    const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
    CPoolDoc& pool = server.Pools().New();
    EXPECT_TRUE(pool.Save(path));
    // Closing after the save means a later OpenPoolFile of this path has to read it from disk.
    server.Pools().Close(pool);
    return path;
  }

  static void Close(CMainFrame& window) {
    QCloseEvent close;
    // The event is sent directly instead of calling close(), so the test can read whether the
    // window accepted it.
    QCoreApplication::sendEvent(&window, &close);
    ASSERT_TRUE(close.isAccepted());
  }

  // Matches the exact text, ampersand included, and skips hidden actions; returns nullptr when
  // nothing matches.
  static QAction* Action(const CMainFrame& window, const QString& text) {
    for (QAction* action : window.findChildren<QAction*>()) {
      if (action->text() == text && action->isVisible()) return action;
    }
    return nullptr;
  }

  QTemporaryDir folder;
  std::ostringstream log;
  HeadlessPrompts prompts;
  ScriptedPrompts windowPrompts;
  MemoryRegistry registry;
  Server server;
  bool started = false;
};

TEST_F(MainWindowTest, PoolsGetWindowsAndAModifiedPoolIsNotClosedUnasked) {
  ASSERT_TRUE(started);
  CPoolDoc& restored = server.Pools().New();  // open before the window, as a restored pool is
  CMainFrame window(server, registry, prompts);
  window.ShowPools();
  ASSERT_EQ(window.ActivePool(), &restored);

  // A modified pool: the save question is answered "yes", the headless file request is
  // cancelled, so the pool stays open and the window refuses to close.
  restored.SetModified();
  QCloseEvent close;
  QCoreApplication::sendEvent(&window, &close);
  EXPECT_FALSE(close.isAccepted());
  EXPECT_NE(log.str().find("Save changes to Pool1?"), std::string::npos) << log.str();
  // The pool is still open after the refused close.
  EXPECT_EQ(server.Pools().Pools().size(), 1u);
  EXPECT_FALSE(registry.Read("General", "Window Position")) << "a cancelled close saves nothing";

  // With the modified flag cleared nothing is asked, so this close goes through.
  restored.SetModifiedFlag(false);
  QCloseEvent again;
  QCoreApplication::sendEvent(&window, &again);
  EXPECT_TRUE(again.isAccepted());
}

TEST_F(MainWindowTest, PlacementWorkbookModeAndBarsAreFoundAgainByTheNextWindow) {
  ASSERT_TRUE(started);
  {
    CMainFrame first(server, registry, windowPrompts);
    EXPECT_TRUE(first.WorkbookMode()) << "workbook mode is on until the registry says otherwise";
    // A known 640x480 size at 60,40, so the next window can be checked against it.
    first.setGeometry(60, 40, 640, 480);
    first.show();
    first.SetWorkbookMode(false);
    // Hides the toolbar through its view action, so the stored window state must record it as
    // hidden.
    first.findChild<QToolBar*>()->toggleViewAction()->trigger();
    Action(first, "&Status Bar")->trigger();
    Close(first);
  }
  // The placement is one string under General/Window Position; ParseWindowPlacement yields nothing
  // for text it cannot read.
  const std::optional<WindowPlacement> stored =
      ParseWindowPlacement(registry.GetRegistryString("General", "Window Position", ""));
  ASSERT_TRUE(stored);
  // A normal, not maximised, window stores no flags.
  EXPECT_EQ(stored->flags, 0u);
  EXPECT_EQ(stored->showCommand, WindowPlacement::kShowNormal);
  EXPECT_EQ(registry.GetRegistryString("General", "Workbook Mode", ""), "0");
  EXPECT_FALSE(registry.GetRegistryString("Toolbars", "Window State", "").empty());

  CMainFrame second(server, registry, windowPrompts);
  second.RestorePlacementAndShow();
  EXPECT_FALSE(second.isMaximized());
  // The stored values are edges, so width is right minus left and height is bottom minus top: with
  // 640x480 saved, right - left is 640.
  EXPECT_EQ(second.geometry(),
            QRect(stored->left, stored->top, stored->right - stored->left, stored->bottom - stored->top));
  EXPECT_EQ(second.geometry().size(), QSize(640, 480));
  EXPECT_FALSE(second.WorkbookMode());
  EXPECT_TRUE(second.findChild<QToolBar*>()->isHidden());
  EXPECT_FALSE(Action(second, "&Status Bar")->isChecked());
  Close(second);
}

TEST_F(MainWindowTest, AMaximisedWindowIsStoredAndOpensMaximised) {
  ASSERT_TRUE(started);
  {
    CMainFrame first(server, registry, windowPrompts);
    // Closed while maximised, so the restore-to-maximised flag is stored and
    // RestorePlacementAndShow turns it back into a maximised window.
    first.showMaximized();
    Close(first);
  }
  const std::optional<WindowPlacement> stored =
      ParseWindowPlacement(registry.GetRegistryString("General", "Window Position", ""));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->flags, WindowPlacement::kFlagRestoreToMaximized);
  CMainFrame second(server, registry, windowPrompts);
  second.RestorePlacementAndShow();
  EXPECT_TRUE(second.isMaximized());
}

TEST_F(MainWindowTest, WithoutAUsablePlacementTheWindowOpensMaximised) {
  ASSERT_TRUE(started);
  // Four unusable inputs: no value at all, text that does not parse, and two comma lists the
  // window does not accept; each must fall back to maximised.
  for (const char* text : {"", "garbage", "0,1,-1,-1,-1,-1,10,10,600", "0,1,-1,-1,-1,-1,50,50,50,400"}) {
    // The empty entry is not written, so the first window finds no value at all; each later entry
    // overwrites the one before.
    if (*text != '\0') registry.SetRegistryString("General", "Window Position", text);
    CMainFrame window(server, registry, windowPrompts);
    window.RestorePlacementAndShow();
    EXPECT_TRUE(window.isMaximized()) << '"' << text << '"';
  }
}

TEST_F(MainWindowTest, RecentFilesNewestFirstCappedAtFiveAndKeptInTheRegistry) {
  ASSERT_TRUE(started);
  std::vector<std::string> paths;
  // Six files for a list capped at five, so the oldest has to drop off.
  for (int n = 1; n <= 6; ++n) paths.push_back(MakePoolFile("pool" + std::to_string(n) + ".rpl"));
  CMainFrame window(server, registry, windowPrompts);
  for (const std::string& path : paths) ASSERT_NE(window.OpenPoolFile(path), nullptr) << path;

  // Opened as pool1 to pool6, so newest first runs from paths[5] down to paths[1] and paths[0] has
  // fallen out.
  const std::vector<std::string> newestFirst = {paths[5], paths[4], paths[3], paths[2], paths[1]};
  EXPECT_EQ(window.RecentFiles().Entries(), newestFirst);
  // Registry keys run from File1 for the newest to File5 for the oldest kept.
  EXPECT_EQ(registry.GetRegistryString("Recent File List", "File1", ""), paths[5]);
  EXPECT_EQ(registry.GetRegistryString("Recent File List", "File5", ""), paths[1]);
  for (std::size_t index = 0; index < newestFirst.size(); ++index) {
    // MenuText builds each label from the zero-based index and the path; every label must be a
    // visible action.
    EXPECT_NE(Action(window, QString::fromStdString(RecentFileList::MenuText(index, newestFirst[index]))),
              nullptr)
        << index;
  }

  // Opening an entry again brings its pool forward, without a second copy, and moves it up.
  const std::size_t poolsOpen = server.Pools().Pools().size();
  // Index 3 of the newest-first list is paths[2]: paths[5], paths[4], paths[3], then paths[2].
  Action(window, QString::fromStdString(RecentFileList::MenuText(3, paths[2])))->trigger();
  // Same number of pools: the pool already open is brought forward, not loaded again.
  EXPECT_EQ(server.Pools().Pools().size(), poolsOpen);
  EXPECT_EQ(window.ActivePool()->PathName(), paths[2]);
  EXPECT_EQ(window.RecentFiles().Entries().front(), paths[2]);

  // A fresh window reads the list back from the registry.
  CMainFrame next(server, registry, windowPrompts);
  EXPECT_EQ(next.RecentFiles().Entries(), window.RecentFiles().Entries());
}

TEST_F(MainWindowTest, ARecentFileThatIsGoneIsReportedAndLeavesTheList) {
  ASSERT_TRUE(started);
  const std::string kept = MakePoolFile("kept.rpl");
  const std::string gone = MakePoolFile("gone.rpl");
  // Written with text that is not a pool, so the file exists but does not load.
  const std::string broken = folder.filePath(QStringLiteral("broken.rpl")).toStdString();
  {
    QFile file(QString::fromStdString(broken));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a pool\n");
  }
  registry.SetRegistryString("Recent File List", "File1", gone);
  registry.SetRegistryString("Recent File List", "File2", broken);
  registry.SetRegistryString("Recent File List", "File3", kept);
  // Removed after being listed, so the first entry names a missing file.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(gone)));

  CMainFrame window(server, registry, windowPrompts);
  window.OpenRecentFile(0);
  // Exactly one message: string 7181 formatted with the missing path.
  EXPECT_EQ(windowPrompts.messages, std::vector<std::string>{Strings().Format(7181, gone)});
  // The missing entry is dropped and the rest move up: broken becomes File1 and kept File2, and
  // File3 reads back empty rather than the default.
  EXPECT_EQ(window.RecentFiles().Entries(), (std::vector<std::string>{broken, kept}));
  EXPECT_EQ(registry.GetRegistryString("Recent File List", "File1", ""), broken);
  EXPECT_EQ(registry.GetRegistryString("Recent File List", "File3", "?"), "");

  // A file that is there but no pool: the pool's own message, and it leaves the list too.
  window.OpenRecentFile(0);
  EXPECT_EQ(window.RecentFiles().Entries(), std::vector<std::string>{kept});
  // The failed load leaves no active pool.
  EXPECT_EQ(window.ActivePool(), nullptr);
}

TEST_F(MainWindowTest, JobViewsShowFrameRangesInTheTimeUnitsOfTheOptions) {
  ASSERT_TRUE(started);
  CPoolDoc& pool = server.Pools().New();
  std::unique_ptr<Job> job = pool.MakeJob();
  NewOutputSettings& output = job->OutputSettings();
  output.SetRangeType(FrameRangeType::FrameRange);
  // A 0 to 45 frame range; FrameToTime returns an optional, dereferenced here.
  output.SetEnd(*FrameToTime(45, output.Fps()));
  output.SetStart(*FrameToTime(0, output.Fps()));
  output.SetStep(1);
  pool.AddNewJob(std::move(job));
  CMainFrame window(server, registry, windowPrompts);
  window.ShowPools();
  ASSERT_NE(window.ActiveJobView(), nullptr);

  const JobTreeModel& model = window.ActiveJobView()->Model();
  // Column 8 of the first row is read as shown text; it must contain the SMPTE form of the end
  // time.
  const std::string shown = model.data(model.index(0, 8)).toString().toStdString();
  const std::string smpte = TimeToString(output.End(), output.Fps(), kTimeUnitsSmpte);
  // Without this check, the same text in SMPTE and in frames would make the search below prove
  // nothing about the units used.
  ASSERT_NE(smpte, TimeToString(output.End(), output.Fps(), kTimeUnitsFrames));
  EXPECT_NE(shown.find(smpte), std::string::npos) << shown;
}

// The Edit and Job menus act on the active pool window's job view and follow its selection.
TEST_F(MainWindowTest, EditAndJobMenusRunTheActiveViewsCommands) {
  ASSERT_TRUE(started);
  CMainFrame window(server, registry, windowPrompts);
  // aboutToShow is emitted by hand so the menu updates its enabled states as when it opens;
  // separators are dropped and entries are keyed by text.
  auto entries = [](QMenu* menu) {
    emit menu->aboutToShow();
    std::map<QString, QAction*> byText;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) byText[action->text()] = action;
    }
    return byText;
  };
  // With no pool window yet, every Edit and Job entry is disabled.
  for (const auto& [text, action] : entries(window.EditMenu())) EXPECT_FALSE(action->isEnabled()) << text.toStdString();
  for (const auto& [text, action] : entries(window.JobMenu())) EXPECT_FALSE(action->isEnabled()) << text.toStdString();

  CPoolDoc& pool = server.Pools().New();
  pool.AddNewJob(pool.MakeJob()).SetName("Shot");
  window.ShowPools();
  CJobView& view = *window.ActiveJobView();
  EXPECT_FALSE(entries(window.JobMenu()).at(QStringLiteral("Modify"))->isEnabled()) << "no job selected";
  view.setCurrentIndex(view.Model().index(0, 0));
  // Both the current index and the row selection are set, since the commands follow the selection.
  view.selectionModel()->select(view.Model().index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

  EXPECT_TRUE(entries(window.JobMenu()).at(QStringLiteral("Modify"))->isEnabled());
  auto edit = entries(window.EditMenu());
  EXPECT_FALSE(edit.at(QStringLiteral("&Paste"))->isEnabled()) << "nothing copied yet";
  edit.at(QStringLiteral("&Copy"))->trigger();
  // The menu is closed in between, as a user would, before it is opened again and its entries
  // re-evaluated.
  emit window.EditMenu()->aboutToHide();
  edit = entries(window.EditMenu());
  ASSERT_TRUE(edit.at(QStringLiteral("&Paste"))->isEnabled());
  edit.at(QStringLiteral("&Paste"))->trigger();
  // Paste adds the copy after the original, with the same name.
  ASSERT_EQ(pool.Jobs().size(), 2u);
  EXPECT_EQ(pool.Jobs()[1]->Name(), "Shot");

  // A Job menu entry reaches the view: "Disable" disables the selected job.
  entries(window.JobMenu()).at(QStringLiteral("Disable"))->trigger();
  EXPECT_TRUE(pool.Jobs()[0]->IsDisabled());
  // Clears the modified flag that the edits set, before the window and server are destroyed.
  pool.SetModifiedFlag(false);
}

TEST_F(MainWindowTest, StatusBarFollowsTheActivePoolAfterEachTick) {
  ASSERT_TRUE(started);
  CMainFrame window(server, registry, windowPrompts);
  // A new window starts with the Ready message.
  EXPECT_EQ(window.statusBar()->currentMessage(), "Ready");
  CPoolDoc& pool = server.Pools().New();
  Job& job = pool.AddNewJob(pool.MakeJob());
  window.ShowPools();
  const QString before = window.statusBar()->currentMessage();
  // The total in the message is the job's pending frame count before anything was taken.
  EXPECT_TRUE(before.contains(QStringLiteral(": 0 of %1 frames completed").arg(job.Pending().Count()))) << before.toStdString();
  // Taking the pending head moves one frame out of pending; the bar changes only after the
  // server's ticked signal, emitted by hand here.
  ASSERT_NE(job.TakePendingHead(nullptr), nullptr);
  emit server.ticked();
  EXPECT_TRUE(window.statusBar()->currentMessage().contains(QStringLiteral("1 rendering")))
      << window.statusBar()->currentMessage().toStdString();
  pool.SetModifiedFlag(false);
}

TEST_F(MainWindowTest, ExportDataWritesTheActivePoolsThreeTables) {
  ASSERT_TRUE(started);
  CMainFrame window(server, registry, windowPrompts);
  QAction* exportData = Action(window, "Export Data...");
  ASSERT_NE(exportData, nullptr);
  // Export needs an active pool window; the enabled state is read from the action itself.
  EXPECT_FALSE(exportData->isEnabled()) << "no pool window yet";

  server.Pools().New();
  window.ShowPools();
  EXPECT_TRUE(exportData->isEnabled());
  // The scripted save answer; the three tables are named after it with _Slaves, _Jobs and _Frames
  // before the extension, so night.txt gives night_Slaves.txt and so on.
  windowPrompts.savePath = folder.filePath(QStringLiteral("night.txt")).toStdString();
  exportData->trigger();
  ASSERT_EQ(windowPrompts.saveRequests.size(), 1u);
  EXPECT_EQ(windowPrompts.saveRequests[0].title, Strings().Get(211));
  for (const char* table : {"night_Slaves.txt", "night_Jobs.txt", "night_Frames.txt"}) {
    EXPECT_TRUE(QFile::exists(folder.filePath(QString::fromLatin1(table)))) << table;
  }
  QFile frames(folder.filePath(QStringLiteral("night_Frames.txt")));
  ASSERT_TRUE(frames.open(QIODevice::ReadOnly));
  // One newline means only the header line was written.
  EXPECT_EQ(frames.readAll().count('\n'), 1) << "a pool without jobs: the header line alone";
}

TEST_F(MainWindowTest, HelpTopicsOpensTheShippedManualOrSaysWhyNot) {
  ASSERT_TRUE(started);
  CMainFrame window(server, registry, windowPrompts);
  std::vector<QUrl> opened;
  // The opener is replaced so no outside viewer starts; it records the URL and reports success.
  window.SetDocumentOpener([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  window.ShowHelpTopics();
  ASSERT_EQ(opened.size(), 1u);
  ASSERT_TRUE(opened[0].isLocalFile());
  QFile manual(opened[0].toLocalFile());
  ASSERT_TRUE(manual.open(QIODevice::ReadOnly)) << opened[0].toString().toStdString();
  // The first line must start with "# ", as the shipped manual does.
  EXPECT_TRUE(manual.readLine().startsWith("# ")) << "the manual, not some other file";
  EXPECT_TRUE(windowPrompts.messages.empty());

  // An opener that reports failure makes the window show string 7183 naming the file it tried.
  window.SetDocumentOpener([](const QUrl&) { return false; });
  window.ShowHelpTopics();
  EXPECT_EQ(windowPrompts.messages,
            std::vector<std::string>{Strings().Format(7183, opened[0].toLocalFile().toStdString())});
}

}  // namespace
}  // namespace tessary
