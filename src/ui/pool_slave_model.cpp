/*
 * Supplies the pool slave list's column table, cell texts and status text, and a Qt table model
 * over a vector of pointers to the pool's slave records, ordered by name without regard to case
 * when built. The model adds itself as a pool observer in its constructor and removes itself in
 * its destructor. Between those calls, join, leave and row-change notices insert, remove or
 * repaint single rows. A header sort reorders the vector by cell text, remaps persistent indexes
 * and flips a direction flag that every model in the process shares.
 */
#include "ui/pool_slave_model.h"

#include <algorithm>

#include "farm/job.h"
#include "net/slave_session.h"
#include "support/string_table.h"
#include "support/strings.h"
#include "support/time_text.h"

namespace tessary {

const std::array<ListColumn, kPoolSlaveColumnCount>& PoolSlaveColumns() {
  // Built once on first call; headerData reads each entry's first value as the string id of the
  // column title.
  static const std::array<ListColumn, kPoolSlaveColumnCount> columns = {{
      {189, "Name Column Width", 113},
      {179, "Job Column Width", 55},
      {4695, "Frame Column Width", 47},
      {220, "Error Column Width", 47},
      {194, "Progress Column Width", 114},
      {209, "Elapse Column Width", 114},
      {4448, "STATUS Column Width", 114},
  }};
  return columns;
}

std::string PoolSlaveStatusText(const SlaveRecord& slave) {
  // The assignments run in order of precedence: a throttled slave shows string 250 even when
  // disabled and on line, and an empty text from the session falls through to string 153.
  std::string text;
  if (slave.session != nullptr) text = StatusText(slave.session->Status());
  if (slave.disabled) text = Strings().Get(213);
  if (slave.throttled) text = Strings().Get(250);
  if (text.empty()) text = Strings().Get(153);
  return text;
}

std::string PoolSlaveCellText(const SlaveRecord& slave, PoolSlaveColumn column, CTime now) {
  const Job* job = slave.session != nullptr ? slave.session->CurrentJob() : nullptr;
  const Frame* frame = slave.session != nullptr ? slave.session->CurrentFrame() : nullptr;
  switch (column) {
    case PoolSlaveColumn::Name:
      return slave.name;
    case PoolSlaveColumn::Job:
      return job != nullptr ? job->Name() : "???";
    case PoolSlaveColumn::Frame:
      return frame != nullptr ? std::to_string(frame->Number()) : "???";
    case PoolSlaveColumn::Errors:
      // A blank rather than "0" when there are no errors.
      return slave.errors.empty() ? " " : std::to_string(slave.errors.size());
    case PoolSlaveColumn::Progress:
      // Scaled by 100 and truncated: 0.456 becomes 45, shown as "45%".
      return frame != nullptr ? std::to_string(static_cast<int>(frame->Percent() * 100.0f)) + "%" : "0%";
    case PoolSlaveColumn::Elapsed:
      return frame != nullptr ? FormatTime(now - frame->StartTime(), 1) : " 0:00:00";
    case PoolSlaveColumn::Status:
      return PoolSlaveStatusText(slave);
  }
  // Reached only for a value outside the enumerators.
  return {};
}

namespace {

// The direction of the next header sort, shared by every pool slave view.
bool sortDescending = false;

bool NameGoesBefore(const SlaveRecord& a, const SlaveRecord& b) { return CompareNoCase(a.name, b.name) < 0; }

}  // namespace

PoolSlaveModel::PoolSlaveModel(CPoolDoc& pool, QObject* parent) : QAbstractTableModel(parent), pool_(pool) {
  for (SlaveRecord* slave : pool_.SlaveRecords()) {
    // upper_bound puts a slave after any whose name compares equal, so such slaves keep the pool's
    // order.
    rows_.insert(
        std::upper_bound(rows_.begin(), rows_.end(), slave,
                         [](const SlaveRecord* a, const SlaveRecord* b) { return NameGoesBefore(*a, *b); }),
        slave);
  }
  // Registered only after the rows are built, so notices always find a full list.
  pool_.Observers().Add(this);
}

PoolSlaveModel::~PoolSlaveModel() { pool_.Observers().Remove(this); }

int PoolSlaveModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PoolSlaveModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kPoolSlaveColumnCount;
}

QVariant PoolSlaveModel::data(const QModelIndex& index, int role) const {
  const SlaveRecord* slave = RecordAt(index.row());
  // Rows and columns out of range give an empty variant.
  if (slave == nullptr || index.column() < 0 || index.column() >= kPoolSlaveColumnCount) return {};
  if (role == Qt::DisplayRole) {
    return QString::fromStdString(
        PoolSlaveCellText(*slave, static_cast<PoolSlaveColumn>(index.column()), pool_.Context().farm.Now()));
  }
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags PoolSlaveModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // Only real cells can be dragged.
  if (index.isValid()) flags |= Qt::ItemIsDragEnabled;
  return flags;
}

QVariant PoolSlaveModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kPoolSlaveColumnCount) return {};
  if (role == Qt::DisplayRole)
    return QString::fromStdString(Strings().Get(PoolSlaveColumns()[section].titleId));
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

SlaveRecord* PoolSlaveModel::RecordAt(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
  return rows_[static_cast<std::size_t>(row)];
}

int PoolSlaveModel::RowOf(const SlaveRecord& slave) const {
  // Compares addresses only, so a record the pool has already removed can still be looked up.
  const auto found = std::find(rows_.begin(), rows_.end(), &slave);
  return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

bool PoolSlaveModel::NextSortDescending() { return sortDescending; }

void PoolSlaveModel::SortByColumn(int column) {
  if (column < 0 || column >= kPoolSlaveColumnCount) return;
  const auto field = static_cast<PoolSlaveColumn>(column);
  const CTime now = pool_.Context().farm.Now();
  std::vector<std::pair<std::string, SlaveRecord*>> keyed;
  // The keys are computed once, with one `now`, so every Elapsed key uses the same instant; as
  // text, "10" sorts before "9".
  for (SlaveRecord* slave : rows_) keyed.emplace_back(PoolSlaveCellText(*slave, field, now), slave);
  const bool descending = sortDescending;
  // stable_sort keeps the previous order among equal texts.
  std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
    return descending ? a.first > b.first : a.first < b.first;
  });
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  // The old order is kept so that each persistent index can follow its record to the record's new
  // row.
  std::vector<SlaveRecord*> oldRows = rows_;
  for (std::size_t i = 0; i < keyed.size(); ++i) rows_[i] = keyed[i].second;
  QModelIndexList after;
  for (const QModelIndex& index : before) {
    after << index.sibling(RowOf(*oldRows[static_cast<std::size_t>(index.row())]), index.column());
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  // The flip comes after the sort, so the first click on any view sorts ascending.
  sortDescending = !sortDescending;
}

void PoolSlaveModel::SlaveJoined(const CPoolDoc&, const SlaveRecord& joined) {
  // A repeated notice for a slave already shown is ignored.
  if (RowOf(joined) >= 0) return;
  // The pool lists the slave before it tells; its own pointer is the one commands may change.
  const auto& listed = pool_.SlaveRecords();
  const auto found = std::find(listed.begin(), listed.end(), &joined);
  if (found == listed.end()) return;
  SlaveRecord* slave = *found;
  // The first row whose name comes after the new slave's; after a sort by another column, this is
  // only a position that fits the name.
  const auto place = std::find_if(rows_.begin(), rows_.end(),
                                  [slave](const SlaveRecord* row) { return NameGoesBefore(*slave, *row); });
  const int row = static_cast<int>(place - rows_.begin());
  beginInsertRows({}, row, row);
  rows_.insert(place, slave);
  endInsertRows();
}

void PoolSlaveModel::SlaveLeft(const CPoolDoc&, const SlaveRecord& slave) {
  const int row = RowOf(slave);
  // A slave never shown gives no removal.
  if (row < 0) return;
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

void PoolSlaveModel::SlaveRowChanged(const CPoolDoc&, const SlaveRecord& slave) {
  const int row = RowOf(slave);
  if (row < 0) return;
  // Every column of the row is repainted, because any cell may have changed.
  emit dataChanged(index(row, 0), index(row, kPoolSlaveColumnCount - 1));
}

}  // namespace tessary
