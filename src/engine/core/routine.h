#pragma once
// Routines: C++20 coroutines run by the scheduler on the main thread.
//
//   Routine WaitForSeconds(float duration, RoutineAction action) {
//     co_await Wait(duration);
//     if (action) action();
//   }
//   startRoutine(WaitForSeconds(0.5f, [this] { ... }));
//
// A routine runs at once when started, up to its first co_await. `Wait(s)`
// resumes it in the first frame whose scaled time has reached the moment of
// the wait plus s (never in the frame in which it waited); `NextFrame()`
// resumes it in the next frame. A routine whose component is destroyed, or
// whose object is deactivated, is ended without resuming.

#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>

#include "engine/base/block_pool.h"
#include "engine/base/inline_function.h"

namespace sf {

class Routine {
 public:
  struct promise_type {
    enum class WakeKind { Start, Seconds, Frame };
    WakeKind kind = WakeKind::Start;
    double wakeTime = 0.0;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    // Routine frames come from the engine's block pools: starting one in
    // a frame allocates nothing.
    static void* operator new(std::size_t size) {
      reservePoolBlocks();
      return poolAllocate(size);
    }
    static void operator delete(void* frame) noexcept { poolRelease(frame); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { reset(); }

  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// What a routine runs when its wait is over: kept inside the routine's frame
// (up to 64 bytes of captures), so that scheduling one allocates nothing.
using RoutineAction = InlineFunction<void()>;

// Suspends for `seconds` of scaled game time.
struct Wait {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Suspends until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().kind = Routine::promise_type::WakeKind::Frame; }
  void await_resume() const noexcept {}
};

}  // namespace sf
