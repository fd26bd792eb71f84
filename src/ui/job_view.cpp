#include "ui/job_view.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>

#include <algorithm>

#include "farm/tree_items.h"

namespace tessary {

const std::array<JobListColumn, JobTreeModel::kColumnCount>& JobListColumns() {
  static const std::array<JobListColumn, JobTreeModel::kColumnCount> columns{{
      {"Name Column Width", 161},
      {"Progress Column Width", 61},
      {"Elapse Column Width", 59},
      {"Slave Name Column Width", 75},
      {"Errors Column Width", 43},
      {"Banned Column Width", 54},
      {"ProjectChorCamera Column Width", 160},
      {"Quality Column Width", 71},
      {"Frame Range Column Width", 80},
      {"FPS Column Width", 33},
      {"Output Name Column Width", 95},
      {"Width Column Width", 44},
      {"Height Column Width", 44},
      {"Aspect Column Width", 45},
      {"Num Passes Column Width", 54},
      {"Gamma Column Width", 49},
      {"Reflections Column Width", 25},
      {"Motion Blur Column Width", 27},
      {"DOF Column Width", 36},
      {"Field Render Column Width", 25},
      {"Alpha Buffer Column Width", 25},
      {"Depth Buffer Column Width", 27},
      {"Normal Buffer Column Width", 27},
      {"Shadow Buffer Column Width", 27},
      {"Stereo Column Width", 27},
      {"Shadows Column Width", 25},
      {"Toon Outline Column Width", 28},
      {"Soften Column Width", 46},
      {"Tint Column Width", 31},
      {"Film Grain Column Width", 25},
      {"Bloom Column Width", 42},
      {"Dither Column Width", 42},
      {"Alias Edges Column Width", 42},
  }};
  return columns;
}

std::vector<int> LoadJobListWidths(const Registry& registry) {
  std::vector<int> widths;
  for (const JobListColumn& column : JobListColumns()) {
    const int width = registry.GetRegistryValue(kJobListSection, column.widthKey, column.defaultWidth);
    widths.push_back(width >= 0 ? width : column.defaultWidth);
  }
  return widths;
}

void SaveJobListWidths(Registry& registry, std::span<const int> widths) {
  const auto& columns = JobListColumns();
  for (std::size_t i = 0; i < columns.size() && i < widths.size(); ++i) {
    registry.SetRegistryValue(kJobListSection, columns[i].widthKey, widths[i]);
  }
}

CJobView::CJobView(CPoolDoc& pool, Registry& registry, QWidget* parent)
    : QTreeView(parent),
      registry_(registry),
      model_(new JobTreeModel(pool, this)),
      delegate_(new ProgressDelegate(JobTreeModel::kPercentRole, this)) {
  setModel(model_);
  setItemDelegateForColumn(JobTreeModel::kProgressColumn, delegate_);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setUniformRowHeights(true);  // keeps long frame lists cheap to lay out
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
  const std::vector<int> widths = LoadJobListWidths(registry_);
  for (int column = 0; column < JobTreeModel::kColumnCount; ++column) {
    setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
  }
}

CJobView::~CJobView() { SaveJobListWidths(registry_, ColumnWidths()); }

void CJobView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles) {
  if (topLeft == bottomRight || !topLeft.isValid() || topLeft.parent() != bottomRight.parent()) {
    QTreeView::dataChanged(topLeft, bottomRight, roles);
    return;
  }
  if (paintedRowHeight_ <= 0) {
    viewport()->update();
    return;
  }
  // Only the rows on screen are looked at, one probe a row (the rows are of one height): asking
  // where an item far off screen would be costs a walk through every expanded row. A hit repaints
  // every pixel line its row may cover.
  const QModelIndex parent = topLeft.parent();
  const int height = paintedRowHeight_;
  QRect dirty;
  for (int y = height / 2; y < viewport()->height(); y += height) {
    const QModelIndex shown = indexAt(QPoint(0, y));
    if (!shown.isValid()) break;
    if (shown.parent() == parent && shown.row() >= topLeft.row() && shown.row() <= bottomRight.row()) {
      dirty |= QRect(0, y - height + 1, viewport()->width(), 2 * height - 1);
    }
  }
  if (!dirty.isEmpty()) viewport()->update(dirty.intersected(viewport()->rect()));
}

void CJobView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const {
  paintedRowHeight_ = option.rect.height();
  QTreeView::drawRow(painter, option, index);
}

std::unique_ptr<QMenu> CJobView::ContextMenuAt(const QModelIndex& index) {
  std::vector<MenuEntry> entries;
  switch (model_->KindOf(index)) {
    case JobTreeModel::ItemKind::Job:
      entries = JobMenuEntries(Selection());
      break;
    case JobTreeModel::ItemKind::Frame:
      entries = FrameMenuEntries(Selection());
      break;
    case JobTreeModel::ItemKind::FrameList:
      if (model_->ListAt(index)->Kind() != FrameListKind::Completed) return nullptr;
      entries = SortMenuEntries(model_->JobOf(index)->Completed());
      break;
    default:
      entries = PoolMenuEntries(model_->Pool());
      break;
  }
  auto menu = std::make_unique<QMenu>(this);
  for (const MenuEntry& entry : entries) {
    QAction* action = menu->addAction(QString::fromUtf8(entry.text));
    action->setEnabled(entry.enabled);
    action->setCheckable(entry.checkable);
    action->setChecked(entry.checked);
    if (entry.isDefault) menu->setDefaultAction(action);
    const int command = entry.commandId;
    connect(action, &QAction::triggered, this, [this, command] {
      if (command == kCommandPoolOptions) {
        emit PoolOptionsRequested();
      } else {
        emit CommandRequested(command);
      }
    });
  }
  return menu;
}

void CJobView::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  // A right click on an unselected item makes it the selection, as a left click would.
  if (index.isValid() && !selectionModel()->isRowSelected(index.row(), index.parent())) {
    setCurrentIndex(index);
  }
  if (const std::unique_ptr<QMenu> menu = ContextMenuAt(index)) menu->exec(event->globalPos());
}

void CJobView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  switch (model_->KindOf(index)) {
    case JobTreeModel::ItemKind::Job:
      emit CommandRequested(kJobItemTraits.defaultCommand);
      event->accept();
      return;
    case JobTreeModel::ItemKind::Frame:
      emit CommandRequested(kFrameItemTraits.defaultCommand);
      event->accept();
      return;
    default:
      QTreeView::mouseDoubleClickEvent(event);
  }
}

std::vector<int> CJobView::ColumnWidths() const {
  std::vector<int> widths;
  for (int column = 0; column < JobTreeModel::kColumnCount; ++column) widths.push_back(columnWidth(column));
  return widths;
}

JobViewSelection CJobView::Selection() const {
  JobViewSelection selection;
  for (const QModelIndex& index : selectionModel()->selectedRows(0)) {
    switch (model_->KindOf(index)) {
      case JobTreeModel::ItemKind::Job:
        selection.jobs.push_back(model_->JobOf(index));
        break;
      case JobTreeModel::ItemKind::FrameList:
        selection.lists.push_back(model_->ListAt(index));
        break;
      case JobTreeModel::ItemKind::Frame:
        selection.frames.push_back(model_->FrameAt(index));
        break;
      default:
        break;
    }
  }
  return selection;
}

}  // namespace tessary
