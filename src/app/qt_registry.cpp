/*
 * Keeps options in QSettings, either in the application's default place or in a given INI file.
 * Section and key names are matched without regard to case. Read and Write each resolve the stored
 * spelling through StoredName first, so writing "connect/port number" updates an existing
 * "Connect/Port Number" instead of adding a second entry.
 */
#include "app/qt_registry.h"

namespace tessary {

static QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QtRegistry::QtRegistry(const QString& iniFile)
    : settings_(iniFile.isEmpty() ? std::make_unique<QSettings>(QStringLiteral("Kivo, Inc."),
                                                                QStringLiteral("DurezaVuvodo V16.0"))
                                  : std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

QString QtRegistry::StoredName(std::string_view section, std::string_view key) const {
  const QString wantedSection = ToQString(section);
  const QString wantedKey = ToQString(key);
  QString storedSection = wantedSection;
  for (const QString& group : settings_->childGroups()) {
    // When several groups differ only in case, the last one listed wins. With no match, the
    // requested spelling is used as given, which a Write then creates.
    if (group.compare(wantedSection, Qt::CaseInsensitive) == 0) storedSection = group;
  }
  settings_->beginGroup(storedSection);
  QString storedKey = wantedKey;
  for (const QString& name : settings_->childKeys()) {
    if (name.compare(wantedKey, Qt::CaseInsensitive) == 0) storedKey = name;
  }
  settings_->endGroup();
  return storedSection + QLatin1Char('/') + storedKey;
}

std::optional<std::string> QtRegistry::Read(std::string_view section, std::string_view key) const {
  const QVariant value = settings_->value(StoredName(section, key));
  // A missing key gives nullopt rather than an empty string, so callers can tell absent from
  // empty.
  if (!value.isValid()) return std::nullopt;
  return value.toString().toStdString();
}

void QtRegistry::Write(std::string_view section, std::string_view key, std::string_view value) {
  settings_->setValue(StoredName(section, key), ToQString(value));
}

}  // namespace tessary
