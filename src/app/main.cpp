// tessary: the render-farm server, with its desktop window or headless.

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

#include "app/data_folder.h"
#include "app/qt_registry.h"
#include "app/signal_watcher.h"
#include "ui/main_window.h"

namespace {

struct Options {
  bool headless = false;
  QString dataFolder;
  QString settingsFile;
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
  parser.addOptions({headless, dataFolder, settings});
  parser.process(app);
  return Options{parser.isSet(headless), parser.value(dataFolder), parser.value(settings)};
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

  const QString dataFolder = tessary::ChooseDataFolder(options.dataFolder);
  if (dataFolder.isEmpty()) {
    std::fprintf(stderr, "tessary: cannot create the data folder\n");
    return 1;
  }
  tessary::QtRegistry registry(options.settingsFile);
  tessary::SignalWatcher signalWatcher;
  QObject::connect(&signalWatcher, &tessary::SignalWatcher::stopRequested, app.get(), [](int signalNumber) {
    std::fprintf(stderr, "tessary: signal %d received, shutting down\n", signalNumber);
    QCoreApplication::quit();
  });

  std::unique_ptr<tessary::CMainFrame> window;
  if (options.headless) {
    std::fprintf(stderr, "tessary: running headless (pid %lld); data folder %s; options in %s\n",
                 static_cast<long long>(QCoreApplication::applicationPid()), qPrintable(dataFolder),
                 qPrintable(registry.FileName()));
  } else {
    window = std::make_unique<tessary::CMainFrame>();
    window->show();
  }
  return app->exec();
}
