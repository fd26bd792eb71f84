#pragma once
// The main view of a pool's window: its jobs, their frame lists and frames in 33 columns.

#include <QMenu>
#include <QTreeView>

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "support/registry.h"
#include "ui/job_menu_rules.h"
#include "ui/job_tree_model.h"
#include "ui/progress_delegate.h"

namespace tessary {

inline constexpr const char* kJobListSection = "Job List";

struct JobListColumn {
  const char* widthKey;
  int defaultWidth;
};
// The registry key and default width of each column, in column order.
const std::array<JobListColumn, JobTreeModel::kColumnCount>& JobListColumns();
// The widths stored in "Job List"; the default of each column where nothing usable is stored.
std::vector<int> LoadJobListWidths(const Registry& registry);
void SaveJobListWidths(Registry& registry, std::span<const int> widths);

class CJobView final : public QTreeView {
  Q_OBJECT
 public:
  // Shows `pool`; the column widths are read from `registry` now and written back when the view
  // is destroyed.
  CJobView(CPoolDoc& pool, Registry& registry, QWidget* parent = nullptr);
  ~CJobView() override;

  JobTreeModel& Model() const { return *model_; }
  // The selected rows by kind, each item once.
  JobViewSelection Selection() const;
  std::vector<int> ColumnWidths() const;

  // The popup a right click on `index` shows for the current selection: the job menu, the frame
  // menu, the completed list's "Sort" entries, or the pool's menu where there is no item. None for
  // the other frame lists. Its actions report through CommandRequested.
  std::unique_ptr<QMenu> ContextMenuAt(const QModelIndex& index);

 signals:
  // A menu entry was chosen or an item double clicked: the command goes to the focused item and,
  // as it decides, to the rest of the selection.
  void CommandRequested(int commandId);
  // "&Options" of the pool's menu.
  void PoolOptionsRequested();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  // On a job or a frame, runs its default command; elsewhere what a tree does.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Repaints only the changed rows that are on screen: the base class repaints the whole viewport
  // for any range of cells, which a progress report on a hidden frame would pay for.
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

 private:
  Registry& registry_;
  JobTreeModel* model_;
  ProgressDelegate* delegate_;
  // The height of every row (they are uniform), known once a row was painted.
  mutable int paintedRowHeight_ = 0;
};

}  // namespace tessary
