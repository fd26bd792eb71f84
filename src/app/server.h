#pragma once
// The running server: the options, the log, the slave list with its sessions, the listening
// ports and the event commands, wired to Qt's sockets and processes. The desktop window and the
// headless program both run one.

#include <QObject>
#include <QString>
#include <QTimer>

#include "app/listening_ports.h"
#include "app/qt_process_launcher.h"
#include "farm/farm_context.h"
#include "farm/job_edits.h"
#include "farm/pool_doc.h"
#include "farm/pool_documents.h"
#include "farm/temp_copies.h"
#include "jobdef/render_settings_preset.h"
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

  // Temporary copies of unsaved pools go to `tempFolder`/DurezaVuvodo; empty for the user's own
  // temporary folder.
  Server(Registry& registry, Prompts& prompts, const QString& dataFolder, const QString& tempFolder = {},
         QObject* parent = nullptr);
  ~Server() override;

  // Starts a new log, loads the options and Slaves.dat, listens on the eight ports from the
  // "Port Number" option (or from `portOverride` when it is above 0), offers to restore unsaved
  // pools, and starts the status ticks and the three-minute copies. False when the ports cannot be
  // opened (the administrator has been told).
  bool Start(int portOverride = 0);
  // Closes the pools (their slaves leave them, frames return), removes the temporary copies, saves
  // Slaves.dat, asks the messengers to shut down when the option says so, ends every session and
  // closes the ports.
  void Stop();
  // Emitted after every status tick.
 signals:
  void ticked();

 public:
  // A status tick of every open pool; the tick timer runs it every "Status Update Time" seconds.
  void StatusTick();
  // Starts the status ticks again with the "Status Update Time" now in force.
  void RestartTicks();
  // The three-minute work: copies of modified pools, and Slaves.dat saved so that a crash loses
  // little.
  void SaveCopies();
  // Listens on `port` to `port` + 7 from now on, ending every session first; the option takes the
  // new port. Nothing happens for the port in use. False when the ports cannot be opened (the
  // administrator has been told; the options sheet then asks again).
  bool SetPort(int port);

  // --- Serving pool files without a window ------------------------------------------------------
  // Opens a pool file (a broken one is reported); none on failure.
  CPoolDoc* OpenPoolFile(const QString& path);
  // Saves every modified pool that has a file, now and then every few seconds, and at Stop.
  void SetAutoSave(bool on);
  // Whether no open pool has a pending or in-progress frame.
  bool AllPoolsDone() const;
  // One line a pool: its title, frames completed, rendering and pending, and its slaves.
  static std::string StatusLine(const CPoolDoc& pool);
  std::vector<std::string> StatusLines() const;

  SlaveList& Slaves() { return slaves_; }
  PoolDocuments& Pools() { return pools_; }
  TempCopies& Copies() { return copies_; }
  PresetLibrary& Presets() { return presets_; }
  const Options& GetOptions() const { return options_; }
  // The options in force, for the options sheet to edit.
  Options& MutableOptions() { return options_; }
  ServerLog& Log() { return log_; }
  FarmContext& Farm() { return farm_; }
  // The job clipboard every pool's job view shares.
  JobClipboard& Clipboard() { return clipboard_; }
  // Opens documents and folders with the desktop's program (a rendered frame's "Edit").
  ProcessLauncher& Launcher() { return launcher_; }
  std::vector<quint16> Ports() const { return ports_.Ports(); }
  QString SlaveListPath() const;

 private:
  void Accept(std::unique_ptr<QtConnection> connection);
  void SaveModifiedPools();
  void ScheduleCollection();

  Registry& registry_;
  Prompts& prompts_;
  QString dataFolder_;
  SystemClock clock_;
  Options options_;
  FileServerLog log_;
  QtProcessLauncher launcher_;
  FarmContext farm_;
  // After the farm context: its job copies go before the context they refer to.
  JobClipboard clipboard_;
  SlaveList slaves_;
  PoolTitles titles_;
  PoolContext poolContext_;
  // Declared after the slave list: pools close, sending their slaves out, before sessions end.
  PoolDocuments pools_;
  TempCopies copies_;
  PresetLibrary presets_;
  ListeningPorts ports_;
  QTimer tickTimer_;
  QTimer copyTimer_;
  QTimer autoSaveTimer_;
  bool collectionScheduled_ = false;
  bool stopped_ = false;
};

}  // namespace tessary
