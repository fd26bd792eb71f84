#pragma once
// Pools served to sessions over fake connections: the session fixture of the net tests with the
// real pools in place of its stand-in, and helpers that play the messengers of the slaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../net/net_test_support.h"
#include "farm/pool_doc.h"
#include "farm/pool_documents.h"
#include "farm/pool_file.h"

namespace tessary::test {

// The id of each message sent.
inline std::vector<std::string> SentIds(const std::vector<std::string>& sent) {
  std::vector<std::string> ids;
  for (const std::string& message : sent) ids.push_back(message.substr(0, message.find('\n')));
  return ids;
}

// A folder of its own for each test, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = (std::filesystem::temp_directory_path() /
             ("tessary-test-" + std::string(test->test_suite_name()) + "-" + test->name()))
                .string();
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, error);
    std::filesystem::remove_all(path_, error);
  }
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

class PoolFixture : public SessionFixture {
 protected:
  PoolFixture() {
    // The real pools stand where the session tests keep their stand-in.
    pools.pools.clear();
    list.SetPools(&documents);
  }

  // A slave on line that joined `pool`; `state` shows what it was sent from now on.
  SlaveRecord& Join(CPoolDoc& pool, std::shared_ptr<FakeConnection::State>& state, const std::string& name) {
    OnLine(state, name);
    SlaveRecord* slave = list.Find(name);
    pool.AddSlave(*slave);
    return *slave;
  }

  static void Succeed(SlaveRecord& slave, std::int32_t request) {
    const SuccessfulMsg success(request, "");
    Receive(*slave.session, {&success});
  }
  static void Report(SlaveRecord& slave, std::int32_t id) {
    const StreamMsg message(id);
    Receive(*slave.session, {&message});
  }

  // A waiting slave's answers that take it to rendering its frame: it loads the project when
  // asked to, says it is ready, and confirms the frame.
  static void RenderGivenFrame(SlaveRecord& slave, std::shared_ptr<FakeConnection::State>& state) {
    if (slave.session->Status() == kLoadingFrame && !slave.session->ReadyForFrame()) {
      Report(slave, CN_READYFORFRAMEMSG);
    }
    ASSERT_FALSE(state->sent.empty());
    ASSERT_EQ(SentIds(state->sent).back(), "305");
    Succeed(slave, CN_RENDERFRAMEMSG);
    ASSERT_EQ(slave.session->Status(), kRendering);
  }

  // Opened by a tick, it confirms and takes its first frame on the next tick.
  void OpenAndRender(CPoolDoc& pool, SlaveRecord& slave, std::shared_ptr<FakeConnection::State>& state) {
    ASSERT_EQ(slave.session->Status(), kTryingToOpenSlave);
    Succeed(slave, CN_OPENSLAVEMSG);
    pool.StatusTick();
    RenderGivenFrame(slave, state);
  }

  PoolTitles titles;
  PoolContext poolContext{farm, options, log, titles, &list};
  PoolDocuments documents{poolContext};
};

}  // namespace tessary::test
