#pragma once
// A callable kept inside the object: like std::function, but a callable of
// up to `Capacity` bytes (a lambda holding a few pointers, handles and
// values) is stored in place instead of on the heap, so that making one
// allocates nothing. Bigger callables still work; they go to the heap. Move
// only.

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace sf {

template <class Signature, std::size_t Capacity = 64>
class InlineFunction;

template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  InlineFunction() noexcept = default;
  InlineFunction(std::nullptr_t) noexcept {}
  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && !std::is_same_v<D, std::nullptr_t> &&
                                     std::is_invocable_r_v<R, D&, Args...>>>
  InlineFunction(F&& f) {  // NOLINT: converts like std::function
    assign<D>(std::forward<F>(f));
  }
  InlineFunction(InlineFunction&& o) noexcept { take(o); }
  InlineFunction& operator=(InlineFunction&& o) noexcept {
    if (this != &o) {
      reset();
      take(o);
    }
    return *this;
  }
  InlineFunction& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { reset(); }

  explicit operator bool() const noexcept { return call_ != nullptr; }
  R operator()(Args... args) const { return call_(const_cast<void*>(target()), std::forward<Args>(args)...); }

 private:
  enum class Op { MoveTo, Destroy };
  using Call = R (*)(void*, Args&&...);
  using Manage = void (*)(Op, void* self, void* into);

  // An empty std::function (or function pointer) stays empty.
  template <class D>
  static bool isEmpty(const D& f) {
    if constexpr (requires { f == nullptr; }) return f == nullptr;
    else return false;
  }

  template <class D, class F>
  void assign(F&& f) {
    if (isEmpty<D>(f)) return;
    if constexpr (sizeof(D) <= Capacity && alignof(D) <= alignof(std::max_align_t) &&
                  std::is_nothrow_move_constructible_v<D>) {
      ::new (static_cast<void*>(buf_)) D(std::forward<F>(f));
      heap_ = false;
      call_ = [](void* t, Args&&... a) -> R { return std::invoke(*static_cast<D*>(t), std::forward<Args>(a)...); };
      manage_ = [](Op op, void* self, void* into) {
        D* d = static_cast<D*>(self);
        if (op == Op::MoveTo) ::new (into) D(std::move(*d));
        d->~D();
      };
    } else {
      ptr_ = new D(std::forward<F>(f));
      heap_ = true;
      call_ = [](void* t, Args&&... a) -> R { return std::invoke(*static_cast<D*>(t), std::forward<Args>(a)...); };
      manage_ = [](Op, void* self, void*) { delete static_cast<D*>(self); };
    }
  }

  const void* target() const { return heap_ ? ptr_ : static_cast<const void*>(buf_); }

  void take(InlineFunction& o) noexcept {
    if (!o.call_) return;
    call_ = o.call_;
    manage_ = o.manage_;
    heap_ = o.heap_;
    if (heap_) ptr_ = o.ptr_;
    else o.manage_(Op::MoveTo, o.buf_, buf_);
    o.call_ = nullptr;
    o.manage_ = nullptr;
    o.heap_ = false;
  }

  void reset() noexcept {
    if (!call_) return;
    manage_(Op::Destroy, heap_ ? ptr_ : static_cast<void*>(buf_), nullptr);
    call_ = nullptr;
    manage_ = nullptr;
    heap_ = false;
  }

  union {
    alignas(std::max_align_t) unsigned char buf_[Capacity];
    void* ptr_;
  };
  Call call_ = nullptr;
  Manage manage_ = nullptr;
  bool heap_ = false;
};

}  // namespace sf
