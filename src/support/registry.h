#pragma once
// The options store: (section, key, value) texts under the application's key. Section and key
// names are compared without regard to letter case. The program stores them with QSettings; the
// core and its tests use MemoryRegistry.

#include <concepts>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tessary {

class Registry {
 public:
  virtual ~Registry() = default;
  virtual std::optional<std::string> Read(std::string_view section, std::string_view key) const = 0;
  virtual void Write(std::string_view section, std::string_view key, std::string_view value) = 0;

  std::string GetRegistryString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // A number; a missing or unreadable value, or one that does not fit T, gives `fallback`.
  template <std::integral T>
  T GetRegistryValue(std::string_view section, std::string_view key, T fallback) const {
    const std::optional<long long> value = ReadInteger(section, key);
    if (!value || *value < std::numeric_limits<T>::min() || *value > std::numeric_limits<T>::max()) return fallback;
    return static_cast<T>(*value);
  }
  double GetRegistryValue(std::string_view section, std::string_view key, double fallback) const;
  void SetRegistryString(std::string_view section, std::string_view key, std::string_view value) {
    Write(section, key, value);
  }
  template <std::integral T>
  void SetRegistryValue(std::string_view section, std::string_view key, T value) {
    Write(section, key, std::to_string(value));
  }
  void SetRegistryValue(std::string_view section, std::string_view key, double value);

 private:
  std::optional<long long> ReadInteger(std::string_view section, std::string_view key) const;
};

class MemoryRegistry final : public Registry {
 public:
  std::optional<std::string> Read(std::string_view section, std::string_view key) const override;
  void Write(std::string_view section, std::string_view key, std::string_view value) override;

 private:
  // "section\nkey" in lower case.
  std::map<std::string, std::string> values_;
};

}  // namespace tessary
