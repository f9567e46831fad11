// Road segments: the laying of the next segment, ChangeRoad's white-out,
// segment swap and sky, and the Runway draw counters.

#include <set>

#include "engine/base/random.h"
#include "game/run/runway.h"
#include "run_fixture.h"

namespace sf::game::test {
namespace {

class RoadSegmentsTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    load();
    pc().isFirestFlying = false;
    pc().roadNow = byId("road0");
  }
  GameObject& runways() { return *byId("runwayParent"); }
  void change(std::int32_t level) { pc().ChangeRoad(level); }
};

TEST_F(RoadSegmentsTest, ChangeRoadPicksTheSetOfItsLevel) {
  struct Case {
    std::int32_t level;
    const char* set;
  };
  for (Case c : {Case{1, "level1"}, Case{2, "level2"}, Case{3, "level3"}}) {
    SCOPED_TRACE(c.level);
    pc().runwayAsset = byId("level2");
    change(c.level);
    EXPECT_FALSE(pc().canChangeRoad);
    advance(0.25);
    EXPECT_EQ(pc().runwayAsset.get(), byId("level2"));  // not before 0.3 s
    advance(0.1);
    EXPECT_EQ(pc().runwayAsset.get(), byId(c.set));
    advance(0.4);
  }
}

TEST_F(RoadSegmentsTest, SwapReplacesTheSegmentAheadInPlace) {
  GameObject* road0 = byId("road0");
  GameObject* road1 = byId("road1");
  const Vec3 ahead = road0->position() + Vec3{100, 0, 0};
  change(3);
  advance(0.35);
  ASSERT_EQ(runways().childCount(), 2u);
  EXPECT_EQ(runways().child(0), road0);  // the segment under the character stays
  EXPECT_EQ(byId("road1"), nullptr);
  (void)road1;
  GameObject* laid = runways().child(1);
  EXPECT_TRUE(laid->name() == "Road3a" || laid->name() == "Road3b") << laid->name();
  EXPECT_EQ(laid->position(), ahead);
  EXPECT_LT(angleGap(laid->eulerAngles().y, 10.0f), 1e-3f);
}

TEST_F(RoadSegmentsTest, WhiteOutFadesInSwapsThenFadesOutWithTheNewSky) {
  player().setPosition({300, 40, 2});
  change(2);
  std::vector<GameObject*> whites = named("WhiteBG");
  ASSERT_EQ(whites.size(), 1u);
  GameObject& w = *whites[0];
  EXPECT_EQ(w.position(), (Vec3{80, -2.4f, 9.5f}));
  EXPECT_EQ(w.rotation(), Quat::identity());
  EXPECT_EQ(w.parent(), byId("world"));
  Material* m1 = w.child(0)->getComponent<MeshRenderer>()->material();
  Material* m2 = w.child(1)->getComponent<MeshRenderer>()->material();
  ASSERT_NE(m1, m2);
  EXPECT_NE(m1, engine_->scene().material("white"));  // the clone's own copies
  advance(0.32);
  EXPECT_EQ(m1->color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(m2->color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(engine_->scene().skybox(), engine_->scene().material("sky"));
  advance(0.3);
  EXPECT_EQ(engine_->scene().skybox(), engine_->scene().material("sky2"));
  EXPECT_EQ(pc().nowSkyboxMat.get(), engine_->scene().material("sky2"));
  advance(0.35);
  EXPECT_EQ(m1->color, (Color{1, 1, 1, 0}));
  EXPECT_EQ(m2->color, (Color{1, 1, 1, 0}));
  EXPECT_EQ(engine_->scene().material("white")->color, (Color{1, 1, 1, 0}));
  // The white-out stays, transparent; the sky rotation now turns the new sky.
  EXPECT_EQ(countNamed("WhiteBG"), 1);
  frames(1);
  EXPECT_FLOAT_EQ(engine_->scene().material("sky2")->getFloat("_Rotation"), std::fmod(player().position().x, 360.0f));
}

TEST_F(RoadSegmentsTest, ASingleTemplateSetAlwaysLaysThatTemplate) {
  pc().runwayAsset = byId("level2");
  for (int i = 0; i < 5; ++i) {
    pc().roadNow = runways().child(0);
    pc().onTrigger(*runways().child(0)->findChild("Trigger")->getComponent<BoxCollider>());
    frames(1);
    EXPECT_EQ(runways().child(1)->name(), "Road2");
    EXPECT_EQ(runways().childCount(), 2u);
  }
}

TEST_F(RoadSegmentsTest, LayingDrawsEveryTemplateOfASet) {
  pc().runwayAsset = byId("level3");
  std::set<std::string> seen;
  for (int i = 0; i < 40; ++i) {
    pc().onTrigger(*runways().child(0)->findChild("Trigger")->getComponent<BoxCollider>());
    frames(1);
    seen.insert(runways().child(1)->name());
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Road3a", "Road3b"}));
}

TEST_F(RoadSegmentsTest, ARoadTriggerBetweenSwapAndFadeLaysFromTheNewSet) {
  change(3);
  advance(0.35);
  pc().onTrigger(*runways().child(0)->findChild("Trigger")->getComponent<BoxCollider>());
  frames(1);
  const std::string name = runways().child(1)->name();
  EXPECT_TRUE(name == "Road3a" || name == "Road3b") << name;
}

TEST_F(RoadSegmentsTest, ASwapInTheFrameOfARoadTriggerKeepsTheSegmentUnderThePair) {
  // The pair enters the road ahead (road1) in the very frame the swap comes
  // due: the trigger's laying has just removed road0, which is still a child
  // until the frame ends. The swap must replace the segment ahead of road1,
  // not road1 itself.
  Ref<GameObject> road1(byId("road1"));
  const Vec3 ahead = road1->position() + Vec3{100, 0, 0};
  change(3);
  frames(19);  // 0.297 s: the swap falls due in the next frame
  ASSERT_EQ(pc().runwayAsset.get(), byId("level1"));
  engine_->queueInput([this, road1] { pc().onTrigger(*road1->findChild("Trigger")->getComponent<BoxCollider>()); });
  frames(1);
  ASSERT_EQ(pc().runwayAsset.get(), byId("level3"));  // both in that frame
  ASSERT_TRUE(road1) << "the segment under the pair was removed";
  ASSERT_EQ(runways().childCount(), 2u);
  EXPECT_EQ(runways().child(0), road1.get());
  GameObject* laid = runways().child(1);
  EXPECT_TRUE(laid->name() == "Road3a" || laid->name() == "Road3b") << laid->name();
  EXPECT_EQ(laid->position(), ahead);
}

TEST_F(RoadSegmentsTest, TooFewLaidSegmentsNeverRemoveTheNewOne) {
  // Only the segment under the character: a road change's swap (index 1)
  // would reach the new segment itself.
  engine_->scene().destroy(*byId("road1"));
  frames(1);
  change(2);
  advance(0.35);
  ASSERT_EQ(runways().childCount(), 2u);
  EXPECT_EQ(runways().child(0), byId("road0"));
  EXPECT_EQ(runways().child(1)->name(), "Road2");
}

TEST_F(RoadSegmentsTest, AMissingSetOrSkyIsSkippedWithOneErrorLineEach) {
  struct Case {
    const char* name;
    std::int32_t level;
    bool emptySkyEntry;  // the sky list has the level's slot left empty
    const char* set;     // the set the road is on afterwards
    int errors;
  };
  for (Case c : {Case{"no set, no sky", 7, false, "level1", 2}, Case{"set, empty sky slot", 2, true, "level2", 1}}) {
    SCOPED_TRACE(c.name);
    load();
    pc().isFirestFlying = false;
    pc().roadNow = byId("road0");
    if (c.emptySkyEntry) {
      pc().skyboxMat.clear();
      pc().skyboxMat.push_back(engine_->scene().material("sky1"));
      pc().skyboxMat.push_back(nullptr);
      pc().skyboxMat.push_back(engine_->scene().material("sky3"));
    }
    logLines_.clear();
    change(c.level);
    advance(0.7);
    EXPECT_EQ(pc().runwayAsset.get(), byId(c.set));
    // The sky stays as it was, and the frame loop keeps turning it.
    Material* sky = engine_->scene().material("sky");
    EXPECT_EQ(engine_->scene().skybox(), sky);
    EXPECT_EQ(pc().nowSkyboxMat.get(), sky);
    player().setPosition({725, 5, 0});
    frames(1);
    EXPECT_FLOAT_EQ(sky->getFloat("_Rotation"), 5.0f);
    int errors = 0;
    for (auto& l : logLines_)
      if (l.second.find("is not set") != std::string::npos) ++errors;
    EXPECT_EQ(errors, c.errors);
  }
}

TEST(RunwayTest, RandomTestCountsOneDrawPerFrameOverAllTen) {
  auto store = SettingsStore::inMemory();
  setStore(store.get());
  random().reseed(11);
  Engine engine;
  installRuntime(engine);
  engine.scene().loadText(R"({"objects": [{"name": "R", "components": [{"type": "Runway"}]}]})", "runway.json");
  Runway& r = *engine.scene().findComponents<Runway>()[0];
  const int frames = 10000;
  for (int i = 0; i < frames; ++i) engine.runFrame(1.0f / 60.0f);
  const std::int32_t counts[] = {r.num1, r.num2, r.num3, r.num4, r.num5, r.num6, r.num7, r.num8, r.num9, r.num10};
  int total = 0;
  for (std::int32_t c : counts) {
    total += c;
    EXPECT_GT(c, frames / 10 - 200);
    EXPECT_LT(c, frames / 10 + 200);
  }
  EXPECT_EQ(total, frames);
  setStore(nullptr);
}

}  // namespace
}  // namespace sf::game::test
