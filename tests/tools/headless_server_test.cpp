// The headless program serving a pool file until it is rendered, with simulated messengers.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <sstream>

#include "app/headless_prompts.h"
#include "fake_server.h"
#include "farm/pool_doc.h"
#include "farm/pool_file.h"
#include "tools/messenger_simulator.h"

namespace tessary {
namespace {

// A pool file that auto-joins, with a job of frames 1 to `frames`.
void WritePool(const std::string& path, int frames) {
  // Saving needs a whole PoolContext; here the prompts write into a stream nobody reads, and the
  // log goes to a file next to the pool.
  SystemClock clock;
  std::ostringstream quiet;
  HeadlessPrompts prompts(quiet);
  FarmContext farm(clock, prompts);
  Options options;
  FileServerLog log(path + ".log", clock);
  PoolTitles titles;
  PoolContext context{farm, options, log, titles};
  CPoolDoc pool(context);
  pool.SetAutoJoin(true);
  std::unique_ptr<Job> job = pool.MakeJob();
  job->SetName("Hero");
  job->SetProjectPath("/farm/shot.prj");
  CustomRange range;
  // One span of frames from 1 to frames; the test passes 25 and later expects all 25 of them
  // completed.
  range.Append(1, static_cast<std::uint32_t>(frames));
  job->OutputSettings().SetRangeType(FrameRangeType::CustomRange);
  job->OutputSettings().SetCustomRangeValue(range);
  pool.AddNewJob(std::move(job));
  // ASSERT_TRUE in a void helper returns only from the helper, so after a failed save the test
  // carries on and fails at a later check.
  ASSERT_TRUE(pool.Save(path));
}

TEST(HeadlessServer, ServesAPoolFileUntilItIsRenderedAndSavesIt) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string poolPath = folder.filePath(QStringLiteral("farm.rpl")).toStdString();
  WritePool(poolPath, 25);

  int firstPort = 0;
  // Each probe QTcpServer closes at the end of its loop step, so the eight ports are bound only to
  // see that they can be, and they are free again when the server process starts.
  ASSERT_TRUE(ListenOnEightPorts([&](int first) {
    for (int port = first; port < first + 8; ++port) {
      QTcpServer probe;
      if (!probe.listen(QHostAddress::Any, static_cast<quint16>(port))) return false;
    }
    firstPort = first;
    return true;
  }));

  QProcess server;
  server.setProcessChannelMode(QProcess::ForwardedOutputChannel);
  // Data and settings go into the temporary folder; --exit-when-done is what lets the wait below
  // end with the process leaving on its own.
  server.start(QStringLiteral(TESSARY_PROGRAM),
               {QStringLiteral("--headless"), QStringLiteral("--data-dir"), folder.filePath(QStringLiteral("data")),
                QStringLiteral("--settings"), folder.filePath(QStringLiteral("options.ini")), QStringLiteral("--port"),
                QString::number(firstPort), QStringLiteral("--set"), QStringLiteral("Global/Launch Throttle=0"),
                QStringLiteral("--set"), QStringLiteral("Global/Status Update Time=1"),
                QStringLiteral("--exit-when-done"), QString::fromStdString(poolPath)});
  ASSERT_TRUE(server.waitForStarted(5000));
  RunFor(500);  // the server opens its ports

  SimulatorOptions options;
  options.firstPort = firstPort;
  options.slaves = 3;
  options.renderMs = 0;
  options.progressReports = 0;
  options.verbosity = SimulatorVerbosity::Quiet;
  MessengerSimulator simulator(options);
  simulator.Start();
  // The server leaving by itself within 30 seconds is the sign that the three slaves rendered the
  // whole pool.
  ASSERT_TRUE(RunUntil([&] { return server.state() == QProcess::NotRunning; }, 30000));
  EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(server.exitCode(), 0);
  // Exactly 25, so the simulator counted no frame twice.
  EXPECT_EQ(simulator.Stats().framesRendered, 25);

  // The pool was saved with every frame rendered.
  SystemClock clock;
  std::ostringstream quiet;
  HeadlessPrompts prompts(quiet);
  FarmContext farm(clock, prompts);
  Options defaults;
  FileServerLog log(poolPath + ".log", clock);
  PoolTitles titles;
  PoolContext context{farm, defaults, log, titles};
  // A new context reads back the file that the server process saved.
  PoolFileRead saved = ReadPoolFile(context, poolPath);
  ASSERT_TRUE(saved.pool);
  ASSERT_EQ(saved.pool->Jobs().size(), 1u);
  EXPECT_EQ(saved.pool->Jobs()[0]->Completed().Count(), 25u);
  // Completed counts all 25 frames and Pending is empty, so no frame was left to render.
  EXPECT_TRUE(saved.pool->Jobs()[0]->Pending().Empty());
}

}  // namespace
}  // namespace tessary
