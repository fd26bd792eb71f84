#pragma once
// Fakes and fixtures for the record, sheet and export tests: a farm with a manual clock, prompts
// that record what they were asked, a job pool that counts its modifications, and a slave pool
// that only carries path overrides.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "farm/farm_context.h"
#include "farm/job.h"
#include "net/slave_pool.h"
#include "net/slave_record.h"
#include "support/clock.h"
#include "support/prompts.h"

namespace tessary::test {

// Local time is UTC while it lives, so that time texts are the same on every machine.
class UtcTimeZone {
 public:
  UtcTimeZone() {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~UtcTimeZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  UtcTimeZone(const UtcTimeZone&) = delete;
  UtcTimeZone& operator=(const UtcTimeZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

class RecordingPrompts : public UnattendedPrompts {
 public:
  struct Message {
    std::string text;
    int kind;
  };
  std::vector<int> answers;  // given in turn; the preselected answer once they run out
  std::vector<Message> messages;
  std::optional<std::string> savePath;
  std::vector<FileRequest> saveRequests;

  int MessageRequest(std::string_view text, int kind, int preselected) override {
    messages.push_back({std::string(text), kind});
    return messages.size() <= answers.size() ? answers[messages.size() - 1] : preselected;
  }
  std::optional<std::string> SaveRequest(const FileRequest& request) override {
    saveRequests.push_back(request);
    return savePath;
  }
};

class CountingJobPool : public JobPool {
 public:
  int modifiedCount = 0;
  std::string Title() const override { return "Pool1"; }
  void SetModified() override { ++modifiedCount; }
  std::vector<FrameSlave*> Slaves() const override { return {}; }
};

// A pool as its slaves see it, reduced to its path overrides.
class OverridingSlavePool : public SlavePool {
 public:
  PoolOptions overrides;

  std::string Title() const override { return "Pool1"; }
  bool AutoJoin() const override { return false; }
  const PlatformPoolOptions& PoolOptionsFor(int platform) const override { return overrides[platform]; }
  std::pair<Job*, Frame*> NextFrameForSlave(SlaveRecord&, CSlaveSocket&) override {
    return {nullptr, nullptr};
  }
  void FrameCompleted(CSlaveSocket&) override {}
  void AddSlave(SlaveRecord&) override {}
  void RemoveSlave(SlaveRecord&) override {}
  void SlaveChanged(const SlaveRecord&) override {}
};

inline JobRecordFields Record(std::string description, std::string slave, std::uint32_t frame, float percent,
                              CTime time, CTime startTime) {
  return {std::move(description), std::move(slave), frame, percent, time, startTime};
}

class FarmFixture : public ::testing::Test {
 public:
  static constexpr CTime kNow = 1'751'299'509;  // 06/30/2025 16:05:09 UTC

 protected:
  std::unique_ptr<Job> MakeJob(const std::string& name) {
    auto job = std::make_unique<Job>(context, &jobPool);
    job->SetName(name);
    return job;
  }

  UtcTimeZone utc;
  ManualClock clock{kNow};
  RecordingPrompts prompts;
  FarmContext context{clock, prompts};
  CountingJobPool jobPool;
};

}  // namespace tessary::test
