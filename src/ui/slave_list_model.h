#pragma once
// The slave list as a Qt table: one row per slave record in the list's display order, told of
// every change by the slave list so only the rows that changed are drawn again.

#include <QAbstractTableModel>
#include <array>
#include <string>
#include <vector>

#include "net/slave_list.h"

namespace tessary {

// A column of a list view: its title, the registry key of its width and the width when the key is
// missing.
struct ListColumn {
  int titleId;
  const char* widthKey;
  int defaultWidth;
};

inline constexpr int kSlaveListColumnCount = 13;
// The slave list's columns in SlaveColumn order; widths live in the section "Slave Bar".
const std::array<ListColumn, kSlaveListColumnCount>& SlaveListColumns();
inline constexpr const char* kSlaveBarSection = "Slave Bar";

// The text of one cell of the slave list.
std::string SlaveCellText(const SlaveList& list, const SlaveRecord& slave, SlaveColumn column);

class SlaveListModel final : public QAbstractTableModel, public SlaveListObserver {
  Q_OBJECT

 public:
  explicit SlaveListModel(SlaveList& list, QObject* parent = nullptr);
  ~SlaveListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Rows can be dragged: slaves go from a list onto a pool by drag and drop.
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  SlaveList& List() const { return list_; }
  SlaveRecord* RecordAt(int row) const;
  // -1 when the record has no row.
  int RowOf(const SlaveRecord& slave) const;
  // A header click: the list sorts by the column and flips its direction for the next sort.
  void SortByColumn(int column);

 private:
  void SlaveAdded(const SlaveRecord& slave) override;
  void SlaveChanged(const SlaveRecord& slave) override;
  void SlaveRemoved(const SlaveRecord& slave) override;
  void SlavesSorted() override;

  SlaveList& list_;
  // The rows as the view knows them. The list tells of an added slave after it has its place and
  // of a removed one before it goes, so this copy keeps the model consistent during each change.
  std::vector<SlaveRecord*> rows_;
};

}  // namespace tessary
