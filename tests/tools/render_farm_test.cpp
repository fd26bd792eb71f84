// A pool rendered end to end: the real server, its pools and dispatch, and simulated messengers
// over loopback.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <sstream>

#include "app/headless_prompts.h"
#include "app/server.h"
#include "fake_server.h"
#include "farm/pool_file.h"
#include "tools/messenger_simulator.h"

namespace tessary {
namespace {

class RenderFarmTest : public ::testing::Test {
 protected:
  RenderFarmTest() : prompts(log), server(registry, prompts, folder.path(), folder.filePath(QStringLiteral("tmp"))) {
    registry.SetRegistryValue("Global", "Launch Throttle", 0);
    registry.SetRegistryValue("Global", "Status Update Time", 1);
    started = ListenOnEightPorts([this](int first) { return server.Start(first); });
  }

  // A pool that auto-joins, with jobs of `frames` frames each (numbered from 1).
  CPoolDoc& PoolWithJobs(std::initializer_list<std::pair<const char*, int>> jobs) {
    CPoolDoc& pool = server.Pools().New();
    pool.SetAutoJoin(true);
    for (const auto& [name, frames] : jobs) {
      std::unique_ptr<Job> job = pool.MakeJob();
      job->SetName(name);
      job->SetProjectPath("/farm/shot.prj");
      CustomRange range;
      range.Append(1, static_cast<std::uint32_t>(frames));
      job->OutputSettings().SetRangeType(FrameRangeType::CustomRange);
      job->OutputSettings().SetCustomRangeValue(range);
      pool.AddNewJob(std::move(job));
    }
    return pool;
  }

  static std::size_t Completed(const CPoolDoc& pool) {
    std::size_t completed = 0;
    for (const auto& job : pool.Jobs()) completed += job->Completed().Count();
    return completed;
  }

  // The frame lines of the server log, counted by "job frame".
  std::map<std::string, int> RenderedFrames() const {
    QFile file(folder.filePath(QStringLiteral("tessary.log")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::map<std::string, int> rendered;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (!line.startsWith("---Job:")) continue;
      const QList<QByteArray> fields = line.mid(3).split(' ');  // Job:X Slave:Y Frame:N Time:…
      rendered[fields[0].mid(4).toStdString() + " " + fields[2].mid(6).toStdString()]++;
    }
    return rendered;
  }

  SimulatorOptions Farm(int slaves) const {
    SimulatorOptions options;
    options.firstPort = server.Ports().front();
    options.slaves = slaves;
    options.renderMs = 0;
    options.progressReports = 0;
    options.verbosity = SimulatorVerbosity::Quiet;
    return options;
  }

  QTemporaryDir folder;
  std::ostringstream log;
  HeadlessPrompts prompts;
  MemoryRegistry registry;
  Server server;
  bool started = false;
};

TEST_F(RenderFarmTest, ThreeSlavesRenderTwoJobsCompletely) {
  ASSERT_TRUE(started);
  CPoolDoc& pool = PoolWithJobs({{"Hero", 30}, {"Crowd", 20}});
  MessengerSimulator simulator(Farm(3));
  simulator.Start();
  ASSERT_TRUE(RunUntil([&] { return Completed(pool) == 50; }, 20000)) << Completed(pool) << " frames completed";

  const std::map<std::string, int> rendered = RenderedFrames();
  EXPECT_EQ(rendered.size(), 50u);
  for (const auto& [frame, times] : rendered) EXPECT_EQ(times, 1) << frame;
  EXPECT_EQ(rendered.count("Hero 30"), 1u);
  EXPECT_EQ(rendered.count("Crowd 1"), 1u);
  for (const SlaveRecord* slave : pool.SlaveRecords()) EXPECT_GT(slave->framesRendered, 0) << slave->name;

  // Saved and read back, every frame is completed.
  const std::string path = folder.filePath(QStringLiteral("farm.rpl")).toStdString();
  ASSERT_TRUE(pool.Save(path));
  PoolFileRead reread = ReadPoolFile(server.Pools().Context(), path);
  ASSERT_TRUE(reread.pool);
  EXPECT_EQ(Completed(*reread.pool), 50u);
  for (const auto& job : reread.pool->Jobs()) EXPECT_TRUE(job->Pending().Empty());
}

TEST_F(RenderFarmTest, FramesOfDroppedSlavesAreRenderedByOthers) {
  ASSERT_TRUE(started);
  CPoolDoc& pool = PoolWithJobs({{"Hero", 40}});
  SimulatorOptions options = Farm(6);
  options.renderMs = 5;
  options.dropRate = 0.05;
  options.reconnectMs = 20;  // a dropped messenger comes back once, as a restarted machine would
  options.seed = 7;
  MessengerSimulator simulator(options);
  simulator.Start();
  // The frame of a dropped slave goes back to the head of pending; the others finish the job.
  ASSERT_TRUE(RunUntil([&] { return simulator.Stats().allRegisteredMs >= 0; }));
  ASSERT_TRUE(RunUntil([&] { return Completed(pool) == 40 || simulator.ConnectedCount() == 0; }, 20000));
  ASSERT_GT(simulator.Stats().drops, 0);
  ASSERT_GT(simulator.ConnectedCount(), 0) << "every slave dropped; choose another seed";
  EXPECT_EQ(Completed(pool), 40u);
  for (const auto& [frame, times] : RenderedFrames()) EXPECT_EQ(times, 1) << frame;
}

}  // namespace
}  // namespace tessary
