/*
 * Answers the program's prompt requests with Qt dialogs shown over parent_: message boxes, text
 * input, file and folder choosers, and two radio-button dialogs for disabling jobs or slaves. Each
 * request runs modally and returns only after the user answers. An empty or cancelled answer
 * becomes std::nullopt, or kAnswerCancel for message boxes. QtFileFilter turns the program's
 * pipe-separated filter strings into Qt's ";;" filter syntax for the file dialogs.
 */
#include "ui/qt_prompts.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "support/strings.h"

namespace tessary {

namespace {

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The static file dialogs return an empty path on cancel, which becomes nullopt.
std::optional<std::string> Chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

}  // namespace

QString QtFileFilter(const std::string& filter) {
  // Pairs of description and pattern, each followed by a type code: "Desc|*.a;*.b|CODE|…||".
  const std::vector<std::string> parts = Split(filter, '|');
  QStringList filters;
  // Steps three pieces at a time, stopping at an empty description or when no pattern piece
  // follows. A description "Images (*.png)" with patterns "*.png;*.jpg" becomes "Images (*.png
  // *.jpg)".
  for (std::size_t i = 0; i + 1 < parts.size(); i += 3) {
    if (parts[i].empty()) break;
    QString patterns = Q(parts[i + 1]);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Only the text before the first '(' of the description is kept, so a pattern list already in
    // it is not repeated.
    filters << Q(parts[i]).section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") + patterns +
                   QStringLiteral(")");
  }
  return filters.join(QStringLiteral(";;"));
}

// The low bits of `kind` choose the buttons and kRequestErrorIcon chooses the icon. Both
// Yes/No/Cancel variants show the same buttons. A preselected default applies only when that
// button exists. Yes and Ok both answer kAnswerYes; closing the box counts as Cancel.
int QtPrompts::MessageRequest(std::string_view text, int kind, int preselected) {
  QMessageBox box(parent_);
  box.setWindowTitle(QStringLiteral("Tessary"));
  box.setText(Q(text));
  const bool error = (kind & kRequestErrorIcon) != 0;
  switch (kind & kRequestKindMask) {
    case kRequestYesNoCancel:
    case kRequestYesNoCancelNoDefault:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case kRequestOkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case kRequestYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  box.setIcon(error ? QMessageBox::Critical
                    : ((kind & kRequestKindMask) == kRequestOk ? QMessageBox::Information : QMessageBox::Question));
  if (preselected == kAnswerNo && box.button(QMessageBox::No)) box.setDefaultButton(QMessageBox::No);
  if (preselected == kAnswerCancel && box.button(QMessageBox::Cancel)) box.setDefaultButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes:
    case QMessageBox::Ok: return kAnswerYes;
    case QMessageBox::No: return kAnswerNo;
    default: return kAnswerCancel;
  }
}

std::optional<std::string> QtPrompts::StringRequest(std::string_view prompt, std::string_view title,
                                                    std::string_view initial) {
  bool ok = false;
  // `ok` is false on Cancel. An accepted empty text returns an empty string, not nullopt.
  const QString text = QInputDialog::getText(parent_, Q(title), Q(prompt), QLineEdit::Normal, Q(initial), &ok);
  if (!ok) return std::nullopt;
  return text.toStdString();
}

std::optional<std::string> QtPrompts::OpenRequest(const FileRequest& request) {
  return Chosen(QFileDialog::getOpenFileName(parent_, Q(request.title), Q(request.startPath),
                                             QtFileFilter(request.filter)));
}

std::optional<std::string> QtPrompts::SaveRequest(const FileRequest& request) {
  // A dialog instance is used instead of the static call so the default suffix can be set.
  QFileDialog dialog(parent_, Q(request.title), Q(request.startPath), QtFileFilter(request.filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(Q(request.defaultSuffix));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> QtPrompts::DirRequest(std::string_view title, std::string_view startFolder) {
  return Chosen(QFileDialog::getExistingDirectory(parent_, Q(title), Q(startFolder)));
}

// Shows only an OK button, so a choice is always returned. The first option starts checked, and
// the button ids 0 to 2 are cast directly to DisableJobChoice.
DisableJobChoice QtPrompts::AskDisableJob() {
  QDialog dialog(parent_);
  dialog.setWindowTitle(QStringLiteral("Disable Job"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("No more frames will be allowed to start rendering while this job is "
                                              "disabled."),
                               &dialog));
  layout->addWidget(new QLabel(QStringLiteral("There are frames that are currently being rendered which MUST have "
                                              "one of the  following done to them."),
                               &dialog));
  QButtonGroup group(&dialog);
  const char* choices[] = {"Pause slaves that are rendering these frames.",
                           "Abort slaves that are rendering these frames.",
                           "Allow slaves to finish their in progress frames."};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QRadioButton(QString::fromLatin1(choices[i]), &dialog);
    group.addButton(button, i);
    layout->addWidget(button);
  }
  group.button(0)->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog.exec();
  return static_cast<DisableJobChoice>(group.checkedId() < 0 ? 0 : group.checkedId());
}

// Cancel or closing returns nullopt. The button whose id equals DisableJobChoice::Abort starts
// checked, and ids are cast directly to the choice.
std::optional<DisableJobChoice> QtPrompts::AskDisableSlaves() {
  QDialog dialog(parent_);
  dialog.setWindowTitle(QStringLiteral("Disable Job"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(
      QStringLiteral("Some of the selected slaves are currently rendering frames.  Select one of the following."),
      &dialog));
  QButtonGroup group(&dialog);
  const char* choices[] = {"Pause slaves that are rendering.", "Abort slaves that are rendering.",
                           "Allow slaves to finish their in progress frame."};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QRadioButton(QString::fromLatin1(choices[i]), &dialog);
    group.addButton(button, i);
    layout->addWidget(button);
  }
  group.button(static_cast<int>(DisableJobChoice::Abort))->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return static_cast<DisableJobChoice>(group.checkedId() < 0 ? 1 : group.checkedId());
}

}  // namespace tessary
