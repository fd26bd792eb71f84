// tessary: the render-farm server, with its desktop window or headless.

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSplashScreen>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/data_folder.h"
#include "app/guarded_application.h"
#include "app/headless_prompts.h"
#include "app/qt_registry.h"
#include "app/server.h"
#include "app/signal_watcher.h"
#include "app/splash_screen.h"
#include "support/clock.h"
#include "support/files.h"
#include "support/server_log.h"
#include "support/string_table.h"
#include "ui/main_window.h"
#include "ui/qt_prompts.h"

namespace {

// Command-line choices gathered by ParseOptions. port stays 0 unless --port is given, and 0 leaves
// the loaded "Port Number" option in force, because Server::Start overrides only when above 0.
// pools holds the positional pool-file paths, which are opened in the order given once the server
// has started.
struct Options {
  bool headless = false;
  QString dataFolder;
  QString settingsFile;
  int port = 0;
  QStringList settings;  // "SECTION/KEY=VALUE", stored before the options load
  bool exitWhenDone = false;
  QStringList pools;
};

// Scans the raw arguments before any application object exists, because the choice between a plain
// QCoreApplication and the GUI application has to be made first. Only an argument exactly equal to
// "--headless" counts here; ParseOptions reads the same flag again through the parser.
bool WantsHeadless(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (qstrcmp(argv[i], "--headless") == 0) return true;
  }
  return false;
}

// process() handles --help, --version and unknown options itself. The --set and --port values are
// checked here and end the program with status 2 when malformed, before any folder, lock file or
// socket is touched.
Options ParseOptions(const QCoreApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Tessary render-farm server"));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption headless(QStringLiteral("headless"), QStringLiteral("Run without a window."));
  const QCommandLineOption dataFolder(QStringLiteral("data-dir"),
                                      QStringLiteral("Folder for the log, Slaves.dat and Presets."),
                                      QStringLiteral("folder"));
  const QCommandLineOption settings(
      QStringLiteral("settings"), QStringLiteral("INI file that holds the options."), QStringLiteral("file"));
  const QCommandLineOption port(QStringLiteral("port"),
                                QStringLiteral("First of the eight listening ports, instead of the option."),
                                QStringLiteral("number"));
  const QCommandLineOption set(QStringLiteral("set"),
                               QStringLiteral("Store an option before the options load (repeatable)."),
                               QStringLiteral("SECTION/KEY=VALUE"));
  const QCommandLineOption exitWhenDone(
      QStringLiteral("exit-when-done"),
      QStringLiteral("Exit once no pool given has a frame left to render."));
  parser.addOptions({headless, dataFolder, settings, port, set, exitWhenDone});
  parser.addPositionalArgument(QStringLiteral("pools"), QStringLiteral("Pool files to serve."),
                               QStringLiteral("[POOL.rpl ...]"));
  parser.process(app);
  // The braces follow the field order of Options: headless, dataFolder, settingsFile, port (filled
  // in below), settings, exitWhenDone, pools.
  Options options{parser.isSet(headless), parser.value(dataFolder),   parser.value(settings),      0,
                  parser.values(set),     parser.isSet(exitWhenDone), parser.positionalArguments()};
  for (const QString& entry : options.settings) {
    const int slash = entry.indexOf(QLatin1Char('/'));
    const int equals = entry.indexOf(QLatin1Char('='));
    // The first slash must have a non-empty section before it, and the first equals sign must
    // follow it with a non-empty key in between. For example, "General/Use Log=ON" passes (slash
    // 7, equals 15). "/Key=1" fails with slash 0, "Sec/=1" fails because equals is slash+1, and
    // "Sec/Key" fails because equals is -1. The value may be empty.
    if (slash <= 0 || equals <= slash + 1) {
      std::fprintf(stderr, "tessary: --set takes SECTION/KEY=VALUE, not \"%s\"\n", qPrintable(entry));
      std::exit(2);
    }
  }
  if (parser.isSet(port)) {
    bool ok = false;
    // toInt reports failure through ok for text that is not an integer, so "80a" is rejected just
    // like a number outside the range.
    options.port = parser.value(port).toInt(&ok);
    if (!ok || options.port < tessary::Options::kMinPort || options.port > tessary::Options::kMaxPort) {
      std::fprintf(stderr, "tessary: --port takes a number from %d to %d\n", tessary::Options::kMinPort,
                   tessary::Options::kMaxPort);
      std::exit(2);
    }
  }
  return options;
}

}  // namespace

// Start-up runs in a fixed order: the application object, then options, splash, language texts,
// the data folder and its lock, then the registry with the --set entries, then the server, window,
// ports and pools. Only after all of that does the event loop run, and the teardown after it
// removes the window before stopping the server.
int main(int argc, char** argv) {
  // The headless server must not need a display, so it never creates a QApplication.
  std::unique_ptr<QCoreApplication> app;
  // A non-owning view of the same object app owns. It stays null headless, and the GUI-only steps
  // (splash, window set-up) test it.
  tessary::GuardedApplication* desktop = nullptr;
  if (WantsHeadless(argc, argv)) {
    app = std::make_unique<QCoreApplication>(argc, argv);
  } else {
    auto guarded = std::make_unique<tessary::GuardedApplication>(argc, argv);
    desktop = guarded.get();
    app = std::move(guarded);
  }
  QCoreApplication::setApplicationName(QStringLiteral("Tessary"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TESSARY_VERSION));
  // Parsing needs the application object, because QCommandLineParser::process reads its arguments
  // from it.
  const Options options = ParseOptions(*app);

  // The splash stays up at least two seconds from here; a timer closes it, so the event loop
  // (sockets, the window) is never held up for it.
  const tessary::SystemClock startClock;
  std::unique_ptr<QSplashScreen> splash;
  double splashShownAt = 0.0;
  if (desktop != nullptr) {
    splash = std::make_unique<QSplashScreen>(tessary::MakeSplashPixmap());
    splash->show();
    // The minimum showing time is counted from this moment rather than from program start.
    splashShownAt = startClock.GetClockTicks();
    // The event loop is not running yet, so this lets the splash paint before the slower start-up
    // steps below.
    QCoreApplication::processEvents();
  }

  // A language file beside the program ("tessary.lng": "id=text" lines) replaces texts of the
  // string table.
  const QFileInfo program(QCoreApplication::applicationFilePath());
  // For "/opt/tessary/tessary" this gives "/opt/tessary/tessary.lng". Because completeBaseName
  // drops only the last suffix, "tessary.exe" also gives "tessary.lng".
  const QString languageFile = program.dir().filePath(program.completeBaseName() + QStringLiteral(".lng"));
  std::string languageText;
  // A size limit of 4 << 20 = 4194304 bytes is passed. When the file cannot be read, the built-in
  // texts stay in force.
  if (tessary::ReadFileContents(languageFile.toStdString(), languageText, 4 << 20)) {
    tessary::Strings().ApplyLanguage(languageText);
  }

  // An empty path is how ChooseDataFolder reports failure, so the program ends before trying to
  // lock anything.
  const QString dataFolder = tessary::ChooseDataFolder(options.dataFolder);
  if (dataFolder.isEmpty()) {
    std::fprintf(stderr, "tessary: cannot create the data folder\n");
    return 1;
  }
  // One server a data folder: a second one would overwrite the first one's log and slave list. The
  // lock outlives a crash only until the next start finds its process gone.
  QLockFile instanceLock(QDir(dataFolder).filePath(QStringLiteral("tessary.lock")));
  instanceLock.setStaleLockTime(0);
  // A timeout of 0 returns at once instead of waiting for the other instance to let go.
  if (!instanceLock.tryLock(0)) {
    tessary::SystemClock clock;
    // The refusal is written to tessary.log in the same data folder, the log the running instance
    // uses.
    tessary::FileServerLog(QDir(dataFolder).filePath(QStringLiteral("tessary.log")).toStdString(), clock)
        .WriteLog("Only one instance allowed");
    const std::string text = tessary::Strings().Get(112);
    // The splash is closed first so the message box is not hidden behind it.
    splash.reset();
    if (options.headless) {
      std::fprintf(stderr, "tessary: %s\n", text.c_str());
    } else {
      tessary::QtPrompts().MessageRequest(text, tessary::kRequestOk | tessary::kRequestErrorIcon, 1);
    }
    return 1;
  }

  // Every messenger holds a socket: room for thousands of render machines.
  tessary::RaiseOpenFileLimit(16384);
  // The --set entries are written before the Server exists, so Start's options load reads them as
  // if they had been stored earlier.
  tessary::QtRegistry registry(options.settingsFile);
  for (const QString& entry : options.settings) {
    const int slash = entry.indexOf(QLatin1Char('/'));
    const int equals = entry.indexOf(QLatin1Char('='));
    // ParseOptions has already checked the positions. For example, "Connect/Port Number=9000"
    // gives section "Connect", key "Port Number" and value "9000".
    registry.SetRegistryString(entry.left(slash).toStdString(),
                               entry.mid(slash + 1, equals - slash - 1).toStdString(),
                               entry.mid(equals + 1).toStdString());
  }
  tessary::HeadlessPrompts headlessPrompts(std::cerr);
  tessary::QtPrompts windowPrompts;
  // Both prompt objects are built either way; this reference picks which one the server reports
  // through, stderr headless or dialogs with a window.
  tessary::Prompts& prompts =
      options.headless ? static_cast<tessary::Prompts&>(headlessPrompts) : windowPrompts;
  tessary::Server server(registry, prompts, dataFolder);
  tessary::SignalWatcher signalWatcher;
  // quit only ends exec; the save and shutdown steps after it still run in order.
  QObject::connect(&signalWatcher, &tessary::SignalWatcher::stopRequested, app.get(), [](int signalNumber) {
    std::fprintf(stderr, "tessary: signal %d received, shutting down\n", signalNumber);
    QCoreApplication::quit();
  });

  std::unique_ptr<tessary::CMainFrame> window;
  if (!options.headless) {
    // The guarded application is given the window's prompts and the server log only when a window
    // will exist, and both are taken back right after exec, before the window and the server are
    // destroyed.
    if (desktop != nullptr) desktop->SetFaultReporting(&windowPrompts, &server.Log());
    window = std::make_unique<tessary::CMainFrame>(server, registry, windowPrompts);
    // The window becomes the parent of the dialogs that later prompts open.
    windowPrompts.SetParent(window.get());
    window->RestorePlacementAndShow();
    // For example, with the splash shown at 10.0 s and the window ready at 11.25 s, it closes
    // after 750 ms; past two seconds the delay is 0. The splash is the timer's context, so the
    // call is dropped if the splash is already gone.
    QTimer::singleShot(tessary::SplashRemainingMs(splashShownAt, startClock.GetClockTicks()), splash.get(),
                       &QWidget::close);
  }
  if (!server.Start(options.port)) return 1;
  for (const QString& pool : options.pools) {
    // One pool that cannot be opened ends the program with status 1. Pools opened before it are
    // closed by the Server destructor, which calls Stop.
    if (server.OpenPoolFile(pool) == nullptr) {
      std::fprintf(stderr, "tessary: cannot serve pool %s\n", qPrintable(pool));
      return 1;
    }
  }
  // The five-second auto-save runs only headless.
  server.SetAutoSave(options.headless);
  if (window) window->ShowPools();
  const std::vector<quint16> ports = server.Ports();
  std::fprintf(stderr, "tessary: %s (pid %lld); listening on ports %u to %u; data folder %s; options in %s\n",
               options.headless ? "running headless" : "running",
               static_cast<long long>(QCoreApplication::applicationPid()), ports.front(), ports.back(),
               qPrintable(dataFolder), qPrintable(registry.FileName()));

  // Headless, each pool says how it stands now and then.
  QTimer statusLines;
  QObject::connect(&statusLines, &QTimer::timeout, [&server] {
    for (const std::string& line : server.StatusLines()) std::fprintf(stderr, "tessary: %s\n", line.c_str());
  });
  // A status line for each pool every 10000 ms, that is every ten seconds, and only headless.
  if (options.headless) statusLines.start(10000);
  if (options.exitWhenDone) {
    // The check follows each status tick, so the exit can lag by up to one "Status Update Time".
    // With no pools open, AllPoolsDone is true, so the first tick ends the program.
    QObject::connect(&server, &tessary::Server::ticked, [&server] {
      if (server.AllPoolsDone()) QCoreApplication::quit();
    });
  }
  const int result = app->exec();
  if (desktop != nullptr) desktop->SetFaultReporting(nullptr, nullptr);
  // Stopped by a signal (or a fault) rather than by closing the window: keep its state all the same.
  if (window && window->isVisible()) window->SaveWindowState();
  window.reset();  // the views go before the pools they show
  if (options.headless) {
    // A last status line for each pool, taken after the loop ends and before Stop closes the
    // pools.
    for (const std::string& line : server.StatusLines()) std::fprintf(stderr, "tessary: %s\n", line.c_str());
  }
  // An explicit Stop while the objects it needs still exist; the destructor's own Stop then
  // returns at once because stopped_ is set.
  server.Stop();
  return result;
}
