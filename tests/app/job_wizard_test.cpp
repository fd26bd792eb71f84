// The job wizard driven as a user would, page by page, on project files made here: reading a file
// on a worker thread, the Next rules, validation and the errors page, the output folder check, the
// options page's modes and presets, and finishing a new or a modified job.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "farm/job.h"
#include "farm/pool_doc.h"
#include "jobdef/project_scan.h"
#include "jobdef/render_settings_preset.h"
#include "records/options.h"
#include "support/clock.h"
#include "support/registry.h"
#include "support/server_log.h"
#include "support/string_table.h"
#include "support/strings.h"
#include "support/time_text.h"
#include "ui/job_wizard.h"
#include "ui/job_wizard_pages.h"
#include "ui/preset_picker.h"
#include "ui/property_editor.h"

namespace tessary {
namespace {

using test::NoLog;

// Answers file requests from a queue and messages from a queue (the preselected button once it
// is empty), and keeps every message it was shown.
class ScriptedPrompts final : public UnattendedPrompts {
 public:
  // File paths handed out by OpenRequest, front first; a test pushes one just before the click
  // that opens a file request.
  std::deque<std::string> files;
  // Button answers for MessageRequest, front first; once it is empty each message gets the
  // preselected button, so tests that expect no question leave it empty.
  std::deque<int> answers;
  // Every message text in the order shown; tests clear it before a step so that a whole-vector
  // comparison sees only that step's messages.
  std::vector<std::string> messages;
  // Every file request received, kept so tests can check the filter they asked with.
  std::vector<FileRequest> fileRequests;

  // The unnamed second argument is ignored; only the text is recorded and the answer comes from
  // `answers` or `preselected`.
  int MessageRequest(std::string_view text, int, int preselected) override {
    messages.emplace_back(text);
    if (answers.empty()) return preselected;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // With no queued file it answers std::nullopt, so the caller gets no file. The request is
  // recorded either way.
  std::optional<std::string> OpenRequest(const FileRequest& request) override {
    fileRequests.push_back(request);
    if (files.empty()) return std::nullopt;
    std::string file = files.front();
    files.pop_front();
    return file;
  }
};

// A scratch folder under the system temporary directory that lives as long as the object and is
// removed with everything in it when the object is destroyed.
class Folder {
 public:
  // The name plus the process id keeps concurrent test processes apart. The remove_all first
  // clears whatever a previous run with the same name and id left behind, so each test starts from
  // an empty folder.
  explicit Folder(const std::string& name) {
    path_ = std::filesystem::temp_directory_path() /
            ("tessary-wizard-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  // With no argument it gives the folder itself; otherwise the relative path joined under it. It
  // does not check that the result exists, which the output-folder test relies on.
  std::string Path(const std::string& relative = {}) const {
    return relative.empty() ? path_.string() : (path_ / relative).string();
  }
  // Creates any missing parent folders, so "parts/x.mdl" or "Presets/..." need no setup. Binary
  // mode writes the bytes unchanged, which keeps the embedded NUL bytes of the binary project
  // intact.
  std::string Write(const std::string& relative, const std::string& contents) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

// A choreography file of its own: its objects hold the camera Cam1, and its choreography Shot
// places Cam1 with a range of frames 30 to 60.
std::string WriteChoreographyFile(const Folder& folder) {
  // Cam1's StartTime 135000 and EndTime 270000 are what the first test sees as frames 30 and 60.
  // The name "shot.cho" makes the wizard name the job "shot".
  return folder.Write(
      "shot.cho",
      "<ChorFileRoot>\nFileVersion=16\n<Objects>\n<Camera>\nName=Cam1\n</Camera>\n</Objects>\n"
      "<Choreographies>\n<Chor>\nName=Shot\n<Camera>\nTargetName=Cam1\nStartTime=135000\n"
      "EndTime=270000\n</Camera>\n</Chor>\n</Choreographies>\n</ChorFileRoot>\n");
}

// A project with one choreography and one camera in it; `objects` goes into its objects block.
std::string WriteProject(const Folder& folder, const std::string& name, const std::string& objects = {}) {
  // `objects` comes before the camera, so ModelFile lines passed in become references that
  // validation checks.
  return folder.Write(name, "<Project>\nFileVersion=16\n<Objects>\n" + objects +
                                "<Camera>\nName=Cam1\n</Camera>\n</Objects>\n<Choreographies>\n<Chor>\n"
                                "Name=Scene\n<Camera>\nTargetName=Cam1\n</Camera>\n</Chor>\n"
                                "</Choreographies>\n</Project>\n");
}

// Fixture members are built in declaration order. The constructor's use of folder, registry and
// prompts works only because they are declared above presets, and context, farm, poolContext and
// pool each refer to members declared before them, so this order must stay.
class JobWizardTest : public ::testing::Test {
 protected:
  // The preset library is rooted in the test's own folder, so presets saved or created here never
  // mix between tests.
  JobWizardTest() : presets(folder.Path(), registry, &prompts) {}

  // Processes events until the input page has no file reading or validation running.
  static void WaitForWorker(CJobWizardSheet& sheet) {
    // Bounds the wait by a count of rounds rather than by time; each round handles pending events
    // for at most 5 ms, which lets the worker's completion signal reach the page.
    for (int round = 0; round < 20000 && sheet.InputPage().IsBusy(); ++round) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Being an ASSERT in a void helper, a failure returns from this helper only, and the calling
    // test goes on with its later checks.
    ASSERT_FALSE(sheet.InputPage().IsBusy()) << "the worker thread did not finish";
    // One more pass handles anything queued as the worker finished, such as the binary-file
    // message that is shown on the window's thread.
    QCoreApplication::processEvents();
  }

  static bool NextEnabled(CJobWizardSheet& sheet) {
    QAbstractButton* next = sheet.button(QWizard::NextButton);
    // Visibility is checked as well as the enabled state, because QWizard hides Next on the last
    // page while Finish takes its place.
    return next->isVisible() && next->isEnabled();
  }

  // Browses to `path` on the input page and waits for the file to be read.
  void Browse(CJobWizardSheet& sheet, const std::string& path) {
    // Queued before the click, so the page's file request receives this path from ScriptedPrompts.
    prompts.files.push_back(path);
    sheet.InputPage().BrowseButton().click();
    WaitForWorker(sheet);
  }

  static void ClickFinish(CJobWizardSheet& sheet) {
    sheet.button(QWizard::FinishButton)->click();
    // The pass after the click lets what the click set off be handled before the test checks
    // visibility, the result or the pool.
    QCoreApplication::processEvents();
  }

  // A job of `pool` with frames 0 to 9 of which the first `completed` are completed.
  Job& AddJobWithFrames(const std::string& projectPath, std::size_t completed) {
    // The job is built with stored names, a camera path and an output file, but with no project
    // tree read, which is the state a modify wizard starts from.
    std::unique_ptr<Job> job = pool.MakeJob();
    job->SetName("Shot");
    job->SetProjectPath(projectPath);
    job->SetChoreography("Scene");
    job->SetCameraName("Shortcut to Cam1");
    job->SetCameraPath("Cam11");
    job->OutputSettings().SetFilename(folder.Path("out.tga"));
    // Ending at frame 9 gives frames 0 to 9, the ten frames later checked through FrameCount.
    job->OutputSettings().SetEnd(*FrameToTime(9, job->OutputSettings().Fps()));
    Job& added = pool.AddNewJob(std::move(job));
    // Each pass takes the current head of the pending frames and completes it, so `completed` = 3
    // moves frames 0, 1 and 2 to the completed list.
    for (std::size_t i = 0; i < completed; ++i) added.CompleteFrame(*added.TakePendingHead(nullptr));
    return added;
  }

  // Named after the running test, so each test gets a separate folder, deleted when the fixture is
  // destroyed.
  Folder folder{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  ScriptedPrompts prompts;
  MemoryRegistry registry;
  PresetLibrary presets;
  Options options;
  // The wizard writes the frame rate here through the context; tests read it back after the output
  // page is shown.
  int frameRate = 30;
  JobWizardContext context{registry, prompts, presets, frameRate, &options};
  ManualClock clock{1'765'000'000};
  FarmContext farm{clock, prompts};
  NoLog log;
  PoolTitles titles;
  PoolContext poolContext{farm, options, log, titles, nullptr};
  CPoolDoc pool{poolContext};
};

TEST_F(JobWizardTest, NewJobFromAChoreographyFileIsTitledByTheChoreographyAndCamera) {
  const std::string choreographyFile = WriteChoreographyFile(folder);
  // RunNewJobWizard hands the built wizard to this callback and takes its return value as the
  // outcome; the callback drives every page and returns the dialog result.
  const bool added = RunNewJobWizard(nullptr, pool, context, [&](QWizard& wizard) {
    auto& sheet = static_cast<CJobWizardSheet&>(wizard);
    sheet.show();
    CInputPage& input = sheet.InputPage();
    // A new job starts with validation turned on.
    EXPECT_TRUE(input.ValidateBox().isChecked());
    // While the file is read the page shows the caption and the bar, and nothing goes on.
    prompts.files.push_back(choreographyFile);
    input.BrowseButton().click();
    // Checked at once after the click: the file is read on a worker thread, so the page is still
    // busy when the click returns.
    EXPECT_TRUE(input.IsBusy());
    EXPECT_EQ(input.StatusCaption().text().toStdString(), Strings().Get(219));
    EXPECT_FALSE(input.ProgressBar().isHidden());
    EXPECT_FALSE(input.BrowseButton().isEnabled());
    EXPECT_FALSE(NextEnabled(sheet));
    // Closing waits for the reading, which cannot be stopped part-way, rather than freezing the
    // server's window on it.
    EXPECT_FALSE(sheet.button(QWizard::CancelButton)->isEnabled());
    // Rejecting while busy does not close the sheet; it stays visible until the worker is done and
    // Cancel is enabled again.
    sheet.reject();
    EXPECT_TRUE(sheet.isVisible());
    WaitForWorker(sheet);
    EXPECT_TRUE(sheet.button(QWizard::CancelButton)->isEnabled());
    EXPECT_EQ(prompts.fileRequests.at(0).filter, Strings().Get(131));
    // The job name comes from the file name without its extension, not from the choreography
    // "Shot" inside the file, and for a choreography file the choreography list shows that same
    // name.
    EXPECT_EQ(input.NameBox().text(), "shot");
    EXPECT_EQ(input.ChoreographyBox().currentText(), "shot");
    EXPECT_EQ(input.CameraBox().currentText(), "Shortcut to Cam1");
    EXPECT_TRUE(input.StatusCaption().isHidden());
    EXPECT_TRUE(input.ProgressBar().isHidden());

    // Every file is there: validation goes straight on to the output page.
    sheet.next();
    // Next starts validation on the worker, so the sheet stays on the input page with a status
    // caption until the worker is done.
    EXPECT_EQ(sheet.currentId(), CJobWizardSheet::kInputPage);
    EXPECT_EQ(input.StatusCaption().text().toStdString(), Strings().Get(216));
    EXPECT_TRUE(input.SystemMessageBox().isHidden());
    WaitForWorker(sheet);
    EXPECT_FALSE(input.SystemMessageBox().isHidden());
    // The validation pass records the file it visited in its UNC form, the same form later stored
    // as the job's project path.
    EXPECT_EQ(sheet.visitedFiles, (std::vector<std::string>{GetUNCFileName(choreographyFile)}));
    EXPECT_EQ(sheet.currentId(), CJobWizardSheet::kOutputPage);
    // Both later pages title the job as name, a colon and camera name.
    EXPECT_EQ(sheet.OutputPage().TitleLabel().text(), "shot:Shortcut to Cam1");
    sheet.next();
    EXPECT_EQ(sheet.currentId(), CJobWizardSheet::kOptionsPage);
    EXPECT_EQ(sheet.OptionsPage().TitleLabel().text(), "shot:Shortcut to Cam1");
    ClickFinish(sheet);
    return sheet.result();
  });

  ASSERT_TRUE(added);
  ASSERT_EQ(pool.Jobs().size(), 1u);
  const Job& job = *pool.Jobs()[0];
  EXPECT_EQ(job.Name(), "shot");
  EXPECT_EQ(job.ProjectPath(), GetUNCFileName(choreographyFile));
  EXPECT_TRUE(job.ChoreographyIsFile());
  EXPECT_EQ(job.CameraName(), "Shortcut to Cam1");
  EXPECT_EQ(job.CameraPath(), "Cam11");
  // The camera's range became the job's, and its frames are built: 1 to 2 seconds at 30 FPS.
  EXPECT_EQ(job.Pending().Count(), 31u);
  // The first pending frame is frame 30, the camera's start: 31 frames is 60 − 30 + 1, both ends
  // included.
  EXPECT_EQ(job.Pending().Head()->Number(), 30u);
  // Adding a job marks the pool modified; the cancel test checks the opposite.
  EXPECT_TRUE(pool.IsModified());
}

TEST_F(JobWizardTest, CancelledNewJobChangesNothing) {
  const std::string project = WriteProject(folder, "scene.prj");
  const bool added = RunNewJobWizard(nullptr, pool, context, [&](QWizard& wizard) {
    auto& sheet = static_cast<CJobWizardSheet&>(wizard);
    sheet.show();
    Browse(sheet, project);
    // Cancelling after a file was read must neither add the job nor mark the pool modified.
    sheet.button(QWizard::CancelButton)->click();
    return sheet.result();
  });
  EXPECT_FALSE(added);
  EXPECT_TRUE(pool.Jobs().empty());
  EXPECT_FALSE(pool.IsModified());
}

TEST_F(JobWizardTest, NextNeedsANameAChoreographyAndACamera) {
  const std::string noCamera =
      folder.Write("empty.prj",
                   "<Project>\nFileVersion=16\n<Choreographies>\n<Chor>\nName=Scene\n</Chor>\n"
                   "</Choreographies>\n</Project>\n");
  const std::string project = WriteProject(folder, "scene.prj");
  std::unique_ptr<Job> job = pool.MakeJob();
  // The sheet works on a job made by the pool but never added to it, so nothing here reaches
  // pool.Jobs().
  CJobWizardSheet sheet(*job, context);
  sheet.show();
  CInputPage& input = sheet.InputPage();
  EXPECT_FALSE(NextEnabled(sheet));
  // Before any file has been read there is nothing to choose from, and the choreography list is
  // disabled.
  EXPECT_FALSE(input.ChoreographyBox().isEnabled());

  // A choreography without cameras.
  Browse(sheet, noCamera);
  EXPECT_EQ(input.NameBox().text(), "empty");
  EXPECT_EQ(input.ChoreographyBox().currentText(), "Scene");
  // A choreography with no camera leaves the camera list empty and disabled, which alone keeps
  // Next off.
  EXPECT_EQ(input.CameraBox().count(), 0);
  EXPECT_FALSE(input.CameraBox().isEnabled());
  EXPECT_FALSE(NextEnabled(sheet));

  // A file with both: the name box still held the previous file's name, so it follows the file.
  Browse(sheet, project);
  EXPECT_EQ(input.NameBox().text(), "scene");
  EXPECT_TRUE(input.CameraBox().isEnabled());
  EXPECT_TRUE(NextEnabled(sheet));
  input.NameBox().clear();
  // An empty name keeps Next off even with a choreography and a camera chosen.
  EXPECT_FALSE(NextEnabled(sheet));
  input.NameBox().setText("Final shot");
  EXPECT_TRUE(NextEnabled(sheet));

  // A file that cannot be read leaves the lists with the job's stored names: none yet.
  Browse(sheet, folder.Path("absent.prj"));
  // The typed name survives a failed read, unlike in the previous step, where the name still
  // matched the last file's.
  EXPECT_EQ(input.NameBox().text(), "Final shot");
  EXPECT_EQ(input.ChoreographyBox().count(), 0);
  EXPECT_EQ(input.CameraBox().count(), 0);
  EXPECT_FALSE(NextEnabled(sheet));
  // A failed read leaves the job with no project tree.
  EXPECT_EQ(job->ProjectTree(), nullptr);

  // A file in binary form: its message is shown once the reading is over, on the window's thread.
  const std::string binary = folder.Write("binary.prj", std::string("<Project>\n\0\1", 13));
  // Cleared so that the comparison below sees only the message from reading this file.
  prompts.messages.clear();
  Browse(sheet, binary);
  EXPECT_EQ(prompts.messages, (std::vector<std::string>{kBinaryFileMessage}));
  EXPECT_FALSE(NextEnabled(sheet));
}

TEST_F(JobWizardTest, MissingFilesLeadToTheErrorsPageUntilIgnored) {
  const std::string project =
      WriteProject(folder, "scene.prj", "ModelFile=parts/zebra.mdl\nModelFile=parts/apple.mdl\n");
  // Stored before the sheet is built, so the errors page's first column opens at 150 while the
  // second, with nothing stored, falls back to the default.
  registry.SetRegistryValue(CValidatePage::kSection, CValidatePage::kFileNameWidthKey, 150);
  std::unique_ptr<Job> job = pool.MakeJob();
  {
    CJobWizardSheet sheet(*job, context);
    sheet.show();
    Browse(sheet, project);
    sheet.next();
    WaitForWorker(sheet);
    ASSERT_EQ(sheet.currentId(), CJobWizardSheet::kValidatePage);

    CValidatePage& errors = sheet.ValidatePage();
    QTreeWidget& list = errors.MissingList();
    EXPECT_EQ(list.headerItem()->text(0).toStdString(), Strings().Get(214));
    EXPECT_EQ(list.headerItem()->text(1).toStdString(), Strings().Get(215));
    EXPECT_EQ(list.columnWidth(0), 150);
    EXPECT_EQ(list.columnWidth(1), CValidatePage::kDefaultColumnWidth);
    ASSERT_EQ(list.topLevelItemCount(), 2);
    const std::string projectPath = GetUNCFileName(project);
    // Each row names the file that refers to the missing one, here the project in UNC form, and
    // the missing file's path resolved against the project's folder.
    EXPECT_EQ(list.topLevelItem(0)->text(0).toStdString(), projectPath);
    // Before any sorting the rows keep the order of the ModelFile lines, zebra before apple.
    EXPECT_EQ(list.topLevelItem(0)->text(1).toStdString(), folder.Path("parts/zebra.mdl"));

    // Each header click turns the order round.
    list.header()->sectionClicked(1);
    EXPECT_EQ(list.topLevelItem(0)->text(1).toStdString(), folder.Path("parts/apple.mdl"));
    list.header()->sectionClicked(1);
    EXPECT_EQ(list.topLevelItem(0)->text(1).toStdString(), folder.Path("parts/zebra.mdl"));

    EXPECT_FALSE(errors.IgnoreBox().isChecked());
    // With files missing, Next stays off until the ignore box is checked, while Back stays
    // available.
    EXPECT_FALSE(NextEnabled(sheet));
    EXPECT_TRUE(sheet.button(QWizard::BackButton)->isEnabled());
    errors.IgnoreBox().setChecked(true);
    EXPECT_TRUE(NextEnabled(sheet));
    sheet.next();
    EXPECT_EQ(sheet.currentId(), CJobWizardSheet::kOutputPage);

    // Back through the errors page to the input page.
    sheet.back();
    EXPECT_EQ(sheet.currentId(), CJobWizardSheet::kValidatePage);
    sheet.back();
    EXPECT_EQ(sheet.currentId(), CJobWizardSheet::kInputPage);
    // Only the second column is changed, so on teardown the first keeps 150 and the second is
    // stored as 222.
    list.setColumnWidth(1, 222);
  }
  // The widths are kept when the wizard goes.
  EXPECT_EQ(registry.GetRegistryValue(CValidatePage::kSection, CValidatePage::kMissingFileWidthKey, 0), 222);
  EXPECT_EQ(registry.GetRegistryValue(CValidatePage::kSection, CValidatePage::kFileNameWidthKey, 0), 150);
}

TEST_F(JobWizardTest, WithoutValidationNextGoesStraightToTheOutputPage) {
  const std::string project = WriteProject(folder, "scene.prj", "ModelFile=parts/missing.mdl\n");
  std::unique_ptr<Job> job = pool.MakeJob();
  CJobWizardSheet sheet(*job, context);
  sheet.show();
  Browse(sheet, project);
  // Turning validation off on the input page skips the worker entirely.
  sheet.InputPage().ValidateBox().setChecked(false);
  sheet.next();
  // Nothing was started, so the sheet is not busy and moves on at once.
  EXPECT_FALSE(sheet.InputPage().IsBusy());
  EXPECT_EQ(sheet.currentId(), CJobWizardSheet::kOutputPage);
  EXPECT_TRUE(sheet.missingFiles.empty());
  // Leaving the input page has already written the chosen name and choreography into the job.
  EXPECT_EQ(job->Name(), "scene");
  EXPECT_EQ(job->Choreography(), "Scene");
  EXPECT_FALSE(job->ChoreographyIsFile());
}

TEST_F(JobWizardTest, OutputPageStaysWhileTheOutputFolderIsMissing) {
  const std::string project = WriteProject(folder, "scene.prj");
  std::unique_ptr<Job> job = pool.MakeJob();
  CJobWizardSheet sheet(*job, context);
  sheet.show();
  Browse(sheet, project);
  sheet.InputPage().ValidateBox().setChecked(false);
  sheet.next();
  ASSERT_EQ(sheet.currentId(), CJobWizardSheet::kOutputPage);
  // The camera's output name had no folder: it was placed beside the project.
  EXPECT_EQ(GetPathOnly(job->OutputSettings().Filename()), GetPathOnly(GetUNCFileName(project)));

  job->OutputSettings().SetFilename(folder.Path("missing/shot.tga"));
  prompts.messages.clear();
  // Next from the output page checks that the output file's folder exists; while it does not, the
  // sheet stays and shows one message.
  sheet.next();
  EXPECT_EQ(sheet.currentId(), CJobWizardSheet::kOutputPage);
  EXPECT_EQ(prompts.messages, (std::vector<std::string>{kOutputFolderMessage}));

  std::filesystem::create_directories(folder.Path("missing"));
  // Once the folder exists, the same Next goes on to the options page.
  sheet.next();
  EXPECT_EQ(sheet.currentId(), CJobWizardSheet::kOptionsPage);
}

TEST_F(JobWizardTest, OutputPageTakesTheFrameRateAndNormalisesTheName) {
  const std::string project = WriteProject(folder, "scene.prj");
  std::unique_ptr<Job> job = pool.MakeJob();
  CJobWizardSheet sheet(*job, context);
  sheet.show();
  Browse(sheet, project);
  sheet.InputPage().ValidateBox().setChecked(false);
  // Set on the job before the output page is entered, to check that showing the page copies the
  // rate into the application's frame rate.
  job->OutputSettings().SetFps(24);
  job->OutputSettings().SetFilename("renders/shot.tga");
  sheet.next();
  ASSERT_EQ(sheet.currentId(), CJobWizardSheet::kOutputPage);
  EXPECT_EQ(frameRate, 24);
  // The relative name is given a leading "/" when the page is entered.
  EXPECT_EQ(job->OutputSettings().Filename(), "/renders/shot.tga");
  // Editing "FPS" on the page sets the application's frame rate too.
  job->OutputSettings().SetFps(50);
  // Changing the record after the page is shown updates the application's frame rate too.
  EXPECT_EQ(frameRate, 50);
}

TEST_F(JobWizardTest, ModifyingTheRangeOfAJobWithCompletedFramesAsksAndCancelKeepsTheWizardOpen) {
  const std::string project = WriteProject(folder, "scene.prj");
  Job& job = AddJobWithFrames(project, 3);
  // Cleared so that IsModified afterwards can only come from the wizard's change.
  pool.SetModifiedFlag(false);

  const bool changed = RunModifyJobWizard(nullptr, job, context, [&](QWizard& wizard) {
    auto& sheet = static_cast<CJobWizardSheet&>(wizard);
    sheet.show();
    CInputPage& input = sheet.InputPage();
    // The job's stored names, without reading its file; no validation when modifying.
    EXPECT_FALSE(input.ValidateBox().isChecked());
    EXPECT_EQ(input.NameBox().text(), "Shot");
    EXPECT_EQ(input.ChoreographyBox().currentText(), "Scene");
    EXPECT_EQ(input.CameraBox().currentText(), "Shortcut to Cam1");
    EXPECT_EQ(sheet.EditedJob().ProjectTree(), nullptr);
    sheet.next();
    EXPECT_EQ(sheet.currentId(), CJobWizardSheet::kOutputPage);
    // End at frame 4 shortens the range from ten frames to five, 0 to 4.
    sheet.EditedJob().OutputSettings().SetEnd(*FrameToTime(4, 30));
    sheet.next();
    EXPECT_EQ(sheet.currentId(), CJobWizardSheet::kOptionsPage);

    // With completed frames and a changed range, Finish asks once; a cancel answer keeps the
    // wizard open on the options page.
    prompts.answers = {kAnswerCancel};
    ClickFinish(sheet);
    // Only one message was shown: the range question, with no second question after it.
    EXPECT_EQ(prompts.messages, (std::vector<std::string>{Strings().Get(207)}));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.currentId(), CJobWizardSheet::kOptionsPage);

    // A yes answer lets the second Finish close the wizard and apply the new range.
    prompts.answers = {kAnswerYes};
    ClickFinish(sheet);
    EXPECT_FALSE(sheet.isVisible());
    return sheet.result();
  });

  ASSERT_TRUE(changed);
  EXPECT_TRUE(pool.IsModified());
  // Rebuilt from the new range: frames 0 to 4, none completed.
  EXPECT_TRUE(job.Completed().Empty());
  EXPECT_EQ(job.Pending().Count(), 5u);
}

TEST_F(JobWizardTest, ModifyAnswersAndTheirEffectOnTheFrames) {
  const std::string project = WriteProject(folder, "scene.prj");
  struct Case {
    const char* what;
    std::size_t completed;
    std::vector<int> answers;  // to 206 (the range is not changed here)
    bool changed;
    std::size_t completedAfter;
  };
  // Only the name is changed in each case, so the frame count stays ten; the question about
  // completed frames comes up only when some frames are completed.
  const Case cases[] = {
      {"no frames started: finishes without a question", 0, {}, true, 0},
      {"206 yes: rebuilt", 2, {kAnswerYes}, true, 0},
      {"206 no: completed frames stay", 2, {kAnswerNo}, true, 2},
  };
  for (const Case& c : cases) {
    // Each case adds a separate job to the same pool, so frames completed in one case do not carry
    // into the next.
    Job& job = AddJobWithFrames(project, c.completed);
    prompts.messages.clear();
    // Copies the case's answers into the queue that the prompts answer from.
    prompts.answers = {c.answers.begin(), c.answers.end()};
    const bool changed = RunModifyJobWizard(nullptr, job, context, [&](QWizard& wizard) {
      auto& sheet = static_cast<CJobWizardSheet&>(wizard);
      sheet.show();
      sheet.InputPage().NameBox().setText("Renamed");
      sheet.next();
      sheet.next();
      ClickFinish(sheet);
      return sheet.result();
    });
    EXPECT_EQ(changed, c.changed) << c.what;
    EXPECT_EQ(job.Name(), "Renamed") << c.what;
    // The number of messages must equal the number of scripted answers: none when no frame was
    // completed, one otherwise.
    EXPECT_EQ(prompts.messages.size(), c.answers.size()) << c.what;
    if (!c.answers.empty()) {
      EXPECT_EQ(prompts.messages[0], Strings().Get(206)) << c.what;
    }
    // A yes answer clears the completed frames; a no answer keeps both completed frames.
    EXPECT_EQ(job.Completed().Count(), c.completedAfter) << c.what;
    EXPECT_EQ(job.FrameCount(), 10u) << c.what;
  }
}

TEST_F(JobWizardTest, OpeningAListOfAModifiedJobReadsItsFileButKeepsItsSettings) {
  const std::string project = folder.Write(
      "scene.prj",
      "<Project>\nFileVersion=16\n<Objects>\n<Camera>\nName=Cam1\n</Camera>\n<Camera>\nName=Cam2\n</Camera>\n"
      "</Objects>\n<Choreographies>\n<Chor>\nName=Scene\n<Camera>\nTargetName=Cam1\nStartTime=135000\n"
      "EndTime=270000\n</Camera>\n<Camera>\nTargetName=Cam2\n</Camera>\n</Chor>\n</Choreographies>\n</"
      "Project>\n");
  Job& job = AddJobWithFrames(project, 0);
  // The sheet edits this copy and keeps the pool's job for comparison, so its range must stay
  // unchanged until a camera is picked.
  Job copy(job);
  CModifyJobWizardSheet sheet(copy, job, context);
  sheet.show();
  CInputPage& input = sheet.InputPage();
  // Before the file is read the camera list holds only the job's stored camera name.
  ASSERT_EQ(input.CameraBox().count(), 1);

  // Opening the camera list starts reading the project on the worker, so its second camera shows
  // up afterwards.
  input.CameraBox().showPopup();
  WaitForWorker(sheet);
  ASSERT_NE(copy.ProjectTree(), nullptr);
  EXPECT_EQ(input.CameraBox().count(), 2);
  // Reading the file keeps the selected camera instead of moving to the first one in the file.
  EXPECT_EQ(input.CameraBox().currentText(), "Shortcut to Cam1");
  input.CameraBox().hidePopup();
  // The camera's range is not the job's until a camera is picked.
  EXPECT_EQ(copy.OutputSettings().End(), job.OutputSettings().End());
  // Qt emits a change only when the index moves, so moving to the second camera and back is what
  // counts as picking Cam1 again.
  input.CameraBox().setCurrentIndex(1);
  input.CameraBox().setCurrentIndex(0);
  // Picking Cam1 gives the copy Cam1's own end time, 270000.
  EXPECT_EQ(copy.OutputSettings().End(), Time{270000});
}

TEST_F(JobWizardTest, LoadAPresetReplacesTheJobsSettingsUnlessTheFileIsNoPreset) {
  NewRenderSettingsPreset preset;
  preset.name = "Studio";
  preset.renderSettings.SetEntry(NewRenderSettings::kQuality, NewRenderSettings::kQualityWireframe);
  preset.outputSettings.SetFilename(folder.Path("frames/shot.tga"));
  preset.outputSettings.SetStep(3);
  // Save writes the preset under the folder's Presets folder; the test later opens it through
  // preset.path.
  ASSERT_TRUE(Save(preset, folder.Path("Presets"), &prompts));
  const std::string notAPreset = folder.Write("notes.pre", "nothing here\n");

  const std::string project = WriteProject(folder, "scene.prj");
  std::unique_ptr<Job> job = pool.MakeJob();
  CJobWizardSheet sheet(*job, context);
  sheet.show();
  Browse(sheet, project);
  sheet.InputPage().ValidateBox().setChecked(false);
  sheet.next();
  ASSERT_EQ(sheet.currentId(), CJobWizardSheet::kOutputPage);

  const NewRenderSettings renderBefore = job->RenderSettings();
  const NewOutputSettings outputBefore = job->OutputSettings();
  prompts.files.push_back(notAPreset);
  sheet.OutputPage().LoadPresetButton().click();
  // A file that is not a preset leaves both render and output settings exactly as they were.
  EXPECT_EQ(job->RenderSettings(), renderBefore);
  EXPECT_EQ(job->OutputSettings(), outputBefore);

  prompts.files.push_back(preset.path);
  sheet.OutputPage().LoadPresetButton().click();
  // The request for a preset file uses this filter text.
  EXPECT_EQ(prompts.fileRequests.back().filter, "Rendersetting  Preset Files (*.pre)|*.pre|PRESET||");
  EXPECT_EQ(job->RenderSettings(), preset.renderSettings);
  EXPECT_EQ(job->OutputSettings().Step(), 3);
  EXPECT_EQ(job->OutputSettings().Filename(), folder.Path("frames/shot.tga"));
  // After loading, the output editor shows the job's own output settings object, the one the
  // preset's values were copied into.
  EXPECT_EQ(sheet.OutputPage().Editor().Record(), &job->OutputSettings());
}

// Presets "Draft" and "Final" whose render settings differ from a new job's in their "Quality".
class JobWizardPresetTest : public JobWizardTest {
 protected:
  // Both presets keep default output settings, so only their render quality tells them apart from
  // a new job and from each other.
  void SetUp() override {
    NewRenderSettings draft;
    draft.SetEntry(NewRenderSettings::kQuality, NewRenderSettings::kQualityWireframe);
    NewRenderSettings final;
    final.SetEntry(NewRenderSettings::kQuality, NewRenderSettings::kQualityShadedWireframe);
    presets.NewPreset(presets.RenderPresets(), draft, NewOutputSettings(), "Draft");
    presets.NewPreset(presets.RenderPresets(), final, NewOutputSettings(), "Final");
  }

  // Runs a new-job wizard to the options page, lets `choose` act there and finishes.
  bool RunToOptions(const std::function<void(CJobWizardSheet&)>& choose) {
    // Each run writes its own project and turns validation off, so two Next clicks reach the
    // options page.
    const std::string project = WriteProject(folder, "scene.prj");
    return RunNewJobWizard(nullptr, pool, context, [&](QWizard& wizard) {
      auto& sheet = static_cast<CJobWizardSheet&>(wizard);
      sheet.show();
      Browse(sheet, project);
      sheet.InputPage().ValidateBox().setChecked(false);
      sheet.next();
      sheet.next();
      EXPECT_EQ(sheet.currentId(), CJobWizardSheet::kOptionsPage);
      choose(sheet);
      ClickFinish(sheet);
      return sheet.result();
    });
  }

  // Dereferences Find's result directly, so it works only for the names made in SetUp.
  Preset& Named(const char* name) { return *presets.RenderPresets().Find(name); }
};

TEST_F(JobWizardPresetTest, SimpleModeTakesTheChosenPresetAndMakesItTheMostRecent) {
  ASSERT_TRUE(RunToOptions([&](CJobWizardSheet& sheet) {
    COptionsPage& options = sheet.OptionsPage();
    // A new wizard starts in simple mode: the preset picker is shown and the settings editor
    // hidden.
    EXPECT_FALSE(options.IsAdvanced());
    EXPECT_TRUE(options.Editor().isHidden());
    EXPECT_FALSE(options.Picker().isHidden());
    options.Picker().SelectPreset(&Named("Final"));
  }));
  const Job& job = *pool.Jobs()[0];
  // Named returns the base Preset type, so it is cast to the render preset to compare its render
  // settings.
  EXPECT_EQ(job.RenderSettings(), static_cast<NewRenderSettingsPreset&>(Named("Final")).renderSettings);
  // Finishing with a chosen preset puts it first in the recently used slots and stores the mode as
  // "OFF".
  EXPECT_EQ(registry.GetRegistryString("MRU", "RenderOptions0", ""), "Final");
  EXPECT_EQ(registry.GetRegistryString("RenderSettings", "IsAdvanced", ""), "OFF");
}

TEST_F(JobWizardPresetTest, AdvancedModeStartsFromTheChosenPresetAndIsRemembered) {
  ASSERT_TRUE(RunToOptions([&](CJobWizardSheet& sheet) {
    COptionsPage& options = sheet.OptionsPage();
    options.Picker().SelectPreset(&Named("Draft"));
    options.AdvancedBox().setChecked(true);
    EXPECT_TRUE(options.IsAdvanced());
    EXPECT_FALSE(options.Editor().isHidden());
    EXPECT_TRUE(options.Picker().isHidden());
    // Switching to advanced points the editor at the job's own render settings, already filled
    // from the Draft preset chosen before the switch.
    EXPECT_EQ(options.Editor().Record(), &sheet.EditedJob().RenderSettings());
    EXPECT_EQ(sheet.EditedJob().RenderSettings().Entry(NewRenderSettings::kQuality),
              NewRenderSettings::kQualityWireframe);
    // Edits made in advanced mode go directly into the job, and Finish keeps them.
    sheet.EditedJob().RenderSettings().SetEntry(NewRenderSettings::kQuality,
                                                NewRenderSettings::kQualityShaded);
  }));
  EXPECT_EQ(pool.Jobs()[0]->RenderSettings().Entry(NewRenderSettings::kQuality),
            NewRenderSettings::kQualityShaded);
  EXPECT_EQ(registry.GetRegistryString("RenderSettings", "IsAdvanced", ""), "ON");
  // No preset was chosen at Finish: the most-recently-used slots are not written.
  EXPECT_FALSE(registry.Read("MRU", "RenderOptions0").has_value());

  // The next wizard opens in advanced mode.
  std::unique_ptr<Job> job = pool.MakeJob();
  // Not even shown: the sheet reads the stored mode when it is constructed, so the new wizard
  // opens advanced with its box already checked.
  CJobWizardSheet sheet(*job, context);
  EXPECT_TRUE(sheet.OptionsPage().IsAdvanced());
  EXPECT_TRUE(sheet.OptionsPage().AdvancedBox().isChecked());
}

}  // namespace
}  // namespace tessary
