// The slave list bar and a pool's slave view over the real slave list and pools, with messengers
// played over fake connections.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <memory>

#include "../farm/pool_test_support.h"
#include "farm/job.h"
#include "support/time_text.h"
#include "ui/pool_slave_view.h"
#include "ui/slave_bar.h"

namespace tessary::test {
namespace {

class SlaveViews : public PoolFixture {
 protected:
  SlaveViews() : doc(documents.New()) {}

  SlaveRecord& OnLineSlave(const std::string& name) {
    states.emplace_back();
    OnLine(states.back(), name);
    return *list.Find(name);
  }
  // A slave that was on line once and is gone now.
  SlaveRecord& OffLineSlave(const std::string& name) {
    SlaveRecord& slave = OnLineSlave(name);
    slave.session->End();
    list.CollectEndedSessions();
    return slave;
  }
  Job& AddJob(const std::string& name, std::uint32_t frames) {
    std::unique_ptr<Job> made = doc.MakeJob();
    made->SetName(name);
    made->SetProjectPath("/farm/shot.prj");
    Job& job = doc.AppendLoadedJob(std::move(made));
    for (std::uint32_t number = 1; number <= frames; ++number) job.AddFrame(number, false);
    return job;
  }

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
  static void Select(SlaveTableView& view, const std::vector<SlaveRecord*>& slaves) {
    view.clearSelection();
    for (const SlaveRecord* slave : slaves) {
      view.selectionModel()->select(view.Model().index(view.Model().RowOf(*slave), 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  static QAction* FindAction(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }

  CPoolDoc& doc;
  std::vector<std::shared_ptr<FakeConnection::State>> states;
};

TEST_F(SlaveViews, SlaveListShowsThirteenTitledColumnsAndEachCellsText) {
  SlaveListModel model(list);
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
  slave.elapsed = 75;
  slave.avgFrameTime = 3600 * 101 + 61;
  slave.revision = 4711;
  list.RefreshRow(slave);
  EXPECT_EQ(Column(model, 0).size(), 1u);
  std::vector<std::string> cells;
  for (int column = 0; column < 13; ++column) cells.push_back(Cell(model, 0, column));
  EXPECT_EQ(cells,
            (std::vector<std::string>{"node-7", "On Line", "Available", "PC", "Linux", "4096MB", "16.0",
                                      "/opt/zen/slave", "rack 3", "12", " 0:01:15", "101:01:01", "4711"}));

  // Joining a pool, losing the connection and a program the slave found invalid all show.
  int rowChanges = 0;
  QObject::connect(&model, &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& top, const QModelIndex& bottom) {
                     EXPECT_EQ(top.row(), 0);
                     EXPECT_EQ(bottom.column(), 12);
                     ++rowChanges;
                   });
  doc.AddSlave(slave);
  EXPECT_EQ(Cell(model, 0, 2), doc.Title());
  EXPECT_GT(rowChanges, 0);
  slave.exeValid = false;
  slave.session->End();
  list.CollectEndedSessions();
  list.RefreshRow(slave);
  EXPECT_EQ(Cell(model, 0, 1), "Off Line");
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
  list.Find("alpha")->ramMB = 8192;
  bravo.ramMB = 1024;

  // A header click sorts through the list; the same column again reverses the order.
  QHeaderView* header = bar.View().horizontalHeader();
  emit header->sectionClicked(static_cast<int>(SlaveColumn::Ram));
  EXPECT_EQ(Column(model, 0), (std::vector<std::string>{"bravo", "charlie", "alpha"}));
  emit header->sectionClicked(static_cast<int>(SlaveColumn::Ram));
  EXPECT_EQ(Column(model, 0), (std::vector<std::string>{"alpha", "charlie", "bravo"}));
  emit header->sectionClicked(static_cast<int>(SlaveColumn::OnLine));
  EXPECT_EQ(Column(model, 5), (std::vector<std::string>{"1024MB", "8192MB", "4096MB"}));

  // The selection stays with its slave through a re-sort.
  Select(bar.View(), {&bravo});
  emit header->sectionClicked(static_cast<int>(SlaveColumn::Name));
  ASSERT_EQ(bar.View().SelectedSlaves(), std::vector<SlaveRecord*>{&bravo});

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
  Select(view, {&online, &first, list.Find("offline-2")});

  std::unique_ptr<QMenu> menu(view.MakeContextMenu(nullptr));
  QAction* remove = FindAction(*menu, QStringLiteral("Delete"));
  ASSERT_NE(remove, nullptr);
  EXPECT_FALSE(remove->isEnabled());
  EXPECT_TRUE(FindAction(*menu, QStringLiteral("Shutdown Messenger"))->isEnabled());

  QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(&view, &press);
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
  OpenAndRender(doc, worker, states.back());
  SlaveRecord& spare = OnLineSlave("spare");

  // Not rendering: no question, every selected slave is disabled.
  DisableSlaves(list, {&spare});
  EXPECT_EQ(prompts.disableQuestions, 0);
  EXPECT_TRUE(spare.disabled);

  prompts.disableChoice = DisableJobChoice::Pause;
  DisableSlaves(list, {&worker, &spare});
  EXPECT_EQ(prompts.disableQuestions, 1);
  EXPECT_TRUE(worker.disabled);
  EXPECT_EQ(worker.session->Status(), kTryingToPauseRender);

  EnableSlaves(list, {&spare});
  EXPECT_FALSE(spare.disabled);
  RemoveSlavesFromPool({&worker, &spare});
  EXPECT_FALSE(worker.disabled);
  EXPECT_EQ(worker.pool, nullptr);
  EXPECT_TRUE(doc.SlaveRecords().empty());
}

TEST_F(SlaveViews, SlaveBarColumnWidthsAreFoundAgainAfterARestart) {
  MemoryRegistry store;
  {
    CSlaveBar bar(list, store);
    const QHeaderView* header = bar.View().horizontalHeader();
    EXPECT_EQ(header->sectionSize(0), 125);
    EXPECT_EQ(header->sectionSize(7), 240);
    EXPECT_EQ(header->sectionSize(12), 75);
    bar.View().horizontalHeader()->resizeSection(10, 133);
  }
  EXPECT_EQ(store.Read("Slave Bar", "Elapse Column Width"), "133");
  EXPECT_EQ(store.Read("Slave Bar", "Name Column Width"), "125");
  CSlaveBar again(list, store);
  EXPECT_EQ(again.View().horizontalHeader()->sectionSize(10), 133);
  EXPECT_EQ(again.View().horizontalHeader()->sectionSize(0), 125);
}

TEST_F(SlaveViews, PoolSlaveViewWidthsAreFoundAgainTheStatusUnderItsTwoSpellings) {
  MemoryRegistry store;
  store.SetRegistryValue("Pool Slave List", "Job Column Width", 80);
  {
    PoolSlaveView view(doc, store);
    const QHeaderView* header = view.horizontalHeader();
    std::vector<int> widths;
    for (int column = 0; column < 7; ++column) widths.push_back(header->sectionSize(column));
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
  view.resize(500, 200);
  EXPECT_EQ(view.HintText().toStdString(), "Drop slaves here to start rendering this pool.");
  // The hint is painted: the empty list is not all one colour.
  const QImage painted = view.viewport()->grab().toImage();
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
  worker.session->CurrentFrame()->SetPercent(0.257f);
  clock.Advance(75);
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
  const std::vector<Case> cases = {
      {&worker, false, false, "Rendering"},    {&worker, true, false, "Disabled"},
      {&worker, true, true, "Throttle Delay"}, {&worker, false, true, "Throttle Delay"},
      {&gone, false, false, "Off Line"},       {&gone, true, false, "Disabled"},
      {&gone, true, true, "Throttle Delay"},
  };
  for (const Case& c : cases) {
    c.slave->disabled = c.disabled;
    c.slave->throttled = c.throttled;
    EXPECT_EQ(Cell(model, model.RowOf(*c.slave), 6), c.status)
        << c.slave->name << " " << c.disabled << c.throttled;
  }
}

}  // namespace
}  // namespace tessary::test
