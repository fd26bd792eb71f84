/*
 * Decides which job, frame, clipboard, sort and pool commands are enabled and builds the
 * context-menu entries from those decisions. EnabledJobCommands and EnabledFrameCommands derive
 * the states from the selection. IsItemCommandEnabled and the menu builders read those same
 * states, so a job or frame entry's enabled mark matches the command check. Error and ban commands
 * come from EnabledJobRecordCommands.
 */
#include "ui/job_menu_rules.h"

#include <algorithm>

#include "farm/tree_items.h"
#include "records/record_dialogs.h"

namespace tessary {

JobMenuState EnabledJobCommands(std::span<Job* const> jobs) {
  JobMenuState state;
  // Modify needs exactly one job; an empty selection leaves it off.
  state.modify = jobs.size() == 1;
  // Delete is on whatever the selection, even when it is empty.
  state.deleteItems = true;
  // With a mix of disabled and enabled jobs both Disable and Enable are on. With no jobs both are
  // off, since any_of over an empty range is false.
  state.disable = std::ranges::any_of(jobs, [](const Job* job) { return !job->IsDisabled(); });
  state.enable = std::ranges::any_of(jobs, [](const Job* job) { return job->IsDisabled(); });
  state.addFrames = !jobs.empty();
  state.deleteFrames = !jobs.empty();
  // Reset Frames needs at least one selected job with a started frame.
  state.resetFrames = std::ranges::any_of(jobs, [](const Job* job) { return job->HasStartedFrames(); });
  const JobRecordCommands records = EnabledJobRecordCommands(jobs);
  state.showErrors = records.showErrors;
  state.clearErrors = records.clearAllErrors;
  state.showBans = records.showBannedSlaves;
  state.clearBans = records.clearBannedSlaves;
  return state;
}

FrameMenuState EnabledFrameCommands(std::span<Frame* const> frames) {
  FrameMenuState state;
  // Edit needs at least one selected frame from the completed list; reset and delete need only a
  // non-empty selection.
  state.edit = std::ranges::any_of(
      frames, [](const Frame* frame) { return frame->List() == FrameListKind::Completed; });
  state.reset = !frames.empty();
  state.deleteFrames = !frames.empty();
  return state;
}

ClipboardMenuState EnabledClipboardCommands(const JobViewSelection& selection, bool clipboardHasJobs) {
  // Copy and cut depend only on selected jobs, never on selected frames; paste depends only on the
  // clipboard.
  return {.copy = !selection.jobs.empty(), .cut = !selection.jobs.empty(), .paste = clipboardHasJobs};
}

// Both states are computed on every call. Any id not listed, such as the sort, clipboard or pool
// commands, answers false.
bool IsItemCommandEnabled(int commandId, const JobViewSelection& selection) {
  const JobMenuState jobs = EnabledJobCommands(selection.jobs);
  const FrameMenuState frames = EnabledFrameCommands(selection.frames);
  switch (commandId) {
    case kCommandModifyJob:
      return jobs.modify;
    case kCommandDeleteJob:
      return jobs.deleteItems;
    case kCommandDisableJob:
      return jobs.disable;
    case kCommandEnableJob:
      return jobs.enable;
    case kCommandAddFrames:
      return jobs.addFrames;
    case kCommandDeleteFrames:
      return jobs.deleteFrames;
    case kCommandResetFrames:
      return jobs.resetFrames;
    case kCommandShowErrors:
      return jobs.showErrors;
    case kCommandClearErrors:
      return jobs.clearErrors;
    case kCommandShowBans:
      return jobs.showBans;
    case kCommandClearBans:
      return jobs.clearBans;
    case kCommandEditFrame:
      return frames.edit;
    case kCommandResetFrame:
      return frames.reset;
    case kCommandDeleteFrame:
      return frames.deleteFrames;
    default:
      return false;
  }
}

std::vector<MenuEntry> JobMenuEntries(const JobViewSelection& selection) {
  const JobMenuState state = EnabledJobCommands(selection.jobs);
  // Modify is the default entry. Each entry's enabled mark is the one IsItemCommandEnabled answers
  // for its id.
  return {
      {.commandId = kCommandModifyJob, .text = "Modify", .enabled = state.modify, .isDefault = true},
      {.commandId = kCommandDeleteJob, .text = "&Delete", .enabled = state.deleteItems},
      {.commandId = kCommandDisableJob, .text = "Disable", .enabled = state.disable},
      {.commandId = kCommandEnableJob, .text = "Enable", .enabled = state.enable},
      {.commandId = kCommandAddFrames, .text = "Add Frames...", .enabled = state.addFrames},
      {.commandId = kCommandDeleteFrames, .text = "Delete Frames...", .enabled = state.deleteFrames},
      {.commandId = kCommandResetFrames, .text = "Reset Frames", .enabled = state.resetFrames},
      {.commandId = kCommandShowErrors, .text = "Show Errors...", .enabled = state.showErrors},
      {.commandId = kCommandClearErrors, .text = "Clear All Errors", .enabled = state.clearErrors},
      {.commandId = kCommandShowBans, .text = "Show Banned Slaves...", .enabled = state.showBans},
      {.commandId = kCommandClearBans, .text = "Clear Banned Slaves", .enabled = state.clearBans},
  };
}

std::vector<MenuEntry> FrameMenuEntries(const JobViewSelection& selection) {
  const FrameMenuState state = EnabledFrameCommands(selection.frames);
  // Edit is the default entry, enabled only when a completed frame is selected.
  return {
      {.commandId = kCommandEditFrame, .text = "Edit", .enabled = state.edit, .isDefault = true},
      {.commandId = kCommandResetFrame, .text = "Reset", .enabled = state.reset},
      {.commandId = kCommandDeleteFrame, .text = "&Delete", .enabled = state.deleteFrames},
  };
}

std::vector<MenuEntry> SortMenuEntries(const FrameCompleteContainer& completed) {
  // One entry is checked when the container's checked command is one of the four sort ids, and
  // none otherwise.
  const int checked = completed.CheckedSortCommand();
  std::vector<MenuEntry> entries{
      {.commandId = kCommandSortByNumber, .text = "Frame Number"},
      {.commandId = kCommandSortByRenderedOrder, .text = "Rendered Order"},
      {.commandId = kCommandSortBySlaveName, .text = "Slave Name"},
      {.commandId = kCommandSortByRenderedTime, .text = "Rendered Time"},
  };
  for (MenuEntry& entry : entries) {
    entry.checkable = true;
    entry.checked = entry.commandId == checked;
  }
  return entries;
}

std::vector<MenuEntry> PoolMenuEntries(const CPoolDoc& pool) {
  // Only Auto Join is checkable, its check mark taken from the pool's current setting.
  return {
      {.commandId = kCommandNewJob, .text = "New Job"},
      {.commandId = kCommandAutoJoin, .text = "&Auto Join", .checkable = true, .checked = pool.AutoJoin()},
      {.commandId = kCommandPoolOptions, .text = "&Options"},
  };
}

}  // namespace tessary
