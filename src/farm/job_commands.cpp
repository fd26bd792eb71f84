/*
 * Carries out the job view's commands on selected jobs and frames, and the modify-job flow. The
 * frame commands first reduce the selection to distinct non-null frames with Distinct, and gather
 * each touched job once with AddOnce. They then act on each frame and end with MarkPoolsModified,
 * so each affected pool is flagged once. ModifyJob lets the wizard edit a copy, and the wizard
 * consults DecideRebuild on Finish; the live job changes only after the wizard answers.
 * ApplyTypedRangeText asks for the text once and applies it to every job.
 */
#include "farm/job_commands.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "support/string_table.h"
#include "support/time_text.h"

namespace tessary {

namespace {

// The frames once each, in their first order: a selection may name a frame twice.
std::vector<Frame*> Distinct(std::span<Frame* const> frames) {
  std::vector<Frame*> distinct;
  std::unordered_set<const Frame*> seen;
  for (Frame* frame : frames) {
    // Null entries are skipped, and insert(...).second is false for a frame already seen, so {A,
    // B, A} gives {A, B}.
    if (frame != nullptr && seen.insert(frame).second) distinct.push_back(frame);
  }
  return distinct;
}

void AddOnce(std::vector<Job*>& jobs, Job* job) {
  if (std::find(jobs.begin(), jobs.end(), job) == jobs.end()) jobs.push_back(job);
}

void MarkPoolsModified(const std::vector<Job*>& jobs) {
  std::vector<JobPool*> pools;
  for (Job* job : jobs) {
    // Jobs without a pool are skipped, and a pool shared by several jobs is collected once.
    if (job->Pool() != nullptr && std::find(pools.begin(), pools.end(), job->Pool()) == pools.end()) {
      pools.push_back(job->Pool());
    }
  }
  for (JobPool* pool : pools) pool->SetModified();
}

}  // namespace

bool FrameRangeDiffers(const NewOutputSettings& a, const NewOutputSettings& b) {
  return a.Fps() != b.Fps() || a.RangeType() != b.RangeType() ||
         !(a.CustomRangeValue() == b.CustomRangeValue()) || a.Start() != b.Start() || a.End() != b.End() ||
         a.Step() != b.Step();
}

std::optional<bool> DecideRebuild(const Job& job, const Job& edited, Prompts& prompts) {
  const bool rangeChanged = FrameRangeDiffers(job.OutputSettings(), edited.OutputSettings());
  // With nothing started there is no question: an unchanged range keeps the frames, and a changed
  // one rebuilds them.
  if (!job.HasStartedFrames()) return rangeChanged;
  if (rangeChanged) {
    // Yes rebuilds at once, Cancel answers none so the wizard stays open, and No falls through to
    // the general question below.
    const int answer = prompts.MessageRequest(Strings().Get(207), kRequestYesNoCancel, kAnswerYes);
    if (answer == kAnswerYes) return true;
    if (answer == kAnswerCancel) return std::nullopt;
  }
  // This question is always reached when frames have started and the range question did not settle
  // it; No is its default.
  const int answer = prompts.MessageRequest(Strings().Get(206), kRequestYesNoCancelNoDefault, kAnswerNo);
  if (answer == kAnswerYes) return true;
  if (answer == kAnswerCancel) return std::nullopt;
  return false;
}

bool ModifyJob(Job& job, ModifyJobWizard& wizard) {
  // The wizard edits a copy, so a cancelled run leaves the job as it was.
  Job copy(job);
  const std::optional<bool> rebuild = wizard.Run(copy, job);
  if (!rebuild) return false;
  if (job.Pool() != nullptr) job.Pool()->SetModified();
  job.CopyFrom(copy);
  if (*rebuild) {
    job.RebuildFrames();
  } else {
    // The pointers are gathered before any Rerender call, so the walk over InProgress ends before
    // the job's frames are touched.
    std::vector<Frame*> rendering;
    for (Frame& frame : job.InProgress()) rendering.push_back(&frame);
    for (Frame* frame : rendering) job.Rerender(*frame);
  }
  return true;
}

void SetJobsDisabled(std::span<Job* const> jobs, bool disabled) {
  // This is shared across the loop: the first job that needs an answer fills it in, and later jobs
  // reuse it.
  std::optional<DisableJobChoice> answer;
  for (Job* job : jobs) {
    if (job != nullptr) job->SetDisabled(disabled, answer);
  }
}

bool ApplyTypedRangeText(std::span<Job* const> jobs, bool add, Prompts& prompts, int timeFormat) {
  const std::optional<std::string> text =
      prompts.StringRequest(Strings().Get(192), Strings().Get(add ? 191 : 193), "");
  if (!text) return false;
  for (Job* job : jobs) {
    if (job == nullptr) continue;
    NewOutputSettings& output = job->OutputSettings();
    output.SetRangeType(FrameRangeType::CustomRange);
    CustomRange typed;
    // The text is read per job with that job's own frame rate, so the same time text can name
    // different frames in two jobs. It is then rewritten in frame units for ApplyRangeText.
    typed.Set(*text, output.Fps(), timeFormat);
    const std::string inFrames = typed.ToString(output.Fps(), kTimeUnitsFrames, 0);
    output.SetCustomRangeValue(std::move(typed));
    job->ApplyRangeText(inFrames, add);
    job->UpdateRangeFromFrames();
  }
  return true;
}

void RerenderFrames(std::span<Frame* const> frames) {
  std::vector<Job*> touched;
  for (Frame* frame : Distinct(frames)) {
    Job& job = frame->GetJob();
    AddOnce(touched, &job);
    job.Rerender(*frame);
  }
  MarkPoolsModified(touched);
}

void DeleteFrames(std::span<Frame* const> frames) {
  std::vector<Job*> touched;
  for (Frame* frame : Distinct(frames)) {
    Job& job = frame->GetJob();
    AddOnce(touched, &job);
    job.DestroyFrame(*frame);
  }
  // Ranges are rewritten once per job, after all of its selected frames are gone, not once per
  // frame.
  for (Job* job : touched) job->UpdateRangeFromFrames();
  MarkPoolsModified(touched);
}

}  // namespace tessary
