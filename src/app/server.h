#pragma once
// The running server: the options, the log, the slave list with its sessions, the listening
// ports and the event commands, wired to Qt's sockets and processes. The desktop window and the
// headless program both run one.

#include <QObject>
#include <QString>

#include "app/listening_ports.h"
#include "app/qt_process_launcher.h"
#include "farm/farm_context.h"
#include "net/slave_list.h"
#include "records/options.h"
#include "support/clock.h"
#include "support/registry.h"
#include "support/server_log.h"

namespace tessary {

class Server : public QObject {
  Q_OBJECT
 public:
  // The version text the log begins with.
  static constexpr const char* kVersionText = "Tessary 16.0b 64bit";

  Server(Registry& registry, Prompts& prompts, const QString& dataFolder, QObject* parent = nullptr);
  ~Server() override;

  // Starts a new log, loads the options and Slaves.dat, and listens on the eight ports from the
  // "Port Number" option, or from `portOverride` when it is above 0. False when the ports cannot
  // be opened (the administrator has been told).
  bool Start(int portOverride = 0);
  // Saves Slaves.dat, asks the messengers to shut down when the option says so, ends every session
  // and closes the ports.
  void Stop();
  // Listens on `port` to `port` + 7 from now on, ending every session first; the option takes the
  // new port. Nothing happens for the port in use. False when the ports cannot be opened (the
  // administrator has been told; the options sheet then asks again).
  bool SetPort(int port);

  SlaveList& Slaves() { return slaves_; }
  const Options& GetOptions() const { return options_; }
  ServerLog& Log() { return log_; }
  FarmContext& Farm() { return farm_; }
  std::vector<quint16> Ports() const { return ports_.Ports(); }
  QString SlaveListPath() const;

 private:
  void Accept(std::unique_ptr<QtConnection> connection);
  void ScheduleCollection();

  Registry& registry_;
  QString dataFolder_;
  SystemClock clock_;
  Options options_;
  FileServerLog log_;
  QtProcessLauncher launcher_;
  FarmContext farm_;
  SlaveList slaves_;
  ListeningPorts ports_;
  bool collectionScheduled_ = false;
  bool stopped_ = false;
};

}  // namespace tessary
