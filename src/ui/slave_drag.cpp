/*
 * Carries drags of slaves between the slave list bar and the pools' slave views. A drag is a
 * SlaveDragData object that holds the slave names and the pool the drag began in, if any. Every
 * reader goes through ReadDrag, which accepts only that class with at least one name. Resolve then
 * looks each name up again in a SlaveList. A drop on a pool passes the records to DropSlaves, and
 * a drop on the list bar takes each slave out of the pool the drag came from. RunSlaveDrag starts
 * the drag with a picture of the selected rows.
 */
#include "ui/slave_drag.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QItemSelectionModel>
#include <QPixmap>

#include "farm/pool_slave_commands.h"

namespace tessary {

namespace {

// The drag's content when it is a drag of slaves made here with at least one name; none else.
const SlaveDragData* ReadDrag(const QMimeData& data) {
  // qobject_cast succeeds only on an object of this class, so data of any other class is refused
  // even when it carries the slave format.
  const auto* drag = qobject_cast<const SlaveDragData*>(&data);
  return drag != nullptr && !drag->Names().isEmpty() ? drag : nullptr;
}

// Names with no record are skipped, and a record that is reached twice is kept once, at its first
// place. For example, the names {"a", "b", "a"} with only a and b known give {a, b}.
std::vector<SlaveRecord*> Resolve(const SlaveDragData& drag, const SlaveList& list) {
  std::vector<SlaveRecord*> slaves;
  for (const QString& name : drag.Names()) {
    SlaveRecord* slave = list.Find(name.toStdString());
    if (slave != nullptr && std::find(slaves.begin(), slaves.end(), slave) == slaves.end())
      slaves.push_back(slave);
  }
  return slaves;
}

}  // namespace

SlaveDragData::SlaveDragData(QStringList names, const SlavePool* fromPool)
    : names_(std::move(names)), fromPool_(fromPool) {
  // The names are also stored as newline-joined UTF-8 under the format, but the readers here use
  // Names(), not these bytes.
  setData(QLatin1String(kSlaveDragMimeType), names_.join(QLatin1Char('\n')).toUtf8());
}

QMimeData* MakeSlaveDragData(std::span<SlaveRecord* const> slaves, const SlavePool* fromPool) {
  QStringList names;
  for (const SlaveRecord* slave : slaves) names << QString::fromStdString(slave->name);
  return new SlaveDragData(std::move(names), fromPool);
}

std::vector<SlaveRecord*> DraggedSlaves(const QMimeData& data, const SlaveList& list) {
  const SlaveDragData* drag = ReadDrag(data);
  // Data that is not a slave drag gives an empty vector instead of failing.
  return drag != nullptr ? Resolve(*drag, list) : std::vector<SlaveRecord*>{};
}

bool AcceptsSlaveDrop(const QMimeData& data, const CPoolDoc& pool) {
  const SlaveDragData* drag = ReadDrag(data);
  // Slaves dragged out of this pool's own view have nowhere to go.
  return drag != nullptr && pool.Context().slaves != nullptr && drag->FromPool() != &pool;
}

bool DropSlavesOnPool(const QMimeData& data, CPoolDoc& pool) {
  if (!AcceptsSlaveDrop(data, pool)) return false;
  // ReadDrag cannot be null here, and the pool's slave list is set, because AcceptsSlaveDrop has
  // just checked both.
  DropSlaves(pool, Resolve(*ReadDrag(data), *pool.Context().slaves));
  return true;
}

bool AcceptsSlaveDropOnList(const QMimeData& data) {
  const SlaveDragData* drag = ReadDrag(data);
  // A drag that began in the list bar itself has a null FromPool, so the bar refuses it.
  return drag != nullptr && drag->FromPool() != nullptr;
}

bool DropSlavesOnList(const QMimeData& data, SlaveList& list) {
  if (!AcceptsSlaveDropOnList(data)) return false;
  const SlaveDragData& drag = *ReadDrag(data);
  for (SlaveRecord* slave : Resolve(drag, list)) {
    // Only the pool the drag began in lets its slaves go.
    if (slave->pool == nullptr || slave->pool != drag.FromPool()) continue;
    // Each slave is removed by its own call, with a one-element array as the list.
    SlaveRecord* const one[] = {slave};
    RemoveSlavesFromThisPool(*slave->pool, one);
  }
  return true;
}

void RunSlaveDrag(QAbstractItemView& view, QMimeData* data) {
  auto* drag = new QDrag(&view);
  drag->setMimeData(data);
  // The image: the selected rows as they stand on the screen.
  QRect rows;
  // The union of the selected cells' rectangles is clipped to the viewport, so rows scrolled out
  // of sight are not grabbed. With nothing selected or visible the drag has no image.
  for (const QModelIndex& index : view.selectionModel()->selectedIndexes()) rows |= view.visualRect(index);
  rows &= view.viewport()->rect();
  if (!rows.isEmpty()) {
    drag->setPixmap(view.viewport()->grab(rows));
    // The hot spot puts the cursor at the same place on the image as it has over the rows.
    drag->setHotSpot(view.viewport()->mapFromGlobal(QCursor::pos()) - rows.topLeft());
  }
  // The drag takes ownership of data. exec blocks until the drag ends, and an ignored drop beeps.
  if (drag->exec(Qt::MoveAction) == Qt::IgnoreAction) QApplication::beep();
}

}  // namespace tessary
