#pragma once
// Timed calls by name and routines, all on the main thread. The frame loop
// runs what is due once per frame, after the per-frame hooks (docs/frame.md,
// step 6): first the due timed calls in the order they were scheduled, then
// the due routines in the order they were started. Times are seconds of
// scaled time; nothing scheduled in a frame is due before the next frame.
// An entry whose component is gone, or about to be, is dropped unrun.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace sf {

class Component;

class Scheduler {
 public:
  // `room`: calls and routines it holds without allocating (an engine's
  // scheduler takes room for a busy scene when the engine starts).
  explicit Scheduler(std::size_t room = 0);
  ~Scheduler();

  // Calls owner.invokeMethod(method) once `delay` s from now, then every
  // `interval` s (interval < 0: once; 0: every frame). An unknown method
  // logs a warning when it comes due.
  void schedule(Component& owner, std::string_view method, double delay, double interval);
  // Drops the owner's pending calls of `method` ("" = all of them).
  void cancelCall(const Component& owner, std::string_view method);
  // Whether a call of `method` ("" = any) is pending for the owner.
  bool isCallPending(const Component& owner, std::string_view method) const;

  // Runs `routine` at once up to its first wait, then resumes it as its
  // waits come due (routine.h). `name` ("" = none) is for stop(). An
  // exception escaping the routine is logged and ends it.
  void start(Component& owner, std::string_view name, Routine routine);
  // Ends the owner's routines named `name` ("" = all of owner) unresumed.
  void stop(const Component& owner, std::string_view name);
  // Ends every routine of components on this object (deactivation).
  void stopForObject(ObjectId object);
  // Forgets every entry of a component being destroyed.
  void forget(const Component& owner);

  // Runs due timed calls, then due routines (see the top). Entries added
  // while it runs wait for a later frame.
  void update();
  // Forgets everything, running nothing.
  void clear();

  std::size_t routineCount() const;
  std::size_t callCount() const { return invokes_.size(); }

 private:
  // Names are kept once for the process (a game has a handful), so that
  // scheduling a call or a named routine allocates nothing.
  struct Invoke {
    ObjectId owner;
    std::string_view method;
    double at;
    double interval;  // < 0: once
    std::uint64_t scheduledFrame;
    bool dead = false;
  };
  struct Running {
    ObjectId owner;
    ObjectId ownerObject;
    std::string_view name;
    Routine::Handle handle;
    std::uint64_t suspendedFrame;
    bool dead = false;
  };
  void resume(Running& r);
  void compact();

  std::vector<Invoke> invokes_;
  std::vector<Running> routines_;
  int depth_ = 0;
};

Scheduler& scheduler();

}  // namespace sf
