// The slave list bar and a pool's slave view over the real slave list and pools, with messengers
// played over fake connections.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "../farm/pool_test_support.h"
#include "farm/job.h"
#include "support/time_text.h"
#include "ui/pool_slave_view.h"
#include "ui/record_dialog.h"
#include "ui/slave_bar.h"
#include "ui/slave_drag.h"

namespace tessary::test {
namespace {

// Fixture for the slave views: `doc` is a fresh pool document, and every slave made here comes on
// line over its own fake connection, whose state is kept in `states` in creation order.
class SlaveViews : public PoolFixture {
 protected:
  SlaveViews() : doc(documents.New()) {}

  // Appends a new fake connection state and brings `name` on line through it, then returns the
  // record the slave list holds. The dereference relies on `OnLine` having registered the slave
  // under exactly this name.
  SlaveRecord& OnLineSlave(const std::string& name) {
    states.emplace_back();
    OnLine(states.back(), name);
    return *list.Find(name);
  }
  // A slave that was on line once and is gone now.
  SlaveRecord& OffLineSlave(const std::string& name) {
    SlaveRecord& slave = OnLineSlave(name);
    // The session is ended first and then collected; the list sees the slave as off line only
    // after `CollectEndedSessions` runs, so the order matters.
    slave.session->End();
    list.CollectEndedSessions();
    return slave;
  }
  // Builds a job in `doc` with frames numbered 1 to `frames`, so with 3 the pending frames are 1,
  // 2 and 3. It gets a project path so the job can be opened and rendered.
  Job& AddJob(const std::string& name, std::uint32_t frames) {
    std::unique_ptr<Job> made = doc.MakeJob();
    made->SetName(name);
    made->SetProjectPath("/farm/shot.prj");
    Job& job = doc.AppendLoadedJob(std::move(made));
    for (std::uint32_t number = 1; number <= frames; ++number) job.AddFrame(number, false);
    return job;
  }

  // Reads the display text of one column for every row, top to bottom. This is the order a user
  // sees, and the tests compare it against expected name or value lists.
  static std::vector<std::string> Column(const QAbstractItemModel& model, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < model.rowCount(); ++row) {
      texts.push_back(model.data(model.index(row, column), Qt::DisplayRole).toString().toStdString());
    }
    return texts;
  }
  static std::string Cell(const QAbstractItemModel& model, int row, int column) {
    return model.data(model.index(row, column), Qt::DisplayRole).toString().toStdString();
  }
  // Replaces the view's selection with whole rows for the given slaves. Each row is located
  // through the model's `RowOf`, so this works whatever the current sort order is.
  static void Select(SlaveTableView& view, const std::vector<SlaveRecord*>& slaves) {
    view.clearSelection();
    for (const SlaveRecord* slave : slaves) {
      view.selectionModel()->select(view.Model().index(view.Model().RowOf(*slave), 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  // Same as the slave bar overload, for a pool's view. The two view types are separate classes, so
  // each needs its own overload.
  static void Select(PoolSlaveView& view, const std::vector<SlaveRecord*>& slaves) {
    view.clearSelection();
    for (const SlaveRecord* slave : slaves) {
      view.selectionModel()->select(view.Model().index(view.Model().RowOf(*slave), 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  // `sendEvent` delivers synchronously, so the key's effect is visible as soon as this returns.
  static void PressKey(QWidget& widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
  }
  // Drags `data` over the view and drops it as the mouse would; answers whether the view took
  // it. A drop reaches only a view that took the drag when it entered.
  static bool DropOn(QAbstractItemView& view, const QMimeData& data) {
    // Each event is ignored before it is sent, so `isAccepted` afterwards reflects only the view's
    // own decision and not the event's default state.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(view.viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(view.viewport(), &drop);
    return drop.isAccepted();
  }
  // Matches the action text exactly, including any trailing "...", and returns null when no action
  // has that text.
  static QAction* FindAction(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }

  // A reference into the fixture's documents, which own the pool; it is set in the constructor
  // from `documents.New()`.
  CPoolDoc& doc;
  // Holding the shared states keeps each fake connection alive for the whole test. `states[i]`
  // belongs to the i-th slave created in that test, including slaves later taken off line.
  std::vector<std::shared_ptr<FakeConnection::State>> states;
};

TEST_F(SlaveViews, SlaveListShowsThirteenTitledColumnsAndEachCellsText) {
  SlaveListModel model(list);
  // The column titles are checked in order; note that "Frames Rendered " keeps its trailing space.
  ASSERT_EQ(model.columnCount(), 13);
  std::vector<std::string> titles;
  for (int column = 0; column < 13; ++column) {
    titles.push_back(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Slave Name", "On Line", "Pool", "Platform", "OS", "RAM",
                                              "Version", "Slave Executable", "User Data", "Frames Rendered ",
                                              "Elapsed", "Avg. Frame Time", "SVN Rev"}));

  SlaveRecord& slave = OnLineSlave("node-7");
  ASSERT_EQ(model.rowCount(), 1);
  slave.userData = "rack 3";
  slave.framesRendered = 12;
  // 75 seconds shows as " 0:01:15", with a leading space padding the hours.
  slave.elapsed = 75;
  // 3600 × 101 + 61 = 363661 seconds, which shows as "101:01:01": the hours keep counting past 24
  // instead of wrapping into days.
  slave.avgFrameTime = 3600 * 101 + 61;
  slave.revision = 4711;
  // The fields above are written directly, so the model is told of the change only through
  // `RefreshRow`.
  list.RefreshRow(slave);
  EXPECT_EQ(Column(model, 0).size(), 1u);
  std::vector<std::string> cells;
  for (int column = 0; column < 13; ++column) cells.push_back(Cell(model, 0, column));
  EXPECT_EQ(cells,
            (std::vector<std::string>{"node-7", "On Line", "Available", "PC", "Linux", "4096MB", "16.0",
                                      "/opt/zen/slave", "rack 3", "12", " 0:01:15", "101:01:01", "4711"}));

  // Joining a pool, losing the connection and a program the slave found invalid all show.
  int rowChanges = 0;
  // Each change reported here must cover row 0 out to the last column, 12; the handler asserts
  // this on every signal.
  QObject::connect(&model, &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& top, const QModelIndex& bottom) {
                     EXPECT_EQ(top.row(), 0);
                     EXPECT_EQ(bottom.column(), 12);
                     ++rowChanges;
                   });
  doc.AddSlave(slave);
  // Once the slave is in a pool, the Pool column shows the document's title instead of
  // "Available".
  EXPECT_EQ(Cell(model, 0, 2), doc.Title());
  EXPECT_GT(rowChanges, 0);
  slave.exeValid = false;
  slave.session->End();
  list.CollectEndedSessions();
  list.RefreshRow(slave);
  EXPECT_EQ(Cell(model, 0, 1), "Off Line");
  // An invalid program replaces the executable path with a message that still names that path.
  EXPECT_EQ(Cell(model, 0, 7), "Invalid Slave exe (/opt/zen/slave).");
}

TEST_F(SlaveViews, RowsFollowTheListsOrderAsSlavesComeSortAndGo) {
  CSlaveBar bar(list, registry);
  SlaveListModel& model = bar.Model();
  OnLineSlave("charlie");
  OnLineSlave("alpha");
  SlaveRecord& bravo = OffLineSlave("bravo");
  // New rows take their place by name.
  EXPECT_EQ(Column(model, 0), (std::vector<std::string>{"alpha", "bravo", "charlie"}));
  // Charlie keeps the 4096 MB seen in the previous test, so the RAM order is bravo (1024), charlie
  // (4096), alpha (8192).
  list.Find("alpha")->ramMB = 8192;
  bravo.ramMB = 1024;

  // A header click sorts through the list; the same column again reverses the order.
  QHeaderView* header = bar.View().horizontalHeader();
  emit header->sectionClicked(static_cast<int>(SlaveColumn::Ram));
  EXPECT_EQ(Column(model, 0), (std::vector<std::string>{"bravo", "charlie", "alpha"}));
  emit header->sectionClicked(static_cast<int>(SlaveColumn::Ram));
  EXPECT_EQ(Column(model, 0), (std::vector<std::string>{"alpha", "charlie", "bravo"}));
  emit header->sectionClicked(static_cast<int>(SlaveColumn::OnLine));
  // The RAM column identifies the rows here: 1024 is bravo, 8192 is alpha and 4096 is charlie. So
  // sorting by On Line puts the off-line bravo ahead of the two on-line slaves.
  EXPECT_EQ(Column(model, 5), (std::vector<std::string>{"1024MB", "8192MB", "4096MB"}));

  // The selection stays with its slave through a re-sort.
  Select(bar.View(), {&bravo});
  emit header->sectionClicked(static_cast<int>(SlaveColumn::Name));
  // After the Name click, the order left once bravo is destroyed is charlie then alpha. This shows
  // the Name sort ended up descending.
  ASSERT_EQ(bar.View().SelectedSlaves(), std::vector<SlaveRecord*>{&bravo});

  // Destroying a slave removes its row, and the remaining rows keep the current sort order.
  list.DestroySlave(bravo);
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(Column(model, 0), (std::vector<std::string>{"charlie", "alpha"}));
}

TEST_F(SlaveViews, ContextMenuEnablingFollowsTheSelection) {
  SlaveRecord& idle = OnLineSlave("idle");
  SlaveRecord& gone = OffLineSlave("gone");
  SlaveRecord& held = OffLineSlave("held");
  doc.AddSlave(held);
  held.disabled = true;

  struct Case {
    std::vector<SlaveRecord*> selection;
    SlaveMenuEnabling expected;
  };
  const std::vector<Case> cases = {
      {{}, {.remove = true, .resetStats = true}},
      {{&gone}, {.disable = true, .remove = true, .resetStats = true}},
      {{&held}, {.removeFromPool = true, .enable = true, .remove = true, .resetStats = true}},
      {{&idle},
       {.disable = true,
        .sendMessage = true,
        .resetSvnCache = true,
        .changeSlaveExe = true,
        .resetStats = true,
        .shutdownMessenger = true,
        .remoteView = true}},
      {{&gone, &held, &idle},
       {.removeFromPool = true,
        .disable = true,
        .enable = true,
        .sendMessage = true,
        .resetSvnCache = true,
        .changeSlaveExe = true,
        .resetStats = true,
        .shutdownMessenger = true,
        .remoteView = true}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(SlaveMenuEnablingFor(cases[i].selection), cases[i].expected) << "case " << i;
  }
}

TEST_F(SlaveViews, DeleteIsGreyedWithASlaveOnLineWhileTheDeleteKeyRemovesTheOffLineOnes) {
  CSlaveBar bar(list, registry);
  SlaveTableView& view = bar.View();
  SlaveRecord& online = OnLineSlave("online");
  SlaveRecord& first = OffLineSlave("offline-1");
  OffLineSlave("offline-2");
  SlaveRecord& kept = OffLineSlave("offline-3");
  // Two off-line slaves and the on-line one are selected; offline-3 stays unselected.
  Select(view, {&online, &first, list.Find("offline-2")});

  std::unique_ptr<QMenu> menu(view.MakeContextMenu(nullptr));
  QAction* remove = FindAction(*menu, QStringLiteral("Delete"));
  ASSERT_NE(remove, nullptr);
  EXPECT_FALSE(remove->isEnabled());
  EXPECT_TRUE(FindAction(*menu, QStringLiteral("Shutdown Messenger"))->isEnabled());

  // The Delete key does not need the greyed menu entry: it forgets the two selected off-line
  // slaves and skips the on-line one.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(&view, &press);
  // The rows left are offline-3 and online, still in name order.
  EXPECT_EQ(Column(bar.Model(), 0), (std::vector<std::string>{"offline-3", "online"}));
  EXPECT_EQ(list.Find("offline-1"), nullptr);
  EXPECT_EQ(list.Records().size(), 2u);

  // With only off-line slaves selected, the menu's Delete is there and forgets them.
  Select(view, {&kept});
  menu.reset(view.MakeContextMenu(nullptr));
  remove = FindAction(*menu, QStringLiteral("Delete"));
  ASSERT_TRUE(remove->isEnabled());
  remove->trigger();
  EXPECT_EQ(Column(bar.Model(), 0), std::vector<std::string>{"online"});
}

TEST_F(SlaveViews, DisableAsksOnlyWhenASelectedSlaveInAPoolIsRenderingAndRemoveFromPoolEnables) {
  options.launchThrottle = 0;
  AddJob("Shot", 3);
  SlaveRecord& worker = OnLineSlave("worker");
  doc.AddSlave(worker);
  doc.StatusTick();
  // Puts `worker` into a rendering state through the fake connection that was just created for it.
  OpenAndRender(doc, worker, states.back());
  SlaveRecord& spare = OnLineSlave("spare");

  // Not rendering: no question, every selected slave is disabled.
  DisableSlaves(list, {&spare});

  // `spare` is in no pool and is not rendering, so no question is asked.
  EXPECT_EQ(prompts.slaveDisableQuestions, 0);
  EXPECT_TRUE(spare.disabled);

  // Cancelling the question ends the command: nobody is disabled.
  prompts.slaveDisableChoice = std::nullopt;
  DisableSlaves(list, {&worker});
  EXPECT_EQ(prompts.slaveDisableQuestions, 1);
  EXPECT_FALSE(worker.disabled);
  EXPECT_EQ(worker.session->Status(), kRendering);

  // One question covers the whole selection, and the job-level disable question is never asked.
  prompts.slaveDisableChoice = DisableJobChoice::Pause;
  DisableSlaves(list, {&worker, &spare});
  EXPECT_EQ(prompts.slaveDisableQuestions, 2);
  EXPECT_EQ(prompts.disableQuestions, 0);
  EXPECT_TRUE(worker.disabled);
  // Choosing Pause makes the rendering slave try to pause its render rather than stop at once.
  EXPECT_EQ(worker.session->Status(), kTryingToPauseRender);

  EnableSlaves(list, {&spare});
  EXPECT_FALSE(spare.disabled);
  // Removing from the pool also clears the disabled flag that was set above, and it empties the
  // document's slave list.
  RemoveSlavesFromPool({&worker, &spare});
  EXPECT_FALSE(worker.disabled);
  EXPECT_EQ(worker.pool, nullptr);
  EXPECT_TRUE(doc.SlaveRecords().empty());
}

TEST_F(SlaveViews, SlaveBarColumnWidthsAreFoundAgainAfterARestart) {
  // A registry of its own, so the widths written when the first bar is destroyed are the only ones
  // present.
  MemoryRegistry store;
  {
    CSlaveBar bar(list, store);
    const QHeaderView* header = bar.View().horizontalHeader();
    // The defaults for a store with no saved widths are 125 for the name, 240 for the executable
    // and 75 for the last column.
    EXPECT_EQ(header->sectionSize(0), 125);
    EXPECT_EQ(header->sectionSize(7), 240);
    EXPECT_EQ(header->sectionSize(12), 75);
    // The new width is saved when the bar is destroyed at the end of this scope; it is stored as
    // text under "Elapse Column Width".
    bar.View().horizontalHeader()->resizeSection(10, 133);
  }
  EXPECT_EQ(store.Read("Slave Bar", "Elapse Column Width"), "133");
  EXPECT_EQ(store.Read("Slave Bar", "Name Column Width"), "125");
  // A second bar over the same store reads the saved widths back in.
  CSlaveBar again(list, store);
  EXPECT_EQ(again.View().horizontalHeader()->sectionSize(10), 133);
  EXPECT_EQ(again.View().horizontalHeader()->sectionSize(0), 125);
}

TEST_F(SlaveViews, PoolSlaveViewWidthsAreFoundAgainTheStatusUnderItsTwoSpellings) {
  MemoryRegistry store;
  // A width saved before the view is built takes the place of the default for that column.
  store.SetRegistryValue("Pool Slave List", "Job Column Width", 80);
  {
    PoolSlaveView view(doc, store);
    const QHeaderView* header = view.horizontalHeader();
    std::vector<int> widths;
    for (int column = 0; column < 7; ++column) widths.push_back(header->sectionSize(column));
    // Only the Job column, 80, comes from the store; every other column keeps its default.
    EXPECT_EQ(widths, (std::vector<int>{113, 80, 47, 47, 114, 114, 114}));
    view.horizontalHeader()->resizeSection(6, 170);
  }
  EXPECT_EQ(store.Read("Pool Slave List", "Status Column Width"), "170");
  PoolSlaveView again(doc, store);
  EXPECT_EQ(again.horizontalHeader()->sectionSize(6), 170);
  EXPECT_EQ(again.horizontalHeader()->sectionSize(1), 80);
}

TEST_F(SlaveViews, PoolSlaveViewShowsTheHintOnlyWhileThePoolHasNoSlaves) {
  PoolSlaveView view(doc, registry);
  // The viewport needs a real size, or the grab below would have no pixels to inspect.
  view.resize(500, 200);
  EXPECT_EQ(view.HintText().toStdString(), "Drop slaves here to start rendering this pool.");
  // The hint is painted: the empty list is not all one colour.
  const QImage painted = view.viewport()->grab().toImage();
  // The bottom-right corner is taken as the background colour. Only the left half of the image is
  // then scanned for any pixel that differs from it.
  const QRgb background = painted.pixel(painted.width() - 1, painted.height() - 1);
  bool anyInk = false;
  for (int y = 0; y < painted.height() && !anyInk; ++y) {
    for (int x = 0; x < painted.width() / 2 && !anyInk; ++x) anyInk = painted.pixel(x, y) != background;
  }
  EXPECT_TRUE(anyInk);

  SlaveRecord& slave = OffLineSlave("node");
  doc.AddSlave(slave);
  EXPECT_EQ(view.Model().rowCount(), 1);
  EXPECT_TRUE(view.HintText().isEmpty());
  // The hint comes back as soon as the pool has no slaves left.
  doc.RemoveSlave(slave);
  EXPECT_EQ(view.Model().rowCount(), 0);
  EXPECT_EQ(view.HintText().toStdString(), "Drop slaves here to start rendering this pool.");
}

TEST_F(SlaveViews, PoolSlaveCellsShowTheFrameAndTheStatusByPrecedence) {
  options.launchThrottle = 0;
  AddJob("Shot", 3);
  PoolSlaveModel model(doc);
  ASSERT_EQ(model.columnCount(), 7);
  std::vector<std::string> titles;
  for (int column = 0; column < 7; ++column) {
    titles.push_back(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Slave Name", "Job", "Frame", "Errors", "Progress", "Elapsed",
                                              "Status"}));

  SlaveRecord& worker = OnLineSlave("worker");
  doc.AddSlave(worker);
  ASSERT_EQ(model.rowCount(), 1);
  std::vector<std::string> idle;
  for (int column = 0; column < 7; ++column) idle.push_back(Cell(model, 0, column));
  EXPECT_EQ(idle, (std::vector<std::string>{"worker", "???", "???", " ", "0%", " 0:00:00", "Slave Closed"}));

  doc.StatusTick();
  OpenAndRender(doc, worker, states.back());
  // 0.257 shows as "25%", so the percentage is cut rather than rounded.
  worker.session->CurrentFrame()->SetPercent(0.257f);
  clock.Advance(75);
  // A single error shows as "1" in the Errors column.
  worker.errors.push_back({"disk full", clock.Now()});
  std::vector<std::string> rendering;
  for (int column = 0; column < 7; ++column) rendering.push_back(Cell(model, 0, column));
  EXPECT_EQ(rendering,
            (std::vector<std::string>{"worker", "Shot", "1", "1", "25%", " 0:01:15", "Rendering"}));

  // Each later rule overrides the one before; "Off Line" only when nothing else applies.
  SlaveRecord& gone = OffLineSlave("gone");
  doc.AddSlave(gone);
  struct Case {
    SlaveRecord* slave;
    bool disabled;
    bool throttled;
    std::string status;
  };
  // The expected statuses rank the conditions: throttling beats disabled, and disabled beats
  // rendering or off line, whatever the slave's connection state.
  const std::vector<Case> cases = {
      {&worker, false, false, "Rendering"},    {&worker, true, false, "Disabled"},
      {&worker, true, true, "Throttle Delay"}, {&worker, false, true, "Throttle Delay"},
      {&gone, false, false, "Off Line"},       {&gone, true, false, "Disabled"},
      {&gone, true, true, "Throttle Delay"},
  };
  for (const Case& c : cases) {
    c.slave->disabled = c.disabled;
    c.slave->throttled = c.throttled;
    // Rows are looked up by slave each time, because `gone` joined after `worker` and the rows
    // stand by name.
    EXPECT_EQ(Cell(model, model.RowOf(*c.slave), 6), c.status)
        << c.slave->name << " " << c.disabled << c.throttled;
  }
}

TEST_F(SlaveViews, SendMessageAsksForTheTextAndSendsItToTheSlavesOnLine) {
  CSlaveBar bar(list, registry);
  SlaveRecord& first = OnLineSlave("first");
  SlaveRecord& second = OnLineSlave("second");
  OffLineSlave("gone");
  // The off-line slave in the middle of the selection must not receive the message.
  Select(bar.View(), {&first, list.Find("gone"), &second});
  std::unique_ptr<QMenu> menu(bar.View().MakeContextMenu(nullptr));
  QAction* send = FindAction(*menu, QStringLiteral("Send Message"));
  ASSERT_NE(send, nullptr);

  // Cancelled: nothing goes out.
  prompts.typedText = std::nullopt;
  send->trigger();
  // The prompt is recorded as a pair of label and window title.
  ASSERT_EQ(prompts.stringRequests.size(), 1u);
  EXPECT_EQ(prompts.stringRequests[0],
            std::make_pair(std::string("&Message:"), std::string("Enter Message")));
  // `states[0]` is "first", the first slave created in this test.
  EXPECT_TRUE(states[0]->sent.empty());

  prompts.typedText = "back at nine";
  send->trigger();
  // Both on-line slaves get exactly one message, and it contains the typed text.
  for (const auto& state : {states[0], states[1]}) {
    ASSERT_EQ(state->sent.size(), 1u);
    EXPECT_NE(state->sent[0].find("back at nine"), std::string::npos);
  }
}

TEST_F(SlaveViews, PoolSlaveMenuEnablingFollowsTheSelection) {
  SlaveRecord& plain = OffLineSlave("plain");
  SlaveRecord& held = OffLineSlave("held");
  SlaveRecord& failing = OffLineSlave("failing");
  SlaveRecord& alsoFailing = OffLineSlave("also-failing");
  held.disabled = true;
  failing.errors.push_back({"disk full", clock.Now()});
  alsoFailing.errors.push_back({"no licence", clock.Now()});

  struct Case {
    std::vector<SlaveRecord*> selection;
    PoolSlaveMenuEnabling expected;
  };
  const std::vector<Case> cases = {
      {{}, {.removeFromPool = true}},
      {{&plain}, {.removeFromPool = true, .disable = true}},
      {{&held}, {.removeFromPool = true, .enable = true}},
      {{&plain, &failing},
       {.removeFromPool = true, .disable = true, .showErrors = true, .clearAllErrors = true}},
      // Two slaves with errors: one dialog cannot show both.
      {{&failing, &held, &alsoFailing},
       {.removeFromPool = true, .disable = true, .enable = true, .clearAllErrors = true}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(PoolSlaveMenuEnablingFor(cases[i].selection), cases[i].expected) << "case " << i;
  }
  // `SlaveToShowErrors` returns the single slave with errors, or null when more than one has them.
  EXPECT_EQ(SlaveToShowErrors(std::vector<SlaveRecord*>{&plain, &failing}), &failing);
  EXPECT_EQ(SlaveToShowErrors(std::vector<SlaveRecord*>{&failing, &alsoFailing}), nullptr);
}

TEST_F(SlaveViews, PoolSlaveMenuCommandsActOnTheSelectedSlaves) {
  PoolSlaveView view(doc, registry);
  SlaveRecord& held = OffLineSlave("held");
  SlaveRecord& failing = OffLineSlave("failing");
  SlaveRecord& other = OffLineSlave("other");
  for (SlaveRecord* slave : {&held, &failing, &other}) doc.AddSlave(*slave);
  held.disabled = true;
  held.errors.push_back({"lost", clock.Now()});
  failing.errors = {{"disk full", clock.Now()}, {"no licence", clock.Now()}};
  other.errors.push_back({"kept", clock.Now()});
  const int failingRow = view.Model().RowOf(failing);
  // The Errors column counts the records, so it reads "2".
  EXPECT_EQ(Cell(view.Model(), failingRow, 3), "2");

  // "Show Errors..." opens the slave's dialog; removing a record there shows in the row.
  Select(view, {&failing});
  std::unique_ptr<QMenu> menu(view.MakeContextMenu(nullptr));
  QAction* show = FindAction(*menu, QStringLiteral("Show Errors..."));
  ASSERT_TRUE(show != nullptr && show->isEnabled());
  QString shownTitle;
  // `trigger` blocks inside the modal dialog's loop, so a zero timer is the way to act on the
  // dialog while it is open. The `ASSERT` in here leaves only this lambda.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<CRecordDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shownTitle = dialog->windowTitle();
    // Removing the first record leaves one of the two errors, so the count drops to "1".
    dialog->List().topLevelItem(0)->setSelected(true);
    dialog->RemoveSelected();
    dialog->accept();
  });
  show->trigger();
  EXPECT_EQ(shownTitle.toStdString(), "Slave [failing] errors.");
  EXPECT_EQ(failing.errors.size(), 1u);
  EXPECT_EQ(Cell(view.Model(), failingRow, 3), "1");

  Select(view, {&failing, &held});
  menu.reset(view.MakeContextMenu(nullptr));
  FindAction(*menu, QStringLiteral("Clear All Errors"))->trigger();
  EXPECT_TRUE(failing.errors.empty());
  EXPECT_TRUE(held.errors.empty());
  // Clearing acts only on the selected slaves; `other` keeps its error.
  EXPECT_EQ(other.errors.size(), 1u);
  // With no errors the cell goes back to a single space, not "0".
  EXPECT_EQ(Cell(view.Model(), failingRow, 3), " ");

  // "Remove from pool" also enables the slave and clears its errors.
  held.errors.push_back({"again", clock.Now()});
  Select(view, {&held});
  menu.reset(view.MakeContextMenu(nullptr));
  FindAction(*menu, QStringLiteral("Remove from pool"))->trigger();
  EXPECT_EQ(held.pool, nullptr);
  EXPECT_FALSE(held.disabled);
  EXPECT_TRUE(held.errors.empty());
  EXPECT_TRUE(held.removedFromPool);
  // The removed slave's row goes away, and the rest keep their order by name.
  EXPECT_EQ(Column(view.Model(), 0), (std::vector<std::string>{"failing", "other"}));

  Select(view, {&other});
  menu.reset(view.MakeContextMenu(nullptr));
  FindAction(*menu, QStringLiteral("Disable"))->trigger();
  EXPECT_TRUE(other.disabled);
  EXPECT_EQ(Cell(view.Model(), view.Model().RowOf(other), 6), "Disabled");
  menu.reset(view.MakeContextMenu(nullptr));
  // The command's enabling follows the new state: a disabled slave greys Disable.
  EXPECT_FALSE(FindAction(*menu, QStringLiteral("Disable"))->isEnabled());
  FindAction(*menu, QStringLiteral("Enable"))->trigger();
  EXPECT_FALSE(other.disabled);
}

TEST_F(SlaveViews, PoolSlaveKeysDeleteRemovesFromThePoolAndEscapeFocusesTheFrame) {
  QMdiArea area;
  // `addSubWindow` reparents the view to the sub-window, so the area owns it and the test must not
  // delete it.
  auto* view = new PoolSlaveView(doc, registry);
  QMdiSubWindow* frame = area.addSubWindow(view);
  area.show();
  SlaveRecord& leaving = OffLineSlave("leaving");
  SlaveRecord& staying = OffLineSlave("staying");
  doc.AddSlave(leaving);
  doc.AddSlave(staying);
  leaving.disabled = true;
  leaving.errors.push_back({"disk full", clock.Now()});

  Select(*view, {&leaving});
  // Delete removes the slave from the pool and, like the menu command, enables it and clears its
  // errors.
  PressKey(*view, Qt::Key_Delete);
  EXPECT_EQ(leaving.pool, nullptr);
  EXPECT_FALSE(leaving.disabled);
  EXPECT_TRUE(leaving.errors.empty());
  EXPECT_EQ(doc.SlaveRecords(), std::vector<SlaveRecord*>{&staying});
  EXPECT_EQ(list.Find("leaving"), &leaving);  // still known to the slave list

  view->setFocus();
  // Focus is set first so that Escape has something to move from; it then passes to the enclosing
  // sub-window.
  PressKey(*view, Qt::Key_Escape);
  EXPECT_EQ(area.window()->focusWidget(), frame);
}

TEST_F(SlaveViews, PoolSlaveRowsTakeTheirPlaceByNameAndSortByCellText) {
  options.launchThrottle = 0;
  AddJob("Shot", 12);
  PoolSlaveView view(doc, registry);
  // A second view of the same pool, used to show the sort direction being shared between views.
  PoolSlaveView otherView(doc, registry);
  // Frames are handed out in joining order; the rows stand by name.
  std::vector<SlaveRecord*> slaves;
  for (const char* name : {"Node-b", "node-c", "node-a"}) {
    slaves.push_back(&OnLineSlave(name));
    doc.AddSlave(*slaves.back());
  }
  // Rows compare names without case, so "Node-b" sits between node-a and node-c.
  EXPECT_EQ(Column(view.Model(), 0), (std::vector<std::string>{"node-a", "Node-b", "node-c"}));
  // Frames 1 to 8 go to other slaves first, so the three render 9, 10 and 11.
  Job& job = *doc.Jobs().front();
  // Taking and completing eight pending heads leaves frames 9 to 12 pending.
  for (int i = 0; i < 8; ++i) job.CompleteFrame(*job.TakePendingHead(nullptr));
  doc.StatusTick();
  for (std::size_t i = 0; i < slaves.size(); ++i) {
    OpenAndRender(doc, *slaves[i], states[i]);
  }
  // In join order, Node-b got 9, node-c got 10 and node-a got 11, which shows by name as 11, 9 and
  // 10.
  ASSERT_EQ(Column(view.Model(), 2), (std::vector<std::string>{"11", "9", "10"}));

  Select(view, {slaves[0]});
  // The shared direction is read before the click, because the click itself flips it.
  const bool descending = PoolSlaveModel::NextSortDescending();
  // Cells sort as text, so "10" < "11" < "9".
  const std::vector<std::string> ascending = {"10", "11", "9"};
  const std::vector<std::string> reversed = {"9", "11", "10"};
  emit view.horizontalHeader()->sectionClicked(static_cast<int>(PoolSlaveColumn::Frame));
  EXPECT_EQ(Column(view.Model(), 2), descending ? reversed : ascending);
  // The selection stays with its slave.
  EXPECT_EQ(view.SelectedSlaves(), std::vector<SlaveRecord*>{slaves[0]});
  // The direction is shared: a click in another pool's view sorts the other way.
  emit otherView.horizontalHeader()->sectionClicked(static_cast<int>(PoolSlaveColumn::Frame));
  // The shared direction has already flipped, so the same click here sorts the other way.
  EXPECT_EQ(Column(otherView.Model(), 2), descending ? ascending : reversed);
  emit view.horizontalHeader()->sectionClicked(static_cast<int>(PoolSlaveColumn::Frame));
  EXPECT_EQ(Column(view.Model(), 2), descending ? reversed : ascending);
}

TEST_F(SlaveViews, SlavesDroppedOnAPoolJoinItOrMoveOverAndDroppedBackOnTheListLeave) {
  CPoolDoc& other = documents.New();
  options.launchThrottle = 0;
  AddJob("Shot", 4);
  CSlaveBar bar(list, registry);
  PoolSlaveView view(doc, registry);
  PoolSlaveView otherView(other, registry);
  SlaveRecord& idle = OffLineSlave("idle");
  SlaveRecord& worker = OnLineSlave("worker");
  doc.AddSlave(worker);
  doc.StatusTick();
  OpenAndRender(doc, worker, states.back());
  Frame* frame = worker.session->CurrentFrame();
  // Cleared so that the check after the move sees only what the move itself sent.
  states.back()->sent.clear();

  // From the slave list bar: a slave in no pool joins, one already there stays as it is.
  std::unique_ptr<QMimeData> fromBar(MakeSlaveDragData(std::vector<SlaveRecord*>{&idle, &worker}, nullptr));
  EXPECT_TRUE(DropOn(view, *fromBar));
  EXPECT_EQ(idle.pool, &doc);
  // A slave already in this pool keeps the frame it is rendering.
  EXPECT_EQ(worker.session->CurrentFrame(), frame);
  EXPECT_EQ(Column(view.Model(), 0), (std::vector<std::string>{"idle", "worker"}));

  // Out of this pool's view into another's: the rendering slave closes its project, its frame
  // goes back to the head of the pending list, and it is listed in the other pool.
  std::unique_ptr<QMimeData> fromPool(MakeSlaveDragData(std::vector<SlaveRecord*>{&worker}, &doc));
  // A drag that began in a pool is refused by that same pool's view.
  EXPECT_FALSE(DropOn(view, *fromPool));  // its own view takes nothing
  EXPECT_EQ(worker.pool, &doc);
  EXPECT_TRUE(DropOn(otherView, *fromPool));
  EXPECT_EQ(worker.pool, &other);
  EXPECT_EQ(Column(otherView.Model(), 0), std::vector<std::string>{"worker"});
  EXPECT_EQ(Column(view.Model(), 0), std::vector<std::string>{"idle"});
  // The frame taken back goes to the head of the pending list, ahead of the rest.
  EXPECT_EQ(doc.Jobs().front()->Pending().Head(), frame);
  EXPECT_EQ(worker.session->CurrentFrame(), nullptr);
  EXPECT_FALSE(worker.removedFromPool);
  // The move sends something to the worker's connection.
  ASSERT_FALSE(states.back()->sent.empty());

  // Back onto the slave list bar: the slaves leave the pool they came from.
  worker.disabled = true;
  worker.errors.push_back({"disk full", clock.Now()});
  std::unique_ptr<QMimeData> fromOther(MakeSlaveDragData(std::vector<SlaveRecord*>{&worker}, &other));
  EXPECT_TRUE(DropOn(bar.View(), *fromOther));
  EXPECT_EQ(worker.pool, nullptr);
  EXPECT_TRUE(worker.removedFromPool);
  EXPECT_FALSE(worker.disabled);
  EXPECT_TRUE(worker.errors.empty());
  EXPECT_TRUE(other.SlaveRecords().empty());
}

// A drag starts only from rows the model lets go.
TEST_F(SlaveViews, SlaveRowsCanBeDraggedOutOfBothLists) {
  SlaveRecord& idle = OffLineSlave("idle");
  doc.AddSlave(idle);
  PoolSlaveView view(doc, registry);
  CSlaveBar bar(list, registry);
  // Both lists are checked on their first row, which needs at least one slave in each.
  for (QAbstractItemModel* model : std::vector<QAbstractItemModel*>{&view.Model(), &bar.Model()}) {
    ASSERT_GT(model->rowCount(), 0);
    EXPECT_TRUE(model->flags(model->index(0, 0)).testFlag(Qt::ItemIsDragEnabled));
  }
}

TEST_F(SlaveViews, RefusedSlaveDropsChangeNothing) {
  PoolSlaveView view(doc, registry);
  CSlaveBar bar(list, registry);
  SlaveRecord& idle = OffLineSlave("idle");
  CPoolDoc& other = documents.New();
  other.AddSlave(idle);

  QMimeData text;
  text.setText(QStringLiteral("idle"));
  // Made by the same helper as real drags, with a null origin, as the slave bar would do.
  std::unique_ptr<QMimeData> fromBar(MakeSlaveDragData(std::vector<SlaveRecord*>{&idle}, nullptr));
  // The drag began in `doc`'s view, but the slave has moved to another pool since.
  std::unique_ptr<QMimeData> staleOrigin(MakeSlaveDragData(std::vector<SlaveRecord*>{&idle}, &doc));
  const QStringList none;
  // A drag object of the right kind that names no slaves.
  SlaveDragData noSlaves(none, nullptr);
  // Another program offering the same format, naming a slave: not a drag made here.
  QMimeData foreign;
  // The right format with bytes set by hand, but a plain `QMimeData` rather than one built by
  // `MakeSlaveDragData` or `SlaveDragData`.
  foreign.setData(QLatin1String(kSlaveDragMimeType), QByteArray("idle"));
  struct Case {
    const char* what;
    QAbstractItemView* target;
    const QMimeData* data;
  };
  const std::vector<Case> cases = {
      {"plain text on a pool", &view, &text},
      {"plain text on the list", &bar.View(), &text},
      {"the list's own slaves on the list", &bar.View(), fromBar.get()},
      {"an empty drag on a pool", &view, &noSlaves},
      {"another program's drag on a pool", &view, &foreign},
      {"another program's drag on the list", &bar.View(), &foreign},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(DropOn(*c.target, *c.data)) << c.what;
    // Every refused case must leave the slave where it was, in `other`.
    EXPECT_EQ(idle.pool, &other) << c.what;
  }
  // Taken by the list, but the slave is no longer in the pool the drag began in.
  EXPECT_TRUE(DropOn(bar.View(), *staleOrigin));
  EXPECT_EQ(idle.pool, &other);
  EXPECT_TRUE(view.Model().rowCount() == 0);

  // A slave forgotten during the drag is passed over.
  list.DestroySlave(idle);
  // The drop still counts as taken, but a slave the list no longer knows is not added.
  EXPECT_TRUE(DropSlavesOnPool(*fromBar, doc));
  EXPECT_TRUE(doc.SlaveRecords().empty());
}

}  // namespace
}  // namespace tessary::test
