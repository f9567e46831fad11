#pragma once
// The driver's dump: one JSON line with the scene's objects and the store.

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace sf::cli {

// {"dump": {"frame": N, "time": T, "objects": [...], "store": {...}}}
// `names` empty: every scene object; else only the objects with those names.
std::string dumpLine(Engine& engine, const std::vector<std::string>& names);

}  // namespace sf::cli
