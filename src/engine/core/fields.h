#pragma once
// The one list of a component's designer-set fields. A component names each
// field once in `fields(FieldVisitor&)`; the same list serves loading from the
// scene file, cloning and the driver's dump.
//
//   void fields(FieldVisitor& v) override {
//     field(v, "flyRatio", flyRatio);
//     field(v, "firstFlyCam", firstFlyCam);   // Ref<VirtualCamera>
//   }

#include <cstdint>
#include <typeinfo>
#include <string>
#include <vector>

#include "engine/base/block_pool.h"
#include "engine/base/math.h"
#include "engine/core/object.h"

namespace sf {

class GameObject;

// A list reference field's ids: it comes and goes with its component, so its
// room comes from the pools (a clone's copy of the list takes no heap).
using IdList = std::vector<ObjectId, PoolAllocator<ObjectId>>;
// A text field copied with every clone (a mesh's name): its room comes from
// the pools, where a std::string longer than its own few bytes takes heap.
using PoolString = std::basic_string<char, std::char_traits<char>, PoolAllocator<char>>;

// Picks the object a reference field points at from a scene object: the
// object itself for Ref<GameObject>, else its first component of the type.
using RefPicker = Object* (*)(GameObject&);
// Tells whether an object has the field's type.
using RefAccepts = bool (*)(Object*);

struct RefField {
  ObjectId* id;
  RefPicker pick;
  RefAccepts accepts;
  const char* typeName;
};

struct RefListField {
  IdList* ids;
  RefPicker pick;
  RefAccepts accepts;
  const char* typeName;
};

// A key-value curve (kept for designer data; the game reads none today).
struct Curve {
  std::vector<Vec2> keys;
  friend bool operator==(const Curve&, const Curve&) = default;
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void visit(const char* name, bool& v) = 0;
  virtual void visit(const char* name, std::int32_t& v) = 0;
  virtual void visit(const char* name, std::int64_t& v) = 0;
  virtual void visit(const char* name, float& v) = 0;
  virtual void visit(const char* name, std::string& v) = 0;
  virtual void visit(const char* name, PoolString& v) = 0;
  virtual void visit(const char* name, Vec2& v) = 0;
  virtual void visit(const char* name, Vec3& v) = 0;
  virtual void visit(const char* name, Color& v) = 0;
  virtual void visit(const char* name, Curve& v) = 0;
  virtual void visit(const char* name, std::vector<float>& v) = 0;
  virtual void visit(const char* name, std::vector<std::string>& v) = 0;
  virtual void visit(const char* name, std::vector<Vec3>& v) = 0;
  virtual void visit(const char* name, RefField ref) = 0;
  virtual void visit(const char* name, RefListField refs) = 0;
};

// A typed list of weak handles, as a field.
template <class T>
class RefList {
 public:
  std::size_t size() const { return ids_.size(); }
  bool empty() const { return ids_.empty(); }
  T* operator[](std::size_t i) const {
    Object* o = resolveObject(ids_[i]);
    return o ? static_cast<T*>(o) : nullptr;
  }
  void push_back(T* p) { ids_.push_back(p ? static_cast<Object*>(p)->objectId() : ObjectId{}); }
  void clear() { ids_.clear(); }
  IdList& rawIds() { return ids_; }

 private:
  IdList ids_;
};

namespace detail {
template <class T>
Object* pickRef(GameObject& g);
template <class T>
bool acceptsRef(Object* o) {
  return dynamic_cast<T*>(o) != nullptr;
}
}  // namespace detail

template <class T>
void field(FieldVisitor& v, const char* name, T& value) {
  v.visit(name, value);
}
template <class T>
void field(FieldVisitor& v, const char* name, Ref<T>& ref) {
  v.visit(name, RefField{&ref.rawId(), &detail::pickRef<T>, &detail::acceptsRef<T>, typeid(T).name()});
}
template <class T>
void field(FieldVisitor& v, const char* name, RefList<T>& refs) {
  v.visit(name, RefListField{&refs.rawIds(), &detail::pickRef<T>, &detail::acceptsRef<T>, typeid(T).name()});
}

}  // namespace sf
