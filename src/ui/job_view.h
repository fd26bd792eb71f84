#pragma once
// The main view of a pool's window: its jobs, their frame lists and frames in 33 columns.

#include <QMenu>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "farm/job_drop.h"
#include "farm/job_edits.h"
#include "records/record_dialogs.h"
#include "support/process_launcher.h"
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

class CJobView;

// The rows a drag in a job view carries: the view it began in and the selected rows of the kind
// the drag began on. The rows follow their items while the drag lasts; rows whose item went are
// passed over at the drop. Only views of this program read it.
class JobItemsMimeData final : public QMimeData {
  Q_OBJECT
 public:
  static constexpr const char* kFormat = "application/x-tessary-job-items";

  JobItemsMimeData(CJobView& source, std::vector<QPersistentModelIndex> rows);
  CJobView* Source() const { return source_; }
  const std::vector<QPersistentModelIndex>& Rows() const { return rows_; }

 private:
  QPointer<CJobView> source_;
  std::vector<QPersistentModelIndex> rows_;
};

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
  // the other frame lists. Its actions make `index` the focused item and run their command.
  std::unique_ptr<QMenu> ContextMenuAt(const QModelIndex& index);

  // --- Commands --------------------------------------------------------------------------------
  // The commands of the job, frame, "Sort" and pool menus, the pool's "&Job" menu and the Edit
  // menu (kCommandEditCopy ... kCommandEditClear). A command goes to the focused item first and
  // then to the other selected items of its kind; job commands act on all selected jobs at once.
  // A command that is not offered for the selection does nothing.
  void RunCommand(int commandId);
  bool IsCommandEnabled(int commandId) const;
  // Whether the entry carries a check mark: "&Auto Join" while auto join is on, the "Sort" entry
  // of the focused completed list's key.
  bool IsCommandChecked(int commandId) const;

  // The job clipboard the program shares among its pools' views; without one, copy, cut and
  // paste are not offered.
  void SetJobClipboard(JobClipboard* clipboard) { clipboard_ = clipboard; }
  // Opens rendered frames ("Edit"); the desktop's associated program unless replaced.
  void SetProcessLauncher(ProcessLauncher& launcher) { launcher_ = &launcher; }
  // What a refused drop does; the desktop's beep unless replaced.
  void SetRefusedDropSignal(std::function<void()> signal) { refusedDrop_ = std::move(signal); }

  // --- Drag and drop -----------------------------------------------------------------------------

  // The data a drag that begins on `pressed` carries: the selected jobs when it is a job, the
  // selected frames when it is a frame; none for other rows.
  std::unique_ptr<JobItemsMimeData> DragDataFor(const QModelIndex& pressed);
  // Where a drop at `position` (viewport coordinates) lands: on a frame list row, or else in the
  // gap above or below the row there (by the row's half), or after the last job below all rows.
  DropTarget DropTargetAt(const QPoint& position) const;
  // The indicator shown while a drag of jobs or frames hovers: a line in the gap the drop would
  // go to, or the frame list row it falls on; none while the drop would be refused.
  QRect DropIndicator() const { return dropIndicator_; }
  // The items a drag carries, when it came from a job view of this program.
  static std::optional<DraggedItems> DraggedItemsOf(const QMimeData* data);

 signals:
  // "Modify" on the one selected job: the modify-job wizard runs on it.
  void ModifyJobRequested(Job& job);
  // "New Job" of the pool's menu: the new-job wizard runs for this view's pool.
  void NewJobRequested();
  // "Show Errors..." or "Show Banned Slaves..." on the one selected job with such records.
  void JobRecordsRequested(Job& job, RecordDialogKind kind);
  // "&Options" of the pool's menu.
  void PoolOptionsRequested();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  // On a job or a frame, runs its default command; elsewhere what a tree does.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // The Delete key runs the view's delete.
  void keyPressEvent(QKeyEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Draws the drop indicator over the rows while a drag of jobs or frames hovers.
  void paintEvent(QPaintEvent* event) override;
  // Repaints only the changed rows that are on screen: the base class repaints the whole viewport
  // for any range of cells, which a progress report on a hidden frame would pay for.
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

 private:
  // The selected rows (column 0) from the top of the tree down.
  QModelIndexList SelectedRowsInTreeOrder() const;
  DropRow RowAt(const QModelIndex& index) const;
  // The focused item when it is one of the selection's kind `kind`, then the other selected
  // items of that kind.
  std::vector<Frame*> FramesFocusedFirst(const JobViewSelection& selection) const;
  std::vector<FrameCompleteContainer*> CompletedListsFocusedFirst() const;
  void DeleteSelection(const JobViewSelection& selection);
  void OpenRenderedFrames(const JobViewSelection& selection);
  // The operation a drop event would carry out.
  DropOperation DecideDropEvent(const QDropEvent& event) const;
  // The row under a drop position, and whether the drop falls on it (frame lists only) or in the
  // gap above or below it (by the row's half). No row below every row.
  struct DropPlace {
    QModelIndex index;
    bool onRow = false;
    bool upperHalf = false;
  };
  DropPlace PlaceAt(const QPoint& position) const;
  // Where the drop indicator goes for a drop at `position`: a line in the gap, or the frame list
  // row the drop falls on.
  QRect DropIndicatorAt(const QPoint& position) const;
  void ShowDropIndicator(const QRect& indicator);

  Registry& registry_;
  JobClipboard* clipboard_ = nullptr;
  ProcessLauncher* launcher_;
  std::function<void()> refusedDrop_;
  JobTreeModel* model_;
  ProgressDelegate* delegate_;
  QRect dropIndicator_;  // none while no drop of jobs or frames hovers
  // The height of every row (they are uniform), known once a row was painted.
  mutable int paintedRowHeight_ = 0;
};

}  // namespace tessary
