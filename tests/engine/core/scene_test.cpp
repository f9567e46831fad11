/*
 * Loads small scenes written as JSON text and checks what the engine makes of them: the order of
 * hooks, the life of handles, clones, references, world poses and load errors. A typical test
 * calls load, which builds the objects, then frames to run the engine, and then reads the objects
 * or hookLog, where Recorder components leave entries such as "a:create". When something is read
 * matters: a check right after a call shows what that call does at once, a check after frames
 * shows what had to wait. The pose test compares the engine's results with those of freshPose, and
 * the error tests run tables of bad texts through load.
 */
#include <functional>

#include <nlohmann/json.hpp>

#include "test_support.h"

namespace sf::test {
namespace {

using Lifecycle = EngineTest;

// A phase goes through both objects before the next phase starts, so A and B alternate within a
// phase instead of A finishing its frame first.
TEST_F(Lifecycle, HooksRunInOrderAcrossTheFirstFrames) {
  load(R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder", "fields": {"label": "a"}}]},
    {"name": "B", "components": [{"type": "Recorder", "fields": {"label": "b"}}]}
  ]})");
  // No frame has run yet, so the creation hooks belong to load itself.
  EXPECT_EQ(hookLog(), (std::vector<std::string>{"a:create", "b:create"}));
  frames(2);
  // Twelve entries: two from load, six from the first frame and four from the second, which has no
  // first-frame hooks left to run.
  EXPECT_EQ(hookLog(), (std::vector<std::string>{"a:create", "b:create", "a:first", "b:first", "a:frame", "b:frame",
                                                 "a:after", "b:after", "a:frame", "b:frame", "a:after", "b:after"}));
}

TEST_F(Lifecycle, InactiveObjectIsCreatedWhenFirstActivated) {
  load(R"({"objects": [{"name": "P", "active": false, "children": [
    {"name": "C", "components": [{"type": "Recorder", "fields": {"label": "c"}}]}]}]})");
  frames(1);
  EXPECT_TRUE(hookLog().empty());
  scene().find("P");  // inactive objects are not found by name
  EXPECT_EQ(scene().find("P"), nullptr);
  GameObject* p = scene().findByPath("P");
  ASSERT_NE(p, nullptr);
  // Switching on the parent reaches the child C, whose creation hook runs inside this call and not
  // in the next frame.
  p->setActive(true);
  EXPECT_EQ(hookLog(), (std::vector<std::string>{"c:create"}));
  frames(1);
  EXPECT_EQ(hookLog(), (std::vector<std::string>{"c:create", "c:first", "c:frame", "c:after"}));
  p->setActive(false);
  frames(1);
  // The four entries are create, first, frame and after from above; the frame run while P is off
  // adds none.
  EXPECT_EQ(hookLog().size(), 4u);  // no per-frame calls while inactive
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrameAndHandlesGoEmpty) {
  load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"label": "a"}}],
                        "children": [{"name": "Kid"}]}]})");
  frames(1);
  GameObject* a = scene().find("A");
  // The refs are taken before the destroy because they, unlike the plain pointer a, can be asked
  // afterwards whether their target is still there. They cover the object itself, its child and
  // its component.
  Ref<GameObject> ra = a;
  Ref<GameObject> kid = a->child(0);
  Ref<Recorder> rc = a->getComponent<Recorder>();
  scene().destroy(*a);
  EXPECT_TRUE(ra);  // still there until the frame ends
  // Carries out the pending deletion directly, without running a frame. Destroying A takes its
  // child and its component along, so all three refs turn empty.
  scene().flushDestroyed();
  EXPECT_FALSE(ra);
  EXPECT_FALSE(kid);
  EXPECT_FALSE(rc);
  EXPECT_EQ(hookLog().back(), "a:destroy");
}

// A reference to something inside the copied tree must lead to its counterpart in the copy
// ("@kid", "@kidrec"), while one that leads outside ("@out") keeps its target. Without the
// remapping, copies would share the template's own child.
TEST_F(Lifecycle, CloneCopiesFieldsAndRemapsInnerReferences) {
  load(R"({
    "objects": [{"name": "Outside", "id": "out"}],
    "templates": [{"name": "T", "id": "t", "components": [
        {"type": "Recorder", "fields": {"label": "t", "speed": 2.5, "other": "@kid", "peer": "@kidrec"}}],
      "children": [{"name": "Kid", "id": "kid", "components": [
        {"type": "Recorder", "id": "kidrec", "fields": {"label": "k", "other": "@out"}}]}]}]})");
  EXPECT_TRUE(hookLog().empty());  // templates get no hooks
  // Templates can be reached by id, though path lookup among the live objects leaves them out.
  auto* tmpl = dynamic_cast<GameObject*>(scene().findById("t"));
  ASSERT_NE(tmpl, nullptr);
  tmpl->getComponent<Recorder>()->speed = 7.0f;  // current values are copied
  // With no parent given, the position and rotation passed here are also the copy's world pose,
  // which the checks below read back.
  GameObject& copy = scene().instantiate(*tmpl, nullptr, {1, 2, 3}, Quat::fromEuler({0, 0, 90}));
  auto* rec = copy.getComponent<Recorder>();
  ASSERT_NE(rec, nullptr);
  EXPECT_FLOAT_EQ(rec->speed, 7.0f);
  EXPECT_EQ(rec->other.get(), copy.child(0));
  EXPECT_EQ(rec->peer.get(), copy.child(0)->getComponent<Recorder>());
  EXPECT_EQ(copy.child(0)->getComponent<Recorder>()->other.get(), scene().find("Outside"));
  EXPECT_EQ(copy.position(), (Vec3{1, 2, 3}));
  EXPECT_NEAR(copy.eulerAngles().z, 90.0f, 1e-3);
  // The creation hooks run inside instantiate, parent before child. The labels in the log show
  // that the fields were already copied by then.
  EXPECT_EQ(hookLog(), (std::vector<std::string>{"t:create", "k:create"}));
}

TEST_F(Lifecycle, ReloadKeepsPersistentObjectsAndRebuildsTheRest) {
  load(R"({"objects": [{"name": "Keep", "persistent": true}, {"name": "Go"}]})");
  Ref<GameObject> keep = scene().find("Keep");
  Ref<GameObject> go = scene().find("Go");
  // This only asks for the reload; the next frame carries it out, which is why a frame has to run
  // before the refs are checked.
  scene().requestReload();
  frames(1);
  EXPECT_TRUE(keep);
  EXPECT_FALSE(go);
  EXPECT_NE(scene().find("Go"), nullptr);
  EXPECT_EQ(scene().findAllWithTag("Untagged").size(), 3u);  // the kept one, plus both from the file
}

// A reference without "@" is a path of names. The same form fills a Ref to an object and a Ref to
// a component; for the latter, the component is looked up on the object at the end of the path.
TEST_F(Lifecycle, PathReferencesResolveToObjectsTemplatesAndComponents) {
  load(R"({
    "objects": [{"name": "Canvas", "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
                {"name": "User", "components": [{"type": "Recorder", "fields": {"other": "Canvas/Label",
                                                                               "peer": "Fx/Spark"}}]}],
    "templates": [{"name": "Fx", "children": [{"name": "Spark", "components": [{"type": "Recorder"}]}]}]})");
  auto* user = scene().find("User")->getComponent<Recorder>();
  EXPECT_EQ(user->other.get(), scene().findByPath("Canvas/Label"));
  // Must stop the test here if it fails, since the next line reaches through the ref and an empty
  // one must not be dereferenced.
  ASSERT_NE(user->peer.get(), nullptr);
  EXPECT_EQ(user->peer->gameObject().name(), "Spark");
  EXPECT_EQ(scene().findByPath("Fx/Spark"), nullptr);  // templates stay out of the live scene
}

// -90 degrees and 270 degrees are the same turn; the report picks the one that is not negative.
// Angles already in the range come back as given, within rounding.
TEST(Transform, EulerAnglesAreReportedInZeroTo360) {
  Quat q = Quat::fromEuler({0, 0, -90});
  EXPECT_NEAR(q.euler().z, 270.0f, 1e-3);
  Vec3 e = Quat::fromEuler({10, 20, 30}).euler();
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
}

TEST_F(Lifecycle, WorldTransformsFollowParents) {
  load(R"({"objects": [{"name": "P", "position": [10, 0, 0], "euler": [0, 90, 0], "scale": [2, 2, 2],
                        "children": [{"name": "C", "position": [1, 0, 0]}]}]})");
  GameObject* c = scene().findByPath("P/C");
  ASSERT_NE(c, nullptr);
  // The local (1, 0, 0) is scaled by 2 to (2, 0, 0), turned by 90 degrees about y to (0, 0, -2),
  // then moved by the parent's (10, 0, 0) to (10, 0, -2).
  Vec3 p = c->position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.z, -2, 1e-4);
  c->setPosition({0, 5, 0});
  EXPECT_NEAR(c->position().y, 5, 1e-4);
  // Leaving the parent keeps the world position by default. The y shows it: under P the local
  // position was (0, 2.5, -5), so keeping the local values instead would give 2.5 and not 5.
  c->setParent(nullptr);
  EXPECT_NEAR(c->position().x, 0, 1e-4);
  EXPECT_NEAR(c->position().y, 5, 1e-4);
}

// The world pose worked out from the local transforms on every call, as
// the engine once did: what a kept world pose must equal to the bit.
struct Pose {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};
// Climbs to the root by recursion and builds the pose on the way back down. The results are
// compared exactly, so the order of the operations and the normalizing at each level matter: a
// formula equal on paper could differ in the last bits.
Pose freshPose(const GameObject& g) {
  // A root's world pose is its local one; a layout offset on a root is not counted.
  if (!g.parent()) return {g.localPosition(), g.localRotation(), g.localScale()};
  Pose p = freshPose(*g.parent());
  // The layout offset joins the local position before the parent's scale, turn and shift apply. In
  // the scene below, P starts at (3, 1, 0) + (1, 2, 3) = (4, 3, 3), as G is neither turned nor
  // scaled yet.
  return {p.position + p.rotation.rotate((g.localPosition() + g.layoutOffset()) * p.scale),
          (p.rotation * g.localRotation()).normalized(), p.scale * g.localScale()};
}

TEST_F(Lifecycle, KeptWorldPosesFollowEveryChangeAbove) {
  load(R"({"objects": [{"name": "G", "position": [3, 1, 0], "children": [
                         {"name": "P", "position": [1, 2, 3], "euler": [0, 30, 0], "children": [
                           {"name": "C", "position": [0.5, 0, -1], "euler": [10, 0, 0]}]}]},
                       {"name": "Other", "position": [-4, 0, 2], "euler": [0, 0, 45], "scale": [2, 1, 1]}]})");
  GameObject& g = *scene().findByPath("G");
  GameObject& p = *scene().findByPath("G/P");
  GameObject& c = *scene().findByPath("G/P/C");
  GameObject& other = *scene().findByPath("Other");
  struct Change {
    const char* what;
    // Captures the test's local references, so it may run only while the test body does.
    std::function<void()> apply;
  };
  // The rows build on one another and are never undone, so their order matters: when P is moved in
  // the world, G is already turned and scaled, and the last row needs the one before it, which
  // took C to the root.
  const Change changes[] = {
      {"grandparent moved",
       [&] {
         g.setPosition({7, -2, 1});
       }},
      {"grandparent turned",
       [&] {
         g.setLocalRotation(Quat::fromEuler({0, 0, 20}));
       }},
      {"grandparent scaled",
       [&] {
         g.setLocalScale({1, 3, 0.5f});
       }},
      {"parent moved in world",
       [&] {
         p.setPosition({0, 0, 9});
       }},
      {"parent turned in world",
       [&] {
         p.setRotation(Quat::fromEuler({5, 60, 0}));
       }},
      {"parent laid out",
       [&] {
         p.setLayoutOffset({0.25f, 0, 0});
       }},
      {"parent under another keeping its world", [&] { p.setParent(&other); }},
      {"parent under another as it stands", [&] { p.setParent(&g, false); }},
      {"object moved locally",
       [&] {
         c.setLocalPosition({1, 1, 1});
       }},
      {"object to the root", [&] { c.setParent(nullptr); }},
      {"object back under its parent", [&] { c.setParent(&p, false); }},
  };
  for (const Change& ch : changes) {
    // Read first, so that the poses are kept, then change something above.
    (void)c.position();
    (void)p.rotation();
    // The stamp stands for the state of C's world pose: it must hold still while nothing moves and
    // differ after a change to C or to an object above it.
    const std::uint64_t stamp = c.worldStamp();
    EXPECT_EQ(c.worldStamp(), stamp) << ch.what << ": nothing moved yet";
    ch.apply();
    // Holds even for the rows that change the parent but keep the world pose, so a new stamp does
    // not prove that the object has moved.
    EXPECT_NE(c.worldStamp(), stamp) << ch.what << ": the object's world stamp stayed";
    // P is checked along with C, since a pose kept halfway up the chain can go stale as well.
    for (const GameObject* o : {&p, &c}) {
      const Pose want = freshPose(*o);
      EXPECT_EQ(o->position(), want.position) << ch.what << ": " << o->name();
      EXPECT_EQ(o->rotation(), want.rotation) << ch.what << ": " << o->name();
      EXPECT_EQ(o->lossyScale(), want.scale) << ch.what << ": " << o->name();
    }
  }
}

struct BadScene {
  const char* json;
  // A part of the message, not the whole, so a row can leave out the file name or the start of the
  // path.
  const char* expected;
};

// Takes the parameter interface alone because EngineTest already is a gtest fixture; TestWithParam
// would bring in a second Test base.
class SceneErrors : public EngineTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneErrors, NameTheFileAndTheJsonPath) {
  try {
    load(GetParam().json);
    // Returns from the test, so a bad text that loads without an error is reported as a failure.
    FAIL() << "expected a SceneError";
  } catch (const SceneError& e) {
    EXPECT_THAT(std::string(e.what()), ::testing::HasSubstr(GetParam().expected));
    EXPECT_THAT(std::string(e.what()), ::testing::StartsWith("test.json"));
    EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneErrors,
    ::testing::Values(
        BadScene{"{\n\"objects\": [\n}", "test.json:3: malformed JSON"},
        BadScene{R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                 "/objects/0/components/0/type: unknown component type \"Nope\""},
        BadScene{R"({"objects": [{"components": [{"type": "Recorder", "fields": {"speed": "fast"}}]}]})",
                 "/objects/0/components/0/fields/speed: expected a number"},
        BadScene{R"({"objects": [{"components": [{"type": "Recorder", "fields": {"sped": 1}}]}]})",
                 "/objects/0/components/0/fields/sped: unknown field"},
        BadScene{R"({"objects": [{"components": [{"type": "Recorder", "fields": {"other": "@missing"}}]}]})",
                 "fields/other: no object \"@missing\""},
        BadScene{R"({"objects": [{"name": "A", "position": [1, 2]}]})", "/objects/0/position: expected [x, y, z]"},
        BadScene{R"({"objects": [{"id": "x"}, {"id": "x"}]})", "/objects/1/id: duplicate id \"x\""},
        BadScene{R"({"settings": {"fixedStep": 0}})", "/settings/fixedStep: must be in (0, 1] seconds"},
        BadScene{R"({"objects": [{"components": [{"type": "Recorder", "fields": {"speed": 1e300}}]}]})",
                 "fields/speed: number out of range"},
        BadScene{R"({"objects": [{"position": [0, 1e39, 0]}]})", "/objects/0/position: expected [x, y, z]"},
        BadScene{R"({"objects": [{"components": [{"type": "Recorder", "fields": {"label": 3}}]}]})",
                 "fields/label: expected a text"},
        // Numbers beyond the double range are refused by the JSON parser as
        // out of range, not as bad syntax; they too name their path.
        BadScene{R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})",
                 "test.json: /objects/0/position/0: number out of range \"1e400\""},
        BadScene{"{\"objects\": [{}, {\"position\": [0,\n -1e999, 0]}]}",
                 "test.json: /objects/1/position/1: number out of range \"-1e999\" (line 2)"},
        BadScene{R"({"settings": {"fogEnd": 1e400}})", "test.json: /settings/fogEnd: number out of range"},
        // A key with a line break in it stays on the error's one line.
        BadScene{R"({"objects": [{"na\nme\u001b": 1}]})", "test.json: /objects/0/na\\x0ame\\x1b: unknown object key"},
        BadScene{R"({"objects": [{"components": [{"type": "Recorder", "fields": {"speed": 1E+99999}}]}]})",
                 "/objects/0/components/0/fields/speed: number out of range"}));

// Deep nesting used to overflow the stack of the loader's walk of the
// children; past the limit it is one error naming where.
TEST_F(EngineTest, NestingDeeperThanTheLimitIsOneError) {
  std::string children = "{\"objects\": [";
  // One round opens an object and an array, so the text is about 200,000 levels deep.
  for (int i = 0; i < 100000; ++i) children += "{\"children\": [";
  for (int i = 0; i < 100000; ++i) children += "]}";
  children += "]}";
  // At 300 levels this is just past the limit of 256, and it shows that plain arrays count as
  // levels too.
  const std::string arrays = std::string(300, '[') + std::string(300, ']');
  const std::pair<std::string, std::string> cases[] = {
      {children, "test.json: /objects/0/children/0/children/0/"},
      {arrays, "test.json: /0/0/0/"},
  };
  for (const auto& [text, start] : cases) {
    try {
      load(text);
      // Does not return, unlike FAIL, so the second text is still tried when the first one loads.
      ADD_FAILURE() << "expected a SceneError";
    } catch (const SceneError& e) {
      // Compares just the start of the path, as the full one runs on for as many levels as the
      // limit allows.
      EXPECT_THAT(std::string(e.what()), ::testing::StartsWith(start));
      EXPECT_THAT(std::string(e.what()), ::testing::EndsWith(": nested more than 256 levels deep"));
    }
  }
}

#if SF_ASSERTS
// Programmer errors stop a Debug or RelWithDebInfo build at once.
using ProgrammerErrorDeathTest = EngineTest;
// EXPECT_DEATH runs its statement in a child process and matches the text against what that
// process writes to stderr, so the abort does not end the test itself.
TEST_F(ProgrammerErrorDeathTest, ReachingThroughAnEmptyRefOrParentingAcrossScenesAborts) {
  load(R"({"objects": [{"name": "A"}]})");
  Ref<GameObject> gone;
  EXPECT_DEATH((void)*gone, "dereferencing an empty or dead Ref");
  // A second scene beside the fixture's, needed to get an object that is valid but belongs
  // elsewhere.
  Scene other;
  GameObject& stranger = other.createObject("Stranger");
  EXPECT_DEATH(scene().find("A")->setParent(&stranger), "a parent from another scene");
}
#endif

}  // namespace
}  // namespace sf::test
