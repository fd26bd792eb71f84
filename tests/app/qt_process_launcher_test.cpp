#include "app/qt_process_launcher.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

namespace tessary {
namespace {

TEST(QtProcessLauncher, ArgumentsReachTheProgramAsTheyAre) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // A shell would run the substitution or split at ";"; started directly, this is one file name.
  const std::string name = folder.path().toStdString() + "/a b;c $(echo x) `id` \"q\"";
  QtProcessLauncher launcher;
  ASSERT_TRUE(launcher.StartDetached("touch", {name}));
  for (int wait = 0; wait < 100 && !QFileInfo::exists(QString::fromStdString(name)); ++wait) QThread::msleep(20);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(name)));
  EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("x"))));
  EXPECT_FALSE(launcher.StartDetached("/no/such/program", {}));
}

}  // namespace
}  // namespace tessary
