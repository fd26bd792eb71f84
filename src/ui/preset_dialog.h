#pragma once
// The "Edit Preset" dialog: the preset's render settings as a tree, its "Name:" and its
// "Image:" (a picture file made into the preset's thumbnail). The dialog works on copies; OK
// puts them into the preset and, for a preset of the library, saves it (a new name deletes the
// old file first); Cancel changes nothing.

#include <QDialog>

#include <memory>
#include <optional>

#include "framework/setting_text.h"
#include "imageio/rgb_bitmap.h"
#include "jobdef/render_settings_preset.h"

class QLabel;
class QLineEdit;

namespace tessary {

class PropertyEditor;
class Prompts;

class CEditPresetDialog final : public QDialog {
  Q_OBJECT
 public:
  // `library` saves the preset on OK and guards its name against the other presets of
  // `collection`; without them (the job's own settings) nothing is saved.
  CEditPresetDialog(Preset& preset, Prompts& prompts, PresetLibrary* library, Presets* collection,
                    const DisplayUnits& units, QWidget* parent = nullptr);
  ~CEditPresetDialog() override;

  PropertyEditor& Editor() const { return *editor_; }
  QLineEdit& NameEdit() const { return *nameEdit_; }
  QLineEdit& ImageEdit() const { return *imageEdit_; }
  // Reads the picture file named in "Image:" into the thumbnail to be taken; false, with a
  // message, when it is no picture.
  bool LoadImage();

  void accept() override;

 private:
  void BrowseImage();
  void ShowThumbnail();

  Preset& preset_;
  Prompts& prompts_;
  PresetLibrary* library_;
  Presets* collection_;
  std::unique_ptr<NewRenderSettings> render_;
  std::optional<RgbBitmap> thumbnail_;
  PropertyEditor* editor_;
  QLineEdit* nameEdit_;
  QLineEdit* imageEdit_;
  QLabel* picture_;
};

}  // namespace tessary
