#include "game/feedback/switch_listeners.h"

#include <algorithm>

namespace sf::game {

bool SwitchListeners::alive(const Entry& e) {
  if (!e.fn) return false;
  if (!e.hasOwner) return true;
  Object* o = resolveObject(e.owner);
  return o && !o->destroyRequested();
}

void SwitchListeners::add(Listener fn, const Object* owner) {
  entries_.push_back({std::move(fn), owner ? owner->objectId() : ObjectId{}, owner != nullptr});
}

void SwitchListeners::tell(bool value) {
  std::erase_if(entries_, [](const Entry& e) { return !alive(e); });
  // A copy: a listener may bind further listeners while it runs. It goes
  // into a list that keeps its room; a telling from inside a listener makes
  // its own.
  std::vector<Entry> nested;
  const bool outer = !inTell_;
  std::vector<Entry>& now = outer ? telling_ : nested;
  now.assign(entries_.begin(), entries_.end());
  struct Leave {
    bool& flag;
    std::vector<Entry>& list;
    bool outer;
    ~Leave() {
      if (!outer) return;
      flag = false;
      list.clear();
    }
  } leave{inTell_, now, outer};
  inTell_ = true;
  for (const Entry& e : now) {
    if (alive(e)) e.fn(value);
  }
}

std::size_t SwitchListeners::count() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), alive));
}

}  // namespace sf::game
