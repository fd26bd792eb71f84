#pragma once
// Which commands of the job view's menus are offered for a selection of jobs and frames. Plain
// functions, so that the menus, the pool's "&Job" menu and the tests share one answer.

#include <span>
#include <vector>

#include "farm/frame.h"
#include "farm/frame_container.h"
#include "farm/job.h"
#include "farm/pool_doc.h"

namespace tessary {

// The selected items by kind; a frame list row counts as neither a job nor a frame.
struct JobViewSelection {
  std::vector<Job*> jobs{};
  std::vector<Frame*> frames{};
  std::vector<const FrameContainer*> lists{};

  bool Empty() const { return jobs.empty() && frames.empty() && lists.empty(); }
};

// The job menu and the pool's "&Job" menu.
struct JobMenuState {
  bool modify = false;        // exactly one job
  bool deleteItems = false;   // always
  bool disable = false;       // some selected job is enabled
  bool enable = false;        // some selected job is disabled
  bool addFrames = false;     // a job
  bool deleteFrames = false;  // a job
  bool resetFrames = false;   // some selected job has frames in progress or completed
  bool showErrors = false;    // exactly one selected job has errors
  bool clearErrors = false;   // some selected job has errors
  bool showBans = false;      // exactly one selected job has bans
  bool clearBans = false;     // some selected job has bans

  bool operator==(const JobMenuState&) const = default;
};
JobMenuState EnabledJobCommands(std::span<Job* const> jobs);

// The frame menu.
struct FrameMenuState {
  bool edit = false;          // some selected frame is completed
  bool reset = false;         // frames are selected
  bool deleteFrames = false;  // frames are selected

  bool operator==(const FrameMenuState&) const = default;
};
FrameMenuState EnabledFrameCommands(std::span<Frame* const> frames);

// Copy and cut take the selected jobs; paste needs jobs on the job clipboard.
struct ClipboardMenuState {
  bool copy = false;
  bool cut = false;
  bool paste = false;

  bool operator==(const ClipboardMenuState&) const = default;
};
ClipboardMenuState EnabledClipboardCommands(const JobViewSelection& selection, bool clipboardHasJobs);

// Whether the job or frame menu command `commandId` is offered for `selection`; false for ids of
// neither menu.
bool IsItemCommandEnabled(int commandId, const JobViewSelection& selection);

// --- The context menus as the view shows them ----------------------------------------------

// Pool commands of the pool's context menu.
inline constexpr int kCommandNewJob = 32772;
inline constexpr int kCommandAutoJoin = 32835;
// "&Options" of the pool's context menu has no command id of its own here: the view reports it
// apart.
inline constexpr int kCommandPoolOptions = -1;

// The Edit menu's commands on the job view: the job clipboard and the view's own delete.
inline constexpr int kCommandEditClear = 57632;
inline constexpr int kCommandEditCopy = 57634;
inline constexpr int kCommandEditCut = 57635;
inline constexpr int kCommandEditPaste = 57637;

struct MenuEntry {
  int commandId;
  const char* text;
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
  bool isDefault = false;  // drawn bold; what a double click runs

  bool operator==(const MenuEntry&) const = default;
};

// The job menu for `selection`, the command of a double click first and marked default.
std::vector<MenuEntry> JobMenuEntries(const JobViewSelection& selection);
// The frame menu for `selection`.
std::vector<MenuEntry> FrameMenuEntries(const JobViewSelection& selection);
// The completed list's "Sort" entries, the current key checked.
std::vector<MenuEntry> SortMenuEntries(const FrameCompleteContainer& completed);
// The pool's menu: "New Job", "&Auto Join" checked while it is on, "&Options".
std::vector<MenuEntry> PoolMenuEntries(const CPoolDoc& pool);

}  // namespace tessary
