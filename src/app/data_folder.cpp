/*
 * Resolves the data folder, making sure it exists, and answers its absolute path, or empty when it
 * cannot be made.
 */
#include "app/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tessary {

QString ChooseDataFolder(const QString& requested) {
  QString folder = requested;
  if (folder.isEmpty()) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    folder = QFileInfo(programFolder).isWritable()
                 ? programFolder
                 : QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  }
  // Empty here means neither a request nor a writable location was found; mkpath also succeeds
  // when the folder already exists.
  if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
  return QDir(folder).absolutePath();
}

}  // namespace tessary
