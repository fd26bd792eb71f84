/*
 * Checks that QtRegistry stores texts and integers in an INI file that a second instance reads
 * back, and that section and key names match in any letter case. A missing key gives the default
 * passed in, and writing under other casing overwrites the stored key instead of adding one.
 */
#include "app/qt_registry.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

namespace tessary {
namespace {

TEST(QtRegistry, StoresTextsAndFindsThemInAnyLetterCase) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("options.ini"));
  {
    QtRegistry registry(file);
    registry.SetRegistryString("Options", "Port Number", "49200");
    registry.SetRegistryValue("Slave Bar", "Name Column Width", 120);
    registry.SetRegistryString("Options", "Auto Join", "ON");
  }
  QtRegistry registry(file);
  EXPECT_EQ(registry.GetRegistryString("OPTIONS", "port number", "x"), "49200");
  EXPECT_EQ(registry.GetRegistryValue("slave bar", "NAME COLUMN WIDTH", 0), 120);
  EXPECT_EQ(registry.GetRegistryString("Options", "Missing", "fallback"), "fallback");
  // Writing with other letter case replaces the stored value instead of adding a second one.
  registry.SetRegistryString("options", "AUTO JOIN", "OFF");
  EXPECT_EQ(registry.GetRegistryString("Options", "Auto Join", "x"), "OFF");
  QSettings raw(file, QSettings::IniFormat);
  raw.beginGroup(QStringLiteral("Options"));
  // Port Number and Auto Join, one key each; the column width is in its own section.
  EXPECT_EQ(raw.childKeys().size(), 2);
}

}  // namespace
}  // namespace tessary
