#include "ui/job_menu_rules.h"

#include <algorithm>

#include "farm/tree_items.h"
#include "records/record_dialogs.h"

namespace tessary {

JobMenuState EnabledJobCommands(std::span<Job* const> jobs) {
  JobMenuState state;
  state.modify = jobs.size() == 1;
  state.deleteItems = true;
  state.disable = std::ranges::any_of(jobs, [](const Job* job) { return !job->IsDisabled(); });
  state.enable = std::ranges::any_of(jobs, [](const Job* job) { return job->IsDisabled(); });
  state.addFrames = !jobs.empty();
  state.deleteFrames = !jobs.empty();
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
  state.edit = std::ranges::any_of(
      frames, [](const Frame* frame) { return frame->List() == FrameListKind::Completed; });
  state.reset = !frames.empty();
  state.deleteFrames = !frames.empty();
  return state;
}

ClipboardMenuState EnabledClipboardCommands(const JobViewSelection& selection, bool clipboardHasJobs) {
  return {.copy = !selection.jobs.empty(), .cut = !selection.jobs.empty(), .paste = clipboardHasJobs};
}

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

}  // namespace tessary
