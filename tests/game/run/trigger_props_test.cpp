// Trigger props and the combo: rebound pads, strike targets, breakable and
// soft props, road triggers, road ends and the sea.

#include "run_fixture.h"

namespace sf::game::test {
namespace {

// Starts each test in ordinary flight: load() runs the first frame, and then the launch flag is
// cleared, because pads and road triggers act differently while it is set. Tests about the launch
// flight set it again themselves.
class TriggerPropsTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    load();
    pc().isFirestFlying = false;
  }
  void rebound() { enter("World/ReboundProp"); }
  // Looks the prop up by its object name, not its id, and dereferences at once, so the name must
  // exist in the scene.
  GameObject& prop(const char* name) { return *byId("world")->findChild(name); }
  Text& comboText() { return *comp<Text>("comboText"); }
  VirtualCamera& followCam() { return *comp<VirtualCamera>("followCam"); }
};

// --- Rebound ---

TEST_F(TriggerPropsTest, ReboundDropsVerticalSpeedLiftsAndSetsTheBounceForce) {
  // Every value set here differs from what the pad should leave, so each check below proves a
  // change: -20 down and 3 sideways must vanish, 77 must become 400, and the forward speed sample
  // must not stay 1.
  body()->setVelocity({10, -20, 3});
  pc().groundReboundForece = 77.0f;
  pc().canDive = false;
  pc().horizontalSpeed = 1.0f;
  player().setPosition({42, 7, -1});
  player().setEulerAngles({0, 0, 300});
  // A pitch turn still running: the pad stops it.
  tweenRotate(player(), {0, 0, 200}, 5.0f);
  // No frame runs between this call and the checks up to the next frames(), so they show what the
  // handler does at once, before any physics step or tween update.
  rebound();
  EXPECT_FALSE(pc().canRebound);
  EXPECT_FALSE(pc().canStrike);
  EXPECT_TRUE(pc().canDive);
  EXPECT_FLOAT_EQ(pc().groundReboundForece, 400.0f);
  EXPECT_EQ(countForTarget(), 0);
  // The rotation the character had when it met the pad, then the pad's pose.
  EXPECT_NEAR(pc().endRotation.z, 300.0f, 1e-3f);
  // pitch() lies in [0, 360), so -75 reads as 285. angleGap() wraps the difference of 360 to 0,
  // where a plain comparison would fail.
  EXPECT_LT(angleGap(pitch(), -75.0f), 1e-3f);
  // The effect stands at the character, in its new pose, under its parent.
  auto effects = named("Particle");
  // Exactly one clone: the template of the same name is not counted.
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]->parent(), byId("world"));
  EXPECT_EQ(effects[0]->position(), (Vec3{42, 7, -1}));
  EXPECT_LT(angleGap(effects[0]->eulerAngles().z, -75.0f), 1e-3f);
  EXPECT_FALSE(prop("ReboundProp").findChild("Trigger")->activeSelf());
  frames(1, 0.02f);
  const Vec3 v = body()->velocity();
  EXPECT_FLOAT_EQ(v.x, 10.5f);
  // 660 acting for one 0.02 s step on a mass of 1 gives 13.2. Had the fall of -20 been kept, the
  // result would be -6.8.
  EXPECT_NEAR(v.y, 660.0f * 0.02f, 1e-3f);
  EXPECT_EQ(v.z, 0.0f);
  // 0.02 s after the pad the pitch sequence samples the forward speed and
  // turns the body towards the top of the arc.
  EXPECT_FLOAT_EQ(pc().horizontalSpeed, 10.5f);
  // The new turn shows up one frame after the speed sample, and the count of 1 also shows that the
  // old 5 s turn did not come back.
  frames(1, 0.02f);
  EXPECT_EQ(countForTarget(), 1);
}

// In ordinary flight 10 is raised to 10.5, while 20 and 25 are left alone. In the launch flight
// the speed becomes 15 from either side, from 3 as well as from 40.
TEST_F(TriggerPropsTest, ForwardSpeedAfterAReboundPad) {
  struct Case {
    bool launchFlight;
    float before;
    float after;
  };
  for (Case c :
       {Case{false, 10, 10.5f}, Case{false, 20, 20}, Case{false, 25, 25}, Case{true, 3, 15}, Case{true, 40, 15}}) {
    SCOPED_TRACE(c.before);
    // Waits out the half second in which the previous row's pad blocks the next one; without it,
    // every row after the first would do nothing.
    advance(0.6, 0.02f);
    // Set for each row because the pad itself clears the flag, as the last check shows.
    pc().isFirestFlying = c.launchFlight;
    body()->setVelocity({c.before, 0, 0});
    rebound();
    EXPECT_FLOAT_EQ(body()->velocity().x, c.after);
    EXPECT_FALSE(pc().isFirestFlying);
  }
}

TEST_F(TriggerPropsTest, TheFirstPadOfTheLaunchFlightRemovesTheBackdrop) {
  pc().firstRiseTime = 3.0f;
  pc().FirstFly();
  frames(2, 0.02f);
  GameObject* bg = byId("fakeBackground");
  // Makes sure the backdrop still exists after the launch, so that its absence below is the pad's
  // doing.
  ASSERT_NE(bg, nullptr);
  rebound();
  // Destruction completes at the end of a frame, so the lookup by id needs this frame first.
  frames(1, 0.02f);
  EXPECT_EQ(pc().fakeBackground.get(), nullptr);
  EXPECT_EQ(byId("fakeBackground"), nullptr);
}

TEST_F(TriggerPropsTest, APadWithinHalfASecondOfAPadOrStrikeDoesNothing) {
  // The times run from this pad: a second one at 0.3 s is ignored, and by 0.6 s the block is over.
  rebound();
  advance(0.3, 0.02f);
  // A pad that acted would turn this 10 into 10.5, so the unchanged speed is a sign of its own
  // that the handler stopped early.
  body()->setVelocity({10, 0, 0});
  const int combo = pc().comboNum;
  const int touches = pc().touchTimes;
  rebound();
  EXPECT_EQ(pc().comboNum, combo);
  EXPECT_EQ(pc().touchTimes, touches);
  EXPECT_FLOAT_EQ(body()->velocity().x, 10.0f);
  advance(0.3, 0.02f);
  EXPECT_TRUE(pc().canRebound);

  enter("World/StrikeProp");
  advance(0.3, 0.02f);
  rebound();
  // The strike set the count to 0 and the blocked pad did not raise it. The pad at 0.6 s after the
  // strike then starts a new combo at 1.
  EXPECT_EQ(pc().comboNum, 0);
  advance(0.3, 0.02f);
  rebound();
  EXPECT_EQ(pc().comboNum, 1);
}

TEST_F(TriggerPropsTest, ComboShowsFromTheSecondPad) {
  // The first pad counts but shows nothing: the text stays empty and the display keeps the zero
  // scale it has in the scene.
  rebound();
  EXPECT_EQ(pc().comboNum, 1);
  EXPECT_EQ(comboText().text, "");
  EXPECT_EQ(byId("combo")->localScale(), (Vec3{0, 0, 0}));
  advance(0.6, 0.02f);
  rebound();
  EXPECT_EQ(comboText().text, "Combo × 2");
  // 0.25 s and 0.35 s together pass the half-second block, so the third pad counts, and the first
  // part stops while the display is still enlarged.
  advance(0.25, 0.02f);
  EXPECT_GT(byId("combo")->localScale().x, 1.0f);  // popped
  advance(0.35, 0.02f);
  rebound();
  EXPECT_EQ(comboText().text, "Combo × 3");
  // 0.6 s after each pop the display shrinks away.
  advance(1.0, 0.02f);
  EXPECT_EQ(byId("combo")->localScale(), (Vec3{0, 0, 0}));
}

TEST_F(TriggerPropsTest, PadSwitchesItsTriggerBackOnWithItsLightAfter06s) {
  GameObject& p = prop("ReboundProp");
  rebound();
  // Child 1 is the pad's light, inactive in the scene. At 0.36 s both it and the trigger are still
  // off, and at 0.62 s both are on, which brackets the 0.6 s.
  advance(0.36, 0.01f);
  EXPECT_FALSE(p.findChild("Trigger")->activeSelf());
  EXPECT_FALSE(p.child(1)->activeSelf());
  advance(0.26, 0.02f);
  EXPECT_TRUE(p.child(1)->activeSelf());
  EXPECT_TRUE(p.findChild("Trigger")->activeSelf());
}

// ReboundProp is marked as not popping because it has no third child in the scene. For the other
// two, child 2 is the one that pops.
TEST_F(TriggerPropsTest, EachPropIsSquashedByItsOwnFactorsAndPopsItsThirdChild) {
  struct Case {
    const char* prop;
    Vec3 factors;
    bool pops;
  };
  for (Case c : {Case{"ReboundProp", {1.3f, 1.3f, 0.7f}, false}, Case{"StrikeProp", {1.0f, 0.7f, 1.3f}, true},
                 Case{"SoftProp", {1.3f, 1.3f, 0.7f}, true}}) {
    SCOPED_TRACE(c.prop);
    // A fresh scene per row, so no scale, tween or half-second block carries over from the
    // previous prop.
    load();
    pc().isFirestFlying = false;
    GameObject& p = prop(c.prop);
    // Unequal sides other than 1 tell a factor applied to the present scale from a fixed target:
    // ReboundProp must reach 2.6, 1.3 and 2.8, not 1.3, 1.3 and 0.7.
    p.setLocalScale({2, 1, 4});
    if (RigidBody* pb = p.getComponent<RigidBody>()) pb->setKinematic(true);  // a struck prop stays put
    GameObject* popper = p.childCount() >= 3 ? p.child(2) : nullptr;
    enter(std::string("World/") + c.prop);
    // Out to the factors times the scale it had over 0.1 s, back over 0.2 s;
    // the third child swells to 1.2 over 0.2 s and settles on 1 over 0.1 s.
    Vec3 most{0, 0, 0}, least{10, 10, 10};
    float popMost = 0.0f;
    const double start = now();
    // 0.36 s covers both the squash and the pop, which take 0.3 s each. The 0.01 s steps put a
    // sample close to each peak, at 0.1 s and 0.2 s; coarser steps could miss it by more than the
    // tolerance.
    while (now() - start < 0.36) {
      frames(1, 0.01f);
      const Vec3 sc = p.localScale();
      most = {std::max(most.x, sc.x), std::max(most.y, sc.y), std::max(most.z, sc.z)};
      least = {std::min(least.x, sc.x), std::min(least.y, sc.y), std::min(least.z, sc.z)};
      if (popper) popMost = std::max(popMost, popper->localScale().x);
    }
    const Vec3 base{2, 1, 4};
    const float f[3] = {c.factors.x, c.factors.y, c.factors.z};
    const float b[3] = {base.x, base.y, base.z};
    const float hi[3] = {most.x, most.y, most.z};
    const float lo[3] = {least.x, least.y, least.z};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      // A factor of 1 or more is met at the highest value seen and the base at the lowest; below 1
      // they change places. For ReboundProp's z of 4 and factor 0.7, the lowest must be 2.8 and
      // the highest 4.
      EXPECT_NEAR(f[i] >= 1.0f ? hi[i] : lo[i], f[i] * b[i], 1e-4f);
      EXPECT_NEAR(f[i] >= 1.0f ? lo[i] : hi[i], b[i], 1e-4f);
    }
    // Exact equality: the prop must end on the scale it started with, or repeated hits would
    // slowly deform it.
    EXPECT_EQ(p.localScale(), base);
    if (c.pops) {
      ASSERT_NE(popper, nullptr);
      EXPECT_NEAR(popMost, 1.2f, 1e-4f);
      EXPECT_EQ(popper->localScale(), (Vec3{1, 1, 1}));
    }
  }
}

TEST_F(TriggerPropsTest, CameraWidensTo60Then80AndLocksThenReturnsTo50) {
  // Starts below 50 so that widening and the later return both show. Pads follow at 0, 0.6 and 2.8
  // s, each far enough from the last to clear the half-second block.
  followCam().fieldOfView = 40.0f;
  rebound();
  advance(0.6, 0.02f);
  EXPECT_GT(followCam().fieldOfView, 40.0f);
  rebound();  // t = 1: widens to 80 and locks
  EXPECT_FALSE(pc().canChangeCamField);
  // At about 2.2 s the widening to 80 is complete, and neither pad's return has begun yet.
  advance(1.6, 0.02f);
  EXPECT_FLOAT_EQ(followCam().fieldOfView, 80.0f);
  advance(0.6, 0.02f);
  rebound();  // locked: no change, no new timers
  EXPECT_EQ(pc().touchTimes, 3);
  // 4.5 s after the first pad the view returns to 50 over 2 s and touchTimes
  // resets; the second pad's return comes 0.6 s later.
  advance(4.5 - 2.8 + 0.05, 0.02f);
  // At about 4.55 s the first pad's return has just started, which resets the count, but the lock
  // stays on for the 2 s the return takes.
  EXPECT_EQ(pc().touchTimes, 0);
  EXPECT_FALSE(pc().canChangeCamField);
  // The first pad's timer lifts the lock at 6.5 s, although the second pad
  // locked it later.
  advance(2.0, 0.02f);
  EXPECT_TRUE(pc().canChangeCamField);
  // The second pad's return runs from 5.1 to 7.1 s, so at about 7.35 s both returns are over and
  // the view rests at 50.
  advance(0.8, 0.02f);
  EXPECT_FLOAT_EQ(followCam().fieldOfView, 50.0f);
}

TEST_F(TriggerPropsTest, PadsDoNothingAfterDeath) {
  // canRebound staying true shows that the handler left before starting its half-second block, not
  // just that the effects were skipped.
  pc().isPlayerDead = true;
  rebound();
  EXPECT_TRUE(pc().canRebound);
  EXPECT_EQ(pc().comboNum, 0);
  EXPECT_EQ(named("Particle").size(), 0u);
}

// --- Strike ---

TEST_F(TriggerPropsTest, StrikeKnocksThePropAwayAndEndsTheCombo) {
  pc().comboNum = 3;
  body()->setVelocity({10, 2, 0});
  GameObject& p = prop("StrikeProp");
  RigidBody* pb = p.getComponent<RigidBody>();
  // Without gravity and with no speed of its own, the prop's velocity after one step comes from
  // the knock alone.
  pb->setUseGravity(false);
  pb->setVelocity({0, 0, 0});
  enter("World/StrikeProp");
  EXPECT_TRUE(logged("轻碰道具"));
  EXPECT_EQ(pc().comboNum, 0);
  EXPECT_FALSE(pc().canRebound);
  EXPECT_FALSE(pc().canStrike);
  EXPECT_FALSE(p.findChild("Trigger")->activeSelf());
  // This collider is disabled in the scene, so the strike must have switched it on.
  EXPECT_TRUE(p.getComponent<BoxCollider>()->enabled());
  EXPECT_EQ(body()->velocity(), (Vec3{10, 2, 0}));  // the character keeps its course
  EXPECT_EQ(named("Particle").size(), 1u);
  // Switched off again right before the step that is measured, so gravity cannot enter the sums
  // whatever the strike did to the setting.
  pb->setUseGravity(false);
  frames(1, 0.02f);
  // (60 v, 60 v, 100) for one step on a prop of mass 1.
  EXPECT_NEAR(pb->velocity().x, 12.0f, 1e-2f);
  EXPECT_NEAR(pb->velocity().z, 2.0f, 1e-2f);
  advance(0.25, 0.02f);
  EXPECT_GT(p.child(2)->localScale().x, 1.0f);  // child 2 pops
  // About 0.57 s after the strike both flags are back. The trigger is not, unlike a pad's, so this
  // prop can be struck only once.
  advance(0.3, 0.02f);
  EXPECT_TRUE(pc().canRebound);
  EXPECT_TRUE(pc().canStrike);
  EXPECT_FALSE(p.findChild("Trigger")->activeSelf());  // stays off
}

TEST_F(TriggerPropsTest, StrikeStillActsAfterDeathAndLeavesTheDisplay) {
  pc().isPlayerDead = true;
  pc().comboNum = 4;
  comboText().text = "Combo × 4";
  enter("World/StrikeProp");
  // Only the number is reset after death; the text keeps its old combo.
  EXPECT_EQ(pc().comboNum, 0);
  EXPECT_EQ(comboText().text, "Combo × 4");
  EXPECT_FALSE(pc().canStrike);
  // No frame has run since the first strike, so canStrike is still clear and the new count of 2
  // must survive.
  pc().comboNum = 2;
  enter("World/StrikeProp");  // canStrike clear now
  EXPECT_EQ(pc().comboNum, 2);
}

// --- Break and Soft ---

TEST_F(TriggerPropsTest, BreakShattersPropAndPenAndEndsTheRunOnce) {
  GameObject& p = prop("BreakProp");
  enter("World/BreakProp");
  // Child 0 is the intact model, which gives way to the pieces.
  EXPECT_FALSE(p.child(0)->activeSelf());
  EXPECT_TRUE(pc().isPlayerDead);
  EXPECT_FLOAT_EQ(pc().groundReboundForece, 0.0f);
  EXPECT_FALSE(player().getComponent<CapsuleCollider>()->enabled());
  EXPECT_EQ(byId("pen")->parent(), byId("world"));
  for (GameObject* piece : byId("breakPieces")->children()) {
    // The pieces' mesh colliders are disabled in the scene and come on only when the prop breaks;
    // the same holds for the pen's piece below.
    EXPECT_TRUE(piece->getComponent<MeshCollider>()->enabled());
  }
  EXPECT_TRUE(byId("penPieces")->child(0)->getComponent<MeshCollider>()->enabled());
  EXPECT_EQ(named("Particle").size(), 1u);

  // Dead blocks a second break, soft props, pads and road ends.
  p.child(0)->setActive(true);
  // The intact model was shown again just above, so a second break would betray itself by hiding
  // it.
  enter("World/BreakProp");
  enter("World/SoftProp");
  EXPECT_TRUE(p.child(0)->activeSelf());
  EXPECT_EQ(named("Particle").size(), 1u);
  // The result panel starts inactive in the scene and must be open 3.1 s after the break.
  advance(3.1);
  EXPECT_TRUE(byId("resultPanel")->activeSelf());
}

TEST_F(TriggerPropsTest, SoftSquashesTakesThePenAfter03sAndEndsTheRun) {
  GameObject& p = prop("SoftProp");
  // A running turn for the prop to stop; the count of 0 below is checked before any frame.
  tweenRotate(player(), {0, 0, -30}, 5.0f);
  enter("World/SoftProp");
  EXPECT_EQ(countForTarget(), 0);
  EXPECT_TRUE(pc().isPlayerDead);
  EXPECT_EQ(body()->velocity(), (Vec3{0, 0, 0}));
  // The pen is still with the character right after the contact and moves to the prop only once
  // 0.3 s have passed.
  EXPECT_EQ(byId("pen")->parent(), &player());
  advance(0.32, 0.02f);
  EXPECT_EQ(byId("pen")->parent(), &p);
  EXPECT_FALSE(pc().canDive);
}

// --- Road trigger and road end ---

TEST_F(TriggerPropsTest, RoadTriggerLaysTheNextSegmentAndDropsTheOldest) {
  GameObject& parent = *byId("runwayParent");
  GameObject& road0 = *byId("road0");
  // Copied now because the laying removes road0, and the position is needed after the frame that
  // destroys it.
  const Vec3 at = road0.position();
  pc().onTrigger(*road0.findChild("Trigger")->getComponent<BoxCollider>());
  EXPECT_TRUE(logged("生成新路面"));
  EXPECT_EQ(pc().roadNow.get(), &road0);
  // The removed segment remains a child until the frame ends; before this the parent would still
  // list it.
  frames(1);
  ASSERT_EQ(parent.childCount(), 2u);
  EXPECT_EQ(parent.child(0), byId("road1"));
  GameObject* laid = parent.child(1);
  // Both the laid clone and the existing segment are called Road1 and both stand 100 ahead of
  // road0, so only the pointer comparison below tells them apart.
  EXPECT_EQ(laid->name(), "Road1");
  EXPECT_EQ(laid->position(), (at + Vec3{100, 0, 0}));
  EXPECT_NE(laid, byId("road1"));
  // The yaw of 10 comes from road0, since the Road1 template has none of its own.
  EXPECT_LT(angleGap(laid->eulerAngles().y, 10.0f), 1e-3f);
}

// The level is the one CharacterData holds (1 to 50); a controller without
// one reads the stored key, where an absent key counts as level 0.
TEST_F(TriggerPropsTest, ElasticForceLevelPicksTheLevelTwoSetDuringTheLaunchFlight) {
  struct Case {
    bool fromData;  // CharacterData holds the level; else only the store does
    bool hasKey;
    std::int32_t level;
    bool launchFlight;
    const char* set;
  };
  CharacterData* data = pc().characterData.get();
  ASSERT_NE(data, nullptr);
  for (Case c : {Case{true, false, 22, true, "level1"}, Case{true, false, 23, true, "level2"},
                 Case{true, false, 50, true, "level2"}, Case{true, false, 50, false, "level1"},
                 Case{false, true, 22, true, "level1"}, Case{false, true, 23, true, "level2"},
                 Case{false, true, 72, true, "level2"}, Case{false, true, 73, true, "level1"},
                 Case{false, false, 0, true, "level1"}}) {
    SCOPED_TRACE(testing::Message() << (c.fromData ? "data " : "store ") << c.level);
    store_->deleteAll();
    if (c.hasKey) store_->setInt("ElasticForceLevel", c.level);
    data->elasticForceLevel = c.fromData ? c.level : 1;
    pc().characterData = c.fromData ? data : nullptr;
    pc().runwayAsset = byId("level1");
    pc().isFirestFlying = c.launchFlight;
    pc().onTrigger(*byId("runwayParent")->child(0)->findChild("Trigger")->getComponent<BoxCollider>());
    EXPECT_EQ(pc().runwayAsset.get(), byId(c.set));
    frames(1);
  }
  // Repeated triggers in the launch flight keep the same level-2 set.
  pc().characterData = data;
  data->elasticForceLevel = 50;
  pc().isFirestFlying = true;
  for (int i = 0; i < 2; ++i) {
    pc().onTrigger(*byId("runwayParent")->child(0)->findChild("Trigger")->getComponent<BoxCollider>());
    frames(1);
    EXPECT_EQ(pc().runwayAsset.get(), byId("level2"));
  }
}

// The window around 1000 is open at both ends: 950 and 1050 are outside, 950.1 and 1049.9 inside.
// Even in the middle nothing happens while canChangeRoad is clear.
TEST_F(TriggerPropsTest, RoadEndActsOnlyInsideItsWindow) {
  struct Case {
    float d;
    bool flag;
    bool changes;
  };
  for (Case c : {Case{950, true, false}, Case{1050, true, false}, Case{1000, false, false}, Case{1000, true, true},
                 Case{950.1f, true, true}, Case{1049.9f, true, true}}) {
    SCOPED_TRACE(c.d);
    load();
    pc().isFirestFlying = false;
    pc().canChangeRoad = c.flag;
    bar()->currentLength = c.d;
    // Stop the bar from recomputing the distance from the character.
    bar()->setEnabled(false);
    bar()->player = nullptr;
    const float before = bar()->currentLevelLength;
    enter("World/RoadEndProp");
    // The white-out appears within the call itself, while the level length follows later.
    EXPECT_EQ(countNamed("WhiteBG"), c.changes ? 1 : 0);
    EXPECT_EQ(pc().canChangeRoad, c.flag && !c.changes);
    advance(0.25);
    // At 0.25 s the old length still stands and by about 0.35 s it is 3000, so the length changes
    // together with the road set, at 0.3 s.
    EXPECT_EQ(bar()->currentLevelLength, before);
    advance(0.1);
    EXPECT_EQ(bar()->currentLevelLength, c.changes ? 3000.0f : before);
    if (c.changes) {
      EXPECT_EQ(pc().runwayAsset.get(), byId("level2"));
    }
  }
}

// Follows one run through four changes: the sets go level2, level3, level1 and level2 again, and
// each new level length is where the next window lies, except the last, 24000, which is not
// visited.
TEST_F(TriggerPropsTest, EachRoadChangeHappensOncePerWindow) {
  struct Window {
    float d;
    const char* set;
    float levelLength;
  };
  bar()->setEnabled(false);
  bar()->player = nullptr;
  for (Window w : {Window{1000, "level2", 3000}, Window{3000, "level3", 6000}, Window{6000, "level1", 12000},
                   Window{12000, "level2", 24000}}) {
    SCOPED_TRACE(w.d);
    // White-outs from earlier rows remain in the scene, so the rows compare with a starting count,
    // not with 1.
    const int whites = countNamed("WhiteBG");
    // 30 short of the mark lies inside the window, which reaches 50 to either side.
    bar()->currentLength = w.d - 30.0f;
    enter("World/RoadEndProp");
    EXPECT_EQ(countNamed("WhiteBG"), whites + 1);
    advance(0.7);
    EXPECT_EQ(pc().runwayAsset.get(), byId(w.set));
    EXPECT_EQ(bar()->currentLevelLength, w.levelLength);
    // A second road end in the same window changes nothing.
    bar()->currentLength = w.d + 30.0f;
    enter("World/RoadEndProp");
    EXPECT_EQ(countNamed("WhiteBG"), whites + 1);
    // Between windows nothing happens either; leaving the window allows the
    // next change.
    bar()->currentLength = w.d + 500.0f;
    enter("World/RoadEndProp");
    EXPECT_EQ(countNamed("WhiteBG"), whites + 1);
    // Moving the distance is not enough: the flag is lifted by the frame that follows, not by the
    // road end trigger.
    EXPECT_FALSE(pc().canChangeRoad);
    frames(1);
    EXPECT_TRUE(pc().canChangeRoad);
    // Coming back into a window that changed the road changes nothing.
    bar()->currentLength = w.d;
    // The flag is set again by now, so it is not what holds this change back; a window already
    // used must stay used.
    enter("World/RoadEndProp");
    EXPECT_EQ(countNamed("WhiteBG"), whites + 1);
    advance(0.5);
  }
}

TEST_F(TriggerPropsTest, RoadEndDoesNothingAfterDeath) {
  bar()->setEnabled(false);
  bar()->player = nullptr;
  bar()->currentLength = 1000.0f;
  pc().isPlayerDead = true;
  enter("World/RoadEndProp");
  EXPECT_EQ(countNamed("WhiteBG"), 0);
  // An untouched flag shows that the handler stopped before taking the change.
  EXPECT_TRUE(pc().canChangeRoad);
}

// --- Sea ---

TEST_F(TriggerPropsTest, SplashStandsAtY035AlsoAfterDeath) {
  // The position is set anew for each pass. The splash takes x and z from the character, but its
  // height is fixed at 0.35 rather than the character's 7.
  for (bool dead : {false, true}) {
    pc().isPlayerDead = dead;
    player().setPosition({42, 7, -1});
    enter("World/SeaSurface");
  }
  auto splashes = named("Spray");
  ASSERT_EQ(splashes.size(), 2u);
  for (GameObject* s : splashes) {
    EXPECT_EQ(s->position(), (Vec3{42, 0.35f, -1}));
    EXPECT_EQ(s->rotation(), Quat::identity());
    EXPECT_EQ(s->parent(), byId("world"));
  }
}

// --- Break component ---

TEST_F(TriggerPropsTest, BreakComponentShattersOnItsTestSwitchAndCanRepeat) {
  Break& b = *prop("BreakProp").getComponent<Break>();
  b.test = true;
  // The switch is polled by the component's frame update, so one frame is enough to shatter the
  // prop and clear it.
  frames(1);
  EXPECT_FALSE(b.test);
  for (GameObject* piece : byId("breakPieces")->children()) EXPECT_TRUE(piece->getComponent<MeshCollider>()->enabled());
  // Again: the same steps on the same pieces.
  for (GameObject* piece : byId("breakPieces")->children()) {
    // Puts the pieces back by hand, colliders off and bodies held, so that the second call has
    // something to undo.
    piece->getComponent<MeshCollider>()->setEnabled(false);
    piece->getComponent<RigidBody>()->setKinematic(true);
  }
  b.BreakIntoPieces();
  for (GameObject* piece : byId("breakPieces")->children()) {
    EXPECT_TRUE(piece->getComponent<MeshCollider>()->enabled());
    EXPECT_FALSE(piece->getComponent<RigidBody>()->isKinematic);
  }
  EXPECT_FALSE(b.test);
}

TEST_F(TriggerPropsTest, BreakWithoutPiecesOnlyClearsTheSwitch) {
  Break& b = *prop("BreakProp").getComponent<Break>();
  // Covers both ways of having nothing to scatter: an object with no children, then no object. The
  // switch is set before each call, so each check stands for its own call.
  b.fragment = byId("reboundProp")->child(1);  // an object without children
  b.test = true;
  b.BreakIntoPieces();
  EXPECT_FALSE(b.test);
  b.fragment = nullptr;
  b.test = true;
  b.BreakIntoPieces();
  EXPECT_FALSE(b.test);
}

}  // namespace
}  // namespace sf::game::test
