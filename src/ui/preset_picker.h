#pragma once
// The preset picker of the job wizard's options page: one entry per render-settings preset,
// with its thumbnail and name, in most-recently-used order. When the job's settings are given,
// the first entry holds them ("Current Settings"); it has no file, so it cannot be deleted or
// renamed. Entry menu: "&Edit...", "Duplicate...", "Delete", "Rename"; empty area: "&New Preset...".

#include <QImage>
#include <QListWidget>

#include <memory>
#include <optional>
#include <string>

#include "framework/setting_text.h"
#include "imageio/rgb_bitmap.h"
#include "jobdef/render_settings_preset.h"

class QMenu;

namespace tessary {

class Prompts;

// A thumbnail as a picture, and a picture made into a thumbnail no larger than the given size
// (the aspect kept).
QImage ThumbnailImage(const RgbBitmap& thumbnail);
RgbBitmap ThumbnailFromImage(const QImage& image, int maxWidth = 80, int maxHeight = 60);

class PresetPicker : public QListWidget {
  Q_OBJECT
 public:
  PresetPicker(PresetLibrary& presets, Prompts& prompts, QWidget* parent = nullptr);
  ~PresetPicker() override;

  // Puts an entry holding a copy of the job's settings first and selects it. Choosing it keeps
  // the job's settings; editing it edits that copy.
  void SetCurrentSettings(const NewRenderSettings& render, const NewOutputSettings& output);
  // The preset of the entry that holds the job's settings, null when none was given.
  Preset* CurrentSettings() const { return current_.get(); }
  bool IsCurrentSettings(const Preset* preset) const { return preset != nullptr && preset == current_.get(); }

  // Rebuilds the entries from the library's order, keeping the selection when it still exists.
  void Refill();
  Preset* SelectedPreset() const;
  void SelectPreset(const Preset* preset);
  QListWidgetItem* ItemOf(const Preset* preset) const;
  static Preset* PresetOf(const QListWidgetItem* item);

  // The wizard finished with the selected entry: a library preset becomes the most recent and
  // the most-recently-used order is written back. Nothing for the current-settings entry.
  void RememberChoice();

  // How times and distances show in the "Edit Preset" dialog.
  void SetDisplayUnits(const DisplayUnits& units) { units_ = units; }

  // The entry menu of `item`, or the empty area's menu for null. The caller owns the menu.
  QMenu* MakeMenu(QListWidgetItem* item);

  // The menu commands.
  void EditEntry(Preset& preset);  // the "Edit Preset" dialog, modal
  Preset* DuplicateEntry(Preset& preset);
  bool DeleteEntry(Preset& preset);
  // Starts editing the entry's name in place; the new name is taken when the edit ends.
  void RenameEntry(Preset& preset);
  Preset* NewPresetEntry();

 signals:
  void PresetChosen(tessary::Preset* preset);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QListWidgetItem* AddEntry(Preset& preset);
  // Asks the name of a new preset; none when cancelled, empty or taken (with a message).
  std::optional<std::string> AskNewName(const std::string& initial);
  void NameEdited(QListWidgetItem* item);

  PresetLibrary& library_;
  Prompts& prompts_;
  std::unique_ptr<NewRenderSettingsPreset> current_;
  DisplayUnits units_;
  bool filling_ = false;
};

}  // namespace tessary
