/*
 * Draws one particle system between a camera and a red wall and judges it by pixels read back,
 * particle counts and draw statistics. Each test loads the scene, runs a set number of frames at
 * 60 per second, then samples mostly the picture's centre, where red means the wall shows and
 * green or blue means the particle covers it.
 */
#include <string>

#include "engine/particles/particle_system.h"
#include "frontend_fixture.h"

namespace sf::frontend::test {
namespace {

class ParticleRenderTest : public FrontendTest {
 protected:
  // The component types are registered before the base builds the engine, and particles are
  // installed after it, since they need that engine. A skip in the base only leaves the base's own
  // SetUp, hence the check here.
  void SetUp() override {
    registerParticleComponents();
    FrontendTest::SetUp();
    if (IsSkipped()) return;
    installParticles(*engine_);
  }
  // A camera 10 m behind the origin looking along +Z at a red wall; one
  // particle system 5 m in front of the camera with the given fields.
  void loadWith(const std::string& systemFields) {
    // The fields are pasted between braces, so they must be bare JSON members separated by commas.
    // The wall is unlit, which keeps its red independent of the light.
    load(R"({
      "settings": {"fogStart": 200, "fogEnd": 400},
      "materials": [{"name": "Red", "color": [0.9, 0.1, 0.1, 1], "shader": "unlit"}],
      "objects": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -10],
         "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
        {"name": "Wall", "position": [0, 1, 5], "scale": [40, 40, 1],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "@Red"}}]},
        {"name": "Sparks", "position": [0, 1, -5],
         "components": [{"type": "ParticleSystem", "fields": {)" +
         systemFields + R"(}}]}
      ]})");
  }
  ParticleSystem& sparks() { return *scene().find("Sparks")->getComponent<ParticleSystem>(); }
  // Adding 0.5 rounds to the nearest frame: 0.1 s gives 6 frames, 0.05 s gives 3.
  void runFor(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) frame();
  }
};

// One still particle, 2 m across, straight ahead of the camera.
const std::string kOneStill =
    R"("burstCount": 1, "rateOverTime": 0, "startSpeed": 0, "startLifetime": 1, "startSize": 2, "endSize": 2,
       "startColor": [0, 1, 0, 1], "endColor": [0, 0, 1, 1], "duration": 0.5)";

TEST_F(ParticleRenderTest, ParticleTakesItsColourOverLifeAndGoesAtTheEnd) {
  loadWith(kOneStill);
  runFor(0.1f);
  ASSERT_EQ(sparks().particleCount(), 1);
  keepPicture("particle_young");
  Pixel young = at(kWidth / 2, kHeight / 2);
  EXPECT_GT(young.g, 180);
  EXPECT_LT(young.r, 60);
  EXPECT_LT(young.b, 60);
  // Now 54 frames, 0.9 s into a life of 1 s, so the colour is nearly all blue. The next 12 frames
  // pass the end of that life.
  runFor(0.8f);
  ASSERT_EQ(sparks().particleCount(), 1);
  Pixel old = at(kWidth / 2, kHeight / 2);
  EXPECT_GT(old.b, 150);
  EXPECT_LT(old.g, 80);
  runFor(0.2f);
  ASSERT_EQ(sparks().particleCount(), 0);
  Pixel gone = at(kWidth / 2, kHeight / 2);
  EXPECT_GT(gone.r, 180);
  EXPECT_LT(gone.g, 60);
}

TEST_F(ParticleRenderTest, ParticleIsASoftDiscOfItsSize) {
  loadWith(kOneStill);
  runFor(0.05f);
  // 2 m at 5 m with a 60 degree view: about 0.35 of the picture's height.
  int across = static_cast<int>(kHeight * 2.0f / (2.0f * 5.0f * 0.57735f));
  // With across at 66, the disc's radius is 33 pixels. The samples lie 16 and 49 to the right, and
  // 29 both right and up: about 41 from the centre, outside the disc but inside a square of that
  // size.
  Pixel centre = at(kWidth / 2, kHeight / 2);
  Pixel inside = at(kWidth / 2 + across / 4, kHeight / 2);
  Pixel outside = at(kWidth / 2 + across * 3 / 4, kHeight / 2);
  Pixel corner = at(kWidth / 2 + across * 9 / 20, kHeight / 2 - across * 9 / 20);
  EXPECT_GT(centre.g, 200);
  EXPECT_GT(inside.g, 100);
  EXPECT_GT(outside.r, 180);  // the wall beside it
  EXPECT_LT(outside.g, 40);
  EXPECT_GT(corner.r, 150);  // round, not square
}

TEST_F(ParticleRenderTest, FadingParticleShowsWhatIsBehindIt) {
  loadWith(R"("burstCount": 1, "rateOverTime": 0, "startSpeed": 0, "startLifetime": 1, "startSize": 2,
              "endSize": 2, "startColor": [0, 1, 0, 1], "endColor": [0, 1, 0, 0], "duration": 0.5)");
  runFor(0.1f);
  Pixel solid = at(kWidth / 2, kHeight / 2);
  // At 36 frames the alpha is near 0.4, so the wall's red comes through.
  runFor(0.5f);
  Pixel half = at(kWidth / 2, kHeight / 2);
  EXPECT_GT(solid.g, 200);
  EXPECT_GT(half.r, solid.r + 60);
  EXPECT_LT(half.g, solid.g - 60);
}

TEST_F(ParticleRenderTest, HiddenWithTheirObjectAndNotDrawnBehindTheCamera) {
  loadWith(kOneStill);
  runFor(0.1f);
  // Taken while the particle shows, as the baseline for the hidden frame.
  const int calls = renderer().lastFrameStats().drawCalls;
  GameObject* sparksObject = scene().find("Sparks");
  ASSERT_NE(sparksObject, nullptr);
  sparksObject->setActive(false);
  frame();
  EXPECT_GT(at(kWidth / 2, kHeight / 2).r, 180);
  EXPECT_EQ(renderer().lastFrameStats().drawCalls, calls - 1);
  sparksObject->setActive(true);
  scene().find("Main Camera")->setPosition({0, 1, 0});  // past the particle
  frame();
  EXPECT_GT(at(kWidth / 2, kHeight / 2).r, 180);
  EXPECT_LT(at(kWidth / 2, kHeight / 2).g, 40);
}

TEST_F(ParticleRenderTest, ManySystemsEachDrawOneBatch) {
  loadWith(R"("burstCount": 300, "maxParticles": 300, "rateOverTime": 0, "startSpeed": 2, "spreadAngle": 180,
              "startLifetime": 2, "startSize": 0.1, "endSize": 0.3, "duration": 1)");
  runFor(0.2f);
  ASSERT_EQ(sparks().particleCount(), 300);
  // Copied, because later frames change the statistics. Each particle is two triangles, so the
  // second system's 300 add 600 but only one draw call.
  const FrameStats one = renderer().lastFrameStats();
  scene().instantiate(*scene().find("Sparks"), nullptr, {2, 1, -5}, {});
  runFor(0.05f);
  const FrameStats two = renderer().lastFrameStats();
  EXPECT_EQ(two.drawCalls, one.drawCalls + 1);
  EXPECT_EQ(two.triangles, one.triangles + 600);
}

}  // namespace
}  // namespace sf::frontend::test
