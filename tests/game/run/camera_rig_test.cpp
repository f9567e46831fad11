// The camera and background rig: the launch camera's follow offset, the flight
// camera's field of view, the follow point and the backdrop.

#include "run_fixture.h"

namespace sf::game::test {
namespace {

class CameraRigTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    load();
  }
  VirtualCamera& launchCam() { return *comp<VirtualCamera>("firstFlyCam"); }
  VirtualCamera& flightCam() { return *comp<VirtualCamera>("followCam"); }
};

TEST_F(CameraRigTest, FollowOffsetTweenMovesOnlyZ) {
  launchCam().followOffset() = {0, 5, -20};
  pc().ChangeCamFollowOffset(-55.0f, 1.0f);
  advance(0.5);
  const Vec3 mid = launchCam().followOffset();
  EXPECT_LT(mid.z, -20.0f);
  EXPECT_GT(mid.z, -55.0f);
  advance(0.6);
  EXPECT_EQ(launchCam().followOffset(), (Vec3{0, 5, -55}));
}

TEST_F(CameraRigTest, LaunchMovesTheFollowOffsetOutOverTheRiseAndBackOverTheDescent) {
  launchCam().followOffset() = {1, 2, -10};
  pc().firstRiseTime = 2.0f;
  pc().FirstFly();
  // Out to -55 over the rise; the way back starts at T from where it stands.
  advance(2.0 - 2 * kDt);
  EXPECT_NEAR(launchCam().followOffset().z, -55.0f, 0.05f);
  advance(2.2);
  EXPECT_EQ(launchCam().followOffset(), (Vec3{1, 2, -17.9f}));
}

TEST_F(CameraRigTest, AFieldOfViewChangeStopsTheRunningOneWhereItStands) {
  flightCam().fieldOfView = 40.0f;
  pc().ChangeFollowCamField(80.0f, 2.0f);
  advance(1.0);
  const float halfway = flightCam().fieldOfView;
  EXPECT_GT(halfway, 40.0f);
  EXPECT_LT(halfway, 80.0f);
  pc().ChangeFollowCamField(50.0f, 1.0f);
  frames(1);
  // The second starts from where the first stood: no jump.
  EXPECT_NEAR(flightCam().fieldOfView, halfway, 1.0f);
  advance(3.0);
  EXPECT_FLOAT_EQ(flightCam().fieldOfView, 50.0f);
}

TEST_F(CameraRigTest, DeadDuringAWideningEndsOn50) {
  pc().isFirestFlying = false;
  flightCam().fieldOfView = 40.0f;
  enter("World/ReboundProp");
  advance(0.7);
  enter("World/ReboundProp");  // widening to 80 under way
  advance(0.5);
  enter("World/SoftProp");  // Dead: 50 over 1 s
  advance(1.1);
  EXPECT_FLOAT_EQ(flightCam().fieldOfView, 50.0f);
  advance(1.0);
  EXPECT_FLOAT_EQ(flightCam().fieldOfView, 50.0f);  // the earlier tween does not resume
}

TEST_F(CameraRigTest, FollowPointTracksTheMansRootAtFixedHeightAndDepth) {
  // Man's root at (250, 3, 0.5) with camHeight 8.
  byId("manRoot")->setPosition({250, 3, 0.5f});
  frames(1);
  EXPECT_EQ(byId("camFollowPoint")->position(), (Vec3{250, 8, 1.77f}));
  byId("manRoot")->setPosition({260, -4, 3});
  frames(1);
  EXPECT_EQ(byId("camFollowPoint")->position(), (Vec3{260, 8, 1.77f}));
}

TEST_F(CameraRigTest, BackdropStopsFollowingOnceItsRoutineIsStopped) {
  pc().firstRiseTime = 3.0f;
  pc().FirstFly();
  body()->setUseGravity(false);
  frames(1);
  GameObject& bg = *byId("fakeBackground");
  player().setPosition({100, 5, 0});
  body()->setVelocity({0, 0, 0});
  frames(2);
  const float x = bg.position().x;
  EXPECT_FLOAT_EQ(x, player().position().x + 15.0f);
  pc().stopRoutine("MoveFakeBackground");
  player().setPosition({200, 5, 0});
  frames(2);
  EXPECT_FLOAT_EQ(bg.position().x, x);
}

TEST_F(CameraRigTest, BackdropFollowsOnlyInXAndKeepsItsOwnHeightAndDepth) {
  GameObject& bg = *byId("fakeBackground");
  bg.setActive(true);
  pc().startRoutine("MoveFakeBackground", pc().MoveFakeBackground());
  struct Case {
    float characterX;
    Vec3 backdropBefore;  // where something else has put it since the last frame
  };
  for (Case c : {Case{100, {0, 2, 3}}, Case{250, {40, -7.5f, 12}}, Case{-30, {115, 0, -1}}}) {
    player().setPosition({c.characterX, 60, -4});
    bg.setPosition(c.backdropBefore);
    frames(1);
    EXPECT_EQ(bg.position(), (Vec3{c.characterX + 15.0f, c.backdropBefore.y, c.backdropBefore.z})) << c.characterX;
  }
}

TEST_F(CameraRigTest, FlightCameraTakesOverAtTwiceTheRiseTime) {
  flightCam().priority = 10;
  pc().firstRiseTime = 1.5f;
  pc().FirstFly();
  advance(2.9);
  EXPECT_EQ(flightCam().priority, 10);
  advance(0.15);
  EXPECT_EQ(flightCam().priority, 100);
}

}  // namespace
}  // namespace sf::game::test
