// The input page and the errors page of the job wizard.
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include <exception>
#include <string>
#include <utility>

#include "farm/job.h"
#include "jobdef/project_scan.h"
#include "support/prompts.h"
#include "support/registry.h"
#include "support/string_table.h"
#include "support/strings.h"
#include "ui/job_wizard.h"
#include "ui/job_wizard_pages.h"

namespace tessary {

namespace {

// Converts using the view's own length, so the text need not end in a null character and may
// contain one.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Questions a scan asks on the worker thread, kept to be asked on the window's thread afterwards.
class CollectedQuestions final : public UnattendedPrompts {
 public:
  // One question as the scan asked it: its text, its kind flags and the answer it had preselected.
  struct Question {
    std::string text;
    int kind;
    int preselected;
  };
  std::vector<Question> questions;

  // Answers with the preselected choice at once, so the worker thread never waits on a dialog; the
  // page shows the recorded questions later, but the scan has already gone on with these answers.
  int MessageRequest(std::string_view text, int kind, int preselected) override {
    questions.push_back({std::string(text), kind, preselected});
    return preselected;
  }
};

// Shown paths are cut by GetAbbreviated to this many characters; the project path label keeps the
// full path in its tooltip.
constexpr std::size_t kShownPathChars = 60;

}  // namespace

void OpeningComboBox::showPopup() {
  // An empty beforeOpening lets the list open like a plain combo box; one that answers false keeps
  // it closed for now.
  if (beforeOpening && !beforeOpening()) return;
  QComboBox::showPopup();
}

// --- Input page ------------------------------------------------------------------------------------

CInputPage::CInputPage(CJobWizardSheet& sheet)
    : sheet_(sheet), job_(sheet.EditedJob()), context_(sheet.Context()) {
  setTitle(QStringLiteral("Job Wizard : (Input)"));

  auto* nameLabel = new QLabel(QStringLiteral("&Enter a name for your Job."), this);
  nameBox_ = new QLineEdit(this);
  nameLabel->setBuddy(nameBox_);
  projectPath_ = new QLabel(this);
  projectPath_->setFrameShape(QFrame::StyledPanel);
  projectPath_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  browseButton_ = new QPushButton(QStringLiteral("Browse..."), this);
  choreographyLabel_ = new QLabel(QStringLiteral("Select a &Choreography:"), this);
  choreographyBox_ = new OpeningComboBox(this);
  choreographyLabel_->setBuddy(choreographyBox_);
  cameraLabel_ = new QLabel(QStringLiteral("Select a C&amera:"), this);
  cameraBox_ = new OpeningComboBox(this);
  cameraLabel_->setBuddy(cameraBox_);
  validateBox_ = new QCheckBox(QStringLiteral("Validate Project"), this);
  systemMessageLabel_ = new QLabel(QStringLiteral("&System Message"), this);
  systemMessage_ = new QLineEdit(this);
  systemMessageLabel_->setBuddy(systemMessage_);
  statusCaption_ = new QLabel(this);
  statusFile_ = new QLabel(this);
  progressBar_ = new QProgressBar(this);

  auto* layout = new QGridLayout(this);
  layout->addWidget(nameLabel, 0, 0, 1, 2);
  layout->addWidget(nameBox_, 1, 0, 1, 2);
  layout->addWidget(projectPath_, 2, 0);
  layout->addWidget(browseButton_, 2, 1);
  layout->addWidget(choreographyLabel_, 3, 0, 1, 2);
  layout->addWidget(choreographyBox_, 4, 0, 1, 2);
  layout->addWidget(cameraLabel_, 5, 0, 1, 2);
  layout->addWidget(cameraBox_, 6, 0, 1, 2);
  layout->addWidget(validateBox_, 7, 0, 1, 2);
  layout->addWidget(systemMessageLabel_, 8, 0, 1, 2);
  layout->addWidget(systemMessage_, 9, 0, 1, 2);
  layout->addWidget(statusCaption_, 10, 0, 1, 2);
  layout->addWidget(statusFile_, 11, 0, 1, 2);
  layout->addWidget(progressBar_, 12, 0, 1, 2);
  layout->setRowStretch(13, 1);
  // The status widgets stay hidden until ShowStatus, which is called only when work starts on the
  // worker thread.
  HideStatus();

  // The name decides whether Next is allowed, so each edit asks isComplete again.
  connect(nameBox_, &QLineEdit::textChanged, this, [this] { emit completeChanged(); });
  connect(browseButton_, &QPushButton::clicked, this, [this] { Browse(); });
  connect(choreographyBox_, &QComboBox::currentIndexChanged, this,
          [this](int index) { ChoreographyChosen(index); });
  connect(cameraBox_, &QComboBox::currentIndexChanged, this, [this](int index) { CameraChosen(index); });
  // The lambda passes whether the job already names a choreography; only then may opening the list
  // wait for the file to be read.
  choreographyBox_->beforeOpening = [this] {
    return BeforeListOpens(*choreographyBox_, !job_.Choreography().empty());
  };
  cameraBox_->beforeOpening = [this] { return BeforeListOpens(*cameraBox_, !job_.CameraName().empty()); };

  // Opening the page: a job that names a choreography already (modifying) shows its stored names
  // without reading its file, and keeps its own settings.
  if (!job_.Choreography().empty()) {
    projectPath_->setText(Q(GetAbbreviated(job_.ProjectPath(), kShownPathChars)));
    projectPath_->setToolTip(Q(job_.ProjectPath()));
    nameBox_->setText(Q(job_.Name()));
    systemMessage_->setText(Q(job_.SystemMessage()));
    // False keeps the camera shown when the lists are filled from overwriting the modified job's
    // stored render and output settings.
    applyCamera_ = false;
  } else {
    // A new job takes the settings of the camera the lists show.
    applyCamera_ = true;
  }
  // The lists are built from whatever tree the job holds, which may be none; then they show only
  // the job's stored names.
  FillChoreographies();
}

CInputPage::~CInputPage() {
  // The wizard refuses to close while a file is read; should its window go all the same (its
  // parent closing), the reading is waited for and its result dropped.
  if (worker_.joinable()) worker_.join();
  // SetBusy(true) pushed a wait cursor; without this the application would keep it after the page
  // is gone.
  if (busy_) QApplication::restoreOverrideCursor();
}

void CInputPage::initializePage() { Activated(); }

void CInputPage::Activated() {
  // Validation is offered for a new job and left off when modifying; each visit to the page sets
  // the box again.
  validateBox_->setChecked(!sheet_.IsModifying());
  // Forgets a finished validation, so the next press of Next validates again.
  validationDone_ = false;
  emit completeChanged();
}

bool CInputPage::isComplete() const {
  // While the worker runs Next stays disabled, whatever the fields hold.
  return !busy_ && InputPageCanGoOn(nameBox_->text().toStdString(), choreographies_, cameras_);
}

void CInputPage::SetBusy(bool busy) {
  busy_ = busy;
  // The inputs are disabled during work, so nothing on the page changes the job while the worker
  // reads its file.
  for (QWidget* control : std::initializer_list<QWidget*>{nameBox_, browseButton_, choreographyBox_,
                                                          cameraBox_, validateBox_, systemMessage_}) {
    control->setEnabled(!busy);
  }
  // Cancel is disabled as well; the sheet's reject waits for the worker in any case.
  if (QAbstractButton* cancel = sheet_.button(QWizard::CancelButton)) cancel->setEnabled(!busy);
  if (busy) {
    // Override cursors stack, so each SetBusy(true) needs exactly one SetBusy(false);
    // RunOnWorker's queued closure supplies it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
    // The lists are enabled only when they have entries.
    choreographyBox_->setEnabled(choreographies_.Enabled());
    choreographyLabel_->setEnabled(choreographies_.Enabled());
    cameraBox_->setEnabled(cameras_.Enabled());
    cameraLabel_->setEnabled(cameras_.Enabled());
  }
  emit completeChanged();
}

void CInputPage::ShowStatus(const std::string& caption) {
  statusCaption_->setText(Q(caption));
  statusFile_->clear();
  progressBar_->setRange(0, 0);  // a moving bar: how many files follow is not known ahead
  statusCaption_->show();
  statusFile_->show();
  progressBar_->show();
}

void CInputPage::HideStatus() {
  statusCaption_->clear();
  statusFile_->clear();
  statusCaption_->hide();
  statusFile_->hide();
  progressBar_->hide();
}

void CInputPage::ShowFile(const std::string& path) {
  statusFile_->setText(Q(GetAbbreviated(path, kShownPathChars)));
}

// The worker returns a closure that is queued back to the page's thread, so changes to widgets and
// to the job happen only there.
void CInputPage::RunOnWorker(std::function<std::function<void()>()> work) {
  SetBusy(true);
  // worker_ becomes joinable here, which IsBusy reports; callers are kept out meanwhile by busy_
  // checks and disabled controls, since assigning to a joinable std::thread terminates the
  // program.
  worker_ = std::thread([this, work = std::move(work)] {
    // Made before the work, while there is memory for them.
    auto done = std::make_shared<std::function<void()>>();
    auto failure = std::make_shared<std::string>();
    bool failed = false;
    // Out of memory on a huge file, say: the page says so and stays where it was, rather than the
    // whole server ending on an exception no one catches on this thread.
    try {
      *done = work();
    } catch (const std::exception& error) {
      failed = true;
      // Copying the message can itself throw; that exception is dropped and the failure is
      // reported with an empty reason.
      try {
        *failure = error.what();
      } catch (...) {
      }
    } catch (...) {
      failed = true;
    }
    // Queued to the page's thread: it ends the busy state, then runs either the returned closure
    // or the failure report.
    QMetaObject::invokeMethod(
        this,
        [this, done, failure, failed] {
          // The worker's lambda ends right after this call is posted, so the join waits at most
          // that long and leaves IsBusy false.
          worker_.join();
          SetBusy(false);
          if (failed) {
            ReportFailure(*failure);
          } else {
            (*done)();
          }
        },
        Qt::QueuedConnection);
  });
}

void CInputPage::ReportFailure(const std::string& reason) {
  HideStatus();
  // StartValidating hid the system message; a failure shows it again.
  systemMessageLabel_->show();
  systemMessage_->show();
  // String 7266 formatted with the exception's text, offered with an OK button only.
  context_.prompts.MessageRequest(Strings().Format(7266, reason), kRequestOk | kRequestErrorIcon, kAnswerYes);
}

void CInputPage::StartLoading(std::function<void()> then) {
  ShowStatus(Strings().Get(219));
  // Copied here so the worker never reads the job or the context while the page may use them.
  const std::string path = job_.ProjectPath();
  const int frameRate = context_.frameRate;
  RunOnWorker([this, path, frameRate, then = std::move(then)]() -> std::function<void()> {
    // Shared so the result closure, run later on this thread, still owns the questions after the
    // worker's lambda has returned.
    auto questions = std::make_shared<CollectedQuestions>();
    ScanEnvironment environment;
    environment.prompts = questions.get();
    environment.frameRate = frameRate;
    // Each file the scan opens is shown by name through a queued call to this thread.
    environment.onLoadingFile = [this](const std::string& file) {
      QMetaObject::invokeMethod(
          this, [this, file] { ShowFile(file); }, Qt::QueuedConnection);
    };
    // Held in a shared_ptr because std::function needs a copyable closure and a unique_ptr is
    // move-only.
    auto tree = std::make_shared<std::unique_ptr<NetProject>>(LoadProjectTree(path, environment));
    // The scan may change the frame rate from the project; the context gets the new value only on
    // the window's thread.
    const int readFrameRate = environment.frameRate;
    return [this, questions, tree, readFrameRate, then] {
      HideStatus();
      // Questions are shown in the order asked; their answers are ignored because the scan already
      // used the preselected ones.
      for (const CollectedQuestions::Question& question : questions->questions)
        context_.prompts.MessageRequest(question.text, question.kind, question.preselected);
      context_.frameRate = readFrameRate;
      // A file that cannot be read leaves no tree: the lists show the job's stored names.
      job_.SetProjectTree(std::move(*tree));
      // Runs after the tree is in place, so it can fill the lists from it.
      then();
    };
  });
}

void CInputPage::Browse() {
  // The dialog expects extension "prj" and starts at the job's current path.
  FileRequest request{Strings().Get(135), Strings().Get(131), "prj", job_.ProjectPath()};
  const std::optional<std::string> chosen = context_.prompts.OpenRequest(request);
  // A cancelled dialog leaves the job and the page as they were.
  if (!chosen) return;
  // The old path goes to JobNameAfterBrowse together with the new one to decide the job's name.
  const std::string previous = job_.ProjectPath();
  const std::string path = GetUNCFileName(*chosen);
  job_.SetProjectPath(path);
  projectPath_->setText(Q(GetAbbreviated(path, kShownPathChars)));
  projectPath_->setToolTip(Q(path));
  // A newly chosen file may set the job's settings from its camera, also for a modified job.
  applyCamera_ = true;
  nameBox_->setText(Q(JobNameAfterBrowse(nameBox_->text().toStdString(), previous, path)));
  StartLoading([this, path] {
    // After loading, ChoreographyAfterBrowse adjusts the stored choreography to the new path, then
    // both lists are rebuilt.
    std::string choreography = job_.Choreography();
    ChoreographyAfterBrowse(choreography, path);
    job_.SetChoreography(choreography);
    FillChoreographies();
  });
}

bool CInputPage::BeforeListOpens(OpeningComboBox& list, bool jobNamesIt) {
  // No list opens while a worker runs.
  if (busy_) return false;
  // Opens at once when the tree is read, the job names nothing in this list, or there is no file;
  // only a stored name with an unread file goes on to load.
  if (job_.ProjectTree() != nullptr || !jobNamesIt || job_.ProjectPath().empty()) return true;
  StartLoading([this, &list] {
    // Filling after this load keeps the modified job's own settings instead of taking the
    // camera's.
    applyCamera_ = false;
    FillChoreographies();
    // Reopens only if the reading produced a tree and the box is still shown; a failed read leaves
    // the stored names and the list closed.
    if (job_.ProjectTree() != nullptr && list.isVisible()) list.showPopup();
  });
  return false;
}

void CInputPage::FillChoreographies() {
  choreographies_ = ChoreographyEntries(job_.ProjectTree(), job_.Choreography(), job_.ProjectPath());
  // filling_ makes ChoreographyChosen ignore the index changes that clear, addItem and
  // setCurrentIndex fire.
  filling_ = true;
  choreographyBox_->clear();
  for (const WizardListEntry& entry : choreographies_.entries) choreographyBox_->addItem(Q(entry.text));
  choreographyBox_->setCurrentIndex(choreographies_.shown);
  filling_ = false;
  // Stays disabled while busy even when it has entries; SetBusy(false) enables it afterwards.
  choreographyBox_->setEnabled(choreographies_.Enabled() && !busy_);
  choreographyLabel_->setEnabled(choreographies_.Enabled());
  // The cameras belong to the shown choreography, so they are rebuilt after every change of it.
  FillCameras();
}

void CInputPage::FillCameras() {
  const WizardListEntry* choreography = choreographies_.Shown();
  // With no choreography shown, CameraEntries gets a null node.
  cameras_ = CameraEntries(choreography != nullptr ? choreography->node : nullptr, job_.CameraName());
  filling_ = true;
  cameraBox_->clear();
  for (const WizardListEntry& entry : cameras_.entries) cameraBox_->addItem(Q(entry.text));
  cameraBox_->setCurrentIndex(cameras_.shown);
  filling_ = false;
  cameraBox_->setEnabled(cameras_.Enabled() && !busy_);
  cameraLabel_->setEnabled(cameras_.Enabled());
  ApplyCamera();
  emit completeChanged();
}

void CInputPage::ApplyCamera() {
  const WizardListEntry* shown = cameras_.Shown();
  // Skipped when the job keeps its own settings, when no camera is shown, or when the shown entry
  // has no node, as with a stored name and no tree.
  if (!applyCamera_ || shown == nullptr || shown->node == nullptr) return;
  ApplyCameraSettings(static_cast<NetCamera&>(*shown->node), job_.ProjectPath(), job_.RenderSettings(),
                      job_.OutputSettings());
}

void CInputPage::ChoreographyChosen(int index) {
  if (filling_) return;
  choreographies_.shown = index;
  FillCameras();
}

void CInputPage::CameraChosen(int index) {
  if (filling_) return;
  cameras_.shown = index;
  // A camera the user picks applies its settings even for a modified job.
  applyCamera_ = true;
  ApplyCamera();
  emit completeChanged();
}

// With validation on, Next passes here twice: the first press starts the worker and answers false;
// the worker's result sets validationDone_ and calls next(), which then passes.
bool CInputPage::validatePage() {
  if (busy_) return false;
  if (validationDone_) {
    // Reset so that coming back and pressing Next again validates anew.
    validationDone_ = false;
    return true;
  }
  job_.SetName(nameBox_->text().toStdString());
  job_.SetSystemMessage(systemMessage_->text().toStdString());
  // TakeInputChoices turns the shown entries into the job's choreography and camera fields.
  JobSource source{job_.Choreography(), job_.ChoreographyIsFile(), job_.CameraName(), job_.CameraPath()};
  TakeInputChoices(choreographies_, cameras_, source);
  job_.SetChoreography(source.choreography);
  job_.SetChoreographyIsFile(source.choreographyIsFile);
  job_.SetCameraName(source.cameraName);
  job_.SetCameraPath(source.cameraPath);
  // Results of an earlier validation are dropped, so a skipped validation leaves the errors page
  // empty.
  sheet_.missingFiles.clear();
  sheet_.visitedFiles.clear();
  // A skipped validation counts as passed, so nextId goes to the output page.
  validationPassed_ = true;
  if (!validateBox_->isChecked()) return true;
  StartValidating();
  // False keeps the wizard on this page until the worker calls next().
  return false;
}

void CInputPage::StartValidating() {
  systemMessageLabel_->hide();
  systemMessage_->hide();
  ShowStatus(Strings().Get(216));
  const std::string path = job_.ProjectPath();
  RunOnWorker([this, path]() -> std::function<void()> {
    auto validator = std::make_shared<ProjectValidator>();
    validator->onFile = [this](const std::string& file) {
      QMetaObject::invokeMethod(
          this, [this, file] { ShowFile(file); }, Qt::QueuedConnection);
    };
    const bool passed = validator->Validate(path);
    // The callback, which posts to this page, is dropped before the validator is handed to the
    // window's thread.
    validator->onFile = nullptr;
    return [this, validator, passed] {
      HideStatus();
      systemMessageLabel_->show();
      systemMessage_->show();
      sheet_.missingFiles = std::move(validator->missingFiles);
      sheet_.visitedFiles = std::move(validator->visitedFiles);
      validationPassed_ = passed;
      validationDone_ = true;
      // Re-enters validatePage, which now passes because validationDone_ is set.
      wizard()->next();
    };
  });
}

int CInputPage::nextId() const {
  // E.g. box checked and validation failed: the errors page; checked and passed, or unchecked even
  // after an earlier failure: the output page.
  const bool validated = validateBox_->isChecked() && !validationPassed_;
  return validated ? CJobWizardSheet::kValidatePage : CJobWizardSheet::kOutputPage;
}

// --- Errors page -----------------------------------------------------------------------------------

CValidatePage::CValidatePage(CJobWizardSheet& sheet) : sheet_(sheet) {
  setTitle(QStringLiteral("Job Wizard : Errors Detected"));
  auto* text = new QLabel(
      QStringLiteral(
          "Detected missing files.  Please fix project in Zentara and then retry to add this job."),
      this);
  text->setWordWrap(true);
  list_ = new QTreeWidget(this);
  list_->setRootIsDecorated(false);
  list_->setColumnCount(2);
  // Column headers are strings 214 and 215 of the string table.
  list_->setHeaderLabels({Q(Strings().Get(214)), Q(Strings().Get(215))});
  list_->header()->setSectionsClickable(true);
  list_->header()->setSortIndicatorShown(false);
  list_->header()->setStretchLastSection(false);
  ignoreBox_ = new QCheckBox(QStringLiteral("Ignore missing files"), this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(list_, 1);
  layout->addWidget(ignoreBox_);

  connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
  connect(ignoreBox_, &QCheckBox::toggled, this, [this] { emit completeChanged(); });

  const Registry& registry = sheet_.Context().registry;
  // Widths come from the registry, 180 when none is stored.
  list_->setColumnWidth(0, registry.GetRegistryValue(kSection, kFileNameWidthKey, kDefaultColumnWidth));
  list_->setColumnWidth(1, registry.GetRegistryValue(kSection, kMissingFileWidthKey, kDefaultColumnWidth));
}

// Saving on destruction lets the widths the user set carry over to the next wizard.
CValidatePage::~CValidatePage() {
  Registry& registry = sheet_.Context().registry;
  registry.SetRegistryValue(kSection, kFileNameWidthKey, list_->columnWidth(0));
  registry.SetRegistryValue(kSection, kMissingFileWidthKey, list_->columnWidth(1));
}

void CValidatePage::initializePage() {
  list_->clear();
  for (const MissingFile& missing : sheet_.missingFiles) {
    auto* row = new QTreeWidgetItem(list_);
    row->setText(0, Q(missing.usingFile));
    row->setText(1, Q(missing.missingFile));
  }
  // With no missing files the box starts checked and the page lets the wizard go on; with any, the
  // user must tick it.
  ignoreBox_->setChecked(sheet_.missingFiles.empty());
  emit completeChanged();
}

bool CValidatePage::isComplete() const { return ignoreBox_->isChecked(); }

void CValidatePage::SortBy(int column) {
  // Each click turns the order round, whichever column was clicked.
  const Qt::SortOrder order = nextSortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder;
  nextSortAscending_ = !nextSortAscending_;
  // E.g. first click sorts ascending, the next click descending, even when it is on the other
  // column.
  list_->sortItems(column, order);
}

}  // namespace tessary
