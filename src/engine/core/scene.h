#pragma once
// Scene objects, components and the scene that owns them.
//
// Lifecycle of a component (see docs/frame.md for the whole frame):
// - onCreate: once, when its object is first active in the hierarchy (at scene
//   load, at clone time, or later when the object is activated).
// - onFirstFrame: once, before its first onFrame, in the first frame after
//   onCreate, only while its object is active in the hierarchy.
// - onFrame: every frame while enabled and active in the hierarchy.
// - onAfterUpdate: every frame after all onFrame calls, routines and tweens.
// - onDestroy: when it is destroyed (end of frame), if onCreate ran.
// Deactivating an object stops its onFrame calls and the routines running on
// its components; timed calls by name keep their schedule.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/block_pool.h"
#include "engine/base/math.h"
#include "engine/core/fields.h"
#include "engine/core/methods.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace sf {

class Scene;
class Component;

class GameObject final : public Object {
  friend class ComponentTypes;
  friend class Component;

 public:
  explicit GameObject(Scene& scene, std::string name = "GameObject");
  ~GameObject() override;

  Scene& scene() const { return *scene_; }
  const std::string& name() const { return name_; }
  void setName(std::string n);
  const std::string& tag() const { return tag_; }
  void setTag(std::string t);
  bool compareTag(std::string_view t) const { return tag_ == t; }

  // Its own switch; active in the hierarchy when it and every parent are on.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  // Switching an object on in the hierarchy runs the creation hooks it has
  // not had yet (at once); off stops its components' frame hooks and routines.
  void setActive(bool active);
  // Template objects (the scene file's "templates") are never updated; clones
  // of them are ordinary objects.
  bool isTemplate() const { return template_; }
  bool isPersistent() const { return persistent_; }

  // --- Hierarchy ---
  GameObject* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  GameObject* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  using ChildList = std::vector<GameObject*, PoolAllocator<GameObject*>>;
  const ChildList& children() const { return children_; }
  // A direct child by name, or a path of names joined by "/".
  GameObject* findChild(std::string_view nameOrPath) const;
  // Re-parents; with keepWorld the world position, rotation and scale stay.
  void setParent(GameObject* parent, bool keepWorld = true);
  // Names from the root joined by "/".
  std::string path() const;

  // --- Transform ---
  // Local values are in the parent's axes (metres, before the parent's
  // scale); world values in the scene's (metres). Euler angles are degrees,
  // applied Z, then X, then Y, each read back in [0, 360) (engine/base/math.h).
  // A set rotation is normalised. Setting any of them forgets the kept world
  // pose of the object and of everything below it.
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.euler(); }
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    touch();
  }
  void setLocalRotation(Quat q) {
    localRotation_ = q.normalized();
    touch();
  }
  void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::fromEuler(e)); }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    touch();
  }

  // The world pose, worked out once and kept until it or a parent moves.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return rotation().euler(); }
  // The product of the scales down from the root, axis by axis (exact while
  // no parent turns a scaled child).
  Vec3 lossyScale() const;
  // Sets the local values that give this world position or rotation under
  // the current parents (a parent's zero scale leaves that axis unscaled).
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  void setEulerAngles(Vec3 e) { setRotation(Quat::fromEuler(e)); }
  Mat4 worldMatrix() const;
  // Where the UI layout puts this object's anchor point in its parent's
  // frame (zero outside canvases and in runs that lay out nothing). It is
  // part of the world position, so that UI objects moved by world position
  // (flying coins) land where their target is drawn.
  Vec3 layoutOffset() const { return layoutOffset_; }
  void setLayoutOffset(Vec3 offset) {
    if (offset == layoutOffset_) return;
    layoutOffset_ = offset;
    touch();
  }
  // Changes whenever this object's or a parent's transform is set: lets the
  // physics notice that game code moved a body.
  std::uint64_t transformVersion() const;
  // Changes whenever this object's world pose may have changed since it was
  // last read (it or a parent was moved or re-parented): one number to
  // compare, where transformVersion() walks the parents.
  std::uint64_t worldStamp() const {
    if (!worldValid_) computeWorld();
    return worldStamp_;
  }

  // --- Components ---
  // Owned by the object; on a live object a component added while it is
  // active in the hierarchy gets its creation hook at once.
  template <class T, class... Args>
  T& addComponent(Args&&... args);
  // The first component of type T (or derived from it), or nullptr.
  template <class T>
  T* getComponent() const;
  // In this object and its subtree (depth first); inactive objects only when asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  // Calls fn(T*) for each of them in the same order, taking no memory.
  template <class T, class F>
  void forEachComponentInChildren(F&& fn, bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;
  using ComponentList = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;
  const ComponentList& components() const { return components_; }
  Component& addComponentPtr(std::unique_ptr<Component> c);

 private:
  friend class Scene;
  void touch() {
    ++localVersion_;
    if (worldValid_) forgetWorld();
  }
  // The world pose is worked out once and kept until this object or one of
  // its parents moves. A kept pose implies kept poses all the way up, so
  // forgetting stops at objects that hold none. Components watching the
  // object are told (an object whose pose is not kept was told when it was
  // forgotten and has not been read since).
  void forgetWorld() const;
  // Tells the components that watch this object that it changed.
  void tellWatchers(bool makeUp) const;
  void computeWorld() const;
  void collectInChildren(const std::function<bool(Component*)>& fn, bool includeInactive) const;
  // Depth first from this object; false once fn asked to stop.
  bool walkComponents(const std::function<bool(Component*)>& fn, bool includeInactive) const;

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool template_ = false;
  bool persistent_ = false;
  bool dead_ = false;  // hooks done, deleted at the next reap
  GameObject* parent_ = nullptr;
  ChildList children_;
  ComponentList components_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  Vec3 layoutOffset_{};
  std::uint64_t localVersion_ = 0;
  mutable bool worldValid_ = false;
  mutable std::uint64_t worldStamp_ = 0;  // counts the kept poses forgotten
  mutable Vec3 worldPosition_{};
  mutable Quat worldRotation_{};
  mutable Vec3 worldScale_{1, 1, 1};
  std::uint16_t watchers_ = 0;  // components watching this object
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  // Shorthand: the transform is the object's.
  GameObject& transform() const { return *gameObject_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const;
  // The registered type name (the scene file's "type").
  const std::string& typeName() const;

  // --- Hooks called by the engine ---
  virtual void onCreate() {}
  virtual void onFirstFrame() {}
  // The defaults note that the component has no such hook, so that the
  // frame loop passes it by from then on (an override never calls them).
  virtual void onFrame() { hasFrameHook_ = false; }
  virtual void onAfterUpdate() { hasAfterUpdateHook_ = false; }
  virtual void onDestroy() {}
  // A solid contact began with `other`'s collider.
  virtual void onContact(GameObject& /*other*/) {}
  // This object's collider entered a trigger, or a collider entered this
  // trigger; `otherCollider` is the other side's collider component.
  virtual void onTrigger(Component& /*otherCollider*/) {}
  virtual void onAppPause(bool /*paused*/) {}
  virtual void onAppFocus(bool /*focused*/) {}
  virtual void onAppQuit() {}
  // For components that keep state worked out from their object (the
  // physics' colliders) and asked for it with watchObject(true): the
  // object's world pose may have changed (makeUp false: it or a parent
  // moved, was scaled or re-parented), or its make-up did (makeUp true: it
  // or a parent was activated, deactivated, re-parented or asked to be
  // destroyed, or a component was added to it or a parent, switched on or
  // off, or asked to be destroyed). Called at once, from inside the change:
  // note it, do not change the scene.
  virtual void objectChanged(bool /*makeUp*/) {}

  // The designer-set fields, listed once.
  virtual void fields(FieldVisitor&) {}
  // Operations callable by name (timed calls and button bindings), listed once.
  virtual void methods(MethodVisitor&) {}
  // Runs the listed operation `name`; false for a name not listed.
  bool invokeMethod(std::string_view name);
  // State the driver's dump shows (text, value, velocity...).
  virtual void dumpState(nlohmann::json& /*out*/) const {}

  // --- Timed steps on this component ---
  // Calls invokeMethod(name) once, `delay` seconds of scaled time from now.
  void callLater(std::string_view method, float delay);
  // Calls invokeMethod(name) after `delay`, then every `interval` seconds.
  void callRepeating(std::string_view method, float delay, float interval);
  void cancelCall(std::string_view method);
  void cancelCalls();
  bool isCallPending(std::string_view method) const;
  // Starts a routine; it runs at once up to its first wait.
  void startRoutine(Routine routine);
  // Starts a routine under a name so that stopRoutine(name) can end it.
  void startRoutine(std::string_view name, Routine routine);
  void stopRoutine(std::string_view name);
  void stopAllRoutines();

  // Engine bookkeeping.
  bool created() const { return created_; }
  bool started() const { return started_; }
  // False only for a component of a registered type that leaves onTrigger
  // as it is: the physics need not find the trigger overlaps that nobody
  // on either side would hear.
  bool hearsTriggers() const { return hearsTriggers_; }

 protected:
  // Starts or stops objectChanged calls for this component.
  void watchObject(bool on);

 private:
  friend class Scene;
  friend class GameObject;
  friend class ComponentTypes;
  GameObject* gameObject_ = nullptr;
  const std::string* typeName_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool detached_ = false;  // leaves the live list at the next reap
  bool hasFrameHook_ = true;
  bool hasAfterUpdateHook_ = true;
  bool watching_ = false;
  bool hearsTriggers_ = true;
};

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *c;
  addComponentPtr(std::move(c));
  return ref;
}

template <class T>
T* GameObject::getComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  collectInChildren(
      [&](Component* c) {
        if (auto* t = dynamic_cast<T*>(c)) {
          found = t;
          return false;
        }
        return true;
      },
      includeInactive);
  return found;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren(
      [&](Component* c) {
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return true;
      },
      includeInactive);
  return out;
}

template <class T, class F>
void GameObject::forEachComponentInChildren(F&& fn, bool includeInactive) const {
  collectInChildren(
      [&fn](Component* c) {
        if (auto* t = dynamic_cast<T*>(c)) fn(t);
        return true;
      },
      includeInactive);
}

template <class T>
T* GameObject::getComponentInParent() const {
  for (const GameObject* g = this; g; g = g->parent_)
    if (auto* t = g->getComponent<T>()) return t;
  return nullptr;
}

namespace detail {
template <class T>
Object* pickRef(GameObject& g) {
  if constexpr (std::is_same_v<T, GameObject>) {
    return &g;
  } else if constexpr (std::is_base_of_v<Component, T>) {
    return g.getComponent<T>();
  } else {
    return nullptr;
  }
}
}  // namespace detail

// --- Component types by name ---
class ComponentTypes {
 public:
  using Factory = std::unique_ptr<Component> (*)();
  template <class T>
  static void add(const std::string& name) {
    // A type that does not override onTrigger names Component's.
    constexpr bool hears = !std::is_same_v<decltype(&T::onTrigger), void (Component::*)(Component&)>;
    addFactory(
        name, [] { return std::unique_ptr<Component>(std::make_unique<T>()); }, typeid(T).name(), hears);
  }
  // `hearsTriggers`: whether the type overrides onTrigger (see
  // Component::hearsTriggers); components of unregistered types always do.
  static void addFactory(const std::string& name, Factory f, const char* rttiName, bool hearsTriggers = true);
  static std::unique_ptr<Component> create(const std::string& name);
  static bool known(const std::string& name);
  // The registered name of a component, "" when unregistered.
  static const std::string& nameOf(const Component& c);
  // Whether a component's type overrides onTrigger (true when unregistered).
  static bool hearsTriggers(const Component& c);
};

// A scene-wide named asset that components reference: the material of a
// renderer or the sky. Materials are Objects so that references stay weak.
// A material's texts and lists take their room from the pools: a renderer's
// own copy is made in play (a fade of its colour).
class Material final : public Object {
 public:
  PoolString name;
  PoolString shader = "lit";
  Color color{1, 1, 1, 1};
  PoolString texture;
  std::vector<std::pair<PoolString, float>, PoolAllocator<std::pair<PoolString, float>>> floats;
  std::vector<std::pair<PoolString, Color>, PoolAllocator<std::pair<PoolString, Color>>> colors;

  float getFloat(std::string_view property, float fallback = 0.0f) const;
  void setFloat(std::string_view property, float value);
  Color getColor(std::string_view property, Color fallback = {}) const;
  void setColor(std::string_view property, Color value);
  bool hasFloat(std::string_view property) const;
};

struct SceneSettings {
  float fixedStep = 0.02f;
  Vec3 gravity{0, -9.81f, 0};
  Color ambient{0.55f, 0.6f, 0.7f, 1};
  Color fogColor{0.75f, 0.85f, 0.95f, 1};
  float fogStart = 60.0f;
  float fogEnd = 400.0f;
  Vec3 lightDirection{-0.4f, -1.0f, -0.3f};
};

class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Builds the scene from a scene file, replacing everything not persistent.
  // Throws SceneError("FILE: /json/path: what") on a malformed file; the old
  // content is then already gone and the scene is empty.
  // `text`: the file's bytes when the caller has read them already.
  void loadFile(const std::string& path, std::optional<std::string> text = std::nullopt);
  // The same from JSON text; `origin` names it in errors.
  void loadText(const std::string& text, const std::string& origin);
  const std::string& sourcePath() const { return sourcePath_; }
  // Asks for a reload of the active scene's file between frames.
  void requestReload() { reloadRequested_ = true; }
  bool reloadRequested() const { return reloadRequested_; }
  // Destroys everything not persistent and builds the scene again as its
  // file describes it. The file is not read again: the first load keeps what
  // it built as a prototype (never live) and a reload copies that, with the
  // same objects, the same creation and first-frame order and the same
  // survivors as a load of the file. The file's templates are kept as they
  // are.
  void reload();
  // Deletes every object, persistent ones included, with their destroy hooks.
  void destroyEverything() { clearScene(false); }
  std::uint64_t loadCount() const { return loadCount_; }
  // A number no other scene of the process has had.
  std::uint64_t serial() const { return serial_; }
  // Changes whenever the scene's make-up changes: an object is created,
  // destroyed (or asked to be), activated, deactivated, re-parented, tagged
  // or marked persistent, a component is added, enabled, disabled or
  // destroyed, or a file is loaded. What is looked up by structure (the
  // physics' owners, the main camera) is kept until it changes.
  std::uint64_t structureVersion() const { return structure_; }
  void noteStructureChange() { ++structure_; }
  // Tells the watching components of `object` and of every object below it
  // that their make-up changed (see Component::objectChanged).
  void noteMakeUpChange(const GameObject& object);
  // One lookup's answer, good while the structure version is the one it was
  // taken at (the main camera keeps its search here).
  struct CachedLookup {
    std::uint64_t structure = 0;
    ObjectId id;
  };
  CachedLookup& mainCameraLookup() const { return mainCamera_; }

  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // Deep copy of `original` and its subtree with its components' current
  // field values; references inside the copy point into the copy. The copy is
  // placed under `parent` (nullptr: a root) at a world position and rotation.
  GameObject& instantiate(const GameObject& original, GameObject* parent, Vec3 position, Quat rotation);
  GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
  // Makes room for the scene to grow to `factor` times what it holds now
  // (objects, live components, materials) without taking memory in play.
  void reserveGrowth(std::size_t factor);
  // How many copies instantiate() has made so far.
  std::uint64_t instantiateCount() const { return instantiateCount_; }
  // Takes effect at the end of the frame; the subtree goes with it.
  void destroy(GameObject& object);
  void destroy(Component& component);
  // Survives scene loads; a child is made a root first.
  void markPersistent(GameObject& object);

  // Roots in order (persistent ones first, then the scene's).
  std::vector<GameObject*> roots() const;
  // The same one at a time, allocating nothing: the place of `root` among
  // roots() (-1 when it is none of them), and the root at a place (nullptr
  // past the last).
  std::ptrdiff_t rootIndex(const GameObject& root) const;
  GameObject* rootAt(std::size_t index) const;
  // Every non-template object, depth first in root order.
  std::vector<GameObject*> allObjects(bool includeInactive = true) const;
  // First active object with that name. Searches by name and by tag are
  // remembered until the scene's structure changes, so that asking every
  // frame costs a look-up, not a walk.
  GameObject* find(std::string_view name) const;
  // Names from a root joined by "/"; templates only when asked.
  GameObject* findByPath(std::string_view path, bool includeTemplates = false) const;
  GameObject* findWithTag(std::string_view tag) const;  // first active with the tag
  // The first active object, depth first in root order, for which `match`
  // is true. Builds no list: safe to call every frame.
  GameObject* findFirst(const std::function<bool(const GameObject&)>& match) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  // A template or scene object by its file id ("@id" in the file).
  Object* findById(std::string_view id) const;
  template <class T>
  std::vector<T*> findComponents(bool includeInactive = false) const;

  SceneSettings& settings() { return settings_; }
  const SceneSettings& settings() const { return settings_; }
  Material* skybox() const { return skybox_.get(); }
  void setSkybox(Material* m) { skybox_ = m; }
  Material* material(std::string_view name) const;
  Material& createMaterial(std::string_view name);
  // A renderer's own copy of a shared material.
  Material& cloneMaterial(const Material& m);
  const std::vector<std::unique_ptr<Material>>& materials() const { return materials_; }

  // --- Frame loop (called by the Engine) ---
  void runCreateHooks();  // onCreate for objects that became active
  void runFirstFrameHooks();
  void runFrameHooks();
  void runAfterUpdateHooks();
  void flushDestroyed();
  void forEachLiveComponent(const std::function<void(Component&)>& fn);
  void notifyActiveChanged(GameObject& object);
  std::size_t objectCount() const { return objects_.size(); }

  // Called for every object or component just before it is deleted.
  std::function<void(Object&)> onObjectDeleted;

  // What a scene file is read into (loadText makes one and hands it to
  // readSceneFile): the file's objects, made held back from the live scene
  // (as templates) with their state as the file gives it - no hooks, no
  // notes of change, the rotation as given - their components and ids, the
  // materials and settings; then finish() keeps them as the prototype and
  // builds the live scene from it.
  class FileBuilder {
   public:
    explicit FileBuilder(Scene& scene) : scene_(scene) {}
    Scene& scene() const { return scene_; }
    // An object held back from the live scene, last among `parent`'s
    // children (nullptr: a root).
    GameObject& addObject(std::string name, GameObject* parent);
    void setTag(GameObject& object, std::string tag);
    void setActiveSelf(GameObject& object, bool active);
    // Local to the parent, as the file gives it.
    void setLocalPose(GameObject& object, Vec3 position, Quat rotation, Vec3 scale);
    void setPersistent(GameObject& object, bool persistent);
    // Appends `component` to the object's components; it stays off the live
    // lists until finish().
    Component& addComponent(GameObject& object, std::unique_ptr<Component> component, bool enabled);
    // Names `object` "@id"; false when a living object has the name already.
    bool addId(const std::string& id, const Object& object);
    // The objects of the file's "objects", in file order, become the
    // prototype, and the live scene is built from it as every reload builds it.
    void finish(std::vector<GameObject*> roots);

   private:
    Scene& scene_;
  };

 private:
  friend class GameObject;
  void registerComponent(Component& c);
  void destroyNow(GameObject& object);
  // keepFile: the loaded file's templates and prototype stay (a reload).
  void clearScene(bool keepPersistent, bool keepFile = false);
  // loadText of a text the scene keeps.
  void loadOwnText(std::string text, const std::string& origin);

  // The loaded file as built once: its objects as template copies, its
  // materials, settings and ids, and the reference fields of its templates
  // that point into them (re-pointed at every build).
  struct Prototype {
    bool ready = false;
    std::vector<GameObject*> roots;
    std::vector<std::unique_ptr<Material>> materials;
    SceneSettings settings;
    ObjectId skybox;
    std::vector<std::pair<std::string, ObjectId>> ids;
    std::vector<std::pair<ObjectId*, ObjectId>> templateRefs;
    std::size_t objects = 0, components = 0;
  };
  Prototype prototype_;
  // Takes what the file builder built as the prototype.
  void adoptPrototype(std::vector<GameObject*> roots);
  // Makes the live scene from the prototype: materials, settings, objects
  // with their fields, ids, then the creation hooks.
  void buildFromPrototype();
  // Mirrors src's subtree for instantiate(), depth first, not yet live; notes
  // each pair in clone_.objects.
  GameObject& cloneSubtree(const GameObject& src, GameObject* dstParent);
  // Each component of `src` made anew by type on `dst` (unregistered types
  // are left out), noted in `map` and in clone_.components for the copy of
  // the fields.
  template <class Map>
  void mirrorComponents(const GameObject& src, GameObject& dst, Map& map);
  // The bookkeeping of a build or a clone, kept with its room between them:
  // the first build reserves for the whole prototype, so that a reload or a
  // clone (a subtree of it) takes no memory for it.
  struct CloneScratch {
    std::vector<std::pair<std::uint64_t, ObjectId>> ids;  // original's id key -> copy's id
    std::vector<std::pair<const GameObject*, GameObject*>> objects, stack;
    std::vector<std::pair<Component*, Component*>> components;
    std::vector<GameObject*> roots;
  };
  CloneScratch clone_;
  void dropPrototype();
  void createHooksFor(GameObject& object);
  // Deletes the objects destroyNow finished with, in one pass.
  void reap();

  // Lists lent out for one walk and taken back with their room, so that the
  // walks of a frame (creation hooks, first frames, destruction) allocate
  // nothing once warm. Walks nest (a creation hook activates more objects):
  // every borrower gets a list of its own.
  template <class T>
  struct ListPool {
    std::vector<std::vector<T>> free;
    std::vector<T> take() {
      if (free.empty()) return {};
      std::vector<T> v = std::move(free.back());
      free.pop_back();
      return v;
    }
    void give(std::vector<T>& v) {
      v.clear();
      free.push_back(std::move(v));
    }
    // A few lists with room made up front, so that the first frame that
    // borrows more of them, or fills one further than ever, takes no memory.
    void prime(std::size_t lists, std::size_t capacity) {
      free.reserve(32);
      for (std::size_t i = 0; i < lists; ++i) {
        free.emplace_back();
        free.back().reserve(capacity);
      }
    }
  };
  template <class T>
  struct Borrowed {
    ListPool<T>& pool;
    std::vector<T> list;
    explicit Borrowed(ListPool<T>& p) : pool(p), list(p.take()) {}
    ~Borrowed() { pool.give(list); }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
  };
  ListPool<GameObject*> objectLists_;
  ListPool<Component*> componentLists_;
  ListPool<ObjectId> idLists_;

  std::vector<std::unique_ptr<GameObject>> objects_;  // owns every object
  std::vector<Component*> live_;                      // creation order
  // The live components that may have a frame or an after-update hook, in
  // creation order: one found to have none leaves its list, so that the
  // frame's walks visit only the components that have the hook.
  std::vector<Component*> frameHooks_, afterUpdateHooks_;
  void addLive(Component& c) {
    live_.push_back(&c);
    frameHooks_.push_back(&c);
    afterUpdateHooks_.push_back(&c);
  }
  template <class Call>
  static void runHooks(std::vector<Component*>& list, bool Component::*has, Call call);
  std::vector<Component*> pendingStart_;
  std::vector<std::unique_ptr<Material>> materials_;
  std::vector<std::pair<std::string, ObjectId>> ids_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> destroyComponentQueue_;
  Ref<Material> skybox_;
  SceneSettings settings_;
  std::string sourcePath_;
  std::string sourceText_;
  bool reloadRequested_ = false;
  bool dirtyLive_ = false;
  std::uint64_t loadCount_ = 0;
  std::uint64_t instantiateCount_ = 0;
  std::uint64_t structure_ = 1;
  std::uint64_t serial_ = 0;
  mutable CachedLookup mainCamera_;
  struct Remembered {
    std::uint64_t structure = 0;
    bool byTag = false;
    std::uint8_t length = 0;
    char key[46] = {};
    ObjectId id;
  };
  mutable Remembered remembered_[16];
  // The roots in the order findFirst walks them (persistent ones first), as
  // of the structure version rootsAt_ and that many objects.
  mutable std::vector<GameObject*> roots_;
  mutable std::uint64_t rootsAt_ = 0;
  mutable std::size_t rootsOf_ = 0;
  mutable unsigned rememberNext_ = 0;
  GameObject* rememberedFind(std::string_view key, bool byTag) const;
};

// Reads a scene file's text into `build` and finishes it; throws
// SceneError("FILE: /json/path: what") on a malformed file. The scene
// loader's (scene_loader.cpp), which reads through the builder alone.
void readSceneFile(Scene::FileBuilder& build, const std::string& text, const std::string& origin);

template <class T>
std::vector<T*> Scene::findComponents(bool includeInactive) const {
  std::vector<T*> out;
  for (GameObject* g : allObjects(includeInactive))
    for (auto& c : g->components())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

}  // namespace sf
