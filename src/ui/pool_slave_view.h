#pragma once
// A pool's slave view: the slaves that joined the pool, column widths kept in the registry, and a
// hint painted over the empty list telling where slaves come from.

#include <QTableView>

#include "support/registry.h"
#include "ui/pool_slave_model.h"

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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Registry& registry_;
  PoolSlaveModel* model_;
};

}  // namespace tessary
