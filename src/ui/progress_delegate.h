#pragma once
// Draws a frame's Progress cell as a blue bar across the share of the cell that is done, with the
// cell's text over it. Cells without a percent are drawn as usual.

#include <QStyledItemDelegate>

namespace tessary {

class ProgressDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  // `percentRole` holds the share done, 0.0 to 1.0, where a bar is wanted.
  explicit ProgressDelegate(int percentRole, QObject* parent = nullptr)
      : QStyledItemDelegate(parent), percentRole_(percentRole) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int percentRole_;
};

}  // namespace tessary
