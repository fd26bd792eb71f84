// tessary: the render-farm server, with its desktop window or headless.

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/data_folder.h"
#include "app/headless_prompts.h"
#include "app/qt_registry.h"
#include "app/server.h"
#include "app/signal_watcher.h"
#include "support/clock.h"
#include "support/files.h"
#include "support/server_log.h"
#include "support/string_table.h"
#include "ui/main_window.h"
#include "ui/qt_prompts.h"

namespace {

struct Options {
  bool headless = false;
  QString dataFolder;
  QString settingsFile;
  int port = 0;
};

bool WantsHeadless(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (qstrcmp(argv[i], "--headless") == 0) return true;
  }
  return false;
}

Options ParseOptions(const QCoreApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Tessary render-farm server"));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption headless(QStringLiteral("headless"), QStringLiteral("Run without a window."));
  const QCommandLineOption dataFolder(QStringLiteral("data-dir"),
                                      QStringLiteral("Folder for the log, Slaves.dat and Presets."),
                                      QStringLiteral("folder"));
  const QCommandLineOption settings(QStringLiteral("settings"),
                                    QStringLiteral("INI file that holds the options."), QStringLiteral("file"));
  const QCommandLineOption port(QStringLiteral("port"),
                                QStringLiteral("First of the eight listening ports, instead of the option."),
                                QStringLiteral("number"));
  parser.addOptions({headless, dataFolder, settings, port});
  parser.process(app);
  Options options{parser.isSet(headless), parser.value(dataFolder), parser.value(settings), 0};
  if (parser.isSet(port)) {
    bool ok = false;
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

int main(int argc, char** argv) {
  // The headless server must not need a display, so it never creates a QApplication.
  std::unique_ptr<QCoreApplication> app = WantsHeadless(argc, argv)
                                              ? std::make_unique<QCoreApplication>(argc, argv)
                                              : std::make_unique<QApplication>(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Tessary"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TESSARY_VERSION));
  const Options options = ParseOptions(*app);

  // A language file beside the program ("tessary.lng": "id=text" lines) replaces texts of the
  // string table.
  const QFileInfo program(QCoreApplication::applicationFilePath());
  const QString languageFile = program.dir().filePath(program.completeBaseName() + QStringLiteral(".lng"));
  std::string languageText;
  if (tessary::ReadFileContents(languageFile.toStdString(), languageText, 4 << 20)) {
    tessary::Strings().ApplyLanguage(languageText);
  }

  const QString dataFolder = tessary::ChooseDataFolder(options.dataFolder);
  if (dataFolder.isEmpty()) {
    std::fprintf(stderr, "tessary: cannot create the data folder\n");
    return 1;
  }
  // One server a data folder: a second one would overwrite the first one's log and slave list. The
  // lock outlives a crash only until the next start finds its process gone.
  QLockFile instanceLock(QDir(dataFolder).filePath(QStringLiteral("tessary.lock")));
  instanceLock.setStaleLockTime(0);
  if (!instanceLock.tryLock(0)) {
    tessary::SystemClock clock;
    tessary::FileServerLog(QDir(dataFolder).filePath(QStringLiteral("tessary.log")).toStdString(), clock)
        .WriteLog("Only one instance allowed");
    const std::string text = tessary::Strings().Get(112);
    if (options.headless) {
      std::fprintf(stderr, "tessary: %s\n", text.c_str());
    } else {
      tessary::QtPrompts().MessageRequest(text, tessary::kRequestOk | tessary::kRequestErrorIcon, 1);
    }
    return 1;
  }

  // Every messenger holds a socket: room for thousands of render machines.
  tessary::RaiseOpenFileLimit(16384);
  tessary::QtRegistry registry(options.settingsFile);
  tessary::HeadlessPrompts headlessPrompts(std::cerr);
  tessary::QtPrompts windowPrompts;
  tessary::Prompts& prompts = options.headless ? static_cast<tessary::Prompts&>(headlessPrompts) : windowPrompts;
  tessary::Server server(registry, prompts, dataFolder);
  tessary::SignalWatcher signalWatcher;
  QObject::connect(&signalWatcher, &tessary::SignalWatcher::stopRequested, app.get(), [](int signalNumber) {
    std::fprintf(stderr, "tessary: signal %d received, shutting down\n", signalNumber);
    QCoreApplication::quit();
  });

  std::unique_ptr<tessary::CMainFrame> window;
  if (!options.headless) {
    window = std::make_unique<tessary::CMainFrame>();
    windowPrompts.SetParent(window.get());
    window->show();
  }
  if (!server.Start(options.port)) return 1;
  const std::vector<quint16> ports = server.Ports();
  std::fprintf(stderr, "tessary: %s (pid %lld); listening on ports %u to %u; data folder %s; options in %s\n",
               options.headless ? "running headless" : "running", static_cast<long long>(QCoreApplication::applicationPid()),
               ports.front(), ports.back(), qPrintable(dataFolder), qPrintable(registry.FileName()));
  const int result = app->exec();
  server.Stop();
  return result;
}
