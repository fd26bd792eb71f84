#pragma once
// Commands of the job view that act on several jobs or frames at once, and the modify-job flow.

#include <optional>
#include <span>

#include "farm/job.h"
#include "support/prompts.h"

namespace tessary {

// The modify-job wizard, run on a copy of a job.
class ModifyJobWizard {
 public:
  virtual ~ModifyJobWizard() = default;
  // Lets the user edit `copy`, a copy of `source`. Its Finish asks DecideRebuild(source, copy, ...)
  // and stays open while that answers none. Answers the rebuild decision, or none when the user
  // cancelled.
  virtual std::optional<bool> Run(Job& copy, const Job& source) = 0;
};

// Whether two output settings make different frames: the frame rate, range type, custom range,
// start, end or step differ.
bool FrameRangeDiffers(const NewOutputSettings& a, const NewOutputSettings& b);

// The modify-job wizard's decision on Finish, comparing the edited copy with the job: whether the
// job's frames are built again. None keeps the wizard open (the user cancelled a question).
// Without frames in progress or completed the frames are rebuilt exactly when the range changed;
// otherwise the user is asked (message 207 when the range changed, then message 206).
std::optional<bool> DecideRebuild(const Job& job, const Job& edited, Prompts& prompts);

// Runs the wizard on a copy of `job`; when it finishes, the pool is marked modified, the job takes
// over the copy (its project is reloaded by every slave), and then either its frames are rebuilt
// or its frames in progress are rendered again. False when the wizard was cancelled.
bool ModifyJob(Job& job, ModifyJobWizard& wizard);

// "Disable" and "Enable" on the selected jobs: one question about frames in progress serves all.
void SetJobsDisabled(std::span<Job* const> jobs, bool disabled);

// "Add Frames..." and "Delete Frames...": asks for range text, then for each job makes the range
// custom, reads the text into it in the "Time Units" format `timeFormat`, adds or deletes the
// frames it names and rewrites the range from the frames the job has. False when cancelled.
bool ApplyTypedRangeText(std::span<Job* const> jobs, bool add, Prompts& prompts, int timeFormat);

// "Reset" on the selected frames (Job::Rerender); their pools are marked modified.
void RerenderFrames(std::span<Frame* const> frames);

// "Delete" on the selected frames: each is destroyed (a slave rendering it is told to stop), then
// each touched job rewrites its range from its frames once; their pools are marked modified.
void DeleteFrames(std::span<Frame* const> frames);

}  // namespace tessary
