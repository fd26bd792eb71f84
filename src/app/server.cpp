/*
 * Wires the farm objects together and drives them with three timers: status ticks every "Status
 * Update Time" seconds, temporary copies plus a Slaves.dat save every three minutes, and an
 * optional save of modified pools every five seconds. Start must run before the event loop, so
 * that options, presets and the slave list are loaded and the ports are open. Each accepted
 * connection becomes a slave session, which is also its read handler. Stop runs only once, guarded
 * by stopped_, and the destructor calls it too.
 */
#include "app/server.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace tessary {

namespace {
constexpr int kCopyPeriodMs = 180000;
constexpr int kAutoSavePeriodMs = 5000;
}  // namespace

// Members are initialised in their declaration order from the header. That is why log_ can use
// clock_, and slaves_ can use farm_, options_ and log_. The body then adds the links that point
// between objects built at different times.
Server::Server(Registry& registry, Prompts& prompts, const QString& dataFolder, const QString& tempFolder,
               QObject* parent)
    : QObject(parent),
      registry_(registry),
      prompts_(prompts),
      dataFolder_(dataFolder),
      log_(QDir(dataFolder).filePath(QStringLiteral("tessary.log")).toStdString(), clock_),
      farm_(clock_, prompts),
      slaves_(farm_, options_, log_),
      poolContext_{farm_, options_, log_, titles_, &slaves_},
      pools_(poolContext_),
      copies_(tempFolder.isEmpty() ? TempCopies::DefaultUserTempFolder() : tempFolder.toStdString()),
      presets_(dataFolder.toStdString(), registry, &prompts),
      ports_(prompts, [this](std::unique_ptr<QtConnection> connection) { Accept(std::move(connection)); }) {
  options_.events.SetLauncher(&launcher_);
  farm_.SetEvents(&options_.events);
  slaves_.SetPools(&pools_);
  slaves_.SetSessionEndedHook([this] { ScheduleCollection(); });
  tickTimer_.callOnTimeout(this, &Server::StatusTick);
  copyTimer_.callOnTimeout(this, &Server::SaveCopies);
  autoSaveTimer_.callOnTimeout(this, &Server::SaveModifiedPools);
}

Server::~Server() { Stop(); }

QString Server::SlaveListPath() const { return QDir(dataFolder_).filePath(QStringLiteral("Slaves.dat")); }

bool Server::Start(int portOverride) {
  log_.Begin(kVersionText);
  options_.Load(registry_);
  // A value of 0 or below keeps the loaded port. The override is not written back to the registry,
  // unlike SetPort.
  if (portOverride > 0) options_.portNumber = portOverride;
  // "Use Log" is sent to slaves; it is created on the first start.
  if (registry_.GetRegistryString("General", "Use Log", "1ST TIME") == "1ST TIME") {
    registry_.SetRegistryString("General", "Use Log", "OFF");
  }
  presets_.LoadPresets();
  slaves_.Load(SlaveListPath().toStdString());
  stopped_ = false;
  // A failed open returns before the copies are restored and before any timer starts; stopped_ is
  // already false, so Stop still cleans up.
  if (!ports_.Open(options_.portNumber)) return false;
  std::string problem;
  if (copies_.PrepareFolder(&problem)) {
    copies_.Restore(pools_, prompts_);
  } else {
    log_.WriteLog("Temporary copies of unsaved pools are off: " + problem);
  }
  RestartTicks();
  copyTimer_.start(kCopyPeriodMs);
  return true;
}

// For example, a "Status Update Time" of 5 re-arms the timer at 5000 ms.
void Server::RestartTicks() { tickTimer_.start(options_.statusUpdateTime * 1000); }

void Server::StatusTick() {
  for (const auto& pool : pools_.Pools()) pool->StatusTick();
  emit ticked();
}

CPoolDoc* Server::OpenPoolFile(const QString& path) {
  return pools_.Open(QFileInfo(path).absoluteFilePath().toStdString());
}

void Server::SetAutoSave(bool on) {
  if (on) {
    autoSaveTimer_.start(kAutoSavePeriodMs);
  } else {
    autoSaveTimer_.stop();
  }
}

void Server::SaveModifiedPools() {
  for (const auto& pool : pools_.Pools()) {
    // Pools with no file path are skipped because there is nowhere to write them. A failed save is
    // only logged, and a pool still modified is tried again on the next pass.
    if (!pool->IsModified() || pool->PathName().empty()) continue;
    if (!pool->Save(pool->PathName())) log_.WriteLog("Could not save pool " + pool->PathName());
  }
}

bool Server::AllPoolsDone() const {
  for (const auto& pool : pools_.Pools()) {
    for (const auto& job : pool->Jobs()) {
      // Completed frames do not count. A job whose frames are all completed is done, and with no
      // pools open the answer is true.
      if (!job->Pending().Empty() || !job->InProgress().Empty()) return false;
    }
  }
  return true;
}

std::string Server::StatusLine(const CPoolDoc& pool) {
  std::size_t pending = 0, rendering = 0, completed = 0;
  for (const auto& job : pool.Jobs()) {
    pending += job->Pending().Count();
    rendering += job->InProgress().Count();
    completed += job->Completed().Count();
  }
  std::size_t onLine = 0;
  for (const SlaveRecord* slave : pool.SlaveRecords()) onLine += slave->IsOnLine() ? 1 : 0;
  // For example, 3 pending, 2 rendering and 5 completed with 1 of 4 slaves on line gives "Title: 5
  // of 10 frames completed, 2 rendering, 3 pending; 1 of 4 slaves on line".
  return pool.Title() + ": " + std::to_string(completed) + " of " + std::to_string(pending + rendering + completed) +
         " frames completed, " + std::to_string(rendering) + " rendering, " + std::to_string(pending) +
         " pending; " + std::to_string(onLine) + " of " + std::to_string(pool.SlaveRecords().size()) +
         " slaves on line";
}

std::vector<std::string> Server::StatusLines() const {
  std::vector<std::string> lines;
  for (const auto& pool : pools_.Pools()) lines.push_back(StatusLine(*pool));
  return lines;
}

void Server::SaveCopies() {
  copies_.Update(pools_);
  slaves_.Save(SlaveListPath().toStdString(), false);
}

void Server::Stop() {
  if (stopped_) return;
  stopped_ = true;
  tickTimer_.stop();
  copyTimer_.stop();
  // An active auto-save gets one last pass here, so those pools are saved before deciding whether
  // anything is still unsaved.
  if (autoSaveTimer_.isActive()) {
    autoSaveTimer_.stop();
    SaveModifiedPools();
  }
  // Pools still modified keep fresh temporary copies, which the next start offers to restore;
  // only when nothing is unsaved do the copies go.
  bool unsaved = false;
  for (const auto& pool : pools_.Pools()) unsaved = unsaved || pool->IsModified();
  if (unsaved) copies_.Update(pools_);
  // The callback answers true for every pool. The copies object is handed over only when no pool
  // is still modified.
  pools_.CloseAll([](CPoolDoc&) { return true; }, unsaved ? nullptr : &copies_);
  slaves_.Shutdown(SlaveListPath().toStdString());
  ports_.CloseAll();
}

bool Server::SetPort(int port) {
  // The same port returns true without ending any session.
  if (port == options_.portNumber) return true;
  options_.portNumber = port;
  // The option is stored and all sessions end before the ports reopen, so a false return leaves
  // the new port stored and no sessions running.
  registry_.SetRegistryValue("Connect", "Port Number", port);
  slaves_.EndAllSessions();
  return ports_.Open(port);
}

void Server::Accept(std::unique_ptr<QtConnection> connection) {
  QtConnection* raw = connection.get();
  CSlaveSocket& session = slaves_.Accept(std::move(connection));
  // The handler is set only once the session exists; until then QtConnection's read loop leaves
  // incoming bytes unread.
  raw->SetHandler(&session);
}

void Server::ScheduleCollection() {
  // Ended sessions are freed once the handler that ended them has returned.
  if (collectionScheduled_) return;
  // Several sessions ending in one pass of the event loop lead to a single CollectEndedSessions
  // call.
  collectionScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    // The flag is cleared before collecting, so a session that ends during the collection
    // schedules a further pass.
    collectionScheduled_ = false;
    slaves_.CollectEndedSessions();
  });
}

}  // namespace tessary
