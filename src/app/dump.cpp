/*
 * Builds a snapshot of the scene and the settings store as JSON, in ordered objects so that keys
 * keep the order they were written in. Each component adds its own state to the entry of its
 * object.
 */
#include "app/dump.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/store/settings_store.h"

namespace sf::cli {

namespace {

using ojson = nlohmann::ordered_json;

ojson vec(Vec3 v) { return ojson::array({v.x, v.y, v.z}); }

ojson objectJson(GameObject& g) {
  ojson o;
  o["name"] = g.name();
  o["path"] = g.path();
  o["tag"] = g.tag();
  o["active"] = g.activeSelf();
  o["activeInHierarchy"] = g.activeInHierarchy();
  o["position"] = vec(g.position());
  o["euler"] = vec(g.eulerAngles());
  o["localScale"] = vec(g.localScale());
  for (auto& c : g.components()) {
    nlohmann::json extra = nlohmann::json::object();
    c->dumpState(extra);
    // Keys already present win, so a component cannot replace "name" or "position", and of two
    // components with the same key the first is kept.
    for (auto it = extra.begin(); it != extra.end(); ++it)
      if (!o.contains(it.key())) o[it.key()] = ojson::parse(it.value().dump());
  }
  return o;
}

}  // namespace

std::string dumpLine(Engine& engine, const std::vector<std::string>& names) {
  ojson objects = ojson::array();
  for (GameObject* g : engine.scene().allObjects(true)) {
    if (!names.empty() && std::find(names.begin(), names.end(), g->name()) == names.end()) continue;
    objects.push_back(objectJson(*g));
  }
  ojson storeJson = ojson::object();
  for (auto& [k, v] : store().all()) {
    if (auto* i = std::get_if<std::int32_t>(&v)) storeJson[k] = *i;
    else storeJson[k] = std::get<std::string>(v);
  }
  ojson inner;
  inner["frame"] = engine.time().frameCount;
  inner["time"] = engine.time().unscaledTime;
  inner["objects"] = std::move(objects);
  inner["store"] = std::move(storeJson);
  ojson line;
  line["dump"] = std::move(inner);
  // An indent of -1 keeps the dump on one line; invalid UTF-8 is replaced instead of throwing.
  return line.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

}  // namespace sf::cli
