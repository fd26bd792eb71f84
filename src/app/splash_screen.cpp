/*
 * Draws the splash picture in code and works out how much longer it must stay on screen.
 */
#include "app/splash_screen.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/about.h"

namespace tessary {

int SplashRemainingMs(double shownAt, double now, double minimumSeconds) {
  const double remaining = minimumSeconds - (now - shownAt);
  // ceil rounds up so the splash never closes early: 0.7501 s left gives 751 ms. A negative
  // remainder, as when it was shown three seconds ago, gives 0.
  return std::max(0, static_cast<int>(std::ceil(remaining * 1000.0)));
}

QPixmap MakeSplashPixmap() {
  QPixmap pixmap(480, 240);
  QPainter painter(&pixmap);
  QLinearGradient background(0, 0, 0, pixmap.height());
  background.setColorAt(0.0, QColor(32, 48, 72));
  background.setColorAt(1.0, QColor(12, 16, 24));
  // The gradient covers the whole pixmap, so none of its uninitialised contents show.
  painter.fillRect(pixmap.rect(), background);
  painter.setPen(QColor(230, 236, 245));
  QFont title = painter.font();
  title.setPointSize(26);
  title.setBold(true);
  painter.setFont(title);
  painter.drawText(QRect(0, 60, pixmap.width(), 60), Qt::AlignCenter, QStringLiteral("Tessary"));
  QFont line = painter.font();
  line.setPointSize(12);
  line.setBold(false);
  painter.setFont(line);
  painter.drawText(QRect(0, 120, pixmap.width(), 30), Qt::AlignCenter,
                   QStringLiteral("Render Server ") + QString::fromLatin1(kProgramVersion) +
                       QString::fromLatin1(kProgramBits));
  return pixmap;
}

}  // namespace tessary
