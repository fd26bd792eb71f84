#pragma once
// The server's desktop window: one child window per open pool (its jobs above the slaves that
// joined it), shown as tabs (workbook mode) or as free child windows, the slave list docked
// beside them, the menus, a tool bar and a status bar. Its placement, the workbook mode and the
// bars are kept in the registry when it closes and found again at the next start.

#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/recent_files.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;

namespace tessary {

class CJobView;
struct JobWizardContext;
class CPoolDoc;
class CSlaveBar;
class Prompts;
class Registry;
class Server;

inline constexpr const char* kGeneralSection = "General";
inline constexpr const char* kToolbarsSection = "Toolbars";

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  CMainFrame(Server& server, Registry& registry, Prompts& prompts, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Shows the window where "Window Position" says; maximised when it does not hold all ten
  // numbers (a first start, say).
  void RestorePlacementAndShow();
  // Writes the placement, the workbook mode and the bars' state (done when the window closes).
  void SaveWindowState();

  // Gives every open pool that has none a window of its own (pools restored at start, say).
  void ShowPools();
  // The pool of the active window, or none.
  CPoolDoc* ActivePool() const;
  // The job view of the active pool window, or none.
  CJobView* ActiveJobView() const;

  // Opens a pool file, or brings forward the window of the pool already open from it; the file
  // goes to the top of the recent list. None when it could not be opened (the person was told).
  CPoolDoc* OpenPoolFile(const std::string& path);
  // Opens entry `index` of the recent list; a file that is gone is reported and leaves the list.
  void OpenRecentFile(std::size_t index);
  const RecentFileList& RecentFiles() const { return recentFiles_; }

  // Workbook mode shows the pool windows as tabs; off, as child windows to cascade and tile.
  bool WorkbookMode() const;
  void SetWorkbookMode(bool on);

  // Hands the options now in force ("Time Units") to every pool window; call after they change.
  void ApplyOptions();

  // "Options..." of the Tools menu: the options sheet; its changes reach the pool windows.
  void ShowOptions();
  // The options sheet of `pool`'s overrides.
  void ShowPoolOptions(CPoolDoc& pool);

  // "Export Data..." of the active pool.
  void ExportData();
  // "Help Topics": opens the user manual with the desktop's program for it.
  void ShowHelpTopics();
  // How documents are opened; tests put a recorder here. True when it was opened.
  void SetDocumentOpener(std::function<bool(const QUrl&)> opener) { openDocument_ = std::move(opener); }

  // The Edit and Job menus, filled with the active job view's commands each time they open (see
  // FillPoolCommandMenus).
  QMenu* EditMenu() const { return editMenu_; }
  QMenu* JobMenu() const { return jobMenu_; }

 protected:
  // Asks about every modified pool first; a cancel keeps the window open. Then the window's
  // state is saved.
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateMenus();
  void CreateToolBar();
  // The Edit and Job menus as they stand for `view` (none without a pool window): the one place
  // where the job view's commands become menu entries, filled each time a menu opens.
  void FillPoolCommandMenus(CJobView* view);
  void UpdateRecentFileActions();
  void UpdateWindowMenu();
  // The pool commands and the status text, for the pool window now active.
  void UpdateCommandStates();
  // The status bar: the active pool's frames and slaves, also after every status tick.
  void UpdateStatusText();
  void ArrangeMinimizedWindows();

  void NewPool();
  void OpenPool();
  // Saves the pool, under a new name when it has none or `askPath`; false when it was not saved.
  bool SavePool(CPoolDoc& pool, bool askPath);
  // Asks whether to save a modified pool; false when the person cancels.
  bool MayClose(CPoolDoc& pool);
  void ClosePool(CPoolDoc& pool);
  void AddPoolWindow(CPoolDoc& pool);
  void UpdateTitle(CPoolDoc& pool);
  // What the job wizards need of the program.
  JobWizardContext WizardContext();
  void RememberFile(const std::string& path);

  Server& server_;
  Registry& registry_;
  Prompts& prompts_;
  QMdiArea* area_;
  CSlaveBar* slaveBar_;
  QToolBar* toolBar_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* editMenu_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  QMenu* jobMenu_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  std::vector<QAction*> poolActions_;  // enabled only while a pool window is active
  std::vector<QAction*> recentFileActions_;
  QAction* recentFileSeparator_ = nullptr;
  QAction* statusBarAction_ = nullptr;
  QAction* workbookAction_ = nullptr;
  std::vector<QAction*> childWindowActions_;  // cascade, tile, arrange: not in workbook mode
  std::map<CPoolDoc*, QMdiSubWindow*> windows_;
  RecentFileList recentFiles_;
  std::function<bool(const QUrl&)> openDocument_;
  // The frame rate a project or the wizard's output page last set; new jobs start from it.
  int frameRate_ = 30;
};

// The user manual shipped with the server: manual.md beside the program (or in its docs folder,
// or in share/doc/tessary of its installation), else docs/manual.md of the source it was built
// from. Empty when there is none.
QString FindUserManual();

}  // namespace tessary
