#include "ui/pool_slave_view.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QPainter>

#include "support/string_table.h"

namespace tessary {

PoolSlaveView::PoolSlaveView(CPoolDoc& pool, Registry& registry, QWidget* parent)
    : QTableView(parent), registry_(registry), model_(new PoolSlaveModel(pool, this)) {
  setModel(model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setShowGrid(false);
  setWordWrap(false);
  verticalHeader()->hide();
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QHeaderView* header = horizontalHeader();
  for (int column = 0; column < kPoolSlaveColumnCount; ++column) {
    const ListColumn& info = PoolSlaveColumns()[static_cast<std::size_t>(column)];
    header->resizeSection(column,
                          registry_.GetRegistryValue(kPoolSlaveSection, info.widthKey, info.defaultWidth));
  }
  // The hint comes and goes with the first and the last row.
  connect(model_, &QAbstractItemModel::rowsInserted, viewport(), qOverload<>(&QWidget::update));
  connect(model_, &QAbstractItemModel::rowsRemoved, viewport(), qOverload<>(&QWidget::update));
}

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
  if (model_->rowCount() != 0) return {};
  return QString::fromStdString(Strings().Get(230));
}

void PoolSlaveView::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  const QString hint = HintText();
  if (hint.isEmpty()) return;
  // Where the first row would be, moved with the horizontal scroll.
  QPainter painter(viewport());
  painter.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  painter.setPen(palette().color(QPalette::Text));
  const int rowHeight = verticalHeader()->defaultSectionSize();
  const QRect place(-horizontalOffset(), 0, viewport()->width() + horizontalOffset(), rowHeight);
  painter.drawText(place, Qt::AlignLeft | Qt::AlignVCenter, hint);
}

}  // namespace tessary
