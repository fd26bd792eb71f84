/*
 * Presents the slave list as a flat Qt table model. SlaveListColumns gives each column a title
 * string id, a registry key for its width and a default width. SlaveCellText turns a record and a
 * column into display text. The model keeps its own copy of the list's sorted record pointers in
 * rows_ and registers as the list's observer for its whole lifetime. Each notification updates
 * rows_ between the matching begin/end or layout signals, so that attached views stay consistent.
 * A header click reaches the list through SortByColumn, and SlavesSorted rebuilds rows_ from the
 * list's order.
 */
#include "ui/slave_list_model.h"

#include <algorithm>

#include "support/string_table.h"
#include "support/time_text.h"

namespace tessary {

const std::array<ListColumn, kSlaveListColumnCount>& SlaveListColumns() {
  // Built once, on the first call. Too many initializers for the array size fail to compile, but
  // too few would leave the last columns zeroed.
  static const std::array<ListColumn, kSlaveListColumnCount> columns = {{
      {189, "Name Column Width", 125},
      {5584, "Online Column Width", 54},
      {178, "Pool Column Width", 57},
      {146, "Platform Column Width", 75},
      {147, "OS Column Width", 68},
      {148, "RAM Column Width", 50},
      {149, "Version Column Width", 55},
      {150, "Slave Executable Column Width", 240},
      {180, "User Data Column Width", 68},
      {5759, "Frames Rendered Column Width", 68},
      {209, "Elapse Column Width", 59},
      {354, "Avg Frame Time Column Width", 68},
      {282, "Rev Column Width", 75},
  }};
  return columns;
}

std::string SlaveCellText(const SlaveList& list, const SlaveRecord& slave, SlaveColumn column) {
  // The switch covers each SlaveColumn value. The return after it catches values outside the enum,
  // such as a cast int.
  switch (column) {
    case SlaveColumn::Name:
      return slave.name;
    case SlaveColumn::OnLine:
      return Strings().Get(slave.IsOnLine() ? 5584 : 153);
    case SlaveColumn::Pool:
      return list.PoolText(slave);
    case SlaveColumn::Platform:
      return slave.platform;
    case SlaveColumn::Os:
      return slave.os;
    case SlaveColumn::Ram:
      // For example, ramMB 2048 gives "2048MB".
      return std::to_string(slave.ramMB) + "MB";
    case SlaveColumn::Version:
      return slave.version;
    case SlaveColumn::SlaveExe:
      // An executable marked invalid is shown through format string 181, with the path as its
      // argument.
      return slave.exeValid ? slave.slaveExe : Strings().Format(181, slave.slaveExe);
    case SlaveColumn::UserData:
      return slave.userData;
    case SlaveColumn::FramesRendered:
      return std::to_string(slave.framesRendered);
    case SlaveColumn::Elapsed:
      return FormatTime(slave.elapsed, 1);
    case SlaveColumn::AvgFrameTime:
      return FormatTime(slave.avgFrameTime, 1);
    case SlaveColumn::Revision:
      return std::to_string(slave.revision);
  }
  return {};
}

SlaveListModel::SlaveListModel(SlaveList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), rows_(list.SortedRecords()) {
  list_.Observers().Add(this);
}

// Unregistering keeps the list from notifying a destroyed model.
SlaveListModel::~SlaveListModel() { list_.Observers().Remove(this); }

int SlaveListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent would be a cell asking for children, and the table is flat.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SlaveListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kSlaveListColumnCount;
}

QVariant SlaveListModel::data(const QModelIndex& index, int role) const {
  const SlaveRecord* slave = RecordAt(index.row());
  // RecordAt returns null for an out-of-range row, so stale or invalid indexes give an empty
  // variant.
  if (slave == nullptr || index.column() < 0 || index.column() >= kSlaveListColumnCount) return {};
  if (role == Qt::DisplayRole) {
    return QString::fromStdString(SlaveCellText(list_, *slave, static_cast<SlaveColumn>(index.column())));
  }
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags SlaveListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // Only real cells are drag-enabled, not the empty area of the view.
  if (index.isValid()) flags |= Qt::ItemIsDragEnabled;
  return flags;
}

QVariant SlaveListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kSlaveListColumnCount) return {};
  if (role == Qt::DisplayRole)
    return QString::fromStdString(Strings().Get(SlaveListColumns()[section].titleId));
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

SlaveRecord* SlaveListModel::RecordAt(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
  return rows_[static_cast<std::size_t>(row)];
}

int SlaveListModel::RowOf(const SlaveRecord& slave) const {
  // This is a linear search over rows_, so its cost grows with the number of slaves.
  const auto found = std::find(rows_.begin(), rows_.end(), &slave);
  return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

void SlaveListModel::SortByColumn(int column) {
  if (column < 0 || column >= kSlaveListColumnCount) return;
  list_.SortBy(static_cast<SlaveColumn>(column));
}

void SlaveListModel::SlaveAdded(const SlaveRecord& slave) {
  const std::vector<SlaveRecord*>& sorted = list_.SortedRecords();
  const auto found = std::find(sorted.begin(), sorted.end(), &slave);
  // A record that the list's sorted order does not hold is not shown.
  if (found == sorted.end()) return;
  // The new row takes the place the list gave it; every other row keeps its order.
  const int row = std::min(static_cast<int>(found - sorted.begin()), static_cast<int>(rows_.size()));
  beginInsertRows({}, row, row);
  rows_.insert(rows_.begin() + row, *found);
  endInsertRows();
}

void SlaveListModel::SlaveChanged(const SlaveRecord& slave) {
  const int row = RowOf(slave);
  if (row < 0) return;
  // Every column of the row is marked changed, because any field of the record may have moved.
  emit dataChanged(index(row, 0), index(row, kSlaveListColumnCount - 1));
}

void SlaveListModel::SlaveRemoved(const SlaveRecord& slave) {
  const int row = RowOf(slave);
  if (row < 0) return;
  // rows_ still holds the record here, so RowOf finds it before the list lets it go.
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

void SlaveListModel::SlavesSorted() {
  emit layoutAboutToBeChanged();
  // Persistent indexes, such as the selection and the current cell, are remapped through their
  // records, so each stays on the same slave after the sort.
  const QModelIndexList before = persistentIndexList();
  std::vector<const SlaveRecord*> records;
  records.reserve(static_cast<std::size_t>(before.size()));
  // A stale row gives a null record, which maps to an invalid index below.
  for (const QModelIndex& index : before) records.push_back(RecordAt(index.row()));
  rows_ = list_.SortedRecords();
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype i = 0; i < before.size(); ++i) {
    // For example, a selection on row 2 holding record X, with X sorted to row 0, moves to (0,
    // same column).
    const int row = records[static_cast<std::size_t>(i)] ? RowOf(*records[static_cast<std::size_t>(i)]) : -1;
    after.push_back(row < 0 ? QModelIndex() : index(row, before[i].column()));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged();
}

}  // namespace tessary
