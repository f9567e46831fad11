// What the renderer does to draw less on a software rasteriser without
// changing the picture: meshes out of view are left out, opaque meshes go
// near first and ground last, the sky is worked out with cheap arithmetic,
// letters' quads cover only their ink, the scene is left out under panels
// that surely cover it, the smoothing runs only where the scene drew, a still
// view's sky is kept and copied; and the
// count of fragments each pass shades, which the benchmark reports.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/frontend/gl.h"
#include "frontend_fixture.h"

namespace sf::frontend::test {
namespace {

// How far two frames of the same size lie apart, measured as the render
// tests compare the GL and GLES pictures: the mean absolute difference per
// channel (of 255) and the share of pixels off by more than 4 in a channel.
struct Apart {
  double mean = 0, offShare = 0;
  int largest = 0;
};
Apart apart(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  Apart d;
  double sum = 0;
  std::size_t off = 0;
  const std::size_t pixels = a.size() / 4;
  for (std::size_t i = 0; i < pixels; ++i) {
    int worst = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const int diff = std::abs(int(a[i * 4 + k]) - int(b[i * 4 + k]));
      sum += diff;
      worst = std::max(worst, diff);
    }
    d.largest = std::max(d.largest, worst);
    off += worst > 4;
  }
  d.mean = sum / static_cast<double>(pixels * 3);
  d.offShare = static_cast<double>(off) / static_cast<double>(pixels);
  return d;
}

// Puts the main camera at `position`, turned by `euler`.
void placeCamera(Scene& scene, Vec3 position, Vec3 euler) {
  GameObject& cam = *scene.find("Main Camera");
  cam.setPosition(position);
  cam.setEulerAngles(euler);
}

// A ground far larger than the view, boxes and balls overlapping one another
// at several depths, things behind the camera and beside the view, and a box
// above the top of the view whose blob shadow falls on ground in view.
const char* kCrowdedScene = R"({
  "settings": {"skybox": "@Sky", "fogStart": 60, "fogEnd": 200, "lightDirection": [-0.3, -1, 0.4]},
  "materials": [
    {"name": "Sky", "shader": "sky", "floats": {"_Exposure": 1.6}},
    {"name": "Ground", "color": [0.4, 0.6, 0.35, 1]},
    {"name": "Road", "color": [0.35, 0.36, 0.4, 1]},
    {"name": "Red", "color": [0.9, 0.2, 0.15, 1]},
    {"name": "Blue", "color": [0.2, 0.35, 0.9, 1]},
    {"name": "Sea", "color": [0.1, 0.5, 0.9, 1], "floats": {"_Waves": 1, "_Smoothness": 0.8}}
  ],
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -12], "euler": [8, 0, 0],
     "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
    {"name": "Sea", "position": [0, -1.2, 0], "scale": [40, 1, 40],
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "plane", "material": "@Sea"}}]},
    {"name": "Island", "position": [0, -1.5, 10], "scale": [60, 1, 30],
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "@Ground"}}]},
    {"name": "Road", "position": [0, -0.9, 10], "scale": [80, 0.2, 4],
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "@Road"}}]},
    {"name": "Near", "position": [-0.5, 0.2, 0], "scale": [1.5, 2, 1.5],
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "@Red"}}]},
    {"name": "Middle", "position": [0.3, 0.5, 4], "scale": [3, 3, 3],
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "sphere", "material": "@Blue"}}]},
    {"name": "Far", "position": [1, 1, 14], "scale": [6, 5, 2],
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "@Red"}}]},
    {"name": "Behind", "position": [0, 1, -20], "scale": [4, 4, 4],
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "sphere", "material": "@Red"}}]},
    {"name": "Beside", "position": [-30, 1, 5], "scale": [2, 2, 2],
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "capsule", "material": "@Blue"}}]},
    {"name": "Above", "position": [0.5, 12, 2], "scale": [1, 1, 1],
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "@Blue"}}]}
  ]
})";

TEST_F(FrontendTest, LeavingOutWhatIsOutOfViewAndDrawingNearFirstKeepThePicture) {
  struct View {
    const char* name;
    Vec3 position, euler;
  };
  const View views[] = {
      {"ahead", {0, 3, -12}, {8, 0, 0}},
      {"from the left, low", {-8, 0.5, -8}, {2, 35, 0}},
      {"from above, looking down", {0, 14, -4}, {60, 10, 0}},
      {"from beside the far box, looking back", {6, 2, 20}, {5, 200, 0}},
  };
  load(kCrowdedScene);
  frame();
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    placeCamera(scene(), v.position, v.euler);
    renderer().setOptions({.cull = false, .frontToBack = false});
    renderer().drawFrame();
    const std::vector<std::uint8_t> all = renderer().readPixels();
    const FrameStats allStats = renderer().lastFrameStats();
    renderer().setOptions({});
    renderer().drawFrame();
    const std::vector<std::uint8_t> fewer = renderer().readPixels();
    const FrameStats fewerStats = renderer().lastFrameStats();
    const Apart d = apart(all, fewer);
    EXPECT_LE(d.mean, 0.05);
    EXPECT_LE(d.offShare, 0.0005);
    // Something is out of every one of these views, so less is drawn.
    EXPECT_LT(fewerStats.drawCalls, allStats.drawCalls);
    EXPECT_LT(fewerStats.triangles, allStats.triangles);
  }
}

TEST_F(FrontendTest, TheBoxAboveTheViewIsLeftOutButItsShadowStays) {
  load(kCrowdedScene);
  // A view that stands still works its sky out into the kept picture in its
  // second frame (a draw call more, once), and copies it from the third on.
  for (int i = 0; i < 3; ++i) frame();
  // The same frame without the box above the view: its shadow (on the sea,
  // in view) goes with it, so the picture differs where the shadow lay.
  const std::vector<std::uint8_t> withBox = renderer().readPixels();
  const int drawn = renderer().lastFrameStats().drawCalls;
  scene().find("Above")->setActive(false);
  frame();
  const std::vector<std::uint8_t> without = renderer().readPixels();
  // Its own draw call was already left out; only the shadows' batch remains the same count.
  EXPECT_EQ(renderer().lastFrameStats().drawCalls, drawn);
  EXPECT_GT(apart(withBox, without).largest, 10) << "the box's shadow should be in view";
}

// The sky as it is meant to look, worked out on the processor in double
// precision from the plain formula: the gradient from the horizon colour up
// to the top (elevation to the power 0.55) and down to the ground, streaks of
// cloud sin(4a + 1.3 sin 3a) of the azimuth a (turned by the rotation) just
// above the horizon, the sun with its glow opposite the light, all times the
// exposure.
struct SkyLook {
  Vec3 top{0.3f, 0.45f, 0.6f}, horizon{0.6f, 0.7f, 0.75f}, ground{0.3f, 0.32f, 0.35f};
  Vec3 light{-0.2f, -0.3f, -1.0f};
  double exposure = 1.6, rotation = 0;

  std::array<int, 3> at(double dx, double dy, double dz) const {
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= len, dy /= len, dz /= len;
    auto mix = [](double a, double b, double t) { return a + (b - a) * t; };
    double c[3];
    const double e = dy;
    const double tUp = e > 0 ? std::pow(e, 0.55) : 0, tDown = e > 0 ? 0 : std::sqrt(std::min(-e * 6.0, 1.0));
    const Vec3 to = e > 0 ? top : ground;
    const double from[3] = {horizon.x, horizon.y, horizon.z}, toC[3] = {to.x, to.y, to.z};
    for (int k = 0; k < 3; ++k) c[k] = mix(from[k], toC[k], e > 0 ? tUp : tDown);
    const double turn = rotation * 3.14159265358979323846 / 180.0;
    const double az = std::atan2(dz, dx) + turn;
    const double band = std::sin(az * 4.0 + std::sin(az * 3.0) * 1.3) * 0.5 + 0.5;
    const double lift = (e - 0.1) / 0.07;
    const double clouds = band * band * band * std::exp(-lift * lift);
    for (double& v : c) v = mix(v, 1.0, clouds * 0.22);
    const double cs = std::cos(turn), sn = std::sin(turn);
    double sx = cs * -light.x + sn * -light.z, sy = -light.y, sz = -sn * -light.x + cs * -light.z;
    const double sl = std::sqrt(sx * sx + sy * sy + sz * sz);
    sx /= sl, sy /= sl, sz /= sl;
    const double s = std::max(dx * sx + dy * sy + dz * sz, 0.0);
    const double glow = std::pow(s, 400.0) * 1.2 + std::pow(s, 12.0) * 0.12;
    const double sunColour[3] = {1.0, 0.95, 0.8};
    std::array<int, 3> out{};
    for (int k = 0; k < 3; ++k)
      out[static_cast<std::size_t>(k)] =
          static_cast<int>(std::lround(std::clamp((c[k] + sunColour[k] * glow) * exposure, 0.0, 1.0) * 255.0));
    return out;
  }
};

std::string skyScene(const SkyLook& look) {
  auto v3 = [](Vec3 v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
  };
  return R"({"settings": {"skybox": "@Sky", "lightDirection": )" + v3(look.light) + R"(},
    "materials": [{"name": "Sky", "shader": "sky", "floats": {"_Exposure": )" +
         std::to_string(look.exposure) + R"(, "_Rotation": )" + std::to_string(look.rotation) + R"(},
      "colors": {"_SkyTint": )" +
         v3(look.top) + R"(, "_HorizonColor": )" + v3(look.horizon) + R"(, "_GroundColor": )" + v3(look.ground) +
         R"(}}],
    "objects": [{"name": "Main Camera", "tag": "MainCamera",
      "components": [{"type": "Camera", "fields": {"fieldOfView": 70}}]}]})";
}

TEST_F(FrontendTest, TheSkyIsItsGradientCloudsAndSunAtEveryPixel) {
  struct Case {
    const char* name;
    Vec3 cameraEuler;  // pitch down, yaw, roll (degrees)
    double rotation, exposure;
  };
  const Case cases[] = {
      {"at the horizon, the sun ahead", {-8, 10, 0}, 0, 1.6},
      {"at the horizon, turned sky", {-5, 0, 0}, 130, 1.6},
      {"down at the ground, dim", {40, -60, 0}, -75, 0.9},
      {"up past the top, turned the other way", {-55, 170, 0}, 400, 1.2},
      {"behind, across the turn of the azimuth", {-6, 180, 0}, 0, 1.6},
  };
  // The shader's output itself: no smoothing after the fact.
  renderer().setSamples(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkyLook look;
    look.rotation = c.rotation;
    look.exposure = c.exposure;
    load(skyScene(look));
    GameObject& cam = *scene().find("Main Camera");
    cam.setEulerAngles(c.cameraEuler);
    frame();
    const std::vector<std::uint8_t> px = renderer().readPixels();
    const Quat q = cam.rotation();
    const Vec3 right = q.rotate({1, 0, 0}), up = q.rotate({0, 1, 0}), fwd = q.rotate({0, 0, 1});
    const double tanY = std::tan(70.0 * 3.14159265358979323846 / 360.0), tanX = tanY * kWidth / kHeight;
    int samples = 0, worst = 0;
    double sum = 0;
    for (int y = 1; y < kHeight; y += 3)
      for (int x = 1; x < kWidth; x += 3) {
        const double nx = (x + 0.5) / kWidth * 2 - 1, ny = 1 - (y + 0.5) / kHeight * 2;
        const std::array<int, 3> want =
            look.at(fwd.x + nx * tanX * right.x + ny * tanY * up.x, fwd.y + nx * tanX * right.y + ny * tanY * up.y,
                    fwd.z + nx * tanX * right.z + ny * tanY * up.z);
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        for (std::size_t k = 0; k < 3; ++k) {
          const int d = std::abs(int(px[i + k]) - want[k]);
          worst = std::max(worst, d);
          sum += d;
        }
        ++samples;
      }
    EXPECT_LE(worst, 3);
    EXPECT_LT(sum / (samples * 3), 0.6);
  }
}

TEST_F(FrontendTest, PassTimingCountsTheFragmentsEachPassShades) {
  if (gl::isGles()) GTEST_SKIP() << "OpenGL ES counts no fragments (only whether any passed)";
  // One flat box in front of the sky, drawn without smoothing: the opaque
  // pass shades exactly the box's pixels, the sky every other pixel.
  load(R"({"settings": {"skybox": "@Sky"},
    "materials": [{"name": "Sky", "shader": "sky", "colors": {"_SkyTint": [0, 0, 1, 1], "_HorizonColor": [0, 0, 1, 1],
      "_GroundColor": [0, 0, 1, 1]}}, {"name": "Red", "shader": "unlit", "color": [1, 0, 0, 1]}],
    "objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
      {"name": "Box", "scale": [2, 3, 1],
       "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "@Red", "castShadow": false}}]}
    ]})");
  renderer().setSamples(0);
  renderer().setPassTiming(true);
  frame();
  const std::vector<std::uint8_t> px = renderer().readPixels();
  double red = 0;
  for (std::size_t i = 0; i < px.size(); i += 4) red += px[i] > 200 && px[i + 2] < 50;
  double opaque = -1, sky = -1;
  for (const Renderer::PassTime& t : renderer().passTimes()) {
    if (std::string(t.pass) == "opaque") opaque = t.fragments;
    if (std::string(t.pass) == "sky") sky = t.fragments;
  }
  renderer().setPassTiming(false);
  EXPECT_GT(red, 500);
  EXPECT_EQ(opaque, red);
  EXPECT_EQ(sky, double(kWidth) * kHeight - red);
}

TEST_F(FrontendTest, LettersCostTheRasteriserOnlyTheirInk) {
  if (gl::isGles()) GTEST_SKIP() << "OpenGL ES counts no fragments (only whether any passed)";
  // Full stops: a little ink at the foot of each tall glyph picture. The UI
  // pass blends every pixel its quads cover, so the quads keep only the ink
  // and a clear pixel round it (the whole pictures cover ten times the ink).
  load(R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"background": [0, 0, 0, 1]}}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Dots", "components": [{"type": "UiRect", "fields": {"size": [1000, 600]}},
        {"type": "Text", "fields": {"text": ". . . . .", "fontSize": 300}}]}]}]})");
  renderer().setSamples(0);
  renderer().setPassTiming(true);
  frame();
  const std::vector<std::uint8_t> px = renderer().readPixels();
  double ink = 0, ui = -1;
  for (std::size_t i = 0; i < px.size(); i += 4) ink += px[i] > 0 || px[i + 1] > 0 || px[i + 2] > 0;
  for (const Renderer::PassTime& t : renderer().passTimes())
    if (std::string(t.pass) == "ui") ui = t.fragments;
  renderer().setPassTiming(false);
  EXPECT_GT(ink, 60);
  EXPECT_GE(ui, ink);
  EXPECT_LT(ui, ink * 4);
}

// Screen panels over the crowded scene, each a nine-sliced picture ("bar":
// opaque inside): only the upright, whole, fully opaque one surely covers the
// scene; see-through, turned and half-filled ones show it.
TEST_F(FrontendTest, TheSceneIsLeftOutOnlyUnderPanelsThatSurelyCoverIt) {
  struct Panel {
    const char* name;
    const char* fields;  // the Image's
    const char* euler;
    bool covers;
  };
  const Panel panels[] = {
      {"opaque", R"("sprite": "bar", "color": [0.9, 0.5, 0.2, 1])", "[0, 0, 0]", true},
      {"see-through", R"("sprite": "bar", "color": [0.9, 0.5, 0.2, 0.9])", "[0, 0, 0]", false},
      {"turned", R"("sprite": "bar", "color": [0.9, 0.5, 0.2, 1])", "[0, 0, 20]", false},
      {"half filled", R"("sprite": "bar", "color": [0.9, 0.5, 0.2, 1], "fillAmount": 0.5)", "[0, 0, 0]", false},
      {"plain picture", R"("sprite": "white", "color": [0.9, 0.5, 0.2, 1])", "[0, 0, 0]", false},
  };
  const std::string crowded(kCrowdedScene);
  for (const Panel& p : panels) {
    SCOPED_TRACE(p.name);
    std::string json =
        crowded.substr(0, crowded.rfind(']')) +
        R"(, {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceSize": [1080, 1920]}}],
         "children": [{"name": "Panel", "euler": )" +
        p.euler + R"(, "components": [{"type": "UiRect", "fields": {"size": [800, 700]}},
           {"type": "Image", "fields": {)" +
        p.fields + "}}]}]}]}";
    load(json);
    frame();
    const bool counts = !gl::isGles();
    auto draw = [&](bool cover, double* sceneFragments) {
      renderer().setOptions({.cover = cover});
      renderer().setPassTiming(sceneFragments != nullptr && counts);
      renderer().drawFrame();
      if (sceneFragments) {
        *sceneFragments = 0;
        for (const Renderer::PassTime& t : renderer().passTimes())
          if (std::string(t.pass) == "opaque" || std::string(t.pass) == "sky") *sceneFragments += t.fragments;
      }
      renderer().setPassTiming(false);
      return renderer().readPixels();
    };
    double all = 0, fewer = 0;
    const std::vector<std::uint8_t> whole = draw(false, &all);
    // Another view first, so that what is left out would show the last frame's picture.
    placeCamera(scene(), {6, 2, 20}, {5, 200, 0});
    draw(false, nullptr);
    placeCamera(scene(), {0, 3, -12}, {8, 0, 0});
    const std::vector<std::uint8_t> covered = draw(true, &fewer);
    const Apart d = apart(whole, covered);
    EXPECT_LE(d.mean, 0.05);
    EXPECT_LE(d.offShare, 0.0005);
    if (!counts) continue;
    if (p.covers) EXPECT_LT(fewer, all * 0.9);  // the panel hides a good part of the scene
    else EXPECT_EQ(fewer, all);
  }
  renderer().setOptions({});
}

// A view that stands still keeps its sky's picture and copies it in whole
// before the meshes; whatever the sky depends on, changed, makes the next
// frame work it out again, and the picture is always the one worked out
// afresh. Moving the camera without turning it leaves the sky as it is.
TEST_F(FrontendTest, TheKeptSkyIsTheSkyOfTheViewAsItIsNow) {
  struct Change {
    const char* name;
    void (*apply)(Scene&);
    bool kept;  // the next frame may still copy the kept sky
  };
  const Change changes[] = {
      {"nothing", [](Scene&) {}, true},
      {"camera moved, not turned",
       [](Scene& s) {
         s.find("Main Camera")->setPosition({2, 4, -10});
       },
       true},
      {"camera turned",
       [](Scene& s) {
         s.find("Main Camera")->setEulerAngles({8, 3, 0});
       },
       false},
      {"camera rolled",
       [](Scene& s) {
         s.find("Main Camera")->setEulerAngles({8, 0, 2});
       },
       false},
      {"field of view", [](Scene& s) { s.find("Main Camera")->getComponent<Camera>()->fieldOfView = 50; }, false},
      {"top colour",
       [](Scene& s) {
         s.skybox()->setColor("_SkyTint", {0.3f, 0.5f, 0.9f, 1});
       },
       false},
      {"horizon colour",
       [](Scene& s) {
         s.skybox()->setColor("_HorizonColor", {0.8f, 0.8f, 0.7f, 1});
       },
       false},
      {"ground colour",
       [](Scene& s) {
         s.skybox()->setColor("_GroundColor", {0.2f, 0.3f, 0.2f, 1});
       },
       false},
      {"exposure", [](Scene& s) { s.skybox()->setFloat("_Exposure", 1.2f); }, false},
      {"rotation", [](Scene& s) { s.skybox()->setFloat("_Rotation", 30); }, false},
      {"sun",
       [](Scene& s) {
         s.settings().lightDirection = {0.3f, -1, 0.4f};
       },
       false},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    load(kCrowdedScene);
    frame();
    auto draw = [&](bool keep) {
      renderer().setOptions({.keepSky = keep});
      renderer().drawFrame();
      return renderer().readPixels();
    };
    draw(true);
    draw(true);
    EXPECT_TRUE(renderer().lastFrameStats().skyKept);  // it stood still since the last frame
    c.apply(scene());
    const std::vector<std::uint8_t> kept = draw(true);
    EXPECT_EQ(renderer().lastFrameStats().skyKept, c.kept);
    const std::vector<std::uint8_t> fresh = draw(false);
    EXPECT_FALSE(renderer().lastFrameStats().skyKept);
    EXPECT_EQ(apart(kept, fresh).largest, 0);
    // Standing still again after the change, it is kept once more, and right.
    draw(true);
    const std::vector<std::uint8_t> again = draw(true);
    EXPECT_TRUE(renderer().lastFrameStats().skyKept);
    EXPECT_EQ(apart(again, fresh).largest, 0);
  }
  renderer().setOptions({});
}

// Meshes that take no fog (wholly nearer than where it starts) or no
// emission are lit by programs that leave those sums out: the same picture
// as with every mesh lit by the program that has them all. The long box
// reaches into the fog though its middle does not.
TEST_F(FrontendTest, MeshesLitWithoutFogOrEmissionLookTheSame) {
  load(R"({"settings": {"skybox": "@Sky", "fogStart": 20, "fogEnd": 60, "fogColor": [0.9, 0.9, 1, 1]},
    "materials": [{"name": "Sky", "shader": "sky", "floats": {"_Exposure": 1.6}},
      {"name": "Red", "color": [0.9, 0.2, 0.15, 1]},
      {"name": "Glow", "color": [0.2, 0.8, 0.3, 1], "floats": {"_Emission": 0.5}}],
    "objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -10],
       "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
      {"name": "Near", "position": [-2, 1, 0], "scale": [2, 2, 2],
       "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "@Red"}}]},
      {"name": "Long", "position": [1, 0.5, 7], "scale": [1.5, 1.5, 18],
       "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "@Red"}}]},
      {"name": "Far", "position": [4, 3, 35], "scale": [6, 6, 6],
       "components": [{"type": "MeshRenderer", "fields": {"mesh": "sphere", "material": "@Red"}}]},
      {"name": "Glowing", "position": [3, 1, 2], "scale": [1.5, 1.5, 1.5],
       "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "@Glow"}}]}
    ]})");
  frame();
  auto draw = [&](bool lean) {
    renderer().setOptions({.leanPrograms = lean});
    renderer().drawFrame();
    return renderer().readPixels();
  };
  const std::vector<std::uint8_t> all = draw(false);
  const std::vector<std::uint8_t> lean = draw(true);
  EXPECT_EQ(apart(all, lean).largest, 0);
  // And the fog shows on the far part of the long box and on the far ball.
  scene().settings().fogStart = 1000;
  scene().settings().fogEnd = 2000;
  EXPECT_GT(apart(draw(true), lean).largest, 10);
  renderer().setOptions({});
}

// The smoothing after the fact runs only where the scene drew more than the
// sky (and round the horizon and the sun); the rest is copied as it is. The
// same picture from every view, a sprite alone in the sky and a box the
// camera stands in among them; a sky contrasty enough to be smoothed itself
// is smoothed everywhere. At the game's size: the smaller the screen, the
// wider the angle a pixel spans and the more contrast the sky has between
// neighbours (at 108 x 192 even the soft sky is smoothed everywhere).
class GameSizeTest : public FrontendTest {
 protected:
  int width() const override { return 540; }
  int height() const override { return 960; }
};

TEST_F(GameSizeTest, SmoothingOnlyWhereTheSceneDrewKeepsThePicture) {
  struct View {
    const char* name;
    Vec3 position, euler;
    bool skyShows;  // part of the screen is sky alone
  };
  const View views[] = {
      {"ahead", {0, 3, -12}, {8, 0, 0}, true},
      {"up at the sun", {0, 3, -12}, {-55, 143, 0}, true},
      {"from the left, low", {-8, 0.5, -8}, {2, 35, 0}, true},
      {"standing in the near box", {-0.5, 0.5, 0}, {0, 20, 0}, false},
  };
  struct Sky {
    const char* name;
    const char* material;
    bool contrasty;
  };
  const Sky skies[] = {
      {"soft", R"({"name": "Sky", "shader": "sky", "floats": {"_Exposure": 1.6}})", false},
      {"contrasty",
       R"({"name": "Sky", "shader": "sky", "floats": {"_Exposure": 6}, "colors": {"_SkyTint": [1, 1, 1, 1],
         "_HorizonColor": [0, 0, 0, 1], "_GroundColor": [1, 1, 1, 1]}})",
       true},
  };
  std::string crowded(kCrowdedScene);
  const std::string soft = R"({"name": "Sky", "shader": "sky", "floats": {"_Exposure": 1.6}})";
  crowded = crowded.substr(0, crowded.rfind(']')) +
            R"(, {"name": "Kite", "position": [-2, 9, 6], "scale": [1.5, 1.5, 1.5],
     "components": [{"type": "SpriteRenderer", "fields": {"sprite": "bar", "color": [0.2, 0.1, 0.6, 1]}}]}]})";
  for (const Sky& sky : skies) {
    SCOPED_TRACE(sky.name);
    std::string json = crowded;
    json.replace(json.find(soft), soft.size(), sky.material);
    load(json);
    frame();
    for (const View& v : views) {
      SCOPED_TRACE(v.name);
      placeCamera(scene(), v.position, v.euler);
      auto draw = [&](bool onlyDrawn, double& fragments) {
        renderer().setOptions({.smoothDrawn = onlyDrawn});
        renderer().setPassTiming(!gl::isGles());
        renderer().drawFrame();
        fragments = 0;
        for (const Renderer::PassTime& t : renderer().passTimes())
          if (std::string(t.pass) == "smooth") fragments += t.fragments;
        renderer().setPassTiming(false);
        return renderer().readPixels();
      };
      double all = 0, fewer = 0;
      const std::vector<std::uint8_t> everywhere = draw(false, all);
      const std::vector<std::uint8_t> where = draw(true, fewer);
      const Apart d = apart(everywhere, where);
      EXPECT_EQ(d.largest, 0);
      if (gl::isGles()) continue;
      EXPECT_EQ(all, double(width()) * height());
      if (v.skyShows && !sky.contrasty) EXPECT_LT(fewer, all);
      else EXPECT_EQ(fewer, all);
    }
  }
  renderer().setOptions({});
}

}  // namespace
}  // namespace sf::frontend::test
