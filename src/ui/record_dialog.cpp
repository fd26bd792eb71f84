#include "ui/record_dialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <numeric>
#include <span>

#include "net/slave_pool.h"
#include "support/string_table.h"
#include "support/strings.h"

namespace tessary {

// The dialog's view of its records: the rows in their order on the screen.
class CRecordDialog::Rows {
 public:
  virtual ~Rows() = default;
  virtual std::size_t Count() const = 0;
  virtual std::string Cell(std::size_t row, RecordField field) const = 0;
  // Where the record a row shows stands in its list: what keeps a selection with its record
  // through a sort. Places hold while Generation stays the same.
  virtual std::size_t PlaceOf(std::size_t row) const = 0;
  // Changes whenever the rows start again from the list (it was cleared elsewhere).
  virtual std::size_t Generation() const = 0;
  // Sorts by `field` in the direction `direction` holds, then flips it.
  virtual void Sort(RecordField field, SortDirection& direction) = 0;
  // Frees the records of `rows`; the other rows keep their order.
  virtual void Remove(const std::vector<std::size_t>& rows) = 0;
};

namespace {

// The rows hold places in the list, never addresses: the dialog runs its own event loop, in which
// slaves keep reporting, and a record added to the list may move every record in memory.
template <typename Record>
class RowsOf final : public CRecordDialog::Rows {
 public:
  using Remover = std::function<void(std::span<const Record* const>)>;

  // The rows come in list order and take their places in ascending order of the first column's
  // text, as the list keeps them while they are added.
  RowsOf(const std::vector<Record>& list, RecordField firstField, Remover remover)
      : list_(list), firstField_(firstField), remover_(std::move(remover)) {
    ShowWholeList();
  }

  std::size_t Count() const override {
    Recheck();
    return rows_.size();
  }
  std::string Cell(std::size_t row, RecordField field) const override {
    Recheck();
    return RecordCellText(list_[rows_[row]], field);
  }
  std::size_t PlaceOf(std::size_t row) const override {
    Recheck();
    return rows_[row];
  }
  std::size_t Generation() const override {
    Recheck();
    return generation_;
  }
  void Sort(RecordField field, SortDirection& direction) override {
    Recheck();
    std::vector<const Record*> records = Records();
    SortRecordRows(records, field, direction);
    rows_ = PlacesOf(records);
  }

  void Remove(const std::vector<std::size_t>& rows) override {
    Recheck();
    std::vector<bool> removed(list_.size(), false);
    std::vector<const Record*> chosen;
    for (const std::size_t row : rows) {
      if (row < rows_.size() && !removed[rows_[row]]) {
        removed[rows_[row]] = true;
        chosen.push_back(&list_[rows_[row]]);
      }
    }
    if (chosen.empty()) return;
    // Where each remaining row's record will stand once the list has closed up.
    std::vector<std::size_t> removedBefore(list_.size() + 1, 0);
    for (std::size_t i = 0; i < list_.size(); ++i) removedBefore[i + 1] = removedBefore[i] + (removed[i] ? 1 : 0);
    std::vector<std::size_t> kept;
    for (const std::size_t place : rows_) {
      if (!removed[place]) kept.push_back(place - removedBefore[place]);
    }
    const std::size_t expected = list_.size() - chosen.size();
    remover_(chosen);
    if (list_.size() == expected) {
      rows_ = std::move(kept);
      shownSize_ = list_.size();
    } else {
      ShowWholeList();
    }
  }

 private:
  // Records only ever join the end of the list while the dialog is open; should it have shrunk
  // (cleared elsewhere), the rows start again from what is there.
  void Recheck() const {
    if (list_.size() < shownSize_) ShowWholeList();
  }
  void ShowWholeList() const {
    std::vector<const Record*> records;
    for (const Record& record : list_) records.push_back(&record);
    std::stable_sort(records.begin(), records.end(), [this](const Record* a, const Record* b) {
      return CompareNoCase(RecordCellText(*a, firstField_), RecordCellText(*b, firstField_)) < 0;
    });
    rows_ = PlacesOf(records);
    shownSize_ = list_.size();
    ++generation_;
  }
  std::vector<const Record*> Records() const {
    std::vector<const Record*> records;
    for (const std::size_t place : rows_) records.push_back(&list_[place]);
    return records;
  }
  std::vector<std::size_t> PlacesOf(const std::vector<const Record*>& records) const {
    std::vector<std::size_t> places;
    for (const Record* record : records) places.push_back(static_cast<std::size_t>(record - list_.data()));
    return places;
  }

  const std::vector<Record>& list_;
  RecordField firstField_;
  Remover remover_;
  mutable std::vector<std::size_t> rows_;  // places in list_, in screen order
  mutable std::size_t shownSize_ = 0;      // the list's size when the rows were last made
  mutable std::size_t generation_ = 0;
};

std::unique_ptr<CRecordDialog::Rows> JobRows(Job& job, RecordDialogKind kind) {
  const RecordField first = GetRecordDialogLayout(kind).columns.front().field;
  if (kind == RecordDialogKind::Bans) {
    return std::make_unique<RowsOf<BanRecord>>(
        job.Bans(), first,
        [&job](std::span<const BanRecord* const> chosen) { RemoveSelectedBans(job, chosen); });
  }
  return std::make_unique<RowsOf<JobErrorRecord>>(
      job.Errors(), first,
      [&job](std::span<const JobErrorRecord* const> chosen) { RemoveSelectedErrors(job, chosen); });
}

// Where the buttons stand from the right edge, and what the list leaves free.
constexpr int kButtonsFromRight = 80;
constexpr int kOkTop = 10;
constexpr int kRemoveTop = 50;
constexpr int kListRightMargin = 85;
constexpr int kListBottomMargin = 5;
constexpr int kMinimumWidth = 360;
constexpr int kMinimumHeight = 200;

}  // namespace

CRecordDialog::CRecordDialog(Job& job, RecordDialogKind kind, Registry& registry, QWidget* parent)
    : CRecordDialog(kind == RecordDialogKind::Bans ? RecordDialogKind::Bans : RecordDialogKind::JobErrors,
                    job.Name(), JobRows(job, kind), &registry, parent) {}

CRecordDialog::CRecordDialog(SlaveRecord& slave, QWidget* parent)
    : CRecordDialog(RecordDialogKind::SlaveErrors, slave.name,
                    std::make_unique<RowsOf<SlaveErrorRecord>>(
                        slave.errors, RecordField::Description,
                        [&slave](std::span<const SlaveErrorRecord* const> chosen) {
                          RemoveSelectedSlaveErrors(slave, chosen);
                        }),
                    nullptr, parent) {}

CRecordDialog::CRecordDialog(RecordDialogKind kind, const std::string& name, std::unique_ptr<Rows> rows,
                             Registry* registry, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      kind_(kind),
      rows_(std::move(rows)),
      registry_(registry) {
  setWindowTitle(QString::fromStdString(RecordDialogTitle(kind_, name)));
  setSizeGripEnabled(true);
  setMinimumSize(kMinimumWidth, kMinimumHeight);

  list_ = new QTreeWidget(this);
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  const RecordDialogLayout& layout = GetRecordDialogLayout(kind_);
  QStringList titles;
  for (const RecordColumn& column : layout.columns)
    titles << QString::fromStdString(Strings().Get(column.titleId));
  list_->setHeaderLabels(titles);
  QHeaderView* header = list_->header();
  header->setStretchLastSection(false);
  header->setSectionsClickable(true);
  header->setSectionsMovable(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  const std::vector<int> widths =
      registry_ != nullptr ? LoadColumnWidths(kind_, *registry_) : LoadColumnWidths(kind_, MemoryRegistry());
  for (std::size_t column = 0; column < widths.size(); ++column)
    header->resizeSection(static_cast<int>(column), widths[column]);
  connect(header, &QHeaderView::sectionClicked, this, &CRecordDialog::SortByColumn);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  ok_->resize(75, 25);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  remove_ = new QPushButton(QStringLiteral("Remove"), this);
  remove_->resize(75, 25);
  connect(remove_, &QPushButton::clicked, this, &CRecordDialog::RemoveSelected);

  Fill();
  // Wide enough for every column at its width beside the buttons.
  const int columnsWidth = std::accumulate(widths.begin(), widths.end(), 0);
  resize(std::max(kMinimumWidth, columnsWidth + kListRightMargin + 24), 260);
  Layout();
}

CRecordDialog::~CRecordDialog() {
  if (registry_ == nullptr) return;
  std::vector<int> widths;
  for (int column = 0; column < list_->columnCount(); ++column)
    widths.push_back(list_->header()->sectionSize(column));
  SaveColumnWidths(kind_, *registry_, widths);
}

void CRecordDialog::Fill() {
  // The selection is remembered by the records' places, unless the rows started again meanwhile.
  std::vector<std::size_t> selected;
  if (rows_->Generation() == filledGeneration_) {
    for (const QTreeWidgetItem* item : list_->selectedItems())
      selected.push_back(item->data(0, Qt::UserRole).value<quint64>());
  }
  filledGeneration_ = rows_->Generation();
  list_->clear();
  const std::span<const RecordColumn> columns = GetRecordDialogLayout(kind_).columns;
  QList<QTreeWidgetItem*> items;
  for (std::size_t row = 0; row < rows_->Count(); ++row) {
    auto* item = new QTreeWidgetItem;
    for (std::size_t column = 0; column < columns.size(); ++column)
      item->setText(static_cast<int>(column),
                    QString::fromStdString(rows_->Cell(row, columns[column].field)));
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<quint64>(rows_->PlaceOf(row))));
    items << item;
  }
  list_->addTopLevelItems(items);
  for (std::size_t row = 0; row < rows_->Count(); ++row) {
    if (std::find(selected.begin(), selected.end(), rows_->PlaceOf(row)) != selected.end())
      items[static_cast<int>(row)]->setSelected(true);
  }
}

void CRecordDialog::SortByColumn(int column) {
  const std::span<const RecordColumn> columns = GetRecordDialogLayout(kind_).columns;
  if (column < 0 || static_cast<std::size_t>(column) >= columns.size()) return;
  rows_->Sort(columns[static_cast<std::size_t>(column)].field, RecordSortDirection(kind_));
  Fill();
}

void CRecordDialog::RemoveSelected() {
  std::vector<std::size_t> rows;
  for (QTreeWidgetItem* item : list_->selectedItems()) {
    const int row = list_->indexOfTopLevelItem(item);
    if (row >= 0) rows.push_back(static_cast<std::size_t>(row));
  }
  if (rows.empty()) return;
  list_->clearSelection();
  rows_->Remove(rows);
  Fill();
}

void CRecordDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Layout();
}

void CRecordDialog::Layout() {
  const int width = this->width();
  const int height = this->height();
  ok_->move(width - kButtonsFromRight, kOkTop);
  remove_->move(width - kButtonsFromRight, kRemoveTop);
  const int listWidth = std::max(0, width - kListRightMargin);
  list_->setGeometry(0, 0, listWidth, std::max(0, height - kListBottomMargin));
  // The slave error dialog gives the change of the list's width to its description.
  if (kind_ == RecordDialogKind::SlaveErrors && laidOutListWidth_ >= 0 && listWidth != laidOutListWidth_) {
    QHeaderView* header = list_->header();
    header->resizeSection(
        0, std::max(header->minimumSectionSize(), header->sectionSize(0) + listWidth - laidOutListWidth_));
  }
  laidOutListWidth_ = listWidth;
}

void ShowJobRecords(QWidget* parent, Job& job, RecordDialogKind kind, Registry& registry) {
  if (kind == RecordDialogKind::SlaveErrors) return;
  CRecordDialog dialog(job, kind, registry, parent);
  dialog.exec();
}

void ShowSlaveErrors(QWidget* parent, SlaveRecord& slave) {
  {
    CRecordDialog dialog(slave, parent);
    dialog.exec();
  }
  if (slave.pool != nullptr) slave.pool->SlaveChanged(slave);
}

}  // namespace tessary
