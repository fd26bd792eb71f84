#pragma once
// The "Slave List" bar: the slave list in a docking window, its column widths kept in the
// registry, header clicks sorting through the list, the context menu's commands on the selected
// slaves, and slaves dragged onto pools and back.

#include <QDockWidget>
#include <QTableView>
#include <string>
#include <vector>

#include "net/slave_list.h"
#include "support/registry.h"
#include "ui/slave_list_model.h"

namespace tessary {

// Which items of the slave list's context menu are enabled for a selection.
struct SlaveMenuEnabling {
  bool removeFromPool = false;
  bool disable = false;
  bool enable = false;
  bool remove = false;  // "Delete"
  bool sendMessage = false;
  bool resetSvnCache = false;
  bool changeSlaveExe = false;
  bool resetStats = false;
  bool shutdownMessenger = false;
  bool remoteView = false;
  bool operator==(const SlaveMenuEnabling&) const = default;
};
SlaveMenuEnabling SlaveMenuEnablingFor(const std::vector<SlaveRecord*>& selection);

// The commands of the context menu, each on the selected slaves.
// Each slave in a pool is enabled again and leaves it.
void RemoveSlavesFromPool(const std::vector<SlaveRecord*>& selection);
// When a selected slave in a pool that is not disabled is rendering, asks what becomes of the
// frames ("Disable Job"; cancelling ends the command); else rendering is aborted. Only slaves not
// yet disabled are disabled.
void DisableSlaves(SlaveList& list, const std::vector<SlaveRecord*>& selection);
void EnableSlaves(SlaveList& list, const std::vector<SlaveRecord*>& selection);
// "Delete": every selected slave is forgotten.
void DestroySlaves(SlaveList& list, const std::vector<SlaveRecord*>& selection);
// The Delete key: only the selected slaves that are off line are forgotten.
void DestroyOffLineSlaves(SlaveList& list, const std::vector<SlaveRecord*>& selection);
void ResetSlaveStats(SlaveList& list, const std::vector<SlaveRecord*>& selection);
void SendSlaveMessage(const std::vector<SlaveRecord*>& selection, const std::string& text);
void ResetSlaveSvnCaches(const std::vector<SlaveRecord*>& selection);
void ShutdownMessengers(const std::vector<SlaveRecord*>& selection);
// The remote-view event for each slave on line, with the address of its connection.
void RemoteViewSlaves(SlaveList& list, const std::vector<SlaveRecord*>& selection);
// Asks for a slave program until the person cancels or picks one that passes the check, then
// tells each selected slave on line to use it. `focused` gives the starting path when it can.
void ChangeSlaveExe(SlaveList& list, const std::vector<SlaveRecord*>& selection, const SlaveRecord* focused);

class SlaveTableView final : public QTableView {
  Q_OBJECT

 public:
  explicit SlaveTableView(SlaveListModel& model, QWidget* parent = nullptr);

  SlaveListModel& Model() const { return model_; }
  // The selected slaves in row order.
  std::vector<SlaveRecord*> SelectedSlaves() const;
  // The context menu for the current selection, its items enabled and wired; owned by the caller.
  QMenu* MakeContextMenu(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Slaves are dragged from here onto pools; slaves dragged out of a pool and dropped here
  // leave it.
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  SlaveListModel& model_;
};

class CSlaveBar final : public QDockWidget {
  Q_OBJECT

 public:
  // Column widths come from the section "Slave Bar" of `registry` and go back there when the bar
  // is destroyed.
  CSlaveBar(SlaveList& list, Registry& registry, QWidget* parent = nullptr);
  ~CSlaveBar() override;

  SlaveListModel& Model() const { return *model_; }
  SlaveTableView& View() const { return *view_; }

 private:
  Registry& registry_;
  SlaveListModel* model_;
  SlaveTableView* view_;
};

}  // namespace tessary
