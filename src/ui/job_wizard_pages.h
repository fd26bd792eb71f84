#pragma once
// The four pages of the job wizard (job_wizard.h). The rules they follow live in
// jobdef/job_wizard_logic.h; the pages show the results and keep the window responsive while a
// project file is read or validated on a worker thread.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QWizardPage>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/settings_record.h"
#include "jobdef/job_wizard_logic.h"

namespace tessary {

class CJobWizardSheet;
class Job;
class NetProject;
class NewRenderSettings;
class Preset;
class PresetPicker;
class PropertyEditor;
struct JobWizardContext;

// A choreography or camera list that says when it is about to open, so that the page can read
// the project first.
class OpeningComboBox final : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // Answers whether the list may open now; a page that starts reading the file answers false and
  // opens the list again when the reading is done.
  std::function<bool()> beforeOpening;
  void showPopup() override;
};

// The first page: the job's name, its file, choreography and camera, the validation choice and
// the system message.
class CInputPage final : public QWizardPage {
 public:
  explicit CInputPage(CJobWizardSheet& sheet);
  ~CInputPage() override;

  // Whether a file is being read or validated.
  bool IsBusy() const { return worker_.joinable(); }
  // The page became the current one (also when coming back to it).
  void Activated();

  void initializePage() override;
  bool isComplete() const override;
  bool validatePage() override;
  int nextId() const override;

  QLineEdit& NameBox() const { return *nameBox_; }
  QLabel& ProjectPathLabel() const { return *projectPath_; }
  QPushButton& BrowseButton() const { return *browseButton_; }
  OpeningComboBox& ChoreographyBox() const { return *choreographyBox_; }
  OpeningComboBox& CameraBox() const { return *cameraBox_; }
  QCheckBox& ValidateBox() const { return *validateBox_; }
  QLineEdit& SystemMessageBox() const { return *systemMessage_; }
  QLabel& StatusCaption() const { return *statusCaption_; }
  QLabel& StatusFile() const { return *statusFile_; }
  QProgressBar& ProgressBar() const { return *progressBar_; }

 private:
  void Browse();
  // Reads the job's file on the worker thread; `then` runs when the tree is the job's.
  void StartLoading(std::function<void()> then);
  // Validates the job's file on the worker thread, then goes on to the next page.
  void StartValidating();
  // Runs `work` on the worker thread and `done` here afterwards.
  void RunOnWorker(std::function<std::function<void()>()> work);
  // The reading or validation ended in an exception: the page tells why and stays as it was.
  void ReportFailure(const std::string& reason);
  void ShowStatus(const std::string& caption);
  void HideStatus();
  void ShowFile(const std::string& path);
  void SetBusy(bool busy);

  void FillChoreographies();
  void FillCameras();
  void ApplyCamera();
  void ChoreographyChosen(int index);
  void CameraChosen(int index);
  // Step 4: opening a list of a modified job reads its file first.
  bool BeforeListOpens(OpeningComboBox& list, bool jobNamesIt);

  CJobWizardSheet& sheet_;
  Job& job_;
  JobWizardContext& context_;
  WizardList choreographies_;
  WizardList cameras_;
  bool applyCamera_ = false;
  bool filling_ = false;
  bool busy_ = false;
  bool validationDone_ = false;  // Next after a finished validation goes on
  bool validationPassed_ = true;
  std::thread worker_;

  QLineEdit* nameBox_;
  QLabel* projectPath_;
  QPushButton* browseButton_;
  QLabel* choreographyLabel_;
  OpeningComboBox* choreographyBox_;
  QLabel* cameraLabel_;
  OpeningComboBox* cameraBox_;
  QCheckBox* validateBox_;
  QLabel* systemMessageLabel_;
  QLineEdit* systemMessage_;
  QLabel* statusCaption_;
  QLabel* statusFile_;
  QProgressBar* progressBar_;
};

// The errors page: the missing files of the last validation.
class CValidatePage final : public QWizardPage {
 public:
  static constexpr const char* kSection = "Validate Page";
  static constexpr const char* kFileNameWidthKey = "FileName Column Width";
  static constexpr const char* kMissingFileWidthKey = "MissingFile Column Width";
  static constexpr int kDefaultColumnWidth = 180;

  explicit CValidatePage(CJobWizardSheet& sheet);
  // Writes the column widths back.
  ~CValidatePage() override;

  void initializePage() override;
  bool isComplete() const override;

  QTreeWidget& MissingList() const { return *list_; }
  QCheckBox& IgnoreBox() const { return *ignoreBox_; }

 private:
  void SortBy(int column);

  CJobWizardSheet& sheet_;
  QTreeWidget* list_;
  QCheckBox* ignoreBox_;
  bool nextSortAscending_ = true;
};

// The output page: the job's output settings.
class COutputPage final : public QWizardPage, private SettingsObserver {
 public:
  explicit COutputPage(CJobWizardSheet& sheet);
  ~COutputPage() override;

  void Activated();
  void initializePage() override;
  bool validatePage() override;

  QLabel& TitleLabel() const { return *title_; }
  PropertyEditor& Editor() const { return *editor_; }
  QPushButton& LoadPresetButton() const { return *loadPreset_; }

 private:
  void LoadPreset();
  // Checks the output file name and stores it when the check changed it.
  void NormaliseOutputName();
  void SettingChanged(const SettingsRecord& record, SettingId setting) override;

  CJobWizardSheet& sheet_;
  Job& job_;
  JobWizardContext& context_;
  QLabel* title_;
  PropertyEditor* editor_;
  QPushButton* loadPreset_;
};

// The options page: the job's render settings, by preset (simple) or setting by setting
// (advanced).
class COptionsPage final : public QWizardPage {
 public:
  static constexpr const char* kSection = "RenderSettings";
  static constexpr const char* kAdvancedKey = "IsAdvanced";

  explicit COptionsPage(CJobWizardSheet& sheet);

  void Activated();
  void initializePage() override;
  bool validatePage() override;

  bool IsAdvanced() const { return advanced_; }
  QLabel& TitleLabel() const { return *title_; }
  QCheckBox& AdvancedBox() const { return *advancedBox_; }
  PresetPicker& Picker() const { return *picker_; }
  PropertyEditor& Editor() const { return *editor_; }

 private:
  void SetAdvanced(bool advanced);
  void ShowMode();
  // The render settings of the picker's chosen entry, if any.
  const NewRenderSettings* ChosenRenderSettings() const;

  CJobWizardSheet& sheet_;
  Job& job_;
  JobWizardContext& context_;
  bool advanced_ = false;
  QLabel* title_;
  QCheckBox* advancedBox_;
  PresetPicker* picker_;
  PropertyEditor* editor_;
};

}  // namespace tessary
