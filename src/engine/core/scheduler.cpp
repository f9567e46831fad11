/*
 * Runs two kinds of delayed work for components: timed calls found by method name, and coroutine
 * routines. Both sit in vectors whose entries carry the owner's id, and update() walks them each
 * time it is called, timed calls first and routines after. Cancelling or stopping marks an entry
 * dead. compact() later removes it, but not while depth_ shows that update() or a routine is still
 * on the stack, so indices stay valid and no running coroutine is destroyed.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/base/assert.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"

namespace sf {

namespace {
// Names beyond the table's room. Made with the program, not at a name's first
// use: a static made in play registers its destruction then, and that can
// take memory.
std::vector<std::unique_ptr<std::string>> g_moreNames;

// The one copy of a call or routine name. The game's names are few and
// short: they go into a fixed table, so that even a name's first use takes no
// memory; only names beyond its room are kept on the heap.
std::string_view intern(std::string_view name) {
  // An empty name stays an empty view, which cancelCall(), isCallPending() and stop() take to mean
  // every name of the owner.
  if (name.empty()) return {};
  static char text[8192];
  static std::size_t textUsed = 0;
  static std::string_view known[512];
  static std::size_t knownCount = 0;
  std::vector<std::unique_ptr<std::string>>& more = g_moreNames;
  for (std::size_t i = 0; i < knownCount; ++i)
    if (known[i] == name) return known[i];
  for (const auto& n : more)
    if (*n == name) return *n;
  // Both limits must hold: with 8190 bytes used, a name of 5 characters exceeds the 2 left and
  // goes to the heap, while a later one of 2 characters still fits. Text is never moved or freed,
  // so the views kept in entries stay valid.
  if (knownCount < std::size(known) && name.size() <= sizeof(text) - textUsed) {
    std::copy(name.begin(), name.end(), text + textUsed);
    known[knownCount] = std::string_view(text + textUsed, name.size());
    textUsed += name.size();
    return known[knownCount++];
  }
  // Each string has its own allocation, so growth of the vector moves only the pointers and
  // earlier views still point at their characters.
  more.push_back(std::make_unique<std::string>(name));
  return *more.back();
}
}  // namespace

// Only records when to wake; update() compares it with the clock. A wait of 2 seconds begun at
// time 10 gives wakeTime 12, and the first later update() at 12 or beyond resumes the routine.
void Wait::await_suspend(Routine::Handle h) const noexcept {
  h.promise().kind = Routine::promise_type::WakeKind::Seconds;
  h.promise().wakeTime = time().time + seconds;
}

Scheduler::Scheduler(std::size_t room) {
  invokes_.reserve(room);
  routines_.reserve(room);
}

Scheduler::~Scheduler() { clear(); }

void Scheduler::schedule(Component& owner, std::string_view method, double delay, double interval) {
  invokes_.push_back({owner.objectId(), intern(method), time().time + delay, interval, time().frameCount});
}

void Scheduler::cancelCall(const Component& owner, std::string_view method) {
  // Marked rather than erased, because a timed call may cancel itself or others while update() is
  // looping over this vector.
  for (auto& i : invokes_)
    if (i.owner == owner.objectId() && (method.empty() || i.method == method)) i.dead = true;
  if (depth_ == 0) compact();
}

bool Scheduler::isCallPending(const Component& owner, std::string_view method) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invoke& i) {
    return !i.dead && i.owner == owner.objectId() && (method.empty() || i.method == method);
  });
}

void Scheduler::start(Component& owner, std::string_view name, Routine routine) {
  // The coroutine now belongs to the scheduler, which destroys it in compact() or clear().
  Routine::Handle h = routine.release();
  SF_ASSERT(h, "starting an empty routine (one already started or moved from)");
  if (!h) return;
  routines_.push_back({owner.objectId(), owner.gameObject().objectId(), intern(name), h, time().frameCount});
  // Run at once up to the first wait. The entry may move while it runs (the
  // routine can start others), so address it by index.
  std::size_t index = routines_.size() - 1;
  // Holds off compact() while the routine runs; an erase in a nested stop() would shift entries
  // and make index point at the wrong one.
  ++depth_;
  h.resume();
  --depth_;
  Running& r = routines_[index];
  // An update() later in this same frame skips the routine, so its next step comes in a later
  // frame at the earliest.
  r.suspendedFrame = time().frameCount;
  if (h.promise().error) {
    std::exception_ptr e = h.promise().error;
    h.promise().error = nullptr;
    r.dead = true;
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      Log::write(LogKind::Exception, ex.what());
    }
  }
  if (h.done()) r.dead = true;
  if (depth_ == 0) compact();
}

void Scheduler::stop(const Component& owner, std::string_view name) {
  for (auto& r : routines_)
    if (r.owner == owner.objectId() && (name.empty() || r.name == name)) r.dead = true;
  if (depth_ == 0) compact();
}

// Matches the game object instead of a component, so routines of all its components stop; their
// timed calls stay.
void Scheduler::stopForObject(ObjectId object) {
  for (auto& r : routines_)
    if (r.ownerObject == object) r.dead = true;
  if (depth_ == 0) compact();
}

void Scheduler::forget(const Component& owner) {
  for (auto& r : routines_)
    if (r.owner == owner.objectId()) r.dead = true;
  for (auto& i : invokes_)
    if (i.owner == owner.objectId()) i.dead = true;
  if (depth_ == 0) compact();
}

void Scheduler::resume(Running& r) {
  // The handle is copied first because the routine may start others, and growth of routines_ would
  // leave r dangling.
  Routine::Handle h = r.handle;
  ++depth_;
  h.resume();
  --depth_;
  if (h.promise().error) {
    std::exception_ptr e = h.promise().error;
    h.promise().error = nullptr;
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      Log::write(LogKind::Exception, ex.what());
    }
  }
}

void Scheduler::update() {
  const double now = time().time;
  const std::uint64_t frame = time().frameCount;
  ++depth_;
  // Timed calls: only the entries that exist now; calls made while running
  // are scheduled for later frames.
  std::size_t n = invokes_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A call made in this frame waits for a later one even with zero delay.
    if (invokes_[i].dead || invokes_[i].scheduledFrame >= frame || invokes_[i].at > now) continue;
    auto* owner = static_cast<Component*>(resolveObject(invokes_[i].owner));
    if (!owner || owner->destroyRequested()) {
      invokes_[i].dead = true;
      continue;
    }
    const std::string_view method = invokes_[i].method;
    if (invokes_[i].interval < 0) {
      // A negative interval means a single run. The entry dies before the call, so the method can
      // schedule itself again and isCallPending() no longer counts this one.
      invokes_[i].dead = true;
    } else {
      // Steps from the planned time, not from now, so late frames cause no drift. Due at 1.0 with
      // interval 0.5 and run at 2.2, it is next due at 1.5 and catches up by one run a frame. An
      // interval of 0 runs every frame.
      invokes_[i].at += invokes_[i].interval > 0 ? invokes_[i].interval : 0.0;
      invokes_[i].scheduledFrame = frame;
    }
    if (!owner->invokeMethod(method))
      Log::warning("Timed call " + owner->typeName() + "." + std::string(method) +
                   ": the component has no such operation");
  }
  n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Running& r = routines_[i];
    if (r.dead || r.suspendedFrame >= frame) continue;
    auto* owner = static_cast<Component*>(resolveObject(r.owner));
    if (!owner || owner->destroyRequested()) {
      r.dead = true;
      continue;
    }
    auto& p = r.handle.promise();
    // Routines waiting for anything but seconds go on at the first update() of a later frame.
    if (p.kind == Routine::promise_type::WakeKind::Seconds && p.wakeTime > now) continue;
    resume(routines_[i]);
    // Looked up again by index, since the resumed routine may have made the vector reallocate.
    Running& after = routines_[i];
    after.suspendedFrame = frame;
    if (after.handle.done()) after.dead = true;
  }
  --depth_;
  compact();
}

void Scheduler::compact() {
  if (depth_ != 0) return;
  std::erase_if(invokes_, [](const Invoke& i) { return i.dead; });
  for (auto& r : routines_)
    if (r.dead && r.handle) {
      r.handle.destroy();
      // The cleared handle marks the coroutine as already destroyed.
      r.handle = {};
    }
  std::erase_if(routines_, [](const Running& r) { return r.dead; });
}

void Scheduler::clear() {
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  invokes_.clear();
}

// Dead entries can linger until compact(), so they are left out of the count.
std::size_t Scheduler::routineCount() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& r) { return !r.dead; }));
}

}  // namespace sf
