#pragma once
// A pool's slave list as a Qt table: one row per slave that joined the pool, what it is doing,
// told of every change by the pool.

#include <QAbstractTableModel>
#include <array>
#include <string>
#include <vector>

#include "farm/pool_doc.h"
#include "ui/slave_list_model.h"

namespace tessary {

enum class PoolSlaveColumn : int { Name = 0, Job, Frame, Errors, Progress, Elapsed, Status };
inline constexpr int kPoolSlaveColumnCount = 7;
// Widths live in the section "Pool Slave List". The status width is read under
// "STATUS Column Width" and written under kPoolSlaveStatusWriteKey; the registry ignores case,
// so both name one value.
const std::array<ListColumn, kPoolSlaveColumnCount>& PoolSlaveColumns();
inline constexpr const char* kPoolSlaveSection = "Pool Slave List";
inline constexpr const char* kPoolSlaveStatusWriteKey = "Status Column Width";

// The status of a joined slave: the session's status while on line, overridden by "Disabled",
// that by "Throttle Delay"; "Off Line" when nothing else applies.
std::string PoolSlaveStatusText(const SlaveRecord& slave);
// The text of one cell; `now` gives the elapsed time of the current frame.
std::string PoolSlaveCellText(const SlaveRecord& slave, PoolSlaveColumn column, CTime now);

class PoolSlaveModel final : public QAbstractTableModel, public PoolObserver {
  Q_OBJECT

 public:
  explicit PoolSlaveModel(CPoolDoc& pool, QObject* parent = nullptr);
  ~PoolSlaveModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Rows can be dragged: slaves go from a list onto a pool by drag and drop.
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  CPoolDoc& Pool() const { return pool_; }
  SlaveRecord* RecordAt(int row) const;
  int RowOf(const SlaveRecord& slave) const;
  // A header click: the rows are sorted by the texts of the column (numbers compare as text), and
  // the direction that all pool slave views share flips for the next click.
  void SortByColumn(int column);
  // Whether the next sort of any pool slave view is descending.
  static bool NextSortDescending();

 private:
  void SlaveJoined(const CPoolDoc& pool, const SlaveRecord& slave) override;
  void SlaveLeft(const CPoolDoc& pool, const SlaveRecord& slave) override;
  void SlaveRowChanged(const CPoolDoc& pool, const SlaveRecord& slave) override;

  CPoolDoc& pool_;
  // The rows as the view knows them: the pool tells of a slave that left after it is gone. A
  // joining slave's row takes its place by name, as the list keeps its rows until sorted.
  std::vector<SlaveRecord*> rows_;
};

}  // namespace tessary
