#pragma once
// The listener list of a process-wide switch (sound, vibration). A listener
// may name an owner object; once the owner is gone or being destroyed the
// listener is dropped and never called again. Listeners run in the order they
// were bound; a listener bound while the list is being told runs from the
// next telling on.

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/object.h"

namespace sf::game {

class SwitchListeners {
 public:
  using Listener = std::function<void(bool)>;

  // Room for the game's listeners, taken when the program starts.
  SwitchListeners() {
    entries_.reserve(16);
    telling_.reserve(16);
  }

  void add(Listener fn, const Object* owner = nullptr);
  // Calls every live listener with `value`, dropping those whose owner is gone.
  void tell(bool value);
  // Live listeners (owners gone are not counted).
  std::size_t count() const;
  bool empty() const { return count() == 0; }
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    Listener fn;
    ObjectId owner;
    bool hasOwner;
  };
  static bool alive(const Entry& e);
  std::vector<Entry> entries_;
  std::vector<Entry> telling_;  // the listeners being told (keeps its room)
  bool inTell_ = false;
};

}  // namespace sf::game
