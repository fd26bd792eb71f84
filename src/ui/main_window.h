#pragma once
// The server's desktop window.

#include <QMainWindow>

namespace tessary {

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  explicit CMainFrame(QWidget* parent = nullptr);
};

}  // namespace tessary
