// The scene and its parts: objects, components, component types, materials,
// and the Scene that owns them all, runs their hooks and builds them - from a
// file through its FileBuilder, again from the kept prototype at a reload,
// and as copies (instantiate).
//
// Contents, in order:
//   GameObject          hierarchy, transform and its kept world pose, components
//   Component           enabling, timed calls and routines, watching the object
//   ComponentTypes      the registry of types by name
//   Material            named float and colour properties
//   Scene               loading, reloading, lookups, destruction, the hooks
//   copies and the prototype
//                       field copies with references remapped, instantiate,
//                       the file builder, the prototype and the build from it

#include "engine/core/scene.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/base/assert.h"
#include "engine/base/input_file.h"
#include "engine/base/log.h"
#include "engine/core/scheduler.h"

namespace sf {

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(Scene& s, std::string n) : scene_(&s), name_(std::move(n)) {}

GameObject::~GameObject() = default;

// Walks up to the root, so one inactive ancestor is enough to make the object inactive whatever
// its own flag says.
bool GameObject::activeInHierarchy() const {
  for (const GameObject* g = this; g; g = g->parent_)
    if (!g->activeSelf_) return false;
  return true;
}

// Lookups by name are remembered per structure count (see rememberedFind), so a rename has to note
// a change or find could return the old answer.
void GameObject::setName(std::string n) {
  name_ = std::move(n);
  scene_->noteStructureChange();
}

void GameObject::setTag(std::string t) {
  tag_ = std::move(t);
  scene_->noteStructureChange();
}

// Hooks follow the effective state, not the flag. Switching on a child of an inactive parent
// changes activeSelf_ and tells the watchers, but runs no creation hooks; those come when the
// parent is switched on.
void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  scene_->noteStructureChange();
  scene_->noteMakeUpChange(*this);
  if (was != activeInHierarchy()) scene_->notifyActiveChanged(*this);
}

// Follows the path one name at a time and takes the first child of that name at each level,
// without going back to try a later namesake. "A/" finds the same child as "A", an empty path
// gives nullptr, and inactive children are found too.
GameObject* GameObject::findChild(std::string_view nameOrPath) const {
  const GameObject* at = this;
  while (!nameOrPath.empty()) {
    auto slash = nameOrPath.find('/');
    std::string_view part = nameOrPath.substr(0, slash);
    const GameObject* next = nullptr;
    for (GameObject* c : at->children_)
      if (c->name_ == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    if (slash == std::string_view::npos) break;
    nameOrPath.remove_prefix(slash + 1);
  }
  return at == this ? nullptr : const_cast<GameObject*>(at);
}

// Moves the object below p, or makes it a root when p is null. With keepWorld the local pose is
// worked out again so that the object stays where it was; without it the local values are kept and
// the object moves with its new parent.
void GameObject::setParent(GameObject* p, bool keepWorld) {
  SF_ASSERT(!p || p->scene_ == scene_, "a parent from another scene");
  if (p == parent_) return;
  // Walks up from the new parent: meeting this object there means p lies in its own subtree, and
  // the call changes nothing.
  for (GameObject* g = p; g; g = g->parent_)
    if (g == this) return;  // no cycles
  bool wasActive = activeInHierarchy();
  // Read before the links change, since these getters go through parent_.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = p;
  if (worldValid_) forgetWorld();
  if (p) p->children_.push_back(this);
  scene_->noteStructureChange();
  scene_->noteMakeUpChange(*this);
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = p ? p->lossyScale() : Vec3{1, 1, 1};
    // Divides the old world scale by the new parent's, axis by axis: world scale 2 under a parent
    // of scale 4 gives local 0.5. An axis where the parent has scale 0 takes the world value as it
    // is, which avoids a division by zero.
    localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
  }
  touch();
  if (wasActive != activeInHierarchy()) scene_->notifyActiveChanged(*this);
}

// Joins the names from the root down with slashes, the form findByPath reads.
std::string GameObject::path() const {
  std::string p = name_;
  for (const GameObject* g = parent_; g; g = g->parent_) p.insert(0, g->name_ + "/");
  return p;
}

// Fills the kept world pose, first for the ancestors that lack one. This gives the rule
// forgetWorld builds on: an object with a valid world pose has a valid parent.
void GameObject::computeWorld() const {
  if (!parent_) {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  } else {
    if (!parent_->worldValid_) parent_->computeWorld();
    const Vec3 pp = parent_->worldPosition_;
    const Quat pr = parent_->worldRotation_;
    const Vec3 ps = parent_->worldScale_;
    // The offset is added before the parent's scale and rotation apply. With an unrotated parent
    // at x 10 and scale 2, local x 3 and offset 1 give 10 + (3 + 1) * 2 = 18. A root takes no
    // offset.
    worldPosition_ = pp + pr.rotate((localPosition_ + layoutOffset_) * ps);
    worldRotation_ = (pr * localRotation_).normalized();
    worldScale_ = ps * localScale_;
  }
  worldValid_ = true;
}

// Marks the kept pose of this object and of the objects below it as out of date. Children already
// invalid are skipped with their subtrees, because computeWorld makes a parent valid before its
// child and so nothing below them can be valid.
void GameObject::forgetWorld() const {
  worldValid_ = false;
  ++worldStamp_;
  if (watchers_) tellWatchers(false);
  for (const GameObject* c : children_)
    if (c->worldValid_) c->forgetWorld();
}

// Callers test watchers_ first, so that objects nobody watches skip this loop over the components.
void GameObject::tellWatchers(bool makeUp) const {
  for (const auto& c : components_)
    if (c->watching_) c->objectChanged(makeUp);
}

// A root's local pose is its world pose, so it is returned without touching the kept one.
Vec3 GameObject::position() const {
  if (!parent_) return localPosition_;
  if (!worldValid_) computeWorld();
  return worldPosition_;
}

Quat GameObject::rotation() const {
  if (!parent_) return localRotation_;
  if (!worldValid_) computeWorld();
  return worldRotation_;
}

Vec3 GameObject::lossyScale() const {
  if (!parent_) return localScale_;
  if (!worldValid_) computeWorld();
  return worldScale_;
}

// Undoes computeWorld step by step: parent position, rotation, scale, then the offset. For world x
// 18 under an unrotated parent at 10 with scale 2 and offset 1, the local x is 8 / 2 - 1 = 3. Axes
// with parent scale 0 are left undivided.
void GameObject::setPosition(Vec3 p) {
  if (!parent_) {
    localPosition_ = p;
  } else {
    Vec3 d = parent_->rotation().conjugate().rotate(p - parent_->position());
    Vec3 s = parent_->lossyScale();
    localPosition_ =
        Vec3{s.x != 0 ? d.x / s.x : d.x, s.y != 0 ? d.y / s.y : d.y, s.z != 0 ? d.z / s.z : d.z} - layoutOffset_;
  }
  touch();
}

// The conjugate stands in for the inverse, which holds only for unit quaternions; normalizing here
// and in computeWorld keeps rounding from building up.
void GameObject::setRotation(Quat q) {
  if (!parent_) localRotation_ = q.normalized();
  else localRotation_ = (parent_->rotation().conjugate() * q).normalized();
  touch();
}

Mat4 GameObject::worldMatrix() const { return Mat4::trs(position(), rotation(), lossyScale()); }

// Sums the local versions up to the root, so a caller that compares the result with an earlier one
// notices a change counted on an ancestor without that ancestor having to visit its descendants.
std::uint64_t GameObject::transformVersion() const {
  std::uint64_t v = 0;
  for (const GameObject* g = this; g; g = g->parent_) v += g->localVersion_;
  return v;
}

// Takes ownership and attaches the component. On a template it is not registered, so no hook runs
// for it. Elsewhere registerComponent may call onCreate before this returns.
Component& GameObject::addComponentPtr(std::unique_ptr<Component> c) {
  Component& ref = *c;
  c->gameObject_ = this;
  // A component from ComponentTypes::create already has both values; one constructed directly gets
  // them here, looked up by its dynamic type.
  if (!c->typeName_) {
    c->typeName_ = &ComponentTypes::nameOf(*c);
    c->hearsTriggers_ = ComponentTypes::hearsTriggers(*c);
  }
  components_.push_back(std::move(c));
  scene_->noteStructureChange();
  scene_->noteMakeUpChange(*this);
  if (!template_) scene_->registerComponent(ref);
  return ref;
}

// The ancestors are checked once here; walkComponents then needs to look only at the own flag of
// the objects it enters.
void GameObject::collectInChildren(const std::function<bool(Component*)>& fn, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return;
  walkComponents(fn, includeInactive);
}

// Visits components before children, depth first. False means that fn asked to stop and ends the
// whole walk; a skipped inactive subtree returns true, so the walk goes on with its siblings.
bool GameObject::walkComponents(const std::function<bool(Component*)>& fn, bool includeInactive) const {
  if (!includeInactive && !activeSelf_) return true;
  for (auto& c : components_)
    if (!fn(c.get())) return false;
  for (const GameObject* child : children_)
    if (!child->walkComponents(fn, includeInactive)) return false;
  return true;
}

// ----------------------------------------------------------------- Component

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // Without an object there is no scene or watcher to tell, and the flag alone is enough.
  if (!gameObject_) return;
  gameObject_->scene().noteStructureChange();
  if (gameObject_->watchers_) gameObject_->tellWatchers(true);
}

void Component::watchObject(bool on) {
  // Leaving when nothing changes keeps watchers_ in balance: turning watching on twice counts
  // once, so turning it off once takes the count back.
  if (on == watching_ || !gameObject_) return;
  watching_ = on;
  if (on) ++gameObject_->watchers_;
  else --gameObject_->watchers_;
}

// Must be called on a component attached to an object: an enabled one follows gameObject_ without
// a test.
bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

const std::string& Component::typeName() const {
  // The function returns a reference, so the empty name needs storage that outlives the call.
  static const std::string none;
  return typeName_ ? *typeName_ : none;
}

// Passes a visitor through the component's methods() list and runs the operation whose name
// matches, inside that same call. Returns false when the list has no such name.
bool Component::invokeMethod(std::string_view name) {
  class Finder final : public MethodVisitor {
   public:
    explicit Finder(std::string_view wanted) : wanted_(wanted) {}
    bool found = false;

   protected:
    void visit(std::string_view name, void (*invoke)(void*), void* call) override {
      // Once found, later entries are ignored, so a name listed twice runs only its first
      // operation.
      if (found || name != wanted_) return;
      found = true;
      invoke(call);
    }

   private:
    std::string_view wanted_;
  };
  Finder finder(name);
  methods(finder);
  return finder.found;
}

// Uses the same schedule call as callRepeating, with -1.0 in place of a repeat interval.
void Component::callLater(std::string_view method, float delay) { scheduler().schedule(*this, method, delay, -1.0); }
void Component::callRepeating(std::string_view method, float delay, float interval) {
  scheduler().schedule(*this, method, delay, interval);
}
void Component::cancelCall(std::string_view method) { scheduler().cancelCall(*this, method); }
void Component::cancelCalls() { scheduler().cancelCall(*this, ""); }
bool Component::isCallPending(std::string_view method) const { return scheduler().isCallPending(*this, method); }
void Component::startRoutine(Routine routine) { scheduler().start(*this, "", std::move(routine)); }
void Component::startRoutine(std::string_view name, Routine routine) {
  scheduler().start(*this, name, std::move(routine));
}
void Component::stopRoutine(std::string_view name) {
  // An empty name does nothing here; ending the whole set is left to stopAllRoutines.
  if (!name.empty()) scheduler().stop(*this, name);
}
void Component::stopAllRoutines() { scheduler().stop(*this, ""); }

// ------------------------------------------------------------ ComponentTypes

namespace {
struct TypeEntry {
  std::string name;
  ComponentTypes::Factory factory;
  std::string rtti;
  bool hearsTriggers = true;
};
// Built on first use, so a type registered during static initialisation finds the table already
// constructed.
std::vector<TypeEntry>& typeTable() {
  static std::vector<TypeEntry> t;
  return t;
}
}  // namespace

// Registers a type, or replaces the entry of the same name in place. Components keep a pointer to
// the name inside the table, and a new entry may move the others, so types have to be registered
// before components are made.
void ComponentTypes::addFactory(const std::string& name, Factory f, const char* rttiName, bool hearsTriggers) {
  for (auto& e : typeTable())
    if (e.name == name) {
      e.factory = f;
      e.rtti = rttiName;
      e.hearsTriggers = hearsTriggers;
      return;
    }
  typeTable().push_back({name, f, rttiName, hearsTriggers});
}

// Gives back a detached component with its type name and trigger flag filled in, or nullptr for an
// unregistered name. The caller owns it and attaches it.
std::unique_ptr<Component> ComponentTypes::create(const std::string& name) {
  for (auto& e : typeTable())
    if (e.name == name) {
      auto c = e.factory();
      c->typeName_ = &e.name;
      c->hearsTriggers_ = e.hearsTriggers;
      return c;
    }
  return nullptr;
}

// Matches the exact dynamic type by its RTTI text. A type that is not registered counts as hearing
// triggers, so the flag never shuts it out by default.
bool ComponentTypes::hearsTriggers(const Component& c) {
  const char* rtti = typeid(c).name();
  for (auto& e : typeTable())
    if (e.rtti == rtti) return e.hearsTriggers;
  return true;
}

bool ComponentTypes::known(const std::string& name) {
  return std::any_of(typeTable().begin(), typeTable().end(), [&](auto& e) { return e.name == name; });
}

// Looks up the exact dynamic type: an unregistered class derived from a registered one gets the
// empty name, not its base's.
const std::string& ComponentTypes::nameOf(const Component& c) {
  static const std::string none;
  const char* rtti = typeid(c).name();
  for (auto& e : typeTable())
    if (e.rtti == rtti) return e.name;
  return none;
}

// ------------------------------------------------------------------ Material

float Material::getFloat(std::string_view p, float fallback) const {
  for (auto& [k, v] : floats)
    if (k == p) return v;
  // Reached when the list holds no such property; use hasFloat to tell a stored value from the
  // fallback.
  return fallback;
}
bool Material::hasFloat(std::string_view p) const {
  for (auto& kv : floats)
    if (kv.first == p) return true;
  return false;
}
// Overwrites an existing entry instead of adding a second, which lets the readers stop at the
// first match.
void Material::setFloat(std::string_view p, float value) {
  for (auto& [k, v] : floats)
    if (k == p) {
      v = value;
      return;
    }
  floats.emplace_back(std::string(p), value);
}
Color Material::getColor(std::string_view p, Color fallback) const {
  for (auto& [k, v] : colors)
    if (k == p) return v;
  return fallback;
}
// As with setFloat, a name keeps one entry: setting it again changes the stored colour.
void Material::setColor(std::string_view p, Color value) {
  for (auto& [k, v] : colors)
    if (k == p) {
      v = value;
      return;
    }
  colors.emplace_back(std::string(p), value);
}

// --------------------------------------------------------------------- Scene

Scene::Scene() {
  static std::uint64_t scenes = 0;
  // Scenes are numbered from 1 in the order they are made, so two scenes in one process have
  // different serials.
  serial_ = ++scenes;
  // Lists as long as a panel's whole subtree switched on at once (the main
  // scene's have up to a few hundred objects and components). The lists
  // swapped with the lent ones have the same room, so that no list short of
  // it ever goes round.
  objectLists_.prime(4, 512);
  componentLists_.prime(4, 512);
  idLists_.prime(4, 512);
  pendingStart_.reserve(512);
  destroyQueue_.reserve(512);
  destroyComponentQueue_.reserve(512);
}

Scene::~Scene() {
  // Delete children before parents; no hooks run at teardown.
  onObjectDeleted = nullptr;
  // These lists hold plain pointers to components, so they are emptied before the components are
  // deleted.
  live_.clear();
  frameHooks_.clear();
  afterUpdateHooks_.clear();
  pendingStart_.clear();
  // The components of all objects go before the first object is deleted, so a component's
  // destructor never meets a deleted GameObject.
  for (auto& o : objects_) o->components_.clear();
  objects_.clear();
  materials_.clear();
}

// The scene owns the object; the parent's child list only points to it. The reference stays good
// while objects_ grows, because the list holds unique_ptrs.
GameObject& Scene::createObject(std::string name, GameObject* parent) {
  noteStructureChange();
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& g = *objects_.back();
  if (parent) {
    g.parent_ = parent;
    parent->children_.push_back(&g);
    // Inherited, so that an object added below a template is held back from hooks as well.
    g.template_ = parent->template_;
  }
  return g;
}

// Puts the component on the live list and, when its object is active, runs onCreate at once and
// queues onFirstFrame. Under an inactive object both wait until createHooksFor reaches it.
void Scene::registerComponent(Component& c) {
  addLive(c);
  if (c.gameObject().activeInHierarchy()) {
    // Set before the hook runs: if onCreate switches objects on and off, createHooksFor sees the
    // flag and does not call it a second time.
    c.created_ = true;
    c.onCreate();
    pendingStart_.push_back(&c);
  }
}

void Scene::createHooksFor(GameObject& object) {
  if (object.template_) return;
  // Depth first, components in order: the creation hooks of a subtree that
  // just became active.
  Borrowed<GameObject*> orderList(objectLists_);
  Borrowed<GameObject*> stackList(objectLists_);
  std::vector<GameObject*>& order = orderList.list;
  std::vector<GameObject*>& stack = stackList.list;
  stack.push_back(&object);
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    // Leaves out the whole subtree, since the children are pushed only further down.
    if (!g->activeSelf_) continue;
    order.push_back(g);
    // Pushed in reverse because the stack gives back the last one first: children A, B go on as B,
    // A, so A and its subtree come before B.
    for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(*it);
  }
  for (GameObject* g : order)
    for (std::size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      // The flag may have been set since the order was collected: an earlier hook can add a
      // component to one of these objects, and registerComponent then runs its onCreate at once.
      if (c->created_ || c->destroyRequested()) continue;
      c->created_ = true;
      c->onCreate();
      pendingStart_.push_back(c);
    }
}

// Called after the effective state has flipped, so activeInHierarchy already tells the new one.
// Templates are left out because they run no hooks or routines.
void Scene::notifyActiveChanged(GameObject& object) {
  if (object.template_) return;
  if (object.activeInHierarchy()) {
    createHooksFor(object);
  } else {
    // Routines stop on every component of the subtree.
    Borrowed<GameObject*> stackList(objectLists_);
    std::vector<GameObject*>& stack = stackList.list;
    stack.push_back(&object);
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      scheduler().stopForObject(g->objectId());
      // Children are followed whatever their own flag, so the subtree is covered in full.
      for (GameObject* c : g->children_) stack.push_back(c);
    }
  }
}

void Scene::runCreateHooks() {}

void Scene::runFirstFrameHooks() {
  // Components created during these hooks wait for the next frame.
  Borrowed<Component*> batchList(componentLists_);
  Borrowed<Component*> laterList(componentLists_);
  std::vector<Component*>& batch = batchList.list;
  std::vector<Component*>& later = laterList.list;
  // The swap leaves pendingStart_ empty for components created by the hooks, so the loop below
  // never runs over a list that is growing.
  batch.swap(pendingStart_);
  for (Component* c : batch) {
    if (c->destroyRequested() || c->started_) continue;
    if (!c->gameObject().activeInHierarchy()) {
      // Its object was switched off before its first frame; it stays queued until a call finds the
      // object active.
      later.push_back(c);
      continue;
    }
    c->started_ = true;
    c->onFirstFrame();
  }
  // The waiting ones go in front to keep their age order. If A and B are queued, B is inactive and
  // A's hook creates C, the queue ends as B, C.
  pendingStart_.insert(pendingStart_.begin(), later.begin(), later.end());
}

template <class Call>
void Scene::runHooks(std::vector<Component*>& list, bool Component::*has, Call call) {
  // Index loop: components added during the loop are not started yet and
  // skip. The list closes up behind the loop over the ones found to have no
  // such hook (or gone); only additions can happen during the calls.
  std::size_t kept = 0;
  // For a list A, B, C where B has no hook, A stays at 0, C moves to 1 and the list is cut to 2.
  // kept never passes i, so no entry is overwritten before it is read.
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c || !(c->*has)) continue;
    // Kept before the checks below: a component that is disabled, inactive or not started misses
    // this call but stays on the list for later frames.
    list[kept++] = c;
    if (!c->started_ || !c->enabled_ || c->destroyRequested()) continue;
    if (!c->gameObject_->activeInHierarchy()) continue;
    call(*c);
    if (!(c->*has)) --kept;  // it has none after all: the default ran
  }
  list.resize(kept);
}

void Scene::runFrameHooks() {
  runHooks(frameHooks_, &Component::hasFrameHook_, [](Component& c) { c.onFrame(); });
}

void Scene::runAfterUpdateHooks() {
  runHooks(afterUpdateHooks_, &Component::hasAfterUpdateHook_, [](Component& c) { c.onAfterUpdate(); });
}

// Visits components whose onCreate has been called, including disabled ones and those on inactive
// objects. The index loop lets fn add components, and null entries are ones flushDestroyed has
// taken out.
void Scene::forEachLiveComponent(const std::function<void(Component&)>& fn) {
  for (std::size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (!c || !c->created_ || c->destroyRequested()) continue;
    fn(*c);
  }
}

// Only marks and queues the object; hooks and deletion wait for flushDestroyed, so pointers to it
// stay usable until then. The flag makes a second request do nothing. Children are not marked
// here; they go when destroyNow walks the subtree.
void Scene::destroy(GameObject& object) {
  if (object.destroyRequested_) return;
  object.destroyRequested_ = true;
  noteStructureChange();
  noteMakeUpChange(object);
  destroyQueue_.push_back(&object);
}

// The component stays attached until flushDestroyed, but the hook loops skip it from now on
// because of the flag.
void Scene::destroy(Component& component) {
  if (component.destroyRequested_) return;
  component.destroyRequested_ = true;
  noteStructureChange();
  if (component.gameObject_) noteMakeUpChange(*component.gameObject_);
  destroyComponentQueue_.push_back(&component);
}

// Tells the watchers on the object and on everything below it, since a change of parent or active
// state also affects the descendants.
void Scene::noteMakeUpChange(const GameObject& object) {
  // Most changes are to objects with nothing below them that watches; a
  // walk of the subtree finds the rest.
  if (object.watchers_) object.tellWatchers(true);
  if (object.children_.empty()) return;
  Borrowed<GameObject*> stackList(objectLists_);
  std::vector<GameObject*>& stack = stackList.list;
  for (GameObject* c : object.children_) stack.push_back(c);
  while (!stack.empty()) {
    const GameObject* g = stack.back();
    stack.pop_back();
    if (g->watchers_) g->tellWatchers(true);
    for (GameObject* c : g->children_) stack.push_back(c);
  }
}

// clearScene reads persistent_ on roots only, so a child is detached first or it would go with its
// parent. Its world pose is kept.
void Scene::markPersistent(GameObject& object) {
  if (object.parent_) object.setParent(nullptr, true);
  object.persistent_ = true;
  noteStructureChange();
}

// Runs the destroy hooks of a subtree and unlinks it, but frees no object: that is left to reap.
// Each nested call takes its object off the parent's child list, which is what ends the loop
// below.
void Scene::destroyNow(GameObject& object) {
  noteStructureChange();
  // Children first, so hooks see a whole parent.
  while (!object.children_.empty()) destroyNow(*object.children_.back());
  for (auto it = object.components_.rbegin(); it != object.components_.rend(); ++it) {
    Component* c = it->get();
    c->destroyRequested_ = true;
    // Paired with onCreate: a component whose object was never active, or that belongs to a
    // template, gets no onDestroy.
    if (c->created_) c->onDestroy();
    scheduler().forget(*c);
  }
  // Told after the hooks of this object have run, components first, while the memory of all of
  // them is still there.
  if (onObjectDeleted) {
    for (auto& c : object.components_) onObjectDeleted(*c);
    onObjectDeleted(object);
  }
  for (auto& c : object.components_) c->detached_ = true;
  // The queue holds plain pointers, so this object's components have to leave it before reap
  // deletes them.
  if (!pendingStart_.empty()) std::erase_if(pendingStart_, [&](Component* c) { return &c->gameObject() == &object; });
  if (object.parent_) {
    // Subtrees go children last first: the last child is the usual case.
    GameObject::ChildList& siblings = object.parent_->children_;
    if (!siblings.empty() && siblings.back() == &object) siblings.pop_back();
    else std::erase(siblings, &object);
  }
  // Cleared before the pose is forgotten, so that a later read of this object's pose uses its own
  // local values and not the old parent.
  object.parent_ = nullptr;
  if (object.worldValid_) object.forgetWorld();
  object.dead_ = true;
  dirtyLive_ = true;
}

// Deletes the objects destroyNow marked dead and closes the gaps flushDestroyed left in the
// component lists.
void Scene::reap() {
  noteStructureChange();
  // The live list lets go first: it must never hold a deleted component.
  const auto gone = [](Component* c) { return c == nullptr || c->detached_; };
  std::erase_if(live_, gone);
  std::erase_if(frameHooks_, gone);
  std::erase_if(afterUpdateHooks_, gone);
  // Has to come last: the test above reads detached_ from the components, and this line deletes
  // them with their objects.
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->dead_; });
}

void Scene::flushDestroyed() {
  // Destroy hooks may destroy more; loop until the queues stay empty.
  while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
    Borrowed<Component*> compList(componentLists_);
    std::vector<Component*>& comps = compList.list;
    // The swap empties the queue, so a component destroyed by a hook in this batch lands in the
    // next round of the outer loop.
    comps.swap(destroyComponentQueue_);
    for (Component* c : comps) {
      GameObject& g = c->gameObject();
      // destroyNow will run its onDestroy; doing so here too would call the hook twice.
      if (g.destroyRequested_) continue;  // goes with its object
      if (c->created_) c->onDestroy();
      scheduler().forget(*c);
      if (onObjectDeleted) onObjectDeleted(*c);
      // Overwritten with null instead of erased, so the other entries keep their places; reap
      // removes the nulls.
      for (auto* list : {&live_, &frameHooks_, &afterUpdateHooks_})
        std::replace(list->begin(), list->end(), c, static_cast<Component*>(nullptr));
      std::erase(pendingStart_, c);
      // This deletes the component, so all uses of c have to come before it.
      std::erase_if(g.components_, [&](auto& p) { return p.get() == c; });
      dirtyLive_ = true;
    }
    Borrowed<GameObject*> objList(objectLists_);
    std::vector<GameObject*>& objs = objList.list;
    objs.swap(destroyQueue_);
    // Only roots of destroyed subtrees: a destroyed child of a destroyed parent goes with it.
    Borrowed<ObjectId> idList(idLists_);
    std::vector<ObjectId>& ids = idList.list;
    for (GameObject* g : objs) ids.push_back(g->objectId());
    for (ObjectId id : ids) {
      auto* g = static_cast<GameObject*>(resolveObject(id));
      if (g) destroyNow(*g);
    }
  }
  if (dirtyLive_) {
    // Runs after the queues are empty, so destroy hooks can still reach the objects torn down in
    // this flush.
    reap();
    dirtyLive_ = false;
  }
}

// Removes the scene's roots with their subtrees, then its materials, ids, skybox and settings.
// keepPersistent spares persistent roots for the next load; keepFile spares the template roots and
// the prototype, from which reload builds again.
void Scene::clearScene(bool keepPersistent, bool keepFile) {
  // Collected first, because destroy hooks may create objects and objects_ must not grow under the
  // loop.
  std::vector<GameObject*> rootsToGo;
  for (auto& o : objects_)
    if (!o->parent_ && !o->dead_ && !(keepPersistent && o->persistent_) && !(keepFile && o->template_))
      rootsToGo.push_back(o.get());
  std::vector<ObjectId> ids;
  ids.reserve(rootsToGo.size());
  for (GameObject* g : rootsToGo) ids.push_back(g->objectId());
  for (ObjectId id : ids)
    if (auto* g = static_cast<GameObject*>(resolveObject(id))) destroyNow(*g);
  // Destroy hooks may have queued more.
  flushDestroyed();
  reap();
  if (onObjectDeleted)
    for (auto& m : materials_) onObjectDeleted(*m);
  // Materials go after the objects, so the destroy hooks above could still use them.
  materials_.clear();
  ids_.clear();
  skybox_ = nullptr;
  settings_ = {};
  if (!keepFile) dropPrototype();
}

// Frees the prototype's own materials and forgets its roots. The root objects belong to objects_,
// and clearScene takes them away there.
void Scene::dropPrototype() {
  if (onObjectDeleted)
    for (auto& m : prototype_.materials) onObjectDeleted(*m);
  prototype_ = Prototype{};
}

// With text given, the file is not read and path serves only as its name. A file that cannot be
// read throws SceneError before anything of the current scene has changed.
void Scene::loadFile(const std::string& path, std::optional<std::string> text) {
  std::string why;
  if (!text) text = readInputFile(path, &why);
  if (!text) throw SceneError("scene file " + why);
  sourcePath_ = path;
  loadOwnText(std::move(*text), path);
}

void Scene::loadText(const std::string& text, const std::string& origin) { loadOwnText(text, origin); }

void Scene::loadOwnText(std::string text, const std::string& origin) {
  // The text is kept (a reload before the first build reads it again) and
  // read from where it is kept: one copy of a large file.
  sourceText_ = std::move(text);
  if (sourcePath_ != origin) sourcePath_ = origin;
  reloadRequested_ = false;
  noteStructureChange();
  // Persistent roots survive a load, but the old file's templates and prototype go, since the new
  // text brings its own.
  clearScene(true);
  ++loadCount_;
  FileBuilder build(*this);
  readSceneFile(build, sourceText_, origin);
}

// Makes room for factor times the present content: 100 live components and factor 3 give room for
// 300. The two frame lists and the start queue are sized from live_, not from their own length,
// which may be shorter.
void Scene::reserveGrowth(std::size_t factor) {
  objects_.reserve(objects_.size() * factor);
  roots_.reserve(objects_.capacity());
  live_.reserve(live_.size() * factor);
  frameHooks_.reserve(live_.size() * factor);
  afterUpdateHooks_.reserve(live_.size() * factor);
  pendingStart_.reserve(live_.size() * factor);
  materials_.reserve(materials_.size() * factor);
  reserveObjects(liveObjectCount() * factor);
}

// Builds the scene again. With a prototype ready the text is not parsed: the live objects go, the
// templates stay and new copies are made. Without one the kept text is read again.
void Scene::reload() {
  if (!prototype_.ready) {
    // Copies, because loadOwnText writes to both members while its origin argument is still in
    // use.
    std::string text = sourceText_;
    std::string origin = sourcePath_;
    loadText(text, origin);
    return;
  }
  reloadRequested_ = false;
  noteStructureChange();
  clearScene(true, true);
  ++loadCount_;
  buildFromPrototype();
}

// Lists live roots, persistent ones first and each group in the order of objects_. rootIndex,
// rootAt and findFirst repeat this order and these conditions, so a change here has to be made
// there too.
std::vector<GameObject*> Scene::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->parent_ && !o->template_ && !o->dead_ && o->persistent_) out.push_back(o.get());
  for (auto& o : objects_)
    if (!o->parent_ && !o->template_ && !o->dead_ && !o->persistent_) out.push_back(o.get());
  return out;
}

// Counts without building a list: pass 0 takes the persistent roots, pass 1 the others. With
// objects_ holding A, persistent P and B, the indices are P 0, A 1, B 2. An object that is not a
// live root gives -1.
std::ptrdiff_t Scene::rootIndex(const GameObject& root) const {
  std::ptrdiff_t n = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& o : objects_) {
      if (o->parent_ || o->template_ || o->dead_ || o->persistent_ != (pass == 0)) continue;
      if (o.get() == &root) return n;
      ++n;
    }
  return -1;
}

// The reverse of rootIndex; an index past the last root gives nullptr.
GameObject* Scene::rootAt(std::size_t index) const {
  std::size_t n = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& o : objects_) {
      if (o->parent_ || o->template_ || o->dead_ || o->persistent_ != (pass == 0)) continue;
      if (n++ == index) return o.get();
    }
  return nullptr;
}

// Depth first, parents before children, in child order. Without includeInactive an inactive object
// hides its whole subtree.
std::vector<GameObject*> Scene::allObjects(bool includeInactive) const {
  std::vector<GameObject*> out;
  std::vector<GameObject*> stack;
  auto r = roots();
  for (auto it = r.rbegin(); it != r.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (!includeInactive && !g->activeSelf_) continue;
    out.push_back(g);
    for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

namespace {
// Returns the first match in depth-first order. An object that is inactive or due for destruction
// is passed over with everything below it.
GameObject* firstActiveIn(GameObject* g, const std::function<bool(const GameObject&)>& match) {
  if (!g->activeSelf() || g->destroyRequested()) return nullptr;
  if (match(*g)) return g;
  for (GameObject* c : g->children())
    if (GameObject* hit = firstActiveIn(c, match)) return hit;
  return nullptr;
}
}  // namespace

// The root list is made again when the structure count or the number of objects differs. The size
// is compared too, because the copy builders add to objects_ without noting a change for each
// object.
GameObject* Scene::findFirst(const std::function<bool(const GameObject&)>& match) const {
  // Roots in the order roots() gives them: persistent ones first. The list
  // is made again only after the structure changed (room for it is made
  // with the objects', so that a frame makes no room for it).
  if (rootsAt_ != structure_ || rootsOf_ != objects_.size()) {
    if (roots_.capacity() < objects_.size()) roots_.reserve(objects_.capacity());
    roots_.clear();
    for (int pass = 0; pass < 2; ++pass)
      for (const auto& o : objects_)
        if (!o->parent_ && !o->template_ && !o->dead_ && o->persistent_ == (pass == 0)) roots_.push_back(o.get());
    rootsAt_ = structure_;
    rootsOf_ = objects_.size();
  }
  for (std::size_t i = 0; i < roots_.size(); ++i)  // by index: a match may look things up itself
    if (GameObject* hit = firstActiveIn(roots_[i], match)) return hit;
  return nullptr;
}

// Answers a repeated lookup from a small table as long as the structure has not changed since.
// Misses are remembered as well: they hold an empty id, which resolves to nullptr. A key too long
// for the entry's buffer is searched for on each call.
GameObject* Scene::rememberedFind(std::string_view key, bool byTag) const {
  for (const Remembered& r : remembered_)
    if (r.structure == structure_ && r.byTag == byTag && std::string_view(r.key, r.length) == key)
      return static_cast<GameObject*>(resolveObject(r.id));
  GameObject* found = byTag ? findFirst([&](const GameObject& g) { return g.tag() == key; })
                            : findFirst([&](const GameObject& g) { return g.name() == key; });
  if (key.size() <= sizeof(Remembered::key)) {
    // Entries are filled in turn, so once the table is full the oldest one is overwritten.
    Remembered& r = remembered_[rememberNext_++ % std::size(remembered_)];
    r.structure = structure_;
    r.byTag = byTag;
    r.length = static_cast<std::uint8_t>(key.size());
    std::copy(key.begin(), key.end(), r.key);
    r.id = found ? found->objectId() : ObjectId{};
  }
  return found;
}

GameObject* Scene::find(std::string_view name) const { return rememberedFind(name, false); }

// Tries each root that carries the first name, so with two roots "A" of which only the second has
// a child "B", "A/B" is still found. Unlike find, it also returns inactive objects. With
// includeTemplates the roots come in plain objects_ order, templates among them.
GameObject* Scene::findByPath(std::string_view path, bool includeTemplates) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::vector<GameObject*> candidates;
  if (includeTemplates) {
    for (auto& o : objects_)
      if (!o->parent_ && !o->dead_) candidates.push_back(o.get());
  } else {
    candidates = roots();
  }
  for (GameObject* r : candidates) {
    if (r->name_ != head) continue;
    if (slash == std::string_view::npos) return r;
    if (GameObject* g = r->findChild(path.substr(slash + 1))) return g;
  }
  return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const { return rememberedFind(tag, true); }

// Searches afresh on each call, and only through active objects not yet marked for destruction.
std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (GameObject* g : allObjects(false))
    if (g->tag_ == tag && !g->destroyRequested()) out.push_back(g);
  return out;
}

Object* Scene::findById(std::string_view id) const {
  for (auto& [k, v] : ids_)
    if (k == id) return resolveObject(v);
  return nullptr;
}

// Names need not be unique: two clones of one material share a name, and the earliest made is
// returned.
Material* Scene::material(std::string_view name) const {
  for (auto& m : materials_)
    if (m->name == name) return m.get();
  return nullptr;
}

// Adds a material without looking for one of the same name. The scene owns it until the next
// clearScene, and the reference stays good as the list grows.
Material& Scene::createMaterial(std::string_view name) {
  materials_.push_back(std::make_unique<Material>());
  materials_.back()->name = name;
  return *materials_.back();
}

// The copy has its own property lists, so setting a value on it leaves the original alone. Cloning
// a clone adds the suffix again.
Material& Scene::cloneMaterial(const Material& m) {
  PoolString name = m.name;
  name += " (Instance)";
  Material& c = createMaterial(name);
  c.shader = m.shader;
  c.color = m.color;
  c.texture = m.texture;
  c.floats = m.floats;
  c.colors = m.colors;
  return c;
}

// ------------------------------------------------------ copies and the prototype

namespace {

// Collects pointers to a component's fields in order, so that a second
// component of the same type can copy them one by one.
using FieldPtr =
    std::variant<bool*, std::int32_t*, std::int64_t*, float*, std::string*, PoolString*, Vec2*, Vec3*, Color*, Curve*,
                 std::vector<float>*, std::vector<std::string>*, std::vector<Vec3>*, ObjectId*, IdList*>;

// Holds addresses inside the visited component, so the list is good only while that component
// exists. A reference field is reduced to its id; how to pick or check a target is not needed for
// a copy.
class FieldCollector final : public FieldVisitor {
 public:
  std::vector<FieldPtr> ptrs;
  void visit(const char*, bool& v) override { ptrs.push_back(&v); }
  void visit(const char*, std::int32_t& v) override { ptrs.push_back(&v); }
  void visit(const char*, std::int64_t& v) override { ptrs.push_back(&v); }
  void visit(const char*, float& v) override { ptrs.push_back(&v); }
  void visit(const char*, std::string& v) override { ptrs.push_back(&v); }
  void visit(const char*, PoolString& v) override { ptrs.push_back(&v); }
  void visit(const char*, Vec2& v) override { ptrs.push_back(&v); }
  void visit(const char*, Vec3& v) override { ptrs.push_back(&v); }
  void visit(const char*, Color& v) override { ptrs.push_back(&v); }
  void visit(const char*, Curve& v) override { ptrs.push_back(&v); }
  void visit(const char*, std::vector<float>& v) override { ptrs.push_back(&v); }
  void visit(const char*, std::vector<std::string>& v) override { ptrs.push_back(&v); }
  void visit(const char*, std::vector<Vec3>& v) override { ptrs.push_back(&v); }
  void visit(const char*, RefField r) override { ptrs.push_back(r.id); }
  void visit(const char*, RefListField r) override { ptrs.push_back(r.ids); }
};

// From an original's id to its copy's: filled while copying, sorted once
// when first read (one flat list instead of a node per entry).
struct IdMap {
  // Emptied here; its room is the caller's.
  explicit IdMap(std::vector<std::pair<std::uint64_t, ObjectId>>& list) : pairs(list) { pairs.clear(); }
  // A reference, so that the room gathered for one copy stays with the caller for the next.
  std::vector<std::pair<std::uint64_t, ObjectId>>& pairs;
  mutable bool sorted = true;
  void reserve(std::size_t n) { pairs.reserve(n); }
  void add(std::uint64_t key, ObjectId id) {
    pairs.push_back({key, id});
    // Adding after a lookup is allowed: the next remap sorts again.
    sorted = false;
  }
};

// Gives the copy's id for an original's, and any id not in the map unchanged. When A is copied
// with its child B, a reference to B becomes the new B, while one to an outside object C still
// names C. An empty id stays empty.
ObjectId remap(const IdMap& map, ObjectId id) {
  if (!map.sorted) {
    std::sort(map.pairs.begin(), map.pairs.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    map.sorted = true;
  }
  const std::uint64_t key = id.key();
  auto it = std::lower_bound(map.pairs.begin(), map.pairs.end(), key,
                             [](const std::pair<std::uint64_t, ObjectId>& x, std::uint64_t k) { return x.first < k; });
  return it == map.pairs.end() || it->first != key ? id : it->second;
}

// Copies field by field, relying on both components listing the same fields in the same order. The
// map must be complete by now, or references into the copied part would keep naming the originals.
// The collectors are shared, so a fields() override must not start a copy.
void copyFields(Component& from, Component& to, const IdMap& map) {
  // Kept between copies: a clone of many components collects into the same lists.
  static FieldCollector src, dst;
  src.ptrs.clear();
  dst.ptrs.clear();
  from.fields(src);
  to.fields(dst);
  for (std::size_t i = 0; i < src.ptrs.size() && i < dst.ptrs.size(); ++i) {
    std::visit(
        [&](auto* s) {
          using P = decltype(s);
          auto* d = std::get_if<P>(&dst.ptrs[i]);
          // The two lists hold different types at this place, so the target keeps its value.
          if (!d) return;
          if constexpr (std::is_same_v<P, ObjectId*>) {
            **d = remap(map, *s);
          } else if constexpr (std::is_same_v<P, IdList*>) {
            (*d)->clear();
            (*d)->reserve(s->size());
            // Remapped one by one, so a list may mix targets inside and outside the copied part.
            for (ObjectId id : *s) (*d)->push_back(remap(map, id));
          } else {
            **d = *s;
          }
        },
        src.ptrs[i]);
  }
}

}  // namespace

// ------------------------------------------------------------------ cloning

template <class Map>
void Scene::mirrorComponents(const GameObject& src, GameObject& dst, Map& map) {
  // Creates the matching components but leaves their fields alone: a field may name a component
  // that is not made yet. The pairs put on clone_.components let copyFields run once the map is
  // complete.
  for (auto& c : src.components_) {
    std::unique_ptr<Component> n = ComponentTypes::create(c->typeName());
    if (!n) continue;  // unregistered types are not copied
    n->enabled_ = c->enabled_;
    n->gameObject_ = &dst;
    map.add(c->objectId().key(), n->objectId());
    clone_.components.push_back({c.get(), n.get()});
    // Attached directly and not through addComponentPtr, which could register the component and
    // run its onCreate before its fields are filled.
    dst.components_.push_back(std::move(n));
  }
}

// Places the copy at the original's world position and rotation, whatever the new parent. The
// local scale is copied as it is, so a scaled parent changes the size.
GameObject& Scene::instantiate(const GameObject& original, GameObject* parent) {
  return instantiate(original, parent, original.position(), original.rotation());
}

GameObject& Scene::instantiate(const GameObject& original, GameObject* parent, Vec3 position, Quat rotation) {
  // The clone's colliders and contacts take pool blocks at the next physics
  // step, a frame that should take no memory: make room now if the load's
  // is nearly used up.
  reservePoolHeadroom(1);
  ++instantiateCount_;
  noteStructureChange();
  // 1. Mirror the subtree's objects, not yet live.
  CloneScratch& work = clone_;
  IdMap map(work.ids);
  work.objects.clear();
  work.components.clear();
  // Built without a parent, so the unfinished copy hangs nowhere in the live tree until step 3.
  GameObject& root = cloneSubtree(original, nullptr);
  for (auto& [src, dst] : work.objects) map.add(src->objectId().key(), dst->objectId());
  // 2. Components, created by type, then their fields copied with the
  // references into the subtree remapped.
  auto& comps = work.components;
  for (auto& [src, dst] : work.objects) mirrorComponents(*src, *dst, map);
  for (auto& [s, d] : comps) copyFields(*s, *d, map);
  // 3. Place it, make it live, run creation hooks.
  for (auto& [src, dst] : work.objects) dst->template_ = false;
  if (parent) {
    root.parent_ = parent;
    if (root.worldValid_) root.forgetWorld();
    parent->children_.push_back(&root);
  }
  // Comes after the link to the parent, since the setters turn the world pose into a local one
  // through parent_.
  root.setPosition(position);
  root.setRotation(rotation);
  // All components go live before the first creation hook, so a hook already finds its siblings
  // registered.
  for (auto& [s, d] : comps) addLive(*d);
  noteStructureChange();
  // The creation hooks may clone in turn: the scratch lists are done with.
  createHooksFor(root);
  return root;
}

// Copies objects without their components, parents before children and siblings in order,
// recording each pair on clone_.objects. Unlike buildFromPrototype it does not carry persistent_
// over.
GameObject& Scene::cloneSubtree(const GameObject& src, GameObject* dstParent) {
  objects_.push_back(std::make_unique<GameObject>(*this, src.name_));
  GameObject& g = *objects_.back();
  g.tag_ = src.tag_;
  g.activeSelf_ = src.activeSelf_;
  g.localPosition_ = src.localPosition_;
  g.localRotation_ = src.localRotation_;
  g.localScale_ = src.localScale_;
  g.template_ = true;  // keeps hooks off until the copy is complete
  if (dstParent) {
    g.parent_ = dstParent;
    dstParent->children_.push_back(&g);
  }
  clone_.objects.push_back({&src, &g});
  for (GameObject* c : src.children_) cloneSubtree(*c, &g);
  return g;
}

// ------------------------------------------------------------- file builder

GameObject& Scene::FileBuilder::addObject(std::string name, GameObject* parent) {
  GameObject& g = scene_.createObject(std::move(name), parent);
  // Keeps hooks from running for a half-read file. These objects become the prototype or stay
  // templates, and only their copies go live.
  g.template_ = true;  // held back until finish()
  return g;
}

void Scene::FileBuilder::setTag(GameObject& g, std::string tag) { g.tag_ = std::move(tag); }

// Written directly: GameObject::setActive would notify the scene, which must not happen while the
// file is being read.
void Scene::FileBuilder::setActiveSelf(GameObject& g, bool active) { g.activeSelf_ = active; }

void Scene::FileBuilder::setLocalPose(GameObject& g, Vec3 position, Quat rotation, Vec3 scale) {
  g.localPosition_ = position;
  g.localRotation_ = rotation;
  g.localScale_ = scale;
}

void Scene::FileBuilder::setPersistent(GameObject& g, bool persistent) { g.persistent_ = persistent; }

// Attaches the component without registering it, so it never joins the live list itself. It should
// come from ComponentTypes::create: typeName_ is not filled in here, and mirrorComponents copies
// by that name.
Component& Scene::FileBuilder::addComponent(GameObject& g, std::unique_ptr<Component> c, bool enabled) {
  c->enabled_ = enabled;
  c->gameObject_ = &g;
  Component& ref = *c;
  g.components_.push_back(std::move(c));
  return ref;
}

// Returns false when the id already names a live object, which then keeps it.
bool Scene::FileBuilder::addId(const std::string& id, const Object& o) {
  for (auto& [k, v] : scene_.ids_)
    if (k == id && resolveObject(v)) return false;
  scene_.ids_.push_back({id, o.objectId()});
  return true;
}

// Ends the reading: the given roots become the prototype, and the scene that runs is a first copy
// of it. Template objects outside these roots stay as originals for instantiate.
void Scene::FileBuilder::finish(std::vector<GameObject*> roots) {
  scene_.adoptPrototype(std::move(roots));
  scene_.buildFromPrototype();
}

// ------------------------------------------------------------------ prototype

void Scene::adoptPrototype(std::vector<GameObject*> roots) {
  // Moves the materials into the prototype and copies the settings, skybox and ids as they stand
  // after reading. The objects stay in objects_, still marked as templates.
  Prototype& p = prototype_;
  p.roots = std::move(roots);
  p.materials = std::move(materials_);
  materials_.clear();
  p.settings = settings_;
  p.skybox = skybox_.rawId();
  p.ids = ids_;
  p.templateRefs.clear();
  // Everything of the prototype, so that the templates' references into it
  // can be found.
  std::unordered_map<std::uint64_t, bool> mine;
  for (auto& m : p.materials) mine[m->objectId().key()] = true;
  // Counted so that buildFromPrototype can reserve its lists at full size.
  p.objects = p.components = 0;
  std::vector<const GameObject*> stack(p.roots.begin(), p.roots.end());
  while (!stack.empty()) {
    const GameObject* g = stack.back();
    stack.pop_back();
    mine[g->objectId().key()] = true;
    ++p.objects;
    for (auto& c : g->components_) {
      mine[c->objectId().key()] = true;
      ++p.components;
    }
    for (GameObject* c : g->children_) stack.push_back(c);
  }
  for (auto& o : objects_) {
    // Looks only at templates outside the prototype. References within the prototype are remapped
    // when its components are copied, but these templates are not rebuilt, so their fields have to
    // be changed in place.
    if (!o->template_ || o->dead_ || mine.count(o->objectId().key())) continue;
    for (auto& c : o->components_) {
      FieldCollector refs;
      c->fields(refs);
      for (FieldPtr& f : refs.ptrs) {
        if (auto** id = std::get_if<ObjectId*>(&f)) {
          // Stores the field's address together with the prototype id it held. A build overwrites
          // the field with a live copy's id, so the next reload needs the stored one to remap
          // from.
          if (mine.count((*id)->key())) p.templateRefs.push_back({*id, **id});
        } else if (auto** list = std::get_if<IdList*>(&f)) {
          for (ObjectId& x : **list)
            if (mine.count(x.key())) p.templateRefs.push_back({&x, x});
        }
      }
    }
  }
  // From here on reload copies the prototype instead of reading the text.
  p.ready = true;
}

// Makes the live scene as a copy of the prototype, at the first load and at each reload from it.
// The order of the steps matters: all copies must be in the map before a reference is remapped,
// and all references must be set before a hook runs.
void Scene::buildFromPrototype() {
  const Prototype& p = prototype_;
  CloneScratch& work = clone_;
  IdMap map(work.ids);
  // One entry for each original: 2 materials, 10 objects and 15 components need 27.
  map.reserve(p.materials.size() + p.objects + p.components);
  // 1. Materials and settings, fresh from the file's values.
  for (const auto& m : p.materials) {
    Material& c = createMaterial(m->name);
    c.shader = m->shader;
    c.color = m->color;
    c.texture = m->texture;
    c.floats = m->floats;
    c.colors = m->colors;
    map.add(m->objectId().key(), c.objectId());
  }
  settings_ = p.settings;
  // The kept id names the prototype's material; remapping it gives the copy just made. Without a
  // skybox the id is empty and resolves to null.
  skybox_ = static_cast<Material*>(resolveObject(remap(map, p.skybox)));
  // 2. The objects, roots in file order, each subtree depth first.
  auto& pairs = work.objects;
  pairs.clear();
  pairs.reserve(p.objects);
  auto& liveRoots = work.roots;
  liveRoots.clear();
  liveRoots.reserve(p.roots.size());
  auto& stack = work.stack;
  stack.clear();
  stack.reserve(p.objects);
  for (const GameObject* protoRoot : p.roots) {
    // An explicit stack replaces the recursion of cloneSubtree. It is empty again before the next
    // root, so subtrees do not mix.
    stack.push_back({protoRoot, nullptr});
    while (!stack.empty()) {
      auto [src, dstParent] = stack.back();
      stack.pop_back();
      objects_.push_back(std::make_unique<GameObject>(*this, src->name_));
      GameObject& g = *objects_.back();
      g.tag_ = src->tag_;
      g.activeSelf_ = src->activeSelf_;
      g.persistent_ = src->persistent_;
      g.localPosition_ = src->localPosition_;
      g.localRotation_ = src->localRotation_;
      g.localScale_ = src->localScale_;
      g.template_ = true;  // no hooks until everything is wired
      if (dstParent) {
        g.parent_ = dstParent;
        dstParent->children_.push_back(&g);
      } else {
        liveRoots.push_back(&g);
      }
      g.children_.reserve(src->children_.size());
      map.add(src->objectId().key(), g.objectId());
      pairs.push_back({src, &g});
      // Reversed so that the first child is popped first. That puts pairs in file order, and with
      // it the components and the order in which they go live.
      for (auto it = src->children_.rbegin(); it != src->children_.rend(); ++it) stack.push_back({*it, &g});
    }
  }
  // 3. Components by type, then their fields with references remapped.
  auto& comps = work.components;
  comps.clear();
  comps.reserve(p.components);
  for (auto& [src, dst] : pairs) {
    dst->components_.reserve(src->components_.size());
    mirrorComponents(*src, *dst, map);
  }
  // A second pass, because a component may refer to one that stands later in the file.
  for (auto& [s, d] : comps) copyFields(*s, *d, map);
  // 4. Ids and the templates' references now name the live copies.
  ids_.clear();
  ids_.reserve(p.ids.size());
  for (const auto& [name, id] : p.ids) ids_.push_back({name, remap(map, id)});
  // Maps from the prototype's id at each build. After a reload a template that named the first
  // live copy names the second; mapping from the field's present value would find nothing.
  for (const auto& [field, target] : p.templateRefs) *field = remap(map, target);
  // 5. Live: components registered in file order, then the creation hooks of
  // every active root.
  for (auto& [src, dst] : pairs) dst->template_ = false;
  // Registers the components of inactive objects too; their onCreate waits until the object is
  // switched on.
  for (auto& [s, d] : comps) addLive(*d);
  noteStructureChange();
  // A hook may call instantiate, which refills clone_'s ids, objects and components but not its
  // roots, so this loop's list stays whole.
  for (GameObject* r : liveRoots)
    if (r->activeSelf_) createHooksFor(*r);
}

}  // namespace sf
