#pragma once
// The options sheet (Tools › Options...) and a pool's options sheet. Both edit copies: the
// options sheet writes its pages into the options it was given only on OK, and the pool sheet
// hands its pages to ApplyPoolOptionsSheet on OK. Each remembers the page it was left on.

#include <QDialog>
#include <array>
#include <string>

#include "records/options.h"
#include "records/plugin_folders.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QSpinBox;
class QTabWidget;

namespace tessary {

class CPoolDoc;
class Prompts;
class Registry;

inline constexpr const char* kPreviousOptionsPageKey = "Previous Options Page";
inline constexpr const char* kPreviousPoolPageKey = "Previous Pool Page";
inline constexpr const char* kLastPluginFolderKey = "Last Plugin Folder";

// One platform's overrides: which slave program, plug-in folder and scheme file its slaves use.
// The "..." buttons ask for a path; a path chosen turns its override on.
class PlatformOptionsWidget : public QWidget {
  Q_OBJECT
 public:
  PlatformOptionsWidget(const PlatformPoolOptions& options, Registry& registry, Prompts& prompts,
                        QWidget* parent = nullptr);

  // The values shown, an override without a path turned off.
  PlatformPoolOptions Value() const;

  // The "..." buttons. The slave program is asked for again while the file chosen is no slave
  // program; a cancel changes nothing.
  void BrowseSlave();
  void BrowseFolder();
  void BrowseScheme();

  QCheckBox* SlaveCheck() const { return checks_[0]; }
  QCheckBox* FolderCheck() const { return checks_[1]; }
  QCheckBox* SchemeCheck() const { return checks_[2]; }

 private:
  void SetPath(int row, const std::string& path);

  Registry& registry_;
  Prompts& prompts_;
  std::array<QCheckBox*, 3> checks_{};
  std::array<QLabel*, 3> labels_{};
  std::array<std::string, 3> paths_;
};

class COptionsSheet : public QDialog {
  Q_OBJECT
 public:
  // Shows `edited` and writes the pages back into it on OK. Opens on the page the registry kept.
  COptionsSheet(Options& edited, Registry& registry, Prompts& prompts, QWidget* parent = nullptr);

  void accept() override;
  // Remembers the active page however the sheet closes.
  void done(int result) override;

  QTabWidget* Pages() const { return pages_; }
  QSpinBox* StatusUpdateEdit() const { return statusUpdate_; }
  QButtonGroup* TimeUnitButtons() const { return timeUnits_; }
  QComboBox* UnitList() const { return unit_; }
  QSpinBox* LaunchThrottleEdit() const { return throttle_; }
  QLineEdit* MinimumVersionEdit() const { return version_; }
  QCheckBox* ShutdownMessengersCheck() const { return shutdownMessengers_; }
  QSpinBox* PortEdit() const { return port_; }
  QCheckBox* BanCheck() const { return ban_; }
  QSpinBox* CrashesEdit() const { return crashes_; }
  PlatformOptionsWidget* DefaultPoolPage(int platform) const { return platforms_.at(platform); }
  // The Folders page: the category shown and its folders, one editable row each and an empty
  // row for a new one.
  QComboBox* FolderCategoryList() const { return folderCategory_; }
  QListWidget* FolderRows() const { return folderRows_; }
  // The Event Commands page: the events by title, the legend of the one shown, and its commands,
  // one editable row each and an empty row for a new one.
  QComboBox* EventList() const { return eventList_; }
  QLabel* EventLegend() const { return eventLegend_; }
  QListWidget* CommandRows() const { return commandRows_; }
  // The "..." button of the command editor: a program chosen goes into the current row (the
  // empty row when none is current), quoted when it holds a blank, ready for its parameters.
  void BrowseCommand();

 private:
  QWidget* MakeGlobalPage();
  QWidget* MakeConnectionPage();
  QWidget* MakeErrorsPage();
  QWidget* MakeEventsPage();
  QWidget* MakeDefaultPoolPage(Prompts& prompts);
  QWidget* MakeFoldersPage();
  // The editor's rows go into the category shown, then `category` is shown.
  void ShowFolderCategory(int category);
  // The editor's rows go into the event shown, then the event of list item `item` is shown.
  void ShowEvent(int item);
  // A row edited: a ";" is refused (the row gets its text back), a last row filled in gets a new
  // empty row after it.

  Options& edited_;
  Registry& registry_;
  QTabWidget* pages_;
  QSpinBox* statusUpdate_ = nullptr;
  QButtonGroup* timeUnits_ = nullptr;
  QComboBox* unit_ = nullptr;
  QSpinBox* throttle_ = nullptr;
  QLineEdit* version_ = nullptr;
  QCheckBox* shutdownMessengers_ = nullptr;
  QSpinBox* port_ = nullptr;
  QCheckBox* ban_ = nullptr;
  QSpinBox* crashes_ = nullptr;
  std::array<PlatformOptionsWidget*, kPlatformCount> platforms_{};
  // A copy of the search folders: written to the registry only on OK.
  std::vector<FolderCategory> categories_;
  QComboBox* folderCategory_ = nullptr;
  QListWidget* folderRows_ = nullptr;
  int shownCategory_ = -1;
  // A copy of the event commands: written into the options only on OK.
  EventSet events_;
  std::vector<Event*> eventsByTitle_;
  Event* shownEvent_ = nullptr;
  QComboBox* eventList_ = nullptr;
  QLabel* eventLegend_ = nullptr;
  QListWidget* commandRows_ = nullptr;
  Prompts& prompts_;
};

// A pool's options, one page a platform. OK hands them to ApplyPoolOptionsSheet.
class CPoolOptionsSheet : public QDialog {
  Q_OBJECT
 public:
  CPoolOptionsSheet(CPoolDoc& pool, Registry& registry, Prompts& prompts, QWidget* parent = nullptr);

  void accept() override;
  void done(int result) override;

  QTabWidget* Pages() const { return pages_; }
  PlatformOptionsWidget* Page(int platform) const { return platforms_.at(platform); }

 private:
  CPoolDoc& pool_;
  Registry& registry_;
  Prompts& prompts_;
  QTabWidget* pages_;
  std::array<PlatformOptionsWidget*, kPlatformCount> platforms_{};
};

}  // namespace tessary
