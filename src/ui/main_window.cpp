#include "ui/main_window.h"

#include <QStatusBar>

namespace tessary {

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Tessary Render Server"));
  resize(1000, 700);
  statusBar()->showMessage(tr("Ready"));
}

}  // namespace tessary
