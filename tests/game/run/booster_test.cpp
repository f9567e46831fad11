// Booster arches: the forward speed they leave, the stored sample the next
// bounce keeps, and what they leave alone.

#include "game/run/booster.h"

#include <cmath>
#include <limits>
#include <string>

#include "run_fixture.h"

namespace sf::game::test {
namespace {

// The run fixture with a booster (x 1.5 up to 60 m/s, lifting to 5 m/s) and a
// brake (x 0.3 for a pair faster than 20 m/s) beside the other props.
std::string BoosterScene() {
  std::string s = kRunScene;
  const std::string at = R"({"name": "Runways")";
  const std::string props = R"(
      {"name": "Booster", "position": [1000, -100, 0], "children": [
        {"name": "Trigger", "tag": "Boost", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
          {"type": "Booster", "id": "boost", "fields": {"boost": 1.5, "maxSpeed": 60, "lift": 5, "arch": "@arch"}}]},
        {"name": "Arch", "id": "arch", "scale": [2, 2, 2]}
      ]},
      {"name": "Headwind", "position": [1100, -100, 0], "children": [
        {"name": "Trigger", "tag": "Boost", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
          {"type": "Booster", "id": "brake", "fields": {"boost": 0.3, "minSpeed": 20}}]}
      ]},
)";
  s.insert(s.find(at), props);
  return s;
}

class BoosterTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    load(BoosterScene());
    pc().isFirestFlying = false;
  }
  // The pair's capsule enters the booster's trigger, as the physics hands it over.
  void pass(const char* id) { comp<Booster>(id)->onTrigger(*player().getComponent<CapsuleCollider>()); }
};

TEST_F(BoosterTest, ForwardSpeedAfterAPass) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* id;
    float before;
    float after;
  };
  for (Case c : {Case{"boost", 10, 15}, Case{"boost", 50, 60}, Case{"boost", 60, 60}, Case{"boost", 90, 90},
                 Case{"boost", 0, 0}, Case{"boost", -8, -8}, Case{"brake", 250, 75}, Case{"brake", 40, 12},
                 Case{"brake", 20, 20}, Case{"brake", 15, 15}}) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.before));
    EXPECT_FLOAT_EQ(comp<Booster>(c.id)->BoostedSpeed(c.before), c.after);
    body()->setVelocity({c.before, -3, 0});
    pass(c.id);
    EXPECT_FLOAT_EQ(body()->velocity().x, c.after);
    // The booster lifts a fall to 5 m/s; the brake, without a lift, keeps it.
    EXPECT_FLOAT_EQ(body()->velocity().y, std::string(c.id) == "boost" ? 5.0f : -3.0f);
  }
  EXPECT_TRUE(std::isnan(comp<Booster>("boost")->BoostedSpeed(nan)));
}

TEST_F(BoosterTest, ThePassLiftsTheFallAndTheNextBounceKeepsTheNewSpeed) {
  body()->setVelocity({30, -8, 1});
  pc().horizontalSpeed = 30;
  pass("boost");
  EXPECT_EQ(body()->velocity(), (Vec3{45, 5, 1}));
  EXPECT_FLOAT_EQ(pc().horizontalSpeed, 45);
  // A climb faster than the lift is kept.
  body()->setVelocity({40, 9, 0});
  pass("boost");
  EXPECT_EQ(body()->velocity(), (Vec3{60, 9, 0}));
  // The next bounce keeps 80 % of the boosted speed, as after a pad.
  pc().TouchGround();
  EXPECT_FLOAT_EQ(body()->velocity().x, 48.0f);
  // Each pass counts as a prop met; the arch punches and comes back to its size.
  ASSERT_FALSE(pc().propsMet().empty());
  EXPECT_EQ(pc().propsMet().back(), (std::pair<std::string, int>{"Booster", 2}));
  frames(8, 0.02f);
  EXPECT_GT(byId("arch")->localScale().x, 2.0f);
  advance(1.0, 0.02f);
  EXPECT_EQ(byId("arch")->localScale(), (Vec3{2, 2, 2}));
}

TEST_F(BoosterTest, NothingForADeadPairAColliderOfAnotherBodyOrAPassThatChangesNothing) {
  // At the top speed and climbing faster than the lift; too slow for the brake.
  pc().horizontalSpeed = 12;
  for (const char* id : {"boost", "brake"}) {
    const Vec3 v = id[1] == 'o' ? Vec3{60, 9, 0} : Vec3{18, -2, 0};
    body()->setVelocity(v);
    pass(id);
    EXPECT_EQ(body()->velocity(), v) << id;
  }
  EXPECT_FLOAT_EQ(pc().horizontalSpeed, 12);
  body()->setVelocity({30, -8, 0});
  pc().isPlayerDead = true;
  pass("boost");
  EXPECT_EQ(body()->velocity(), (Vec3{30, -8, 0}));
  pc().isPlayerDead = false;
  // A rag-doll's bone entering the arch carries no controller.
  comp<Booster>("boost")->onTrigger(triggerOf("World/ReboundProp"));
  EXPECT_EQ(body()->velocity(), (Vec3{30, -8, 0}));
  EXPECT_TRUE(pc().propsMet().empty());
}

}  // namespace
}  // namespace sf::game::test
