/*
 * Turns a scene's JSON text into held-back objects, components, materials and settings through a
 * FileBuilder, and moves component fields between JSON and C++ through FieldVisitor. Loading runs
 * in a fixed order: parse, materials, templates, objects, settings, fields, then finish(), which
 * makes the live scene. Fields wait in a pending list that points into the parsed document,
 * because a reference may name an object that stands later in the file. A malformed part ends the
 * load with a SceneError that carries the origin and a JSON path or line. The field reader and
 * writer also serve callers outside a load through readFields and writeFields.
 */
#include "engine/core/scene_loader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/base/one_line.h"
#include "engine/core/ui.h"
#include "engine/models/model.h"

namespace sf {

using nlohmann::json;

namespace {

std::string lineOf(const std::string& text, std::size_t byte) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return std::to_string(line);
}

std::string keyPath(const std::string& base, const std::string& key) { return base + "/" + key; }

// A JSON number as a float; numbers beyond the float range (or not numbers)
// are refused, so that no conversion is ever undefined.
bool fitsFloat(const json& j) {
  // Tested first because get<double>() throws on a value that is not a number.
  if (!j.is_number()) return false;
  // The comparison is made in double, before any narrowing: 1e39 is a finite double but lies above
  // the largest float (about 3.4e38), so it is refused here.
  double d = j.get<double>();
  return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
}
// Call only after fitsFloat accepted the value: the narrowing cast is defined only inside the
// float range.
float asFloat(const json& j) { return static_cast<float>(j.get<double>()); }

// Builds the document like json::parse and keeps track of where in it the
// parser is, so that a number beyond the range of a double (1e400), which the
// parser refuses as out of range rather than as bad syntax, is reported with
// its JSON path.
class PathTrackingParser {
 public:
  // Every accepted event is handed on to `dom_`, which builds the tree in `out`; `out` must
  // outlive the parser. Errors stay in parse_error() below and are not passed to `dom_`.
  explicit PathTrackingParser(json& out) : dom_(out, false) {}

  // As in the other value handlers, value() counts the element before the DOM takes it. A number
  // the parser refuses arrives at parse_error() instead, so it is not counted and path() can still
  // name it as the next one.
  bool null() { return value() && dom_.null(); }
  bool boolean(bool v) { return value() && dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return value() && dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return value() && dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const std::string& s) { return value() && dom_.number_float(v, s); }
  bool string(std::string& v) { return value() && dom_.string(v); }
  bool binary(json::binary_t& v) { return value() && dom_.binary(v); }
  bool start_object(std::size_t n) {
    // The order matters: value() must count this object in the array around it before the new
    // level hides that array from levels_.back().
    if (!value() || !deeper()) return false;
    levels_.push_back({false, 0, {}});
    return dom_.start_object(n);
  }
  bool key(std::string& k) {
    // The key is kept until the next one replaces it, so path() can name the member while its
    // value is being read. Keys only come inside an object, so there is a level to write to.
    levels_.back().key = k;
    return dom_.key(k);
  }
  bool end_object() {
    // Dropping the level makes the surrounding container the innermost again; its count already
    // includes the object that ends here.
    levels_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) {
    if (!value() || !deeper()) return false;
    levels_.push_back({true, 0, {}});
    return dom_.start_array(n);
  }
  bool end_array() {
    levels_.pop_back();
    return dom_.end_array();
  }
  // Keeps copies of what the report needs, since the exception is only lent for the call.
  // Returning false ends the parse without a throw; the caller has to ask failed().
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    failed_ = true;
    position_ = position;
    // The library uses out_of_range for a number too large for a double and another exception type
    // for bad syntax; the two get different messages in loadDocument().
    outOfRange_ = dynamic_cast<const json::out_of_range*>(&e) != nullptr;
    token_ = token;
    message_ = e.what();
    return false;
  }

  // Objects and arrays nest at most this deep; the loader and the scene walk
  // the objects' children by recursion.
  static constexpr std::size_t kMaxDepth = 256;

  bool failed() const { return failed_; }
  bool tooDeep() const { return tooDeep_; }
  bool outOfRange() const { return outOfRange_; }
  std::size_t position() const { return position_; }
  const std::string& token() const { return token_; }
  const std::string& message() const { return message_; }
  // The JSON path of the value that the parser is about to take, "" for the
  // document: the arrays around it are at their current element, the
  // innermost one at its next.
  std::string path() const {
    // Arrays further out have already counted the element being read, so their index is count - 1;
    // the innermost has not counted the coming one, so its index is count. With two numbers of the
    // third object's "position" still to come, the levels are "objects", count 3, "position",
    // count 1, and the path is "/objects/2/position/1".
    std::string p;
    for (std::size_t i = 0; i < levels_.size(); ++i) {
      const Level& l = levels_[i];
      const std::size_t index = i + 1 == levels_.size() ? l.count : l.count - 1;
      p += "/" + (l.array ? std::to_string(index) : l.key);
    }
    return p;
  }

 private:
  struct Level {
    bool array;
    std::size_t count;  // elements of an array seen so far
    std::string key;    // the current key of an object
  };
  // A value begins: it takes the next index of the array it is in.
  bool value() {
    // The document's root value has no level around it, and members of an object are named by key,
    // so only arrays count.
    if (!levels_.empty() && levels_.back().array) ++levels_.back().count;
    return true;
  }
  bool deeper() {
    // levels_ holds the containers already open, so the 256th is still accepted and the 257th
    // refused.
    if (levels_.size() < kMaxDepth) return true;
    // failed_ is set here as well because a handler that returns false stops the parser without a
    // call to parse_error().
    failed_ = tooDeep_ = true;
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<json> dom_;
  std::vector<Level> levels_;
  bool failed_ = false;
  bool outOfRange_ = false;
  bool tooDeep_ = false;
  std::size_t position_ = 0;
  std::string token_, message_;
};

}  // namespace

// Text starting with "@" is looked up as an id and nothing else: a miss gives nullptr and is not
// tried as a path. An id can name an object, a component or a material; a path can only give a
// GameObject.
Object* resolveSceneReference(const Scene& scene, std::string_view text, bool includeTemplates) {
  if (text.empty()) return nullptr;
  if (text[0] == '@') return scene.findById(text.substr(1));
  // Paths may name scene objects and templates alike (while a file loads,
  // every object is still held back from the live scene).
  if (GameObject* g = scene.findByPath(text, includeTemplates)) return g;
  return nullptr;
}

// ---------------------------------------------------------------- JSON reader

class JsonFieldReader final : public FieldVisitor {
 public:
  // Holds `in` and `scene` by reference, so both must outlive the reader. `where` is the JSON path
  // put before each field's name in errors; it does not include the file's name, which the loader
  // adds.
  JsonFieldReader(const json& in, const Scene& scene, std::string where)
      : in_(in), scene_(scene), where_(std::move(where)) {}

  // As with every visit here, a field missing from the JSON is left alone and keeps the value the
  // component already has.
  void visit(const char* name, bool& v) override {
    get(name, [&](const json& j) { v = asBool(j, name); });
  }
  void visit(const char* name, std::int32_t& v) override {
    get(name, [&](const json& j) {
      // Accepts signed and unsigned JSON integers; 3.0 is stored as a floating-point number and is
      // refused.
      if (!j.is_number_integer()) bad(name, "expected an integer");
      // Checked before the signed read, which would wrap: 18446744073709551615 would turn into -1
      // and pass the range test below.
      if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX))
        bad(name, "integer out of 32-bit range");
      auto x = j.get<std::int64_t>();
      if (x < INT32_MIN || x > INT32_MAX) bad(name, "integer out of 32-bit range");
      v = static_cast<std::int32_t>(x);
    });
  }
  void visit(const char* name, std::int64_t& v) override {
    get(name, [&](const json& j) {
      if (!j.is_number_integer()) bad(name, "expected an integer");
      // Only an unsigned value can exceed the range; a signed one is stored as 64 bits already, so
      // no second test is needed.
      if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        bad(name, "integer out of 64-bit range");
      v = j.get<std::int64_t>();
    });
  }
  void visit(const char* name, float& v) override {
    get(name, [&](const json& j) { v = num(j, name); });
  }
  void visit(const char* name, std::string& v) override {
    get(name, [&](const json& j) {
      if (!j.is_string()) bad(name, "expected a text");
      v = j.get<std::string>();
    });
  }
  void visit(const char* name, PoolString& v) override {
    get(name, [&](const json& j) {
      if (!j.is_string()) bad(name, "expected a text");
      // Reads the text in place, so the only copy made is the one in the PoolString's own storage.
      v = j.get_ref<const std::string&>();
    });
  }
  void visit(const char* name, Vec2& v) override {
    get(name, [&](const json& j) {
      auto a = arr(j, name, 2);
      v = {a[0], a[1]};
    });
  }
  void visit(const char* name, Vec3& v) override {
    get(name, [&](const json& j) {
      auto a = arr(j, name, 3);
      v = {a[0], a[1], a[2]};
    });
  }
  void visit(const char* name, Color& v) override {
    get(name, [&](const json& j) { v = color(j, name); });
  }
  void visit(const char* name, Curve& v) override {
    get(name, [&](const json& j) {
      if (!j.is_array()) bad(name, "expected an array of [time, value] keys");
      // The file's keys replace the component's default keys rather than adding to them, and they
      // stay in file order; nothing is sorted here.
      v.keys.clear();
      for (auto& k : j) {
        auto a = arr(k, name, 2);
        v.keys.push_back({a[0], a[1]});
      }
    });
  }
  void visit(const char* name, std::vector<float>& v) override {
    get(name, [&](const json& j) {
      if (!j.is_array()) bad(name, "expected an array of numbers");
      v.clear();
      for (auto& x : j) v.push_back(num(x, name));
    });
  }
  void visit(const char* name, std::vector<std::string>& v) override {
    get(name, [&](const json& j) {
      if (!j.is_array()) bad(name, "expected an array of texts");
      v.clear();
      for (auto& x : j) {
        if (!x.is_string()) bad(name, "expected an array of texts");
        v.push_back(x.get<std::string>());
      }
    });
  }
  void visit(const char* name, std::vector<Vec3>& v) override {
    get(name, [&](const json& j) {
      if (!j.is_array()) bad(name, "expected an array of [x, y, z]");
      v.clear();
      for (auto& x : j) {
        auto a = arr(x, name, 3);
        v.push_back({a[0], a[1], a[2]});
      }
    });
  }
  // Stores the target's id, not a pointer. The target must exist by now, which is why the loader
  // reads fields only after all objects are built.
  void visit(const char* name, RefField ref) override {
    get(name, [&](const json& j) { *ref.id = resolve(j, name, ref.pick, ref.accepts); });
  }
  void visit(const char* name, RefListField refs) override {
    get(name, [&](const json& j) {
      if (!j.is_array()) bad(name, "expected an array of references");
      refs.ids->clear();
      // A null entry becomes an empty id and keeps its place, so the list has as many entries as
      // the JSON array.
      for (auto& x : j) refs.ids->push_back(resolve(x, name, refs.pick, refs.accepts));
    });
  }

  // Must run after the component's fields() has visited everything: whatever key no visit asked
  // for is taken as a misspelt or foreign one and refused.
  void checkAllUsed() const {
    for (auto it = in_.begin(); it != in_.end(); ++it)
      if (!used_.count(it.key())) throw SceneError(keyPath(where_, it.key()) + ": unknown field");
  }

 private:
  template <class F>
  void get(const char* name, F&& f) {
    auto it = in_.find(name);
    if (it == in_.end()) return;
    // Marked before the value is converted, and only when present, so used_ holds exactly the JSON
    // keys that matched a listed field.
    used_[name] = true;
    f(*it);
  }
  // Being noreturn lets the converters below end in bad() without a return value.
  [[noreturn]] void bad(const char* name, const std::string& what) const {
    throw SceneError(keyPath(where_, name) + ": " + what);
  }
  bool asBool(const json& j, const char* name) const {
    if (j.is_boolean()) return j.get<bool>();
    bad(name, "expected true or false");
  }
  float num(const json& j, const char* name) const {
    if (!j.is_number()) bad(name, "expected a number");
    if (!fitsFloat(j)) bad(name, "number out of range");
    return asFloat(j);
  }
  std::vector<float> arr(const json& j, const char* name, std::size_t n) const {
    // The length must match exactly: a Vec3 given two or four numbers is an error, not padded or
    // cut.
    if (!j.is_array() || j.size() != n) bad(name, "expected an array of " + std::to_string(n) + " numbers");
    std::vector<float> out;
    for (auto& x : j) out.push_back(num(x, name));
    return out;
  }
  Color color(const json& j, const char* name) const {
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
        // Reads two hex digits at `i` and scales 0-255 to 0-1. "#FF8000" gives 255/255 = 1,
        // 128/255 = about 0.502 and 0, with alpha 1 because the text has only seven characters.
        auto hex = [&](std::size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
        try {
          // stoi throws on a pair it cannot read; the empty handler then lets control fall through
          // to the common error below.
          return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        } catch (const std::exception&) {
        }
      }
      bad(name, "expected a colour \"#RRGGBB[AA]\" or [r, g, b, a]");
    }
    // The array form takes the numbers as they are, without clamping to 0-1; a missing fourth
    // number means alpha 1.
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) bad(name, "expected a colour [r, g, b, a]");
    std::vector<float> a;
    for (auto& x : j) a.push_back(num(x, name));
    return {a[0], a[1], a[2], a.size() == 4 ? a[3] : 1.0f};
  }
  // Finds the named object and settles which object the field really holds. A target the field
  // accepts is used directly; otherwise the component of the field's type is picked from the named
  // object, or from the object that owns the named component. So a reference to one component can
  // also reach its sibling of the right type. A null clears the field, and anything else that does
  // not fit is an error.
  ObjectId resolve(const json& j, const char* name, RefPicker pick, RefAccepts accepts) const {
    if (j.is_null()) return {};
    if (!j.is_string()) bad(name, "expected a reference \"@id\" or \"Path/To/Object\"");
    std::string text = j.get<std::string>();
    Object* o = resolveSceneReference(scene_, text, true);
    if (!o) bad(name, "no object \"" + text + "\"");
    if (accepts(o)) return o->objectId();
    if (auto* g = dynamic_cast<GameObject*>(o)) {
      if (Object* p = pick(*g)) return p->objectId();
    } else if (auto* c = dynamic_cast<Component*>(o)) {
      if (Object* p = pick(c->gameObject())) return p->objectId();
    }
    bad(name, "\"" + text + "\" has no component of the field's type");
  }

  const json& in_;
  const Scene& scene_;
  std::string where_;
  std::map<std::string, bool> used_;
};

void readFields(Component& c, const json& in, const Scene& scene, const std::string& where) {
  // The reader looks keys up by name, so it needs an object; an array or a number is refused
  // before any field is touched.
  if (!in.is_object()) throw SceneError(where + ": expected an object of fields");
  JsonFieldReader r(in, scene, where);
  // The component's own list drives the reading: fields are set in the order it visits them, and a
  // bad value throws with the earlier ones already set.
  c.fields(r);
  r.checkAllUsed();
}

// ---------------------------------------------------------------- JSON writer

namespace {

// Gives text for display: a path, "path#Type" for a component, or "material:name".
// resolveSceneReference has no branch for the last two forms, so they are not meant to be read
// back as references. An id whose object is gone gives an empty text.
std::string refText(ObjectId id) {
  Object* o = resolveObject(id);
  if (!o) return {};
  if (auto* g = dynamic_cast<GameObject*>(o)) return g->path();
  if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject().path() + "#" + c->typeName();
  if (auto* m = dynamic_cast<Material*>(o)) return "material:" + std::string(m->name);
  return {};
}

class JsonFieldWriter final : public FieldVisitor {
 public:
  // Visits take non-const references because the interface is shared with the reader; the writer
  // only reads through them.
  explicit JsonFieldWriter(json& out) : out_(out) {}
  void visit(const char* n, bool& v) override { out_[n] = v; }
  void visit(const char* n, std::int32_t& v) override { out_[n] = v; }
  void visit(const char* n, std::int64_t& v) override { out_[n] = v; }
  void visit(const char* n, float& v) override { out_[n] = v; }
  void visit(const char* n, std::string& v) override { out_[n] = v; }
  void visit(const char* n, PoolString& v) override { out_[n] = std::string(v); }
  void visit(const char* n, Vec2& v) override { out_[n] = {v.x, v.y}; }
  void visit(const char* n, Vec3& v) override { out_[n] = {v.x, v.y, v.z}; }
  void visit(const char* n, Color& v) override { out_[n] = {v.r, v.g, v.b, v.a}; }
  void visit(const char* n, Curve& v) override {
    // Starting from json::array() makes an empty curve come out as [] rather than null.
    json a = json::array();
    for (auto& k : v.keys) a.push_back({k.x, k.y});
    out_[n] = a;
  }
  void visit(const char* n, std::vector<float>& v) override { out_[n] = v; }
  void visit(const char* n, std::vector<std::string>& v) override { out_[n] = v; }
  void visit(const char* n, std::vector<Vec3>& v) override {
    json a = json::array();
    for (auto& x : v) a.push_back({x.x, x.y, x.z});
    out_[n] = a;
  }
  void visit(const char* n, RefField r) override {
    std::string t = refText(*r.id);
    // An unset reference and one whose target no longer exists both come out as null.
    out_[n] = t.empty() ? json(nullptr) : json(t);
  }
  void visit(const char* n, RefListField r) override {
    json a = json::array();
    for (auto id : *r.ids) {
      std::string t = refText(id);
      // Null holds the place of a dead or empty entry, so positions in the output match those in
      // the list.
      a.push_back(t.empty() ? json(nullptr) : json(t));
    }
    out_[n] = a;
  }

 private:
  json& out_;
};

}  // namespace

void writeFields(Component& c, json& out) {
  // An existing object is added to: its other keys stay and those with a field's name are
  // overwritten. Anything else is replaced by an empty object.
  if (!out.is_object()) out = json::object();
  JsonFieldWriter w(out);
  c.fields(w);
}

// ------------------------------------------------------------------ loading

namespace {

// Reads one scene file into the scene's file builder: the objects and
// templates as held-back copies, their components and ids, the materials and
// settings; then the fields, once every object a reference may name exists.
class SceneLoader {
 public:
  SceneLoader(Scene::FileBuilder& build, std::string origin)
      : build_(build), scene_(build.scene()), origin_(std::move(origin)) {}
  void load(const std::string& text);

 private:
  // A component whose fields are still to be read. `fields` points into the document local to
  // loadDocument(), and `component` is owned by its object, so entries are only good during that
  // call.
  struct PendingComponent {
    Component* component;
    const nlohmann::json* fields;
    std::string jsonPath;
  };
  void loadDocument(const std::string& text);
  GameObject& buildObject(const nlohmann::json& j, GameObject* parent, const std::string& jsonPath);
  void loadMaterials(const nlohmann::json& j);
  void loadSettings(const nlohmann::json& j, const std::string& jsonPath);
  [[noreturn]] void fail(const std::string& jsonPath, const std::string& what) const;
  void addId(const std::string& id, Object& o, const std::string& jsonPath);

  Scene::FileBuilder& build_;
  Scene& scene_;
  std::string origin_;
  std::vector<PendingComponent> pending_;
  // Used by load() for exceptions that carry no path of their own; each reading step sets it
  // before it starts.
  std::string at_;  // the JSON path being read, for errors from below
};

void SceneLoader::fail(const std::string& jsonPath, const std::string& what) const {
  throw SceneError(origin_ + ": " + jsonPath + ": " + what);
}

// Objects, components and materials share one set of ids, so a material called "coin" and an
// object with the id "coin" collide.
void SceneLoader::addId(const std::string& id, Object& o, const std::string& jsonPath) {
  if (!build_.addId(id, o)) fail(jsonPath, "duplicate id \"" + id + "\"");
}

void SceneLoader::loadSettings(const json& j, const std::string& p) {
  at_ = p;
  if (!j.is_object()) fail(p, "expected an object");
  // Settings are written straight into the scene; a key the file leaves out keeps the value
  // already there.
  SceneSettings& s = scene_.settings();
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const json& v = *it;
    // The three helpers read the current `k` and `v` by reference, so they are made anew for each
    // key.
    auto number = [&]() {
      if (!fitsFloat(v)) fail(keyPath(p, k), "expected a number in the float range");
      return asFloat(v);
    };
    auto vec3 = [&]() {
      if (!v.is_array() || v.size() != 3) fail(keyPath(p, k), "expected [x, y, z]");
      for (auto& x : v)
        if (!fitsFloat(x)) fail(keyPath(p, k), "expected [x, y, z]");
      return Vec3{asFloat(v[0]), asFloat(v[1]), asFloat(v[2])};
    };
    auto color = [&]() {
      if (!v.is_array() || (v.size() != 3 && v.size() != 4)) fail(keyPath(p, k), "expected [r, g, b, a]");
      for (auto& x : v)
        if (!fitsFloat(x)) fail(keyPath(p, k), "expected [r, g, b, a]");
      return Color{asFloat(v[0]), asFloat(v[1]), asFloat(v[2]), v.size() == 4 ? asFloat(v[3]) : 1.0f};
    };
    if (k == "fixedStep") {
      s.fixedStep = number();
      // Tests the converted float, so 0.02 passes, and a tiny positive number such as 1e-50, which
      // has become 0 by now, is refused along with 0 itself.
      if (!(s.fixedStep > 0.0f && s.fixedStep <= 1.0f)) fail(keyPath(p, k), "must be in (0, 1] seconds");
    } else if (k == "gravity") {
      s.gravity = vec3();
    } else if (k == "ambient") {
      s.ambient = color();
    } else if (k == "fogColor") {
      s.fogColor = color();
    } else if (k == "fogStart") {
      s.fogStart = number();
    } else if (k == "fogEnd") {
      s.fogEnd = number();
    } else if (k == "lightDirection") {
      s.lightDirection = vec3();
    } else if (k == "skybox") {
      if (!v.is_string()) fail(keyPath(p, k), "expected a material reference \"@name\"");
      // Needs the materials loaded already. Only the "@name" form can give a material, since a
      // path leads to a GameObject; the cast turns a missing object and one of another kind into
      // the same error.
      Object* o = resolveSceneReference(scene_, v.get<std::string>(), true);
      auto* m = dynamic_cast<Material*>(o);
      if (!m) fail(keyPath(p, k), "no material \"" + v.get<std::string>() + "\"");
      scene_.setSkybox(m);
    } else {
      fail(keyPath(p, k), "unknown setting");
    }
  }
}

void SceneLoader::loadMaterials(const json& j) {
  if (!j.is_array()) fail("/materials", "expected an array");
  for (std::size_t i = 0; i < j.size(); ++i) {
    const json& m = j[i];
    std::string p = "/materials/" + std::to_string(i);
    at_ = p;
    if (!m.is_object()) fail(p, "expected an object");
    // contains() has to come first: operator[] on a const json requires the key to exist.
    if (!m.contains("name") || !m["name"].is_string()) fail(p + "/name", "a material needs a name");
    Material& mat = scene_.createMaterial(m["name"].get<std::string>());
    // The name doubles as the material's id, which is what makes "@name" work in references and
    // refuses two materials of one name.
    addId(std::string(mat.name), mat, p + "/name");
    for (auto it = m.begin(); it != m.end(); ++it) {
      const std::string& k = it.key();
      const json& v = *it;
      auto colorOf = [&](const json& c, const std::string& cp) {
        if (!c.is_array() || (c.size() != 3 && c.size() != 4)) fail(cp, "expected [r, g, b, a]");
        for (auto& x : c)
          if (!fitsFloat(x)) fail(cp, "expected [r, g, b, a]");
        return Color{asFloat(c[0]), asFloat(c[1]), asFloat(c[2]), c.size() == 4 ? asFloat(c[3]) : 1.0f};
      };
      // Already read above; it is skipped so that it does not end up as an unknown key.
      if (k == "name") continue;
      if (k == "shader" || k == "texture") {
        if (!v.is_string()) fail(keyPath(p, k), "expected a text");
        (k == "shader" ? mat.shader : mat.texture) = v.get<std::string>();
      } else if (k == "color") {
        mat.color = colorOf(v, keyPath(p, k));
      } else if (k == "floats") {
        if (!v.is_object()) fail(keyPath(p, k), "expected an object of numbers");
        for (auto f = v.begin(); f != v.end(); ++f) {
          if (!fitsFloat(*f)) fail(keyPath(keyPath(p, k), f.key()), "expected a number in the float range");
          mat.setFloat(f.key(), asFloat(*f));
        }
      } else if (k == "colors") {
        if (!v.is_object()) fail(keyPath(p, k), "expected an object of colours");
        for (auto f = v.begin(); f != v.end(); ++f) mat.setColor(f.key(), colorOf(*f, keyPath(keyPath(p, k), f.key())));
      } else {
        fail(keyPath(p, k), "unknown material key");
      }
    }
  }
}

// Builds one object and, by recursion, its children. The parent is made first so that children can
// be attached in file order; the parser's depth limit bounds the recursion. References are not
// resolved here: component fields are only noted in pending_.
GameObject& SceneLoader::buildObject(const json& j, GameObject* parent, const std::string& p) {
  at_ = p;
  if (!j.is_object()) fail(p, "expected an object");
  std::string name = "GameObject";
  if (auto it = j.find("name"); it != j.end()) {
    if (!it->is_string()) fail(p + "/name", "expected a text");
    name = it->get<std::string>();
  }
  // The name is read ahead of the other keys because the object is created with it; without one it
  // is called "GameObject".
  GameObject& g = build_.addObject(name, parent);
  // A missing key gives the fallback, while a key that is present but malformed is an error.
  auto vec3 = [&](const char* key, Vec3 fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_array() || it->size() != 3) fail(keyPath(p, key), "expected [x, y, z]");
    for (auto& x : *it)
      if (!fitsFloat(x)) fail(keyPath(p, key), "expected [x, y, z]");
    return Vec3{asFloat((*it)[0]), asFloat((*it)[1]), asFloat((*it)[2])};
  };
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    static const char* known[] = {"name",  "id",    "tag",        "active",     "position",
                                  "euler", "scale", "persistent", "components", "children"};
    // Refuses misspelt keys, which the separate find() calls would otherwise pass over in silence.
    if (std::find_if(std::begin(known), std::end(known), [&](const char* s) { return k == s; }) == std::end(known))
      fail(keyPath(p, k), "unknown object key");
  }
  if (auto it = j.find("tag"); it != j.end()) {
    if (!it->is_string()) fail(p + "/tag", "expected a text");
    build_.setTag(g, it->get<std::string>());
  }
  if (auto it = j.find("active"); it != j.end()) {
    if (!it->is_boolean()) fail(p + "/active", "expected true or false");
    build_.setActiveSelf(g, it->get<bool>());
  }
  // Transforms in the file are local to the parent.
  build_.setLocalPose(g, vec3("position", {}), Quat::fromEuler(vec3("euler", {})), vec3("scale", {1, 1, 1}));
  if (auto it = j.find("id"); it != j.end()) {
    if (!it->is_string()) fail(p + "/id", "expected a text");
    addId(it->get<std::string>(), g, p + "/id");
  }
  if (auto it = j.find("persistent"); it != j.end()) {
    if (!it->is_boolean()) fail(p + "/persistent", "expected true or false");
    // Only a root can be persistent; on a child the flag is checked for its type and then has no
    // effect.
    if (it->get<bool>() && !parent) build_.setPersistent(g, true);
  }
  if (auto it = j.find("components"); it != j.end()) {
    if (!it->is_array()) fail(p + "/components", "expected an array");
    for (std::size_t i = 0; i < it->size(); ++i) {
      const json& c = (*it)[i];
      std::string cp = p + "/components/" + std::to_string(i);
      at_ = cp;
      if (!c.is_object()) fail(cp, "expected an object");
      if (!c.contains("type") || !c["type"].is_string()) fail(cp + "/type", "a component needs a type");
      std::string type = c["type"].get<std::string>();
      // Gives null for a type name that is not registered, so the test must come before the
      // component is used.
      std::unique_ptr<Component> comp = ComponentTypes::create(type);
      if (!comp) fail(cp + "/type", "unknown component type \"" + type + "\"");
      for (auto k = c.begin(); k != c.end(); ++k)
        if (k.key() != "type" && k.key() != "id" && k.key() != "fields" && k.key() != "enabled")
          fail(keyPath(cp, k.key()), "unknown component key");
      bool enabled = true;
      if (auto e = c.find("enabled"); e != c.end()) {
        if (!e->is_boolean()) fail(cp + "/enabled", "expected true or false");
        enabled = e->get<bool>();
      }
      // Ownership moves to the object here; the plain pointer remains for the id and for the
      // pending fields.
      Component* raw = &build_.addComponent(g, std::move(comp), enabled);
      if (auto idIt = c.find("id"); idIt != c.end()) {
        if (!idIt->is_string()) fail(cp + "/id", "expected a text");
        addId(idIt->get<std::string>(), *raw, cp + "/id");
      }
      // Postponed even when the fields hold no reference, so all components are filled in one
      // pass, in the order they were built.
      if (auto f = c.find("fields"); f != c.end()) pending_.push_back({raw, &*f, cp + "/fields"});
    }
  }
  if (auto it = j.find("children"); it != j.end()) {
    if (!it->is_array()) fail(p + "/children", "expected an array");
    for (std::size_t i = 0; i < it->size(); ++i) buildObject((*it)[i], &g, p + "/children/" + std::to_string(i));
  }
  return g;
}

void SceneLoader::load(const std::string& text) {
  // Whatever a file makes the loader throw is one line naming the file and
  // the part of it being read.
  try {
    // SceneError is caught ahead of std::exception, from which it derives; the other way round,
    // its finished message would get the origin and path a second time.
    loadDocument(text);
  } catch (const SceneError& e) {
    // Keys and texts of the file are quoted in the messages.
    throw SceneError(oneLineText(e.what()));
  } catch (const std::exception& e) {
    // For failures from below, such as a JSON type error or a failed allocation. at_ names the
    // part last begun, or "/" when no part is being read.
    throw SceneError(oneLineText(origin_ + ": " + (at_.empty() ? "/" : at_) + ": " + e.what()));
  }
}

void SceneLoader::loadDocument(const std::string& text) {
  // Must stay alive and unchanged until the pending loop is done, since pending_ points into it.
  json doc;
  PathTrackingParser parser(doc);
  // The result can be ignored: each way the parser stops early also sets failed().
  json::sax_parse(text, &parser);
  // Asked before failed(), which is set in this case too and would report it as malformed JSON
  // with an empty message.
  if (parser.tooDeep())
    throw SceneError(origin_ + ": " + parser.path() + ": nested more than " +
                     std::to_string(PathTrackingParser::kMaxDepth) + " levels deep");
  if (parser.failed()) {
    // The position counts the characters read, including the offending one, so one is taken off:
    // position 5 means offset 4. Zero is kept as it is because the unsigned value would wrap.
    const std::size_t at = parser.position() == 0 ? 0 : parser.position() - 1;
    if (parser.outOfRange())
      // The failing number was not taken yet: it is the next value where the parser is.
      throw SceneError(origin_ + ": " + parser.path() + ": number out of range \"" + parser.token() + "\" (line " +
                       lineOf(text, at) + ")");
    throw SceneError(origin_ + ":" + lineOf(text, at) + ": malformed JSON: " + parser.message());
  }
  if (!doc.is_object()) fail("", "a scene file is a JSON object");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "name" && it.key() != "settings" && it.key() != "materials" && it.key() != "objects" &&
        it.key() != "templates")
      fail("/" + it.key(), "unknown scene key");
  // Comes first so that the skybox setting and the renderers' fields can find materials by id.
  if (doc.contains("materials")) loadMaterials(doc["materials"]);
  // Objects are built first, without hooks, so that references can point anywhere.
  std::vector<GameObject*> roots;
  if (doc.contains("templates")) {
    const json& t = doc["templates"];
    if (!t.is_array()) fail("/templates", "expected an array");
    for (std::size_t i = 0; i < t.size(); ++i)
      build_.setPersistent(buildObject(t[i], nullptr, "/templates/" + std::to_string(i)), false);
  }
  if (doc.contains("objects")) {
    const json& o = doc["objects"];
    if (!o.is_array()) fail("/objects", "expected an array");
    // Hold creation hooks until everything is wired.
    for (std::size_t i = 0; i < o.size(); ++i) {
      GameObject& g = buildObject(o[i], nullptr, "/objects/" + std::to_string(i));
      roots.push_back(&g);
    }
  }
  if (doc.contains("settings")) loadSettings(doc["settings"], "/settings");
  // Models are read with the scene, from the models folder beside the scenes
  // folder: a model that does not load refuses the scene.
  const std::string modelFolder =
      (std::filesystem::path(origin_).parent_path() / ".." / "models").lexically_normal().string();
  for (auto& pc : pending_) {
    at_ = pc.jsonPath;
    try {
      // By now every object, component and material has its id, so a reference may point forwards,
      // backwards or into a template.
      readFields(*pc.component, *pc.fields, scene_, pc.jsonPath);
    } catch (const SceneError& e) {
      // The field reader's messages start at the JSON path; the file's name is put in front here,
      // because load() passes a SceneError on without adding it.
      throw SceneError(origin_ + ": " + e.what());
    }
    // Tested after readFields(), when `mesh` holds the name from the file.
    if (auto* r = dynamic_cast<MeshRenderer*>(pc.component); r && models::isModelName(r->mesh)) {
      std::string why;
      // The folder is derived from the scene's own path: for "data/scenes/a.json" the parent is
      // "data/scenes", and ".." and "models" make it "data/models".
      if (!models::ModelLibrary::shared().load(std::string(r->mesh), modelFolder, &why))
        fail(pc.jsonPath + "/mesh", why);
    }
  }
  models::ModelLibrary::shared().forgetFile();
  // What was built stays as the prototype; the live scene is a copy of it,
  // made as every reload makes it.
  at_.clear();
  // Last, because it builds the live scene from what was read: a file refused at any step above
  // does not get this far. With at_ cleared, an exception without a path from in here is reported
  // at "/".
  build_.finish(std::move(roots));
}

}  // namespace

// The loader lives for this one call, so no pending entry or path carries over to the next file.
void readSceneFile(Scene::FileBuilder& build, const std::string& text, const std::string& origin) {
  SceneLoader(build, origin).load(text);
}

}  // namespace sf
