#pragma once
// Event commands: the administrator's own command lines, run when a frame, a job or a pool
// finishes, when a slave fails, and on request. Placeholders such as %j or %f stand for the
// event's values.
//
// A command runs without a shell: it is split into program and arguments first (blanks separate
// words, double quotes group them), then the placeholders are replaced inside each argument, and
// the program is started with those arguments. A value, whatever it holds (blanks, quotes, ";",
// "$(...)", line breaks), stays inside the one argument it was put in and can never become a
// program or an argument of its own. A program that is a document or a folder is opened with the
// program the desktop associates with it.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/process_launcher.h"
#include "support/registry.h"

namespace tessary {

enum class EventNumber : int {
  PoolComplete = 0,
  JobComplete = 1,
  FrameComplete = 2,
  SlaveCrashed = 3,
  SlaveError = 4,
  SlaveBanned = 5,
  JobError = 6,
  Status = 7,
  RemoteView = 8,
};
constexpr int kEventCount = 9;

// One placeholder ("%j") and its value of the event's last firing.
struct EventValue {
  char letter;
  std::string text;
  bool quoted;  // put between double quotes in the expanded text form
};

// The values a slave failure carries (crash, ban and job error share them).
struct SlaveFailureValues {
  std::string slave, description, pool, job;
  std::int32_t frame = 0;
  std::string time, elapsed;
};

class Event {
 public:
  explicit Event(EventNumber number) : number_(number) {}
  virtual ~Event() = default;

  EventNumber Number() const { return number_; }
  std::string GetTitle() const;
  std::string GetLegend() const;
  // The event's number in decimal: its registry value name and the key it is found by.
  std::string GetIdText() const { return std::to_string(static_cast<int>(number_)); }

  // The command as text with the placeholders of this event replaced, string values between
  // double quotes. Each placeholder is replaced once, so a value that holds "%t" stays as it is.
  std::string ExpandCommand(std::string_view command) const;
  // Starts every command, in order, without waiting for any.
  void RunCommands(ProcessLauncher& launcher) const;

  std::vector<std::string> commands;

 protected:
  // This event's placeholders with the values of its last firing, in replacement order.
  virtual std::vector<EventValue> Values() const = 0;

 private:
  EventNumber number_;
};

class PoolCompleteEvent : public Event {
 public:
  PoolCompleteEvent() : Event(EventNumber::PoolComplete) {}
  std::string pool, time, elapsed;
  std::int32_t frames = 0;

 protected:
  std::vector<EventValue> Values() const override;
};

class JobCompleteEvent : public Event {
 public:
  JobCompleteEvent() : Event(EventNumber::JobComplete) {}
  std::string pool, job, time, elapsed, outputFolder;
  std::int32_t frames = 0;

 protected:
  std::vector<EventValue> Values() const override;
};

class FrameCompleteEvent : public Event {
 public:
  FrameCompleteEvent() : Event(EventNumber::FrameComplete) {}
  std::string pool, job, fileName, time, elapsed, outputFolder;
  std::int32_t frame = 0;

 protected:
  std::vector<EventValue> Values() const override;
};

// Crash, ban and job error: the same values, expanded the same way.
class SlaveFailureEvent : public Event {
 public:
  using Event::Event;
  SlaveFailureValues values;

 protected:
  std::vector<EventValue> Values() const override;
};

class SlaveCrashedEvent : public SlaveFailureEvent {
 public:
  SlaveCrashedEvent() : SlaveFailureEvent(EventNumber::SlaveCrashed) {}
};

class SlaveBannedEvent : public SlaveFailureEvent {
 public:
  SlaveBannedEvent() : SlaveFailureEvent(EventNumber::SlaveBanned) {}
};

class JobErrorEvent : public SlaveFailureEvent {
 public:
  JobErrorEvent() : SlaveFailureEvent(EventNumber::JobError) {}
};

class SlaveErrorEvent : public Event {
 public:
  SlaveErrorEvent() : Event(EventNumber::SlaveError) {}
  std::string slave, description, time;

 protected:
  std::vector<EventValue> Values() const override;
};

class StatusEvent : public Event {
 public:
  StatusEvent() : Event(EventNumber::Status) {}
  std::string slave;

 protected:
  std::vector<EventValue> Values() const override;
};

class RemoteViewEvent : public Event {
 public:
  RemoteViewEvent() : Event(EventNumber::RemoteView) {}
  std::string slave, address;

 protected:
  std::vector<EventValue> Values() const override;
};

// What the rest of the server raises; the event set runs the commands.
class EventRaiser {
 public:
  virtual ~EventRaiser() = default;
  virtual void PoolComplete(std::string pool, std::string time, std::int32_t frames, std::string elapsed) = 0;
  virtual void JobComplete(std::string pool, std::string job, std::string time, std::int32_t frames,
                           std::string elapsed, std::string outputFolder) = 0;
  virtual void FrameComplete(std::string pool, std::string job, std::string fileName, std::int32_t frame,
                             std::string time, std::string elapsed, std::string outputFolder) = 0;
  virtual void SlaveCrashed(SlaveFailureValues values) = 0;
  virtual void SlaveError(std::string slave, std::string description, std::string time) = 0;
  virtual void SlaveBanned(SlaveFailureValues values) = 0;
  virtual void JobError(SlaveFailureValues values) = 0;
  // Fired when a slave comes on line and when it goes off line.
  virtual void Status(std::string slave) = 0;
  virtual void RemoteView(std::string slave, std::string address) = 0;
};

// One event of each kind. Assigning a set copies the commands of all nine events, not their values
// and not the launcher.
class EventSet final : public EventRaiser {
 public:
  EventSet();
  EventSet(const EventSet& other);
  EventSet& operator=(const EventSet& other);

  // The launcher that runs the commands; none runs nothing.
  void SetLauncher(ProcessLauncher* launcher) { launcher_ = launcher; }

  // The event whose id text is `number` in decimal, or none.
  Event* FindEvent(int number) const;
  const std::array<std::unique_ptr<Event>, kEventCount>& Events() const { return events_; }

  // Section "Events": one value per event, its commands joined with ";", "None" for none.
  void Load(const Registry& registry);
  void Save(Registry& registry) const;

  void PoolComplete(std::string pool, std::string time, std::int32_t frames, std::string elapsed) override;
  void JobComplete(std::string pool, std::string job, std::string time, std::int32_t frames, std::string elapsed,
                   std::string outputFolder) override;
  void FrameComplete(std::string pool, std::string job, std::string fileName, std::int32_t frame, std::string time,
                     std::string elapsed, std::string outputFolder) override;
  void SlaveCrashed(SlaveFailureValues values) override;
  void SlaveError(std::string slave, std::string description, std::string time) override;
  void SlaveBanned(SlaveFailureValues values) override;
  void JobError(SlaveFailureValues values) override;
  void Status(std::string slave) override;
  void RemoteView(std::string slave, std::string address) override;

 private:
  template <typename T>
  T& Get(EventNumber number) const {
    return static_cast<T&>(*events_[static_cast<int>(number)]);
  }
  void Run(EventNumber number) const;

  std::array<std::unique_ptr<Event>, kEventCount> events_;
  ProcessLauncher* launcher_ = nullptr;
};

// The events in the order the options page lists them: by title, alphabetically.
std::vector<Event*> EventsByTitle(const EventSet& events);

// The rows of the command editor become the event's commands: every non-empty row, in row order.
void StoreCommandRows(Event& event, std::span<const std::string> rows);

// Splits a command line into words: blanks separate them, double quotes group them (the quotes
// themselves are dropped), and a quote that is never closed runs to the end of the text.
std::vector<std::string> SplitCommandLine(std::string_view command);

}  // namespace tessary
