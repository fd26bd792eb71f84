// The preset picker and the "Edit Preset" dialog over a library of preset files made here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMenu>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>

#include "jobdef/render_settings_preset.h"
#include "support/files.h"
#include "support/prompts.h"
#include "support/registry.h"
#include "support/string_table.h"
#include "ui/preset_dialog.h"
#include "ui/preset_picker.h"
#include "ui/property_editor.h"

namespace tessary {
namespace {

using R = NewRenderSettings;

// Answers questions from a script and keeps what it was asked.
class ScriptedPrompts final : public UnattendedPrompts {
 public:
  // Each StringRequest pops the front answer. An empty deque, or a std::nullopt queued on purpose,
  // reads as the user cancelling.
  std::deque<std::optional<std::string>> names;  // answers of StringRequest, in turn
  // Every MessageRequest returns this value, so a test sets it before a confirmation to choose
  // between going ahead and declining.
  int answer = kAnswerYes;
  // Each message text shown, in order. Tests count these to check that a refusal was reported
  // exactly once.
  std::vector<std::string> messages;
  // Records the default name offered with each request, so a test can check the suggested name for
  // a copy.
  std::vector<std::string> offeredNames;  // the initial texts of StringRequest

  // The two trailing int arguments are ignored, and every message gets the same scripted answer.
  int MessageRequest(std::string_view text, int, int) override {
    messages.emplace_back(text);
    return answer;
  }
  std::optional<std::string> StringRequest(std::string_view, std::string_view,
                                           std::string_view initial) override {
    offeredNames.emplace_back(initial);
    // Running out of scripted answers acts as a cancel rather than failing the test.
    if (names.empty()) return std::nullopt;
    auto next = names.front();
    names.pop_front();
    return next;
  }
};

// Reads the reflection-level count out of a preset's render record, which is cast to
// NewRenderSettings. The fixture gives Studio 7, Final 3 and the job 9, so the value shows whose
// settings a preset carries.
int Levels(const Preset& preset) {
  return static_cast<const NewRenderSettings&>(preset.RenderRecord()).Int(R::kReflectionLevels);
}

class PresetPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test's name, so concurrent runs and successive
    // tests never share files.
    folder_ = std::filesystem::temp_directory_path() /
              ("tessary-preset-picker-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left over by an earlier run before the presets are written.
    std::filesystem::remove_all(folder_);
    // Studio is saved before Final, and the first test expects Final listed ahead of Studio, so
    // this order shapes its expected list.
    WritePreset("Studio", 7, true);
    WritePreset("Final", 3, false);
    // The preset files must exist before LoadPresets reads them. The library takes the address of
    // prompts, which lives as long as the fixture.
    library = std::make_unique<PresetLibrary>(folder_.string(), registry, &prompts);
    library->LoadPresets();
    // 9 differs from both presets' counts, so any preset copied from the job's settings can be
    // recognised.
    jobRender.SetInt(R::kReflectionLevels, 9);
    // The picker is built after loading so that its entries come from the loaded presets.
    picker = std::make_unique<PresetPicker>(*library, prompts);
    picker->SetCurrentSettings(jobRender, jobOutput);
  }
  void TearDown() override {
    // The picker goes first because it was built over the library. The files are removed last.
    picker.reset();
    library.reset();
    std::filesystem::remove_all(folder_);
  }

  // Saves a render preset with the given name and level count into the preset subfolder. When
  // asked, it adds a 4 by 2 thumbnail whose pixel (1,1) is set to (200,100,50) for the thumbnail
  // check. An ASSERT here only ends this helper, not SetUp.
  void WritePreset(const std::string& name, int levels, bool withThumbnail) {
    NewRenderSettingsPreset preset;
    preset.name = name;
    preset.renderSettings.SetInt(R::kReflectionLevels, levels);
    if (withThumbnail) {
      RgbBitmap picture(4, 2);
      picture.SetPixel(1, 1, 200, 100, 50);
      preset.thumbnail = picture;
    }
    ASSERT_TRUE(Save(preset, (folder_ / kPresetFolderName).string(), nullptr));
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> texts;
    // Reads every row's text from top to bottom, giving the order the picker shows.
    for (int row = 0; row < picker->count(); ++row) texts.push_back(picker->item(row)->text().toStdString());
    return texts;
  }
  // Whether the entry's name is being edited in place.
  bool EditingName(const Preset* preset) const {
    // An in-place edit shows up as an index widget on the entry's row. A preset with no entry
    // counts as not being edited.
    QListWidgetItem* item = picker->ItemOf(preset);
    return item != nullptr && picker->indexWidget(picker->model()->index(picker->row(item), 0)) != nullptr;
  }
  // Dereferences the result without a check, so the name must exist. Tests that expect a preset to
  // be gone call Find directly.
  Preset& Named(const std::string& name) { return *library->RenderPresets().Find(name); }
  // Matches the action text exactly, mnemonic ampersand included. A missing action records a
  // failure and yields null.
  QAction* Action(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
      if (action->text() == text) return action;
    }
    ADD_FAILURE() << "no action " << text.toStdString();
    return nullptr;
  }
  // Runs one menu command of the entry of `preset` (null: the empty area).
  void Run(const Preset* preset, const QString& command) {
    // The menu is owned here and destroyed once the command has run. A missing command only
    // records a failure.
    std::unique_ptr<QMenu> menu(picker->MakeMenu(picker->ItemOf(preset)));
    if (QAction* action = Action(*menu, command)) action->trigger();
  }

  std::filesystem::path folder_;
  MemoryRegistry registry;
  ScriptedPrompts prompts;
  std::unique_ptr<PresetLibrary> library;
  std::unique_ptr<PresetPicker> picker;
  NewRenderSettings jobRender;
  NewOutputSettings jobOutput;
};

TEST_F(PresetPickerTest, JobSettingsFirstThenPresetsInMostRecentOrder) {
  // The job's settings come first, under string-table text 7260, followed by the presets. Final
  // was saved last, so it comes before Studio.
  const std::vector<std::string> expected = {Strings().Get(7260), "Final", "Studio"};
  EXPECT_EQ(Entries(), expected);
  // Before any choice, the selection is the job's settings, which carry the 9 levels set in SetUp.
  EXPECT_TRUE(picker->IsCurrentSettings(picker->SelectedPreset()));
  EXPECT_EQ(Levels(*picker->SelectedPreset()), 9);
  EXPECT_FALSE(picker->ItemOf(&Named("Studio"))->icon().isNull());

  // Converting the 4 by 2 thumbnail keeps its size and its one set pixel. An unset pixel reads
  // back as black.
  const QImage image = ThumbnailImage(*Named("Studio").thumbnail);
  ASSERT_EQ(image.size(), QSize(4, 2));
  EXPECT_EQ(image.pixel(1, 1), qRgb(200, 100, 50));
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));

  Preset* chosen = nullptr;
  // Making an entry current emits PresetChosen with that entry's preset.
  QObject::connect(picker.get(), &PresetPicker::PresetChosen, [&](Preset* preset) { chosen = preset; });
  picker->setCurrentItem(picker->ItemOf(&Named("Studio")));
  EXPECT_EQ(chosen, &Named("Studio"));
}

TEST_F(PresetPickerTest, DeleteAndRenameAreUnavailableOnTheJobsSettings) {
  struct Case {
    const Preset* entry;
    bool editable;
  };
  // The job's entry and a saved preset get the same four actions. Only Delete and Rename differ
  // between them.
  for (const Case& c : {Case{picker->CurrentSettings(), false}, Case{&Named("Studio"), true}}) {
    std::unique_ptr<QMenu> menu(picker->MakeMenu(picker->ItemOf(c.entry)));
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->defaultAction(), Action(*menu, "&Edit..."));
    EXPECT_TRUE(Action(*menu, "Duplicate...")->isEnabled());
    EXPECT_EQ(Action(*menu, "Delete")->isEnabled(), c.editable);
    EXPECT_EQ(Action(*menu, "Rename")->isEnabled(), c.editable);
  }
  // A menu for the empty area, with no item, offers only a new preset.
  std::unique_ptr<QMenu> empty(picker->MakeMenu(nullptr));
  ASSERT_EQ(empty->actions().size(), 1);
  EXPECT_EQ(empty->actions()[0]->text(), "&New Preset...");

  // Even called directly, the job's settings are neither deleted nor renamed.
  EXPECT_FALSE(picker->DeleteEntry(*picker->CurrentSettings()));
  picker->RenameEntry(*picker->CurrentSettings());
  EXPECT_FALSE(EditingName(picker->CurrentSettings()));
  // Refusing these makes no prompt, so no message is recorded.
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PresetPickerTest, DuplicateAsksANameAndSavesTheCopy) {
  // The copy keeps Studio's 7 levels and its thumbnail, is saved to its own file, gets an entry
  // and becomes the selection.
  prompts.names = {std::string("Studio Night")};
  Run(&Named("Studio"), "Duplicate...");
  ASSERT_EQ(prompts.offeredNames.size(), 1u);
  // The suggested name is text 7019 formatted with the source preset's name.
  EXPECT_EQ(prompts.offeredNames[0], Strings().Format(7019, "Studio"));
  Preset& copy = Named("Studio Night");
  EXPECT_EQ(Levels(copy), 7);
  EXPECT_TRUE(copy.thumbnail.has_value());
  EXPECT_TRUE(FileExists(copy.path));
  EXPECT_EQ(picker->SelectedPreset(), &copy);
  EXPECT_NE(picker->ItemOf(&copy), nullptr);

  // A name another preset has is refused with a message; a cancel does nothing.
  const auto before = Entries();
  // "final" differs from Final only in case and is still refused, so the name clash ignores case.
  // The queued nullopt then cancels the second duplicate without any message.
  prompts.names = {std::string("final"), std::nullopt};
  Run(&Named("Studio"), "Duplicate...");
  Run(&Named("Studio"), "Duplicate...");
  EXPECT_EQ(Entries(), before);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], Strings().Format(7262, "final"));

  // The job's settings duplicate into a preset of their own.
  prompts.names = {std::string("From Job")};
  // Duplicating the job's entry saves the job's 9 levels as a new preset.
  Run(picker->CurrentSettings(), "Duplicate...");
  EXPECT_EQ(Levels(Named("From Job")), 9);
}

TEST_F(PresetPickerTest, NewPresetTakesTheJobsSettings) {
  // Run with null opens the empty area's menu, whose command builds a preset from the job's 9
  // levels.
  prompts.names = {std::string("Job Look")};
  Run(nullptr, "&New Preset...");
  Preset& added = Named("Job Look");
  EXPECT_EQ(Levels(added), 9);
  EXPECT_TRUE(FileExists(added.path));
  EXPECT_EQ(picker->SelectedPreset(), &added);
}

TEST_F(PresetPickerTest, RenameInPlaceMovesThePresetsFile) {
  Preset& studio = Named("Studio");
  const std::string oldPath = studio.path;
  // Rename opens an in-place editor on the entry and makes that entry current.
  Run(&studio, "Rename");
  EXPECT_TRUE(EditingName(&studio));
  EXPECT_EQ(picker->currentItem(), picker->ItemOf(&studio));

  // What the in-place editor commits.
  picker->ItemOf(&studio)->setText("Daylight");
  // Setting the text commits the rename. The preset is saved under a new path, the old file is
  // removed, and reading the file back shows the new name.
  EXPECT_EQ(studio.name, "Daylight");
  EXPECT_FALSE(FileExists(oldPath));
  ASSERT_FALSE(studio.path.empty());
  EXPECT_TRUE(FileExists(studio.path));
  NewRenderSettingsPreset reread;
  ASSERT_EQ(Load(reread, studio.path), PresetRead::Loaded);
  EXPECT_EQ(reread.name, "Daylight");

  // A name another preset has, or none, is refused and the entry shows the name kept.
  picker->ItemOf(&studio)->setText("FINAL");
  // The clash is refused, the name is kept and the entry text reverts to Daylight. The message is
  // text 7262 formatted with the rejected name.
  EXPECT_EQ(studio.name, "Daylight");
  EXPECT_EQ(picker->ItemOf(&studio)->text(), "Daylight");
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], Strings().Format(7262, "FINAL"));
  // A name of spaces only is refused as well, and the entry text reverts again.
  picker->ItemOf(&studio)->setText("  ");
  EXPECT_EQ(picker->ItemOf(&studio)->text(), "Daylight");
}

TEST_F(PresetPickerTest, DeleteAfterConfirmation) {
  Preset& studio = Named("Studio");
  const std::string path = studio.path;
  // Answering No to the confirmation (text 4415 with the name) keeps both the preset and its file.
  prompts.answer = kAnswerNo;
  Run(&studio, "Delete");
  EXPECT_EQ(library->RenderPresets().Find("Studio"), &studio);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], Strings().Format(4415, "Studio"));

  prompts.answer = kAnswerYes;
  // Answering Yes removes the preset from the library, its file from disk and its entry from the
  // list.
  Run(&studio, "Delete");
  EXPECT_EQ(library->RenderPresets().Find("Studio"), nullptr);
  EXPECT_FALSE(FileExists(path));
  const std::vector<std::string> expected = {Strings().Get(7260), "Final"};
  EXPECT_EQ(Entries(), expected);
}

TEST_F(PresetPickerTest, RememberChoiceWritesTheMostRecentOrder) {
  // Remembering Studio writes the names in most-recent order under RenderOptions0 and
  // RenderOptions1 in the MRU section. It also moves Studio above Final and keeps Studio selected.
  picker->SelectPreset(&Named("Studio"));
  picker->RememberChoice();
  EXPECT_EQ(registry.GetRegistryString("MRU", "RenderOptions0", "?"), "Studio");
  EXPECT_EQ(registry.GetRegistryString("MRU", "RenderOptions1", "?"), "Final");
  const std::vector<std::string> expected = {Strings().Get(7260), "Studio", "Final"};
  EXPECT_EQ(Entries(), expected);
  EXPECT_EQ(picker->SelectedPreset(), &Named("Studio"));

  // The job's own settings are no preset to remember.
  picker->SelectPreset(picker->CurrentSettings());
  // Remembering the job's settings writes nothing, so Studio stays in the first MRU slot.
  picker->RememberChoice();
  EXPECT_EQ(registry.GetRegistryString("MRU", "RenderOptions0", "?"), "Studio");
}

TEST_F(PresetPickerTest, EditPresetDialogTakesChangesOnOkOnly) {
  Preset& studio = Named("Studio");
  const std::string oldPath = studio.path;
  const std::string picture = (folder_ / "look.png").string();
  // A 160 by 60 picture filled with (10,20,30) is saved as a PNG for the dialog to load as a
  // thumbnail.
  QImage image(160, 60, QImage::Format_RGB888);
  image.fill(QColor(10, 20, 30));
  ASSERT_TRUE(image.save(QString::fromStdString(picture)));

  {  // Cancel leaves everything as it was.
    CEditPresetDialog dialog(studio, prompts, library.get(), &library->RenderPresets(), DisplayUnits{});
    dialog.NameEdit().setText("Changed");
    PropertyModel& model = dialog.Editor().Model();
    // The level is edited through the property model at the field's index. setData returning true
    // means the model took the value.
    ASSERT_TRUE(model.setData(model.IndexOf(R::kReflectionLevels), 4));
    // Rejecting drops both the new name and the new level.
    dialog.reject();
  }
  EXPECT_EQ(studio.name, "Studio");
  EXPECT_EQ(Levels(studio), 7);

  {  // A name another preset has keeps the dialog open.
    CEditPresetDialog dialog(studio, prompts, library.get(), &library->RenderPresets(), DisplayUnits{});
    dialog.NameEdit().setText("Final");
    // Accepting with a clashing name reports it once and leaves the dialog without an Accepted
    // result.
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], Strings().Format(7262, "Final"));
  }
  EXPECT_EQ(studio.name, "Studio");

  {
    CEditPresetDialog dialog(studio, prompts, library.get(), &library->RenderPresets(), DisplayUnits{});
    EXPECT_EQ(dialog.NameEdit().text(), "Studio");
    dialog.NameEdit().setText("Studio B");
    dialog.ImageEdit().setText(QString::fromStdString(picture));
    PropertyModel& model = dialog.Editor().Model();
    ASSERT_TRUE(model.setData(model.IndexOf(R::kReflectionLevels), 4));
    // Accepting applies the name, levels and picture, saves the preset under a new path and
    // removes the old file.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(studio.name, "Studio B");
  EXPECT_EQ(Levels(studio), 4);
  EXPECT_FALSE(FileExists(oldPath));
  NewRenderSettingsPreset reread;
  ASSERT_EQ(Load(reread, studio.path), PresetRead::Loaded);
  EXPECT_EQ(reread.name, "Studio B");
  EXPECT_EQ(Levels(reread), 4);
  ASSERT_TRUE(reread.thumbnail.has_value());
  EXPECT_EQ(reread.thumbnail->Width(), 80);  // scaled into 80 by 60, the aspect kept
  EXPECT_EQ(reread.thumbnail->Height(), 30);
  // Scaling 160 by 60 by one half gives the 80 by 30 checked above. The fill colour survives the
  // scaling, so the blue channel still reads 30.
  EXPECT_EQ(reread.thumbnail->At(5, 5, RgbBitmap::kBlue), 30);
}

TEST_F(PresetPickerTest, EditPresetDialogRefusesAPictureItCannotRead) {
  Preset& studio = Named("Studio");
  std::filesystem::create_directories(folder_);
  const std::string notAPicture = (folder_ / "notes.png").string();
  { std::ofstream(notAPicture) << "plain text"; }
  // A FIFO would block a plain image read until someone writes to it.
  const std::string fifo = (folder_ / "pipe.png").string();
  // mkfifo returns 0 on success, so the FIFO exists before the loop uses it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Three paths give no readable picture: a text file named .png, a FIFO and a directory. Each is
  // refused with text 7263 naming the path, the dialog stays unaccepted, and the 4-wide thumbnail
  // is kept.
  for (const std::string& path : {notAPicture, fifo, folder_.string()}) {
    // The list is cleared on each pass, so every path must produce exactly one message of its own.
    prompts.messages.clear();
    CEditPresetDialog dialog(studio, prompts, library.get(), &library->RenderPresets(), DisplayUnits{});
    dialog.ImageEdit().setText(QString::fromStdString(path));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted) << path;
    ASSERT_EQ(prompts.messages.size(), 1u) << path;
    EXPECT_EQ(prompts.messages[0], Strings().Format(7263, path));
    EXPECT_EQ(studio.thumbnail->Width(), 4);
  }
}

}  // namespace
}  // namespace tessary
