#include "ui/slave_drag.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QStringList>

#include "farm/pool_slave_commands.h"

namespace tessary {

namespace {

// The first line names the origin: "list", or "pool" and a token of the pool. The token is only
// ever compared with the pools slaves are in, never followed, so a pool closed during the drag
// does no harm.
const QString kFromList = QStringLiteral("list");
const QString kFromPool = QStringLiteral("pool ");

QString PoolToken(const SlavePool* pool) { return QString::number(reinterpret_cast<quintptr>(pool)); }

struct DragContent {
  bool valid = false;
  bool fromPool = false;
  QString poolToken;
  QStringList names;
};

DragContent ReadDrag(const QMimeData& data) {
  DragContent content;
  if (!data.hasFormat(QLatin1String(kSlaveDragMimeType))) return content;
  QStringList lines =
      QString::fromUtf8(data.data(QLatin1String(kSlaveDragMimeType))).split(QLatin1Char('\n'));
  if (lines.isEmpty()) return content;
  const QString origin = lines.takeFirst();
  if (origin == kFromList) {
    content.valid = true;
  } else if (origin.startsWith(kFromPool)) {
    content.valid = true;
    content.fromPool = true;
    content.poolToken = origin.mid(kFromPool.size());
  }
  for (const QString& name : lines) {
    if (!name.isEmpty()) content.names << name;
  }
  content.valid = content.valid && !content.names.isEmpty();
  return content;
}

std::vector<SlaveRecord*> Resolve(const DragContent& content, const SlaveList& list) {
  std::vector<SlaveRecord*> slaves;
  for (const QString& name : content.names) {
    SlaveRecord* slave = list.Find(name.toStdString());
    if (slave != nullptr && std::find(slaves.begin(), slaves.end(), slave) == slaves.end())
      slaves.push_back(slave);
  }
  return slaves;
}

}  // namespace

QMimeData* MakeSlaveDragData(std::span<SlaveRecord* const> slaves, const SlavePool* fromPool) {
  QStringList lines;
  lines << (fromPool != nullptr ? kFromPool + PoolToken(fromPool) : kFromList);
  for (const SlaveRecord* slave : slaves) lines << QString::fromStdString(slave->name);
  auto* data = new QMimeData;
  data->setData(QLatin1String(kSlaveDragMimeType), lines.join(QLatin1Char('\n')).toUtf8());
  return data;
}

std::vector<SlaveRecord*> DraggedSlaves(const QMimeData& data, const SlaveList& list) {
  const DragContent content = ReadDrag(data);
  if (!content.valid) return {};
  return Resolve(content, list);
}

bool AcceptsSlaveDrop(const QMimeData& data, const CPoolDoc& pool) {
  const DragContent content = ReadDrag(data);
  // Slaves dragged out of this pool's own view have nowhere to go.
  return content.valid && pool.Context().slaves != nullptr &&
         !(content.fromPool && content.poolToken == PoolToken(&pool));
}

bool DropSlavesOnPool(const QMimeData& data, CPoolDoc& pool) {
  if (!AcceptsSlaveDrop(data, pool)) return false;
  const std::vector<SlaveRecord*> slaves = Resolve(ReadDrag(data), *pool.Context().slaves);
  DropSlaves(pool, slaves);
  return true;
}

bool AcceptsSlaveDropOnList(const QMimeData& data) {
  const DragContent content = ReadDrag(data);
  return content.valid && content.fromPool;
}

bool DropSlavesOnList(const QMimeData& data, SlaveList& list) {
  const DragContent content = ReadDrag(data);
  if (!content.valid || !content.fromPool) return false;
  for (SlaveRecord* slave : Resolve(content, list)) {
    // Only the pool the drag began in lets its slaves go.
    if (slave->pool == nullptr || PoolToken(slave->pool) != content.poolToken) continue;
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
  for (const QModelIndex& index : view.selectionModel()->selectedIndexes()) rows |= view.visualRect(index);
  rows &= view.viewport()->rect();
  if (!rows.isEmpty()) {
    drag->setPixmap(view.viewport()->grab(rows));
    drag->setHotSpot(view.viewport()->mapFromGlobal(QCursor::pos()) - rows.topLeft());
  }
  if (drag->exec(Qt::MoveAction) == Qt::IgnoreAction) QApplication::beep();
}

}  // namespace tessary
