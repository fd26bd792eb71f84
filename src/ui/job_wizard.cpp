/*
 * Builds the four-page job wizard, keeps each page in step as it becomes active, and runs it
 * either for a new job or for changes to an existing one. The caller passes the runner, so the
 * sheet can be shown modally with RunModally or driven another way. A new job comes from the pool,
 * is edited in the wizard, and goes back to the pool only if the wizard is accepted. A
 * modification edits a copy, and the sheet reports whether the job must be rebuilt.
 */
#include "ui/job_wizard.h"

#include <QKeyEvent>

#include <memory>

#include "farm/job.h"
#include "farm/job_commands.h"
#include "farm/pool_doc.h"
#include "support/string_table.h"
#include "ui/job_wizard_pages.h"

namespace tessary {

CJobWizardSheet::CJobWizardSheet(Job& job, JobWizardContext& context, QWidget* parent)
    : QWizard(parent), job_(job), context_(context) {
  setWindowTitle(QString::fromStdString(Strings().Get(134)));
  setOption(QWizard::NoBackButtonOnStartPage);
  inputPage_ = new CInputPage(*this);
  validatePage_ = new CValidatePage(*this);
  outputPage_ = new COutputPage(*this);
  optionsPage_ = new COptionsPage(*this);
  setPage(kInputPage, inputPage_);
  setPage(kValidatePage, validatePage_);
  setPage(kOutputPage, outputPage_);
  setPage(kOptionsPage, optionsPage_);
  setStartId(kInputPage);
  // Each page's Activated runs every time that page is shown, not only the first time; the
  // validate page has no such hook.
  connect(this, &QWizard::currentIdChanged, this, [this](int id) { PageBecameActive(id); });
}

CJobWizardSheet::~CJobWizardSheet() = default;

void CJobWizardSheet::PageBecameActive(int id) {
  switch (id) {
    case kInputPage:
      inputPage_->Activated();
      break;
    case kOutputPage:
      outputPage_->Activated();
      break;
    case kOptionsPage:
      optionsPage_->Activated();
      break;
    default:
      break;
  }
}

void CJobWizardSheet::reject() {
  // Cancel and Escape are ignored while the input page is busy, so the wizard cannot close in the
  // middle of its work.
  if (InputPage().IsBusy()) return;
  QWizard::reject();
}

void CJobWizardSheet::keyPressEvent(QKeyEvent* event) {
  // Ctrl+Tab and Ctrl+Page Down go on, Ctrl+Page Up goes back, as the buttons would.
  if (event->modifiers() & Qt::ControlModifier) {
    QAbstractButton* next = button(QWizard::NextButton);
    QAbstractButton* previous = button(QWizard::BackButton);
    // The keys work like the buttons: if a button is hidden or disabled, the key is passed to the
    // base class instead.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_PageDown) && next->isVisible() &&
        next->isEnabled()) {
      QWizard::next();
      return;
    }
    if (event->key() == Qt::Key_PageUp && previous->isVisible() && previous->isEnabled()) {
      QWizard::back();
      return;
    }
  }
  QWizard::keyPressEvent(event);
}

CModifyJobWizardSheet::CModifyJobWizardSheet(Job& copy, const Job& sourceJob, JobWizardContext& context,
                                             QWidget* parent)
    : CJobWizardSheet(copy, context, parent), sourceJob_(sourceJob) {}

bool CModifyJobWizardSheet::FinishingCheck() {
  // If DecideRebuild gives no answer, finishing is called off and the wizard stays open. Otherwise
  // its answer is kept for Rebuild().
  const std::optional<bool> rebuild = DecideRebuild(sourceJob_, EditedJob(), Context().prompts);
  if (!rebuild) return false;
  rebuild_ = *rebuild;
  return true;
}

int RunModally(QWizard& wizard) { return wizard.exec(); }

bool RunNewJobWizard(QWidget* parent, CPoolDoc& pool, JobWizardContext& context, const WizardRunner& run) {
  // If the wizard is cancelled, the unique_ptr frees the job and the pool is left unchanged.
  std::unique_ptr<Job> job = pool.MakeJob();
  {
    // The sheet is scoped so it is destroyed before the job is changed and handed to the pool.
    CJobWizardSheet sheet(*job, context, parent);
    if (run(sheet) != QDialog::Accepted) return false;
  }
  // The scan of the project is the wizard's; the pool keeps only the job's definition.
  job->SetProjectTree(nullptr);
  pool.AddNewJob(std::move(job));
  return true;
}

namespace {

class QtModifyJobWizard final : public ModifyJobWizard {
 public:
  QtModifyJobWizard(QWidget* parent, JobWizardContext& context, const WizardRunner& run)
      : parent_(parent), context_(context), run_(run) {}

  std::optional<bool> Run(Job& copy, const Job& source) override {
    CModifyJobWizardSheet sheet(copy, source, context_, parent_);
    // A cancel returns nullopt. An accept returns the rebuild choice the sheet kept.
    if (run_(sheet) != QDialog::Accepted) return std::nullopt;
    copy.SetProjectTree(nullptr);
    return sheet.Rebuild();
  }

 private:
  QWidget* parent_;
  JobWizardContext& context_;
  // Held by reference, so the runner must outlive this object, as it does inside
  // RunModifyJobWizard.
  const WizardRunner& run_;
};

}  // namespace

bool RunModifyJobWizard(QWidget* parent, Job& job, JobWizardContext& context, const WizardRunner& run) {
  QtModifyJobWizard wizard(parent, context, run);
  return ModifyJob(job, wizard);
}

}  // namespace tessary
