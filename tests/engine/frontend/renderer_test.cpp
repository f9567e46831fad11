#include <string>

#include "engine/frontend/gl.h"
#include "frontend_fixture.h"

namespace sf::frontend::test {
namespace {

// A camera 10 m behind the origin looking along +Z, a red box in front of it,
// a grey ground, a sky.
std::string sceneWith(const std::string& extraObjects, float exposure = 1.6f) {
  return R"({
    "settings": {"skybox": "@Sky", "fogStart": 200, "fogEnd": 400, "lightDirection": [-0.3, -1, 0.5]},
    "materials": [
      {"name": "Sky", "shader": "sky", "floats": {"_Exposure": )" +
         std::to_string(exposure) + R"(, "_Rotation": 0},
       "colors": {"_SkyTint": [0.3, 0.45, 0.6, 1], "_HorizonColor": [0.5, 0.55, 0.6, 1]}},
      {"name": "Red", "color": [0.9, 0.1, 0.1, 1]},
      {"name": "Ground", "color": [0.4, 0.45, 0.4, 1]}
    ],
    "objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -10],
       "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
      {"name": "Ground", "position": [0, -1, 0], "scale": [5, 1, 5],
       "components": [{"type": "MeshRenderer", "fields": {"mesh": "plane", "material": "@Ground"}}]},
      {"name": "Box", "position": [0, 1, 0], "scale": [2, 2, 2],
       "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "@Red"}}]}
      )" +
         extraObjects + R"(
    ]
  })";
}

TEST_F(FrontendTest, SceneIsDrawnWithTheObjectColourWhereItStands) {
  load(sceneWith(""));
  frame();
  keepPicture("box_scene");
  // The box is straight ahead: the centre of the picture is red.
  Pixel c = at(kWidth / 2, kHeight / 2);
  EXPECT_GT(c.r, 90);
  EXPECT_GT(c.r, c.g * 2);
  EXPECT_GT(c.r, c.b * 2);
  // The top of the picture is sky, bluish rather than red.
  Pixel top = at(kWidth / 2, 2);
  EXPECT_GT(top.b, top.r);
  EXPECT_GT(renderer().lastFrameStats().drawCalls, 2);
  EXPECT_GT(renderer().lastFrameStats().triangles, 12);
}

TEST_F(FrontendTest, ObjectsMoveOnScreenWithTheirPosition) {
  load(sceneWith(""));
  scene().find("Box")->setPosition({2.5f, 1, 0});  // to the right (+X is right, looking along +Z)
  frame();
  Pixel right = at(kWidth * 3 / 4, kHeight / 2);
  Pixel left = at(kWidth / 4, kHeight / 2);
  EXPECT_GT(right.r, right.g * 2);
  EXPECT_LT(left.r, left.g * 2);
}

TEST_F(FrontendTest, SkyExposureDarkensThePicture) {
  load(sceneWith("", 1.6f));
  frame();
  double bright = meanBrightness(0, kHeight / 4);
  scene().skybox()->setFloat("_Exposure", 0.9f);
  frame();
  keepPicture("sky_dark");
  double dark = meanBrightness(0, kHeight / 4);
  EXPECT_LT(dark, bright * 0.7);
  EXPECT_GT(dark, 5);
}

TEST_F(FrontendTest, SeeThroughSpriteTakesItsAlpha) {
  load(sceneWith(R"(,{"name": "Star", "position": [0, 1, -5], "scale": [4, 4, 1],
       "components": [{"type": "SpriteRenderer", "fields": {"sprite": "white", "color": [1, 1, 1, 0]}}]})"));
  frame();
  Pixel hidden = at(kWidth / 2, kHeight / 2);
  scene().find("Star")->getComponent<SpriteRenderer>()->color = {1, 1, 1, 1};
  frame();
  Pixel shown = at(kWidth / 2, kHeight / 2);
  scene().find("Star")->getComponent<SpriteRenderer>()->color = {1, 1, 1, 0.5f};
  frame();
  Pixel half = at(kWidth / 2, kHeight / 2);
  EXPECT_GT(shown.g, 240);
  EXPECT_LT(hidden.g, 60);
  EXPECT_GT(half.g, hidden.g + 60);
  EXPECT_LT(half.g, shown.g - 60);
}

TEST_F(FrontendTest, WorldCanvasIsDrawnInTheSceneInFrontOfTheBox) {
  // 200 canvas units at a scale of 0.01: a 2 m square 5 m before the camera,
  // in front of the red box, hidden by nothing.
  load(sceneWith(R"(,{"name": "Sign", "position": [0, 1, -5], "scale": [0.01, 0.01, 0.01],
       "components": [{"type": "Canvas", "fields": {"renderMode": "world", "referenceSize": [200, 200]}}],
       "children": [{"name": "Face", "components": [{"type": "UiRect", "fields": {"size": [200, 200]}},
                                                    {"type": "Image", "fields": {"color": [0, 1, 0, 1]}}]}]})"));
  frame();
  Pixel c = at(kWidth / 2, kHeight / 2);
  EXPECT_GT(c.g, 200);
  EXPECT_LT(c.r, 40);
  // Turned away by 180 degrees it is still seen (from behind).
  scene().find("Sign")->setEulerAngles({0, 180, 0});
  frame();
  EXPECT_GT(at(kWidth / 2, kHeight / 2).g, 200);
  // Moved behind the box, the box hides it.
  scene().find("Sign")->setPosition({0, 1, 5});
  frame();
  Pixel hidden = at(kWidth / 2, kHeight / 2);
  EXPECT_GT(hidden.r, hidden.g * 2);
}

TEST_F(FrontendTest, EdgesAreSmoothed) {
  // A flat red square turned by 30 degrees on black: without smoothing every
  // pixel is either red or black; with it the slanted edges blend.
  load(R"({
    "materials": [{"name": "Red", "shader": "unlit", "color": [1, 0, 0, 1]}],
    "objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "background": [0, 0, 0, 1]}}]},
      {"name": "Square", "euler": [0, 0, 30], "scale": [3, 3, 0.1],
       "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "@Red", "castShadow": false}}]}
    ]})");
  frame();
  std::vector<std::uint8_t> px = renderer().readPixels();
  int red = 0, between = 0;
  for (std::size_t i = 0; i < px.size(); i += 4) {
    if (px[i] > 240) ++red;
    else if (px[i] > 30 && px[i] < 220) ++between;
  }
  EXPECT_GT(red, 500);
  // Edges are smoothed on every driver: by multisampling where the driver
  // has it, else by the smoothing pass after drawing.
  EXPECT_GT(between, 40);
}

TEST_F(FrontendTest, CaptureWritesAPngOfTheScreenSize) {
  load(sceneWith(""));
  frame();
  std::string path = std::string(SF_BINARY_DIR) + "/frontend_capture_test.png";
  std::remove(path.c_str());
  ASSERT_NE(engine_->screenCapture(), nullptr);
  std::string error;
  ASSERT_TRUE(engine_->screenCapture()->capture(path, &error)) << error;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char head[24] = {};
  ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
  std::fclose(f);
  EXPECT_EQ(head[1], 'P');
  EXPECT_EQ(head[2], 'N');
  // IHDR width and height, big-endian.
  int w = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
  int h = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  EXPECT_FALSE(engine_->screenCapture()->capture("/nonexistent-folder/x.png", &error));
  EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
}

}  // namespace
}  // namespace sf::frontend::test
