#pragma once
// One frame of a job. A frame is always in exactly one of its job's three lists (pending, in
// progress, completed); the job moves it between them and creates and destroys it.

#include <cstdint>
#include <string>
#include <utility>

#include "farm/farm_observer.h"
#include "support/time.h"

namespace tessary {

class FrameSlave;
class Job;
class SlaveSessionLink;

class Frame {
 public:
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // "Frame" and the number: "Frame 12".
  std::string Name() const;
  std::uint32_t Number() const { return number_; }
  Job& GetJob() const { return *job_; }
  FrameListKind List() const { return list_; }
  // Neighbours in the list that holds the frame.
  Frame* Prev() const { return prev_; }
  Frame* Next() const { return next_; }

  // The slave that renders or rendered the frame; none when none, or when it was read from a
  // file and no slave of that name is known. The name stays for display and for the file.
  FrameSlave* Slave() const { return slave_; }
  const std::string& SlaveName() const { return slaveName_; }
  // The session that took the frame from the pending list and holds it as its current or pending
  // frame; none otherwise.
  SlaveSessionLink* Session() const { return session_; }

  // 0 for every frame the server makes; a value read from a file is carried back unchanged.
  std::int32_t Reserved() const { return reserved_; }
  // 0.0 to 1.0; exactly 1.0 means rendered.
  float Percent() const { return percent_; }
  bool IsRendered() const { return percent_ == 1.0f; }
  CTime StartTime() const { return startTime_; }
  CTime EndTime() const { return endTime_; }

  // For the pool file reader, which restores what the file holds.
  void SetReserved(std::int32_t reserved) { reserved_ = reserved; }
  // NaN and values below 0 count as 0, values above 1 as 1.
  void SetPercent(float percent);
  void SetStartTime(CTime time) { startTime_ = time; }
  void SetEndTime(CTime time) { endTime_ = time; }
  void SetSlaveName(std::string name) { slaveName_ = std::move(name); }

  // The texts of the job view: 0 the name; 1 the percent as a whole number and "%"; while the
  // percent is not 0, 2 the time spent (up to the end time once rendered, up to now before) and
  // 3 the slave's name. Empty for other columns.
  std::string ColumnText(int column) const;
  // The image the frame renders to: the job's output file name numbered with the frame number.
  std::string RenderedFileName() const;

 private:
  friend class FrameContainer;
  friend class Job;

  Frame(Job& job, std::uint32_t number) : job_(&job), number_(number) {}
  ~Frame() = default;

  Frame* prev_ = nullptr;
  Frame* next_ = nullptr;
  Job* job_;
  FrameSlave* slave_ = nullptr;
  SlaveSessionLink* session_ = nullptr;
  std::string slaveName_;
  CTime startTime_ = 0;
  CTime endTime_ = 0;
  std::uint32_t number_;
  std::int32_t reserved_ = 0;
  float percent_ = 0;
  FrameListKind list_ = FrameListKind::Pending;
};

}  // namespace tessary
