// Every model the game ships, drawn: it loads with the scene, shows where its
// object stands (left of the camera, then right of it) and in its own
// colours (drawn unlit, every pixel it covers is one of its vertex colours,
// but for the smoothed edges).

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>

#include "engine/models/model.h"
#include "frontend_fixture.h"

namespace sf::frontend::test {
namespace {

std::string modelScene(const std::string& mesh, float x, float scale) {
  return R"({
    "settings": {"fogStart": 500, "fogEnd": 900},
    "materials": [{"name": "Flat", "shader": "unlit", "color": [1, 1, 1, 1]}],
    "objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -12],
       "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "background": [0, 0, 0, 1]}}]},
      {"name": "Model", "position": [)" +
         std::to_string(x) + R"(, 0, 0], "scale": [)" + std::to_string(scale) + "," + std::to_string(scale) + "," +
         std::to_string(scale) + R"(],
       "components": [{"type": "MeshRenderer", "fields": {"mesh": ")" +
         mesh + R"(", "material": "@Flat",
                                                          "castShadow": false}}]}
    ]
  })";
}

class ModelRender : public FrontendTest {
 protected:
  int width() const override { return 240; }
  int height() const override { return 240; }
  // The scene as if read from assets/scenes/, so that its models come from assets/models/.
  void loadAt(const std::string& json) {
    engine_->scene().loadText(json, std::string(SF_SOURCE_DIR) + "/assets/scenes/model_render_test.json");
  }
  struct Coverage {
    int pixels = 0, matching = 0;
    double meanX = 0;
    std::set<std::tuple<int, int, int>> seen;  // the vertex colours that show
  };
  // The pixels off the black background, their mean column, and how many of
  // them are within a few levels of one of `colours`.
  Coverage cover(const std::set<std::tuple<int, int, int>>& colours) {
    std::vector<std::uint8_t> px = renderer().readPixels();
    Coverage c;
    double sum = 0;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) {
        std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(x)) * 4;
        int r = px[i], g = px[i + 1], b = px[i + 2];
        if (r + g + b < 6) continue;
        ++c.pixels;
        sum += x;
        for (const auto& [cr, cg, cb] : colours)
          if (std::abs(cr - r) <= 6 && std::abs(cg - g) <= 6 && std::abs(cb - b) <= 6) {
            ++c.matching;
            c.seen.insert({cr, cg, cb});
            break;
          }
      }
    c.meanX = c.pixels ? sum / c.pixels : 0;
    return c;
  }
};

TEST_F(ModelRender, EveryShippedModelIsDrawnWhereItsObjectStandsInItsOwnColours) {
  const std::filesystem::path dir = std::filesystem::path(SF_SOURCE_DIR) / "assets" / "models";
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".glb") continue;
    const std::string name = e.path().filename().string();
    ++files;
    loadAt(modelScene(name, 0, 1));
    const models::ModelMesh* m = models::ModelLibrary::shared().find(name);
    ASSERT_NE(m, nullptr) << name << " did not load with the scene";
    // Scaled to about 5 m across, whatever its size.
    const Vec3 size = m->boundsMax - m->boundsMin;
    const float scale = 5.0f / std::max({size.x, size.y, size.z, 0.01f});
    const Vec3 mid = (m->boundsMin + m->boundsMax) * 0.5f;
    std::set<std::tuple<int, int, int>> colours;
    for (std::size_t i = 0; i < m->vertices.size(); i += models::ModelMesh::kFloatsPerVertex)
      colours.insert({static_cast<int>(std::lround(m->vertices[i + 6] * 255)),
                      static_cast<int>(std::lround(m->vertices[i + 7] * 255)),
                      static_cast<int>(std::lround(m->vertices[i + 8] * 255))});
    double meanX[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
      const float x = (side == 0 ? -3.5f : 3.5f) - mid.x * scale;
      loadAt(modelScene(name, x, scale));
      scene().find("Model")->setPosition({x, -mid.y * scale, -mid.z * scale});
      frame();
      if (side == 1) keepPicture("model_" + e.path().stem().string());
      Coverage c = cover(colours);
      ASSERT_GT(c.pixels, 200) << name << " draws almost nothing";
      // Smoothed edges blend (with the black, with each other): at least half
      // the pixels still show a vertex colour as it is, and more than one of them.
      EXPECT_GT(c.matching, c.pixels / 2)
          << name << ": " << c.matching << " of " << c.pixels << " pixels in the model's own colours";
      EXPECT_GE(c.seen.size(), std::min<std::size_t>(2, colours.size())) << name << ": too few of its colours show";
      meanX[side] = c.meanX;
    }
    // +X is to the right on the screen: left of the middle, then right of it.
    EXPECT_LT(meanX[0], width() * 0.45) << name;
    EXPECT_GT(meanX[1], width() * 0.55) << name;
  }
  EXPECT_GE(files, 10);
}

}  // namespace
}  // namespace sf::frontend::test
