/*
 * Gives each Object a slot in one process-wide table and resolves ids against it. The constructor
 * takes a freed slot or appends a new one, and copies the slot's generation into the id. The
 * destructor raises that generation, so ids handed out earlier stop matching even after the slot
 * is reused. The table has no lock, so objects must not be made or destroyed on two threads at
 * once.
 */
#include "engine/core/object.h"

#include <vector>

#include "engine/base/block_pool.h"

namespace sf {

#if !SF_SCENE_MEMORY_FROM_POOLS
void* Object::operator new(std::size_t size) { return ::operator new(size); }
void* Object::operator new(std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }
void Object::operator delete(void* block) noexcept { ::operator delete(block); }
void Object::operator delete(void* block, std::align_val_t alignment) noexcept { ::operator delete(block, alignment); }
#else
void* Object::operator new(std::size_t size) { return poolAllocate(size); }
void* Object::operator new(std::size_t size, std::align_val_t alignment) {
  return poolAllocate(size, static_cast<std::size_t>(alignment));
}
void Object::operator delete(void* block) noexcept { poolRelease(block); }
void Object::operator delete(void* block, std::align_val_t) noexcept { poolRelease(block); }
#endif

namespace {
struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is "none"
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
};
Table& table() {
  static Table t;
  return t;
}
}  // namespace

Object::Object() {
  Table& t = table();
  std::uint32_t index;
  if (!t.free.empty()) {
    // The slot freed last is reused first: one freed at generation 1 comes back with generation 2.
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  t.slots[index].object = this;
  id_ = {index, t.slots[index].generation};
  ++t.live;
}

Object::~Object() {
  Table& t = table();
  Slot& s = t.slots[id_.index];
  s.object = nullptr;
  ++s.generation;
  t.free.push_back(id_.index);
  --t.live;
}

Object* resolveObject(ObjectId id) {
  if (!id) return nullptr;
  Table& t = table();
  if (id.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

std::size_t liveObjectCount() { return table().live; }

void reserveObjects(std::size_t count) {
  Table& t = table();
  // One more than asked, because slot 0 is never handed out.
  t.slots.reserve(count + 1);
  t.free.reserve(count + 1);
}

}  // namespace sf
