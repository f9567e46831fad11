#pragma once
// The scene file's JSON (docs/scene-format.md): references by id or path,
// and a component's fields read from and written to JSON. The loader itself
// (scene_loader.cpp) reads a file into a Scene::FileBuilder (scene.h).

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/scene.h"

namespace sf {

// Resolves a reference text of a scene file: "@id" or "Root/Child" path.
// Paths reach templates only when asked (the loader does; clicks do not).
Object* resolveSceneReference(const Scene& scene, std::string_view text, bool includeTemplates = false);

// Writes a component's fields as JSON (references as object paths).
void writeFields(Component& c, nlohmann::json& out);
// Reads fields from JSON into a component; throws SceneError naming `where`.
void readFields(Component& c, const nlohmann::json& in, const Scene& scene, const std::string& where);

}  // namespace sf
