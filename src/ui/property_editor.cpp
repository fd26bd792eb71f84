/*
 * Presents a SettingsRecord as a two-column Qt tree, edits its values in place, and shows a
 * writer's options in a dialog of their own. PropertyModel turns setting ids into indexes by
 * storing each id as the index's internal id, and it registers as the record's observer so that
 * any change repaints every shown row. PropertyDelegate builds an editor for each kind of setting,
 * and it moves values between editor and model in the same types that the model's EditRole gives
 * and setData accepts. PropertyEditor puts push buttons in the value cells of Button rows and
 * enables each one when its setting is available. WriterOptionsDialog edits a copy of the output
 * record and copies the options branch back only on OK.
 */
#include "ui/property_editor.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <limits>

#include "imageio/writer_file_filter.h"
#include "support/prompts.h"
#include "ui/qt_prompts.h"

namespace tessary {

namespace {

// The length is passed explicitly, so a string_view that is not null-terminated still converts
// correctly.
QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Each channel is clamped to 0..1 before QColor::fromRgbF sees it, so a red of 1.3 shows as full
// red and -0.2 shows as none. Only red, green and blue are carried.
QColor ToQColor(Color color) {
  auto channel = [](float value) { return std::clamp(static_cast<double>(value), 0.0, 1.0); };
  return QColor::fromRgbF(static_cast<float>(channel(color.red)), static_cast<float>(channel(color.green)),
                          static_cast<float>(channel(color.blue)));
}

// This is the reverse of ToQColor, and the QColor's alpha is dropped.
Color FromQColor(const QColor& color) {
  return {static_cast<float>(color.redF()), static_cast<float>(color.greenF()),
          static_cast<float>(color.blueF())};
}

// The largest magnitude a float spin box offers when the setting has no limit of its own.
constexpr double kOpenFloatLimit = 1e9;

// A line edit with a button beside it ("..."): file names and colours are typed or chosen.
class LineWithButton final : public QWidget {
 public:
  // The line gets stretch 1 so the button keeps its own width. The focus proxy sends the view's
  // focus to the line so typing starts there. Auto-fill paints a background so the cell's text
  // does not show through the editor.
  explicit LineWithButton(QWidget* parent)
      : QWidget(parent), line(new QLineEdit(this)), button(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(line, 1);
    layout->addWidget(button);
    button->setText(QStringLiteral("..."));
    setFocusProxy(line);
    setAutoFillBackground(true);
  }
  QLineEdit* line;
  QToolButton* button;
};

// Returns null when the index belongs to another model or to none, so callers must check the
// result before use.
const PropertyModel* ModelOf(const QModelIndex& index) {
  return qobject_cast<const PropertyModel*>(index.model());
}

}  // namespace

// --- PropertyModel -------------------------------------------------------------------------------

PropertyModel::PropertyModel(QObject* parent) : QAbstractItemModel(parent) {}

// Unregistering here stops the record from calling back into a destroyed observer.
PropertyModel::~PropertyModel() {
  if (record_ != nullptr) record_->RemoveObserver(this);
}

// The reset around the swap makes attached views drop every index made against the old record. A
// root the schema lacks falls back to kRootSetting. The observer registration moves from the old
// record to the new one.
void PropertyModel::SetRecord(SettingsRecord* record, SettingId root) {
  beginResetModel();
  if (record_ != nullptr) record_->RemoveObserver(this);
  record_ = record;
  root_ = (record != nullptr && record->GetSchema().Contains(root)) ? root : kRootSetting;
  if (record_ != nullptr) record_->AddObserver(this);
  endResetModel();
}

// Every row is re-sent, because time and distance texts depend on the units.
void PropertyModel::SetDisplayUnits(const DisplayUnits& units) {
  units_ = units;
  RefreshAll();
}

// Returns a copy whose fps is the record's own through RecordFps, with the stored fps as the
// fallback.
DisplayUnits PropertyModel::Units() const {
  DisplayUnits units = units_;
  if (record_ != nullptr) units.fps = RecordFps(*record_, units_.fps);
  return units;
}

// An empty member vector stands for "no children" so a reference can still be returned. The root
// is exempt from the button rule, so a button given as root still lists its children.
const std::vector<SettingId>& PropertyModel::ShownChildren(SettingId id) const {
  // A button's children are its own business (the writers' options of "Save Options").
  if (record_ == nullptr || (id != root_ && record_->Def(id).kind == SettingKind::Button)) return noChildren_;
  return record_->Children(id);
}

// Searches the siblings in shown order. It returns -1 when the setting sits under a button row.
// record_ must be non-null.
int PropertyModel::RowOf(SettingId id) const {
  const auto& siblings = ShownChildren(record_->Parent(id));
  for (std::size_t row = 0; row < siblings.size(); ++row) {
    if (siblings[row] == id) return static_cast<int>(row);
  }
  return -1;
}

// The root maps to an invalid index, which Qt reads as the top level. Each index's internal id is
// its SettingId, so SettingAt can recover it.
QModelIndex PropertyModel::IndexOf(SettingId id, int column) const {
  if (record_ == nullptr || id == root_ || !record_->GetSchema().Contains(id)) return {};
  const int row = RowOf(id);
  return row < 0 ? QModelIndex() : createIndex(row, column, static_cast<quintptr>(id));
}

// Indexes from other models are refused, so a foreign internal id is never read as a setting.
SettingId PropertyModel::SettingAt(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return kNoSetting;
  return static_cast<SettingId>(index.internalId());
}

// An invalid parent stands for root_. Rows follow ShownChildren order, so index() and RowOf agree.
QModelIndex PropertyModel::index(int row, int column, const QModelIndex& parent) const {
  if (record_ == nullptr || row < 0 || column < 0 || column >= kColumnCount) return {};
  const SettingId parentId = parent.isValid() ? SettingAt(parent) : root_;
  const auto& children = ShownChildren(parentId);
  if (static_cast<std::size_t>(row) >= children.size()) return {};
  return createIndex(row, column, static_cast<quintptr>(children[static_cast<std::size_t>(row)]));
}

// The parent index always uses the label column, because rowCount only reports children under that
// column.
QModelIndex PropertyModel::parent(const QModelIndex& child) const {
  const SettingId id = SettingAt(child);
  if (id == kNoSetting) return {};
  return IndexOf(record_->Parent(id), kLabelColumn);
}

// Only label-column indexes have children, so the value cell never expands a subtree of its own.
int PropertyModel::rowCount(const QModelIndex& parent) const {
  if (record_ == nullptr) return 0;
  if (parent.isValid() && parent.column() != kLabelColumn) return 0;
  return static_cast<int>(ShownChildren(parent.isValid() ? SettingAt(parent) : root_).size());
}

int PropertyModel::columnCount(const QModelIndex&) const { return kColumnCount; }

QVariant PropertyModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == kLabelColumn ? QStringLiteral("Setting") : QStringLiteral("Value");
}

// For a distance Float, EditRole is text, so units travel with the number into the line edit. A
// Percent is scaled for its spin box, for example 0.25 becomes 25.0.
QVariant PropertyModel::data(const QModelIndex& index, int role) const {
  const SettingId id = SettingAt(index);
  if (id == kNoSetting) return {};
  const SettingDef& def = record_->Def(id);
  if (index.column() == kLabelColumn) {
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return ToQString(def.label);
    if (role == Qt::FontRole && def.kind == SettingKind::Group) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    return {};
  }
  if (!def.HasValue()) return {};
  switch (role) {
    case Qt::DisplayRole:
      if (def.kind == SettingKind::Bool) return {};  // the check box says it
      return ToQString(SettingText(*record_, id, Units()));
    case Qt::ToolTipRole:
      return ToQString(SettingText(*record_, id, Units()));
    case Qt::CheckStateRole:
      if (def.kind != SettingKind::Bool) return {};
      return record_->Bool(id) ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
      if (def.kind != SettingKind::Color) return {};
      return ToQColor(record_->ColorValue(id));
    case Qt::EditRole:
      switch (def.kind) {
        case SettingKind::Bool:
          return record_->Bool(id);
        case SettingKind::Int:
          return record_->Int(id);
        case SettingKind::Float:
          if (def.distance) return ToQString(SettingText(*record_, id, Units()));
          return static_cast<double>(record_->Float(id));
        case SettingKind::Percent:
          return static_cast<double>(record_->Float(id)) * 100.0;
        case SettingKind::Enum:
          return record_->Entry(id);
        case SettingKind::Color:
          return ToQColor(record_->ColorValue(id));
        default:
          return ToQString(SettingText(*record_, id, Units()));
      }
    default:
      return {};
  }
}

// A QString value is parsed by SetSettingFromText whatever the kind; other types are converted per
// kind. The record's return value decides whether the edit counts, and `before` lets unchanged
// commits pass silently.
bool PropertyModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const SettingId id = SettingAt(index);
  if (id == kNoSetting || index.column() != kValueColumn || !record_->Available(id)) return false;
  const SettingDef& def = record_->Def(id);
  if (!def.HasValue()) return false;
  const SettingValue before = record_->Value(id);
  const bool isText = value.typeId() == QMetaType::QString;
  const std::string text = value.toString().toStdString();
  bool taken = false;
  if (role == Qt::CheckStateRole) {
    if (def.kind != SettingKind::Bool) return false;
    // The check box sends Qt::Checked or Qt::Unchecked as an int.
    taken = record_->SetBool(id, value.toInt() == Qt::Checked);
  } else if (role != Qt::EditRole) {
    return false;
  } else if (isText) {
    // Text editors (distances, colours, file names, plain lines) always arrive here as QString.
    taken = SetSettingFromText(*record_, id, text, Units());
  } else {
    bool ok = false;
    switch (def.kind) {
      case SettingKind::Bool:
        taken = record_->SetBool(id, value.toBool());
        break;
      case SettingKind::Int: {
        const qlonglong number = value.toLongLong(&ok);
        const qlonglong low = std::numeric_limits<std::int32_t>::min(),
                        high = std::numeric_limits<std::int32_t>::max();
        // An out-of-range number is clamped rather than refused: 5000000000 becomes 2147483647.
        taken = ok && record_->SetInt(id, static_cast<std::int32_t>(std::clamp(number, low, high)));
        break;
      }
      case SettingKind::Float:
      case SettingKind::Percent: {
        double number = value.toDouble(&ok);
        // The spin box shows a percentage, so 37.5 is stored as 0.375. NaN and infinity are
        // refused below.
        if (def.kind == SettingKind::Percent) number /= 100.0;
        taken = ok && std::isfinite(number) && record_->SetFloat(id, static_cast<float>(number));
        break;
      }
      case SettingKind::Enum: {
        const int entry = value.toInt(&ok);
        // The entry index must lie within def.entries, so -1 from an empty combo box is refused.
        taken = ok && entry >= 0 && static_cast<std::size_t>(entry) < def.entries.size() &&
                record_->SetEntry(id, entry);
        break;
      }
      case SettingKind::Color: {
        const QColor color = value.value<QColor>();
        taken = color.isValid() && record_->SetColor(id, FromQColor(color));
        break;
      }
      default:
        taken = SetSettingFromText(*record_, id, text, Units());
        break;
    }
  }
  // A value committed unchanged (an editor closed without a change) is no edit.
  if (taken && !(record_->Value(id) == before)) emit RecordEdited();
  return taken;
}

// An unavailable setting gets no flags at all, which greys it and blocks both selection and
// editing. A Bool becomes checkable instead of editable, so it toggles in place through
// CheckStateRole.
Qt::ItemFlags PropertyModel::flags(const QModelIndex& index) const {
  const SettingId id = SettingAt(index);
  if (id == kNoSetting || !record_->Available(id)) return Qt::NoItemFlags;  // greyed
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const SettingDef& def = record_->Def(id);
  if (index.column() == kValueColumn && def.HasValue()) {
    flags |= def.kind == SettingKind::Bool ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  }
  return flags;
}

void PropertyModel::SettingChanged(const SettingsRecord&, SettingId) {
  // A rule may change any setting and the availability of others: every row is brought up to date.
  RefreshAll();
}

void PropertyModel::RefreshAll() {
  if (record_ == nullptr) return;
  RefreshBelow(root_);
  // Sent after the repaint so the editor can re-enable its buttons against the new availability.
  emit RowsRefreshed();
}

// Emits one dataChanged per parent, covering all shown children in both columns; three children
// give rows 0 to 2 and columns 0 to 1. Then it recurses. Children of buttons are skipped because
// ShownChildren is empty for them.
void PropertyModel::RefreshBelow(SettingId parent) {
  const auto& children = ShownChildren(parent);
  if (children.empty()) return;
  const QModelIndex parentIndex = IndexOf(parent, kLabelColumn);
  emit dataChanged(index(0, kLabelColumn, parentIndex),
                   index(static_cast<int>(children.size()) - 1, kValueColumn, parentIndex));
  for (SettingId child : children) RefreshBelow(child);
}

// --- PropertyDelegate ----------------------------------------------------------------------------

QWidget* PropertyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  // Label cells and indexes from other models get the base editor.
  const PropertyModel* model = ModelOf(index);
  const SettingId id = model ? model->SettingAt(index) : kNoSetting;
  if (id == kNoSetting || index.column() != PropertyModel::kValueColumn) {
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  const SettingDef& def = model->Record()->Def(id);
  const Limits& limits = def.limits;
  switch (def.kind) {
    case SettingKind::Int: {
      auto* spin = new QSpinBox(parent);
      const double low = std::numeric_limits<std::int32_t>::min(),
                   high = std::numeric_limits<std::int32_t>::max();
      // Limits are clamped to the int32 range before the cast, so an open maximum becomes
      // 2147483647.
      spin->setRange(static_cast<int>(std::clamp(limits.min.value_or(low), low, high)),
                     static_cast<int>(std::clamp(limits.max.value_or(high), low, high)));
      return spin;
    }
    case SettingKind::Float:
      if (def.distance) return new QLineEdit(parent);  // units may be typed with the number
      [[fallthrough]];
    case SettingKind::Percent: {
      // Percent limits are scaled with the value, so a max of 1.0 shows as 100%. Open limits
      // become ±1e9 before scaling.
      const double scale = def.kind == SettingKind::Percent ? 100.0 : 1.0;
      auto* spin = new QDoubleSpinBox(parent);
      spin->setDecimals(def.kind == SettingKind::Percent ? 2 : 4);
      spin->setRange(limits.min.value_or(-kOpenFloatLimit) * scale,
                     limits.max.value_or(kOpenFloatLimit) * scale);
      spin->setSingleStep(def.kind == SettingKind::Percent ? 1.0 : 0.1);
      if (def.kind == SettingKind::Percent) spin->setSuffix(QStringLiteral("%"));
      return spin;
    }
    case SettingKind::Enum: {
      auto* list = new QComboBox(parent);
      for (const EnumEntry& entry : def.entries) list->addItem(ToQString(entry.label));
      // A choice goes into the record at once, so its rules show while the list is still open.
      auto* self = const_cast<PropertyDelegate*>(this);
      connect(list, &QComboBox::activated, list, [self, list] { emit self->commitData(list); });
      return list;
    }
    case SettingKind::Color: {
      auto* editor = new LineWithButton(parent);
      // The QPointer becomes null if the view deletes the editor while the modal colour dialog
      // runs. The check after the dialog stops writes into a deleted widget.
      QPointer<LineWithButton> guard(editor);
      auto* self = const_cast<PropertyDelegate*>(this);
      connect(editor->button, &QToolButton::clicked, editor, [guard, self] {
        const auto current = ParseColor(guard->line->text().toStdString());
        // The dialog starts from the typed colour when ParseColor reads it, else from black. A
        // cancelled dialog returns an invalid colour, and nothing changes.
        const QColor chosen = QColorDialog::getColor(current ? ToQColor(*current) : QColor(Qt::black), guard);
        if (!guard || !chosen.isValid()) return;
        guard->line->setText(ToQString(ColorText(FromQColor(chosen))));
        // commitData pushes the new text through setModelData at once, without waiting for the
        // editor to close.
        emit self->commitData(guard);
      });
      return editor;
    }
    case SettingKind::FileName: {
      auto* editor = new LineWithButton(parent);
      QPointer<LineWithButton> guard(editor);
      auto* self = const_cast<PropertyDelegate*>(this);
      // The prompts pointer is copied when the editor is made, so a later SetPrompts does not
      // reach an editor that is already open.
      Prompts* prompts = prompts_;
      // The "OUT" browse type offers the writers' output filter; any other browse type gets the
      // all-files filter.
      const bool outputName = def.browseType == "OUT";
      const std::string title = def.label;
      connect(editor->button, &QToolButton::clicked, editor, [guard, self, prompts, outputName, title] {
        FileRequest request;
        request.title = title;
        request.filter = outputName ? OutputFileFilter() : std::string("All Files (*.*)|*.*|****||");
        request.startPath = guard->line->text().toStdString();
        std::optional<std::string> chosen;
        if (prompts != nullptr) {
          // Both paths ask with a save request, so a file that does not exist yet can be named.
          chosen = prompts->SaveRequest(request);
        } else {
          QtPrompts dialogs(guard);
          chosen = dialogs.SaveRequest(request);
        }
        if (!guard || !chosen) return;
        guard->line->setText(ToQString(*chosen));
        emit self->commitData(guard);
      });
      return editor;
    }
    case SettingKind::Bool:
    case SettingKind::Group:
    case SettingKind::Button:
      // A Bool is edited by its check box and a Button by its push button; a Group has no value.
      return nullptr;
    default:
      return new QLineEdit(parent);
  }
}

// Dispatches on the editor types that createEditor makes. LineWithButton has no Q_OBJECT, so only
// dynamic_cast can recognise it. Its own QLineEdit is a child, not the editor, so the QLineEdit
// branch does not catch it.
void PropertyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QVariant value = index.data(Qt::EditRole);
  if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
    spin->setValue(value.toInt());
  } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) {
    spin->setValue(value.toDouble());
  } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
    // EditRole gives an Enum's entry index, which equals the combo box row.
    list->setCurrentIndex(value.toInt());
  } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setText(value.toString());
  } else if (auto* both = dynamic_cast<LineWithButton*>(editor)) {
    // Colours edit as their text; the swatch's QColor would lose the exact numbers.
    both->line->setText(index.data(Qt::DisplayRole).toString());
  } else {
    QStyledItemDelegate::setEditorData(editor, index);
  }
}

// interpretText takes typed but unconfirmed digits into the value. Numbers go to the model as int
// or double and take setData's per-kind path. Line texts go as QString and are parsed.
void PropertyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
  if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
    spin->interpretText();
    model->setData(index, spin->value());
  } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) {
    spin->interpretText();
    model->setData(index, spin->value());
  } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
    model->setData(index, list->currentIndex());
  } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    model->setData(index, line->text());
  } else if (auto* both = dynamic_cast<LineWithButton*>(editor)) {
    model->setData(index, both->line->text());
  } else {
    QStyledItemDelegate::setModelData(editor, model, index);
  }
}

// --- PropertyEditor ------------------------------------------------------------------------------

PropertyEditor::PropertyEditor(QWidget* parent)
    : QTreeView(parent), model_(new PropertyModel(this)), delegate_(new PropertyDelegate(this)) {
  setModel(model_);
  setItemDelegate(delegate_);
  setAlternatingRowColors(true);
  setUniformRowHeights(true);
  // CurrentChanged opens an editor as soon as a value cell becomes current, so keyboard moves edit
  // without a double click.
  setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  header()->setSectionResizeMode(PropertyModel::kLabelColumn, QHeaderView::ResizeToContents);
  header()->setStretchLastSection(true);
  connect(model_, &PropertyModel::RecordEdited, this, &PropertyEditor::RecordEdited);
  connect(model_, &PropertyModel::RowsRefreshed, this, &PropertyEditor::UpdateButtons);
}

PropertyEditor::~PropertyEditor() = default;

void PropertyEditor::SetRecord(SettingsRecord* record, SettingId root) {
  // The model reset drops the old rows, then the tree is expanded, buttons are placed for the new
  // record, and their enabled state is set.
  model_->SetRecord(record, root);
  expandAll();
  PlaceButtons(QModelIndex());
  UpdateButtons();
}

void PropertyEditor::SetDisplayUnits(int timeFormat, MeasurementUnit unit) {
  DisplayUnits units = model_->Units();
  units.timeFormat = timeFormat;
  units.unit = unit;
  // The fallback fps is stored here; Units() later swaps in the record's own fps when it has one.
  units.fps = fallbackFps_;
  model_->SetDisplayUnits(units);
}

void PropertyEditor::SetFallbackFps(int fps) {
  // Zero or a negative fps falls back to kDefaultDisplayFps. The current units are then re-applied
  // so times are redrawn with the new fps.
  fallbackFps_ = fps > 0 ? fps : kDefaultDisplayFps;
  SetDisplayUnits(model_->Units().timeFormat, model_->Units().unit);
}

void PropertyEditor::SetPrompts(Prompts* prompts) {
  prompts_ = prompts;
  delegate_->SetPrompts(prompts);
}

// Walks the shown rows depth-first and puts a QPushButton, which captures its id, in the value
// cell of each Button row. Children of buttons are never listed, so the walk stops there.
void PropertyEditor::PlaceButtons(const QModelIndex& parent) {
  for (int row = 0; row < model_->rowCount(parent); ++row) {
    const QModelIndex label = model_->index(row, PropertyModel::kLabelColumn, parent);
    const SettingId id = model_->SettingAt(label);
    if (model_->Record()->Def(id).kind == SettingKind::Button) {
      auto* button = new QPushButton(ToQString(model_->Record()->Def(id).label), this);
      connect(button, &QPushButton::clicked, this, [this, id] { PressButton(id); });
      setIndexWidget(model_->index(row, PropertyModel::kValueColumn, parent), button);
    }
    PlaceButtons(label);
  }
}

void PropertyEditor::UpdateButtons() {
  SettingsRecord* record = model_->Record();
  if (record == nullptr) return;
  // Ids are tried upward from 1 until the schema lacks one. Buttons without a placed widget, such
  // as those outside the shown branch, are skipped.
  for (SettingId id = 1; record->GetSchema().Contains(id); ++id) {
    if (record->Def(id).kind != SettingKind::Button) continue;
    const QModelIndex index = model_->IndexOf(id, PropertyModel::kValueColumn);
    if (QWidget* button = index.isValid() ? indexWidget(index) : nullptr)
      button->setEnabled(record->Available(id));
  }
}

void PropertyEditor::PressButton(SettingId id) {
  // The signal goes first. Then only the output record's available "Save Options" opens the
  // options dialog, and only when the chosen writer has an options group.
  emit ButtonPressed(id);
  auto* output = dynamic_cast<NewOutputSettings*>(model_->Record());
  if (output != nullptr && id == NewOutputSettings::kSaveOptions && output->Available(id)) {
    WriterOptionsDialog dialog(*output, model_->Units(), this);
    if (dialog.HasOptions()) dialog.exec();
  }
}

// --- WriterOptionsDialog -------------------------------------------------------------------------

WriterOptionsDialog::WriterOptionsDialog(NewOutputSettings& output, const DisplayUnits& units,
                                         QWidget* parent)
    : QDialog(parent),
      output_(output),
      working_(std::make_unique<NewOutputSettings>(output)),
      editor_(new PropertyEditor(this)) {
  // The editor shows only the chosen writer's options group of working_, a copy of the output.
  // With no writer or no group, no record is set and HasOptions() is false.
  const ImageWriter* writer = output.Writer();
  if (writer != nullptr) group_ = output.OptionsGroup(*writer);
  setWindowTitle(writer != nullptr ? ToQString(writer->typeName + " Options")
                                   : QStringLiteral("Save Options"));
  editor_->SetDisplayUnits(units.timeFormat, units.unit);
  if (group_ != kNoSetting) editor_->SetRecord(working_.get(), group_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &WriterOptionsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &WriterOptionsDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(editor_);
  layout->addWidget(buttons);
  resize(360, 240);
}

// The model is detached here because working_ is destroyed before QDialog deletes the child
// editor. Otherwise the model's destructor would unregister from a freed record.
WriterOptionsDialog::~WriterOptionsDialog() { editor_->SetRecord(nullptr); }

// Copies every valued setting below `id`, recursing through all children, including those of
// buttons that the tree hides.
void WriterOptionsDialog::CopyBranch(const SettingsRecord& from, SettingsRecord& to, SettingId id) const {
  for (SettingId child : from.Children(id)) {
    if (from.Def(child).HasValue()) to.SetValue(child, from.Value(child));
    CopyBranch(from, to, child);
  }
}

void WriterOptionsDialog::accept() {
  // Values reach the output only on OK; Cancel leaves it untouched.
  if (group_ != kNoSetting) CopyBranch(*working_, output_, group_);
  QDialog::accept();
}

}  // namespace tessary
