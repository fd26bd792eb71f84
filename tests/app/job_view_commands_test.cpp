// The job view's commands on its selection, the job clipboard, and drag and drop of jobs and
// frames within a view and between two pools' views.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "farm/job.h"
#include "farm/job_drop.h"
#include "farm/job_edits.h"
#include "farm/pool_doc.h"
#include "farm/tree_items.h"
#include "records/options.h"
#include "support/clock.h"
#include "support/process_launcher.h"
#include "support/prompts.h"
#include "support/server_log.h"
#include "support/string_table.h"
#include "ui/job_menu_rules.h"
#include "ui/job_view.h"

namespace tessary {
namespace {

using test::NoLog;
using test::RecordingLauncher;

// Answers with what the test set and remembers what was asked.
class ScriptedPrompts final : public UnattendedPrompts {
 public:
  // The preselected answer is ignored, and the test's messageAnswer is returned instead.
  int MessageRequest(std::string_view text, int kind, int) override {
    messages.emplace_back(text);
    kinds.push_back(kind);
    return messageAnswer;
  }
  std::optional<std::string> StringRequest(std::string_view prompt, std::string_view title,
                                           std::string_view) override {
    stringTitles.emplace_back(title);
    stringPrompts.emplace_back(prompt);
    // Leaving typed empty stands for the user cancelling the prompt.
    return typed;
  }
  DisableJobChoice AskDisableJob() override {
    ++disableQuestions;
    // It always chooses Finish and counts how often it was asked.
    return DisableJobChoice::Finish;
  }

  // The default is No, so an unexpected confirmation declines instead of changing the pool.
  int messageAnswer = kAnswerNo;
  std::optional<std::string> typed;
  std::vector<std::string> messages;
  std::vector<int> kinds;
  std::vector<std::string> stringTitles;
  std::vector<std::string> stringPrompts;
  int disableQuestions = 0;
};

// Selections cover whole rows, the way a click selects.
constexpr auto kSelectRow = QItemSelectionModel::Select | QItemSelectionModel::Rows;

class JobViewCommandsTest : public ::testing::Test {
 protected:
  // Both views share one clipboard so that a paste can cross pools. Only the first view gets the
  // launcher, and refused drops from either view go to one counter.
  JobViewCommandsTest() {
    view.SetJobClipboard(&clipboard);
    view.SetProcessLauncher(launcher);
    view.SetRefusedDropSignal([this] { ++refusedDrops; });
    otherView.SetJobClipboard(&clipboard);
    otherView.SetRefusedDropSignal([this] { ++refusedDrops; });
  }

  // A job of frames 0 to last, built and shown, in `into` (this test's pool unless told).
  Job& AddJob(const std::string& name, int last, CPoolDoc* into = nullptr) {
    // Frames run from 0 to last inclusive at step 1; for example, last 3 gives four frames.
    CPoolDoc& target = into != nullptr ? *into : pool;
    std::unique_ptr<Job> job = target.MakeJob();
    job->SetName(name);
    NewOutputSettings& output = job->OutputSettings();
    output.SetRangeType(FrameRangeType::FrameRange);
    output.SetStart(*FrameToTime(0, output.Fps()));
    output.SetEnd(*FrameToTime(last, output.Fps()));
    output.SetStep(1);
    output.SetFilename("/renders/" + name + ".png");
    Job& added = target.AddNewJob(std::move(job));
    // The modified flag is cleared so each test sees only the changes it makes itself.
    target.SetModifiedFlag(false);
    return added;
  }

  // Takes `count` frames from the pending head and completes the first `completed` of them.
  static std::vector<Frame*> Start(Job& job, int count, int completed) {
    std::vector<Frame*> frames;
    // Each pending head is taken with no slave given, which puts the frame in progress; the first
    // `completed` of them are then completed. For example, Start(job, 3, 2) on frames 0..5 leaves
    // 0 and 1 completed, 2 in progress and 3..5 pending.
    for (int i = 0; i < count; ++i) frames.push_back(job.TakePendingHead(nullptr));
    for (int i = 0; i < completed; ++i) EXPECT_TRUE(job.CompleteFrame(*frames[static_cast<std::size_t>(i)]));
    return frames;
  }

  static std::vector<std::string> Names(const CPoolDoc& of) {
    std::vector<std::string> names;
    for (const auto& job : of.Jobs()) names.push_back(job->Name());
    return names;
  }

  static std::vector<std::uint32_t> Numbers(const FrameContainer& list) {
    std::vector<std::uint32_t> numbers;
    for (const Frame& frame : list) numbers.push_back(frame.Number());
    return numbers;
  }

  // Select adds to the selection, and Focus moves the current index without touching the
  // selection.
  void Select(CJobView& in, const QModelIndex& index) { in.selectionModel()->select(index, kSelectRow); }
  void Focus(CJobView& in, const QModelIndex& index) {
    in.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  }
  void ClearSelection(CJobView& in) {
    in.selectionModel()->clearSelection();
    // The current index is cleared too, so no focused item is left to steer commands.
    in.selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }

  // The view shows every job of its pool in order, each list with the core's frames.
  static void ExpectMirrorsCore(const CJobView& shown) {
    const JobTreeModel& model = shown.Model();
    const CPoolDoc& of = model.Pool();
    ASSERT_EQ(model.rowCount(), static_cast<int>(of.Jobs().size()));
    for (int row = 0; row < model.rowCount(); ++row) {
      const Job& job = *of.Jobs()[static_cast<std::size_t>(row)];
      ASSERT_EQ(model.JobOf(model.index(row, 0)), &job) << row;
      // Each job row has three children, one per frame list.
      ASSERT_EQ(model.rowCount(model.index(row, 0)), 3);
      // The pending and in-progress lists are compared frame by frame, while the completed list is
      // checked by count only.
      for (const FrameListKind list : {FrameListKind::Pending, FrameListKind::InProgress}) {
        const QModelIndex parent = model.IndexOfList(job, list);
        std::vector<const Frame*> rows;
        for (int i = 0; i < model.rowCount(parent); ++i) rows.push_back(model.FrameAt(model.index(i, 0, parent)));
        std::vector<const Frame*> core;
        for (const Frame& frame : job.List(list)) core.push_back(&frame);
        EXPECT_EQ(rows, core) << job.Name();
      }
      EXPECT_EQ(model.rowCount(model.IndexOfList(job, FrameListKind::Completed)),
                static_cast<int>(job.Completed().Count()));
    }
  }

  // Shows the view with every job and list open, so that rows have places on screen.
  static void ShowExpanded(CJobView& shown) {
    // A size, showing the view and processing events give the rows their on-screen rectangles,
    // which visualRect and the drop tests need.
    shown.resize(900, 700);
    shown.show();
    shown.expandAll();
    QCoreApplication::processEvents();
  }

  // A point in the upper or lower quarter of a row, or in its middle.
  enum class Where { Upper, Middle, Lower };
  static QPoint PointIn(const CJobView& shown, const QModelIndex& index, Where where) {
    const QRect rect = shown.visualRect(index.siblingAtColumn(0));
    // The quarter points lie near the row's top or bottom edge, which the drop tests use for the
    // gap above or below the row. Middle lands on the row itself.
    const int y = where == Where::Upper ? rect.top() + rect.height() / 4
                  : where == Where::Lower ? rect.bottom() - rect.height() / 4
                                          : rect.center().y();
    return {rect.left() + 4, y};
  }

  // Drags the selection of `from` that begins on `pressed` and drops it on `onto` at `at`.
  void DragAndDrop(CJobView& from, const QModelIndex& pressed, CJobView& onto, QPoint at,
                   Qt::KeyboardModifiers keys) {
    // The mime data comes straight from DragDataFor, so no QDrag or event loop takes part.
    const std::unique_ptr<JobItemsMimeData> data = from.DragDataFor(pressed);
    ASSERT_NE(data, nullptr);
    // The application hands a drop only to the widget that accepted the drag's entry.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, keys);
    QCoreApplication::sendEvent(onto.viewport(), &enter);
    // A failed assertion returns only from this helper, but the failure still marks the test.
    ASSERT_TRUE(enter.isAccepted());
    // The drop carries the same data and keys as the entry and goes to the viewport, which is
    // where the view handles drops.
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, keys);
    QCoreApplication::sendEvent(onto.viewport(), &drop);
  }

  ScriptedPrompts prompts;
  // The manual clock starts at a fixed time, so nothing in the tests depends on the real time.
  ManualClock clock{1'765'000'000};
  FarmContext farm{clock, prompts};
  Options options;
  NoLog log;
  PoolTitles titles;
  PoolContext context{farm, options, log, titles, nullptr};
  JobClipboard clipboard;
  CPoolDoc pool{context};
  CPoolDoc otherPool{context};
  MemoryRegistry registry;
  RecordingLauncher launcher;
  // Both views read and write their settings in the same in-memory registry.
  CJobView view{pool, registry};
  CJobView otherView{otherPool, registry};
  int refusedDrops = 0;
};

// --- Enabling ------------------------------------------------------------------------------------

TEST_F(JobViewCommandsTest, CommandsAreEnabledForMixesOfJobsFramesAndLists) {
  Job& fresh = AddJob("Fresh", 3);
  Job& started = AddJob("Started", 3);
  // Frame 0 of "Started" is completed, frame 1 is rendering and frames 2 and 3 are pending.
  const std::vector<Frame*> startedFrames = Start(started, 2, 1);  // one completed, one rendering
  std::optional<DisableJobChoice> answer = DisableJobChoice::Finish;
  // The disable call passes Finish, the choice that would be given for frames being rendered.
  started.SetDisabled(true, answer);
  // A loaded error gives the error commands something to act on.
  started.AddLoadedError(JobErrorRecord{});
  const JobTreeModel& model = view.Model();
  Frame* pending = fresh.Pending().Head();
  Frame* done = startedFrames[0];

  struct Case {
    const char* what;
    std::vector<QModelIndex> rows;
    std::vector<int> enabled;
    std::vector<int> disabled;
  };
  // Each case selects some rows, then checks the listed commands as enabled or disabled. Commands
  // not listed in a case are not checked.
  const std::vector<Case> cases{
      {"nothing",
       {},
       {kCommandDeleteJob, kCommandNewJob, kCommandAutoJoin},
       {kCommandModifyJob, kCommandEditClear, kCommandEditCopy, kCommandEditCut, kCommandEditPaste,
        kCommandEditFrame, kCommandResetFrame, kCommandAddFrames, kCommandSortByNumber}},
      {"one fresh job",
       {model.IndexOf(fresh)},
       {kCommandModifyJob, kCommandDisableJob, kCommandAddFrames, kCommandDeleteFrames, kCommandEditClear,
        kCommandEditCopy, kCommandEditCut},
       {kCommandEnableJob, kCommandResetFrames, kCommandShowErrors, kCommandClearBans, kCommandEditFrame,
        kCommandDeleteFrame}},
      {"both jobs",
       {model.IndexOf(fresh), model.IndexOf(started)},
       {kCommandDisableJob, kCommandEnableJob, kCommandResetFrames, kCommandClearErrors, kCommandShowErrors},
       {kCommandModifyJob, kCommandShowBans}},
      {"a pending and a completed frame",
       {model.IndexOf(*pending), model.IndexOf(*done)},
       {kCommandEditFrame, kCommandResetFrame, kCommandDeleteFrame, kCommandEditClear},
       {kCommandModifyJob, kCommandAddFrames, kCommandEditCopy, kCommandEditCut}},
      {"a job, a list and a pending frame",
       {model.IndexOf(started), model.IndexOfList(fresh, FrameListKind::Pending), model.IndexOf(*pending)},
       {kCommandModifyJob, kCommandEnableJob, kCommandResetFrame, kCommandEditCopy},
       {kCommandDisableJob, kCommandEditFrame}},
      {"only a frame list",
       {model.IndexOfList(fresh, FrameListKind::InProgress)},
       {kCommandDeleteJob},
       {kCommandEditClear, kCommandResetFrame, kCommandModifyJob, kCommandSortByNumber}},
  };
  for (const Case& c : cases) {
    ClearSelection(view);
    for (const QModelIndex& row : c.rows) Select(view, row);
    // Failure messages carry the case name and the command id.
    for (const int command : c.enabled) EXPECT_TRUE(view.IsCommandEnabled(command)) << c.what << " " << command;
    for (const int command : c.disabled) EXPECT_FALSE(view.IsCommandEnabled(command)) << c.what << " " << command;
  }

  // Paste follows the clipboard; the sort entries the focused completed list, checked by its key.
  ClearSelection(view);
  // With nothing selected, paste is enabled once the clipboard holds a job.
  clipboard.Copy(std::vector<Job*>{&fresh});
  EXPECT_TRUE(view.IsCommandEnabled(kCommandEditPaste));
  // The sort commands follow the focused completed list, not the selection.
  Focus(view, model.IndexOfList(started, FrameListKind::Completed));
  EXPECT_TRUE(view.IsCommandEnabled(kCommandSortBySlaveName));
  started.Completed().ChooseSortKey(FrameCompleteContainer::kBySlaveName);
  EXPECT_TRUE(view.IsCommandChecked(kCommandSortBySlaveName));
  EXPECT_FALSE(view.IsCommandChecked(kCommandSortByNumber));
  EXPECT_FALSE(view.IsCommandChecked(kCommandAutoJoin));
  pool.SetAutoJoin(true);
  EXPECT_TRUE(view.IsCommandChecked(kCommandAutoJoin));

  // This view was never given a clipboard, so copy and paste stay off even with a job selected.
  CJobView withoutClipboard(pool, registry);
  withoutClipboard.selectionModel()->select(withoutClipboard.Model().IndexOf(fresh), kSelectRow);
  EXPECT_FALSE(withoutClipboard.IsCommandEnabled(kCommandEditCopy));
  EXPECT_FALSE(withoutClipboard.IsCommandEnabled(kCommandEditPaste));
}

// --- Delete --------------------------------------------------------------------------------------

TEST_F(JobViewCommandsTest, DeleteAsksThenDeletesEachSelectedItemOnceAndKeepsFrameLists) {
  Job& doomed = AddJob("Doomed", 4);
  Job& kept = AddJob("Kept", 5);
  // This leaves Doomed with frame 0 completed, 1 rendering and 2..4 pending.
  Start(doomed, 2, 1);
  const JobTreeModel& model = view.Model();
  // The job, one of its lists and two of its own frames, and two frames of another job.
  Select(view, model.IndexOf(doomed));
  Select(view, model.IndexOfList(doomed, FrameListKind::Pending));
  Select(view, model.IndexOf(*doomed.Pending().Head()));
  Select(view, model.IndexOf(*doomed.Completed().Head()));
  Select(view, model.IndexOf(*kept.Pending().Head()->Next()));
  Select(view, model.IndexOf(*kept.Pending().Tail()));
  Select(view, model.IndexOfList(kept, FrameListKind::Completed));

  prompts.messageAnswer = kAnswerNo;
  view.RunCommand(kCommandDeleteJob);
  // One confirmation is asked, and the answer No leaves the pool unchanged and unmodified.
  ASSERT_EQ(prompts.messages, std::vector<std::string>{Strings().Get(129)});
  EXPECT_EQ(prompts.kinds, std::vector<int>{kRequestYesNo});
  EXPECT_EQ(Names(pool), (std::vector<std::string>{"Doomed", "Kept"}));
  EXPECT_FALSE(pool.IsModified());

  prompts.messageAnswer = kAnswerYes;
  view.RunCommand(kCommandDeleteJob);
  EXPECT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(Names(pool), std::vector<std::string>{"Kept"});
  // Kept had frames 0..5, and its selected frames 1 (the head's next) and 5 (the tail) are gone.
  // This leaves 0,2,3,4, which the range stores as the custom value "0,2-4".
  EXPECT_EQ(Numbers(kept.Pending()), (std::vector<std::uint32_t>{0, 2, 3, 4}));
  EXPECT_EQ(kept.OutputSettings().RangeType(), FrameRangeType::CustomRange);
  EXPECT_EQ(kept.OutputSettings().CustomRangeValue().ToString(30, kTimeUnitsFrames, 0), "0,2-4");
  // Kept's selected Completed list is not removed: deleting never removes a job's list rows.
  EXPECT_EQ(model.rowCount(model.IndexOf(kept)), 3) << "frame lists stay";
  EXPECT_TRUE(pool.IsModified());
  ExpectMirrorsCore(view);

  // The Delete key runs the same delete.
  ClearSelection(view);
  Select(view, model.IndexOf(*kept.Pending().Head()));
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  // The Delete key runs the same command. The third question is again answered Yes, which removes
  // frame 0.
  QCoreApplication::sendEvent(&view, &key);
  EXPECT_EQ(prompts.messages.size(), 3u);
  EXPECT_EQ(Numbers(kept.Pending()), (std::vector<std::uint32_t>{2, 3, 4}));
}

TEST_F(JobViewCommandsTest, FrameMenuDeleteAndResetActOnTheSelectedFramesWithoutAsking) {
  Job& shot = AddJob("Shot", 5);
  // Frame 3 onward stays pending.
  const std::vector<Frame*> started = Start(shot, 3, 2);  // 0 and 1 completed, 2 rendering
  const JobTreeModel& model = view.Model();
  Select(view, model.IndexOf(*started[0]));
  Select(view, model.IndexOf(*started[2]));
  view.RunCommand(kCommandResetFrame);
  // In the tree's order: the rendering frame first, then the completed one, each to the head.
  EXPECT_EQ(Numbers(shot.Pending()), (std::vector<std::uint32_t>{0, 2, 3, 4, 5}));
  EXPECT_EQ(Numbers(shot.Completed()), std::vector<std::uint32_t>{1});
  EXPECT_TRUE(shot.InProgress().Empty());
  EXPECT_TRUE(pool.IsModified());

  ClearSelection(view);
  Select(view, model.IndexOf(*shot.Completed().Head()));
  Select(view, model.IndexOf(*shot.Pending().Tail()));
  // The frame command deletes completed frame 1 and pending frame 5 without a confirmation.
  view.RunCommand(kCommandDeleteFrame);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(shot.Completed().Empty());
  EXPECT_EQ(Numbers(shot.Pending()), (std::vector<std::uint32_t>{0, 2, 3, 4}));
  // The remaining frames 0,2,3,4 are written back to the range as "0,2-4".
  EXPECT_EQ(shot.OutputSettings().CustomRangeValue().ToString(30, kTimeUnitsFrames, 0), "0,2-4");
  ExpectMirrorsCore(view);
}

// --- Job and frame commands ------------------------------------------------------------------------

TEST_F(JobViewCommandsTest, JobCommandsActOnEverySelectedJobAndWindowsAreRequested) {
  Job& first = AddJob("First", 3);
  Job& second = AddJob("Second", 3);
  Job& third = AddJob("Third", 3);
  // First has frame 0 rendering, and Second has frame 0 completed and 1 rendering; only Second
  // gets an error and a ban.
  Start(first, 1, 0);
  Start(second, 2, 1);
  second.AddLoadedError(JobErrorRecord{});
  second.AddLoadedBan(BanRecord{});
  const JobTreeModel& model = view.Model();
  Select(view, model.IndexOf(first));
  Select(view, model.IndexOf(second));

  view.RunCommand(kCommandDisableJob);
  EXPECT_TRUE(first.IsDisabled());
  EXPECT_TRUE(second.IsDisabled());
  EXPECT_FALSE(third.IsDisabled());
  EXPECT_EQ(prompts.disableQuestions, 1) << "one question for all";
  view.RunCommand(kCommandEnableJob);
  EXPECT_FALSE(first.IsDisabled() || second.IsDisabled());

  std::vector<std::pair<Job*, RecordDialogKind>> records;
  // Record windows are requested through a signal. Only Second, the one job with records, appears
  // in the result.
  QObject::connect(&view, &CJobView::JobRecordsRequested,
                   [&](Job& job, RecordDialogKind kind) { records.emplace_back(&job, kind); });
  view.RunCommand(kCommandShowErrors);
  view.RunCommand(kCommandShowBans);
  EXPECT_EQ(records, (std::vector<std::pair<Job*, RecordDialogKind>>{{&second, RecordDialogKind::JobErrors},
                                                                      {&second, RecordDialogKind::Bans}}));
  view.RunCommand(kCommandClearErrors);
  view.RunCommand(kCommandClearBans);
  EXPECT_TRUE(second.Errors().empty());
  EXPECT_TRUE(second.Bans().empty());

  // Resetting returns every started frame to pending, so First has its four frames pending again.
  view.RunCommand(kCommandResetFrames);
  EXPECT_FALSE(first.HasStartedFrames());
  EXPECT_FALSE(second.HasStartedFrames());
  EXPECT_EQ(first.Pending().Count(), 4u);

  // Add Frames is asked once per command, not once per job: two add prompts and one delete prompt
  // follow.
  prompts.typed = std::nullopt;  // cancelled: nothing changes
  view.RunCommand(kCommandAddFrames);
  EXPECT_EQ(first.FrameCount(), 4u);
  prompts.typed = "10-12";
  // Adding 10-12 and then deleting them with the same typed text leaves First at frames 0..3.
  view.RunCommand(kCommandAddFrames);
  view.RunCommand(kCommandDeleteFrames);
  EXPECT_EQ(prompts.stringTitles,
            (std::vector<std::string>{Strings().Get(191), Strings().Get(191), Strings().Get(193)}));
  EXPECT_EQ(prompts.stringPrompts.back(), Strings().Get(192));
  EXPECT_EQ(Numbers(first.Pending()), (std::vector<std::uint32_t>{0, 1, 2, 3}));
  prompts.typed = "7";
  // The frame 7 is added to each selected job, but not to Third.
  view.RunCommand(kCommandAddFrames);
  EXPECT_EQ(Numbers(first.Pending()), (std::vector<std::uint32_t>{0, 1, 2, 3, 7}));
  EXPECT_EQ(Numbers(second.Pending()), (std::vector<std::uint32_t>{0, 1, 2, 3, 7}));
  EXPECT_EQ(third.FrameCount(), 4u);

  std::vector<Job*> modified;
  QObject::connect(&view, &CJobView::ModifyJobRequested, [&](Job& job) { modified.push_back(&job); });
  // With two jobs selected, Modify emits nothing.
  view.RunCommand(kCommandModifyJob);  // two jobs: not offered
  EXPECT_TRUE(modified.empty());
  ClearSelection(view);
  Select(view, model.IndexOf(third));
  view.RunCommand(kCommandModifyJob);
  EXPECT_EQ(modified, std::vector<Job*>{&third});
}

TEST_F(JobViewCommandsTest, EditOpensEachSelectedRenderedFrameFocusedFirst) {
  Job& shot = AddJob("Shot", 5);
  // Frames 0 and 1 are completed, and frame 2 is rendering.
  const std::vector<Frame*> frames = Start(shot, 3, 2);
  const JobTreeModel& model = view.Model();
  Select(view, model.IndexOf(*frames[0]));
  Select(view, model.IndexOf(*frames[1]));
  Select(view, model.IndexOf(*frames[2]));  // in progress: nothing to open
  Select(view, model.IndexOf(*shot.Pending().Head()));
  Focus(view, model.IndexOf(*frames[1]));
  // Only the completed frames are opened, the focused frame 1 first; the rendering and pending
  // frames are skipped.
  view.RunCommand(kCommandEditFrame);
  EXPECT_EQ(launcher.opened,
            (std::vector<std::string>{frames[1]->RenderedFileName(), frames[0]->RenderedFileName()}));
  EXPECT_NE(frames[0]->RenderedFileName(), frames[1]->RenderedFileName());

  // A frame "file" that is no picture or movie of a render format is never handed to the desktop.
  launcher.opened.clear();
  // The rendered file name follows the output filename, so each name here is tried on both
  // completed frames.
  for (const char* name : {"/share/run.desktop", "/share/payload.sh", "/share/noext"}) {
    shot.OutputSettings().SetFilename(name);
    view.RunCommand(kCommandEditFrame);
    EXPECT_TRUE(launcher.opened.empty()) << name;
  }
  // An upper-case picture extension is accepted, and both completed frames are opened.
  shot.OutputSettings().SetFilename("/share/Shot.PNG");
  view.RunCommand(kCommandEditFrame);
  EXPECT_EQ(launcher.opened.size(), 2u);
}

TEST_F(JobViewCommandsTest, SortAutoJoinAndNewJobFromTheirMenus) {
  Job& shot = AddJob("Shot", 3);
  // This completes frames 0..2 and leaves frame 3 pending.
  Start(shot, 3, 3);
  const JobTreeModel& model = view.Model();
  const QModelIndex completed = model.IndexOfList(shot, FrameListKind::Completed);
  const std::unique_ptr<QMenu> sortMenu = view.ContextMenuAt(completed);
  ASSERT_NE(sortMenu, nullptr);
  sortMenu->actions()[2]->trigger();  // "Slave Name"
  EXPECT_EQ(shot.Completed().GetSortKey(), FrameCompleteContainer::kBySlaveName);
  // Choosing the key already in force reverses the sort direction.
  const bool ascending = shot.Completed().SortAscending();
  view.RunCommand(kCommandSortBySlaveName);  // the key in force: reversed
  EXPECT_NE(shot.Completed().SortAscending(), ascending);

  int newJobs = 0;
  QObject::connect(&view, &CJobView::NewJobRequested, [&] { ++newJobs; });
  const std::unique_ptr<QMenu> poolMenu = view.ContextMenuAt(QModelIndex());
  // In the pool menu, entry 1 toggles auto join and entry 0 asks for a new job.
  poolMenu->actions()[1]->trigger();
  EXPECT_TRUE(pool.AutoJoin());
  view.RunCommand(kCommandAutoJoin);
  EXPECT_FALSE(pool.AutoJoin());
  poolMenu->actions()[0]->trigger();
  EXPECT_EQ(newJobs, 1);
}

// --- The job clipboard -----------------------------------------------------------------------------

TEST_F(JobViewCommandsTest, PasteInsertsBehindTheOneSelectedJobOrAppendsWithFreshFrames) {
  Job& a = AddJob("A", 2);
  Job& b = AddJob("B", 3);
  AddJob("C", 1);
  // A then has frame 0 completed, 1 rendering and 2 pending.
  Start(a, 2, 1);
  const JobTreeModel& model = view.Model();
  Select(view, model.IndexOf(a));
  Select(view, model.IndexOf(b));
  // Copying leaves the pool unmodified.
  view.RunCommand(kCommandEditCopy);
  ASSERT_EQ(clipboard.Jobs().size(), 2u);
  EXPECT_FALSE(pool.IsModified());

  // One job selected: the copies go right behind it, one after the other.
  ClearSelection(view);
  Select(view, model.IndexOf(a));
  view.RunCommand(kCommandEditPaste);
  // The copies go behind A in clipboard order. The pasted A has fresh frames 0..2, and the pasted
  // B has four frames.
  EXPECT_EQ(Names(pool), (std::vector<std::string>{"A", "A", "B", "B", "C"}));
  const Job& pastedA = *pool.Jobs()[1];
  EXPECT_NE(&pastedA, &a);
  EXPECT_FALSE(pastedA.HasStartedFrames()) << "fresh frames";
  EXPECT_EQ(Numbers(pastedA.Pending()), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(pool.Jobs()[2]->FrameCount(), 4u);
  EXPECT_TRUE(pool.IsModified());
  ExpectMirrorsCore(view);

  // Two jobs selected: appended at the end.
  Select(view, model.IndexOf(*pool.Jobs()[4]));
  view.RunCommand(kCommandEditPaste);
  EXPECT_EQ(Names(pool), (std::vector<std::string>{"A", "A", "B", "B", "C", "A", "B"}));
  ExpectMirrorsCore(view);

  // The clipboard serves the other pool's view too; cut removes the jobs it copied.
  otherView.RunCommand(kCommandEditPaste);
  EXPECT_EQ(Names(otherPool), (std::vector<std::string>{"A", "B"}));
  ClearSelection(view);
  Select(view, model.IndexOf(*pool.Jobs()[4]));
  pool.SetModifiedFlag(false);
  // Cutting C puts only C on the clipboard and removes it from the pool.
  view.RunCommand(kCommandEditCut);
  EXPECT_EQ(Names(pool), (std::vector<std::string>{"A", "A", "B", "B", "A", "B"}));
  EXPECT_TRUE(pool.IsModified());
  ASSERT_EQ(clipboard.Jobs().size(), 1u);
  EXPECT_EQ(clipboard.Jobs()[0]->Name(), "C");
  ExpectMirrorsCore(view);
}

// --- Drag and drop ---------------------------------------------------------------------------------

TEST_F(JobViewCommandsTest, DropDecisionsFollowWhatIsDraggedWhereAndTheKeys) {
  // After Start, A has frames 0 and 1 completed, 2 rendering and 3..6 pending. p0 is frame 3 and
  // p1 is frame 4.
  Job& a = AddJob("A", 6);  // pending 3 to 6 once started
  Job& b = AddJob("B", 4);
  Job& c = AddJob("C", 2);
  Job& theirs = AddJob("Theirs", 1, &otherPool);
  const std::vector<Frame*> started = Start(a, 3, 2);
  Frame* p0 = a.Pending().Head();
  Frame* p1 = p0->Next();
  const DropRow aPending = DropRow::OfList(a, FrameListKind::Pending);
  const DraggedItems jobA{.pool = &pool, .jobs = {&a}};
  const DraggedItems pendingFrame{.pool = &pool, .frames = {p0}};

  // A target names the gap between the rows `above` and `below`, inside `parent` when the gap lies
  // within a frame list. With onRow set, it names the row itself instead.
  const struct {
    const char* what;
    const DraggedItems& dragged;
    DropTarget target;
    bool control;
    bool shift;
    DropOperation expected;
  } cases[] = {
      {"job between other jobs", jobA, {.pool = &pool, .above = DropRow::OfJob(b), .below = DropRow::OfJob(c)},
       false, false, DropOperation::Move},
      {"job at the head", jobA, {.pool = &pool, .below = DropRow::OfJob(b)}, false, false, DropOperation::Move},
      {"job beside itself", jobA, {.pool = &pool, .above = DropRow::OfJob(a), .below = DropRow::OfJob(b)},
       false, false, DropOperation::Refused},
      {"job beside itself with Ctrl", jobA,
       {.pool = &pool, .above = DropRow::OfJob(a), .below = DropRow::OfJob(b)}, true, false,
       DropOperation::Copy},
      {"job on a job row", jobA, {.pool = &pool, .onRow = true, .row = DropRow::OfJob(b)}, false, false,
       DropOperation::Refused},
      {"job among frames", jobA,
       {.pool = &pool, .parent = aPending, .above = DropRow::OfFrame(*p0), .below = DropRow::OfFrame(*p1)},
       false, false, DropOperation::Refused},
      {"job onto another pool", jobA, {.pool = &otherPool, .onRow = true, .row = DropRow::OfJob(theirs)},
       false, false, DropOperation::Copy},
      {"job onto another pool with Ctrl", jobA, {.pool = &otherPool}, true, false, DropOperation::Copy},
      {"job onto another pool with Shift", jobA, {.pool = &otherPool}, false, true, DropOperation::Move},
      {"frame between pending frames", pendingFrame,
       {.pool = &pool, .parent = aPending, .above = DropRow::OfFrame(*p1), .below = DropRow::OfFrame(*p1->Next())},
       false, false, DropOperation::Move},
      {"frame at the pending head", pendingFrame,
       {.pool = &pool, .parent = aPending, .below = DropRow::OfFrame(*p1)}, true, false, DropOperation::Copy},
      {"frame beside itself", pendingFrame,
       {.pool = &pool, .parent = aPending, .above = DropRow::OfFrame(*p0), .below = DropRow::OfFrame(*p1)},
       false, false, DropOperation::Refused},
      {"frame between completed frames", pendingFrame,
       {.pool = &pool,
        .parent = DropRow::OfList(a, FrameListKind::Completed),
        .above = DropRow::OfFrame(*started[0]),
        .below = DropRow::OfFrame(*started[1])},
       false, false, DropOperation::Refused},
      {"frame between in-progress frames", pendingFrame,
       {.pool = &pool, .parent = DropRow::OfList(a, FrameListKind::InProgress), .above = DropRow::OfFrame(*started[2])},
       true, false, DropOperation::Refused},
      {"frame on its pending list", pendingFrame, {.pool = &pool, .onRow = true, .row = aPending}, false, false,
       DropOperation::Move},
      {"frame on the completed list", pendingFrame,
       {.pool = &pool, .onRow = true, .row = DropRow::OfList(a, FrameListKind::Completed)}, false, false,
       DropOperation::Refused},
      {"frame on another job's pending list", pendingFrame,
       {.pool = &pool, .onRow = true, .row = DropRow::OfList(b, FrameListKind::Pending)}, false, false,
       DropOperation::Refused},
      {"frame among another job's frames", pendingFrame,
       {.pool = &pool, .parent = DropRow::OfList(b, FrameListKind::Pending), .above = DropRow::OfFrame(*b.Pending().Head())},
       false, false, DropOperation::Refused},
      {"frame between jobs", pendingFrame, {.pool = &pool, .above = DropRow::OfJob(a), .below = DropRow::OfJob(b)},
       false, false, DropOperation::Refused},
      {"frame onto another pool", pendingFrame,
       {.pool = &otherPool, .onRow = true, .row = DropRow::OfList(theirs, FrameListKind::Pending)}, false, true,
       DropOperation::Refused},
  };
  for (const auto& c : cases) {
    // DecideDrop is called directly, so no view takes part in these cases.
    EXPECT_EQ(DecideDrop(c.dragged, c.target, c.control, c.shift), c.expected) << c.what;
  }
}

TEST_F(JobViewCommandsTest, JobsDraggedWithinTheViewMoveOrCopyAfterTheRowAboveTheGap) {
  Job& a = AddJob("A", 1);
  Job& b = AddJob("B", 2);
  AddJob("C", 1);
  Job& d = AddJob("D", 1);
  ShowExpanded(view);
  const JobTreeModel& model = view.Model();
  // With the jobs collapsed, the lower quarter of a job row is a gap between jobs instead of above
  // its first list.
  view.collapseAll();  // job rows only, so that the gaps lie between jobs
  QCoreApplication::processEvents();
  Select(view, model.IndexOf(a));
  Select(view, model.IndexOf(b));

  // Into the gap below C: A and B go there in their order.
  DragAndDrop(view, model.IndexOf(a), view, PointIn(view, model.IndexOf(*pool.Jobs()[2]), Where::Lower), {});
  EXPECT_EQ(Names(pool), (std::vector<std::string>{"C", "A", "B", "D"}));
  EXPECT_TRUE(pool.IsModified());
  EXPECT_EQ(refusedDrops, 0);
  ExpectMirrorsCore(view);

  // Beside a dragged job without Ctrl: refused, with a beep.
  DragAndDrop(view, model.IndexOf(a), view, PointIn(view, model.IndexOf(d), Where::Upper), {});
  EXPECT_EQ(refusedDrops, 1);
  EXPECT_EQ(Names(pool), (std::vector<std::string>{"C", "A", "B", "D"}));

  // With Ctrl: copies with fresh frames, at the head when the gap is above the first row.
  Start(b, 2, 1);
  DragAndDrop(view, model.IndexOf(b), view, PointIn(view, model.IndexOf(*pool.Jobs()[0]), Where::Upper),
              Qt::ControlModifier);
  EXPECT_EQ(Names(pool), (std::vector<std::string>{"A", "B", "C", "A", "B", "D"}));
  EXPECT_FALSE(pool.Jobs()[1]->HasStartedFrames());
  // The copy of B holds three fresh pending frames, and the original B keeps its started frames.
  EXPECT_EQ(pool.Jobs()[1]->Pending().Count(), 3u);
  EXPECT_TRUE(b.HasStartedFrames());
  ExpectMirrorsCore(view);

  // Upward: the last job to the head.
  ClearSelection(view);
  Select(view, model.IndexOf(d));
  // D moves from the last place to the head.
  DragAndDrop(view, model.IndexOf(d), view, PointIn(view, model.IndexOf(*pool.Jobs()[0]), Where::Upper), {});
  EXPECT_EQ(Names(pool), (std::vector<std::string>{"D", "A", "B", "C", "A", "B"}));
  EXPECT_EQ(view.Model().IndexOf(d).row(), 0);
  ExpectMirrorsCore(view);
}

TEST_F(JobViewCommandsTest, AHoveringDragShowsWhereItWouldLandOrNothingWhenRefused) {
  Job& a = AddJob("A", 2);
  Job& b = AddJob("B", 2);
  ShowExpanded(view);
  JobTreeModel& model = view.Model();
  Select(view, model.IndexOf(a));
  const std::unique_ptr<JobItemsMimeData> data = view.DragDataFor(model.IndexOf(a));
  ASSERT_NE(data, nullptr);
  // Each hover sends a drag move to the viewport and returns the indicator rectangle the view
  // keeps.
  auto hover = [&](QPoint at) {
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &move);
    return view.DropIndicator();
  };
  // The entry must come first, or the view would not take the moves that follow.
  QDragEnterEvent enter(PointIn(view, model.IndexOf(b), Where::Lower), Qt::CopyAction | Qt::MoveAction, data.get(),
                        Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view.viewport(), &enter);

  // Below B's row: a line along its bottom edge.
  const QRect rowB = view.visualRect(model.IndexOf(b));
  const QRect below = hover(PointIn(view, model.IndexOf(b), Where::Lower));
  // The indicator is a one-pixel line on the bottom edge of B's row.
  EXPECT_EQ(below.height(), 1);
  EXPECT_EQ(below.top(), rowB.bottom());
  // Beside the dragged job itself the drop is refused: no indicator.
  EXPECT_TRUE(hover(PointIn(view, model.IndexOf(a), Where::Upper)).isNull());
  // Leaving clears it.
  hover(PointIn(view, model.IndexOf(b), Where::Lower));
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(view.viewport(), &leave);
  EXPECT_TRUE(view.DropIndicator().isNull());
}

TEST_F(JobViewCommandsTest, AJobDraggedToAnotherPoolIsCopiedUnlessShiftMovesIt) {
  Job& shot = AddJob("Shot", 4);
  AddJob("Stays", 1);
  AddJob("Theirs", 1, &otherPool);
  otherPool.SetModifiedFlag(false);
  // Shot then has frames 0 and 1 completed, 2 rendering and 3 and 4 pending.
  Start(shot, 3, 2);
  ShowExpanded(view);
  ShowExpanded(otherView);
  Select(view, view.Model().IndexOf(shot));

  // A drop without keys onto a row of the other pool copies the job to that pool's end.
  DragAndDrop(view, view.Model().IndexOf(shot), otherView, PointIn(otherView, otherView.Model().IndexOf(*otherPool.Jobs()[0]), Where::Middle), {});
  EXPECT_EQ(Names(pool), (std::vector<std::string>{"Shot", "Stays"}));
  EXPECT_EQ(pool.Jobs()[0].get(), &shot);
  EXPECT_EQ(shot.Completed().Count(), 2u) << "the dragged job is untouched";
  ASSERT_EQ(Names(otherPool), (std::vector<std::string>{"Theirs", "Shot"}));
  const Job& copy = *otherPool.Jobs()[1];
  EXPECT_NE(&copy, &shot);
  EXPECT_EQ(Numbers(copy.Pending()), (std::vector<std::uint32_t>{0, 1, 2, 3, 4})) << "all frames pending";
  EXPECT_FALSE(copy.HasStartedFrames());
  EXPECT_TRUE(otherPool.IsModified());
  ExpectMirrorsCore(otherView);

  // With Shift the job itself moves, with its frames; its frames in progress go back to pending.
  DragAndDrop(view, view.Model().IndexOf(shot), otherView, QPoint(5, otherView.viewport()->height() - 5),
              Qt::ShiftModifier);
  EXPECT_EQ(Names(pool), std::vector<std::string>{"Stays"});
  ASSERT_EQ(otherPool.Jobs().size(), 3u);
  EXPECT_EQ(otherPool.Jobs()[2].get(), &shot);
  EXPECT_EQ(shot.Pool(), &otherPool);
  EXPECT_EQ(shot.Completed().Count(), 2u);
  EXPECT_EQ(Numbers(shot.Pending()), (std::vector<std::uint32_t>{2, 3, 4}));
  EXPECT_TRUE(pool.IsModified());
  ExpectMirrorsCore(view);
  ExpectMirrorsCore(otherView);
  EXPECT_EQ(otherView.Model().IndexOf(shot).row(), 2);
  EXPECT_FALSE(view.Model().IndexOf(shot).isValid());

  // The moved job lives on in its new pool: its frames still move there.
  ASSERT_NE(shot.TakePendingHead(nullptr), nullptr);
  ExpectMirrorsCore(otherView);
}

TEST_F(JobViewCommandsTest, FramesDroppedAmongPendingFramesOrOnTheirListAndRefusedElsewhere) {
  Job& shot = AddJob("Shot", 6);
  const std::vector<Frame*> started = Start(shot, 3, 2);  // 0, 1 completed; 2 rendering; 3-6 pending
  ShowExpanded(view);
  const JobTreeModel& model = view.Model();
  Frame* f3 = shot.Pending().Head();
  Frame* f6 = shot.Pending().Tail();

  // Frame 6 into the gap below frame 3.
  Select(view, model.IndexOf(*f6));
  // Frame 6 lands in the gap below frame 3, giving 3,6,4,5. The range keeps that order:
  // "0-3,6,4,5".
  DragAndDrop(view, model.IndexOf(*f6), view, PointIn(view, model.IndexOf(*f3), Where::Lower), {});
  EXPECT_EQ(Numbers(shot.Pending()), (std::vector<std::uint32_t>{3, 6, 4, 5}));
  EXPECT_EQ(shot.OutputSettings().CustomRangeValue().ToString(30, kTimeUnitsFrames, 0), "0-3,6,4,5");
  EXPECT_TRUE(pool.IsModified());
  ExpectMirrorsCore(view);

  // Between completed frames, between in-progress ones, on the in-progress list: refused.
  const std::vector<QPoint> refusedAt{PointIn(view, model.IndexOf(*started[0]), Where::Lower),
                                      PointIn(view, model.IndexOf(*started[2]), Where::Upper),
                                      PointIn(view, model.IndexOfList(shot, FrameListKind::InProgress), Where::Middle)};
  // Each of the three points is tried with and without Ctrl, which gives six refusals.
  for (const QPoint& at : refusedAt) {
    DragAndDrop(view, model.IndexOf(*f6), view, at, {});
    DragAndDrop(view, model.IndexOf(*f6), view, at, Qt::ControlModifier);
  }
  EXPECT_EQ(refusedDrops, 6);
  EXPECT_EQ(Numbers(shot.Pending()), (std::vector<std::uint32_t>{3, 6, 4, 5}));

  // A rendering frame dropped on the pending list goes to its head; with Ctrl a copy does.
  ClearSelection(view);
  Select(view, model.IndexOf(*started[2]));
  const QPoint onPending = PointIn(view, model.IndexOfList(shot, FrameListKind::Pending), Where::Middle);
  // The rendering frame 2 goes to the head of pending: 2,3,6,4,5.
  DragAndDrop(view, model.IndexOf(*started[2]), view, onPending, {});
  EXPECT_TRUE(shot.InProgress().Empty());
  EXPECT_EQ(Numbers(shot.Pending()), (std::vector<std::uint32_t>{2, 3, 6, 4, 5}));
  ClearSelection(view);
  Select(view, model.IndexOf(*started[0]));
  // A Ctrl drop copies completed frame 0 to the head of pending, and the completed list still
  // holds two frames.
  DragAndDrop(view, model.IndexOf(*started[0]), view, onPending, Qt::ControlModifier);
  EXPECT_EQ(Numbers(shot.Pending()), (std::vector<std::uint32_t>{0, 2, 3, 6, 4, 5}));
  EXPECT_EQ(shot.Completed().Count(), 2u);
  ExpectMirrorsCore(view);
  // Neither list drop was refused, so the count stays at six.
  EXPECT_EQ(refusedDrops, 6);
}

}  // namespace
}  // namespace tessary
