#pragma once
// What the job and frame model needs from the parts of the server that are built around it: the
// slave's session, the slave itself and the pool that holds a job. Each is implemented there
// (sessions, slave list, pools) and faked in tests.

#include <string>
#include <vector>

namespace tessary {

class Frame;
class Job;

// A slave's connection as the model reaches it. Every request goes out through the session; a
// failed send ends the session later, never inside these calls. A session that goes away first
// releases its current frame (ReleaseFrame), so that no frame still refers to it.
class SlaveSessionLink {
 public:
  virtual ~SlaveSessionLink() = default;

  // The frame the slave renders or is being given, and the job whose project it has open.
  virtual Frame* CurrentFrame() const = 0;
  virtual Job* CurrentJob() const = 0;
  virtual void ClearCurrentFrame() = 0;
  virtual void ClearCurrentJob() = 0;
  // Whether the slave has confirmed a pause.
  virtual bool IsPaused() const = 0;

  virtual void StopRender() = 0;
  virtual void PauseRender() = 0;
  virtual void ResumeRender() = 0;
  virtual void CloseProject() = 0;
  // Returns the current frame to the head of its job's pending frames (Job::ReleaseFrame) and
  // clears the current frame; nothing when there is none.
  virtual void ReleaseFrame() = 0;

  // `frame` is about to be destroyed: drop it wherever the session still holds it (its pending
  // frame). The current frame has been cleared already when it was this one.
  virtual void ForgetFrame(const Frame& frame) = 0;
  // `job` is about to be destroyed: drop it wherever the session still holds it.
  virtual void ForgetJob(const Job& job) = 0;
};

// A slave as a frame refers to it: by name, and through its session while it is on line.
class FrameSlave {
 public:
  virtual ~FrameSlave() = default;
  virtual const std::string& SlaveName() const = 0;
  // None while the slave is off line.
  virtual SlaveSessionLink* Session() const = 0;
};

// The pool that holds a job.
class JobPool {
 public:
  virtual ~JobPool() = default;
  // The title its window shows.
  virtual std::string Title() const = 0;
  // Marks the pool as changed since it was saved.
  virtual void SetModified() = 0;
  // The slaves that have joined the pool, in its order.
  virtual std::vector<FrameSlave*> Slaves() const = 0;
};

}  // namespace tessary
