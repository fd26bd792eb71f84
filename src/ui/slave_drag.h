#pragma once
// Slaves dragged between the slave list bar and the pools' slave views. A drag names the slaves
// and, when it began in a pool's view, that pool; a drop finds the slaves again in the slave list
// by name, so a slave forgotten meanwhile is passed over. Only drags made by this program count:
// another program offering the same format moves no slave.

#include <QMimeData>
#include <QStringList>
#include <span>
#include <vector>

#include "farm/pool_doc.h"
#include "net/slave_list.h"

class QAbstractItemView;

namespace tessary {

inline constexpr const char* kSlaveDragMimeType = "application/x-tessary-slaves";

// The data of a drag of slaves made here; the names are also given as text of the format above.
class SlaveDragData final : public QMimeData {
  Q_OBJECT

 public:
  SlaveDragData(QStringList names, const SlavePool* fromPool);

  const QStringList& Names() const { return names_; }
  // The pool whose view the drag began in, none for the slave list bar. Only ever compared with
  // the pools slaves are in, never followed, so a pool closed during the drag does no harm.
  const SlavePool* FromPool() const { return fromPool_; }

 private:
  QStringList names_;
  const SlavePool* fromPool_;
};

// The data of a drag of `slaves`; `fromPool` is the pool whose view it began in, none for the
// slave list bar. Owned by the caller (or the drag it is given to).
QMimeData* MakeSlaveDragData(std::span<SlaveRecord* const> slaves, const SlavePool* fromPool);
// The dragged slaves that `list` still knows, in drag order.
std::vector<SlaveRecord*> DraggedSlaves(const QMimeData& data, const SlaveList& list);

// A pool's slave view takes slaves from the slave list bar and from other pools' views.
bool AcceptsSlaveDrop(const QMimeData& data, const CPoolDoc& pool);
// The drop on a pool's slave view: the slaves join the pool (DropSlaves). False, with nothing
// done, when the view does not take the drop. A pool's job view may take drops the same way.
bool DropSlavesOnPool(const QMimeData& data, CPoolDoc& pool);
// The slave list bar takes slaves dragged out of a pool's view.
bool AcceptsSlaveDropOnList(const QMimeData& data);
// The drop on the slave list bar: the slaves leave the pool they were dragged from, as with that
// view's "Remove from pool". False, with nothing done, when the bar does not take the drop.
bool DropSlavesOnList(const QMimeData& data, SlaveList& list);

// Drags `data` out of `view` with an image of its selected rows; a drop that nothing takes beeps.
void RunSlaveDrag(QAbstractItemView& view, QMimeData* data);

}  // namespace tessary
