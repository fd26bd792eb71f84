/*
 * Turns each event's stored command lines into started processes and keeps those commands in the
 * registry. An EventSet owns one Event subclass per EventNumber, held at the index equal to that
 * number; each raiser method stores the fired values on its event and then runs its commands
 * through the launcher, if one is set. RunCommands splits a command with SplitCommandLine,
 * replaces placeholders in each word from the event's Values(), and then either opens the first
 * word as a document or starts it with the rest as arguments. Load and Save move the command lists
 * to and from the "Events" section, keyed by GetIdText.
 */
#include "records/events.h"

#include <algorithm>
#include <filesystem>

#include "support/string_table.h"
#include "support/strings.h"

namespace tessary {

namespace {

// Pair of string-table ids for one event; GetTitle and GetLegend pass them to Strings().Get.
struct EventTexts {
  std::int32_t title;
  std::int32_t legend;
};

// The string-table entries of each event's title and placeholder legend, by event number.
constexpr EventTexts kEventTexts[kEventCount] = {
    {233, 234}, {235, 236}, {237, 238}, {239, 240}, {241, 242}, {243, 244}, {245, 246}, {257, 258}, {260, 259},
};

// Registry section that Load and Save use; each event is one value in it, named by its id text.
constexpr const char* kEventsSection = "Events";

// Replaces each placeholder of `values` in one pass over `text`; what a value brings in is never
// looked at again.
std::string ReplacePlaceholders(std::string_view text, const std::vector<EventValue>& values, bool quote) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const EventValue* value = nullptr;
    // A '%' that is the last character, or whose next letter no value claims, is copied as it is;
    // with duplicate letters the last matching value wins, since the loop does not stop at the
    // first match.
    if (text[i] == '%' && i + 1 < text.size()) {
      for (const EventValue& candidate : values) {
        if (candidate.letter == text[i + 1]) value = &candidate;
      }
    }
    if (!value) {
      out += text[i];
      continue;
    }
    // Quotes appear only when the caller asks for them and the value is a quoted kind; e.g. %j
    // with job a b gives "a b" in ExpandCommand but a b inside a RunCommands word.
    const bool quoted = quote && value->quoted;
    if (quoted) out += '"';
    out += value->text;
    if (quoted) out += '"';
    // Skips the letter after '%', so "%%j" with job X yields "%X": the first '%' is copied and the
    // second starts the placeholder.
    ++i;
  }
  return out;
}

// A program that is a folder or a file nobody may execute is a document to open.
bool IsDocument(const std::string& program) {
  namespace fs = std::filesystem;
  // Errors come back through error_code, so a path with no file behind it returns false instead of
  // throwing, and the word is started as a program.
  std::error_code error;
  const fs::file_status status = fs::status(program, error);
  if (error) return false;
  if (fs::is_directory(status)) return true;
  // Any one execute bit, for owner, group or others, makes a regular file a program; other kinds
  // of file, such as sockets, are never documents.
  constexpr fs::perms kExecute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return fs::is_regular_file(status) && (status.permissions() & kExecute) == fs::perms::none;
}

// Text values are marked for quoting in expanded text; numbers never are, e.g. frame 12 expands to
// 12.
EventValue Quoted(char letter, const std::string& text) { return {letter, text, true}; }
EventValue Unquoted(char letter, std::int32_t number) { return {letter, std::to_string(number), false}; }

}  // namespace

// number_ runs from 0 to 8, the same index that kEventTexts is laid out by.
std::string Event::GetTitle() const { return Strings().Get(kEventTexts[static_cast<int>(number_)].title); }

std::string Event::GetLegend() const { return Strings().Get(kEventTexts[static_cast<int>(number_)].legend); }

std::string Event::ExpandCommand(std::string_view command) const {
  return ReplacePlaceholders(command, Values(), /*quote=*/true);
}

void Event::RunCommands(ProcessLauncher& launcher) const {
  // Values are built once for all commands, so every command of one firing sees the same values.
  const std::vector<EventValue> values = Values();
  for (const std::string& command : commands) {
    // Splitting comes before replacement, which is what keeps each value inside the word it
    // appears in.
    std::vector<std::string> words = SplitCommandLine(command);
    // A blank command yields no words and is skipped.
    if (words.empty()) continue;
    for (std::string& word : words) word = ReplacePlaceholders(word, values, /*quote=*/false);
    const std::string program = words.front();
    // A first word that became empty, e.g. "%s" with no slave name, is skipped instead of started.
    if (program.empty()) continue;
    if (IsDocument(program)) {
      launcher.OpenWithAssociatedProgram(program);
    } else {
      // The program word is removed so only the arguments are passed; documents get no arguments
      // at all.
      words.erase(words.begin());
      launcher.StartDetached(program, words);
    }
  }
}

std::vector<EventValue> PoolCompleteEvent::Values() const {
  return {Quoted('p', pool), Quoted('t', time), Unquoted('n', frames), Quoted('e', elapsed)};
}

std::vector<EventValue> JobCompleteEvent::Values() const {
  return {Quoted('p', pool),   Quoted('j', job),     Quoted('t', time),
          Unquoted('n', frames), Quoted('e', elapsed), Quoted('o', outputFolder)};
}

std::vector<EventValue> FrameCompleteEvent::Values() const {
  return {Quoted('p', pool), Quoted('j', job),     Quoted('i', fileName),    Unquoted('f', frame),
          Quoted('t', time), Quoted('e', elapsed), Quoted('o', outputFolder)};
}

std::vector<EventValue> SlaveFailureEvent::Values() const {
  return {Quoted('s', values.slave), Quoted('d', values.description), Quoted('p', values.pool),
          Quoted('j', values.job),   Unquoted('f', values.frame),       Quoted('t', values.time),
          Quoted('e', values.elapsed)};
}

std::vector<EventValue> SlaveErrorEvent::Values() const {
  return {Quoted('s', slave), Quoted('d', description), Quoted('t', time)};
}

std::vector<EventValue> StatusEvent::Values() const { return {Quoted('s', slave)}; }

std::vector<EventValue> RemoteViewEvent::Values() const { return {{'s', slave, false}, {'i', address, false}}; }

std::vector<std::string> SplitCommandLine(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool inQuotes = false;
  for (char c : command) {
    // A quote toggles quoting and is dropped; it may sit mid-word, so x"y z" gives the single word
    // xy z.
    if (c == '"') {
      inQuotes = !inQuotes;
      inWord = true;  // "" is an empty word of its own
    } else if (!inQuotes && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  // Flushes the last word, including an unclosed quote's text or a trailing ""; e.g. a "b c" ""
  // gives a, b c and an empty word.
  if (inWord) words.push_back(std::move(word));
  return words;
}

// Built in EventNumber order, because Get and the raiser methods find an event by using its number
// as the index and cast it to the matching subclass.
EventSet::EventSet()
    : events_{std::make_unique<PoolCompleteEvent>(), std::make_unique<JobCompleteEvent>(),
              std::make_unique<FrameCompleteEvent>(), std::make_unique<SlaveCrashedEvent>(),
              std::make_unique<SlaveErrorEvent>(),    std::make_unique<SlaveBannedEvent>(),
              std::make_unique<JobErrorEvent>(),      std::make_unique<StatusEvent>(),
              std::make_unique<RemoteViewEvent>()} {}

// Builds all nine events first, since operator= only overwrites the commands of events that
// already exist.
EventSet::EventSet(const EventSet& other) : EventSet() { *this = other; }

EventSet& EventSet::operator=(const EventSet& other) {
  // Values and the launcher are left as they were; only commands are copied.
  for (int i = 0; i < kEventCount; ++i) events_[i]->commands = other.events_[i]->commands;
  return *this;
}

// Compares decimal text, so 3 finds SlaveCrashed and any number outside 0 to 8 gives null.
Event* EventSet::FindEvent(int number) const {
  const std::string id = std::to_string(number);
  for (const auto& event : events_) {
    if (EqualsNoCase(event->GetIdText(), id)) return event.get();
  }
  return nullptr;
}

void EventSet::Load(const Registry& registry) {
  for (const auto& event : events_) {
    // Clearing first means a missing value or "None" leaves the event with no commands, rather
    // than its old ones.
    event->commands.clear();
    // The fallback "None" covers a value that is absent.
    const std::string stored = registry.GetRegistryString(kEventsSection, event->GetIdText(), "None");
    if (EqualsNoCase(stored, "None")) continue;
    for (std::string& piece : Split(stored, ';')) {
      // Empty pieces from doubled or trailing separators are dropped.
      if (!piece.empty()) event->commands.push_back(std::move(piece));
    }
  }
}

void EventSet::Save(Registry& registry) const {
  for (const auto& event : events_) {
    std::string joined;
    for (const std::string& command : event->commands) {
      // Separators go only between commands; an event with no commands is written as empty text.
      if (!joined.empty()) joined += ';';
      joined += command;
    }
    registry.SetRegistryString(kEventsSection, event->GetIdText(), joined);
  }
}

std::vector<Event*> EventsByTitle(const EventSet& events) {
  std::vector<Event*> sorted;
  for (const auto& event : events.Events()) sorted.push_back(event.get());
  // Stable, so events whose titles compare equal keep their event-number order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Event* a, const Event* b) { return CompareNoCase(a->GetTitle(), b->GetTitle()) < 0; });
  return sorted;
}

void StoreCommandRows(Event& event, std::span<const std::string> rows) {
  event.commands.clear();
  for (const std::string& row : rows) {
    // Only fully empty rows are dropped; a row of blanks is kept, and RunCommands later skips it
    // because it yields no words.
    if (!row.empty()) event.commands.push_back(row);
  }
}

void EventSet::Run(EventNumber number) const {
  // Without a launcher, the values the caller stored stay on the event, but no command runs.
  if (launcher_) Get<Event>(number).RunCommands(*launcher_);
}

void EventSet::PoolComplete(std::string pool, std::string time, std::int32_t frames, std::string elapsed) {
  // Values are stored before running and stay on the event afterwards, so ExpandCommand shows the
  // last firing's values.
  auto& event = Get<PoolCompleteEvent>(EventNumber::PoolComplete);
  event.pool = std::move(pool);
  event.time = std::move(time);
  event.frames = frames;
  event.elapsed = std::move(elapsed);
  Run(EventNumber::PoolComplete);
}

void EventSet::JobComplete(std::string pool, std::string job, std::string time, std::int32_t frames,
                           std::string elapsed, std::string outputFolder) {
  auto& event = Get<JobCompleteEvent>(EventNumber::JobComplete);
  event.pool = std::move(pool);
  event.job = std::move(job);
  event.time = std::move(time);
  event.frames = frames;
  event.elapsed = std::move(elapsed);
  event.outputFolder = std::move(outputFolder);
  Run(EventNumber::JobComplete);
}

void EventSet::FrameComplete(std::string pool, std::string job, std::string fileName, std::int32_t frame,
                             std::string time, std::string elapsed, std::string outputFolder) {
  auto& event = Get<FrameCompleteEvent>(EventNumber::FrameComplete);
  event.pool = std::move(pool);
  event.job = std::move(job);
  event.fileName = std::move(fileName);
  event.frame = frame;
  event.time = std::move(time);
  event.elapsed = std::move(elapsed);
  event.outputFolder = std::move(outputFolder);
  Run(EventNumber::FrameComplete);
}

void EventSet::SlaveCrashed(SlaveFailureValues values) {
  // The three failure events share SlaveFailureEvent, so one cast serves each; only the
  // EventNumber chosen differs.
  Get<SlaveFailureEvent>(EventNumber::SlaveCrashed).values = std::move(values);
  Run(EventNumber::SlaveCrashed);
}

void EventSet::SlaveError(std::string slave, std::string description, std::string time) {
  auto& event = Get<SlaveErrorEvent>(EventNumber::SlaveError);
  event.slave = std::move(slave);
  event.description = std::move(description);
  event.time = std::move(time);
  Run(EventNumber::SlaveError);
}

void EventSet::SlaveBanned(SlaveFailureValues values) {
  Get<SlaveFailureEvent>(EventNumber::SlaveBanned).values = std::move(values);
  Run(EventNumber::SlaveBanned);
}

void EventSet::JobError(SlaveFailureValues values) {
  Get<SlaveFailureEvent>(EventNumber::JobError).values = std::move(values);
  Run(EventNumber::JobError);
}

void EventSet::Status(std::string slave) {
  Get<StatusEvent>(EventNumber::Status).slave = std::move(slave);
  Run(EventNumber::Status);
}

void EventSet::RemoteView(std::string slave, std::string address) {
  auto& event = Get<RemoteViewEvent>(EventNumber::RemoteView);
  event.slave = std::move(slave);
  event.address = std::move(address);
  Run(EventNumber::RemoteView);
}

}  // namespace tessary
