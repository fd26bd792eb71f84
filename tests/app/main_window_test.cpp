#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <sstream>

#include "app/headless_prompts.h"
#include "app/server.h"
#include "free_ports.h"

namespace tessary {
namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest()
      : prompts(log), server(registry, prompts, folder.path(), folder.filePath(QStringLiteral("tmp"))) {
    started = OpenOnFreePorts([&](int first) { return server.Start(first); }) != 0;
  }

  QTemporaryDir folder;
  std::ostringstream log;
  HeadlessPrompts prompts;
  MemoryRegistry registry;
  Server server;
  bool started = false;
};

TEST_F(MainWindowTest, PoolsGetWindowsAndAModifiedPoolIsNotClosedUnasked) {
  ASSERT_TRUE(started);
  CPoolDoc& restored = server.Pools().New();  // open before the window, as a restored pool is
  CMainFrame window(server, registry, prompts);
  window.ShowPools();
  ASSERT_EQ(window.ActivePool(), &restored);

  // A modified pool: the save question is answered "yes", the headless file request is
  // cancelled, so the pool stays open and the window refuses to close.
  restored.SetModified();
  QCloseEvent close;
  QCoreApplication::sendEvent(&window, &close);
  EXPECT_FALSE(close.isAccepted());
  EXPECT_NE(log.str().find("Save changes to Pool1?"), std::string::npos) << log.str();
  EXPECT_EQ(server.Pools().Pools().size(), 1u);

  restored.SetModifiedFlag(false);
  QCloseEvent again;
  QCoreApplication::sendEvent(&window, &again);
  EXPECT_TRUE(again.isAccepted());
}

}  // namespace
}  // namespace tessary
