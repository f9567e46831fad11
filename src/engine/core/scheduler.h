#pragma once
// Timed calls by name and routines, all on the main thread. The frame loop
// runs what is due once per frame, after the per-frame hooks.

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
  ~Scheduler();

  void schedule(Component& owner, std::string_view method, double delay, double interval);
  void cancelCall(const Component& owner, std::string_view method);  // "" = all
  bool isCallPending(const Component& owner, std::string_view method) const;

  void start(Component& owner, std::string_view name, Routine routine);
  void stop(const Component& owner, std::string_view name);  // "" = all of owner
  // Ends every routine of components on this object (deactivation).
  void stopForObject(ObjectId object);
  // Forgets every entry of a component being destroyed.
  void forget(const Component& owner);

  // Runs due timed calls and routines, in the order they were scheduled.
  void update();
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
