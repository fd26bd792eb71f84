/*
 * Provides the options dialogs: the server-wide options sheet and one pool's override sheet. Both
 * reuse PlatformOptionsWidget, one per platform, for the three override rows (slave, plugin
 * folders, scheme). COptionsSheet edits a copy of the event list and a set of folder categories
 * through list editors whose rows are written back only when another event or category is shown or
 * the sheet is accepted. accept copies every control into the Options it was given. done remembers
 * the open tab for next time; CPoolOptionsSheet does the same, and hands its values to the pool
 * only after it has closed.
 */
#include "ui/options_sheet_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <climits>

#include "farm/pool_doc.h"
#include "net/slave_program.h"
#include "records/pool_options_sheet.h"
#include "support/prompts.h"
#include "support/registry.h"
#include "support/string_table.h"
#include "support/strings.h"
#include "ui/main_window.h"

namespace tessary {

namespace {

// Labels show at most this many characters of a path; the full path is in the tooltip.
constexpr std::size_t kShownPathChars = 40;

// Row numbers of the override grid, also used as indexes into checks_, labels_ and paths_.
enum PathRow { kSlaveRow = 0, kFolderRow = 1, kSchemeRow = 2 };

QString FromString(const std::string& text) { return QString::fromStdString(text); }

// Messages refusing a ";" in a list editor's row.
constexpr std::int32_t kCommandWithSeparator = 7265;
constexpr std::int32_t kFolderWithSeparator = 7267;

// An editable row of a list editor (commands, folders); it keeps its last accepted text to go
// back to.
void AddEditorRow(QListWidget& rows, const std::string& text) {
  // The accepted text is kept under Qt::UserRole so that a refused edit can go back to it.
  auto* row = new QListWidgetItem(FromString(text), &rows);
  row->setFlags(row->flags() | Qt::ItemIsEditable);
  row->setData(Qt::UserRole, row->text());
}

// The texts of a list editor's rows, in order.
std::vector<std::string> RowTexts(const QListWidget& rows) {
  std::vector<std::string> texts;
  for (int row = 0; row < rows.count(); ++row) texts.push_back(rows.item(row)->text().toStdString());
  return texts;
}

// A row of a list editor was edited. The list is stored joined by ";", so a text holding one goes
// back to the row's last accepted text, with message `refusal`; else it is accepted, and the last
// row, once filled in, gets a new empty row after it.
void EditorRowChanged(QListWidget& rows, QListWidgetItem& row, Prompts& prompts, std::int32_t refusal) {
  // Blocked because setText and the new row would otherwise fire itemChanged again and re-enter
  // this function.
  const QSignalBlocker quiet(&rows);
  if (row.text().contains(QLatin1Char(';'))) {
    row.setText(row.data(Qt::UserRole).toString());
    prompts.MessageRequest(Strings().Get(refusal), kRequestOk, kAnswerYes);
    return;
  }
  row.setData(Qt::UserRole, row.text());
  // Filling in the trailing blank row adds another blank one, so there is always a row for a new
  // entry. For example, typing "render.bat" into the last, empty row accepts it and adds a new
  // empty row below.
  if (rows.row(&row) == rows.count() - 1 && !row.text().isEmpty()) AddEditorRow(rows, "");
}


// The page index kept in the registry, or the first page when it names none.
int RememberedPage(const Registry& registry, const char* key, int pageCount) {
  // An index out of range falls back to 0. A stored 7 with six pages opens the first page.
  const int index = registry.GetRegistryValue<int>(kGeneralSection, key, 0);
  return index >= 0 && index < pageCount ? index : 0;
}

// The sheet's buttons: OK and Cancel only.
QDialogButtonBox* AddOkCancel(QDialog& dialog, QVBoxLayout& layout) {
  // Accept and reject go to the dialog's accept and reject, so subclasses' overrides of accept run
  // on OK.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout.addWidget(buttons);
  return buttons;
}

QSpinBox* MakeIntegerEdit(int minimum, int maximum, int value, QWidget* parent) {
  auto* edit = new QSpinBox(parent);
  edit->setRange(minimum, maximum);
  edit->setValue(value);
  return edit;
}

}  // namespace

// --- PlatformOptionsWidget ------------------------------------------------------------------------

PlatformOptionsWidget::PlatformOptionsWidget(const PlatformPoolOptions& options, Registry& registry,
                                             Prompts& prompts, QWidget* parent)
    : QWidget(parent), registry_(registry), prompts_(prompts) {
  // Each row has a check box, a framed label for the path and a browse button. Column 1 stretches,
  // and row 3 takes the spare height below the three rows.
  auto* grid = new QGridLayout(this);
  const char* texts[] = {"Override &Slave", "Override &Plugin Folders", "Override S&cheme"};
  const bool flags[] = {options.overrideSlave, options.overrideFolders, options.overrideScheme};
  const std::string* paths[] = {&options.slavePath, &options.folderPath, &options.schemePath};
  for (int row = 0; row < 3; ++row) {
    checks_[row] = new QCheckBox(tr(texts[row]), this);
    checks_[row]->setChecked(flags[row]);
    labels_[row] = new QLabel(this);
    labels_[row]->setFrameShape(QFrame::StyledPanel);
    labels_[row]->setMinimumWidth(240);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setMaximumWidth(32);
    grid->addWidget(checks_[row], row, 0);
    grid->addWidget(labels_[row], row, 1);
    grid->addWidget(browse, row, 2);
    SetPath(row, *paths[row]);
  }
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(3, 1);
  // Reads each browse button back from grid column 2, where the loop above placed it.
  auto buttonOf = [grid](int row) { return static_cast<QPushButton*>(grid->itemAtPosition(row, 2)->widget()); };
  connect(buttonOf(kSlaveRow), &QPushButton::clicked, this, &PlatformOptionsWidget::BrowseSlave);
  connect(buttonOf(kFolderRow), &QPushButton::clicked, this, &PlatformOptionsWidget::BrowseFolder);
  connect(buttonOf(kSchemeRow), &QPushButton::clicked, this, &PlatformOptionsWidget::BrowseScheme);
}

// paths_ keeps the full text; the label shows the abbreviated form.
void PlatformOptionsWidget::SetPath(int row, const std::string& path) {
  paths_[row] = path;
  labels_[row]->setText(FromString(GetAbbreviated(path, kShownPathChars)));
  labels_[row]->setToolTip(FromString(path));
}

// Builds the result from the check boxes and stored paths, then normalises it with
// ClearEmptyOverrides.
PlatformPoolOptions PlatformOptionsWidget::Value() const {
  PlatformPoolOptions value;
  value.overrideSlave = checks_[kSlaveRow]->isChecked();
  value.overrideFolders = checks_[kFolderRow]->isChecked();
  value.overrideScheme = checks_[kSchemeRow]->isChecked();
  value.slavePath = paths_[kSlaveRow];
  value.folderPath = paths_[kFolderRow];
  value.schemePath = paths_[kSchemeRow];
  value.ClearEmptyOverrides();
  return value;
}

// Keeps asking until the chosen file passes IsSlaveProgram or the prompt is cancelled. Each
// refused path is reported before asking again. An accepted file also ticks its override.
void PlatformOptionsWidget::BrowseSlave() {
  FileRequest request;
  request.title = Strings().Get(108);
  request.filter = Strings().Get(109);
  request.startPath = paths_[kSlaveRow];
  for (;;) {
    const std::optional<std::string> path = prompts_.OpenRequest(request);
    if (!path) return;
    if (IsSlaveProgram(*path)) {
      SetPath(kSlaveRow, *path);
      checks_[kSlaveRow]->setChecked(true);
      return;
    }
    prompts_.MessageRequest(Strings().Format(181, *path), kRequestOk, kAnswerYes);
  }
}

// With no folder yet, the prompt starts at the last plugin folder stored under "Files", or "."
// when none was stored. The chosen folder is stored for the next time.
void PlatformOptionsWidget::BrowseFolder() {
  const std::string start = paths_[kFolderRow].empty()
                                ? registry_.GetRegistryString("Files", kLastPluginFolderKey, ".")
                                : paths_[kFolderRow];
  const std::optional<std::string> folder = prompts_.DirRequest(Strings().Get(4791), start);
  if (!folder) return;
  registry_.SetRegistryString("Files", kLastPluginFolderKey, *folder);
  SetPath(kFolderRow, *folder);
  checks_[kFolderRow]->setChecked(true);
}

// Unlike the slave browse, any chosen file is taken without a check, and its override is ticked.
void PlatformOptionsWidget::BrowseScheme() {
  FileRequest request;
  request.title = Strings().Get(125);
  request.filter = Strings().Get(124);
  request.startPath = paths_[kSchemeRow];
  const std::optional<std::string> path = prompts_.OpenRequest(request);
  if (!path) return;
  SetPath(kSchemeRow, *path);
  checks_[kSchemeRow]->setChecked(true);
}

// --- COptionsSheet ---------------------------------------------------------------------------------

COptionsSheet::COptionsSheet(Options& edited, Registry& registry, Prompts& prompts, QWidget* parent)
    : QDialog(parent),
      edited_(edited),
      registry_(registry),
      pages_(new QTabWidget(this)),
      events_(edited.events),
      prompts_(prompts) {
  // events_ is the sheet's own copy of the events; edits reach the given Options only in accept.
  setWindowTitle(FromString(Strings().Get(231)));
  pages_->addTab(MakeGlobalPage(), tr("Global"));
  pages_->addTab(MakeConnectionPage(), tr("Connection"));
  pages_->addTab(MakeErrorsPage(), tr("Errors"));
  pages_->addTab(MakeEventsPage(), tr("Event Commands"));
  pages_->addTab(MakeDefaultPoolPage(prompts), tr("Default Pool Options"));
  pages_->addTab(MakeFoldersPage(), tr("Folders"));
  // The last tab shown, which done stores, so the sheet reopens where it was left.
  pages_->setCurrentIndex(RememberedPage(registry_, kPreviousOptionsPageKey, pages_->count()));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  AddOkCancel(*this, *layout);
  // Wide enough for every page's tab, so none hides behind the tab bar's scroll buttons.
  pages_->setUsesScrollButtons(false);
}

QWidget* COptionsSheet::MakeGlobalPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);

  auto* status = new QGroupBox(tr("Status Percentages"), page);
  auto* statusRow = new QHBoxLayout(status);
  statusUpdate_ = MakeIntegerEdit(Options::kMinStatusUpdateTime, Options::kMaxStatusUpdateTime,
                                  edited_.statusUpdateTime, status);
  statusRow->addWidget(new QLabel(tr("Update Every:"), status));
  statusRow->addWidget(statusUpdate_);
  statusRow->addWidget(new QLabel(tr("Seconds"), status));
  statusRow->addStretch();
  layout->addWidget(status);

  auto* time = new QGroupBox(tr("Show time as"), page);
  auto* timeColumn = new QVBoxLayout(time);
  timeUnits_ = new QButtonGroup(time);
  const char* timeTexts[] = {"SMPTE (00:00:00)", "Frames Elapsed (0)", "Cel Number (1)"};
  for (int id = 0; id < 3; ++id) {
    auto* button = new QRadioButton(tr(timeTexts[id]), time);
    timeUnits_->addButton(button, id);
    timeColumn->addWidget(button);
  }
  // Radio ids equal the time-unit values 0 to 2. A stored value outside that range checks no
  // button, and accept then leaves timeUnits unchanged.
  if (QAbstractButton* button = timeUnits_->button(edited_.timeUnits)) button->setChecked(true);
  layout->addWidget(time);

  auto* units = new QGroupBox(tr("Units"), page);
  auto* unitRow = new QHBoxLayout(units);
  unit_ = new QComboBox(units);
  unit_->addItems({tr("Centimeters"), tr("Meters"), tr("Feet"), tr("Inches"), tr("Feet and Inches")});
  // Item n is unit n + 1.
  const int unitIndex = static_cast<int>(edited_.unit) - 1;
  // A stored unit of 3 selects index 2, "Feet"; a unit of 0 or above 5 selects the first item.
  // accept writes index plus one, so such a value becomes 1.
  unit_->setCurrentIndex(unitIndex >= 0 && unitIndex < unit_->count() ? unitIndex : 0);
  auto* unitLabel = new QLabel(tr("&Unit of measurement:"), units);
  unitLabel->setBuddy(unit_);
  unitRow->addWidget(unitLabel);
  unitRow->addWidget(unit_);
  unitRow->addStretch();
  layout->addWidget(units);

  auto* throttle = new QGroupBox(tr("Slave Launch Throttle"), page);
  auto* throttleRow = new QHBoxLayout(throttle);
  throttle_ = MakeIntegerEdit(INT_MIN, INT_MAX, edited_.launchThrottle, throttle);
  throttleRow->addWidget(new QLabel(tr("Delay:"), throttle));
  throttleRow->addWidget(throttle_);
  throttleRow->addWidget(new QLabel(tr("Seconds"), throttle));
  throttleRow->addStretch();
  layout->addWidget(throttle);

  auto* autoJoin = new QGroupBox(tr("Pool Auto Join"), page);
  auto* autoJoinRow = new QHBoxLayout(autoJoin);
  version_ = new QLineEdit(FromString(edited_.lowestAutoJoinVersion), autoJoin);
  autoJoinRow->addWidget(new QLabel(tr("Minimum Version:"), autoJoin));
  autoJoinRow->addWidget(version_);
  layout->addWidget(autoJoin);

  shutdownMessengers_ = new QCheckBox(tr("Shutdown running Messengers at exit"), page);
  shutdownMessengers_->setChecked(edited_.autoShutdownMessengers);
  layout->addWidget(shutdownMessengers_);
  layout->addStretch();
  return page;
}

QWidget* COptionsSheet::MakeConnectionPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  port_ = MakeIntegerEdit(Options::kMinPort, Options::kMaxPort, edited_.portNumber, page);
  form->addRow(tr("Port Number:"), port_);
  // An empty local host name is replaced by a text from the string table.
  const QString hostName = QHostInfo::localHostName();
  form->addRow(tr("Host Name:"),
               new QLabel(hostName.isEmpty() ? FromString(Strings().Get(182)) : hostName, page));
  // The machine's own IPv4 addresses, read from its interfaces so that no name lookup can hold
  // the sheet up.
  QStringList addresses;
  for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol) addresses << address.toString();
  }
  auto* addressLabel = new QLabel(addresses.join(QLatin1Char('\n')), page);
  addressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  form->addRow(tr("IP Address:"), addressLabel);
  return page;
}

QWidget* COptionsSheet::MakeErrorsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* banning = new QGroupBox(tr("Banning"), page);
  auto* column = new QVBoxLayout(banning);
  ban_ = new QCheckBox(tr("Ban slave from job if slave crashes."), banning);
  ban_->setChecked(edited_.banWhenCrash);
  column->addWidget(ban_);
  auto* row = new QHBoxLayout;
  auto* before = new QLabel(tr("Ban after "), banning);
  crashes_ = MakeIntegerEdit(Options::kMinCrashesToBan, Options::kMaxCrashesToBan, edited_.numberCrashesToBan,
                             banning);
  auto* after = new QLabel(tr("crashes."), banning);
  row->addWidget(before);
  row->addWidget(crashes_);
  row->addWidget(after);
  row->addStretch();
  column->addLayout(row);
  layout->addWidget(banning);
  layout->addStretch();
  // The limit means something only while banning is on.
  auto enableLimit = [before, after, this](bool on) {
    before->setEnabled(on);
    crashes_->setEnabled(on);
    after->setEnabled(on);
  };
  // Applied once for the initial check state; later toggles go through the connection.
  enableLimit(ban_->isChecked());
  connect(ban_, &QCheckBox::toggled, page, enableLimit);
  return page;
}

QWidget* COptionsSheet::MakeEventsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* label = new QLabel(tr("&Event:"), page);
  eventList_ = new QComboBox(page);
  label->setBuddy(eventList_);
  // Combo item n is eventsByTitle_[n], so an index from the combo box picks its event directly.
  eventsByTitle_ = EventsByTitle(events_);
  for (const Event* event : eventsByTitle_) eventList_->addItem(FromString(event->GetTitle()));
  eventLegend_ = new QLabel(page);
  eventLegend_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  commandRows_ = new QListWidget(page);
  layout->addWidget(label);
  layout->addWidget(eventList_);
  layout->addWidget(eventLegend_);
  layout->addWidget(new QLabel(FromString(Strings().Get(232)), page));
  auto* editorRow = new QHBoxLayout;
  editorRow->addWidget(commandRows_);
  auto* browse = new QPushButton(QStringLiteral("..."), page);
  browse->setMaximumWidth(32);
  editorRow->addWidget(browse, 0, Qt::AlignTop);
  layout->addLayout(editorRow);
  connect(browse, &QPushButton::clicked, this, &COptionsSheet::BrowseCommand);
  connect(commandRows_, &QListWidget::itemChanged, page,
          [this](QListWidgetItem* row) { EditorRowChanged(*commandRows_, *row, prompts_, kCommandWithSeparator); });
  // Switching the event stores the rows being edited before the new event's commands are shown.
  connect(eventList_, &QComboBox::currentIndexChanged, page, [this](int item) { ShowEvent(item); });
  ShowEvent(eventList_->currentIndex());
  return page;
}

// Also used by accept with the current index, which stores the rows without changing what is
// shown.
void COptionsSheet::ShowEvent(int item) {
  // Null before the first call, so the initial call stores nothing.
  if (shownEvent_) {
    StoreCommandRows(*shownEvent_, RowTexts(*commandRows_));
  }
  shownEvent_ = item >= 0 && item < static_cast<int>(eventsByTitle_.size()) ? eventsByTitle_[item] : nullptr;
  // Blocks itemChanged, so clearing and refilling the rows does not run EditorRowChanged.
  const QSignalBlocker quiet(commandRows_);
  commandRows_->clear();
  eventLegend_->clear();
  if (!shownEvent_) return;
  eventLegend_->setText(FromString(shownEvent_->GetLegend()));
  for (const std::string& command : shownEvent_->commands) AddEditorRow(*commandRows_, command);
  // A trailing blank row for typing a new command.
  AddEditorRow(*commandRows_, "");
}

// Works on the current row, or else the last (blank) row. It does nothing when no rows exist,
// which happens only when no event is shown.
void COptionsSheet::BrowseCommand() {
  if (commandRows_->count() == 0) return;
  QListWidgetItem* row = commandRows_->currentItem();
  if (!row) row = commandRows_->item(commandRows_->count() - 1);
  FileRequest request;
  request.title = tr("Command to execute").toStdString();
  request.startPath = row->text().toStdString();
  const std::optional<std::string> path = prompts_.OpenRequest(request);
  if (!path) return;
  // A path with a space is quoted. For example, C:/Program Files/x.exe becomes "C:/Program
  // Files/x.exe" with the quotes. setText then runs EditorRowChanged, which accepts the text and
  // may add a new blank row.
  const bool hasBlank = path->find(' ') != std::string::npos;
  row->setText(FromString(hasBlank ? "\"" + *path + "\"" : *path));
  commandRows_->setCurrentItem(row);
  commandRows_->scrollToItem(row);
  commandRows_->editItem(row);
}

QWidget* COptionsSheet::MakeDefaultPoolPage(Prompts& prompts) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  const char* groups[] = {"PC", "Mac"};
  // One group per platform index, titled from the groups array, each editing the copy's default
  // overrides for that platform.
  for (int platform = 0; platform < kPlatformCount; ++platform) {
    auto* group = new QGroupBox(tr(groups[platform]), page);
    auto* groupLayout = new QVBoxLayout(group);
    platforms_[platform] =
        new PlatformOptionsWidget(edited_.defaultPoolOptions[platform], registry_, prompts, group);
    groupLayout->addWidget(platforms_[platform]);
    layout->addWidget(group);
  }
  layout->addStretch();
  return page;
}

QWidget* COptionsSheet::MakeFoldersPage() {
  // Loaded from the registry here, edited in memory, and written back only in accept.
  categories_ = LoadFolderCategories(registry_);
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* label = new QLabel(tr("&Show folders for: (Used only in DurezaVuvodo Job Wizard)"), page);
  folderCategory_ = new QComboBox(page);
  label->setBuddy(folderCategory_);
  for (const FolderCategory& category : categories_) folderCategory_->addItem(FromString(category.name));
  folderRows_ = new QListWidget(page);
  layout->addWidget(label);
  layout->addWidget(folderCategory_);
  layout->addWidget(new QLabel(FromString(Strings().Get(4228)), page));
  layout->addWidget(folderRows_);
  connect(folderRows_, &QListWidget::itemChanged, page,
          [this](QListWidgetItem* row) { EditorRowChanged(*folderRows_, *row, prompts_, kFolderWithSeparator); });
  connect(folderCategory_, &QComboBox::currentIndexChanged, page, [this](int index) { ShowFolderCategory(index); });
  // -1 means no category, which leaves the editor empty.
  ShowFolderCategory(categories_.empty() ? -1 : 0);
  return page;
}

// Stores the rows of the category shown before showing another. shownCategory_ starts below 0 so
// the first call stores nothing.
void COptionsSheet::ShowFolderCategory(int category) {
  if (shownCategory_ >= 0) {
    StoreEditorRows(categories_[shownCategory_], RowTexts(*folderRows_));
  }
  shownCategory_ = category;
  const QSignalBlocker quiet(folderRows_);
  folderRows_->clear();
  if (category < 0) return;
  for (const std::string& folder : categories_[category].folders) AddEditorRow(*folderRows_, folder);
  AddEditorRow(*folderRows_, "");
}

// Copies every control into the given Options. Re-showing the current category and event first
// stores their rows. QDialog::accept then runs done, which records the open tab.
void COptionsSheet::accept() {
  edited_.statusUpdateTime = statusUpdate_->value();
  // -1 means no button is checked, and the stored value is then kept.
  if (timeUnits_->checkedId() >= 0) edited_.timeUnits = timeUnits_->checkedId();
  edited_.unit = static_cast<MeasurementUnit>(unit_->currentIndex() + 1);
  edited_.launchThrottle = throttle_->value();
  edited_.lowestAutoJoinVersion = version_->text().toStdString();
  edited_.autoShutdownMessengers = shutdownMessengers_->isChecked();
  edited_.portNumber = port_->value();
  edited_.banWhenCrash = ban_->isChecked();
  edited_.numberCrashesToBan = crashes_->value();
  for (int platform = 0; platform < kPlatformCount; ++platform) {
    edited_.defaultPoolOptions[platform] = platforms_[platform]->Value();
  }
  ShowFolderCategory(shownCategory_);
  // Folder categories go straight to the registry, not into the Options.
  SaveFolderCategories(registry_, categories_);
  // The rows of the event shown go into the copy first.
  ShowEvent(eventList_->currentIndex());
  // Assigned after ShowEvent, so the rows still being edited are included.
  edited_.events = events_;
  QDialog::accept();
}

// Runs for OK and Cancel alike, so the tab is remembered either way.
void COptionsSheet::done(int result) {
  registry_.SetRegistryValue(kGeneralSection, kPreviousOptionsPageKey, pages_->currentIndex());
  QDialog::done(result);
}

// --- CPoolOptionsSheet -----------------------------------------------------------------------------

CPoolOptionsSheet::CPoolOptionsSheet(CPoolDoc& pool, Registry& registry, Prompts& prompts, QWidget* parent)
    : QDialog(parent), pool_(pool), registry_(registry), prompts_(prompts), pages_(new QTabWidget(this)) {
  setWindowTitle(FromString(Strings().Get(263)));
  for (int platform = 0; platform < kPlatformCount; ++platform) {
    // Created without a parent; addTab reparents each widget to the tab widget. Tab titles come
    // from consecutive string ids, one per platform.
    platforms_[platform] = new PlatformOptionsWidget(pool.Overrides()[platform], registry, prompts);
    pages_->addTab(platforms_[platform], FromString(Strings().Get(264 + platform)));
  }
  pages_->setCurrentIndex(RememberedPage(registry_, kPreviousPoolPageKey, pages_->count()));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  AddOkCancel(*this, *layout);
}

// The values are read before the dialog closes, and ApplyPoolOptionsSheet gets them only after it
// has closed.
void CPoolOptionsSheet::accept() {
  PoolOptions edited;
  for (int platform = 0; platform < kPlatformCount; ++platform) edited[platform] = platforms_[platform]->Value();
  // Closed first: the restart question is asked with the sheet gone.
  QDialog::accept();
  ApplyPoolOptionsSheet(pool_, edited, prompts_);
}

// As in COptionsSheet, the open tab is stored on OK and on Cancel.
void CPoolOptionsSheet::done(int result) {
  registry_.SetRegistryValue(kGeneralSection, kPreviousPoolPageKey, pages_->currentIndex());
  QDialog::done(result);
}

}  // namespace tessary
