// The job view over a pool: the tree's shape and texts, row updates from the core without resets,
// the grey of disabled jobs, column widths kept in the registry, and the menus' enabling rules.
#include <gtest/gtest.h>

#include <QAction>
#include <QBrush>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPersistentModelIndex>
#include <QRegion>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "farm/job.h"
#include "farm/pool_doc.h"
#include "farm/tree_items.h"
#include "jobdef/settings_columns.h"
#include "records/options.h"
#include "support/clock.h"
#include "support/process_launcher.h"
#include "support/prompts.h"
#include "support/server_log.h"
#include "support/string_table.h"
#include "support/time_text.h"
#include "ui/job_menu_rules.h"
#include "ui/job_tree_model.h"
#include "ui/job_view.h"

namespace tessary {
namespace {

using test::NoLog;
using test::RecordingLauncher;

// Counts the model's structural signals, to tell row updates from resets.
struct ModelSignals {
  // Each connection captures this and is made without a context object, so the spy must stay alive
  // while the model can still emit; every test declares the spy after the model and only reads it
  // while both exist.
  explicit ModelSignals(const QAbstractItemModel& model) {
    QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, [this] { ++moves; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this] { ++inserts; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this] { ++removes; });
    // Only the top-left index of each dataChanged range is kept; the disabled-job test checks
    // these indexes' parents to see that frame rows were announced as well as the job row.
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [this](const QModelIndex& topLeft, const QModelIndex&) { changed.push_back(topLeft); });
  }
  // For an update made in place, all four counters stay at zero; a frame changing lists is
  // expected to show up in moves, not as an insert plus a remove.
  int resets = 0;
  int moves = 0;
  int inserts = 0;
  int removes = 0;
  // These are plain QModelIndex values, so they are read right after the change that produced
  // them, before the model's layout can move on.
  std::vector<QModelIndex> changed;
};

// Each test gets a fresh pool built on a manual clock, unattended prompts and the NoLog log, so no
// run depends on wall time or waits on a dialog.
class JobViewTest : public ::testing::Test {
 protected:
  // A job of frames 0 to last (in frames), built and shown.
  Job& AddJob(const std::string& name, int last) {
    // The pool makes the job but does not hold it yet; ownership moves into the pool at AddNewJob,
    // and the reference it returns is what each test keeps.
    std::unique_ptr<Job> job = pool.MakeJob();
    job->SetName(name);
    NewOutputSettings& output = job->OutputSettings();
    output.SetRangeType(FrameRangeType::FrameRange);
    // FrameToTime's result is dereferenced, so last must convert at the output's fps. With last =
    // 4 the job covers frames 0 to 4, which gives the five pending frames counted as "5 Frames"
    // below.
    output.SetEnd(*FrameToTime(last, output.Fps()));
    output.SetStart(*FrameToTime(0, output.Fps()));
    // A step of 1 puts every frame of the range in the job; the range column's text ends in "s1"
    // because of it.
    output.SetStep(1);
    return pool.AddNewJob(std::move(job));
  }

  // Reads the frames the model shows under one list row, in row order, through the column 0 child
  // of each row.
  static std::vector<const Frame*> ShownFrames(const JobTreeModel& model, const Job& job,
                                               FrameListKind list) {
    std::vector<const Frame*> frames;
    const QModelIndex parent = model.IndexOfList(job, list);
    for (int row = 0; row < model.rowCount(parent); ++row)
      frames.push_back(model.FrameAt(model.index(row, 0, parent)));
    return frames;
  }

  // The completed list is compared in the container's sorted order, which depends on the sort key
  // in force; the other lists are compared in their own linked order.
  static std::vector<const Frame*> CoreFrames(const Job& job, FrameListKind list) {
    if (list == FrameListKind::Completed) {
      const std::vector<Frame*> sorted = job.Completed().SortedFrames();
      return {sorted.begin(), sorted.end()};
    }
    std::vector<const Frame*> frames;
    for (const Frame& frame : job.List(list)) frames.push_back(&frame);
    return frames;
  }

  // The model shows every job of the pool in order with each list exactly as the core has it, and
  // every index finds its way back through parent().
  void ExpectMirrorsCore(const JobTreeModel& model) {
    // Top-level rows are jobs, one for each job in the pool and in the pool's order, so adding or
    // closing jobs must keep this count in step.
    ASSERT_EQ(model.rowCount(), static_cast<int>(pool.Jobs().size()));
    for (int row = 0; row < model.rowCount(); ++row) {
      const QModelIndex jobIndex = model.index(row, 0);
      const Job& job = *pool.Jobs()[static_cast<std::size_t>(row)];
      ASSERT_EQ(model.JobOf(jobIndex), &job);
      EXPECT_FALSE(model.parent(jobIndex).isValid());
      // Each job has exactly three children, and each list sits at the row equal to its
      // FrameListKind value, which is how listIndex is built below.
      ASSERT_EQ(model.rowCount(jobIndex), 3);
      for (const FrameListKind list :
           {FrameListKind::Pending, FrameListKind::InProgress, FrameListKind::Completed}) {
        const QModelIndex listIndex = model.index(static_cast<int>(list), 0, jobIndex);
        EXPECT_EQ(model.parent(listIndex), jobIndex);
        // The job name and list number in the message tell which list went out of step when the
        // comparison fails.
        EXPECT_EQ(ShownFrames(model, job, list), CoreFrames(job, list))
            << job.Name() << " list " << int(list);
        for (int frameRow = 0; frameRow < model.rowCount(listIndex); ++frameRow) {
          // Column 2 rather than 0, so parent() and IndexOf are checked for non-zero columns:
          // IndexOf with column 2 must give back this very index.
          const QModelIndex frameIndex = model.index(frameRow, 2, listIndex);
          EXPECT_EQ(model.parent(frameIndex), listIndex);
          EXPECT_EQ(model.IndexOf(*model.FrameAt(frameIndex), 2), frameIndex);
          // Frame rows are leaves, with no children under their column 0 sibling.
          EXPECT_EQ(model.rowCount(frameIndex.siblingAtColumn(0)), 0);
        }
      }
    }
  }

  // Members are built in declaration order: the clock and prompts come before farm, everything the
  // context takes comes before context, and the pool comes last because it is built on context.
  UnattendedPrompts prompts;
  // A fixed starting time, so anything the core reads from the clock is the same in every run.
  ManualClock clock{1'765'000'000};
  FarmContext farm{clock, prompts};
  Options options;
  NoLog log;
  PoolTitles titles;
  PoolContext context{farm, options, log, titles, nullptr};
  CPoolDoc pool{context};
};

// Two jobs, frames 0 to 4 and frames 0 to 2, so the frame counts under each job differ.
TEST_F(JobViewTest, ShowsJobsTheirThreeListsAndFramesWithTheCoreTexts) {
  Job& shot = AddJob("Shot", 4);
  Job& titlesJob = AddJob("Titles", 2);
  JobTreeModel model(pool);

  ExpectMirrorsCore(model);
  // Columns run from 0 to 32; the header test checks that column 33 has no caption.
  EXPECT_EQ(model.columnCount(), 33);
  const QModelIndex shotIndex = model.index(0, 0);
  EXPECT_EQ(model.data(shotIndex).toString(), "Shot");
  EXPECT_EQ(model.data(model.index(1, 0)).toString(), "Titles");
  // These columns take their text straight from Job::ColumnText; columns 7, 11, 8 and 16 are
  // checked against their own formatters below.
  for (const int column : {1, 2, 4, 6, 9, 10}) {
    EXPECT_EQ(model.data(model.index(0, column)).toString().toStdString(), shot.ColumnText(column)) << column;
  }
  EXPECT_EQ(model.data(model.index(0, 7)).toString().toStdString(), QualityColumnText(shot.RenderSettings()));
  EXPECT_EQ(model.data(model.index(0, 11)).toString().toStdString(), WidthColumnText(shot.OutputSettings()));
  // The range column joins the start and end frame texts with "-" and then appends "s" and the
  // step. The expected text uses 30 fps, so it relies on the job's default rate giving the same
  // frame numbers.
  EXPECT_EQ(model.data(model.index(0, 8)).toString().toStdString(),
            TimeToString(shot.OutputSettings().Start(), 30, kTimeUnitsFrames) + "-" +
                TimeToString(shot.OutputSettings().End(), 30, kTimeUnitsFrames) + "s1");
  EXPECT_EQ(model.data(model.index(0, 16)).toString().toStdString(),
            SettingsFlagText(SettingsFlagColumn::Reflections, shot.RenderSettings(), shot.OutputSettings()));

  const QModelIndex pending = model.index(0, 0, shotIndex);
  EXPECT_EQ(model.data(pending).toString(), "Frames Pending");
  // Column 1 of a list row counts that list's frames: five for frames 0 to 4.
  EXPECT_EQ(model.data(pending.siblingAtColumn(1)).toString(), "5 Frames");
  EXPECT_EQ(model.data(model.index(1, 0, shotIndex)).toString(), "Frames In Progress");
  EXPECT_EQ(model.data(model.index(2, 0, shotIndex)).toString(), "Frames Completed");
  // Frames 0 to 2 of the second job give three pending rows.
  EXPECT_EQ(model.rowCount(model.IndexOfList(titlesJob, FrameListKind::Pending)), 3);
  EXPECT_EQ(model.data(model.index(0, 0, pending)).toString().toStdString(), shot.Pending().Head()->Name());
  EXPECT_EQ(model.data(model.index(0, 1, pending)).toString(), "0%");
  // kPercentRole gives progress as a number for the bar, and only in column 1 of a frame row;
  // column 0 of a frame row and column 1 of a job row give an invalid variant.
  EXPECT_DOUBLE_EQ(model.data(model.index(0, 1, pending), JobTreeModel::kPercentRole).toDouble(), 0.0);
  EXPECT_FALSE(model.data(model.index(0, 0, pending), JobTreeModel::kPercentRole).isValid());
  EXPECT_FALSE(model.data(model.index(0, 1), JobTreeModel::kPercentRole).isValid()) << "jobs draw no bar";
}

TEST_F(JobViewTest, HeadersComeFromTheStringTableShortCaptionShownLongOneAsTip) {
  JobTreeModel model(pool);
  const struct {
    int column;
    // Pairs of a column and the id of its caption in Strings().
    std::int32_t id;
  } plain[] = {{0, 190}, {1, 194}, {2, 209}, {3, 189}, {6, 157}, {8, 162}, {15, 164}, {18, 266}, {32, 256}};
  // For these columns the whole string is the header text, with no tooltip part taken from it.
  for (const auto& [column, id] : plain) {
    EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString().toStdString(), Strings().Get(id)) << column;
  }
  // A caption that holds a newline is split at the first one: the part before it is the header
  // text and the rest is the tooltip.
  const std::string reflections = Strings().Get(165);
  ASSERT_NE(reflections.find('\n'), std::string::npos);
  EXPECT_EQ(model.headerData(16, Qt::Horizontal).toString().toStdString(),
            reflections.substr(0, reflections.find('\n')));
  EXPECT_EQ(model.headerData(16, Qt::Horizontal, Qt::ToolTipRole).toString().toStdString(),
            reflections.substr(reflections.find('\n') + 1));
  // For column 24 only the tooltip is checked: the text after the first newline of its string.
  EXPECT_EQ(model.headerData(24, Qt::Horizontal, Qt::ToolTipRole).toString().toStdString(),
            Strings().Get(4788).substr(Strings().Get(4788).find('\n') + 1));
  // Past the last column, headerData gives an invalid variant.
  EXPECT_FALSE(model.headerData(33, Qt::Horizontal).isValid());
}

TEST_F(JobViewTest, AFrameTakenAndCompletedMovesItsRowWithoutAReset) {
  Job& shot = AddJob("Shot", 4);
  JobTreeModel model(pool);
  ModelSignals spy(model);

  // Taking the pending head with nullptr moves it into the in-progress list, and the model must
  // report this as the first of the two counted row moves.
  Frame* frame = shot.TakePendingHead(nullptr);
  ASSERT_NE(frame, nullptr);
  // A persistent index is updated as its row moves between lists; a plain index would not be,
  // which is why this one is followed here.
  const QPersistentModelIndex followed = model.IndexOf(*frame);
  EXPECT_EQ(followed.parent(), model.IndexOfList(shot, FrameListKind::InProgress));
  // A half-done frame reads back as 0.5 through the percent role of column 1.
  shot.SetFramePercent(*frame, 0.5f);
  EXPECT_DOUBLE_EQ(model.data(model.IndexOf(*frame, 1), JobTreeModel::kPercentRole).toDouble(), 0.5);
  // Completing the frame is the second move, so the totals are two moves and no inserts, removes
  // or resets.
  ASSERT_TRUE(shot.CompleteFrame(*frame));

  EXPECT_EQ(spy.resets, 0);
  EXPECT_EQ(spy.moves, 2);
  EXPECT_EQ(spy.inserts, 0);
  EXPECT_EQ(spy.removes, 0);
  ASSERT_TRUE(followed.isValid());
  EXPECT_EQ(followed.parent(), model.IndexOfList(shot, FrameListKind::Completed));
  EXPECT_EQ(model.FrameAt(followed), frame);
  // IndexOfList takes a column; column 1 of the completed list now counts one frame.
  EXPECT_EQ(model.data(model.IndexOfList(shot, FrameListKind::Completed, 1)).toString(), "1 Frames");
  ExpectMirrorsCore(model);
}

TEST_F(JobViewTest, RowsFollowEveryKindOfFrameChangeInTheCoreOrder) {
  Job& shot = AddJob("Shot", 9);
  Job& other = AddJob("Other", 3);
  JobTreeModel model(pool);
  ModelSignals spy(model);

  // Frames finish out of order, so completed rows land in the middle of the sorted list.
  std::vector<Frame*> taken;
  // taken holds the first six pending frames in the order they were taken.
  for (int i = 0; i < 6; ++i) taken.push_back(shot.TakePendingHead(nullptr));
  // Four of the six complete in a scrambled order; taken[3] and taken[4] stay in progress.
  for (const int i : {2, 0, 5, 1}) ASSERT_TRUE(shot.CompleteFrame(*taken[static_cast<std::size_t>(i)]));
  ExpectMirrorsCore(model);
  ASSERT_TRUE(shot.ReleaseFrame(*taken[3]));  // back to the pending head
  ExpectMirrorsCore(model);
  // ExpectMirrorsCore compares against SortedFrames, so a new sort key must reorder the shown
  // completed rows too.
  shot.Completed().ChooseSortKey(FrameCompleteContainer::kByNumber);  // the key in force: reversed
  ExpectMirrorsCore(model);
  ASSERT_TRUE(shot.CompleteFrame(*taken[4]));
  ExpectMirrorsCore(model);
  ASSERT_NE(shot.Rerender(*taken[0]), nullptr);  // a completed frame: a fresh one at the pending head
  ExpectMirrorsCore(model);
  // middle is the third pending frame; it serves as the place for the next moves and inserts, and
  // is then destroyed.
  Frame* middle = shot.Pending().Head()->Next()->Next();
  ASSERT_TRUE(shot.MoveFrameToPending(*shot.Pending().Tail(), middle));
  ExpectMirrorsCore(model);
  // Two new frames are added and middle is destroyed before the mirror is checked again, so
  // several changes are checked in one pass.
  ASSERT_NE(shot.InsertFrameAfter(42, middle), nullptr);
  ASSERT_NE(shot.AddFrame(43, false), nullptr);
  shot.DestroyFrame(*middle);
  ExpectMirrorsCore(model);
  EXPECT_EQ(spy.resets, 0);

  ASSERT_TRUE(other.ApplyRangeText("7-9", true));  // many frames at once: that job's lists again
  ExpectMirrorsCore(model);
  // Frames 0 to 3 plus the range 7 to 9 give seven pending rows.
  EXPECT_EQ(model.rowCount(model.IndexOfList(other, FrameListKind::Pending)), 7);
  EXPECT_EQ(spy.resets, 0);

  // A job added after the model exists shows up as a new top-level row, and closing the pool
  // leaves no rows.
  AddJob("Late", 1);
  ExpectMirrorsCore(model);
  pool.Close();
  ExpectMirrorsCore(model);
  EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(JobViewTest, AnotherPoolsJobsAreNotShown) {
  AddJob("Mine", 1);
  // A second pool on the same context, so its jobs share the farm and options with the pool under
  // test.
  CPoolDoc otherPool(context);
  JobTreeModel model(pool);
  std::unique_ptr<Job> job = otherPool.MakeJob();
  Job& theirs = otherPool.AddNewJob(std::move(job));
  // Changing a job of the other pool must not reach this model: it still has one row, and IndexOf
  // gives an invalid index.
  theirs.TakePendingHead(nullptr);
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_FALSE(model.IndexOf(theirs).isValid());
  ExpectMirrorsCore(model);
}

TEST_F(JobViewTest, ADisabledJobsRowsAreGreyAndTurnBackWhenEnabled) {
  Job& shot = AddJob("Shot", 2);
  Job& other = AddJob("Other", 1);
  shot.TakePendingHead(nullptr);
  JobTreeModel model(pool);
  ModelSignals spy(model);

  // The answer is passed as an optional choice; here it already holds Pause.
  std::optional<DisableJobChoice> answer = DisableJobChoice::Pause;
  shot.SetDisabled(true, answer);
  // Rows sampled from every level and several columns: the job row at column 5, the completed list
  // row, a pending frame at column 1 and the in-progress frame at column 0.
  const std::vector<QModelIndex> shotRows = {
      model.IndexOf(shot, 5), model.IndexOfList(shot, FrameListKind::Completed),
      model.IndexOf(*shot.Pending().Head(), 1), model.IndexOf(*shot.InProgress().Head())};
  for (const QModelIndex& index : shotRows) {
    // Rows of a disabled job give a grey QBrush for ForegroundRole; enabled rows give no value at
    // all rather than some other brush.
    const QVariant grey = model.data(index, Qt::ForegroundRole);
    ASSERT_TRUE(grey.canConvert<QBrush>());
    EXPECT_EQ(grey.value<QBrush>().color(), QColor(Qt::gray));
  }
  EXPECT_FALSE(model.data(model.IndexOf(other), Qt::ForegroundRole).isValid());
  EXPECT_FALSE(model.data(model.IndexOf(*other.Pending().Head()), Qt::ForegroundRole).isValid());
  // The frames were told to repaint, not only the job's row.
  const QModelIndex inProgress = model.IndexOfList(shot, FrameListKind::InProgress);
  EXPECT_TRUE(std::ranges::any_of(spy.changed,
                                  [&](const QModelIndex& index) { return index.parent() == inProgress; }));

  // Enabling the job clears the grey on the same rows.
  shot.SetDisabled(false, answer);
  for (const QModelIndex& index : shotRows) EXPECT_FALSE(model.data(index, Qt::ForegroundRole).isValid());
}

TEST_F(JobViewTest, ColumnWidthsAreTheDefaultsFirstAndFoundAgainAfterARestart) {
  // The registry outlives the first view, standing in for what a restart keeps.
  MemoryRegistry registry;
  {
    CJobView view(pool, registry);
    // With an empty registry the widths are the defaults: 161 for column 0, 160 for column 6 and
    // 42 for column 32.
    EXPECT_EQ(view.columnWidth(0), 161);
    EXPECT_EQ(view.columnWidth(6), 160);
    EXPECT_EQ(view.columnWidth(32), 42);
    EXPECT_EQ(view.header()->count(), 33);
    // The new widths reach the registry by the time the view is destroyed at the end of the block;
    // they are only read after it.
    view.setColumnWidth(0, 240);
    view.setColumnWidth(24, 70);
  }
  // Keys under "Job List" are named after the columns; columns left alone are saved too, as with
  // 59 for the elapse width.
  EXPECT_EQ(registry.GetRegistryValue("Job List", "Name Column Width", 0), 240);
  EXPECT_EQ(registry.GetRegistryValue("Job List", "Stereo Column Width", 0), 70);
  EXPECT_EQ(registry.GetRegistryValue("Job List", "Elapse Column Width", 0), 59);
  registry.SetRegistryString("Job List", "Gamma Column Width", "wide");  // unreadable: the default
  CJobView restarted(pool, registry);
  EXPECT_EQ(restarted.columnWidth(0), 240);
  EXPECT_EQ(restarted.columnWidth(24), 70);
  // Columns that were not resized come back as 61 and 49.
  EXPECT_EQ(restarted.columnWidth(1), 61);
  EXPECT_EQ(restarted.columnWidth(15), 49);
}

TEST_F(JobViewTest, TheViewsSelectionSplitsJobsListsAndFrames) {
  Job& shot = AddJob("Shot", 2);
  MemoryRegistry registry;
  CJobView view(pool, registry);
  JobTreeModel& model = view.Model();
  QItemSelectionModel& selection = *view.selectionModel();
  // Rows makes each selection cover the whole row, every column of it.
  const auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
  selection.select(model.IndexOf(shot), flags);
  selection.select(model.IndexOfList(shot, FrameListKind::Pending), flags);
  selection.select(model.IndexOf(*shot.Pending().Tail()), flags);
  // Selection() sorts the selected rows by kind, one entry for each row even though a row spans
  // many columns: job rows into jobs, list rows into their containers and frame rows into frames.
  const JobViewSelection selected = view.Selection();
  EXPECT_EQ(selected.jobs, std::vector<Job*>{&shot});
  EXPECT_EQ(selected.lists, std::vector<const FrameContainer*>{&shot.Pending()});
  EXPECT_EQ(selected.frames, std::vector<Frame*>{shot.Pending().Tail()});
}

// Collects the regions painted on a widget.
class PaintSpy final : public QObject {
 public:
  // Grows as the union of every paint region until a test resets it.
  QRegion painted;
  // Returning false lets the paint event reach the viewport, so the view draws as usual.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

TEST_F(JobViewTest, AProgressReportRepaintsOnlyTheChangedRowsOnScreen) {
  // Two hundred frames make the pending list far taller than the 400-pixel view, so its tail lies
  // off screen.
  Job& shot = AddJob("Shot", 199);
  MemoryRegistry registry;
  CJobView view(pool, registry);
  view.resize(900, 400);
  view.show();
  view.expand(view.Model().IndexOf(shot));
  view.expand(view.Model().IndexOfList(shot, FrameListKind::Pending));
  // Lets the first full paint happen before the spy is installed, so it is not counted.
  QCoreApplication::processEvents();
  PaintSpy spy;
  view.viewport()->installEventFilter(&spy);
  const int viewportHeight = view.viewport()->height();

  Frame& hidden = *shot.Pending().Tail();
  shot.SetFramePercent(hidden, 0.5f);  // the job's row changes too
  QCoreApplication::processEvents();
  const QRect jobRow = view.visualRect(view.Model().IndexOf(shot));
  EXPECT_TRUE(spy.painted.contains(jobRow.center()));
  // The painted area must stay under half the viewport's height, which a repaint of the whole view
  // would not.
  EXPECT_LT(spy.painted.boundingRect().height(), viewportHeight / 2) << "not the whole viewport";

  spy.painted = QRegion();
  Frame& shown = *shot.Pending().Head()->Next();
  const QRect shownRow = view.visualRect(view.Model().IndexOf(shown, 1));
  ASSERT_TRUE(view.viewport()->rect().contains(shownRow));
  shot.SetFramePercent(shown, 0.25f);
  QCoreApplication::processEvents();
  EXPECT_TRUE(spy.painted.contains(shownRow));
  EXPECT_LT(spy.painted.boundingRect().height(), viewportHeight / 2);
  view.viewport()->removeEventFilter(&spy);
}

// --- Enabling rules ------------------------------------------------------------------------------

TEST_F(JobViewTest, JobMenuRulesFollowTheSelectedJobs) {
  Job& fresh = AddJob("Fresh", 2);
  Job& started = AddJob("Started", 2);
  Job& disabled = AddJob("Disabled", 2);
  // Only started has a frame taken, which is what turns on resetFrames for it.
  started.TakePendingHead(nullptr);
  std::optional<DisableJobChoice> answer;
  disabled.SetDisabled(true, answer);
  // Empty records are enough to count as an error or a ban for the menu rules; disabled has both.
  started.AddLoadedError(JobErrorRecord{});
  disabled.AddLoadedError(JobErrorRecord{});
  disabled.AddLoadedBan(BanRecord{});

  // Each case names a selection and the whole menu state expected for it.
  const struct {
    const char* what;
    std::vector<Job*> jobs;
    JobMenuState expected;
  } cases[] = {
      {"nothing", {}, {.deleteItems = true}},
      {"one fresh job",
       {&fresh},
       {.modify = true, .deleteItems = true, .disable = true, .addFrames = true, .deleteFrames = true}},
      {"one started job with errors",
       {&started},
       {.modify = true,
        .deleteItems = true,
        .disable = true,
        .addFrames = true,
        .deleteFrames = true,
        .resetFrames = true,
        .showErrors = true,
        .clearErrors = true}},
      {"the disabled job",
       {&disabled},
       {.modify = true,
        .deleteItems = true,
        .enable = true,
        .addFrames = true,
        .deleteFrames = true,
        .showErrors = true,
        .clearErrors = true,
        .showBans = true,
        .clearBans = true}},
      {"two jobs with errors, one with bans",
       {&started, &disabled},
       {.deleteItems = true,
        .disable = true,
        .enable = true,
        .addFrames = true,
        .deleteFrames = true,
        .resetFrames = true,
        .clearErrors = true,
        .showBans = true,
        .clearBans = true}},
  };
  // JobMenuState is compared as a whole, so every flag a case does not set must come out false.
  for (const auto& [what, jobs, expected] : cases) {
    EXPECT_EQ(EnabledJobCommands(jobs), expected) << what;
  }
}

TEST_F(JobViewTest, FrameMenuAndClipboardRulesInMixedSelections) {
  Job& shot = AddJob("Shot", 3);
  // done is completed, rendering is in progress and waiting is the pending head.
  Frame* done = shot.TakePendingHead(nullptr);
  ASSERT_TRUE(shot.CompleteFrame(*done));
  Frame* rendering = shot.TakePendingHead(nullptr);
  Frame* waiting = shot.Pending().Head();

  // An empty frame selection turns every frame command off.
  EXPECT_EQ(EnabledFrameCommands(std::vector<Frame*>{}), FrameMenuState{});
  // Edit turns on only when a completed frame is among the selected frames; reset and delete take
  // any frames.
  EXPECT_EQ(EnabledFrameCommands(std::vector<Frame*>{waiting, rendering}),
            (FrameMenuState{.reset = true, .deleteFrames = true}));
  EXPECT_EQ(EnabledFrameCommands(std::vector<Frame*>{waiting, done}),
            (FrameMenuState{.edit = true, .reset = true, .deleteFrames = true}));

  // Frames selected with no job: the job commands that need a job stay off; each menu answers for
  // its own kind of item.
  JobViewSelection framesOnly{.frames = {done, waiting}};
  // Job commands that need a job stay off without one, while delete and the frame commands follow
  // the selected frames.
  EXPECT_FALSE(IsItemCommandEnabled(kCommandModifyJob, framesOnly));
  EXPECT_FALSE(IsItemCommandEnabled(kCommandAddFrames, framesOnly));
  EXPECT_TRUE(IsItemCommandEnabled(kCommandDeleteJob, framesOnly));
  EXPECT_TRUE(IsItemCommandEnabled(kCommandEditFrame, framesOnly));
  EXPECT_TRUE(IsItemCommandEnabled(kCommandResetFrame, framesOnly));
  // With frames alone selected and false passed, every clipboard command is off.
  EXPECT_EQ(EnabledClipboardCommands(framesOnly, false), ClipboardMenuState{});

  // A job, a pending frame and its list selected together.
  JobViewSelection mixed{.jobs = {&shot}, .frames = {waiting}, .lists = {&shot.Pending()}};
  EXPECT_TRUE(IsItemCommandEnabled(kCommandModifyJob, mixed));
  EXPECT_TRUE(IsItemCommandEnabled(kCommandResetFrames, mixed));
  EXPECT_FALSE(IsItemCommandEnabled(kCommandEditFrame, mixed)) << "the only selected frame is pending";
  EXPECT_FALSE(IsItemCommandEnabled(kCommandEnableJob, mixed));
  EXPECT_FALSE(IsItemCommandEnabled(kCommandSortByNumber, mixed));
  // A selected job turns on copy and cut; with an empty selection, passing true turns on paste
  // alone.
  EXPECT_EQ(EnabledClipboardCommands(mixed, false), (ClipboardMenuState{.copy = true, .cut = true}));
  EXPECT_EQ(EnabledClipboardCommands(JobViewSelection{}, true), ClipboardMenuState{.paste = true});
}

// --- Context menus and double clicks ---------------------------------------------------------

struct ShownEntry {
  // Text, enabled and checked of one menu action; the defaulted == lets whole menus compare as
  // vectors.
  std::string text;
  bool enabled;
  bool checked;
  bool operator==(const ShownEntry&) const = default;
};

// Lists every action in the menu's order, so a separator would appear as an entry; the expected
// lists have none.
std::vector<ShownEntry> Entries(const QMenu& menu) {
  std::vector<ShownEntry> entries;
  for (const QAction* action : menu.actions()) {
    entries.push_back({action->text().toStdString(), action->isEnabled(), action->isChecked()});
  }
  return entries;
}

TEST_F(JobViewTest, ContextMenusOfferTheirEntriesForTheSelectionAndReportTheChosenCommand) {
  Job& shot = AddJob("Shot", 2);
  Job& other = AddJob("Other", 2);
  Frame* done = shot.TakePendingHead(nullptr);
  ASSERT_TRUE(shot.CompleteFrame(*done));
  MemoryRegistry registry;
  CJobView view(pool, registry);
  JobTreeModel& model = view.Model();
  const auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;

  // Two jobs and a frame selected: no "Modify", "Reset Frames" from the started job.
  view.selectionModel()->select(model.IndexOf(shot), flags);
  view.selectionModel()->select(model.IndexOf(other), flags);
  view.selectionModel()->select(model.IndexOf(*done), flags);
  // ContextMenuAt hands over the menu it builds, or gives nullptr where there is none.
  const std::unique_ptr<QMenu> jobMenu = view.ContextMenuAt(model.IndexOf(shot));
  ASSERT_NE(jobMenu, nullptr);
  // With two jobs Modify is off, as in the rules table; Reset Frames is on because shot has a
  // completed frame; errors and bans are off because neither job has any.
  const std::vector<ShownEntry> expectedJobMenu{{"Modify", false, false},
                                                {"&Delete", true, false},
                                                {"Disable", true, false},
                                                {"Enable", false, false},
                                                {"Add Frames...", true, false},
                                                {"Delete Frames...", true, false},
                                                {"Reset Frames", true, false},
                                                {"Show Errors...", false, false},
                                                {"Clear All Errors", false, false},
                                                {"Show Banned Slaves...", false, false},
                                                {"Clear Banned Slaves", false, false}};
  EXPECT_EQ(Entries(*jobMenu), expectedJobMenu);
  // The default action is Modify even though it is disabled here.
  ASSERT_NE(jobMenu->defaultAction(), nullptr);
  EXPECT_EQ(jobMenu->defaultAction()->text(), "Modify");
  // Triggering Disable acts on every selected job, not only the one the menu was opened on.
  jobMenu->actions()[2]->trigger();  // "Disable", on both selected jobs
  EXPECT_TRUE(shot.IsDisabled());
  EXPECT_TRUE(other.IsDisabled());

  const std::unique_ptr<QMenu> frameMenu = view.ContextMenuAt(model.IndexOf(*done));
  ASSERT_NE(frameMenu, nullptr);
  EXPECT_EQ(
      Entries(*frameMenu),
      (std::vector<ShownEntry>{{"Edit", true, false}, {"Reset", true, false}, {"&Delete", true, false}}));
  EXPECT_EQ(frameMenu->defaultAction()->text(), "Edit");

  // The sort key is chosen before the menu is built, and the checked entry follows it.
  shot.Completed().ChooseSortKey(FrameCompleteContainer::kBySlaveName);
  const std::unique_ptr<QMenu> sortMenu =
      view.ContextMenuAt(model.IndexOfList(shot, FrameListKind::Completed));
  ASSERT_NE(sortMenu, nullptr);
  EXPECT_EQ(Entries(*sortMenu), (std::vector<ShownEntry>{{"Frame Number", true, false},
                                                         {"Rendered Order", true, false},
                                                         {"Slave Name", true, true},
                                                         {"Rendered Time", true, false}}));
  // The fourth entry selects the rendered-time key.
  sortMenu->actions()[3]->trigger();
  EXPECT_EQ(shot.Completed().GetSortKey(), FrameCompleteContainer::kByRenderedTime);
  // The pending list row offers no menu.
  EXPECT_EQ(view.ContextMenuAt(model.IndexOfList(shot, FrameListKind::Pending)), nullptr);

  pool.SetAutoJoin(true);
  // An invalid index stands for the empty area below the rows, which brings up the pool's menu;
  // Auto Join shows as checked because it was set just before.
  const std::unique_ptr<QMenu> poolMenu = view.ContextMenuAt(QModelIndex());
  ASSERT_NE(poolMenu, nullptr);
  EXPECT_EQ(Entries(*poolMenu),
            (std::vector<ShownEntry>{
                {"New Job", true, false}, {"&Auto Join", true, true}, {"&Options", true, false}}));
  int optionsAsked = 0;
  QObject::connect(&view, &CJobView::PoolOptionsRequested, [&] { ++optionsAsked; });
  // Options only raises the signal, while Auto Join flips the pool's setting off.
  poolMenu->actions()[2]->trigger();
  EXPECT_EQ(optionsAsked, 1);
  poolMenu->actions()[1]->trigger();
  EXPECT_FALSE(pool.AutoJoin());
}

TEST_F(JobViewTest, DoubleClickRunsTheDefaultCommandOfAJobOrAFrameOnly) {
  Job& shot = AddJob("Shot", 2);
  Frame* done = shot.TakePendingHead(nullptr);
  ASSERT_TRUE(shot.CompleteFrame(*done));
  MemoryRegistry registry;
  CJobView view(pool, registry);
  RecordingLauncher launcher;
  // The launcher records the files it is asked to open instead of starting any process.
  view.SetProcessLauncher(launcher);
  view.resize(900, 400);
  view.show();
  view.expandAll();
  // Every row is expanded and laid out, so visualRect gives real on-screen positions.
  QCoreApplication::processEvents();
  std::vector<Job*> modified;
  QObject::connect(&view, &CJobView::ModifyJobRequested, [&](Job& job) { modified.push_back(&job); });
  // Each double click lands at the center of the row's rect, in viewport coordinates, and is sent
  // straight to the viewport.
  const auto doubleClick = [&](const QModelIndex& index) {
    const QPointF at = view.visualRect(index).center();
    QMouseEvent event(QEvent::MouseButtonDblClick, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &event);
  };
  // A job row asks for Modify through the signal.
  doubleClick(view.Model().IndexOf(shot, 2));
  EXPECT_EQ(modified, std::vector<Job*>{&shot});
  // A completed frame opens its rendered file; the pending frame and the list row do nothing, so
  // exactly one file is opened and one Modify is asked for.
  doubleClick(view.Model().IndexOf(*done, 2));
  doubleClick(view.Model().IndexOf(*shot.Pending().Head(), 2));  // pending: nothing to open
  doubleClick(view.Model().IndexOfList(shot, FrameListKind::Completed, 2));
  EXPECT_EQ(launcher.opened, std::vector<std::string>{done->RenderedFileName()});
  EXPECT_EQ(modified.size(), 1u);
}

}  // namespace
}  // namespace tessary
