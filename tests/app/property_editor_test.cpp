// The property editor over the render and output records: an editor per kind that writes the
// record, the records' rules shown at once, greyed rows that cannot be edited, and the format's
// own options behind "Save Options".
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <vector>

#include "imageio/writer_file_filter.h"
#include "jobdef/output_settings.h"
#include "jobdef/render_settings.h"
#include "support/prompts.h"
#include "ui/property_editor.h"

namespace tessary {
namespace {

using R = NewRenderSettings;
using O = NewOutputSettings;

// Stands in for the user's file dialogs: each save request is kept so a test can check its filter,
// and the answer is savePath, where an empty optional plays a cancelled browse (see the end of the
// last test).
class SavePathPrompts final : public UnattendedPrompts {
 public:
  std::optional<std::string> savePath;
  std::vector<FileRequest> saveRequests;

  std::optional<std::string> SaveRequest(const FileRequest& request) override {
    saveRequests.push_back(request);
    return savePath;
  }
};

// Reads the display text of the value cell through the model, the text the view paints, so checks
// see units, entry labels and rounding as the user would.
QString Shown(const PropertyEditor& editor, SettingId id) {
  return editor.Model().IndexOf(id).data(Qt::DisplayRole).toString();
}

// Opens the view's own editor on the value of `id`, as a click would.
QWidget* OpenEditor(PropertyEditor& editor, SettingId id) {
  // A few rows carry a widget from the start (the Save Options button is one), and calling edit()
  // on them would not give that widget, so edit() runs only when none is there; on a row that
  // cannot be edited nothing opens and the result is nullptr.
  const QModelIndex index = editor.Model().IndexOf(id);
  editor.setCurrentIndex(index);  // editing starts on the current row
  if (editor.indexWidget(index) == nullptr) editor.edit(index);
  return editor.indexWidget(index);
}

// Runs the delegate step that Qt runs when an editor loses focus or Enter is pressed, so a test
// can commit without sending key events.
void Commit(PropertyEditor& editor, SettingId id, QWidget* widget) {
  editor.itemDelegate()->setModelData(widget, &editor.Model(), editor.Model().IndexOf(id));
}

// Records which rows the model announced as changed.
struct ChangedRows {
  // The lambda captures this, so the connection is cut in the destructor and copying is deleted; a
  // copy would disconnect the same connection while the lambda still points at the original.
  explicit ChangedRows(const PropertyModel& model) {
    connection = QObject::connect(&model, &QAbstractItemModel::dataChanged,
                                  [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                                    ranges.emplace_back(topLeft, bottomRight);
                                  });
  }
  ~ChangedRows() { QObject::disconnect(connection); }
  ChangedRows(const ChangedRows&) = delete;
  ChangedRows& operator=(const ChangedRows&) = delete;
  // True when any announced rectangle under the same parent holds the index: a range from (row 2,
  // column 0) to (row 4, column 1) covers row 3, column 1, but not row 3 under another parent.
  bool Covers(const QModelIndex& index) const {
    for (const auto& [top, bottom] : ranges) {
      if (top.parent() == index.parent() && top.row() <= index.row() && index.row() <= bottom.row() &&
          top.column() <= index.column() && index.column() <= bottom.column()) {
        return true;
      }
    }
    return false;
  }
  std::vector<std::pair<QModelIndex, QModelIndex>> ranges;
  QMetaObject::Connection connection;
};

class PropertyEditorTest : public ::testing::Test {
 protected:
  // Three render switches are turned on before any record is shown, and tests below also turn on
  // motion blur and ambient occlusion before editing the rows beneath them, because unavailable
  // rows refuse edits (see the greyed-row test); the prompts are set before show() so a browse
  // never reaches a real dialog.
  void SetUp() override {
    render.SetBool(R::kDepthOfField, true);
    render.SetBool(R::kToonRender, true);
    render.SetBool(R::kOverrideLines, true);
    editor.SetPrompts(&prompts);
    editor.show();
  }
  // Detaches the record from the editor while render and output are still alive.
  void TearDown() override { editor.SetRecord(nullptr); }

  NewRenderSettings render;
  NewOutputSettings output;
  SavePathPrompts prompts;
  // Declared last, so it is built after the records and prompts it points at and destroyed before
  // them.
  PropertyEditor editor;
};

TEST_F(PropertyEditorTest, EditorsOfEachKindWriteTheRecord) {
  editor.SetRecord(&render);

  // Integer: a spin box bounded by the setting's limits.
  auto* levels = qobject_cast<QSpinBox*>(OpenEditor(editor, R::kReflectionLevels));
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(levels->minimum(), 1);
  EXPECT_EQ(levels->maximum(), 10);
  // The value in the record by default; the next test writes it back and expects no edit to be
  // announced.
  EXPECT_EQ(levels->value(), 2);
  levels->setValue(6);
  Commit(editor, R::kReflectionLevels, levels);
  EXPECT_EQ(render.Int(R::kReflectionLevels), 6);

  // Percent: a spin box in percent.
  render.SetBool(R::kMotionBlur, true);
  // Motion blur was switched on just before this, so its percent row is editable; the record keeps
  // a fraction and the box shows it times 100, so 35 typed is stored as 0.35.
  auto* percent = qobject_cast<QDoubleSpinBox*>(OpenEditor(editor, R::kMotionBlurPercent));
  ASSERT_NE(percent, nullptr);
  EXPECT_DOUBLE_EQ(percent->maximum(), 100.0);
  EXPECT_NEAR(percent->value(), 20.0, 1e-4);
  percent->setValue(35);
  Commit(editor, R::kMotionBlurPercent, percent);
  EXPECT_FLOAT_EQ(render.Float(R::kMotionBlurPercent), 0.35f);

  // Enumeration: the entries' labels.
  auto* quality = qobject_cast<QComboBox*>(OpenEditor(editor, R::kQuality));
  ASSERT_NE(quality, nullptr);
  ASSERT_EQ(quality->count(), 5);
  EXPECT_EQ(quality->itemText(3), "Shaded & Wireframe");
  // The combo's row index is the entry's value, which is why setCurrentIndex takes the entry
  // constants directly.
  EXPECT_EQ(quality->currentIndex(), R::kQualityFinal);
  quality->setCurrentIndex(R::kQualityShaded);
  // No Commit call here: the combo writes the record as soon as it signals activation.
  emit quality->activated(R::kQualityShaded);  // a choice counts while the list is still open
  EXPECT_EQ(render.Quality(), R::kQualityShaded);

  // Colour: typed as three numbers beside the chooser's button.
  QWidget* colour = OpenEditor(editor, R::kLineColor);
  ASSERT_NE(colour, nullptr);
  ASSERT_NE(colour->findChild<QToolButton*>(), nullptr);
  // The three numbers are read as red, green and blue, giving Color{1, 0.5, 0}.
  colour->findChild<QLineEdit*>()->setText("1 0.5 0");
  Commit(editor, R::kLineColor, colour);
  EXPECT_EQ(render.ColorValue(R::kLineColor), (Color{1, 0.5f, 0}));

  // Boolean: a check box in the row.
  const QModelIndex shadows = editor.Model().IndexOf(R::kShadows);
  // Booleans have no editor widget; the row is checkable and is written through the check-state
  // role.
  EXPECT_TRUE(editor.Model().flags(shadows) & Qt::ItemIsUserCheckable);
  EXPECT_EQ(shadows.data(Qt::CheckStateRole).toInt(), Qt::Checked);
  ASSERT_TRUE(editor.Model().setData(shadows, Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(render.Bool(R::kShadows));
}

TEST_F(PropertyEditorTest, OnlyChangedValuesCountAsEdits) {
  editor.SetRecord(&render);
  bool edited = false;
  QObject::connect(&editor, &PropertyEditor::RecordEdited, [&] { edited = true; });
  const QModelIndex levels = editor.Model().IndexOf(R::kReflectionLevels);
  // Writing the value already held still succeeds, but RecordEdited stays silent; only 3, which
  // differs, raises it.
  EXPECT_TRUE(editor.Model().setData(levels, 2));  // the value it has
  EXPECT_FALSE(edited);
  EXPECT_TRUE(editor.Model().setData(levels, 3));
  EXPECT_TRUE(edited);
}

TEST_F(PropertyEditorTest, NumbersBeyondTheLimitsAreClamped) {
  editor.SetRecord(&render);
  struct Case {
    SettingId id;
    QVariant typed;
    SettingValue stored;
  };
  // Each typed value is pulled into the setting's range rather than refused: 500 becomes 10, -4
  // becomes 1, a number too large for a 32-bit integer becomes 10, and a line thickness of 75
  // becomes 20.
  const Case cases[] = {
      {R::kReflectionLevels, 500, std::int32_t{10}},
      {R::kReflectionLevels, -4, std::int32_t{1}},
      {R::kReflectionLevels, QString("99999999999"), std::int32_t{10}},
      {R::kLineThickness, 75.0, 20.0f},
      {R::kOcclusionSampling, 0.0, 0.1f},  // percents are typed in percent: 0.1 is its lowest
  };
  // Occlusion sampling sits under ambient occlusion and is only writable once that is on.
  render.SetBool(R::kAmbianceOcclusion, true);
  for (const Case& c : cases) {
    // setData reports success even when the value was clamped.
    EXPECT_TRUE(editor.Model().setData(editor.Model().IndexOf(c.id), c.typed))
        << c.typed.toString().toStdString();
    EXPECT_EQ(render.Value(c.id), c.stored) << c.typed.toString().toStdString();
  }
}

TEST_F(PropertyEditorTest, TimesAndDistancesInTheUsersUnits) {
  editor.SetRecord(&render);
  editor.SetDisplayUnits(kTimeUnitsFrames, MeasurementUnit::Meters);
  // The record holds centimetres: 600 is shown as "6 m" in meters.
  EXPECT_EQ(Shown(editor, R::kFocusDistance), "6 m");
  auto* distance = qobject_cast<QLineEdit*>(OpenEditor(editor, R::kFocusDistance));
  ASSERT_NE(distance, nullptr);
  EXPECT_EQ(distance->text(), "6 m");
  distance->setText("2.5");  // a bare number is in the user's unit
  Commit(editor, R::kFocusDistance, distance);
  // The bare "2.5" is meters, so 2.5 m times 100 gives 250 cm in the record.
  EXPECT_FLOAT_EQ(render.Float(R::kFocusDistance), 250.0f);
  distance->setText("30 cm");
  Commit(editor, R::kFocusDistance, distance);
  EXPECT_FLOAT_EQ(render.Float(R::kFocusDistance), 30.0f);
  // Only the shown text changes; the stored 30 cm is the same.
  editor.SetDisplayUnits(kTimeUnitsFrames, MeasurementUnit::Centimeters);
  EXPECT_EQ(Shown(editor, R::kFocusDistance), "30 cm");

  // Times count in the output record's own frames per second.
  output.SetFps(24);
  // The frames per second are set on the record before it is shown, so the time text is converted
  // at 24 fps.
  editor.SetRecord(&output);
  editor.SetDisplayUnits(kTimeUnitsSmpte, MeasurementUnit::Centimeters);
  auto* end = qobject_cast<QLineEdit*>(OpenEditor(editor, O::kEnd));
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->text(), "00:00:00");
  end->setText("00:02:12");
  Commit(editor, O::kEnd, end);
  // In SMPTE "00:02:12" is 2 seconds and 12 frames, 2 × 24 + 12 = 60 frames; at 135000 ticks a
  // second, one frame is 5625 ticks and 60 frames are 337500 ticks.
  EXPECT_EQ(output.End().ticks, 135000 * (2 * 24 + 12) / 24);
  editor.SetDisplayUnits(kTimeUnitsFrames, MeasurementUnit::Centimeters);
  // The same 337500 ticks shown in frame units.
  EXPECT_EQ(Shown(editor, O::kEnd), "60");
  // A text that is no time changes nothing.
  EXPECT_FALSE(editor.Model().setData(editor.Model().IndexOf(O::kEnd), QString("later")));
  EXPECT_EQ(output.End().ticks, 135000 * 60 / 24);
}

TEST_F(PropertyEditorTest, ResolutionPresetFillsTheShownRowsAndEditsChooseThePreset) {
  editor.SetRecord(&output);
  // Created before the preset is chosen so that the dataChanged signals it raises are caught.
  ChangedRows changed(editor.Model());
  ASSERT_TRUE(editor.Model().setData(editor.Model().IndexOf(O::kResolution), int{O::kResolutionD1Pal}));
  EXPECT_EQ(Shown(editor, O::kWidth), "720");
  EXPECT_EQ(Shown(editor, O::kHeight), "576");
  // The aspect is shown with three decimals.
  EXPECT_EQ(Shown(editor, O::kAspect), "1.067");
  for (SettingId id : {O::kWidth, O::kHeight, O::kAspect}) {
    EXPECT_TRUE(changed.Covers(editor.Model().IndexOf(id))) << id;
  }

  // Typing the three values of a preset selects it; anything else is Custom.
  editor.Model().setData(editor.Model().IndexOf(O::kWidth), 1280);
  // Text is accepted as well as numbers and parsed the same way.
  editor.Model().setData(editor.Model().IndexOf(O::kHeight), QString("720"));
  editor.Model().setData(editor.Model().IndexOf(O::kAspect), 1.0);
  // Only after the last of the three values matches a preset does the resolution row show that
  // preset.
  EXPECT_EQ(Shown(editor, O::kResolution), "HDTV - 720p");
  // One pixel off any preset falls back to Custom.
  editor.Model().setData(editor.Model().IndexOf(O::kHeight), 721);
  EXPECT_EQ(Shown(editor, O::kResolution), "Custom");
}

TEST_F(PropertyEditorTest, TypedGammaSelectsItsEntry) {
  struct Case {
    // A reference, so each case edits the fixture's own record and the test then checks that
    // record.
    SettingsRecord& record;
    SettingId value;
    SettingId choice;
    QString typed;
    int entry;
  };
  const Case cases[] = {
      {output, O::kGammaValue, O::kGamma, "1.8", O::kGammaMonitor},
      {output, O::kGammaValue, O::kGamma, "2.5", O::kGammaCrt},
      {output, O::kGammaValue, O::kGamma, "1.9", O::kGammaCustom},
      {render, R::kGammaAmount, R::kPostGamma, "1.8", R::kPostGammaMonitor},
      {render, R::kGammaAmount, R::kPostGamma, "2.5", R::kPostGammaCustom},
  };
  for (const Case& c : cases) {
    // NTSC in both: post "Amount" is available only while "Gamma" is not OFF.
    c.record.SetEntry(c.choice, 2);
    editor.SetRecord(&c.record);
    // Made per pass, after SetRecord, and gone when the pass ends, so each case checks only the
    // signals raised by its own edit.
    ChangedRows changed(editor.Model());
    // A typed value that matches an entry's gamma selects that entry; any other value selects
    // Custom.
    ASSERT_TRUE(editor.Model().setData(editor.Model().IndexOf(c.value), c.typed)) << c.typed.toStdString();
    EXPECT_EQ(c.record.Entry(c.choice), c.entry) << c.typed.toStdString();
    EXPECT_EQ(Shown(editor, c.choice).toStdString(),
              c.record.Def(c.choice).entries[static_cast<std::size_t>(c.entry)].label);
    // The choice row must be announced as changed, or the view would keep showing the old label.
    EXPECT_TRUE(changed.Covers(editor.Model().IndexOf(c.choice))) << c.typed.toStdString();
  }
  // The last case left the render record on Custom, and Shown reads the render record because it
  // is the one still attached.
  EXPECT_EQ(Shown(editor, R::kPostGamma), "Custom");
}

TEST_F(PropertyEditorTest, UnavailableRowsAreGreyedAndNotEditable) {
  editor.SetRecord(&render);
  // Multi-Pass is off at this point, so the passes row and its label are greyed.
  const QModelIndex passes = editor.Model().IndexOf(R::kPasses);
  EXPECT_FALSE(editor.Model().flags(passes) & Qt::ItemIsEnabled);
  EXPECT_FALSE(editor.Model().flags(passes) & Qt::ItemIsEditable);
  EXPECT_FALSE(editor.Model().flags(passes.siblingAtColumn(PropertyModel::kLabelColumn)) & Qt::ItemIsEnabled);
  // Nothing opens on a disabled row, and a direct setData is refused as well, so the entry keeps
  // its value of 6.
  EXPECT_EQ(OpenEditor(editor, R::kPasses), nullptr);
  EXPECT_FALSE(editor.Model().setData(passes, 2));
  EXPECT_EQ(render.Entry(R::kPasses), 6);

  // Turning "Multi-Pass" on in the tree opens its children at once.
  ChangedRows changed(editor.Model());
  // Checking the parent announces its children as changed, so the view repaints them as enabled
  // right away.
  ASSERT_TRUE(editor.Model().setData(editor.Model().IndexOf(R::kMultiPass), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(changed.Covers(passes));
  EXPECT_TRUE(editor.Model().flags(passes) & Qt::ItemIsEditable);
  EXPECT_TRUE(editor.Model().setData(passes, 2));
  EXPECT_EQ(render.Entry(R::kPasses), 2);

  // Output buffers the chosen format cannot write are greyed.
  editor.SetRecord(&output);
  // The format is chosen by its label text.
  ASSERT_TRUE(editor.Model().setData(editor.Model().IndexOf(O::kFormat), QString("AVI")));
  EXPECT_FALSE(editor.Model().flags(editor.Model().IndexOf(O::kShadow)) & Qt::ItemIsEnabled);
  ASSERT_TRUE(editor.Model().setData(editor.Model().IndexOf(O::kFormat), QString("Targa")));
  // Targa can write the shadow buffer, so the row is enabled again and checkable.
  EXPECT_TRUE(editor.Model().flags(editor.Model().IndexOf(O::kShadow)) & Qt::ItemIsUserCheckable);
}

TEST_F(PropertyEditorTest, SaveOptionsButtonFollowsTheFormat) {
  editor.SetRecord(&output);
  const QModelIndex saveOptions = editor.Model().IndexOf(O::kSaveOptions);
  // The writers' options belong to the button, not to the tree.
  EXPECT_EQ(editor.Model().rowCount(saveOptions.siblingAtColumn(PropertyModel::kLabelColumn)), 0);
  // The button is a persistent index widget that exists without any editing.
  auto* button = qobject_cast<QPushButton*>(editor.indexWidget(saveOptions));
  ASSERT_NE(button, nullptr);
  // The format is changed on the record itself, not through the model, and the button still
  // follows it.
  output.SetFormat("Targa");
  EXPECT_TRUE(button->isEnabled());
  output.SetFormat("WinBmp");  // no options of its own
  EXPECT_FALSE(button->isEnabled());
}

TEST_F(PropertyEditorTest, WriterOptionsGoIntoTheRecordOnlyOnOk) {
  output.SetFormat("Targa");
  const ImageWriter& targa = *output.Writer();
  const SettingId group = output.OptionsGroup(targa);
  // The run-length option is looked up by its keyword inside the Targa options group and is on by
  // default.
  const SettingId runLength = output.FindKeyword(group, kRunLengthCompressionKeyword);
  ASSERT_NE(runLength, kNoSetting);
  ASSERT_TRUE(output.Bool(runLength));

  // The first pass rejects, so the second starts again from the default, which is on.
  for (const bool ok : {false, true}) {
    WriterOptionsDialog dialog(output, DisplayUnits{}, &editor);
    ASSERT_TRUE(dialog.HasOptions());
    PropertyModel& model = dialog.Editor().Model();
    // The dialog's top rows are exactly the group's children.
    EXPECT_EQ(model.rowCount(), static_cast<int>(output.Children(group).size()));
    ASSERT_TRUE(model.setData(model.IndexOf(runLength), Qt::Unchecked, Qt::CheckStateRole));
    // The dialog edits its own copy of the option; the record keeps the old value until OK.
    EXPECT_TRUE(output.Bool(runLength)) << "edits wait for OK";
    if (ok) {
      dialog.accept();
    } else {
      dialog.reject();
    }
    // Reject leaves the option on (!false); accept writes the unchecked value (!true).
    EXPECT_EQ(output.Bool(runLength), !ok);
  }

  output.SetFormat("WinBmp");
  // A dialog with no parent, used only to ask whether WinBmp has options.
  EXPECT_FALSE(WriterOptionsDialog(output, DisplayUnits{}).HasOptions());
}

TEST_F(PropertyEditorTest, OutputFileNameIsBrowsedWithTheWritersFilter) {
  editor.SetRecord(&output);
  prompts.savePath = "/renders/shot/frame.png";
  QWidget* filename = OpenEditor(editor, O::kFilename);
  ASSERT_NE(filename, nullptr);
  auto* browse = filename->findChild<QToolButton*>();
  ASSERT_NE(browse, nullptr);
  browse->click();
  ASSERT_EQ(prompts.saveRequests.size(), 1u);
  // The browse asks for a save path with the filter built from the writers that can save.
  EXPECT_EQ(prompts.saveRequests[0].filter, OutputFileFilter());
  EXPECT_EQ(output.Filename(), "/renders/shot/frame.png");
  // The ".png" suffix of the chosen path also set the format row.
  EXPECT_EQ(Shown(editor, O::kFormat), "PNG");  // the name's suffix chose the format

  // A cancelled browse keeps the name.
  prompts.savePath.reset();
  filename = OpenEditor(editor, O::kFilename);
  ASSERT_NE(filename, nullptr);
  filename->findChild<QToolButton*>()->click();
  // A browse that returns no path leaves the file name as it was.
  EXPECT_EQ(output.Filename(), "/renders/shot/frame.png");
}

}  // namespace
}  // namespace tessary
