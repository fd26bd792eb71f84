#pragma once
// The property editor: a tree that shows and edits one settings record, or one branch of it.
// Rows are settings (groups hold their children; the children of a button row belong to the
// button and are not shown); the columns are the label and the value. Edits go into the record
// at once, and every change the record announces (its own rules included) refreshes all rows,
// so a resolution preset shows its width, height and aspect as soon as it is chosen.
// Settings that are not available are shown greyed and cannot be edited.

#include <QAbstractItemModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <memory>
#include <vector>

#include "framework/setting_text.h"
#include "framework/settings_record.h"
#include "jobdef/output_settings.h"

namespace tessary {

class Prompts;

// The record as a two-column tree model.
class PropertyModel final : public QAbstractItemModel, private SettingsObserver {
  Q_OBJECT
 public:
  enum Column { kLabelColumn = 0, kValueColumn = 1, kColumnCount = 2 };

  explicit PropertyModel(QObject* parent = nullptr);
  ~PropertyModel() override;

  // Shows the settings below `root` of `record` (not owned; nullptr shows nothing). The record
  // must outlive the model or be replaced first.
  void SetRecord(SettingsRecord* record, SettingId root = kRootSetting);
  SettingsRecord* Record() const { return record_; }
  SettingId Root() const { return root_; }

  // The user's units; times count in the record's own "FPS" when it has one, else in units.fps.
  void SetDisplayUnits(const DisplayUnits& units);
  DisplayUnits Units() const;

  QModelIndex IndexOf(SettingId id, int column = kValueColumn) const;
  SettingId SettingAt(const QModelIndex& index) const;

  // Value column roles: DisplayRole the text; EditRole the value as its editor takes it (int,
  // double, the percentage for percents, the entry index for enumerations, QColor for colours,
  // text otherwise); CheckStateRole for booleans; DecorationRole a colour's swatch.
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 signals:
  // The user changed a value.
  void RecordEdited();
  // Values or availability changed, by an edit or by the record's rules.
  void RowsRefreshed();

 private:
  void SettingChanged(const SettingsRecord& record, SettingId setting) override;
  void RefreshAll();
  void RefreshBelow(SettingId parent);
  const std::vector<SettingId>& ShownChildren(SettingId id) const;
  int RowOf(SettingId id) const;

  SettingsRecord* record_ = nullptr;
  SettingId root_ = kRootSetting;
  DisplayUnits units_;
  std::vector<SettingId> noChildren_;
};

// Makes the editor of each kind of value: spin boxes with the setting's limits, lists of
// entries, colour choosers, line edits for times, distances and frame ranges, and a line edit
// with a browse button for file names.
class PropertyDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit PropertyDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

  // File-name browsing asks through `prompts` (not owned) when set, else through Qt dialogs.
  void SetPrompts(Prompts* prompts) { prompts_ = prompts; }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 private:
  Prompts* prompts_ = nullptr;
};

class PropertyEditor : public QTreeView {
  Q_OBJECT
 public:
  explicit PropertyEditor(QWidget* parent = nullptr);
  ~PropertyEditor() override;

  // Shows and edits `record` below `root` (not owned; nullptr shows nothing). Edits go into the
  // record at once.
  void SetRecord(SettingsRecord* record, SettingId root = kRootSetting);
  SettingsRecord* Record() const { return model_->Record(); }
  // How times and distances are shown: the "Time Units" format and the "Unit of Measurement".
  void SetDisplayUnits(int timeFormat, MeasurementUnit unit);
  // Frames per second of times in records without an "FPS" of their own.
  void SetFallbackFps(int fps);
  void SetPrompts(Prompts* prompts);

  PropertyModel& Model() const { return *model_; }
  // The button row `id` was pressed: signals ButtonPressed; "Save Options" of an output record
  // opens the chosen format's options.
  void PressButton(SettingId id);

 signals:
  void RecordEdited();
  void ButtonPressed(tessary::SettingId id);

 private:
  void PlaceButtons(const QModelIndex& parent);
  void UpdateButtons();

  PropertyModel* model_;
  PropertyDelegate* delegate_;
  Prompts* prompts_ = nullptr;
  int fallbackFps_ = kDefaultDisplayFps;
};

// The options of the output record's chosen format ("Save Options") in a dialog of their own.
// Edits are made on a copy and go into the record on OK.
class WriterOptionsDialog final : public QDialog {
  Q_OBJECT
 public:
  WriterOptionsDialog(NewOutputSettings& output, const DisplayUnits& units, QWidget* parent = nullptr);
  ~WriterOptionsDialog() override;

  // Whether the chosen format has options to show.
  bool HasOptions() const { return group_ != kNoSetting; }
  PropertyEditor& Editor() const { return *editor_; }
  void accept() override;

 private:
  void CopyBranch(const SettingsRecord& from, SettingsRecord& to, SettingId id) const;

  NewOutputSettings& output_;
  std::unique_ptr<NewOutputSettings> working_;
  SettingId group_ = kNoSetting;
  PropertyEditor* editor_;
};

}  // namespace tessary
