#pragma once
// A pool's slave view: the slaves that joined the pool, column widths kept in the registry, a hint
// painted over the empty list telling where slaves come from, header clicks that sort, the
// context menu's commands on the selected slaves, and drag and drop of slaves: in from the slave
// list bar or another pool's view, out to another pool's view or back to the slave list bar.

#include <QTableView>
#include <vector>

#include "farm/pool_slave_commands.h"
#include "support/registry.h"
#include "ui/pool_slave_model.h"

class QMenu;

namespace tessary {

class PoolSlaveView final : public QTableView {
  Q_OBJECT

 public:
  // Column widths come from the section "Pool Slave List" of `registry` and go back there when
  // the view is destroyed.
  PoolSlaveView(CPoolDoc& pool, Registry& registry, QWidget* parent = nullptr);
  ~PoolSlaveView() override;

  PoolSlaveModel& Model() const { return *model_; }
  // The hint painted while the pool has no slaves; empty once it has one.
  QString HintText() const;
  // The selected slaves in row order.
  std::vector<SlaveRecord*> SelectedSlaves() const;
  // The context menu for the current selection, its items enabled and wired; owned by the caller.
  QMenu* MakeContextMenu(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  Registry& registry_;
  PoolSlaveModel* model_;
};

}  // namespace tessary
