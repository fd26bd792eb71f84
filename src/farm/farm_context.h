#pragma once
// What every job reaches outside the model: the clock, the questions to the user, the event
// commands and the views. One context serves the whole server; tests make their own with fakes.

#include "farm/farm_links.h"
#include "farm/farm_observer.h"
#include "records/events.h"
#include "support/clock.h"
#include "support/observer.h"
#include "support/prompts.h"

namespace tessary {

class FarmContext {
 public:
  FarmContext(const Clock& clock, Prompts& prompts) : clock_(clock), prompts_(prompts) {}
  FarmContext(const FarmContext&) = delete;
  FarmContext& operator=(const FarmContext&) = delete;

  CTime Now() const { return clock_.Now(); }
  Prompts& GetPrompts() const { return prompts_; }
  ObserverList<FarmObserver>& Observers() { return observers_; }

  // The job-error and slave-banned events go here; none raises nothing.
  EventRaiser* Events() const { return events_; }
  void SetEvents(EventRaiser* events) { events_ = events; }

  template <typename Method, typename... Args>
  void Notify(Method method, const Args&... args) {
    if (!observers_.Empty()) observers_.Notify(method, args...);
  }

 private:
  const Clock& clock_;
  Prompts& prompts_;
  EventRaiser* events_ = nullptr;
  ObserverList<FarmObserver> observers_;
};

}  // namespace tessary
