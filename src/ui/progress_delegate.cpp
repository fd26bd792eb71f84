/*
 * Paints a progress bar into cells whose model index has a value under percentRole_ and leaves
 * every other cell to the default delegate. The style first draws the cell without its text; then
 * a blue bar fills a share of the cell and the text is drawn twice, clipped: white over the bar,
 * the palette's text colour beside it.
 */
#include "ui/progress_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace tessary {

void ProgressDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const QVariant percent = index.data(percentRole_);
  if (!percent.isValid()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const QString text = cell.text;
  // The text is taken out so the style draws only the background and selection, and the delegate
  // draws the text itself over the bar.
  cell.text.clear();
  const QStyle* style = cell.widget != nullptr ? cell.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

  // The value is read as a share from 0 to 1, not a percentage; anything outside is clamped.
  const double share = std::clamp(percent.toDouble(), 0.0, 1.0);
  const QRect inner = option.rect.adjusted(1, 1, -1, -1);
  QRect bar = inner;
  // A 100-pixel cell has a 98-pixel inner rect, so a share of 0.5 gives a 49-pixel bar.
  bar.setWidth(static_cast<int>(inner.width() * share));
  painter->save();
  if (bar.width() > 0) painter->fillRect(bar, QColor(0, 0, 255));
  // The text stays readable where the bar ends inside it: white over the bar, the usual colour
  // beside it.
  painter->setClipRect(bar);
  painter->setPen(Qt::white);
  painter->drawText(inner, Qt::AlignCenter, text);
  // The second clip starts where the bar ends; with a zero-width bar the white pass draws nothing
  // and the whole text is in the normal colour.
  painter->setClipRect(inner.adjusted(bar.width(), 0, 0, 0));
  painter->setPen(cell.palette.color(QPalette::Text));
  painter->drawText(inner, Qt::AlignCenter, text);
  painter->restore();
}

}  // namespace tessary
