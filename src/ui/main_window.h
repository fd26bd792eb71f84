#pragma once
// The server's desktop window: one child window per open pool (its jobs beside the slaves that
// joined it), the slave list docked beside them, and the File and View menus.

#include <QMainWindow>
#include <map>

class QMdiArea;
class QMdiSubWindow;

namespace tessary {

class CPoolDoc;
class CSlaveBar;
class Prompts;
class Registry;
class Server;

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  CMainFrame(Server& server, Registry& registry, Prompts& prompts, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Gives every open pool that has none a window of its own (pools restored at start, say).
  void ShowPools();
  // The pool of the active window, or none.
  CPoolDoc* ActivePool() const;

 protected:
  // Asks about every modified pool first; a cancel keeps the window open.
  void closeEvent(QCloseEvent* event) override;

 private:
  void NewPool();
  void OpenPool();
  // Saves the pool, under a new name when it has none or `askPath`; false when it was not saved.
  bool SavePool(CPoolDoc& pool, bool askPath);
  // Asks whether to save a modified pool; false when the person cancels.
  bool MayClose(CPoolDoc& pool);
  void ClosePool(CPoolDoc& pool);
  void AddPoolWindow(CPoolDoc& pool);
  void UpdateTitle(CPoolDoc& pool);

  Server& server_;
  Registry& registry_;
  Prompts& prompts_;
  QMdiArea* area_;
  CSlaveBar* slaveBar_;
  std::map<CPoolDoc*, QMdiSubWindow*> windows_;
};

}  // namespace tessary
