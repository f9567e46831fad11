#pragma once
// Builds a scene from its JSON description (docs/scene-format.md).

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/scene.h"

namespace sf {

class SceneLoader {
 public:
  SceneLoader(Scene& scene, std::string origin) : scene_(scene), origin_(std::move(origin)) {}
  void load(const std::string& text);

 private:
  struct PendingComponent {
    Component* component;
    const nlohmann::json* fields;
    std::string jsonPath;
  };
  void loadDocument(const std::string& text);
  GameObject& buildObject(const nlohmann::json& j, GameObject* parent, const std::string& jsonPath, bool isTemplate);
  void loadMaterials(const nlohmann::json& j);
  void loadSettings(const nlohmann::json& j, const std::string& jsonPath);
  [[noreturn]] void fail(const std::string& jsonPath, const std::string& what) const;
  void addId(const std::string& id, Object& o, const std::string& jsonPath);

  Scene& scene_;
  std::string origin_;
  std::vector<PendingComponent> pending_;
  std::vector<GameObject*> templateRoots_;
  std::string at_;  // the JSON path being read, for errors from below
  friend class JsonFieldReader;
};

// Resolves a reference text of a scene file: "@id" or "Root/Child" path.
// Paths reach templates only when asked (the loader does; clicks do not).
Object* resolveSceneReference(const Scene& scene, std::string_view text, bool includeTemplates = false);

// Writes a component's fields as JSON (references as object paths).
void writeFields(Component& c, nlohmann::json& out);
// Reads fields from JSON into a component; throws SceneError naming `where`.
void readFields(Component& c, const nlohmann::json& in, const Scene& scene, const std::string& where);

}  // namespace sf
