/*
 * Shows a JobTreeModel in a tree view and turns mouse, key, menu and drag input into actions on
 * the pool, its jobs and their frames. Column widths are read from the registry through the
 * JobListColumns table when the view is built, and written back when it is destroyed. Context
 * menus, double clicks and the Delete key all end in RunCommand, which first checks
 * IsCommandEnabled against the selection that Selection reads in tree order. Drags carry
 * persistent indexes in a JobItemsMimeData. On each drag move and on the drop, the pointer
 * position becomes a DropTarget, DecideDrop picks copy, move or refusal, and PerformDrop carries
 * the drop out.
 */
#include "ui/job_view.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>

#include "app/qt_process_launcher.h"
#include "farm/job_commands.h"
#include "farm/tree_items.h"
#include "imageio/image_writers.h"
#include "support/string_table.h"
#include "support/strings.h"

namespace tessary {

const std::array<JobListColumn, JobTreeModel::kColumnCount>& JobListColumns() {
  // One entry per model column, in column order: the registry key for that column's width and the
  // width used when none is stored.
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
    // A stored negative width falls back to the default, so the Name column with a stored -1 comes
    // back as 161.
    widths.push_back(width >= 0 ? width : column.defaultWidth);
  }
  return widths;
}

void SaveJobListWidths(Registry& registry, std::span<const int> widths) {
  const auto& columns = JobListColumns();
  // Writes as many widths as both the table and the span hold; any extra widths are ignored.
  for (std::size_t i = 0; i < columns.size() && i < widths.size(); ++i) {
    registry.SetRegistryValue(kJobListSection, columns[i].widthKey, widths[i]);
  }
}

CJobView::CJobView(CPoolDoc& pool, Registry& registry, QWidget* parent)
    : QTreeView(parent),
      registry_(registry),
      model_(new JobTreeModel(pool, this)),
      delegate_(new ProgressDelegate(JobTreeModel::kPercentRole, this)) {
  // One launcher object is shared by every view and lives as long as the program, through the
  // static.
  static QtProcessLauncher desktopLauncher;
  launcher_ = &desktopLauncher;
  // The default reaction to a refused drop.
  refusedDrop_ = [] { QApplication::beep(); };
  setModel(model_);
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  // The progress column's delegate reads the model's percent role.
  setItemDelegateForColumn(JobTreeModel::kProgressColumn, delegate_);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setUniformRowHeights(true);  // keeps long frame lists cheap to lay out
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
  // LoadJobListWidths gives one width per table entry, and the table has kColumnCount entries, so
  // every column gets one.
  const std::vector<int> widths = LoadJobListWidths(registry_);
  for (int column = 0; column < JobTreeModel::kColumnCount; ++column) {
    setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
  }
}

// Widths are saved when the view goes away, so widths set in this session are restored next time.
CJobView::~CJobView() { SaveJobListWidths(registry_, ColumnWidths()); }

void CJobView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles) {
  // Single cells, invalid ranges and ranges that span parents go to Qt's own handling.
  if (topLeft == bottomRight || !topLeft.isValid() || topLeft.parent() != bottomRight.parent()) {
    QTreeView::dataChanged(topLeft, bottomRight, roles);
    return;
  }
  // Until a row has been painted the row height is unknown, so the whole viewport is repainted.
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
      // With 20-pixel rows, the probe at y = 10 marks lines -9 to 29, 39 lines in all, so the row
      // is covered wherever it sits around the probe. The union of marked areas is clipped to the
      // viewport below.
      dirty |= QRect(0, y - height + 1, viewport()->width(), 2 * height - 1);
    }
  }
  if (!dirty.isEmpty()) viewport()->update(dirty.intersected(viewport()->rect()));
}

void CJobView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const {
  // Records the row height that the dataChanged override probes with. Rows share one height, since
  // uniform row heights are set.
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
      // Of the list rows, only the Completed list has a menu, holding its sort keys; other list
      // rows show none.
      if (model_->ListAt(index)->Kind() != FrameListKind::Completed) return nullptr;
      entries = SortMenuEntries(model_->JobOf(index)->Completed());
      break;
    default:
      // Anything else, empty space included, shows the pool's menu.
      entries = PoolMenuEntries(model_->Pool());
      break;
  }
  auto menu = std::make_unique<QMenu>(this);
  // Kept as a persistent index, so it follows its row, or becomes invalid, if the model changes
  // while the menu is open.
  const QPersistentModelIndex item(index.siblingAtColumn(0));
  for (const MenuEntry& entry : entries) {
    QAction* action = menu->addAction(QString::fromUtf8(entry.text));
    action->setEnabled(entry.enabled);
    action->setCheckable(entry.checkable);
    action->setChecked(entry.checked);
    if (entry.isDefault) menu->setDefaultAction(action);
    const int command = entry.commandId;
    // Each action goes through RunCommand, which checks again whether its command is enabled at
    // the moment it is triggered.
    connect(action, &QAction::triggered, this, [this, command, item] {
      // The item the menu was opened on has the focus; the selection stays as it is.
      if (item.isValid()) selectionModel()->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
      RunCommand(command);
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
  // The menu is deleted when exec returns.
  if (const std::unique_ptr<QMenu> menu = ContextMenuAt(index)) menu->exec(event->globalPos());
}

void CJobView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  int command = 0;
  // Jobs and frames run their kind's default command; other rows keep Qt's own double-click
  // handling.
  switch (model_->KindOf(index)) {
    case JobTreeModel::ItemKind::Job:
      command = kJobItemTraits.defaultCommand;
      break;
    case JobTreeModel::ItemKind::Frame:
      command = kFrameItemTraits.defaultCommand;
      break;
    default:
      QTreeView::mouseDoubleClickEvent(event);
      return;
  }
  // An unselected row becomes the only selection. A row already selected keeps the whole selection
  // and just takes the focus, so the command applies to every selected item.
  if (!selectionModel()->isRowSelected(index.row(), index.parent())) {
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  }
  RunCommand(command);
  event->accept();
}

void CJobView::keyPressEvent(QKeyEvent* event) {
  // Only Delete without modifiers becomes the Edit menu's clear; every other key goes to Qt.
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
    RunCommand(kCommandEditClear);
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

// --- Commands ------------------------------------------------------------------------------------

bool CJobView::IsCommandEnabled(int commandId) const {
  // The pool menu's commands are always offered.
  switch (commandId) {
    case kCommandNewJob:
    case kCommandAutoJoin:
    case kCommandPoolOptions:
      return true;
    case kCommandSortByNumber:
    case kCommandSortByRenderedOrder:
    case kCommandSortBySlaveName:
    case kCommandSortByRenderedTime:
      // The sort commands need a Completed list row that is focused or selected.
      return !CompletedListsFocusedFirst().empty();
    default:
      break;
  }
  const JobViewSelection selection = Selection();
  const ClipboardMenuState clipboard =
      EnabledClipboardCommands(selection, clipboard_ != nullptr && !clipboard_->Empty());
  switch (commandId) {
    case kCommandEditCopy:
      return clipboard_ != nullptr && clipboard.copy;
    case kCommandEditCut:
      return clipboard_ != nullptr && clipboard.cut;
    case kCommandEditPaste:
      return clipboard.paste;
    case kCommandEditClear:
      // Selected list rows alone give nothing to clear, matching DeleteSelection.
      return !selection.jobs.empty() || !selection.frames.empty();
    default:
      // Every other id is a job or frame menu command, decided by the shared rules.
      return IsItemCommandEnabled(commandId, selection);
  }
}

bool CJobView::IsCommandChecked(int commandId) const {
  if (commandId == kCommandAutoJoin) return model_->Pool().AutoJoin();
  // A sort key shows checked when the first list from CompletedListsFocusedFirst has it checked;
  // that is the focused list when the focus is on a Completed list row.
  const std::vector<FrameCompleteContainer*> lists = CompletedListsFocusedFirst();
  return !lists.empty() && lists.front()->CheckedSortCommand() == commandId;
}

void CJobView::RunCommand(int commandId) {
  // Every path into here, whether menu, double click or key, passes this check first. So each
  // branch below acts only on a selection the rules have accepted for its command.
  if (!IsCommandEnabled(commandId)) return;
  CPoolDoc& pool = model_->Pool();
  const JobViewSelection selection = Selection();
  switch (commandId) {
    case kCommandModifyJob:
      emit ModifyJobRequested(*selection.jobs.front());
      return;
    case kCommandDeleteJob:
    case kCommandEditClear:
      DeleteSelection(selection);
      return;
    case kCommandDisableJob:
    case kCommandEnableJob:
      SetJobsDisabled(selection.jobs, commandId == kCommandDisableJob);
      return;
    case kCommandAddFrames:
    case kCommandDeleteFrames:
      ApplyTypedRangeText(selection.jobs, commandId == kCommandAddFrames, pool.Context().farm.GetPrompts(),
                          pool.Context().options.timeUnits);
      return;
    case kCommandResetFrames:
      for (Job* job : selection.jobs) job->RebuildFrames();
      return;
    case kCommandShowErrors:
      if (Job* job = JobToShowErrors(selection.jobs)) emit JobRecordsRequested(*job, RecordDialogKind::JobErrors);
      return;
    case kCommandShowBans:
      if (Job* job = JobToShowBans(selection.jobs)) emit JobRecordsRequested(*job, RecordDialogKind::Bans);
      return;
    case kCommandClearErrors:
      ClearErrorsOfJobs(selection.jobs);
      return;
    case kCommandClearBans:
      ClearBansOfJobs(selection.jobs);
      return;
    case kCommandEditFrame:
      OpenRenderedFrames(selection);
      return;
    case kCommandResetFrame:
      RerenderFrames(FramesFocusedFirst(selection));
      return;
    case kCommandDeleteFrame:
      DeleteFrames(FramesFocusedFirst(selection));
      return;
    case kCommandSortByNumber:
    case kCommandSortByRenderedOrder:
    case kCommandSortBySlaveName:
    case kCommandSortByRenderedTime:
      // The sort key is applied to every Completed list that is focused or selected.
      for (FrameCompleteContainer* list : CompletedListsFocusedFirst()) list->OnSortCommand(commandId);
      return;
    case kCommandNewJob:
      emit NewJobRequested();
      return;
    case kCommandAutoJoin:
      pool.SetAutoJoin(!pool.AutoJoin());
      return;
    case kCommandPoolOptions:
      emit PoolOptionsRequested();
      return;
    case kCommandEditCopy:
      clipboard_->Copy(selection.jobs);
      return;
    case kCommandEditCut:
      clipboard_->Cut(pool, selection.jobs);
      return;
    case kCommandEditPaste:
      // Paste is given a job to go by only when exactly one job is selected; otherwise it gets
      // null.
      clipboard_->Paste(pool, selection.jobs.size() == 1 ? selection.jobs.front() : nullptr);
      return;
    default:
      return;
  }
}

void CJobView::DeleteSelection(const JobViewSelection& selection) {
  // Frame lists are never deleted; with nothing else selected there is nothing to ask about.
  if (selection.jobs.empty() && selection.frames.empty()) return;
  CPoolDoc& pool = model_->Pool();
  // A yes/no prompt whose default answer is No; any answer but Yes cancels the delete.
  const int answer =
      pool.Context().farm.GetPrompts().MessageRequest(Strings().Get(129), kRequestYesNo, kAnswerNo);
  if (answer != kAnswerYes) return;
  DeleteJobItems(pool, selection.jobs, selection.frames);
}

void CJobView::OpenRenderedFrames(const JobViewSelection& selection) {
  for (const Frame* frame : FramesFocusedFirst(selection)) {
    // Frames are handled focused first, and frames not yet rendered are skipped.
    if (!frame->IsRendered()) continue;
    // The name comes from the pool file, which may come from anyone: only pictures and movies of
    // the formats jobs render to are handed to the desktop, never a script or a launcher file.
    const std::string file = frame->RenderedFileName();
    if (FindWriterBySuffix(ImageWriters(), GetSuffixOnly(file)) != nullptr) launcher_->OpenWithAssociatedProgram(file);
  }
}

// Frames A, B and C selected, with the focus on B, give B, A, C. A focused frame outside the
// selection is not added.
std::vector<Frame*> CJobView::FramesFocusedFirst(const JobViewSelection& selection) const {
  std::vector<Frame*> frames;
  Frame* focused = model_->FrameAt(currentIndex());
  if (focused != nullptr && std::ranges::find(selection.frames, focused) != selection.frames.end()) {
    frames.push_back(focused);
  }
  for (Frame* frame : selection.frames) {
    if (frame != focused) frames.push_back(frame);
  }
  return frames;
}

// Only list rows of the Completed kind count, since ListAt gives null for job and frame rows. The
// current index goes first, and each list appears once.
std::vector<FrameCompleteContainer*> CJobView::CompletedListsFocusedFirst() const {
  std::vector<FrameCompleteContainer*> lists;
  const auto add = [&](const QModelIndex& index) {
    const FrameContainer* list = model_->ListAt(index);
    if (list == nullptr || list->Kind() != FrameListKind::Completed) return;
    auto* completed = &model_->JobOf(index)->Completed();
    if (std::ranges::find(lists, completed) == lists.end()) lists.push_back(completed);
  };
  add(currentIndex());
  for (const QModelIndex& index : selectionModel()->selectedRows(0)) add(index);
  return lists;
}

// --- Drag and drop -------------------------------------------------------------------------------

JobItemsMimeData::JobItemsMimeData(CJobView& source, std::vector<QPersistentModelIndex> rows)
    : source_(&source), rows_(std::move(rows)) {
  // The format is set with an empty payload so that drop handling can recognise it. The dragged
  // items themselves are the persistent rows held in the object.
  setData(QString::fromLatin1(kFormat), QByteArray());
}

std::unique_ptr<JobItemsMimeData> CJobView::DragDataFor(const QModelIndex& pressed) {
  // Drags start only on a job or a frame. Selected rows of the pressed row's kind are taken in
  // tree order, so a mixed selection drags only jobs or only frames. With none of that kind
  // selected, the pressed row goes alone.
  const JobTreeModel::ItemKind kind = model_->KindOf(pressed);
  if (kind != JobTreeModel::ItemKind::Job && kind != JobTreeModel::ItemKind::Frame) return nullptr;
  std::vector<QPersistentModelIndex> rows;
  for (const QModelIndex& index : SelectedRowsInTreeOrder()) {
    if (model_->KindOf(index) == kind) rows.emplace_back(index);
  }
  if (rows.empty()) rows.emplace_back(pressed.siblingAtColumn(0));
  return std::make_unique<JobItemsMimeData>(*this, std::move(rows));
}

std::optional<DraggedItems> CJobView::DraggedItemsOf(const QMimeData* data) {
  // Only JobItemsMimeData is understood, and it is read through its source view's model, so the
  // pool is the one dragged from. A null source is refused. Rows that became invalid since the
  // drag began are skipped, and if nothing is left there is no drag to accept.
  const auto* items = qobject_cast<const JobItemsMimeData*>(data);
  if (items == nullptr || items->Source() == nullptr) return std::nullopt;
  const JobTreeModel& model = items->Source()->Model();
  DraggedItems dragged{.pool = &model.Pool()};
  for (const QPersistentModelIndex& row : items->Rows()) {
    if (!row.isValid()) continue;
    if (Frame* frame = model.FrameAt(row)) {
      dragged.frames.push_back(frame);
    } else if (model.KindOf(row) == JobTreeModel::ItemKind::Job) {
      dragged.jobs.push_back(model.JobOf(row));
    }
  }
  if (dragged.jobs.empty() && dragged.frames.empty()) return std::nullopt;
  return dragged;
}

DropRow CJobView::RowAt(const QModelIndex& index) const {
  // Converts a row into the DropRow form that DecideDrop works on; anything else gives a default
  // DropRow.
  switch (model_->KindOf(index)) {
    case JobTreeModel::ItemKind::Job:
      return DropRow::OfJob(*model_->JobOf(index));
    case JobTreeModel::ItemKind::FrameList:
      return DropRow::OfList(*model_->JobOf(index), model_->ListAt(index)->Kind());
    case JobTreeModel::ItemKind::Frame:
      return DropRow::OfFrame(*model_->FrameAt(index));
    default:
      return {};
  }
}

CJobView::DropPlace CJobView::PlaceAt(const QPoint& position) const {
  DropPlace place{.index = indexAt(position).siblingAtColumn(0)};
  if (!place.index.isValid()) return place;
  const QRect rect = visualRect(place.index);
  // Frame lists take drops on their row, away from its edges; other rows only have gaps.
  if (model_->KindOf(place.index) == JobTreeModel::ItemKind::FrameList) {
    // The edge margin is a quarter of the row height, kept between 2 and 12: a 20-pixel row gives
    // 5, an 80-pixel row gives 12. Between the two margins the drop goes onto the list itself.
    const int margin = std::clamp(rect.height() / 4, 2, 12);
    place.onRow = position.y() - rect.top() >= margin && rect.bottom() - position.y() >= margin;
  }
  // For a drop between rows, the gap is above the row in its upper half and below it otherwise.
  place.upperHalf = position.y() < rect.center().y();
  return place;
}

DropTarget CJobView::DropTargetAt(const QPoint& position) const {
  DropTarget target{.pool = &model_->Pool()};
  const DropPlace place = PlaceAt(position);
  if (!place.index.isValid()) {
    // Below every row: after the last job.
    const int jobs = model_->rowCount();
    if (jobs > 0) target.above = RowAt(model_->index(jobs - 1, 0));
    return target;
  }
  if (place.onRow) {
    target.onRow = true;
    target.row = RowAt(place.index);
    return target;
  }
  const QModelIndex parent = place.index.parent();
  // In the upper half of row 3 the gap is between rows 2 and 3; in its lower half, between rows 3
  // and 4. Neighbours are siblings under the same parent, and at the first or last sibling one
  // side stays unset.
  const int aboveRow = place.upperHalf ? place.index.row() - 1 : place.index.row();
  target.parent = RowAt(parent);
  if (aboveRow >= 0) target.above = RowAt(model_->index(aboveRow, 0, parent));
  if (aboveRow + 1 < model_->rowCount(parent)) target.below = RowAt(model_->index(aboveRow + 1, 0, parent));
  return target;
}

QRect CJobView::DropIndicatorAt(const QPoint& position) const {
  const DropPlace place = PlaceAt(position);
  const int width = viewport()->width();
  if (!place.index.isValid()) {
    // After the last job: below the last row on screen, or at the top of an empty list.
    const int jobs = model_->rowCount();
    if (jobs == 0) return QRect(0, 0, width, 1);
    QModelIndex last = model_->index(jobs - 1, 0);
    while (isExpanded(last) && model_->rowCount(last) > 0) last = model_->index(model_->rowCount(last) - 1, 0, last);
    return QRect(0, visualRect(last).bottom(), width, 1);
  }
  const QRect rect = visualRect(place.index);
  // A drop onto a list is shown as a frame around its row.
  if (place.onRow) return QRect(0, rect.top(), width, rect.height());
  // A gap is shown as a one-pixel line at the row's top or bottom. It starts at the row's
  // indentation, so the level of the drop shows.
  return QRect(rect.left(), place.upperHalf ? rect.top() : rect.bottom(), width - rect.left(), 1);
}

void CJobView::ShowDropIndicator(const QRect& indicator) {
  // Repaints only when the place changes, not on every drag move over the same place.
  if (indicator == dropIndicator_) return;
  dropIndicator_ = indicator;
  viewport()->update();
}

void CJobView::paintEvent(QPaintEvent* event) {
  QTreeView::paintEvent(event);
  // A null rectangle means no indicator.
  if (dropIndicator_.isNull()) return;
  QPainter painter(viewport());
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  // A rectangle one pixel high is a gap line; a taller one frames a row, inset by one pixel so the
  // two-pixel pen stays inside it.
  if (dropIndicator_.height() <= 1) {
    painter.drawLine(dropIndicator_.topLeft(), dropIndicator_.topRight());
  } else {
    painter.drawRect(dropIndicator_.adjusted(1, 1, -1, -1));
  }
}

void CJobView::dragLeaveEvent(QDragLeaveEvent* event) {
  // Clears the indicator once the drag leaves the view.
  ShowDropIndicator(QRect());
  QTreeView::dragLeaveEvent(event);
}

void CJobView::startDrag(Qt::DropActions) {
  // Qt's offered actions are not used. The dragged items come from the current index and the
  // selection, copy and move are both allowed, and move is the default.
  std::unique_ptr<JobItemsMimeData> data = DragDataFor(currentIndex());
  if (data == nullptr) return;
  auto* drag = new QDrag(this);
  // The QDrag takes ownership of the mime data.
  drag->setMimeData(data.release());
  // The drop carries the operation out; nothing is removed here afterwards.
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

DropOperation CJobView::DecideDropEvent(const QDropEvent& event) const {
  const std::optional<DraggedItems> dragged = DraggedItemsOf(event.mimeData());
  if (!dragged) return DropOperation::Refused;
  const Qt::KeyboardModifiers keys = event.modifiers();
  // Control and Shift are passed to DecideDrop along with the items and the target under the
  // pointer.
  return DecideDrop(*dragged, DropTargetAt(event.position().toPoint()), keys.testFlag(Qt::ControlModifier),
                    keys.testFlag(Qt::ShiftModifier));
}

void CJobView::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag carrying these items is accepted on entry; whether a given place takes it is decided
  // on each move.
  if (DraggedItemsOf(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void CJobView::dragMoveEvent(QDragMoveEvent* event) {
  const DropOperation operation = DecideDropEvent(*event);
  // A refused place hides the indicator and shows the drag as refused there.
  if (operation == DropOperation::Refused) {
    ShowDropIndicator(QRect());
    event->ignore();
    return;
  }
  ShowDropIndicator(DropIndicatorAt(event->position().toPoint()));
  event->setDropAction(operation == DropOperation::Copy ? Qt::CopyAction : Qt::MoveAction);
  event->accept();
}

void CJobView::dropEvent(QDropEvent* event) {
  ShowDropIndicator(QRect());
  const std::optional<DraggedItems> dragged = DraggedItemsOf(event->mimeData());
  // The target is taken before PerformDrop, which changes the tree.
  const DropTarget target = DropTargetAt(event->position().toPoint());
  // The decision is made again at the drop position, not taken from the last move. On refusal
  // refusedDrop_ runs, which is a beep unless replaced.
  const DropOperation operation = DecideDropEvent(*event);
  if (!dragged || operation == DropOperation::Refused) {
    event->ignore();
    if (refusedDrop_) refusedDrop_();
    return;
  }
  PerformDrop(*dragged, target, operation);
  event->setDropAction(operation == DropOperation::Copy ? Qt::CopyAction : Qt::MoveAction);
  event->accept();
}

std::vector<int> CJobView::ColumnWidths() const {
  std::vector<int> widths;
  // In model column order, as SaveJobListWidths expects.
  for (int column = 0; column < JobTreeModel::kColumnCount; ++column) widths.push_back(columnWidth(column));
  return widths;
}

QModelIndexList CJobView::SelectedRowsInTreeOrder() const {
  QModelIndexList rows = selectionModel()->selectedRows(0);
  // By the rows from the top: the job's row, then the list's, then the frame's.
  const auto path = [](const QModelIndex& index) {
    // Frame 5 of list 2 of job 1 gives {1, 2, 5}, and job 1 alone gives {1, -1, -1}. Places past
    // the row's depth stay -1, so a parent sorts before its children. The stable sort keeps ties
    // in selection order.
    std::array<int, 3> rows{-1, -1, -1};
    std::vector<int> chain;
    for (QModelIndex at = index; at.isValid(); at = at.parent()) chain.insert(chain.begin(), at.row());
    std::copy_n(chain.begin(), std::min<std::size_t>(chain.size(), 3), rows.begin());
    return rows;
  };
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const QModelIndex& a, const QModelIndex& b) { return path(a) < path(b); });
  return rows;
}

JobViewSelection CJobView::Selection() const {
  JobViewSelection selection;
  // Each selected row goes into the vector for its kind, so tree order holds within each vector.
  for (const QModelIndex& index : SelectedRowsInTreeOrder()) {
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
