#pragma once
// Every scene object, component and material is an Object with an id that
// weak handles (Ref<T>) hold. A handle to a destroyed object reads as empty,
// never dangles: ids carry a generation that changes when a slot is reused.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/base/assert.h"

namespace sf {

struct ObjectId {
  std::uint32_t index = 0;  // 0 = none
  std::uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
  std::uint64_t key() const { return (std::uint64_t(generation) << 32) | index; }
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Objects come and go with every reload and every road segment: their
  // memory comes from the engine's block pools, so a scene built again takes
  // the blocks the last one gave back instead of the heap. (The sanitizer
  // build keeps the heap, which catches a use after destruction.)
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, std::align_val_t alignment);
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, std::align_val_t alignment) noexcept;

  ObjectId objectId() const { return id_; }
  // Set once Destroy was requested; the object is removed at the end of the frame.
  bool destroyRequested() const { return destroyRequested_; }

 private:
  friend class Scene;
  ObjectId id_;
  bool destroyRequested_ = false;
};

// The live object behind an id, or nullptr.
Object* resolveObject(ObjectId id);
// How many objects exist in the process right now (for leak checks).
std::size_t liveObjectCount();
// Makes room in the id table for `count` objects alive at once, so that
// making and destroying objects up to that many takes no memory.
void reserveObjects(std::size_t count);

// A weak handle. Reads as nullptr once the object is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : id_(p ? static_cast<const Object*>(p)->objectId() : ObjectId{}) {}
  Ref(T& p) : id_(static_cast<const Object&>(p).objectId()) {}

  T* get() const {
    Object* o = resolveObject(id_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return get(); }
  // Only on a reference known to be live: an empty one is a programmer error.
  T& operator*() const {
    T* p = get();
    SF_ASSERT(p, "dereferencing an empty or dead Ref");
    return *p;
  }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }

  ObjectId& rawId() { return id_; }
  ObjectId rawId() const { return id_; }

 private:
  ObjectId id_;
};

}  // namespace sf
