#pragma once
// A list of observers that the core tells about changes. Observers are not owned; one that goes
// away removes itself. Telling happens on the one thread the server runs on.

#include <algorithm>
#include <vector>

namespace tessary {

template <typename Observer>
class ObserverList {
 public:
  void Add(Observer* observer) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
  }
  void Remove(Observer* observer) { std::erase(observers_, observer); }
  bool Empty() const { return observers_.empty(); }

  // Calls `method` on every observer. An observer may remove itself or another during the call.
  template <typename Method, typename... Args>
  void Notify(Method method, const Args&... args) const {
    const std::vector<Observer*> current = observers_;
    for (Observer* observer : current) {
      if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) (observer->*method)(args...);
    }
  }

 private:
  std::vector<Observer*> observers_;
};

}  // namespace tessary
