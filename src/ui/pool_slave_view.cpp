/*
 * Shows one pool's slaves in a sortable table whose column widths are read from the registry on
 * construction and written back on destruction. The view owns a PoolSlaveModel built on the pool,
 * and every row command works from SelectedSlaves, which turns the selected rows into records in
 * row order. The context menu, the Delete key and drag and drop all hand that selection to shared
 * slave commands and drag helpers; the view only decides whether a drop is accepted and reports
 * the move action. While the model has no rows, paintEvent draws a hint where the first row would
 * be, and row insertions and removals repaint the viewport so the hint appears and disappears.
 */
#include "ui/pool_slave_view.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <algorithm>

#include "support/string_table.h"
#include "ui/record_dialog.h"
#include "ui/slave_bar.h"
#include "ui/slave_drag.h"

namespace tessary {

PoolSlaveView::PoolSlaveView(CPoolDoc& pool, Registry& registry, QWidget* parent)
    : QTableView(parent), registry_(registry), model_(new PoolSlaveModel(pool, this)) {
  setModel(model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setShowGrid(false);
  setWordWrap(false);
  verticalHeader()->hide();
  // One line of text a row, as in the job list, rather than the style's roomier default.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QHeaderView* header = horizontalHeader();
  // Each column's width comes from its own registry key, falling back to the column's default
  // width when the key is absent.
  for (int column = 0; column < kPoolSlaveColumnCount; ++column) {
    const ListColumn& info = PoolSlaveColumns()[static_cast<std::size_t>(column)];
    header->resizeSection(column,
                          registry_.GetRegistryValue(kPoolSlaveSection, info.widthKey, info.defaultWidth));
  }
  header->setSectionsClickable(true);
  // Clicks are passed to the model's SortByColumn; the header's own sort indicator stays hidden,
  // so the order shown is the model's alone.
  header->setSortIndicatorShown(false);
  connect(header, &QHeaderView::sectionClicked, model_, &PoolSlaveModel::SortByColumn);
  // Slaves are dragged in and out; the drops are judged here, not by the model.
  setDragEnabled(true);
  // DragDrop mode with the drop indicator hidden: a drop lands on the pool as a whole, never
  // between rows.
  setDragDropMode(QAbstractItemView::DragDrop);
  setDropIndicatorShown(false);
  viewport()->setAcceptDrops(true);
  // The hint comes and goes with the first and the last row.
  connect(model_, &QAbstractItemModel::rowsInserted, viewport(), qOverload<>(&QWidget::update));
  connect(model_, &QAbstractItemModel::rowsRemoved, viewport(), qOverload<>(&QWidget::update));
}

// Widths are written back for every column; the Status column's width goes under
// kPoolSlaveStatusWriteKey, each other column under the key it was read from.
PoolSlaveView::~PoolSlaveView() {
  const QHeaderView* header = horizontalHeader();
  for (int column = 0; column < kPoolSlaveColumnCount; ++column) {
    const char* key = column == static_cast<int>(PoolSlaveColumn::Status)
                          ? kPoolSlaveStatusWriteKey
                          : PoolSlaveColumns()[static_cast<std::size_t>(column)].widthKey;
    registry_.SetRegistryValue(kPoolSlaveSection, key, header->sectionSize(column));
  }
}

QString PoolSlaveView::HintText() const {
  // Any row at all suppresses the hint, so paintEvent draws nothing extra.
  if (model_->rowCount() != 0) return {};
  return QString::fromStdString(Strings().Get(230));
}

std::vector<SlaveRecord*> PoolSlaveView::SelectedSlaves() const {
  QModelIndexList rows = selectionModel()->selectedRows();
  // selectedRows() lists rows in the order they were selected, not by position, so they are sorted
  // to give the row order the commands expect.
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<SlaveRecord*> slaves;
  for (const QModelIndex& row : rows) {
    // Rows the model has no record for are left out, so the result may be shorter than the
    // selection.
    if (SlaveRecord* slave = model_->RecordAt(row.row())) slaves.push_back(slave);
  }
  return slaves;
}

QMenu* PoolSlaveView::MakeContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  // The enabled state is worked out once from the selection at build time, while each command
  // reads the selection again when triggered.
  const PoolSlaveMenuEnabling enabling = PoolSlaveMenuEnablingFor(SelectedSlaves());
  CPoolDoc& pool = model_->Pool();
  // The slave list may be null; the disable and enable items are then greyed out and their
  // commands also check before use.
  SlaveList* list = pool.Context().slaves;
  // Each command takes the selection as it is when it runs.
  const auto add = [&](const QString& text, bool enabled, auto command) {
    QAction* action = menu->addAction(text);
    action->setEnabled(enabled);
    // The command is copied into the slot, and `this` as the context ends the connection when the
    // view goes.
    connect(action, &QAction::triggered, this, [this, command] { command(SelectedSlaves()); });
  };
  using Selection = const std::vector<SlaveRecord*>&;
  add(tr("Remove from pool"), enabling.removeFromPool,
      [&pool](Selection s) { RemoveSlavesFromThisPool(pool, s); });
  // Disabling and enabling go through the slave list, which the server always has.
  add(QString::fromStdString(Strings().Get(32789)), enabling.disable && list != nullptr, [list](Selection s) {
    if (list != nullptr) DisableSlaves(*list, s);
  });
  add(QString::fromStdString(Strings().Get(101)), enabling.enable && list != nullptr, [list](Selection s) {
    if (list != nullptr) EnableSlaves(*list, s);
  });
  menu->addSeparator();
  add(QString::fromStdString(Strings().Get(32802)), enabling.showErrors, [this](Selection s) {
    if (SlaveRecord* slave = SlaveToShowErrors(s)) ShowSlaveErrors(this, *slave);
  });
  add(QString::fromStdString(Strings().Get(32803)), enabling.clearAllErrors,
      [](Selection s) { ClearSlaveErrors(s); });
  return menu;
}

void PoolSlaveView::keyPressEvent(QKeyEvent* event) {
  // Delete removes the whole selection from this pool without a confirmation and without passing
  // the key on.
  if (event->key() == Qt::Key_Delete) {
    RemoveSlavesFromThisPool(model_->Pool(), SelectedSlaves());
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    // The pool's frame window: its window in the main window's workspace, or its own window.
    QWidget* frame = window();
    // The nearest QMdiSubWindow ancestor wins; with none, focus goes to the top-level window.
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
      if (qobject_cast<QMdiSubWindow*>(up) != nullptr) {
        frame = up;
        break;
      }
    }
    frame->setFocus();
    return;
  }
  QTableView::keyPressEvent(event);
}

void PoolSlaveView::contextMenuEvent(QContextMenuEvent* event) {
  // The row under the cursor is selected (added to a selection that holds it already) and
  // focused before the menu opens.
  const QModelIndex under = indexAt(viewport()->mapFromGlobal(event->globalPos()));
  if (under.isValid()) {
    // Right-clicking a selected row only moves the current index, keeping a multi-row selection;
    // right-clicking any other row replaces the selection with that row.
    const QItemSelectionModel::SelectionFlags flags = selectionModel()->isRowSelected(under.row(), {})
                                                          ? QItemSelectionModel::Current
                                                          : QItemSelectionModel::ClearAndSelect;
    selectionModel()->setCurrentIndex(under, flags | QItemSelectionModel::Rows);
  }
  QMenu* menu = MakeContextMenu(this);
  // popup() does not block, so the menu deletes itself on close instead of being deleted here.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void PoolSlaveView::startDrag(Qt::DropActions) {
  const std::vector<SlaveRecord*> slaves = SelectedSlaves();
  // Nothing to drag with an empty selection; the supported actions offered by Qt are not used, the
  // drag helper decides.
  if (slaves.empty()) return;
  // The pool goes with the data so a drop target can tell the slaves' source pool.
  RunSlaveDrag(*this, MakeSlaveDragData(slaves, &model_->Pool()));
}

void PoolSlaveView::dragEnterEvent(QDragEnterEvent* event) {
  // Enter and move apply the same test, so the cursor feedback never changes while over the view.
  if (AcceptsSlaveDrop(*event->mimeData(), model_->Pool())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void PoolSlaveView::dragMoveEvent(QDragMoveEvent* event) {
  if (AcceptsSlaveDrop(*event->mimeData(), model_->Pool())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void PoolSlaveView::dropEvent(QDropEvent* event) {
  // The drop is reported as a move only when DropSlavesOnPool says it took the slaves; otherwise
  // it is ignored.
  if (DropSlavesOnPool(*event->mimeData(), model_->Pool())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void PoolSlaveView::paintEvent(QPaintEvent* event) {
  // The table paints first so the hint sits on top of the empty viewport.
  QTableView::paintEvent(event);
  const QString hint = HintText();
  if (hint.isEmpty()) return;
  // Where the first row would be, moved with the horizontal scroll.
  QPainter painter(viewport());
  painter.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  painter.setPen(palette().color(QPalette::Text));
  const int rowHeight = verticalHeader()->defaultSectionSize();
  // For a horizontal offset of 30 the rect starts at x = -30 and is 30 wider, so its right edge
  // stays at the viewport's edge while the left-aligned text scrolls with the columns.
  const QRect place(-horizontalOffset(), 0, viewport()->width() + horizontalOffset(), rowHeight);
  painter.drawText(place, Qt::AlignLeft | Qt::AlignVCenter, hint);
}

}  // namespace tessary
