#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>

#include "app/server.h"
#include "farm/pool_doc.h"
#include "support/prompts.h"
#include "support/string_table.h"
#include "ui/job_view.h"
#include "ui/pool_slave_view.h"
#include "ui/slave_bar.h"

namespace tessary {

namespace {

const char* const kPoolFilter = "Pool Files (*.rpl)|*.rpl|POOL||";

// Keeps a pool window's caption in step with the pool's title and modified flag.
class CaptionKeeper final : public PoolObserver {
 public:
  explicit CaptionKeeper(std::function<void()> update) : update_(std::move(update)) {}
  void TitleChanged(const CPoolDoc&) override { update_(); }
  void ModifiedChanged(const CPoolDoc&) override { update_(); }

 private:
  std::function<void()> update_;
};

// A pool's child window: its jobs above the slaves that joined it.
class PoolWindow final : public QSplitter {
 public:
  PoolWindow(CPoolDoc& pool, Registry& registry, std::function<void()> captionChanged)
      : QSplitter(Qt::Vertical), pool_(pool), caption_(std::move(captionChanged)) {
    addWidget(new CJobView(pool, registry, this));
    addWidget(new PoolSlaveView(pool, registry, this));
    setStretchFactor(0, 3);
    setStretchFactor(1, 1);
    pool_.Observers().Add(&caption_);
  }
  ~PoolWindow() override { pool_.Observers().Remove(&caption_); }

 private:
  CPoolDoc& pool_;
  CaptionKeeper caption_;
};

}  // namespace

CMainFrame::CMainFrame(Server& server, Registry& registry, Prompts& prompts, QWidget* parent)
    : QMainWindow(parent), server_(server), registry_(registry), prompts_(prompts) {
  setWindowTitle(QStringLiteral("Tessary Render Server"));
  resize(1200, 800);
  area_ = new QMdiArea(this);
  area_->setViewMode(QMdiArea::TabbedView);
  setCentralWidget(area_);
  slaveBar_ = new CSlaveBar(server_.Slaves(), registry_, this);
  slaveBar_->setWindowTitle(QStringLiteral("Slave List"));
  addDockWidget(Qt::BottomDockWidgetArea, slaveBar_);

  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(tr("&New"), QKeySequence::New, this, &CMainFrame::NewPool);
  file->addAction(tr("&Open..."), QKeySequence::Open, this, &CMainFrame::OpenPool);
  file->addAction(tr("&Save"), QKeySequence::Save, this, [this] {
    if (CPoolDoc* pool = ActivePool()) SavePool(*pool, false);
  });
  file->addAction(tr("Save &As..."), QKeySequence::SaveAs, this, [this] {
    if (CPoolDoc* pool = ActivePool()) SavePool(*pool, true);
  });
  file->addAction(tr("&Close"), QKeySequence::Close, this, [this] {
    if (CPoolDoc* pool = ActivePool(); pool != nullptr && MayClose(*pool)) ClosePool(*pool);
  });
  file->addSeparator();
  file->addAction(tr("E&xit"), QKeySequence::Quit, this, &QWidget::close);
  QMenu* view = menuBar()->addMenu(tr("&View"));
  view->addAction(slaveBar_->toggleViewAction());
  slaveBar_->toggleViewAction()->setText(tr("S&lave List"));
  statusBar()->showMessage(tr("Ready"));
}

CMainFrame::~CMainFrame() {
  // The views go before the pools they show.
  for (auto& [pool, window] : windows_) delete window;
  windows_.clear();
}

void CMainFrame::ShowPools() {
  for (const auto& pool : server_.Pools().Pools()) {
    if (!windows_.count(pool.get())) AddPoolWindow(*pool);
  }
}

CPoolDoc* CMainFrame::ActivePool() const {
  QMdiSubWindow* active = area_->currentSubWindow();
  for (const auto& [pool, window] : windows_) {
    if (window == active) return pool;
  }
  return nullptr;
}

void CMainFrame::AddPoolWindow(CPoolDoc& pool) {
  auto* content = new PoolWindow(pool, registry_, [this, &pool] { UpdateTitle(pool); });
  QMdiSubWindow* window = area_->addSubWindow(content);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  windows_[&pool] = window;
  UpdateTitle(pool);
  window->showMaximized();
}

void CMainFrame::UpdateTitle(CPoolDoc& pool) {
  const auto found = windows_.find(&pool);
  if (found == windows_.end()) return;
  found->second->setWindowTitle(QString::fromStdString(pool.Title()) +
                                (pool.IsModified() ? QStringLiteral(" *") : QString()));
}

void CMainFrame::NewPool() { AddPoolWindow(server_.Pools().New()); }

void CMainFrame::OpenPool() {
  const std::optional<std::string> path = prompts_.OpenRequest({"Open Pool", kPoolFilter, "rpl", ""});
  if (!path) return;
  if (CPoolDoc* pool = server_.Pools().Open(*path)) AddPoolWindow(*pool);
}

bool CMainFrame::SavePool(CPoolDoc& pool, bool askPath) {
  std::string path = pool.PathName();
  if (askPath || path.empty()) {
    const std::optional<std::string> chosen = prompts_.SaveRequest({"Save Pool", kPoolFilter, "rpl", path});
    if (!chosen) return false;
    path = *chosen;
  }
  if (pool.Save(path)) return true;
  prompts_.MessageRequest("Unable to save " + path + ".", kRequestOk | kRequestErrorIcon, kAnswerYes);
  return false;
}

bool CMainFrame::MayClose(CPoolDoc& pool) {
  if (!pool.IsModified()) return true;
  const int answer =
      prompts_.MessageRequest("Save changes to " + pool.Title() + "?", kRequestYesNoCancel, kAnswerYes);
  if (answer == kAnswerCancel) return false;
  return answer == kAnswerNo || SavePool(pool, false);
}

void CMainFrame::ClosePool(CPoolDoc& pool) {
  const auto found = windows_.find(&pool);
  if (found != windows_.end()) {
    delete found->second;  // the views go before the pool
    windows_.erase(found);
  }
  server_.Pools().Close(pool);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  for (const auto& pool : server_.Pools().Pools()) {
    if (!MayClose(*pool)) {
      event->ignore();
      return;
    }
  }
  event->accept();
}

}  // namespace tessary
