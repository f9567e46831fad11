#pragma once
// The one list of a component's operations callable by name: timed calls
// (`callLater`, `callRepeating`) and button bindings ("@id.Method") reach
// them. A component names each once in `methods(MethodVisitor&)`, as it names
// its fields:
//
//   void methods(MethodVisitor& m) override {
//     m.method("SpringPen", [this] { SpringPen(); });
//     m.method("Restart", [this] { Restart(); });
//   }

#include <string_view>
#include <type_traits>

namespace sf {

class MethodVisitor {
 public:
  // Offers the operation `name`; `call` runs it. Nothing is stored or
  // allocated: the visitor calls `call` at once or not at all.
  template <class F>
  void method(std::string_view name, F&& call) {
    using Fn = std::remove_reference_t<F>;
    void (*invoke)(void*) = [](void* f) { (*static_cast<Fn*>(f))(); };
    visit(name, invoke, const_cast<void*>(static_cast<const void*>(&call)));
  }

 protected:
  ~MethodVisitor() = default;
  virtual void visit(std::string_view name, void (*invoke)(void*), void* call) = 0;
};

}  // namespace sf
