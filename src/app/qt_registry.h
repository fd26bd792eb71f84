#pragma once
// The options store on QSettings: the Windows registry under "Kivo, Inc." / "DurezaVuvodo V16.0"
// on Windows, an INI file elsewhere, or the INI file named on the command line.

#include <QSettings>
#include <memory>

#include "support/registry.h"

namespace tessary {

class QtRegistry final : public Registry {
 public:
  // An empty `iniFile` uses the platform's place for the application's settings.
  explicit QtRegistry(const QString& iniFile = {});

  std::optional<std::string> Read(std::string_view section, std::string_view key) const override;
  void Write(std::string_view section, std::string_view key, std::string_view value) override;
  QString FileName() const { return settings_->fileName(); }

 private:
  // The stored spelling of `section`/`key` when one matches without regard to case.
  QString StoredName(std::string_view section, std::string_view key) const;

  std::unique_ptr<QSettings> settings_;
};

}  // namespace tessary
