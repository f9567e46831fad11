/*
 * Exercises the developer screenshot tool: P freezes game time and asks the engine's ScreenCapture
 * for a PNG, O lets time run again. The fixture gives each test an empty data folder and a
 * FileCapture that records the requested paths, then loads a scene holding the tool. Tests press
 * keys, run a frame so that the tool sees them, and compare the paths, the time scale and the log
 * lines. The number in the success line comes from the files on disk, so the folder's content is
 * part of the state under test.
 */
#include "game/devtools/update_frame.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../screens/game_scene_test.h"
#include "engine/core/headless_capture.h"

namespace sf::game::test {
namespace {

namespace fs = std::filesystem;

// A screen capture that writes a small file where asked, as the front end's does.
class FileCapture final : public ScreenCapture {
 public:
  // Has to leave a real file behind, because the logged count is taken from the folder and not
  // from the number of calls.
  bool capture(const std::string& pngPath, std::string* /*error*/) override {
    paths.push_back(pngPath);
    std::ofstream(pngPath) << "png";
    return true;
  }
  std::vector<std::string> paths;
};

class UpdateFrameTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name keeps tests that run side by side out of each other's folders. Leftovers of
    // an aborted run are removed first, as they would raise the counts.
    dir_ = fs::temp_directory_path() / ("sf_update_frame_" + std::string(info->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine_->app().dataDir = dir_.string();
    engine_->app().developerMode = true;
    engine_->setScreenCapture(&capture_);
    load(R"({"objects": [{"name": "Shots", "components": [{"type": "UpdateFrame"}]}]})");
    frames(1);
  }
  void TearDown() override {
    GameSceneTest::TearDown();
    fs::remove_all(dir_);
  }
  void key(char k) { engine_->input().pressKey(k); }
  // The folder the captures of a screen size go to.
  std::string folder(const std::string& size) const { return dir_.string() + "/springfling_Screenshot/" + size; }
  std::string lastLine() const { return lines_.empty() ? "" : lines_.back(); }

  fs::path dir_;
  FileCapture capture_;
};

TEST_F(UpdateFrameTest, PFreezesCapturesAndLogsTheFileFolderAndCount) {
  key('P');
  frames(1);
  EXPECT_EQ(engine_->time().timeScale, 0.0f);
  ASSERT_EQ(capture_.paths.size(), 1u);
  const std::string dirText = folder("1080x1920");
  // The identifier has the form of a random version 4 UUID: the third group starts with 4 and the
  // fourth with 8, 9, a or b.
  const std::regex name("1080x1920_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.png");
  const std::string file = fs::path(capture_.paths[0]).filename().string();
  EXPECT_TRUE(std::regex_match(file, name)) << file;
  EXPECT_EQ(capture_.paths[0], dirText + "/" + file);
  EXPECT_EQ(lastLine(), "***截图成功:" + file + "  |***存放路径" + dirText + "  |***该尺寸数量1");
  EXPECT_TRUE(fs::is_directory(dirText));
}

TEST_F(UpdateFrameTest, CapturesOfOneSizeShareAFolderAndCountUp) {
  for (int i = 1; i <= 2; ++i) {
    key('P');
    frames(1);
    // Compares only the tail from the count's label onwards, since the file name before it differs
    // with each capture.
    EXPECT_EQ(lastLine().substr(lastLine().rfind("该尺寸数量")), "该尺寸数量" + std::to_string(i));
  }
  ASSERT_EQ(capture_.paths.size(), 2u);
  EXPECT_NE(capture_.paths[0], capture_.paths[1]);
  EXPECT_EQ(fs::path(capture_.paths[0]).parent_path(), fs::path(capture_.paths[1]).parent_path());

  // Only files count, not folders.
  fs::create_directories(folder("1080x1920") + "/sub");
  key('P');
  frames(1);
  // Two earlier pictures and this one make 3; counting the sub folder too would give 4.
  EXPECT_TRUE(lastLine().ends_with("该尺寸数量3")) << lastLine();
}

TEST_F(UpdateFrameTest, ANewScreenSizeStartsItsOwnFolderAtOne) {
  key('P');
  frames(1);
  // The size changes while the tool is already running, so this also shows that it is read at each
  // capture and not once at the start.
  engine_->app().screenWidth = 720;
  engine_->app().screenHeight = 1280;
  key('P');
  frames(1);
  ASSERT_EQ(capture_.paths.size(), 2u);
  EXPECT_EQ(fs::path(capture_.paths[1]).parent_path().string(), folder("720x1280"));
  EXPECT_TRUE(fs::path(capture_.paths[1]).filename().string().starts_with("720x1280_"));
  EXPECT_TRUE(lastLine().ends_with("  |***存放路径" + folder("720x1280") + "  |***该尺寸数量1")) << lastLine();
}

TEST_F(UpdateFrameTest, KeysFreezeAndResume) {
  key('P');
  frames(1);
  key('p');  // while frozen: another capture, still frozen
  frames(1);
  EXPECT_EQ(capture_.paths.size(), 2u);
  EXPECT_EQ(engine_->time().timeScale, 0.0f);
  // Exact equality is right here: at time scale 0 a frame adds nothing to the game time, however
  // many frames run.
  const double frozenAt = engine_->time().time;
  frames(5);
  EXPECT_EQ(engine_->time().time, frozenAt);

  key('O');
  frames(1);
  EXPECT_EQ(engine_->time().timeScale, 1.0f);
  EXPECT_EQ(capture_.paths.size(), 2u);

  // Both in one frame: capture, then resume.
  key('P');
  key('O');
  frames(1);
  EXPECT_EQ(capture_.paths.size(), 3u);
  EXPECT_EQ(engine_->time().timeScale, 1.0f);
}

TEST_F(UpdateFrameTest, ACaptureThatWritesNoFileLogsAnErrorNotTheSuccessLine) {
  // Covers two ways to end up without a picture: a capture that reports failure with a reason, and
  // no capture set at all. Time freezes in both.
  HeadlessCapture headless;
  struct Case {
    ScreenCapture* capture;
    const char* reason;
  };
  const Case cases[] = {{&headless, kNothingDrawn}, {nullptr, "no screen capture in this run"}};
  for (const Case& c : cases) {
    engine_->setScreenCapture(c.capture);
    // Cleared for each case, so that the size check below proves one failed capture logs exactly
    // one line.
    lines_.clear();
    key('P');
    frames(1);
    EXPECT_EQ(engine_->time().timeScale, 0.0f);
    EXPECT_EQ(countLinesStartingWith("***截图成功"), 0);
    ASSERT_EQ(lines_.size(), 1u);
    // 36 characters are the 32 hex digits and 4 hyphens of the identifier. The reason after the
    // colon is checked separately, because it differs between the cases.
    const std::regex error("UpdateFrame: screenshot " + folder("1080x1920") +
                           "/1080x1920_[0-9a-f-]{36}\\.png not written: .*");
    EXPECT_TRUE(std::regex_match(lines_[0], error)) << lines_[0];
    EXPECT_NE(lines_[0].find(c.reason), std::string::npos) << lines_[0];
  }
  // Only the first case reaches the headless capture; the second one has no capture to ask.
  EXPECT_EQ(headless.requests(), 1);
  // The folder is made before the picture is taken, so after failures it exists but holds nothing.
  EXPECT_TRUE(fs::is_empty(folder("1080x1920")));

  // A written picture afterwards is counted as the first of its size.
  engine_->setScreenCapture(&capture_);
  key('P');
  frames(1);
  EXPECT_TRUE(lastLine().starts_with("***截图成功:1080x1920_")) << lastLine();
  EXPECT_TRUE(lastLine().ends_with("该尺寸数量1")) << lastLine();
}

TEST_F(UpdateFrameTest, OutsideDeveloperModeTheKeysDoNothing) {
  // Switched off after the tool has started with it on, so the tool must look at the flag when a
  // key arrives and not just at startup.
  engine_->app().developerMode = false;
  key('P');
  frames(1);
  EXPECT_EQ(engine_->time().timeScale, 1.0f);
  // Frozen by hand, because with time already running an O that still worked would go unnoticed.
  engine_->time().timeScale = 0.0f;
  key('O');
  frames(1);
  EXPECT_EQ(engine_->time().timeScale, 0.0f);
  EXPECT_TRUE(capture_.paths.empty());
  EXPECT_FALSE(fs::exists(folder("1080x1920")));
  EXPECT_EQ(countLinesStartingWith("***截图成功"), 0);
}

TEST_F(UpdateFrameTest, AFolderThatCannotBeCreatedIsLoggedNotCaptured) {
  // A regular file stands where a parent folder is needed, so creating anything beneath it fails.
  std::ofstream(dir_ / "blocker") << "a file, not a folder";
  engine_->app().dataDir = (dir_ / "blocker").string();
  key('P');
  frames(1);
  EXPECT_TRUE(capture_.paths.empty());
  EXPECT_EQ(countLinesStartingWith("***截图成功"), 0);
  EXPECT_TRUE(lastLine().starts_with("UpdateFrame: cannot create the screenshot folder " + (dir_ / "blocker").string() +
                                     "/springfling_Screenshot/1080x1920"))
      << lastLine();
  // The freeze does not depend on the folder or the picture: time stops even though nothing could
  // be captured.
  EXPECT_EQ(engine_->time().timeScale, 0.0f);
}

// The tool's object outlives a reload although the scene file describes another one each time. The
// same pointer, a single component and a single picture for one key press show that no second tool
// stays behind.
TEST_F(UpdateFrameTest, SurvivesSceneReloadsOnce) {
  GameObject* first = &object("Shots");
  engine_->scene().reload();
  frames(1);
  engine_->scene().reload();
  frames(1);
  EXPECT_EQ(engine_->scene().findByPath("Shots"), first);
  key('P');
  frames(1);
  EXPECT_EQ(capture_.paths.size(), 1u);
  EXPECT_EQ(engine_->scene().findComponents<UpdateFrame>().size(), 1u);
}

TEST_F(UpdateFrameTest, ALaterSessionNeverOverwritesAnEarlierPicture) {
  key('P');
  frames(1);
  ASSERT_EQ(capture_.paths.size(), 1u);
  // The next session's tool starts its identifiers from the same seed.
  engine_->scene().destroy(object("Shots"));
  // Carries out the destruction at once, so the old tool is gone before the scene with the new one
  // is loaded.
  engine_->scene().flushDestroyed();
  load(R"({"objects": [{"name": "Shots", "components": [{"type": "UpdateFrame"}]}]})");
  frames(1);
  key('P');
  frames(1);
  ASSERT_EQ(capture_.paths.size(), 2u);
  EXPECT_NE(capture_.paths[0], capture_.paths[1]);
  // The earlier session's picture is still in the folder and counts, so the first picture of this
  // session is number 2.
  EXPECT_TRUE(lastLine().ends_with("该尺寸数量2")) << lastLine();
}

TEST(UpdateFrameNames, FolderReplacesEveryAssetsPart) {
  struct Case {
    const char* dataPath;
    const char* folder;
  };
  // Each "/Assets" turns into a single "/", wherever it stands and even inside a longer name. So
  // "/data/AssetsPack" becomes "/data/Pack", and the leading one in "/Assets/x/Assets" leaves
  // "//x/". The screenshot folder's name is then joined on without a separator of its own.
  const Case cases[] = {
      {"/data/game/Assets", "/data/game/springfling_Screenshot/640x480"},
      // No "/Assets": the data path is kept as it is and the rest follows it directly.
      {"/data/game", "/data/gamespringfling_Screenshot/640x480"},
      {"/Assets/x/Assets", "//x/springfling_Screenshot/640x480"},
      {"/data/AssetsPack", "/data/Packspringfling_Screenshot/640x480"},
      {"", "springfling_Screenshot/640x480"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UpdateFrame::FolderFor(c.dataPath, "springfling", UpdateFrame::SizeText(640, 480)), c.folder)
        << c.dataPath;
  EXPECT_EQ(UpdateFrame::SizeText(1080, 1920), "1080x1920");
}

}  // namespace
}  // namespace sf::game::test
