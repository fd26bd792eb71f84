/*
 * Runs the server's main window, which shows every open pool as a child of an MDI area. Each child
 * is a PoolWindow that stacks the pool's job view above its slave view. windows_ maps each pool to
 * its child. Many lookups go through that map: ActivePool, the menus built from the active job
 * view's commands, caption updates and ClosePool. Opening and saving go through the Prompts
 * object, and the recent-file list, workbook mode, placement and bar state are kept in the
 * Registry. The job view's request signals are wired back to the wizards and sheets here in
 * AddPoolWindow.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "app/about.h"
#include "app/server.h"
#include "farm/pool_doc.h"
#include "records/data_export.h"
#include "records/options_sheet.h"
#include "support/prompts.h"
#include "support/string_table.h"
#include "support/window_placement.h"
#include "ui/job_view.h"
#include "ui/job_wizard.h"
#include "ui/options_sheet_dialog.h"
#include "ui/pool_slave_view.h"
#include "ui/record_dialog.h"
#include "ui/slave_bar.h"

namespace tessary {

namespace {

// Handed to the open and save prompts with "rpl" as the default extension.
const char* const kPoolFilter = "Pool Files (*.rpl)|*.rpl|POOL||";
// Value names read in the constructor and RestorePlacementAndShow and written by SaveWindowState;
// the first two live under kGeneralSection, the last two under kToolbarsSection.
const char* const kWindowPositionKey = "Window Position";
const char* const kWorkbookModeKey = "Workbook Mode";
const char* const kWindowStateKey = "Window State";
const char* const kStatusBarKey = "Status Bar";

// Keeps a pool window's caption in step with the pool's title and modified flag.
class CaptionKeeper final : public PoolObserver {
 public:
  // Both observer callbacks run the same update, so a title change and a modified-flag change
  // refresh the caption the same way.
  explicit CaptionKeeper(std::function<void()> update) : update_(std::move(update)) {}
  void TitleChanged(const CPoolDoc&) override { update_(); }
  void ModifiedChanged(const CPoolDoc&) override { update_(); }

 private:
  std::function<void()> update_;
};

// A pool's child window: its jobs above the slaves that joined it.
class PoolWindow final : public QSplitter {
 public:
  // The two views are children of the splitter, so deleting the PoolWindow deletes them; the pool
  // itself is only referenced and must outlive the window.
  PoolWindow(CPoolDoc& pool, Registry& registry, std::function<void()> captionChanged)
      : QSplitter(Qt::Vertical), pool_(pool), caption_(std::move(captionChanged)) {
    jobView_ = new CJobView(pool, registry, this);
    addWidget(jobView_);
    addWidget(new PoolSlaveView(pool, registry, this));
    // With factors 3 and 1, the job view takes three quarters of any extra height and the slave
    // view one quarter.
    setStretchFactor(0, 3);
    setStretchFactor(1, 1);
    // Registered here and removed in the destructor, so the pool never calls back into a deleted
    // CaptionKeeper as long as the window goes before the pool.
    pool_.Observers().Add(&caption_);
  }
  ~PoolWindow() override { pool_.Observers().Remove(&caption_); }

  // The job view created in the constructor; it is never null while the window lives.
  CJobView& JobView() const { return *jobView_; }

 private:
  CPoolDoc& pool_;
  CaptionKeeper caption_;
  CJobView* jobView_;
};

// Compares absolute paths, so "pools/a.rpl" and "./pools/a.rpl" match when resolved from the same
// working directory; links are not resolved.
bool SamePath(const std::string& a, const std::string& b) {
  return QFileInfo(QString::fromStdString(a)).absoluteFilePath() ==
         QFileInfo(QString::fromStdString(b)).absoluteFilePath();
}

}  // namespace

// The slave bar is built before CreateMenus because the View menu takes its toggle action, and the
// menus are built before the tool bar because CreateToolBar finds its actions by object name.
CMainFrame::CMainFrame(Server& server, Registry& registry, Prompts& prompts, QWidget* parent)
    : QMainWindow(parent),
      server_(server),
      registry_(registry),
      prompts_(prompts),
      openDocument_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
  setWindowTitle(QStringLiteral("Tessary Render Server"));
  resize(1200, 800);
  area_ = new QMdiArea(this);
  setCentralWidget(area_);
  slaveBar_ = new CSlaveBar(server_.Slaves(), registry_, this);
  slaveBar_->setWindowTitle(QStringLiteral("Slave List"));
  addDockWidget(Qt::BottomDockWidgetArea, slaveBar_);
  // Loaded before the menus are filled, so UpdateRecentFileActions below can show the stored
  // entries at once.
  recentFiles_.Load(registry_);

  CreateMenus();
  CreateToolBar();

  // Workbook mode is on when no value was stored.
  SetWorkbookMode(registry_.GetRegistryValue<int>(kGeneralSection, kWorkbookModeKey, 1) != 0);
  const std::string state = registry_.GetRegistryString(kToolbarsSection, kWindowStateKey, "");
  // restoreState runs after CreateToolBar because it matches the saved bars by object name; an
  // empty string means nothing was saved yet.
  if (!state.empty()) restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));
  // Any stored value other than "OFF", or none at all, shows the status bar.
  const bool statusBarShown = registry_.GetRegistryString(kToolbarsSection, kStatusBarKey, "ON") != "OFF";
  statusBarAction_->setChecked(statusBarShown);
  // setChecked(false) on the still unchecked action emits no toggled signal, so the bar's
  // visibility is also set directly.
  statusBar()->setVisible(statusBarShown);

  // Pool commands and the status text follow the active child, and the status text is refreshed
  // again on every server tick.
  connect(area_, &QMdiArea::subWindowActivated, this, [this] { UpdateCommandStates(); });
  connect(&server_, &Server::ticked, this, &CMainFrame::UpdateStatusText);
  UpdateRecentFileActions();
  UpdateCommandStates();
}

// Deleting each QMdiSubWindow deletes its PoolWindow, which unregisters its caption observer while
// the pools still exist.
CMainFrame::~CMainFrame() {
  // The views go before the pools they show.
  for (auto& [pool, window] : windows_) delete window;
  windows_.clear();
}

// Builds every menu. Actions that the tool bar or tests must find get object names. Edit actions
// carry their job-view command id as data, which FillPoolCommandMenus reads.
void CMainFrame::CreateMenus() {
  QStyle* look = style();
  fileMenu_ = menuBar()->addMenu(tr("&File"));
  QAction* newPool = fileMenu_->addAction(look->standardIcon(QStyle::SP_FileIcon), tr("&New"),
                                          QKeySequence::New, this, &CMainFrame::NewPool);
  newPool->setObjectName(QStringLiteral("newPool"));
  QAction* open = fileMenu_->addAction(look->standardIcon(QStyle::SP_DialogOpenButton), tr("&Open..."),
                                       QKeySequence::Open, this, &CMainFrame::OpenPool);
  open->setObjectName(QStringLiteral("openPool"));
  QAction* close = fileMenu_->addAction(tr("&Close"), QKeySequence::Close, this, [this] {
    if (CPoolDoc* pool = ActivePool(); pool != nullptr && MayClose(*pool)) ClosePool(*pool);
  });
  fileMenu_->addSeparator();
  QAction* save = fileMenu_->addAction(look->standardIcon(QStyle::SP_DialogSaveButton), tr("&Save"),
                                       QKeySequence::Save, this, [this] {
                                         if (CPoolDoc* pool = ActivePool()) SavePool(*pool, false);
                                       });
  save->setObjectName(QStringLiteral("savePool"));
  QAction* saveAs = fileMenu_->addAction(tr("Save &As..."), QKeySequence::SaveAs, this, [this] {
    if (CPoolDoc* pool = ActivePool()) SavePool(*pool, true);
  });
  fileMenu_->addSeparator();
  QAction* exportData = fileMenu_->addAction(tr("Export Data..."), this, &CMainFrame::ExportData);
  exportData->setObjectName(QStringLiteral("exportData"));
  // UpdateCommandStates enables these only while ActivePool finds a pool.
  poolActions_ = {close, save, saveAs, exportData};
  recentFileSeparator_ = fileMenu_->addSeparator();
  // One hidden action per slot of the list's capacity; UpdateRecentFileActions shows and labels
  // those that have an entry. Each lambda keeps its slot index, not a path.
  for (std::size_t index = 0; index < recentFiles_.Capacity(); ++index) {
    QAction* recent = fileMenu_->addAction(QString(), this, [this, index] { OpenRecentFile(index); });
    recentFileActions_.push_back(recent);
  }
  fileMenu_->addSeparator();
  // Exit closes the window, so it goes through closeEvent and its save questions.
  fileMenu_->addAction(tr("E&xit"), QKeySequence::Quit, this, &QWidget::close);

  editMenu_ = menuBar()->addMenu(tr("&Edit"));
  const struct {
    int commandId;
    const char* text;
    QKeySequence key;
  } editCommands[] = {{kCommandEditCut, "Cu&t", QKeySequence::Cut},
                      {kCommandEditCopy, "&Copy", QKeySequence::Copy},
                      {kCommandEditPaste, "&Paste", QKeySequence::Paste},
                      // The job view takes the Delete key itself, so it reaches only the view.
                      {kCommandEditClear, "&Delete", QKeySequence()}};
  for (const auto& command : editCommands) {
    // Each shortcut runs the command on the active job view. With no pool window open the lambda
    // does nothing.
    QAction* action = editMenu_->addAction(tr(command.text), command.key, this, [this, id = command.commandId] {
      if (CJobView* view = ActiveJobView()) view->RunCommand(id);
    });
    action->setData(command.commandId);
  }
  connect(editMenu_, &QMenu::aboutToShow, this, [this] { FillPoolCommandMenus(ActiveJobView()); });
  // Entries greyed while the menu was open are enabled again, so their shortcuts keep reaching the
  // view.
  connect(editMenu_, &QMenu::aboutToHide, this, [this] {
    for (QAction* action : editMenu_->actions()) action->setEnabled(true);
  });

  viewMenu_ = menuBar()->addMenu(tr("&View"));
  // The tool bar's own entry is added once the bar exists (CreateToolBar).
  statusBarAction_ = viewMenu_->addAction(tr("&Status Bar"));
  statusBarAction_->setCheckable(true);
  connect(statusBarAction_, &QAction::toggled, statusBar(), &QWidget::setVisible);
  viewMenu_->addAction(slaveBar_->toggleViewAction());
  slaveBar_->toggleViewAction()->setText(tr("S&lave List"));

  editMenu_->addSeparator();
  // Through the view, as its context menu's "&Options" goes: the view asks for the sheet.
  QAction* poolOptions = editMenu_->addAction(tr("P&ool Options..."), this, [this] {
    if (CJobView* view = ActiveJobView()) view->RunCommand(kCommandPoolOptions);
  });
  poolOptions->setObjectName(QStringLiteral("poolOptions"));
  poolOptions->setData(kCommandPoolOptions);

  jobMenu_ = menuBar()->addMenu(tr("&Job"));
  // The Job menu starts empty and is rebuilt from the active view each time it opens.
  connect(jobMenu_, &QMenu::aboutToShow, this, [this] { FillPoolCommandMenus(ActiveJobView()); });


  QMenu* tools = menuBar()->addMenu(tr("&Tools"));
  tools->addAction(tr("&Options..."), this, &CMainFrame::ShowOptions)->setObjectName(QStringLiteral("options"));

  windowMenu_ = menuBar()->addMenu(tr("&Window"));
  QAction* cascade = windowMenu_->addAction(tr("&Cascade"), area_, &QMdiArea::cascadeSubWindows);
  QAction* tile = windowMenu_->addAction(tr("&Tile"), area_, &QMdiArea::tileSubWindows);
  QAction* arrange = windowMenu_->addAction(tr("&Arrange Icons"), this, &CMainFrame::ArrangeMinimizedWindows);
  // SetWorkbookMode disables these three while the children are shown as tabs.
  childWindowActions_ = {cascade, tile, arrange};
  workbookAction_ = windowMenu_->addAction(tr("&Workbook Mode"));
  workbookAction_->setCheckable(true);
  connect(workbookAction_, &QAction::triggered, this, &CMainFrame::SetWorkbookMode);
  // The list of child windows is rebuilt each time the menu opens, so it never goes stale.
  connect(windowMenu_, &QMenu::aboutToShow, this, &CMainFrame::UpdateWindowMenu);

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(tr("&Help Topics"), QKeySequence::HelpContents, this, &CMainFrame::ShowHelpTopics);
  help->addSeparator();
  QAction* about = help->addAction(
      look->standardIcon(QStyle::SP_MessageBoxInformation), tr("&About Render Server..."), this,
      [this] { QMessageBox::about(this, QString::fromLatin1(kAboutTitle), AboutText()); });
  about->setObjectName(QStringLiteral("about"));
}

// Empty names in the list below become separators. A name with no matching action is skipped.
void CMainFrame::CreateToolBar() {
  toolBar_ = addToolBar(tr("Standard"));
  toolBar_->setObjectName(QStringLiteral("StandardToolBar"));  // saveState finds the bar by it
  for (const char* name : {"newPool", "openPool", "savePool", "", "exportData", "", "about"}) {
    if (*name == '\0') {
      toolBar_->addSeparator();
    } else if (QAction* action = findChild<QAction*>(QString::fromLatin1(name))) {
      toolBar_->addAction(action);
    }
  }
  QAction* toggle = toolBar_->toggleViewAction();
  toggle->setText(tr("&Toolbar"));
  // Inserted before the status bar entry, so the View menu lists the tool bar first.
  viewMenu_->insertAction(statusBarAction_, toggle);
}

// Called from aboutToShow of both menus, so a single opening rebuilds the Job menu and re-greys
// Edit.
void CMainFrame::FillPoolCommandMenus(CJobView* view) {
  // Edit keeps its entries so that their shortcuts work; they are greyed only while the menu is
  // open (a command the view does not offer does nothing when a shortcut runs it).
  for (QAction* action : editMenu_->actions()) {
    if (action->isSeparator()) continue;
    // The command id comes from the action's data, set when the menu was built; without a view
    // every entry is greyed.
    action->setEnabled(view != nullptr && view->IsCommandEnabled(action->data().toInt()));
  }
  // Job: the pool's commands, then those of the job menu for the view's selection.
  jobMenu_->clear();
  std::vector<MenuEntry> entries;
  if (view != nullptr) {
    entries = PoolMenuEntries(view->Model().Pool());
    // An entry without text stands for a separator between the pool's commands and the job
    // commands.
    entries.push_back(MenuEntry{0, nullptr});
    const std::vector<MenuEntry> jobEntries = JobMenuEntries(view->Selection());
    entries.insert(entries.end(), jobEntries.begin(), jobEntries.end());
  }
  for (const MenuEntry& entry : entries) {
    if (entry.text == nullptr) {
      jobMenu_->addSeparator();
      continue;
    }
    QAction* action = jobMenu_->addAction(QString::fromUtf8(entry.text));
    action->setEnabled(entry.enabled);
    action->setCheckable(entry.checkable);
    action->setChecked(entry.checked);
    const int id = entry.commandId;
    // The view is the connection's context, so the connection goes away when the view is deleted.
    connect(action, &QAction::triggered, view, [view, id] { view->RunCommand(id); });
  }
  // Only happens without a view, since then no entries were collected.
  if (entries.empty()) jobMenu_->addAction(tr("(no pool open)"))->setEnabled(false);
}

// The stored edges become a rectangle: left 100, top 50, right 900, bottom 650 give a 800 by 600
// window at (100, 50). This is the inverse of SaveWindowState.
void CMainFrame::RestorePlacementAndShow() {
  const std::optional<WindowPlacement> placement =
      ParseWindowPlacement(registry_.GetRegistryString(kGeneralSection, kWindowPositionKey, ""));
  const QRect normal = placement ? QRect(placement->left, placement->top, placement->right - placement->left,
                                         placement->bottom - placement->top)
                                 : QRect();
  // No stored or parseable placement gives an empty, invalid rectangle, so a first start opens
  // maximised.
  if (!normal.isValid()) {
    showMaximized();
    return;
  }
  setGeometry(normal);
  // A window left on a screen that is no longer there comes back on the primary one.
  if (QGuiApplication::screenAt(normal.center()) == nullptr && QGuiApplication::primaryScreen() != nullptr) {
    move(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
  }
  // A window closed minimised opens normal: the server is meant to be seen.
  if (placement->Maximized()) {
    showMaximized();
  } else {
    showNormal();
  }
}

// Stores the normal (restored) rectangle as edges: a normal geometry of 800 by 600 at (100, 50) is
// written as left 100, top 50, right 900, bottom 650.
void CMainFrame::SaveWindowState() {
  WindowPlacement placement;
  const bool maximized = isMaximized();
  placement.flags = maximized ? WindowPlacement::kFlagRestoreToMaximized : 0;
  placement.showCommand = maximized       ? WindowPlacement::kShowMaximized
                          : isMinimized() ? WindowPlacement::kShowMinimized
                                          : WindowPlacement::kShowNormal;
  // normalGeometry can be invalid for a window never shown in its normal state, so the current
  // geometry is used then.
  QRect normal = normalGeometry();
  if (!normal.isValid()) normal = geometry();
  placement.left = normal.left();
  placement.top = normal.top();
  placement.right = normal.left() + normal.width();
  placement.bottom = normal.top() + normal.height();
  registry_.SetRegistryString(kGeneralSection, kWindowPositionKey, FormatWindowPlacement(placement));
  registry_.SetRegistryValue(kGeneralSection, kWorkbookModeKey, WorkbookMode() ? 1 : 0);
  // The tool bar and dock layout goes in as base64 text, which the constructor decodes before
  // restoreState.
  registry_.SetRegistryString(kToolbarsSection, kWindowStateKey, saveState().toBase64().toStdString());
  registry_.SetRegistryString(kToolbarsSection, kStatusBarKey, statusBarAction_->isChecked() ? "ON" : "OFF");
}

bool CMainFrame::WorkbookMode() const { return area_->viewMode() == QMdiArea::TabbedView; }

// The registry value, the menu check and the constructor all go through here, so the view mode,
// the check mark and the enabled state of cascade, tile and arrange stay in step.
void CMainFrame::SetWorkbookMode(bool on) {
  area_->setViewMode(on ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
  workbookAction_->setChecked(on);
  for (QAction* action : childWindowActions_) action->setEnabled(!on);
}

// Rebuilds the numbered list of children at the end of the Window menu each time it opens.
void CMainFrame::UpdateWindowMenu() {
  for (QAction* action : windowMenu_->actions()) {
    // The separator was tagged as well, so it is removed together with the old entries.
    if (action->data().toString() == QLatin1String("childWindow")) delete action;
  }
  const QList<QMdiSubWindow*> children = area_->subWindowList();
  if (!children.isEmpty()) windowMenu_->addSeparator()->setData(QStringLiteral("childWindow"));
  int number = 1;
  for (QMdiSubWindow* child : children) {
    // Only the first nine get a mnemonic, and "&" in a title is doubled. The third child, titled
    // "A&B", shows as "&3 A&&B" and the tenth as "10 …".
    const QString text = (number <= 9 ? QStringLiteral("&%1 ") : QStringLiteral("%1 ")).arg(number) +
                         child->windowTitle().replace(QLatin1Char('&'), QStringLiteral("&&"));
    ++number;
    QAction* entry = windowMenu_->addAction(text, this, [this, child] { area_->setActiveSubWindow(child); });
    entry->setData(QStringLiteral("childWindow"));
    entry->setCheckable(true);
    entry->setChecked(child == area_->activeSubWindow());
  }
}

// Lines minimised children up along the bottom of the viewport from the left. Two 160-pixel-wide
// icons land at x 0 and x 160. Children that are not minimised are left where they are.
void CMainFrame::ArrangeMinimizedWindows() {
  int x = 0;
  const int bottom = area_->viewport()->height();
  for (QMdiSubWindow* child : area_->subWindowList()) {
    if (!child->isMinimized()) continue;
    child->move(x, bottom - child->height());
    x += child->width();
  }
}

void CMainFrame::UpdateStatusText() {
  const CPoolDoc* pool = ActivePool();
  // Without an active pool the bar just reads "Ready".
  statusBar()->showMessage(pool != nullptr ? QString::fromStdString(Server::StatusLine(*pool)) : tr("Ready"));
}

// Run whenever the active child changes and after a pool window is added or closed.
void CMainFrame::UpdateCommandStates() {
  const bool havePool = ActivePool() != nullptr;
  for (QAction* action : poolActions_) action->setEnabled(havePool);
  UpdateStatusText();
}

// Slot n shows entry n. Slots beyond the list's length are hidden, and the separator is hidden
// when the list is empty.
void CMainFrame::UpdateRecentFileActions() {
  const std::vector<std::string>& entries = recentFiles_.Entries();
  for (std::size_t index = 0; index < recentFileActions_.size(); ++index) {
    QAction* action = recentFileActions_[index];
    action->setVisible(index < entries.size());
    if (index < entries.size()) {
      action->setText(QString::fromStdString(RecentFileList::MenuText(index, entries[index])));
    }
  }
  recentFileSeparator_->setVisible(!entries.empty());
}

// Unsaved pools have no path and are not added. Otherwise the list is saved at once, so a crash
// does not lose it.
void CMainFrame::RememberFile(const std::string& path) {
  if (path.empty()) return;
  recentFiles_.Add(path);
  recentFiles_.Save(registry_);
  UpdateRecentFileActions();
}

// Pools that already have a window are skipped, so calling this twice makes no duplicates.
void CMainFrame::ShowPools() {
  for (const auto& pool : server_.Pools().Pools()) {
    if (windows_.count(pool.get())) continue;
    AddPoolWindow(*pool);
    RememberFile(pool->PathName());
  }
}

// currentSubWindow, unlike activeSubWindow, still returns the last active child while the
// application is inactive. The map is searched by value.
CPoolDoc* CMainFrame::ActivePool() const {
  QMdiSubWindow* active = area_->currentSubWindow();
  for (const auto& [pool, window] : windows_) {
    if (window == active) return pool;
  }
  return nullptr;
}

CJobView* CMainFrame::ActiveJobView() const {
  CPoolDoc* pool = ActivePool();
  if (pool == nullptr) return nullptr;
  // Only AddPoolWindow fills windows_, and it gives every child a PoolWindow, which makes the cast
  // hold.
  return &static_cast<PoolWindow*>(windows_.at(pool)->widget())->JobView();
}

// Only the time format is handed on; each pool window's model gets the server's current time
// units.
void CMainFrame::ApplyOptions() {
  for (const auto& [pool, window] : windows_) {
    static_cast<PoolWindow*>(window->widget())
        ->JobView()
        .Model()
        .SetTimeFormat(server_.GetOptions().timeUnits);
  }
}

// The Host lets the generic options sheet show this dialog and push a changed port and tick period
// to the server.
void CMainFrame::ShowOptions() {
  // The sheet over the server: a new port goes to its listening sockets, a new period to its
  // status ticks.
  class Host final : public OptionsSheetHost {
   public:
    Host(CMainFrame& frame, Server& server, Registry& registry, Prompts& prompts)
        : frame_(frame), server_(server), registry_(registry), prompts_(prompts) {}
    bool ShowSheet(Options& edited) override {
      COptionsSheet sheet(edited, registry_, prompts_, &frame_);
      return sheet.exec() == QDialog::Accepted;
    }
    bool SetPort(int port) override { return server_.SetPort(port); }
    // The period itself is not used; the server restarts its ticks from its own options.
    void RestartPoolTicks(int) override { server_.RestartTicks(); }

   private:
    CMainFrame& frame_;
    Server& server_;
    Registry& registry_;
    Prompts& prompts_;
  };
  Host host(*this, server_, registry_, prompts_);
  RunOptionsSheet(server_.MutableOptions(), registry_, prompts_, host);
  // Runs whether or not the sheet was accepted, so the windows show whatever the options now hold.
  ApplyOptions();
}

// The caption is refreshed once the sheet has closed, so it shows the pool's title and modified
// mark as the sheet left them.
void CMainFrame::ShowPoolOptions(CPoolDoc& pool) {
  CPoolOptionsSheet sheet(pool, registry_, prompts_, this);
  sheet.exec();
  UpdateTitle(pool);
}

void CMainFrame::AddPoolWindow(CPoolDoc& pool) {
  // Sets up the new window's job view with the server's time format, clipboard and process
  // launcher. It wires the view's requests to the wizards and sheets, then shows the window
  // maximised and active.
  auto* content = new PoolWindow(pool, registry_, [this, &pool] { UpdateTitle(pool); });
  CJobView& view = content->JobView();
  view.Model().SetTimeFormat(server_.GetOptions().timeUnits);
  view.SetJobClipboard(&server_.Clipboard());
  view.SetProcessLauncher(server_.Launcher());
  // The lambdas capture the pool and view by reference; the connection's sender is the view, so it
  // ends when the view is deleted.
  connect(&view, &CJobView::NewJobRequested, this, [this, &pool, &view] {
    JobWizardContext context = WizardContext();
    if (!RunNewJobWizard(this, pool, context)) return;
    // The new job stands at the end of the pool: it becomes the selection, in sight.
    const QModelIndex added = view.Model().IndexOf(*pool.Jobs().back());
    view.selectionModel()->setCurrentIndex(added, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view.scrollTo(added);
  });
  connect(&view, &CJobView::JobRecordsRequested, this,
          [this](Job& job, RecordDialogKind kind) { ShowJobRecords(this, job, kind, registry_); });
  connect(&view, &CJobView::PoolOptionsRequested, this, [this, &pool] { ShowPoolOptions(pool); });
  connect(&view, &CJobView::ModifyJobRequested, this, [this](Job& job) {
    JobWizardContext context = WizardContext();
    RunModifyJobWizard(this, job, context);
  });
  QMdiSubWindow* window = area_->addSubWindow(content);
  // The child stays alive when closed, so windows_ never points to a deleted window; ClosePool and
  // the destructor are what delete it.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  windows_[&pool] = window;
  UpdateTitle(pool);
  window->showMaximized();
  area_->setActiveSubWindow(window);
  UpdateCommandStates();
}

// The wizards are given the registry, the prompts, the server's presets and options, and a
// reference to frameRate_, which they can update for later jobs.
JobWizardContext CMainFrame::WizardContext() {
  return JobWizardContext{registry_, prompts_, server_.Presets(), frameRate_, &server_.GetOptions()};
}

// A pool without a window is ignored. Otherwise the title gets " *" while the pool has unsaved
// changes, for example "Night Shots *".
void CMainFrame::UpdateTitle(CPoolDoc& pool) {
  const auto found = windows_.find(&pool);
  if (found == windows_.end()) return;
  found->second->setWindowTitle(QString::fromStdString(pool.Title()) +
                                (pool.IsModified() ? QStringLiteral(" *") : QString()));
}

void CMainFrame::NewPool() { AddPoolWindow(server_.Pools().New()); }

void CMainFrame::OpenPool() {
  const std::optional<std::string> path = prompts_.OpenRequest({"Open Pool", kPoolFilter, "rpl", ""});
  if (path) OpenPoolFile(*path);
}

// Pools with no path are never matched, so an unsaved pool never stands in for a file. A match
// only brings its window forward and moves the file to the top of the recent list.
CPoolDoc* CMainFrame::OpenPoolFile(const std::string& path) {
  for (const auto& [pool, window] : windows_) {
    if (!pool->PathName().empty() && SamePath(pool->PathName(), path)) {
      area_->setActiveSubWindow(window);
      RememberFile(pool->PathName());
      return pool;
    }
  }
  CPoolDoc* pool = server_.Pools().Open(path);
  if (pool == nullptr) return nullptr;
  AddPoolWindow(*pool);
  // The pool's own path is preferred; the requested path is used when the pool reports none.
  RememberFile(pool->PathName().empty() ? path : pool->PathName());
  return pool;
}

// An index beyond the list does nothing. A file that no longer exists is dropped, the list is
// saved and the person is told. A file that exists but cannot be opened is also dropped.
void CMainFrame::OpenRecentFile(std::size_t index) {
  if (index >= recentFiles_.Entries().size()) return;
  // Copied, because Remove changes the list while the path is still needed for the message.
  const std::string path = recentFiles_.Entries()[index];
  if (!QFileInfo(QString::fromStdString(path)).isFile()) {
    recentFiles_.Remove(index);
    recentFiles_.Save(registry_);
    UpdateRecentFileActions();
    prompts_.MessageRequest(Strings().Format(7181, path), kRequestOk | kRequestErrorIcon, kAnswerYes);
    return;
  }
  if (OpenPoolFile(path) == nullptr) {
    // Not a pool the server can open (the reason was shown): it leaves the list as well.
    recentFiles_.Remove(std::string_view(path));
    recentFiles_.Save(registry_);
    UpdateRecentFileActions();
  }
}

// Asks for a path when none is stored or askPath is set, starting from the current one. A
// cancelled prompt returns false without a message; a failed save reports the path and returns
// false.
bool CMainFrame::SavePool(CPoolDoc& pool, bool askPath) {
  std::string path = pool.PathName();
  if (askPath || path.empty()) {
    const std::optional<std::string> chosen = prompts_.SaveRequest({"Save Pool", kPoolFilter, "rpl", path});
    if (!chosen) return false;
    path = *chosen;
  }
  if (pool.Save(path)) {
    RememberFile(path);
    return true;
  }
  prompts_.MessageRequest("Unable to save " + path + ".", kRequestOk | kRequestErrorIcon, kAnswerYes);
  return false;
}

// An unmodified pool may always close. Yes saves it, and closing proceeds only if that save
// succeeds; No closes without saving; Cancel keeps it open.
bool CMainFrame::MayClose(CPoolDoc& pool) {
  if (!pool.IsModified()) return true;
  const int answer =
      prompts_.MessageRequest("Save changes to " + pool.Title() + "?", kRequestYesNoCancel, kAnswerYes);
  if (answer == kAnswerCancel) return false;
  return answer == kAnswerNo || SavePool(pool, false);
}

// The window is deleted and erased before the server closes the pool, because its views and
// caption observer still refer to the pool.
void CMainFrame::ClosePool(CPoolDoc& pool) {
  const auto found = windows_.find(&pool);
  if (found != windows_.end()) {
    delete found->second;  // the views go before the pool
    windows_.erase(found);
  }
  server_.Pools().Close(pool);
  UpdateCommandStates();
}

// Nothing happens without an active pool. The export is given the slave list's records.
void CMainFrame::ExportData() {
  if (CPoolDoc* pool = ActivePool()) ExportDataCommand(prompts_, *pool, server_.Slaves().Records());
}

// A missing manual and a failed open are each reported with their own message; success shows
// nothing.
void CMainFrame::ShowHelpTopics() {
  const QString manual = FindUserManual();
  if (manual.isEmpty()) {
    prompts_.MessageRequest(Strings().Get(7182), kRequestOk | kRequestErrorIcon, kAnswerYes);
    return;
  }
  if (!openDocument_(QUrl::fromLocalFile(manual))) {
    prompts_.MessageRequest(Strings().Format(7183, manual.toStdString()), kRequestOk | kRequestErrorIcon,
                            kAnswerYes);
  }
}

// Pools are asked in turn. A cancel stops the close, but pools answered before it may already have
// been saved. The window's state is written only once every pool agreed.
void CMainFrame::closeEvent(QCloseEvent* event) {
  for (const auto& pool : server_.Pools().Pools()) {
    if (!MayClose(*pool)) {
      event->ignore();
      return;
    }
  }
  SaveWindowState();
  event->accept();
}

// The candidates are tried in order and the first existing file wins, so a manual beside the
// program beats one in the build's source tree.
QString FindUserManual() {
  const QDir program(QCoreApplication::applicationDirPath());
  QStringList candidates = {program.filePath(QStringLiteral("manual.md")),
                            program.filePath(QStringLiteral("docs/manual.md")),
                            program.filePath(QStringLiteral("../share/doc/tessary/manual.md"))};
#ifdef TESSARY_SOURCE_DIR
  candidates.append(QStringLiteral(TESSARY_SOURCE_DIR "/docs/manual.md"));
#endif
  for (const QString& candidate : candidates) {
    const QFileInfo file(candidate);
    if (file.isFile()) return file.absoluteFilePath();
  }
  return {};
}

}  // namespace tessary
