// The main scene drawn offscreen at the moments of a run played through the
// front end's own pointer handling: the upgrade shop, the timing meter, the
// top of the launch rise (darkened sky, stars), the flight, the result panel
// and the coins flying into the counter. The pictures are kept in the build
// folder (render/main_*.png) for a look by eye; the test checks what pixels
// can show.

#include "../engine/frontend/gl_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/autoplay.h"
#include "app/session.h"
#include "engine/base/log.h"
#include "engine/core/ui.h"
#include "engine/frontend/frontend.h"
#include "engine/frontend/markup.h"
#include "engine/frontend/renderer.h"
#include "engine/frontend/ui_layout.h"
#include "game/run/player_controller.h"
#include "contrast.h"
#include "run_exe.h"

namespace {

using namespace sf::test;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// The offscreen drivers and the software GL driver, before SDL starts.
const bool kDriversSet = sf::frontend::test::useTestDrivers();

using sf::frontend::test::testGlApi;

struct Rgb {
  double r = 0, g = 0, b = 0;
  double brightness() const { return (r + g + b) / 3.0; }
};

// One drawn frame, RGBA rows from the top.
struct Picture {
  std::vector<std::uint8_t> px;
  Rgb at(int x, int y) const {
    std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
    return {static_cast<double>(px[i]), static_cast<double>(px[i + 1]), static_cast<double>(px[i + 2])};
  }
  // Mean colour of the box [x0, x1) x [y0, y1).
  Rgb mean(int x0, int y0, int x1, int y1) const {
    Rgb s;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Rgb c = at(x, y);
        s.r += c.r;
        s.g += c.g;
        s.b += c.b;
        ++n;
      }
    return n ? Rgb{s.r / n, s.g / n, s.b / n} : Rgb{};
  }
  // Standard deviation of the brightness over the whole picture.
  double spread() const {
    double sum = 0, sq = 0;
    const std::size_t n = px.size() / 4;
    for (std::size_t i = 0; i < px.size(); i += 4) {
      double v = (px[i] + px[i + 1] + px[i + 2]) / 3.0;
      sum += v;
      sq += v * v;
    }
    double m = sum / static_cast<double>(n);
    return std::sqrt(std::max(0.0, sq / static_cast<double>(n) - m * m));
  }
  // Mean brightness of the clearly blue pixels of rows [0, rows): the level's
  // sky, not the white clouds, the grey UI or the stars. `share` is the part of
  // those rows they cover.
  double skyBrightness(int rows, double& share) const {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < kWidth; ++x) {
        Rgb c = at(x, y);
        if (c.b - c.r > 40 && c.b >= c.g) {
          sum += c.brightness();
          ++n;
        }
      }
    share = static_cast<double>(n) / (static_cast<double>(rows) * kWidth);
    return n ? sum / n : 0.0;
  }
  // Mean absolute difference per channel of two pictures over a box.
  static double difference(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Rgb p = a.at(x, y), q = b.at(x, y);
        sum += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b);
        n += 3;
      }
    return n ? sum / n : 0.0;
  }
};

// Relative luminance (sRGB) of a pixel, and the contrast ratio of two (contrast.h).
double luminance(const Rgb& c) {
  return 0.2126 * srgbToLinear(c.r) + 0.7152 * srgbToLinear(c.g) + 0.0722 * srgbToLinear(c.b);
}
double contrast(double a, double b) { return contrastRatio(a, b); }
std::string fmt(double ratio) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f : 1", ratio);
  return buf;
}
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// How a drawn thing stands out from what is behind it, from two pictures of
// the same frame, with it (`a`) and without it (`b`): the pixels it changes,
// the ring of those two pixels in from the outside (its silhouette), and
// the median over the ring of each pixel's contrast between the two
// pictures: the silhouette against what is behind it.
struct Silhouette {
  int pixels = 0, edge = 0;
  double contrast = 0;
};
Silhouette silhouette(const Picture& a, const Picture& b) {
  std::vector<char> mask(static_cast<std::size_t>(kWidth * kHeight), 0);
  Silhouette s;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      Rgb p = a.at(x, y), q = b.at(x, y);
      if (std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 12) {
        mask[static_cast<std::size_t>(y) * std::size_t{kWidth} + static_cast<std::size_t>(x)] = 1;
        ++s.pixels;
      }
    }
  // The silhouette's ring: changed pixels two steps in from the outside (the
  // outermost ones are the smoothed fringe, half the thing and half what is behind).
  auto at = [&](int u, int v) {
    return u >= 0 && v >= 0 && u < kWidth && v < kHeight &&
           mask[static_cast<std::size_t>(v) * std::size_t{kWidth} + static_cast<std::size_t>(u)] != 0;
  };
  std::vector<double> ratios;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (!at(x, y)) continue;
      bool border = false, inner = true;
      for (int v = -2; v <= 2; ++v)
        for (int u = -2; u <= 2; ++u) {
          bool out = !at(x + u, y + v);
          if (out && std::abs(u) <= 1 && std::abs(v) <= 1) inner = false;
          if (out) border = true;
        }
      if (!border || !inner) continue;  // not at distance 2 from the outside
      ratios.push_back(contrast(luminance(a.at(x, y)), luminance(b.at(x, y))));
    }
  s.edge = static_cast<int>(ratios.size());
  s.contrast = median(ratios);
  return s;
}

class MainSceneRender : public ::testing::Test {
 protected:
  // A fixture may change the run before the session starts.
  virtual void adjust(sf::cli::Options&) {}
  void SetUp() override {
    // The tests named Offline... start an hour after the game's first start
    // (played by the executable on the same data folder): the first start of
    // a process is the one that offers the offline reward.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    if (test.rfind("Offline", 0) == 0) {
      Result first = run("--headless --data-dir " + data_.str() + " --scene " + sf::cli::defaultScenePath() +
                         " --log none --seconds 2 --now \"2024-03-03 14:05:09\"");
      ASSERT_EQ(first.exitCode, 0) << first.err;
      open("2024-03-03 15:05:09");
    } else {
      open("2024-03-03 14:05:09");
    }
    if (IsSkipped()) return;
    token_ = sf::Log::subscribe([this](sf::LogKind, const std::string& m) { log_.push_back(m); });
    std::filesystem::create_directories(dir_);
  }
  // This test's pictures are named PREFIX_*.png and its contrasts go to
  // contrast_PREFIX.txt; those of an earlier run go, so that the folder
  // shows this run only (other tests may be drawing theirs meanwhile).
  void nameOutputs(const std::string& prefix) {
    prefix_ = prefix;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().filename().string().rfind(prefix + "_", 0) == 0) std::filesystem::remove(e.path());
    std::filesystem::remove(contrastFile());
  }
  std::string contrastFile() const { return dir_ + "/contrast_" + prefix_ + ".txt"; }
  // A session of the main scene on the fixture's data folder, started at `now`.
  void open(const char* now) {
    const std::string scene = sf::cli::defaultScenePath();
    if (!std::filesystem::exists(scene)) GTEST_SKIP() << "no main scene at " << scene;
    sf::cli::Options o;
    o.headless = true;
    o.render = true;
    o.scene = scene;
    o.dataDir = data_.str();
    o.seed = 5;
    o.now = sf::parseIso(now);
    o.log = sf::cli::Options::LogFormat::None;
    o.screenWidth = kWidth;
    o.screenHeight = kHeight;
    adjust(o);
    session_ = std::make_unique<sf::cli::Session>(o);
    sf::frontend::WindowOptions w;
    w.offscreen = true;
    w.audio = false;
    w.vsync = false;
    w.width = kWidth;
    w.height = kHeight;
    w.gl = testGlApi();
    std::string error;
    if (!frontend_.init(w, session_->engine(), &error)) GTEST_SKIP() << "no offscreen GL here: " << error;
    // Frames are drawn only when a picture is taken, which keeps a long run quick.
    session_->engine().removeSystem(&frontend_.renderer());
  }
  void TearDown() override {
    if (token_) sf::Log::unsubscribe(token_);
    frontend_.shutdown();
    session_.reset();
  }

  sf::Engine& engine() { return session_->engine(); }
  sf::Scene& scene() { return engine().scene(); }
  double now() const { return session_->engine().time().unscaledTime; }
  void runFor(double seconds) {
    const double end = now() + seconds;
    while (now() < end - 1e-9) session_->frame();
  }
  // Runs until `done` holds, for at most `limit` seconds; false when it never did.
  bool runUntil(const std::function<bool()>& done, double limit) {
    const double end = now() + limit;
    while (!done()) {
      if (now() >= end) return false;
      session_->frame();
    }
    return true;
  }
  bool logged(const std::string& prefix) const {
    return std::any_of(log_.begin(), log_.end(), [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
  }

  // The frame as it stands, drawn now.
  Picture draw() {
    frontend_.renderer().drawFrame();
    return Picture{frontend_.renderer().readPixels()};
  }
  // The pair against what is behind it in this frame, in the world (the
  // interface, in front of it, left out).
  Silhouette pair() {
    frontend_.renderer().setUiHidden(true);
    Picture with = draw();
    frontend_.renderer().setOutlinedHidden(true);
    Picture without = draw();
    frontend_.renderer().setOutlinedHidden(false);
    frontend_.renderer().setUiHidden(false);
    return silhouette(with, without);
  }
  // Draws the frame as it stands and keeps it as render/PREFIX_NAME.png.
  Picture take(const std::string& name) {
    sf::frontend::Renderer& r = frontend_.renderer();
    r.drawFrame();
    std::string error;
    EXPECT_TRUE(r.capture(dir_ + "/" + prefix_ + "_" + name + ".png", &error)) << error;
    return Picture{r.readPixels()};
  }

  // The centre of a named object's rectangle on the screen, in pixels from
  // the top-left, and its Image colour; false when it is not on screen.
  bool onScreen(const std::string& name, sf::Vec2& centre, sf::Vec2& size) {
    sf::frontend::UiLayout layout = sf::frontend::layoutUi(scene(), kWidth, kHeight);
    for (const sf::frontend::CanvasLayout& c : layout.canvases)
      for (const sf::frontend::UiNode& n : c.nodes) {
        if (n.object->name() != name) continue;
        sf::Vec2 u = n.toCanvas.apply({n.rectMin.x + n.rectSize.x / 2, n.rectMin.y + n.rectSize.y / 2});
        centre = {u.x * c.pixelsPerUnit, static_cast<float>(kHeight) - u.y * c.pixelsPerUnit};
        float k = n.toCanvas.meanScale() * c.pixelsPerUnit;
        size = {n.rectSize.x * k, n.rectSize.y * k};
        return true;
      }
    return false;
  }
  // A press and a release a frame later at a point, through the front end's
  // pointer handling (the hit test picks the button).
  void pressAt(sf::Vec2 p) {
    frontend_.pointerPressed(p.x, p.y);
    session_->frame();
    frontend_.pointerReleased(p.x, p.y);
    session_->frame();
  }
  // True when the named button takes a press at its centre.
  bool clickable(const std::string& name) {
    sf::Vec2 c, s;
    if (!onScreen(name, c, s)) return false;
    sf::Button* hit = sf::frontend::hitTestButton(sf::frontend::layoutUi(scene(), kWidth, kHeight), c);
    return hit && hit->gameObject().name() == name;
  }
  void clickButton(const std::string& name) {
    sf::Vec2 c, s;
    ASSERT_TRUE(onScreen(name, c, s)) << name << " is not on the screen";
    sf::frontend::UiLayout layout = sf::frontend::layoutUi(scene(), kWidth, kHeight);
    sf::Button* hit = sf::frontend::hitTestButton(layout, c);
    ASSERT_NE(hit, nullptr) << "nothing to click at the centre of " << name;
    ASSERT_EQ(hit->gameObject().name(), name) << name << " is covered";
    pressAt(c);
  }

  // Every label on the screen at this moment, measured for legibility: its
  // letters against the pixels round them (contrast.h), at least 4.5 : 1.
  // Labels behind a shade (a screen-wide image drawn after them: a panel
  // that holds the screen) are measured but not held to it, since nothing
  // behind the panel takes a press while it is up. The figures go to
  // render/contrast_PREFIX.txt, one line a label.
  void checkLabels(const std::string& moment) {
    sf::frontend::Renderer& r = frontend_.renderer();
    sf::frontend::UiLayout layout = sf::frontend::layoutUi(scene(), kWidth, kHeight);
    std::ofstream table(contrastFile(), std::ios::app);
    // Which nodes are shades, in draw order: canvases in layout order, nodes
    // in order within each.
    std::vector<bool> shade;
    for (const sf::frontend::CanvasLayout& c : layout.canvases)
      for (const sf::frontend::UiNode& n : c.nodes) {
        auto* img = n.object->getComponent<sf::Image>();
        const float k = n.toCanvas.meanScale() * c.pixelsPerUnit;
        shade.push_back(img && img->enabled() && img->color.a > 0.2f && n.rectSize.x * k >= kWidth * 0.95f &&
                        n.rectSize.y * k >= kHeight * 0.95f);
      }
    std::size_t index = 0;
    for (const sf::frontend::CanvasLayout& c : layout.canvases)
      for (const sf::frontend::UiNode& n : c.nodes) {
        const std::size_t self = index++;
        const bool shaded =
            std::find(shade.begin() + static_cast<std::ptrdiff_t>(self) + 1, shade.end(), true) != shade.end();
        auto* t = n.object->getComponent<sf::Text>();
        if (!t || !t->enabled() || t->text.empty() || t->color.a < 0.5f) continue;
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (sf::Vec2 corner : {n.rectMin, sf::Vec2{n.rectMin.x + n.rectSize.x, n.rectMin.y},
                                sf::Vec2{n.rectMin.x, n.rectMin.y + n.rectSize.y},
                                sf::Vec2{n.rectMin.x + n.rectSize.x, n.rectMin.y + n.rectSize.y}}) {
          sf::Vec2 u = n.toCanvas.apply(corner);
          minX = std::min(minX, u.x * c.pixelsPerUnit);
          maxX = std::max(maxX, u.x * c.pixelsPerUnit);
          minY = std::min(minY, static_cast<float>(kHeight) - u.y * c.pixelsPerUnit);
          maxY = std::max(maxY, static_cast<float>(kHeight) - u.y * c.pixelsPerUnit);
        }
        const float grow = (maxY - minY) * 0.3f;
        const int x0 = static_cast<int>(minX - grow), x1 = static_cast<int>(maxX + grow);
        const int y0 = static_cast<int>(minY - grow), y1 = static_cast<int>(maxY + grow);
        if (maxY - minY < 4 || x1 <= 0 || y1 <= 0 || x0 >= kWidth || y0 >= kHeight) continue;
        r.drawFrame();
        const std::vector<std::uint8_t> shown = r.readPixels();
        // The letters alone: drawn white, then black (colour markup taken
        // out, which moves no letter); what changes is the letters.
        const sf::Color keepColor = t->color;
        const std::string keepText = t->text;
        t->text.clear();
        for (const sf::frontend::TextRun& run : sf::frontend::parseColorMarkup(keepText, keepColor))
          t->text += run.text;
        t->color = {1, 1, 1, keepColor.a};
        r.drawFrame();
        const std::vector<std::uint8_t> white = r.readPixels();
        t->color = {0, 0, 0, keepColor.a};
        r.drawFrame();
        const std::vector<std::uint8_t> black = r.readPixels();
        t->color = keepColor;
        t->text = keepText;
        t->setEnabled(false);
        r.drawFrame();
        const std::vector<std::uint8_t> hidden = r.readPixels();
        t->setEnabled(true);
        const LabelContrast m = measureLabel(shown, white, black, hidden, kWidth, kHeight, x0, y0, x1, y1);
        // A label too small or too covered to have whole letter pixels is
        // not one a player reads at this moment.
        if (m.letterPixels < 20) continue;
        table << fmt::format(
            "{:8} {:22} {:>6.2f} : 1 round the letters  {:>6.2f} : 1 against the scene  "
            "{:>6.2f} : 1 ring to scene  (letters {:.3f}, round {:.3f}, behind {:.3f}, {} px){}  "
            "\"{}\"\n",
            moment, n.object->name(), m.ratio, m.ratioBehind, m.ringBehind, m.letters, m.edge, m.behind, m.letterPixels,
            shaded ? "  behind a shade" : "", t->text);
        if (shaded) continue;
        EXPECT_GE(m.ratio, 4.5) << moment << ": " << n.object->name() << " \"" << t->text << "\"";
        ++labelsMeasured_;
      }
  }

  TempDir data_;
  int labelsMeasured_ = 0;
  std::string prefix_ = "main";
  std::string dir_ =
      std::string(SF_BINARY_DIR) + (testGlApi() == sf::frontend::GlApi::Gles3 ? "/render_gles3" : "/render");
  std::unique_ptr<sf::cli::Session> session_;
  sf::frontend::Frontend frontend_;
  sf::Log::Token token_ = 0;
  std::vector<std::string> log_;
};

TEST_F(MainSceneRender, RunFromTheShopToTheCoinsLooksRightAtEachMoment) {
  nameOutputs("main");
  runFor(1.5);
  Picture shop = take("shop");
  EXPECT_GT(shop.spread(), 20.0) << "the shop picture is nearly flat";
  checkLabels("shop");

  // The offline reward's panel, when it popped in, is claimed first.
  if (clickable("ClaimButton")) {
    clickButton("ClaimButton");
    runFor(1.5);
    take("claim");
    checkLabels("claim");
  }
  clickButton("UpgradeCloseButton");
  runFor(1.0);
  Picture meter = take("meter");
  EXPECT_GT(meter.spread(), 20.0);
  checkLabels("meter");

  // The meter takes a press anywhere; the launch follows two seconds later.
  pressAt({kWidth / 2.0f, kHeight / 2.0f});
  // The grade's label has zoomed in.
  runFor(0.3);
  take("grade");
  checkLabels("grade");
  ASSERT_TRUE(runUntil([&] { return logged("初始Y轴飞行速度："); }, 4.0)) << "no launch";
  const double launch = now();
  sf::GameObject* player = scene().findWithTag("Player");
  ASSERT_NE(player, nullptr);
  auto* pc = player->getComponent<sf::game::PlayerController>();
  ASSERT_NE(pc, nullptr);
  const double rise = std::max(1.0f, pc->firstRiseTime);

  // Top of the rise: the sky at its darkest, the stars in.
  runFor(std::max(0.0, launch + std::max(2.6, rise * 0.95) - now()));
  Picture top = take("rise");
  EXPECT_GT(top.spread(), 10.0);
  checkLabels("rise");
  double skyBefore = 0, skyTop = 0;
  const double before = meter.skyBrightness(kHeight / 3, skyBefore);
  const double darkest = top.skyBrightness(kHeight / 3, skyTop);
  ASSERT_GT(skyBefore, 0.02) << "no sky in the top third before the launch";
  ASSERT_GT(skyTop, 0.02) << "no sky in the top third at the top of the rise";
  EXPECT_LT(darkest, before * 0.8) << "the sky is not darker at the top of the rise than before the launch";

  runFor(std::max(0.0, launch + 2 * rise + 1.5 - now()));
  Picture flight = take("flight");
  EXPECT_GT(flight.spread(), 20.0);
  checkLabels("flight");

  // The result panel opens three seconds after the character comes to rest.
  sf::GameObject* panel = nullptr;
  ASSERT_TRUE(runUntil(
      [&] {
        panel = scene().find("ResultPanel");
        return panel != nullptr;
      },
      120.0))
      << "no result panel";
  runFor(1.5);
  Picture result = take("result");
  checkLabels("result");
  // The panel's own colour shows where it stands, a little in from its
  // corner (clear of its labels): the largest opaque image of the result
  // panel, the panel itself or the box inside it.
  sf::GameObject* box = nullptr;
  sf::Vec2 c, s, boxSize;
  for (sf::GameObject* g : scene().allObjects(false)) {
    bool inside = false;
    for (sf::GameObject* o = g; o && !inside; o = o->parent()) inside = o == panel;
    auto* image = g->getComponent<sf::Image>();
    if (!inside || !image || !image->enabled() || image->color.a < 0.95f || !onScreen(g->name(), c, s)) continue;
    if (!box || s.x * s.y > boxSize.x * boxSize.y) {
      box = g;
      boxSize = s;
    }
  }
  ASSERT_NE(box, nullptr) << "the result panel shows no opaque image";
  ASSERT_TRUE(onScreen(box->name(), c, s));
  const sf::Color want = box->getComponent<sf::Image>()->color;
  const int px = static_cast<int>(c.x - s.x * 0.42f), py = static_cast<int>(c.y - s.y * 0.42f);
  ASSERT_TRUE(px >= 0 && py >= 0) << box->name() << " reaches off the screen";
  Rgb seen = result.mean(px, py, px + 4, py + 4);
  EXPECT_NEAR(seen.r, want.r * 255, 12) << box->name() << " at (" << px << ", " << py << ")";
  EXPECT_NEAR(seen.g, want.g * 255, 12);
  EXPECT_NEAR(seen.b, want.b * 255, 12);

  clickButton("CollectButton");
  runFor(0.2);
  Picture coins = take("coins");
  // The money counter counts up while the coins fly: its label is redrawn.
  ASSERT_TRUE(onScreen("TotalMoneyText", c, s));
  const int x0 = static_cast<int>(c.x - s.x / 2), y0 = static_cast<int>(c.y - s.y / 2);
  const int x1 = static_cast<int>(c.x + s.x / 2), y1 = static_cast<int>(c.y + s.y / 2);
  ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= kWidth && y1 <= kHeight);
  EXPECT_GT(Picture::difference(result, coins, x0, y0, x1, y1), 2.0) << "the money counter did not change";
  checkLabels("coins");
  EXPECT_GE(labelsMeasured_, 20) << "too few labels measured (" << contrastFile() << ")";
}

// Coming back an hour after the first start: the offline reward's panel
// pops in over the shop, and its labels are as legible as the rest.
TEST_F(MainSceneRender, OfflineRewardPanelIsLegible) {
  nameOutputs("offline");
  runFor(1.5);
  ASSERT_TRUE(clickable("ClaimButton")) << "no offline reward offered an hour later";
  take("standby");
  checkLabels("standby");
  EXPECT_GE(labelsMeasured_, 5) << "too few labels measured (" << contrastFile() << ")";
}

// The auto-play bot plays a whole run; twice a second of game time the frame
// is drawn with and without the pair: wherever the pair shows, its
// silhouette stands out from what is behind it by 3 : 1 at least.
TEST_F(MainSceneRender, ThePairStandsOutFromWhatIsBehindItThroughoutABotRun) {
  sf::cli::AutoplayBot bot(*session_, "none", 11);
  int samples = 0, shown = 0, frames = 0;
  double lowest = 1e9;
  bot.afterFrame = [&] {
    if (++frames % 30 != 0) return;
    ++samples;
    Silhouette s = pair();
    if (s.edge < 12) return;  // the pair is off the screen or hidden
    ++shown;
    lowest = std::min(lowest, s.contrast);
    EXPECT_GE(s.contrast, 3.0) << "at " << now() << " s: the pair's silhouette (" << s.edge
                               << " edge pixels) stands out " << s.contrast << " : 1";
  };
  sf::cli::AutoplayRun run = bot.playRun(1);
  EXPECT_TRUE(run.ended);
  EXPECT_GT(shown, 10) << "the pair showed in " << shown << " of " << samples << " samples";
  std::printf("pair silhouette: %d of %d samples show it, lowest median edge contrast %.2f : 1\n", shown, samples,
              lowest);
}

// The eight moments of docs/look.md (scripts/look_shots.txt: seed 2, both
// upgrades at level 30), played through the same input; at each the
// picture is kept (look/main_look_N.png in the build folder) and the pair,
// where it shows, is measured against what is behind it.
class LookMoments : public MainSceneRender {
 protected:
  void adjust(sf::cli::Options& o) override {
    dir_ = std::string(SF_BINARY_DIR) + "/look";
    o.seed = 2;
    for (const char* key : {"SpringPenLevel", "ElasticForceLevel"})
      ASSERT_EQ(run("store --data-dir " + data_.str() + " set " + key + " 30").exitCode, 0);
  }
  // Runs until the frame before the one a script command at `t` would run in.
  void until(double t) {
    while (static_cast<double>(engine().time().frameCount + 1) / 60.0 < t - 1e-9) session_->frame();
  }
};

TEST_F(LookMoments, ThePairStandsOutAtEachMoment) {
  struct Moment {
    double at;
    const char* name;
  };
  const Moment moments[] = {{0.8, "1_title"}, {2.0, "2_meter"},   {4.95, "3_launch"},   {12.3, "7_road_change"},
                            {18.5, "4_rise"}, {32.9, "5_flight"}, {33.5, "6_prop_hit"}, {44.0, "8_result"}};
  bool closed = false, tapped = false;
  std::printf("| moment | pair silhouette (edge pixels) | triangles drawn | draw calls |\n|---|---|---|---|\n");
  for (const Moment& m : moments) {
    if (!closed && m.at > 1.0) {
      until(1.0);
      engine().queueInput([this] {
        if (auto* b = scene().find("UpgradeCloseButton")->getComponent<sf::Button>()) b->click();
      });
      closed = true;
    }
    if (!tapped && m.at > 2.6) {
      until(2.6);
      engine().queueInput([this] {
        sf::Vec2 c{kWidth / 2.0f, kHeight / 2.0f};
        engine().input().pressPointer(c);
        engine().input().releasePointer(c);
      });
      tapped = true;
    }
    until(m.at);
    take(std::string("look_") + m.name);
    const sf::frontend::FrameStats stats = frontend_.renderer().lastFrameStats();
    Silhouette s = pair();
    std::printf("| %s | %s (%d) | %lld | %d |\n", m.name, s.edge >= 12 ? fmt(s.contrast).c_str() : "-", s.edge,
                static_cast<long long>(stats.triangles), stats.drawCalls);
    if (s.edge >= 12) {
      EXPECT_GE(s.contrast, 3.0) << m.name << ": the pair";
    }
  }
}

}  // namespace
