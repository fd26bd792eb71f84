#pragma once
// Eight free listening ports in a row for tests. They are looked for below the range the system
// hands out to outgoing connections, where thousands of test clients would otherwise crowd them.

#include <QTcpServer>
#include <functional>
#include <random>

namespace tessary {

// Calls `open(first)` for bases of eight ports until it answers true; answers that base, or 0.
inline int OpenOnFreePorts(const std::function<bool(int first)>& open) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> base(2500, 3999);
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int first = base(random) * 8;  // 20000 to 31992
    bool free = true;
    for (int port = first; port < first + 8 && free; ++port) {
      QTcpServer probe;
      free = probe.listen(QHostAddress::Any, static_cast<quint16>(port));
    }
    if (free && open(first)) return first;
  }
  return 0;
}

}  // namespace tessary
