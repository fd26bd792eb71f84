// The output page and the options page of the job wizard.
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "farm/job.h"
#include "jobdef/render_settings_preset.h"
#include "records/options.h"
#include "support/prompts.h"
#include "support/registry.h"
#include "ui/job_wizard.h"
#include "ui/job_wizard_pages.h"
#include "ui/preset_picker.h"
#include "ui/property_editor.h"

namespace tessary {

namespace {

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The heading names the project path, choreography and camera the input page settled on.
QString TitleOf(const Job& job) {
  return Q(JobTitle(job.ProjectPath(), job.Choreography(), job.CameraName()));
}

// Without options the editor keeps its own units; the prompts are set either way.
void UseDisplayUnits(PropertyEditor& editor, const JobWizardContext& context) {
  if (context.options != nullptr) editor.SetDisplayUnits(context.options->timeUnits, context.options->unit);
  editor.SetPrompts(&context.prompts);
}

}  // namespace

// --- Output page -----------------------------------------------------------------------------------

COutputPage::COutputPage(CJobWizardSheet& sheet)
    : sheet_(sheet), job_(sheet.EditedJob()), context_(sheet.Context()) {
  setTitle(QStringLiteral("Job Wizard : (Output)"));
  title_ = new QLabel(this);
  editor_ = new PropertyEditor(this);
  UseDisplayUnits(*editor_, context_);
  loadPreset_ = new QPushButton(QStringLiteral("Load a preset"), this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title_);
  layout->addWidget(editor_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(loadPreset_);
  layout->addLayout(buttons);

  connect(loadPreset_, &QPushButton::clicked, this, [this] { LoadPreset(); });
  // Watching the output settings passes each frame-rate edit to the context at once; the
  // destructor removes the observer because the job outlives the page.
  job_.OutputSettings().AddObserver(this);
}

COutputPage::~COutputPage() { job_.OutputSettings().RemoveObserver(this); }

void COutputPage::initializePage() {
  title_->setText(TitleOf(job_));
  // Binding again on each initialisation shows settings the input page's camera may have changed.
  editor_->SetRecord(&job_.OutputSettings());
  editor_->expandAll();
}

void COutputPage::Activated() {
  title_->setText(TitleOf(job_));
  // Each visit checks the output name; it is stored only when the check changed it.
  NormaliseOutputName();
  // The output frame rate overrides the one read from the project.
  context_.frameRate = job_.OutputSettings().Fps();
}

void COutputPage::NormaliseOutputName() {
  std::string name = job_.OutputSettings().Filename();
  if (CheckOutputName(name, &context_.prompts)) job_.OutputSettings().SetFilename(name);
}

void COutputPage::SettingChanged(const SettingsRecord&, SettingId setting) {
  if (setting == NewOutputSettings::kFps) context_.frameRate = job_.OutputSettings().Fps();
}

void COutputPage::LoadPreset() {
  FileRequest request{
      "Load rendersettings preset", "Rendersetting  Preset Files (*.pre)|*.pre|PRESET||", "pre", {}};
  const std::optional<std::string> path = context_.prompts.OpenRequest(request);
  if (!path) return;
  // A file that is no preset leaves the job as it was.
  if (!LoadPresetIntoJob(*path, job_.RenderSettings(), job_.OutputSettings(), &context_.prompts)) return;
  // The editor is bound again to show the loaded values, and the options page is reinitialised
  // because the preset changed the render settings too.
  editor_->SetRecord(&job_.OutputSettings());
  editor_->expandAll();
  sheet_.OptionsPage().initializePage();
}

bool COutputPage::validatePage() {
  // The wizard moves on only when CheckOutputFolder accepts the output file's folder.
  return CheckOutputFolder(job_.OutputSettings().Filename(), &context_.prompts);
}

// --- Options page ----------------------------------------------------------------------------------

COptionsPage::COptionsPage(CJobWizardSheet& sheet)
    : sheet_(sheet), job_(sheet.EditedJob()), context_(sheet.Context()) {
  setTitle(QStringLiteral("Job Wizard : (Options)"));
  // Finish is offered on this page.
  setFinalPage(true);
  title_ = new QLabel(this);
  advancedBox_ = new QCheckBox(QStringLiteral("&Advanced"), this);
  picker_ = new PresetPicker(context_.presets, context_.prompts, this);
  editor_ = new PropertyEditor(this);
  UseDisplayUnits(*editor_, context_);
  // The picker gets the time units and the frame rate the output settings hold when the page is
  // built.
  if (context_.options != nullptr)
    picker_->SetDisplayUnits(
        {context_.options->timeUnits, context_.options->unit, job_.OutputSettings().Fps()});

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title_);
  layout->addWidget(advancedBox_);
  layout->addWidget(picker_, 1);
  layout->addWidget(editor_, 1);

  // The mode last remembered in the registry, simple when none is stored.
  advanced_ = ReadFlag(context_.registry, kSection, kAdvancedKey, false);
  advancedBox_->setChecked(advanced_);
  connect(advancedBox_, &QCheckBox::toggled, this, [this](bool checked) { SetAdvanced(checked); });
  ShowMode();
}

void COptionsPage::initializePage() {
  title_->setText(TitleOf(job_));
  picker_->SetCurrentSettings(job_.RenderSettings(), job_.OutputSettings());
  editor_->SetRecord(&job_.RenderSettings());
  ShowMode();
}

void COptionsPage::Activated() { title_->setText(TitleOf(job_)); }

void COptionsPage::ShowMode() {
  picker_->setVisible(!advanced_);
  editor_->setVisible(advanced_);
}

const NewRenderSettings* COptionsPage::ChosenRenderSettings() const {
  const auto* preset = dynamic_cast<const NewRenderSettingsPreset*>(picker_->SelectedPreset());
  return preset != nullptr ? &preset->renderSettings : nullptr;
}

void COptionsPage::SetAdvanced(bool advanced) {
  if (advanced == advanced_) return;
  if (advanced) {
    // The settings of the preset chosen so far become the job's, to be edited one by one.
    if (const NewRenderSettings* chosen = ChosenRenderSettings()) job_.RenderSettings() = *chosen;
    editor_->SetRecord(&job_.RenderSettings());
    editor_->expandAll();
  } else {
    // Back in simple mode, the picker is shown the job's settings as edited one by one.
    picker_->SetCurrentSettings(job_.RenderSettings(), job_.OutputSettings());
  }
  advanced_ = advanced;
  ShowMode();
}

bool COptionsPage::validatePage() {
  // In advanced mode the edited settings stay; in simple mode the chosen preset replaces them
  // before FinishingCheck compares the job.
  const NewRenderSettings* chosen = advanced_ ? nullptr : ChosenRenderSettings();
  if (chosen != nullptr) job_.RenderSettings() = *chosen;
  // The choice and the mode are remembered only by a wizard that finishes.
  if (!sheet_.FinishingCheck()) return false;
  if (chosen != nullptr) picker_->RememberChoice();
  WriteFlag(context_.registry, kSection, kAdvancedKey, advanced_);
  return true;
}

}  // namespace tessary
