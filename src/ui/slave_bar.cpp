/*
 * Backs the slave list's docking bar. Free functions decide which context-menu items a selection
 * enables and carry out each command on the selected slave records. SlaveTableView shows a
 * SlaveListModel and sends header clicks, keys, the context menu and drags to the model, those
 * functions and the drag helpers. Menu actions read the selection again when they fire, so a
 * command acts on the rows selected at that moment, not when the menu was built. CSlaveBar owns
 * the model and the view; it sets the column widths from the registry when built and writes them
 * back in its destructor.
 */
#include "ui/slave_bar.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

#include "net/slave_program.h"
#include "net/slave_session.h"
#include "support/string_table.h"
#include "ui/slave_drag.h"

namespace tessary {
namespace {

// A slave with no session never counts as rendering; one with a session counts only while its
// status is kRendering.
bool IsRendering(const SlaveRecord& slave) {
  return slave.session != nullptr && slave.session->Status() == kRendering;
}

}  // namespace

// resetStats is always on. removeFromPool, enable and disable turn on if any one selected slave
// qualifies. "Delete" needs no slave on line, and the remaining commands need at least one. An
// empty selection gives remove and resetStats only. Example: one disabled slave that is on line
// and in a pool gives removeFromPool, enable and the on-line commands, but not disable or remove.
SlaveMenuEnabling SlaveMenuEnablingFor(const std::vector<SlaveRecord*>& selection) {
  SlaveMenuEnabling enabling;
  enabling.resetStats = true;
  bool anyOnLine = false;
  for (const SlaveRecord* slave : selection) {
    if (slave->pool != nullptr) enabling.removeFromPool = true;
    if (slave->disabled) enabling.enable = true;
    if (!slave->disabled) enabling.disable = true;
    if (slave->IsOnLine()) anyOnLine = true;
  }
  enabling.remove = !anyOnLine;
  enabling.sendMessage = anyOnLine;
  enabling.resetSvnCache = anyOnLine;
  enabling.changeSlaveExe = anyOnLine;
  enabling.shutdownMessenger = anyOnLine;
  enabling.remoteView = anyOnLine;
  return enabling;
}

void RemoveSlavesFromPool(const std::vector<SlaveRecord*>& selection) {
  for (SlaveRecord* slave : selection) {
    if (slave->pool == nullptr) continue;
    // The flag is cleared before the slave leaves, so it leaves the pool enabled.
    slave->disabled = false;
    slave->pool->RemoveSlave(*slave);
  }
}

void DisableSlaves(SlaveList& list, const std::vector<SlaveRecord*>& selection) {
  // The prompt appears only when some selected slave is in a pool, not disabled and rendering.
  // Otherwise the choice is Abort and nobody is asked.
  const bool askFirst = std::any_of(selection.begin(), selection.end(), [](const SlaveRecord* slave) {
    return slave->pool != nullptr && !slave->disabled && IsRendering(*slave);
  });
  const std::optional<DisableJobChoice> choice =
      askFirst ? list.Farm().GetPrompts().AskDisableSlaves() : DisableJobChoice::Abort;
  // An empty answer means the person cancelled, so no slave is disabled.
  if (!choice) return;
  // The one answer is used for every slave being disabled, including those that were not
  // rendering.
  for (SlaveRecord* slave : selection) {
    if (!slave->disabled) list.DisableSlave(*slave, *choice);
  }
}

void EnableSlaves(SlaveList& list, const std::vector<SlaveRecord*>& selection) {
  for (SlaveRecord* slave : selection) {
    if (slave->disabled) list.EnableSlave(*slave);
  }
}

void DestroySlaves(SlaveList& list, const std::vector<SlaveRecord*>& selection) {
  for (SlaveRecord* slave : selection) list.DestroySlave(*slave);
}

void DestroyOffLineSlaves(SlaveList& list, const std::vector<SlaveRecord*>& selection) {
  for (SlaveRecord* slave : selection) {
    if (!slave->IsOnLine()) list.DestroySlave(*slave);
  }
}

void ResetSlaveStats(SlaveList& list, const std::vector<SlaveRecord*>& selection) {
  for (SlaveRecord* slave : selection) list.ResetStats(*slave);
}

void SendSlaveMessage(const std::vector<SlaveRecord*>& selection, const std::string& text) {
  for (SlaveRecord* slave : selection) {
    if (slave->session != nullptr) slave->session->SendNodeText(text);
  }
}

void ResetSlaveSvnCaches(const std::vector<SlaveRecord*>& selection) {
  for (SlaveRecord* slave : selection) {
    if (slave->session != nullptr) slave->session->ResetSvnCache();
  }
}

void ShutdownMessengers(const std::vector<SlaveRecord*>& selection) {
  for (SlaveRecord* slave : selection) {
    if (slave->session != nullptr) slave->session->ShutdownMessenger();
  }
}

void RemoteViewSlaves(SlaveList& list, const std::vector<SlaveRecord*>& selection) {
  // With no event raiser, nothing is raised for any slave.
  EventRaiser* events = list.Farm().Events();
  if (events == nullptr) return;
  for (SlaveRecord* slave : selection) {
    if (slave->session != nullptr) events->RemoteView(slave->name, slave->session->PeerAddress());
  }
}

void ChangeSlaveExe(SlaveList& list, const std::vector<SlaveRecord*>& selection, const SlaveRecord* focused) {
  FileRequest request;
  request.title = Strings().Get(108);
  request.filter = Strings().Get(109);
  request.defaultSuffix = "slv";
  // The starting path is the focused slave's program when that slave is on line and has one.
  // Otherwise it is the first on-line selected slave's program, which may be empty.
  if (focused != nullptr && focused->IsOnLine() && !focused->slaveExe.empty()) {
    request.startPath = focused->slaveExe;
  } else {
    for (const SlaveRecord* slave : selection) {
      if (slave->IsOnLine()) {
        request.startPath = slave->slaveExe;
        break;
      }
    }
  }
  Prompts& prompts = list.Farm().GetPrompts();
  // A rejected path shows string 181 formatted with the path, then the same dialog opens again.
  // Only a cancel or an accepted program ends the loop.
  for (;;) {
    const std::optional<std::string> path = prompts.OpenRequest(request);
    if (!path) return;
    if (IsAcceptedSlaveProgram(*path)) {
      for (SlaveRecord* slave : selection) {
        // Slaves with no session are skipped and keep their program.
        if (slave->session != nullptr) slave->session->ChangeSlaveExe(*path);
      }
      return;
    }
    prompts.MessageRequest(Strings().Format(181, *path), kRequestOk, 0);
  }
}

SlaveTableView::SlaveTableView(SlaveListModel& model, QWidget* parent) : QTableView(parent), model_(model) {
  setModel(&model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setShowGrid(false);
  setWordWrap(false);
  verticalHeader()->hide();
  // One line of text a row, as in the job list, rather than the style's roomier default.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setSortIndicatorShown(false);
  // Sorting goes through the slave list, whose direction flag all sorts share.
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { model_.SortByColumn(column); });
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDropIndicatorShown(false);
  viewport()->setAcceptDrops(true);
}

std::vector<SlaveRecord*> SlaveTableView::SelectedSlaves() const {
  // selectedRows follows the order of selection, not of the rows. Sorting by row number gives the
  // commands the slaves from top to bottom. Rows for which RecordAt returns null are dropped.
  QModelIndexList rows = selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<SlaveRecord*> slaves;
  for (const QModelIndex& row : rows) {
    if (SlaveRecord* slave = model_.RecordAt(row.row())) slaves.push_back(slave);
  }
  return slaves;
}

QMenu* SlaveTableView::MakeContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  const SlaveMenuEnabling enabling = SlaveMenuEnablingFor(SelectedSlaves());
  SlaveList& list = model_.List();
  // Each command takes the selection as it is when it runs.
  const auto add = [&](const QString& text, bool enabled, auto command) {
    QAction* action = menu->addAction(text);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [this, command] { command(SelectedSlaves()); });
  };
  using Selection = const std::vector<SlaveRecord*>&;
  add(tr("Remove from pool"), enabling.removeFromPool, [](Selection s) { RemoveSlavesFromPool(s); });
  add(QString::fromStdString(Strings().Get(32789)), enabling.disable,
      [&list](Selection s) { DisableSlaves(list, s); });
  add(QString::fromStdString(Strings().Get(101)), enabling.enable,
      [&list](Selection s) { EnableSlaves(list, s); });
  add(tr("Delete"), enabling.remove, [&list](Selection s) { DestroySlaves(list, s); });
  menu->addSeparator();
  add(tr("Send Message"), enabling.sendMessage, [&list](Selection s) {
    const std::optional<std::string> text =
        list.Farm().GetPrompts().StringRequest("&Message:", "Enter Message", "");
    if (text) SendSlaveMessage(s, *text);
  });
  add(tr("Reset Local SVN Cache"), enabling.resetSvnCache, [](Selection s) { ResetSlaveSvnCaches(s); });
  add(tr("Change slave exe..."), enabling.changeSlaveExe,
      [this, &list](Selection s) { ChangeSlaveExe(list, s, model_.RecordAt(currentIndex().row())); });
  add(tr("Reset Stats"), enabling.resetStats, [&list](Selection s) { ResetSlaveStats(list, s); });
  add(tr("Shutdown Messenger"), enabling.shutdownMessenger, [](Selection s) { ShutdownMessengers(s); });
  add(tr("Remote View"), enabling.remoteView, [&list](Selection s) { RemoteViewSlaves(list, s); });
  return menu;
}

void SlaveTableView::keyPressEvent(QKeyEvent* event) {
  // The Delete key destroys only the off-line slaves in the selection. The menu's "Delete"
  // destroys every selected slave, but it is enabled only when none of them is on line.
  if (event->key() == Qt::Key_Delete) {
    DestroyOffLineSlaves(model_.List(), SelectedSlaves());
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    // Escape moves the keyboard focus to the top-level window instead of letting the table handle
    // the key.
    if (QWidget* frame = window()) frame->setFocus();
    return;
  }
  QTableView::keyPressEvent(event);
}

void SlaveTableView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = MakeContextMenu(this);
  // popup returns at once, so the menu deletes itself when it closes rather than being freed here.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void SlaveTableView::startDrag(Qt::DropActions) {
  const std::vector<SlaveRecord*> slaves = SelectedSlaves();
  if (slaves.empty()) return;
  // The drag carries the selected slaves and no source pool, which tells the drop that the drag
  // started in the list.
  RunSlaveDrag(*this, MakeSlaveDragData(slaves, nullptr));
}

void SlaveTableView::dragEnterEvent(QDragEnterEvent* event) {
  // Enter and move use the same test, so a cursor passing over the list never switches between
  // accepted and refused. Accepted data is always taken as a move.
  if (AcceptsSlaveDropOnList(*event->mimeData())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void SlaveTableView::dragMoveEvent(QDragMoveEvent* event) {
  if (AcceptsSlaveDropOnList(*event->mimeData())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void SlaveTableView::dropEvent(QDropEvent* event) {
  // The drop is accepted only when DropSlavesOnList reports that it handled the data; otherwise it
  // is ignored.
  if (DropSlavesOnList(*event->mimeData(), model_.List())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

CSlaveBar::CSlaveBar(SlaveList& list, Registry& registry, QWidget* parent)
    : QDockWidget(tr("Slave List"), parent), registry_(registry) {
  setObjectName(QStringLiteral("SlaveListBar"));
  model_ = new SlaveListModel(list, this);
  view_ = new SlaveTableView(*model_, this);
  setWidget(view_);
  QHeaderView* header = view_->horizontalHeader();
  // Each column's width is read from kSlaveBarSection under that column's key, falling back to its
  // default. The destructor writes the widths back under the same keys, by the same column index.
  for (int column = 0; column < kSlaveListColumnCount; ++column) {
    const ListColumn& info = SlaveListColumns()[static_cast<std::size_t>(column)];
    header->resizeSection(column,
                          registry_.GetRegistryValue(kSlaveBarSection, info.widthKey, info.defaultWidth));
  }
}

CSlaveBar::~CSlaveBar() {
  const QHeaderView* header = view_->horizontalHeader();
  for (int column = 0; column < kSlaveListColumnCount; ++column) {
    registry_.SetRegistryValue(kSlaveBarSection,
                               SlaveListColumns()[static_cast<std::size_t>(column)].widthKey,
                               header->sectionSize(column));
  }
}

}  // namespace tessary
