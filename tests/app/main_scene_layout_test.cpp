// The shop screen of the shipped scene at window sizes from a small phone to
// a wide desktop window: every button stands whole on the screen, takes a
// click at its centre, and overlaps neither another button nor the title; the
// title leaves the giant's face clear and the play button his legs.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/session.h"
#include "engine/core/ui.h"
#include "engine/models/model.h"
#include "engine/frontend/ui_layout.h"
#include "run_exe.h"

namespace {

using namespace sf::test;

struct Box {
  float x0, y0, x1, y1;  // pixels, from the top-left
  // The comparisons are strict, so boxes that only share an edge do not overlap: one ending at x
  // 100 and one starting at x 100 pass.
  bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Takes all four corners through toCanvas rather than two, so the upright box still encloses the
// node whatever the transform does to its rectangle.
Box screenBox(const sf::frontend::CanvasLayout& c, const sf::frontend::UiNode& n, int screenHeight) {
  // Starts inside out, so the first corner sets all four sides.
  Box b{1e9f, 1e9f, -1e9f, -1e9f};
  for (sf::Vec2 corner :
       {n.rectMin, sf::Vec2{n.rectMin.x + n.rectSize.x, n.rectMin.y}, sf::Vec2{n.rectMin.x, n.rectMin.y + n.rectSize.y},
        sf::Vec2{n.rectMin.x + n.rectSize.x, n.rectMin.y + n.rectSize.y}}) {
    sf::Vec2 u = n.toCanvas.apply(corner);
    // Canvas y runs up and Box y runs down: on a 640 pixel high screen, a corner 600 pixels up
    // lands at y 40.
    const float x = u.x * c.pixelsPerUnit, y = static_cast<float>(screenHeight) - u.y * c.pixelsPerUnit;
    b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
  }
  return b;
}

// Where a model part of the world shows on the screen through the main
// camera: the box round its corners, in pixels from the top-left.
Box worldBox(const sf::GameObject& part, int w, int h) {
  const auto* renderer = part.getComponent<sf::MeshRenderer>();
  const sf::models::ModelMesh* model = renderer ? sf::models::ModelLibrary::shared().find(renderer->mesh) : nullptr;
  const sf::Camera* camera = sf::Camera::main();
  // The empty box has no height, so the caller's in-view assertions fail on a missing mesh or
  // camera.
  if (!model || !camera) return {0, 0, 0, 0};
  const sf::GameObject& eye = camera->gameObject();
  // The conjugate of a unit rotation is its inverse, which turns world directions into the
  // camera's own axes.
  const sf::Quat toCamera = eye.rotation().conjugate();
  const float tanY = std::tan(camera->fieldOfView * sf::kDeg2Rad * 0.5f);
  const float aspect = static_cast<float>(w) / static_cast<float>(h);
  Box b{1e9f, 1e9f, -1e9f, -1e9f};
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of corner choose max or min per axis: 5 is binary 101, so max x, min y, max
    // z.
    const sf::Vec3 local{corner & 1 ? model->boundsMax.x : model->boundsMin.x,
                         corner & 2 ? model->boundsMax.y : model->boundsMin.y,
                         corner & 4 ? model->boundsMax.z : model->boundsMin.z};
    const sf::Vec3 world = part.position() + part.rotation().rotate(local * part.lossyScale());
    const sf::Vec3 v = toCamera.rotate(world - eye.position());
    // Dividing by depth gives -1 to 1 across the view, then 0 to w: at w 360 a value of 0.5
    // becomes 1.5 * 0.5 * 360 = 270. This holds for corners in front of the camera, where v.z is
    // positive.
    const float x = (1 + v.x / v.z / (tanY * aspect)) * 0.5f * static_cast<float>(w);
    const float y = (1 - v.y / v.z / tanY) * 0.5f * static_cast<float>(h);
    b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
  }
  return b;
}

// Each size gets its own session. Checks of a single button run while the boxes are gathered, and
// those between boxes run once all are known. A failed ASSERT also ends the sizes still to come.
TEST(MainSceneLayout, TheShopIsUsableAtEveryWindowSize) {
  const std::string scene = sf::cli::defaultScenePath();
  if (!std::filesystem::exists(scene)) GTEST_SKIP() << "no main scene at " << scene;
  struct Size {
    int w, h;
  };
  for (Size size : {Size{360, 640}, Size{540, 960}, Size{1080, 2340}, Size{900, 500}, Size{1280, 720}, Size{600, 600},
                    Size{1536, 2048}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    // A new folder for each size keeps one session's saved state out of the next.
    TempDir data;
    sf::cli::Options o;
    o.headless = true;
    o.scene = scene;
    o.dataDir = data.str();
    o.log = sf::cli::Options::LogFormat::None;
    o.now = sf::parseIso("2024-03-03 14:05:09");
    o.screenWidth = size.w;
    o.screenHeight = size.h;
    sf::cli::Session session(o);
    for (int i = 0; i < 90; ++i) session.frame();  // the panels have come in
    sf::frontend::UiLayout layout = sf::frontend::layoutUi(session.engine().scene(), size.w, size.h);

    std::map<std::string, Box> buttons;
    std::vector<Box> titles;
    const sf::GameObject* head = session.engine().scene().find("Head");
    const sf::GameObject* legs = session.engine().scene().find("Legs");
    ASSERT_TRUE(head && legs) << "no giant in the scene";
    const Box face = worldBox(*head, size.w, size.h), legBox = worldBox(*legs, size.w, size.h);
    // At least 2% of the height, 12.8 pixels at 640; without this an empty box would let the
    // overlap checks below pass for nothing.
    ASSERT_GT(face.y1 - face.y0, size.h * 0.02f) << "the giant's head is not in view";
    ASSERT_GT(legBox.y1 - legBox.y0, size.h * 0.02f) << "the giant's legs are not in view";
    for (const sf::frontend::CanvasLayout& c : layout.canvases)
      for (const sf::frontend::UiNode& n : c.nodes) {
        if (n.object->name() == "Title") titles.push_back(screenBox(c, n, size.h));
        auto* button = n.object->getComponent<sf::Button>();
        // Only the component's enabled state counts; interactable is not asked, so an upgrade that
        // cannot be afforded yet is still checked.
        if (!button || !button->enabled()) continue;
        const Box b = screenBox(c, n, size.h);
        if (b.x1 - b.x0 < 1 || b.y1 - b.y0 < 1) continue;  // a panel shrunk away (the standby panel)
        const std::string& name = n.object->name();
        buttons[name] = b;
        // Half a pixel of slack absorbs float rounding at the edges.
        EXPECT_TRUE(b.x0 >= -0.5f && b.y0 >= -0.5f && b.x1 <= size.w + 0.5f && b.y1 <= size.h + 0.5f)
            << name << " reaches off the screen: " << b.x0 << "," << b.y0 << " - " << b.x1 << "," << b.y1;
        sf::Button* hit = sf::frontend::hitTestButton(layout, {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2});
        EXPECT_EQ(hit, button) << name << " does not take a click at its centre";
      }
    // Needed before the lookup by name below, since operator[] would add an all-zero box for a
    // missing button.
    ASSERT_TRUE(buttons.count("UpgradeCloseButton")) << "no play button on the shop screen";
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_FALSE(titles[0].overlaps(face)) << "the title covers the giant's face";
    EXPECT_FALSE(buttons["UpgradeCloseButton"].overlaps(legBox)) << "the play button covers the giant's legs";
    for (const auto& [name, b] : buttons) {
      EXPECT_FALSE(b.overlaps(titles[0])) << name << " overlaps the title";
      // Taking only names that sort earlier compares each pair once and never a button with
      // itself.
      for (const auto& [other, c] : buttons)
        if (other < name) {
          EXPECT_FALSE(b.overlaps(c)) << name << " overlaps " << other;
        }
    }
  }
}

}  // namespace
