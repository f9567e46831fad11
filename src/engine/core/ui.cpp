/*
 * Binds the members of the interface and rendering components to named fields, dumps a smaller
 * part of their state as JSON, and holds the little behaviour they have. Button::click runs the
 * operations named in `onClick` first and the listeners added from code after them.
 * MeshRenderer::material and Camera::main do their costly work once and keep the result, the first
 * in the component, the second in a slot of the scene. registerCoreComponents ties each class to
 * its type name.
 */
#include "engine/core/ui.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/core/audio.h"
#include "engine/core/engine.h"
#include "engine/core/scene_loader.h"

namespace sf {

namespace {
// Gives a JSON array in the order r, g, b, a, not an object with keys.
nlohmann::json colorJson(const Color& c) { return {c.r, c.g, c.b, c.a}; }
}  // namespace

void Canvas::fields(FieldVisitor& v) {
  field(v, "renderMode", renderModeName);
  field(v, "referenceSize", referenceSize);
  field(v, "sortingOrder", sortingOrder);
}

// Derives the enum from the name once, so the fields must be filled in before this runs. A name
// other than "camera" or "world", an empty one included, gives Overlay.
void Canvas::onCreate() {
  if (renderModeName == "camera") renderMode = RenderMode::Camera;
  else if (renderModeName == "world") renderMode = RenderMode::World;
  else renderMode = RenderMode::Overlay;
}

void UiRect::fields(FieldVisitor& v) {
  field(v, "anchorMin", anchorMin);
  field(v, "anchorMax", anchorMax);
  field(v, "pivot", pivot);
  field(v, "size", size);
}

void Text::fields(FieldVisitor& v) {
  field(v, "text", text);
  field(v, "color", color);
  field(v, "fontSize", fontSize);
  field(v, "alignment", alignment);
  field(v, "outlineColor", outlineColor);
  field(v, "outlineWidth", outlineWidth);
  field(v, "shadowColor", shadowColor);
  field(v, "shadowOffset", shadowOffset);
}
void Text::dumpState(nlohmann::json& out) const { out["text"] = text; }

void Image::fields(FieldVisitor& v) {
  field(v, "sprite", sprite);
  field(v, "color", color);
  field(v, "fillAmount", fillAmount);
  field(v, "fillMethod", fillMethod);
}
void Image::dumpState(nlohmann::json& out) const {
  out["sprite"] = sprite;
  out["color"] = colorJson(color);
  out["fillAmount"] = fillAmount;
}

void Slider::fields(FieldVisitor& v) {
  field(v, "value", value);
  field(v, "minValue", minValue);
  field(v, "maxValue", maxValue);
}
void Slider::dumpState(nlohmann::json& out) const { out["value"] = value; }

// The owner is kept as an id, not a pointer, so click() can find out that it is gone. `hasOwner`
// tells a listener added without an owner, which stays until removed, from one whose owner no
// longer resolves.
Button::Token Button::addListener(std::function<void()> fn, const Object* owner) {
  Token t = next_++;
  listeners_.push_back({t, std::move(fn), owner ? owner->objectId() : ObjectId{}, owner != nullptr});
  return t;
}

void Button::removeListener(Token token) {
  std::erase_if(listeners_, [&](const Listener& l) { return l.token == token; });
}

void Button::removeAllListeners() { listeners_.clear(); }

bool Button::click() {
  if (!interactable || !isActiveAndEnabled() || destroyRequested()) return false;
  const Scene& s = gameObject().scene();
  for (const std::string& call : onClick) {
    // Splits at the last dot, so the target may contain dots itself: "Menu.Panel.open" gives
    // target "Menu.Panel" and method "open". An entry without a dot is skipped without a warning.
    auto dot = call.rfind('.');
    if (dot == std::string::npos) continue;
    const std::string_view target = std::string_view(call).substr(0, dot);
    const std::string_view method = std::string_view(call).substr(dot + 1);
    Object* o = resolveSceneReference(s, target);
    bool done = false;
    if (auto* c = dynamic_cast<Component*>(o)) {
      done = c->invokeMethod(method);
    } else if (auto* g = dynamic_cast<GameObject*>(o)) {
      // On a game object the first component that accepts the method ends the search; later ones
      // are not asked.
      for (auto& comp : g->components())
        if (comp->invokeMethod(method)) {
          done = true;
          break;
        }
    }
    if (!done) Log::warning("Button " + gameObject().path() + ": no operation " + call);
  }
  // Listeners whose owner is gone are dropped, never called.
  std::erase_if(listeners_, [](const Listener& l) { return l.hasOwner && !resolveObject(l.owner); });
  // A listener may add or remove listeners while it runs, which would invalidate a loop over the
  // member. With the copy, one added now waits for the next click, and one removed now still runs
  // in this one.
  std::vector<Listener> copy = listeners_;
  for (auto& l : copy) {
    if (l.hasOwner) {
      Object* owner = resolveObject(l.owner);
      // Checked again for each call, because an earlier listener may have destroyed this owner.
      if (!owner || owner->destroyRequested()) continue;
    }
    l.fn();
  }
  // True means the button accepted the click, even if no operation or listener ran.
  return true;
}

void Button::fields(FieldVisitor& v) {
  field(v, "interactable", interactable);
  field(v, "onClick", onClick);
}
void Button::dumpState(nlohmann::json& out) const { out["interactable"] = interactable; }

// The first call clones the shared material, or creates a default one if there is none, so changes
// made through the result leave the shared one alone. Once the copy exists, assigning another
// `sharedMaterial` does not alter what this returns.
Material* MeshRenderer::material() {
  if (Material* m = ownMaterial_.get()) return m;
  Material* shared = sharedMaterial.get();
  Material& own =
      shared ? gameObject().scene().cloneMaterial(*shared) : gameObject().scene().createMaterial("Default (Instance)");
  ownMaterial_ = &own;
  return &own;
}

void MeshRenderer::fields(FieldVisitor& v) {
  field(v, "mesh", mesh);
  field(v, "material", sharedMaterial);
  field(v, "color", color);
  field(v, "castShadow", castShadow);
  field(v, "outline", outline);
}

void SpriteRenderer::fields(FieldVisitor& v) {
  field(v, "sprite", sprite);
  field(v, "color", color);
  field(v, "size", size);
}
void SpriteRenderer::dumpState(nlohmann::json& out) const {
  out["sprite"] = sprite;
  out["color"] = colorJson(color);
}

void Camera::fields(FieldVisitor& v) {
  field(v, "fieldOfView", fieldOfView);
  field(v, "nearClip", nearClip);
  field(v, "farClip", farClip);
  field(v, "background", background);
}
void Camera::dumpState(nlohmann::json& out) const { out["fieldOfView"] = fieldOfView; }

Camera* Camera::main() {
  Engine* e = Engine::current();
  if (!e) return nullptr;
  // The search runs again only once the scene's structure has changed (an
  // object activated, tagged, destroyed, a component enabled...).
  Scene& scene = e->scene();
  Scene::CachedLookup& cached = scene.mainCameraLookup();
  // The cast relies on the slot holding only camera ids, as stored below. A failed search is
  // cached too, as an empty id.
  if (cached.structure == scene.structureVersion()) return static_cast<Camera*>(resolveObject(cached.id));
  Camera* found = nullptr;
  scene.findFirst([&](const GameObject& g) {
    if (!g.compareTag("MainCamera")) return false;
    auto* c = g.getComponent<Camera>();
    // A tagged object whose camera is missing or disabled does not end the search.
    if (c && c->enabled()) found = c;
    return found != nullptr;
  });
  cached.structure = scene.structureVersion();
  cached.id = found ? found->objectId() : ObjectId{};
  return found;
}

void registerCoreComponents() {
  ComponentTypes::add<Canvas>("Canvas");
  ComponentTypes::add<UiRect>("UiRect");
  ComponentTypes::add<Text>("Text");
  ComponentTypes::add<Image>("Image");
  ComponentTypes::add<Slider>("Slider");
  ComponentTypes::add<Button>("Button");
  ComponentTypes::add<MeshRenderer>("MeshRenderer");
  ComponentTypes::add<SpriteRenderer>("SpriteRenderer");
  ComponentTypes::add<Camera>("Camera");
  ComponentTypes::add<AudioSource>("AudioSource");
}

}  // namespace sf
