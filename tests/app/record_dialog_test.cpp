// The record dialogs over a real job's error and ban lists and a slave's error records.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

#include "../farm/pool_test_support.h"
#include "farm/job.h"
#include "ui/record_dialog.h"

namespace tessary::test {
namespace {

// Each test gets a new document with one job named "Shot". The sort direction is shared by every
// dialog of a kind and outlives a dialog, so the three kinds are reset here or one test's clicks
// would carry into the next.
class RecordDialogs : public PoolFixture {
 protected:
  RecordDialogs() : doc(documents.New()) {
    std::unique_ptr<Job> made = doc.MakeJob();
    made->SetName("Shot");
    job = &doc.AppendLoadedJob(std::move(made));
    for (RecordDialogKind kind :
         {RecordDialogKind::JobErrors, RecordDialogKind::Bans, RecordDialogKind::SlaveErrors})
      RecordSortDirection(kind).Reset();
  }

  static JobRecordFields Fields(std::string description, std::string slave, std::uint32_t frame, CTime time) {
    JobRecordFields fields;
    fields.description = std::move(description);
    fields.slaveName = std::move(slave);
    fields.frame = frame;
    fields.time = time;
    return fields;
  }
  // The texts of one column, top row first, as the list shows them now.
  static std::vector<std::string> Column(const CRecordDialog& dialog, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < dialog.List().topLevelItemCount(); ++row)
      texts.push_back(dialog.List().topLevelItem(row)->text(column).toStdString());
    return texts;
  }
  // Clears the selection first, so only the given rows end up selected.
  static void SelectRows(CRecordDialog& dialog, std::initializer_list<int> rows) {
    dialog.List().clearSelection();
    for (int row : rows) dialog.List().topLevelItem(row)->setSelected(true);
  }

  CPoolDoc& doc;
  Job* job = nullptr;
};

TEST_F(RecordDialogs, RowsStandByTheFirstColumnAndSortWithTheSharedDirection) {
  const CTime t = clock.Now();
  job->AddLoadedError({Fields("render crashed", "node-b", 12, t + 20)});
  job->AddLoadedError({Fields("Out of memory", "node-a", 9, t + 30)});
  job->AddLoadedError({Fields("missing texture", "node-c", 100, t + 10)});
  CRecordDialog dialog(*job, RecordDialogKind::JobErrors, registry);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Job [Shot] errors.");
  std::vector<std::string> headers;
  for (int column = 0; column < dialog.List().columnCount(); ++column)
    headers.push_back(dialog.List().headerItem()->text(column).toStdString());
  EXPECT_EQ(headers,
            (std::vector<std::string>{"Description", "Slave Name", "Frame", "%", "Elapsed", "Time"}));
  // Added in list order, they stand by description without regard to case.
  EXPECT_EQ(Column(dialog, 0),
            (std::vector<std::string>{"missing texture", "Out of memory", "render crashed"}));

  // Frames compare as numbers; each click flips the direction, whichever column it was.
  SelectRows(dialog, {1});
  // The direction starts ascending after the reset, and frames compare as numbers: 9, 12, 100
  // rather than 100, 12, 9 as text.
  emit dialog.List().header()->sectionClicked(2);
  EXPECT_EQ(Column(dialog, 2), (std::vector<std::string>{"9", "12", "100"}));
  // Sorting moved the rows, but the one selected before the click stays selected.
  ASSERT_EQ(dialog.List().selectedItems().size(), 1);
  EXPECT_EQ(dialog.List().selectedItems().front()->text(0).toStdString(), "Out of memory");
  // The second click flips to descending even though it is on another column: times t+30, t+20,
  // t+10.
  emit dialog.List().header()->sectionClicked(5);
  EXPECT_EQ(Column(dialog, 0),
            (std::vector<std::string>{"Out of memory", "render crashed", "missing texture"}));

  // Another dialog of the kind goes on with the shared flag; the ban dialog has its own.
  CRecordDialog again(*job, RecordDialogKind::JobErrors, registry);
  // This new dialog reads the shared flag, so its first click flips back to ascending.
  emit again.List().header()->sectionClicked(1);
  EXPECT_EQ(Column(again, 1), (std::vector<std::string>{"node-a", "node-b", "node-c"}));
  job->AddLoadedBan({Fields("crashed twice", "node-b", 3, t)});
  job->AddLoadedBan({Fields("crash limit", "node-a", 4, t)});
  CRecordDialog bans(*job, RecordDialogKind::Bans, registry);
  EXPECT_EQ(bans.windowTitle().toStdString(), "Slaves Banned from Job [Shot]");
  // The first column of the ban dialog is the slave name.
  EXPECT_EQ(Column(bans, 0), (std::vector<std::string>{"node-a", "node-b"}));
  // The ban flag was never flipped by the error dialogs' clicks, so this first click sorts
  // ascending.
  emit bans.List().header()->sectionClicked(2);
  EXPECT_EQ(Column(bans, 2), (std::vector<std::string>{"3", "4"}));
}

TEST_F(RecordDialogs, RemoveFreesTheSelectedRecordsAndKeepsTheRestInTheirRows) {
  const CTime t = clock.Now();
  for (const char* name : {"a", "b", "c", "d"})
    job->AddLoadedError({Fields(std::string("error ") + name, name, 1, t)});
  // Cleared so that the check at the end proves the removal marked the document as modified.
  doc.SetModifiedFlag(false);
  CRecordDialog dialog(*job, RecordDialogKind::JobErrors, registry);
  emit dialog.List().header()->sectionClicked(0);
  emit dialog.List().header()->sectionClicked(0);  // descending: d c b a
  // In descending order rows 0 and 2 are "error d" and "error b".
  SelectRows(dialog, {0, 2});
  dialog.RemoveButton().click();
  EXPECT_EQ(Column(dialog, 0), (std::vector<std::string>{"error c", "error a"}));
  // The job's own list keeps the order the records were added in: a, then c.
  ASSERT_EQ(job->Errors().size(), 2u);
  EXPECT_EQ(job->Errors()[0].description, "error a");
  EXPECT_EQ(job->Errors()[1].description, "error c");
  EXPECT_TRUE(doc.IsModified());
  // Nothing selected: nothing goes.
  dialog.RemoveButton().click();
  EXPECT_EQ(job->Errors().size(), 2u);

  // A ban removed forgets its slave's crashes; the other ban keeps its slave's count.
  job->AddLoadedBan({Fields("crash limit", "node-a", 4, t)});
  job->AddLoadedBan({Fields("crash limit", "node-b", 4, t)});
  // One crash each, so removing node-a's ban must bring its count to 0 while node-b stays at 1.
  job->CountCrash("node-a");
  job->CountCrash("node-b");
  CRecordDialog bans(*job, RecordDialogKind::Bans, registry);
  SelectRows(bans, {0});
  // The same removal as the button, called directly.
  bans.RemoveSelected();
  EXPECT_EQ(Column(bans, 0), std::vector<std::string>{"node-b"});
  EXPECT_EQ(job->GetCrashCount("node-a"), 0);
  EXPECT_EQ(job->GetCrashCount("node-b"), 1);
}

// Slaves keep reporting while a dialog is open: records join the list, which may move them all in
// memory, and one may be cleared elsewhere. The rows keep to their records, or start again.
TEST_F(RecordDialogs, RecordsAddedOrClearedWhileOpenLeaveTheRowsSound) {
  const CTime t = clock.Now();
  for (const char* name : {"b", "a"}) job->AddLoadedError({Fields(std::string("error ") + name, name, 1, t)});
  CRecordDialog dialog(*job, RecordDialogKind::JobErrors, registry);
  ASSERT_EQ(Column(dialog, 0), (std::vector<std::string>{"error a", "error b"}));
  SelectRows(dialog, {0});
  // Two hundred records join the job after the dialog was built, and the dialog does not list
  // them.
  for (int i = 0; i < 200; ++i) job->AddLoadedError({Fields("later " + std::to_string(i), "c", 1, t)});

  emit dialog.List().header()->sectionClicked(0);
  emit dialog.List().header()->sectionClicked(0);  // descending: b a
  EXPECT_EQ(Column(dialog, 0), (std::vector<std::string>{"error b", "error a"}));
  ASSERT_EQ(dialog.List().selectedItems().size(), 1);
  EXPECT_EQ(dialog.List().selectedItems()[0]->text(0), "error a") << "the selection stays with its record";
  SelectRows(dialog, {0});
  // Row 0 in descending order is "error b", so that is the record removed.
  dialog.RemoveSelected();
  EXPECT_EQ(Column(dialog, 0), std::vector<std::string>{"error a"});
  // 202 records less the one removed.
  ASSERT_EQ(job->Errors().size(), 201u);
  EXPECT_EQ(job->Errors()[0].description, "error a");
  EXPECT_EQ(job->Errors()[1].description, "later 0");

  SelectRows(dialog, {0});
  // Clearing drops every record the rows pointed at; the next click rebuilds the list from the
  // single new record and leaves no row selected.
  job->ClearJobErrors();
  job->AddLoadedError({Fields("after clearing", "d", 1, t)});
  emit dialog.List().header()->sectionClicked(0);
  EXPECT_EQ(Column(dialog, 0), std::vector<std::string>{"after clearing"});
  EXPECT_TRUE(dialog.List().selectedItems().isEmpty()) << "no record the person did not choose is selected";
}

TEST_F(RecordDialogs, SlaveErrorDialogListsRemovesAndGivesNewWidthToTheDescription) {
  SlaveRecord slave;
  slave.name = "node-7";
  const CTime t = clock.Now();
  slave.errors = {{"lost connection", t + 5}, {"disk full", t + 9}, {"Bad licence", t + 1}};
  CRecordDialog dialog(slave);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Slave [node-7] errors.");
  EXPECT_EQ(Column(dialog, 0), (std::vector<std::string>{"Bad licence", "disk full", "lost connection"}));
  emit dialog.List().header()->sectionClicked(1);
  // Column 1 is the time: t+1, t+5, t+9.
  EXPECT_EQ(Column(dialog, 0), (std::vector<std::string>{"Bad licence", "lost connection", "disk full"}));

  // Default widths with no stored values: 310 for the description and 130 for the time.
  EXPECT_EQ(dialog.List().header()->sectionSize(0), 310);
  EXPECT_EQ(dialog.List().header()->sectionSize(1), 130);
  dialog.show();
  dialog.resize(600, 300);
  const int description = dialog.List().header()->sectionSize(0);
  dialog.resize(700, 320);
  // All 100 extra pixels of width go to the description; the time column stays 130.
  EXPECT_EQ(dialog.List().header()->sectionSize(0), description + 100);
  EXPECT_EQ(dialog.List().header()->sectionSize(1), 130);
  // The list fills the window apart from an 85-pixel strip on the right for the buttons and 5
  // pixels at the bottom.
  EXPECT_EQ(dialog.List().geometry(), QRect(0, 0, 700 - 85, 320 - 5));
  EXPECT_EQ(dialog.OkButton().pos(), QPoint(700 - 80, 10));
  EXPECT_EQ(dialog.RemoveButton().pos(), QPoint(700 - 80, 50));
  dialog.resize(100, 50);
  // The dialog does not shrink below 360 by 200.
  EXPECT_EQ(dialog.size(), QSize(360, 200));

  SelectRows(dialog, {2});
  // Row 2 in time order is "disk full", and it is taken out of the slave's own records, with the
  // others kept in their order.
  dialog.RemoveSelected();
  EXPECT_EQ(slave.errors,
            (std::vector<SlaveErrorRecord>{{"lost connection", t + 5}, {"Bad licence", t + 1}}));
}

TEST_F(RecordDialogs, JobDialogWidthsAreReadAndWrittenUnderTheirColumnsKeys) {
  MemoryRegistry store;
  // In the ban dialog the description is column 1, so this stored 200 becomes section 1's width.
  store.SetRegistryValue("Job Banned List", "Description Column Width", 200);
  {
    CRecordDialog bans(*job, RecordDialogKind::Bans, store);
    std::vector<int> widths;
    for (int column = 0; column < 6; ++column) widths.push_back(bans.List().header()->sectionSize(column));
    // Every column except the stored one takes its default width.
    EXPECT_EQ(widths, (std::vector<int>{71, 200, 43, 30, 53, 120}));
    // Column 0 is the slave name; its new width is written when the dialog is destroyed at the
    // closing brace.
    bans.List().header()->resizeSection(0, 90);
  }
  EXPECT_EQ(store.Read("Job Banned List", "Slave Name Column Width"), "90");
  EXPECT_EQ(store.Read("Job Banned List", "Time Column Width"), "120");
  // Each dialog kind keeps its widths in its own section, so the error list's section gets
  // nothing.
  EXPECT_EQ(store.Read("Job Error List", "Slave Name Column Width"), std::nullopt);
  CRecordDialog errors(*job, RecordDialogKind::JobErrors, store);
  // The job error dialog's description is column 0, and with nothing stored its default is 114.
  EXPECT_EQ(errors.List().header()->sectionSize(0), 114);
}

}  // namespace
}  // namespace tessary::test
