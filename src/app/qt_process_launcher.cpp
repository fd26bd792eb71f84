/*
 * Carries out launcher calls with QProcess, and with QDesktopServices when a GUI application is
 * running. Arguments are converted one by one into a QStringList and passed as a list rather than
 * as one command line. Paths to open are turned into local file URLs first.
 */
#include "app/qt_process_launcher.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace tessary {

static QString ToQString(const std::string& text) { return QString::fromStdString(text); }

bool QtProcessLauncher::StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& argument : arguments) list << ToQString(argument);
  return QProcess::startDetached(ToQString(program), list);
}

bool QtProcessLauncher::OpenWithAssociatedProgram(const std::string& path) {
  const QUrl url = QUrl::fromLocalFile(ToQString(path));
  // The cast fails under the headless QCoreApplication, so the platform's opener command is
  // started instead.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QDesktopServices::openUrl(url);
  // The headless server has no desktop services of its own; the desktop's opener does the same.
#if defined(Q_OS_MACOS)
  return QProcess::startDetached(QStringLiteral("open"), {url.toLocalFile()});
#elif defined(Q_OS_WIN)
  return QProcess::startDetached(QStringLiteral("explorer"), {url.toLocalFile()});
#else
  return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toLocalFile()});
#endif
}

}  // namespace tessary
