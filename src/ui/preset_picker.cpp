/*
 * Lists render-settings presets as icons with names and runs the commands on them: edit,
 * duplicate, delete, rename and new. Each list item carries a raw pointer to its Preset in a
 * custom role, and Refill rebuilds every item from the library's order, optionally led by a
 * picker-owned copy of the job's settings, then restores the selection by pointer. The filling_
 * flag stays set while items are built or their text is reset, so those changes neither emit
 * PresetChosen nor count as user renames. The file also holds the conversions between RgbBitmap
 * thumbnails and QImage.
 */
#include "ui/preset_picker.h"

#include <QContextMenuEvent>
#include <QMenu>

#include "support/prompts.h"
#include "support/string_table.h"
#include "ui/preset_dialog.h"

namespace tessary {

namespace {

// String-table ids of texts and messages used below.
constexpr std::int32_t kCurrentSettingsName = 7260;
constexpr std::int32_t kNewPresetNamePrompt = 7261;
constexpr std::int32_t kPresetNameTaken = 7262;
constexpr std::int32_t kCopyOf = 7019;
// One past Qt::UserRole, holding the entry's Preset pointer as void*.
constexpr int kPresetRole = Qt::UserRole + 1;
const QSize kThumbnailSize(80, 60);

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QImage ThumbnailImage(const RgbBitmap& thumbnail) {
  // Copies channel by channel into a 24-bit image of the same size.
  QImage image(thumbnail.Width(), thumbnail.Height(), QImage::Format_RGB888);
  for (int y = 0; y < thumbnail.Height(); ++y) {
    for (int x = 0; x < thumbnail.Width(); ++x) {
      image.setPixel(x, y,
                     qRgb(thumbnail.At(x, y, RgbBitmap::kRed), thumbnail.At(x, y, RgbBitmap::kGreen),
                          thumbnail.At(x, y, RgbBitmap::kBlue)));
    }
  }
  return image;
}

RgbBitmap ThumbnailFromImage(const QImage& image, int maxWidth, int maxHeight) {
  // A null image gives an empty bitmap, which callers treat as no thumbnail.
  if (image.isNull()) return {};
  QImage picture = image;
  // Only shrinks, never enlarges: 400x300 becomes 80x60, 200x50 becomes 80x20 (factor 0.4), and
  // 40x30 stays as it is.
  if (picture.width() > maxWidth || picture.height() > maxHeight) {
    picture = picture.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  // Converting to RGB888 drops any alpha before the pixels are copied.
  picture = picture.convertToFormat(QImage::Format_RGB888);
  RgbBitmap thumbnail(picture.width(), picture.height());
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      thumbnail.SetPixel(x, y, static_cast<std::uint8_t>(qRed(pixel)),
                         static_cast<std::uint8_t>(qGreen(pixel)), static_cast<std::uint8_t>(qBlue(pixel)));
    }
  }
  return thumbnail;
}

PresetPicker::PresetPicker(PresetLibrary& presets, Prompts& prompts, QWidget* parent)
    : QListWidget(parent), library_(presets), prompts_(prompts) {
  setIconSize(kThumbnailSize);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // editItem in RenameEntry still opens the editor, as it does not depend on the triggers, only on
  // the item being editable.
  setEditTriggers(QAbstractItemView::NoEditTriggers);  // names are edited only through "Rename"
  connect(this, &QListWidget::itemChanged, this, &PresetPicker::NameEdited);
  connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    // Rebuilding the list changes the current item too; filling_ keeps those changes from reaching
    // listeners.
    if (!filling_) emit PresetChosen(PresetOf(item));
  });
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (Preset* preset = PresetOf(item)) EditEntry(*preset);
  });
  Refill();
}

PresetPicker::~PresetPicker() = default;

void PresetPicker::SetCurrentSettings(const NewRenderSettings& render, const NewOutputSettings& output) {
  auto current = std::make_unique<NewRenderSettingsPreset>();
  current->name = Strings().Get(kCurrentSettingsName);
  current->renderSettings = render;
  current->outputSettings = output;
  // Replacing current_ frees the previous copy; the following Refill lists the new one and
  // SelectPreset makes it current.
  current_ = std::move(current);
  Refill();
  SelectPreset(current_.get());
}

QListWidgetItem* PresetPicker::AddEntry(Preset& preset) {
  auto* item = new QListWidgetItem(ToQString(preset.name), this);
  if (preset.thumbnail && !preset.thumbnail->Empty())
    item->setIcon(QIcon(QPixmap::fromImage(ThumbnailImage(*preset.thumbnail))));
  // The pointer stays valid only while the preset lives, so entries are rebuilt after any command
  // that adds, deletes or reorders presets.
  item->setData(kPresetRole, QVariant::fromValue(static_cast<void*>(&preset)));
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The current-settings entry is never editable, so no in-place rename can start on it.
  if (!IsCurrentSettings(&preset)) flags |= Qt::ItemIsEditable;
  item->setFlags(flags);
  return item;
}

void PresetPicker::Refill() {
  const Preset* selected = SelectedPreset();
  filling_ = true;
  // clear() and the icon, data and flag calls in AddEntry all raise signals; filling_ keeps them
  // from PresetChosen and NameEdited.
  clear();
  if (current_) AddEntry(*current_);
  // The library's list order, most recently used first, is the display order.
  for (const auto& preset : library_.RenderPresets().List()) AddEntry(*preset);
  filling_ = false;
  // The selection stays on its preset if that one is still listed.
  if (QListWidgetItem* item = ItemOf(selected)) {
    filling_ = true;
    setCurrentItem(item);
    filling_ = false;
  }
}

Preset* PresetPicker::PresetOf(const QListWidgetItem* item) {
  // A null item, as for the empty area, gives a null preset.
  return item == nullptr ? nullptr : static_cast<Preset*>(item->data(kPresetRole).value<void*>());
}

QListWidgetItem* PresetPicker::ItemOf(const Preset* preset) const {
  if (preset == nullptr) return nullptr;
  for (int row = 0; row < count(); ++row) {
    if (PresetOf(item(row)) == preset) return item(row);
  }
  return nullptr;
}

Preset* PresetPicker::SelectedPreset() const { return PresetOf(currentItem()); }

void PresetPicker::SelectPreset(const Preset* preset) {
  if (QListWidgetItem* item = ItemOf(preset)) setCurrentItem(item);
}

void PresetPicker::RememberChoice() {
  Preset* preset = SelectedPreset();
  // The current-settings entry has no place in the library, so nothing is recorded for it.
  if (preset == nullptr || IsCurrentSettings(preset)) return;
  library_.FinishWithPreset(library_.RenderPresets(), *preset);
  // FinishWithPreset reorders the library, so the entries are rebuilt to match.
  Refill();
}

QMenu* PresetPicker::MakeMenu(QListWidgetItem* item) {
  auto* menu = new QMenu(this);
  Preset* preset = PresetOf(item);
  // Null means the click was on the empty area, which only offers a new preset.
  if (preset == nullptr) {
    connect(menu->addAction(QStringLiteral("&New Preset...")), &QAction::triggered, this,
            [this] { NewPresetEntry(); });
    return menu;
  }
  QAction* edit = menu->addAction(QStringLiteral("&Edit..."));
  menu->setDefaultAction(edit);
  QAction* duplicate = menu->addAction(QStringLiteral("Duplicate..."));
  QAction* remove = menu->addAction(QStringLiteral("Delete"));
  QAction* rename = menu->addAction(QStringLiteral("Rename"));
  // The job's own settings have no file to delete and no name of their own.
  remove->setEnabled(!IsCurrentSettings(preset));
  rename->setEnabled(!IsCurrentSettings(preset));
  connect(edit, &QAction::triggered, this, [this, preset] { EditEntry(*preset); });
  connect(duplicate, &QAction::triggered, this, [this, preset] { DuplicateEntry(*preset); });
  connect(remove, &QAction::triggered, this, [this, preset] { DeleteEntry(*preset); });
  connect(rename, &QAction::triggered, this, [this, preset] { RenameEntry(*preset); });
  return menu;
}

void PresetPicker::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = MakeMenu(itemAt(event->pos()));
  // exec blocks until the menu closes, so the chosen command has already run when the menu is
  // deleted.
  menu->exec(event->globalPos());
  delete menu;
}

void PresetPicker::EditEntry(Preset& preset) {
  const bool own = IsCurrentSettings(&preset);
  // For the current-settings entry the dialog gets no library and no collection, so nothing is
  // saved and the name field is read-only.
  CEditPresetDialog dialog(preset, prompts_, own ? nullptr : &library_,
                           own ? nullptr : &library_.RenderPresets(), units_, this);
  // Rebuilding shows a changed name or thumbnail; Cancel leaves the list as it was.
  if (dialog.exec() == QDialog::Accepted) Refill();
}

std::optional<std::string> PresetPicker::AskNewName(const std::string& initial) {
  const auto answer = prompts_.StringRequest(Strings().Get(kNewPresetNamePrompt), "Preset", initial);
  // Cancelling and an empty answer both mean no new preset, with no message.
  if (!answer || answer->empty()) return std::nullopt;
  // The answer is checked exactly as typed, without trimming.
  if (library_.RenderPresets().Find(*answer) != nullptr) {
    prompts_.MessageRequest(Strings().Format(kPresetNameTaken, *answer), kRequestOk | kRequestErrorIcon,
                            kAnswerYes);
    return std::nullopt;
  }
  return answer;
}

Preset* PresetPicker::DuplicateEntry(Preset& preset) {
  Presets& collection = library_.RenderPresets();
  // The suggested name is already unique, but the user may still type a taken one, which
  // AskNewName refuses.
  const auto name = AskNewName(collection.UniqueName(Strings().Format(kCopyOf, preset.name)));
  if (!name) return nullptr;
  Preset& copy = library_.Duplicate(collection, preset, *name);
  Refill();
  SelectPreset(&copy);
  return &copy;
}

Preset* PresetPicker::NewPresetEntry() {
  Presets& collection = library_.RenderPresets();
  const auto name = AskNewName(collection.UniqueName("New Preset"));
  if (!name) return nullptr;
  // The job's current settings when the picker has them, else the defaults.
  NewRenderSettings render;
  NewOutputSettings output;
  if (current_) {
    render = current_->renderSettings;
    output = current_->outputSettings;
  }
  Preset& added = library_.NewPreset(collection, render, output, *name);
  Refill();
  SelectPreset(&added);
  return &added;
}

bool PresetPicker::DeleteEntry(Preset& preset) {
  if (IsCurrentSettings(&preset)) return false;
  // The library may refuse, in which case the list is left as it was.
  if (!library_.Delete(library_.RenderPresets(), preset)) return false;
  Refill();
  return true;
}

void PresetPicker::RenameEntry(Preset& preset) {
  if (IsCurrentSettings(&preset)) return;
  if (QListWidgetItem* item = ItemOf(&preset)) {
    setCurrentItem(item);
    editItem(item);
  }
}

void PresetPicker::NameEdited(QListWidgetItem* item) {
  if (filling_) return;
  Preset* preset = PresetOf(item);
  if (preset == nullptr || IsCurrentSettings(preset)) return;
  const std::string name = item->text().trimmed().toStdString();
  // The holder is the preset already using the typed name, if any.
  const Preset* holder = library_.RenderPresets().Find(name);
  // An empty or unchanged name does nothing beyond resetting the text below.
  if (!name.empty() && name != preset->name) {
    if (holder != nullptr && holder != preset) {
      prompts_.MessageRequest(Strings().Format(kPresetNameTaken, name), kRequestOk | kRequestErrorIcon,
                              kAnswerYes);
    } else {
      library_.Rename(*preset, name);
    }
  }
  // The entry shows the name the preset has now, whatever was typed.
  filling_ = true;
  item->setText(ToQString(preset->name));
  filling_ = false;
}

}  // namespace tessary
