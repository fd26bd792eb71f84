/*
 * Edits a preset in a modal dialog: its render settings in a property tree, its name, and a
 * thumbnail made from a picture file. The tree edits a copy of the render settings and the dialog
 * keeps a copy of the thumbnail; accept checks the name and the picture, then writes both copies
 * into the preset and, with a library, saves it under its name or renames it. Pictures are read
 * through ReadFileContents with a size cap and decoded by QImage, and any failure is shown as a
 * message instead of closing the dialog.
 */
#include "ui/preset_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "support/files.h"
#include "support/prompts.h"
#include "support/string_table.h"
#include "ui/preset_picker.h"
#include "ui/property_editor.h"

namespace tessary {

namespace {

// String-table ids of the messages used below.
constexpr std::int32_t kPresetNameTaken = 7262;
constexpr std::int32_t kNotAPicture = 7263;
constexpr std::int32_t kPresetNeedsName = 7264;
// Pairs of description and patterns separated by '|', in the format the prompts' open request
// takes.
constexpr const char* kPictureFilter =
    "Pictures (*.png *.jpg *.jpeg *.bmp *.tga *.gif)|*.png;*.jpg;*.jpeg;*.bmp;*.tga;*.gif|IMAGE|All Files "
    "(*.*)|*.*|****||";

}  // namespace

CEditPresetDialog::CEditPresetDialog(Preset& preset, Prompts& prompts, PresetLibrary* library,
                                     Presets* collection, const DisplayUnits& units, QWidget* parent)
    : QDialog(parent),
      preset_(preset),
      prompts_(prompts),
      library_(library),
      collection_(collection),
      render_(std::make_unique<NewRenderSettings>()),
      thumbnail_(preset.thumbnail),
      editor_(new PropertyEditor(this)),
      nameEdit_(new QLineEdit(QString::fromStdString(preset.name), this)),
      imageEdit_(new QLineEdit(this)),
      picture_(new QLabel(this)) {
  setWindowTitle(QStringLiteral("Edit Preset"));
  // The dialog edits a copy, so Cancel leaves the preset as it was.
  static_cast<SettingsRecord&>(*render_) = preset.RenderRecord();

  editor_->SetDisplayUnits(units.timeFormat, units.unit);
  editor_->SetFallbackFps(units.fps);
  editor_->SetPrompts(&prompts);
  // The tree holds a raw pointer into render_, which is why the destructor clears it first.
  editor_->SetRecord(render_.get());
  // The job's own settings are not a preset with a name of their own.
  nameEdit_->setReadOnly(library_ == nullptr);

  auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
  connect(browse, &QPushButton::clicked, this, &CEditPresetDialog::BrowseImage);
  connect(imageEdit_, &QLineEdit::editingFinished, this, [this] {
    // Leaving an emptied field keeps the current thumbnail; only a non-empty path is loaded.
    if (!imageEdit_->text().isEmpty()) LoadImage();
  });
  auto* imageRow = new QHBoxLayout;
  imageRow->addWidget(imageEdit_, 1);
  imageRow->addWidget(browse);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Name:"), nameEdit_);
  form->addRow(QStringLiteral("Image:"), imageRow);
  form->addRow(QString(), picture_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CEditPresetDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CEditPresetDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(editor_, 1);
  layout->addWidget(buttons);
  ShowThumbnail();
  resize(460, 560);
}

CEditPresetDialog::~CEditPresetDialog() {
  // The tree lets go of the copy before the copy goes.
  editor_->SetRecord(nullptr);
}

void CEditPresetDialog::ShowThumbnail() {
  // No thumbnail and an empty bitmap both clear the label.
  if (thumbnail_ && !thumbnail_->Empty()) {
    picture_->setPixmap(QPixmap::fromImage(ThumbnailImage(*thumbnail_)));
  } else {
    picture_->clear();
  }
}

void CEditPresetDialog::BrowseImage() {
  FileRequest request;
  request.title = "Image";
  request.filter = kPictureFilter;
  request.startPath = imageEdit_->text().toStdString();
  // A cancelled request returns no path and leaves the field and thumbnail as they were.
  if (const auto path = prompts_.OpenRequest(request)) {
    imageEdit_->setText(QString::fromStdString(*path));
    LoadImage();
  }
}

bool CEditPresetDialog::LoadImage() {
  const QString path = imageEdit_->text();
  // Read through the server's own file reading: a regular file of sensible size only, so a typed
  // FIFO or device never holds up the window.
  constexpr std::uintmax_t kMaxPictureBytes = 64u << 20;
  std::string bytes;
  QImage image;
  if (ReadFileContents(path.toStdString(), bytes, kMaxPictureBytes)) {
    // fromRawData does not copy, which holds here because `bytes` outlives the decode into
    // `image`.
    image = QImage::fromData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }
  // A file that cannot be read and one that does not decode give the same message, and the old
  // thumbnail stays.
  if (image.isNull()) {
    prompts_.MessageRequest(Strings().Format(kNotAPicture, path.toStdString()),
                            kRequestOk | kRequestErrorIcon, kAnswerYes);
    return false;
  }
  thumbnail_ = ThumbnailFromImage(image);
  ShowThumbnail();
  return true;
}

void CEditPresetDialog::accept() {
  // The name is trimmed first: "  Night " is checked and stored as "Night".
  const std::string name = nameEdit_->text().trimmed().toStdString();
  if (name.empty()) {
    prompts_.MessageRequest(Strings().Get(kPresetNeedsName), kRequestOk | kRequestErrorIcon, kAnswerYes);
    return;
  }
  if (collection_ != nullptr) {
    const Preset* holder = collection_->Find(name);
    // Finding the preset itself is no clash, so keeping the old name passes.
    if (holder != nullptr && holder != &preset_) {
      prompts_.MessageRequest(Strings().Format(kPresetNameTaken, name), kRequestOk | kRequestErrorIcon,
                              kAnswerYes);
      return;
    }
  }
  // The picture is loaded again even if already loaded, so a path typed without leaving the field
  // is still taken; a bad picture keeps the dialog open.
  if (!imageEdit_->text().isEmpty() && !LoadImage()) return;

  // Only after every check passes is the preset changed, so a refused OK leaves it untouched.
  preset_.RenderRecord() = *render_;
  preset_.thumbnail = thumbnail_;
  if (library_ != nullptr) {
    // A new name is a new file: Rename deletes the old one and saves under the new name.
    if (name != preset_.name) {
      library_->Rename(preset_, name);
    } else {
      library_->Save(preset_);
    }
  }
  // Without a library, the settings and thumbnail are still written but the name is never applied.
  QDialog::accept();
}

}  // namespace tessary
