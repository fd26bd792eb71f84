#pragma once
// The job wizard: four pages that define a job (its file, choreography and camera, a check of the
// files the project refers to, the output settings and the render settings). CJobWizardSheet
// edits a new job; CModifyJobWizardSheet edits a copy of a job and decides on Finish whether the
// job's frames are built again. The main window calls RunNewJobWizard and RunModifyJobWizard.

#include <QWizard>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "jobdef/project_validation.h"

namespace tessary {

class CInputPage;
class CValidatePage;
class COutputPage;
class COptionsPage;
class CPoolDoc;
class Job;
class Options;
class PresetLibrary;
class Prompts;
class Registry;

// What the wizard reaches outside the job it edits.
struct JobWizardContext {
  Registry& registry;
  Prompts& prompts;
  PresetLibrary& presets;
  // The application's frame rate: a project's frame rate sets it, and so does the output page.
  int& frameRate;
  // The "Time Units" in which the settings editors show times; none shows frames.
  const Options* options = nullptr;
};

class CJobWizardSheet : public QWizard {
 public:
  enum PageId { kInputPage = 0, kValidatePage = 1, kOutputPage = 2, kOptionsPage = 3 };

  // Edits `job`, which is in no pool's list while the wizard runs.
  CJobWizardSheet(Job& job, JobWizardContext& context, QWidget* parent = nullptr);
  ~CJobWizardSheet() override;

  Job& EditedJob() const { return job_; }
  JobWizardContext& Context() const { return context_; }
  // Creating a job or modifying one.
  virtual bool IsModifying() const { return false; }
  // Runs when Finish is pressed, after the options page took its settings; false keeps the
  // wizard open.
  virtual bool FinishingCheck() { return true; }

  // The last validation of the project's files.
  std::vector<MissingFile> missingFiles;
  std::vector<std::string> visitedFiles;

  CInputPage& InputPage() const { return *inputPage_; }
  CValidatePage& ValidatePage() const { return *validatePage_; }
  COutputPage& OutputPage() const { return *outputPage_; }
  COptionsPage& OptionsPage() const { return *optionsPage_; }

 public:
  // Cancel, Escape and the close box wait while a project is read or validated: the reading runs
  // on its own thread, which cannot be stopped part-way, and the server goes on meanwhile.
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PageBecameActive(int id);

  Job& job_;
  JobWizardContext& context_;
  CInputPage* inputPage_;
  CValidatePage* validatePage_;
  COutputPage* outputPage_;
  COptionsPage* optionsPage_;
};

class CModifyJobWizardSheet final : public CJobWizardSheet {
 public:
  // `copy` is a copy of `sourceJob`; the wizard edits the copy.
  CModifyJobWizardSheet(Job& copy, const Job& sourceJob, JobWizardContext& context,
                        QWidget* parent = nullptr);

  bool IsModifying() const override { return true; }
  // Compares the copy with the source job: may ask whether frames are rendered again; a cancelled
  // question keeps the wizard open.
  bool FinishingCheck() override;
  // The decision of the last successful FinishingCheck.
  bool Rebuild() const { return rebuild_; }

 private:
  const Job& sourceJob_;
  bool rebuild_ = false;
};

// Shows a wizard until it closes and answers its QDialog result. The main window runs it modally;
// tests drive it themselves.
using WizardRunner = std::function<int(QWizard&)>;
int RunModally(QWizard& wizard);

// "New Job": the wizard on a new job of `pool`; on Finish the pool takes the job and builds its
// frames. A cancelled wizard changes nothing. Answers whether a job was added.
bool RunNewJobWizard(QWidget* parent, CPoolDoc& pool, JobWizardContext& context,
                     const WizardRunner& run = RunModally);
// "Modify": the wizard on a copy of `job`; on Finish the job takes over the copy and its frames
// are built again or its frames in progress rendered again. Answers whether the job changed.
bool RunModifyJobWizard(QWidget* parent, Job& job, JobWizardContext& context,
                        const WizardRunner& run = RunModally);

}  // namespace tessary
