#pragma once
// The record dialogs: a job's error records, a job's bans, and a slave's error records
// (CSlaveErrorDlg). One resizable list with "OK" and "Remove" beside it; a header click sorts the
// rows with the direction that all dialogs of the kind share; "Remove" frees the selected
// records. Titles, columns, cells, widths and sort orders are those of records/record_dialogs.h.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "records/record_dialogs.h"

class QPushButton;
class QTreeWidget;

namespace tessary {

class CRecordDialog final : public QDialog {
  Q_OBJECT

 public:
  // The job error dialog (JobErrors) or the ban dialog (Bans) of `job`; the column widths come
  // from `registry` and go back there when the dialog is destroyed.
  CRecordDialog(Job& job, RecordDialogKind kind, Registry& registry, QWidget* parent = nullptr);
  // The slave error dialog; its widths are not kept.
  explicit CRecordDialog(SlaveRecord& slave, QWidget* parent = nullptr);
  ~CRecordDialog() override;

  RecordDialogKind Kind() const { return kind_; }
  QTreeWidget& List() const { return *list_; }
  QPushButton& OkButton() const { return *ok_; }
  QPushButton& RemoveButton() const { return *remove_; }

  // A click on the header of `column`.
  void SortByColumn(int column);
  // "Remove": the records of the selected rows go.
  void RemoveSelected();

  // The list, one record a row, as records of the given type; rows keep their records.
  class Rows;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  CRecordDialog(RecordDialogKind kind, const std::string& name, std::unique_ptr<Rows> rows,
                Registry* registry, QWidget* parent);
  // Shows the rows again, keeping the selection with its records.
  void Fill();
  void Layout();

  RecordDialogKind kind_;
  std::unique_ptr<Rows> rows_;
  Registry* registry_;
  QTreeWidget* list_;
  QPushButton* ok_;
  QPushButton* remove_;
  int laidOutListWidth_ = -1;
  std::size_t filledGeneration_ = 0;  // the rows' generation the list was last filled from
};

// Opens the job error dialog or the ban dialog of `job` (modal); the job's row in the job view
// shows the records that remain.
void ShowJobRecords(QWidget* parent, Job& job, RecordDialogKind kind, Registry& registry);
// Opens the slave error dialog of `slave` (modal), then draws its row in its pool again.
void ShowSlaveErrors(QWidget* parent, SlaveRecord& slave);

}  // namespace tessary
