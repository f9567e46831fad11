// The end of the run: Dead, the result panel three seconds later and the
// money of the run from the distance.

#include <limits>

#include "run_fixture.h"

namespace sf::game::test {
namespace {

class EndOfRunTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    load();
    // The distance is set by the tests, not computed from the character.
    bar()->setEnabled(false);
    bar()->player = nullptr;
  }
  GameObject& panel() { return *byId("resultPanel"); }
  Text& moneyText() { return *comp<Text>("resultMoneyText"); }
};

TEST(PlayerControllerMoney, MoneyIsTheTruncatedSinglePrecisionProduct) {
  struct Case {
    float metres;
    std::int32_t money;
  };
  for (Case c : {Case{100, 99}, Case{50.5f, 49}, Case{12.3f, 12}, Case{1000, 990}, Case{2.0f, 1}, Case{1.0f, 0},
                 Case{-3.0f, -2}, Case{0, 0}})
    EXPECT_EQ(PlayerController::MoneyForLength(c.metres), c.money) << c.metres;
}

TEST(PlayerControllerMoney, DistancesBeyondThe32BitRangeSaturate) {
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(PlayerController::MoneyForLength(3e9f), kMax);
  EXPECT_EQ(PlayerController::MoneyForLength(std::numeric_limits<float>::infinity()), kMax);
  EXPECT_EQ(PlayerController::MoneyForLength(-3e9f), kMin);
  EXPECT_EQ(PlayerController::MoneyForLength(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST_F(EndOfRunTest, PanelOpensThreeSecondsAfterTheStopWithTheMoneyOfThatMoment) {
  bar()->currentLength = 50.0f;
  pc().isStartFly = true;
  frames(1);  // forward speed exactly 0: the run ends
  advance(1.0);
  bar()->currentLength = 100.0f;  // read when the panel opens, not at the stop
  advance(1.9);
  EXPECT_FALSE(panel().activeSelf());
  advance(0.15);
  EXPECT_TRUE(panel().activeSelf());
  EXPECT_EQ(data_->resultMoney, 99);
  EXPECT_EQ(moneyText().text, "99");
}

TEST_F(EndOfRunTest, NegativeMoneyShowsItsSign) {
  bar()->currentLength = -3.0f;
  pc().ShowDeadPanel();
  advance(3.05);
  EXPECT_EQ(data_->resultMoney, -2);
  EXPECT_EQ(moneyText().text, "-2");
}

TEST_F(EndOfRunTest, DeadStopsTheCharacterLetsTheRigsGoAndOpensThePanel) {
  body()->setVelocity({12, 3, 0});
  pc().canDive = true;
  pc().comboNum = 5;
  GameObject& world = *byId("world");
  const Vec3 womanAt = byId("womanRig")->position();
  enter("World/SoftProp");
  EXPECT_TRUE(pc().isPlayerDead);
  EXPECT_FALSE(pc().canDive);
  EXPECT_EQ(pc().comboNum, 0);
  EXPECT_EQ(body()->velocity(), (Vec3{0, 0, 0}));
  EXPECT_TRUE(comp<Ragdoll>("woman")->isDead());
  EXPECT_TRUE(comp<Ragdoll>("man")->isDead());
  EXPECT_EQ(byId("womanRig")->parent(), &world);
  EXPECT_EQ(byId("manRig")->parent(), &world);
  EXPECT_EQ(byId("womanRig")->position(), womanAt);
  // The rigs no longer move with the character.
  player().setPosition({50, 5, 0});
  EXPECT_EQ(byId("womanRig")->position(), womanAt);
  // Hanging still: no gravity pulls it down.
  const float y = player().position().y;
  advance(0.5, 0.02f);
  EXPECT_NEAR(player().position().y, y, 1e-4f);
  bar()->currentLength = 1000.0f;
  advance(2.6);
  EXPECT_TRUE(panel().activeSelf());
  EXPECT_EQ(moneyText().text, "990");
}

TEST_F(EndOfRunTest, DeadWhileFlyingArmedOpensThePanelTwice) {
  pc().isStartFly = true;
  body()->setVelocity({8, 0, 0});
  frames(1);
  bar()->currentLength = 10.0f;
  enter("World/SoftProp");
  frames(1);  // the zero speed Dead set ends the run in the frame loop too
  EXPECT_FALSE(pc().isStartFly);
  advance(2.98);
  EXPECT_TRUE(panel().activeSelf());
  EXPECT_EQ(moneyText().text, "9");
  // The second opening writes the money again from the distance of its moment.
  bar()->currentLength = 20.0f;
  advance(0.1);
  EXPECT_EQ(moneyText().text, "19");
}

TEST_F(EndOfRunTest, APendingOpeningNeverRunsAfterAReload) {
  pc().ShowDeadPanel();
  advance(1.0);
  load();
  bar()->setEnabled(false);
  advance(3.0);
  EXPECT_FALSE(panel().activeSelf());
}

}  // namespace
}  // namespace sf::game::test
