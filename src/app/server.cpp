#include "app/server.h"

#include <QDir>
#include <QTimer>

namespace tessary {

Server::Server(Registry& registry, Prompts& prompts, const QString& dataFolder, QObject* parent)
    : QObject(parent),
      registry_(registry),
      dataFolder_(dataFolder),
      log_(QDir(dataFolder).filePath(QStringLiteral("tessary.log")).toStdString(), clock_),
      farm_(clock_, prompts),
      slaves_(farm_, options_, log_, registry_),
      ports_(prompts, [this](std::unique_ptr<QtConnection> connection) { Accept(std::move(connection)); }) {
  options_.events.SetLauncher(&launcher_);
  farm_.SetEvents(&options_.events);
  slaves_.SetSessionEndedHook([this] { ScheduleCollection(); });
}

Server::~Server() { Stop(); }

QString Server::SlaveListPath() const { return QDir(dataFolder_).filePath(QStringLiteral("Slaves.dat")); }

bool Server::Start(int portOverride) {
  log_.Begin(kVersionText);
  options_.Load(registry_);
  if (portOverride > 0) options_.portNumber = portOverride;
  // "Use Log" is sent to slaves; it is created on the first start.
  if (registry_.GetRegistryString("General", "Use Log", "1ST TIME") == "1ST TIME") {
    registry_.SetRegistryString("General", "Use Log", "OFF");
  }
  slaves_.Load(SlaveListPath().toStdString());
  stopped_ = false;
  return ports_.Open(options_.portNumber);
}

void Server::Stop() {
  if (stopped_) return;
  stopped_ = true;
  slaves_.Shutdown(SlaveListPath().toStdString());
  ports_.CloseAll();
}

bool Server::SetPort(int port) {
  if (port == options_.portNumber) return true;
  options_.portNumber = port;
  registry_.SetRegistryValue("Connect", "Port Number", port);
  slaves_.EndAllSessions();
  return ports_.Open(port);
}

void Server::Accept(std::unique_ptr<QtConnection> connection) {
  QtConnection* raw = connection.get();
  CSlaveSocket& session = slaves_.Accept(std::move(connection));
  raw->SetHandler(&session);
}

void Server::ScheduleCollection() {
  // Ended sessions are freed once the handler that ended them has returned.
  if (collectionScheduled_) return;
  collectionScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    collectionScheduled_ = false;
    slaves_.CollectEndedSessions();
  });
}

}  // namespace tessary
