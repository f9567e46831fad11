// The distance bar: the run distance in tenths of a metre from X = 7.9, the
// level fill, the label and the launch distance.

#include "../run/run_fixture.h"

namespace sf::game::test {
namespace {

class ProgressBarTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    load();
  }
  ProgressBar& pb() { return *bar(); }
  void at(float x) {
    player().setPosition({x, 5, 0});
    frames(1);
  }
  Slider& slider() { return *comp<Slider>("slider"); }
  Image& fill() { return *comp<Image>("fill"); }
  Text& label() { return *comp<Text>("distanceText"); }
};

TEST_F(ProgressBarTest, FirstFrameFindsTheCharacterAndEmptiesTheWidgets) {
  EXPECT_EQ(pb().player.get(), &player());
  // Set up on the first frame: the distance of the first frame already shows.
  EXPECT_EQ(label().text, "2.1m");
}

TEST_F(ProgressBarTest, DistanceCountsFromX79InTenthsOfAMetre) {
  struct Case {
    float x;
    float fly;
    const char* text;
  };
  for (Case c : {Case{7.9f, 0, "0m"}, Case{107.9f, 0, "100m"}, Case{20.2f, 0, "12.3m"}, Case{20.24f, 0, "12.3m"},
                 Case{3.9f, 0, "-4m"}, Case{0.0f, 0, "-7.9m"}, Case{7.9f, 50.0f, "50m"}}) {
    SCOPED_TRACE(c.x);
    pb().firstFlyLength = c.fly;
    at(c.x);
    EXPECT_EQ(label().text, c.text);
    EXPECT_FLOAT_EQ(pb().currentLength, ProgressBar::LengthAt(c.x, c.fly));
  }
}

TEST_F(ProgressBarTest, ExactHalvesRoundToTheEvenTenth) {
  // (firstFlyLength + x) x 10 exactly halfway: 12.5 -> 12, 13.5 -> 14.
  struct Case {
    float x;
    float length;
  };
  for (Case c :
       {Case{1.25f, 1.2f - 7.9f}, Case{1.35f, 1.4f - 7.9f}, Case{0.25f, 0.2f - 7.9f}, Case{-1.25f, -1.2f - 7.9f}})
    EXPECT_FLOAT_EQ(ProgressBar::LengthAt(c.x, 0.0f), c.length) << c.x;
}

TEST_F(ProgressBarTest, FillUsesTheUnroundedDistanceOverTheLevelLength) {
  at(7.9f);
  EXPECT_FLOAT_EQ(slider().value, 0.0f);
  EXPECT_FLOAT_EQ(fill().fillAmount, 0.0f);
  at(507.9f + 0.04f);
  EXPECT_NEAR(pb().progress, 500.04f / 1000.0f, 1e-6f);
  EXPECT_FLOAT_EQ(slider().value, pb().progress);
  EXPECT_FLOAT_EQ(fill().fillAmount, pb().progress);
  // Behind the start: negative distance and fraction.
  at(2.9f);
  EXPECT_LT(pb().progress, 0.0f);
  EXPECT_EQ(label().text, "-5m");
}

TEST_F(ProgressBarTest, ChangeSliderSetsTheLevelLengthAndPicture) {
  pb().ChangeSlider(3, 6000);
  EXPECT_EQ(pb().currentLevelLength, 6000.0f);
  EXPECT_EQ(pb().nowBGImg, "level3.png");
  at(3007.9f);  // 3000 m
  EXPECT_FLOAT_EQ(fill().fillAmount, 0.5f);
  pb().ChangeSlider(9, 100);  // no picture for that level: the picture stays
  EXPECT_EQ(pb().nowBGImg, "level3.png");
  EXPECT_EQ(pb().currentLevelLength, 100.0f);
}

TEST_F(ProgressBarTest, ALevelLengthOfZeroLeavesTheFillEmpty) {
  pb().currentLevelLength = 0.0f;
  at(100.0f);
  EXPECT_EQ(pb().progress, 0.0f);
  EXPECT_EQ(fill().fillAmount, 0.0f);
  EXPECT_EQ(label().text, "92.1m");
}

TEST_F(ProgressBarTest, FirstFlyBarCountsTheLaunchDistanceInOverTheRise) {
  data_->firstFlyDistance = 120.0f;
  pc().firstRiseTime = 2.0f;
  pb().FirstFlyBar();
  advance(1.0);
  EXPECT_GT(pb().firstFlyLength, 60.0f);  // out-quad: more than half at half time
  EXPECT_LT(pb().firstFlyLength, 120.0f);
  advance(1.1);
  EXPECT_EQ(pb().firstFlyLength, 120.0f);
  at(7.9f);
  EXPECT_EQ(label().text, "120m");
}

TEST_F(ProgressBarTest, TheLaunchTweenEndsWithTheBar) {
  data_->firstFlyDistance = 120.0f;
  pc().firstRiseTime = 2.0f;
  pb().FirstFlyBar();
  frames(2);
  const TweenTarget target = tweenTarget(pb().gameObject());
  EXPECT_EQ(engine_->tweens().countForTarget(target), 1);
  engine_->scene().destroy(pb().gameObject());
  frames(1);
  // Nothing writes into the destroyed bar afterwards.
  EXPECT_EQ(engine_->tweens().countForTarget(target), 0);
  advance(3.0);
}

}  // namespace
}  // namespace sf::game::test
