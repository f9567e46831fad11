#include "engine/frontend/sprites.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/frontend/png.h"

namespace sf::frontend {
namespace {

class PictureLookupTest : public ::testing::Test {
 protected:
  void TearDown() override {
    pictures().clear();
    setContentFolder("");
  }
};

// A registered picture wins over the renderer's own of the same name; the
// renderer's own are there without any registration; other names are none.
TEST_F(PictureLookupTest, RegisteredPicturesThenTheRenderersOwn) {
  for (const char* name : {"white", "shadow", "particle", "bar"}) {
    auto p = loadPicture(name, nullptr);
    ASSERT_TRUE(p.has_value()) << name;
    EXPECT_EQ(p->rgba.size(), static_cast<std::size_t>(p->width * p->height * 4)) << name;
  }
  EXPECT_EQ(loadPicture("bar", nullptr)->border, 14);
  std::string error;
  EXPECT_FALSE(loadPicture("dot", &error).has_value());
  EXPECT_TRUE(error.empty()) << "an unknown name is no error: it draws plain";

  pictures().add("dot",
                 [] { return paintPicture(8, [](float u, float v) { return whiteWhere(u * u + v * v < 0.5f); }); });
  pictures().add("bar", [] {
    return paintPicture(
        16, [](float, float) { return whiteWhere(true); }, 40);
  });
  pictures().alias("spot", "dot");
  auto dot = loadPicture("spot", nullptr);
  ASSERT_TRUE(dot.has_value());
  EXPECT_EQ(dot->width, 8);
  // A border wider than half the picture is held to half of it.
  auto bar = loadPicture("bar", nullptr);
  ASSERT_TRUE(bar.has_value());
  EXPECT_EQ(bar->width, 16);
  EXPECT_EQ(bar->border, 8);
}

// Pictures from PNG files under the content folder; a file that cannot be
// read, or a made picture that is empty, is none with a reason naming it.
TEST_F(PictureLookupTest, PicturesFromFilesAndPicturesThatCannotBeMade) {
  const std::filesystem::path dir = std::filesystem::path(SF_BINARY_DIR) / "picture_files";
  std::filesystem::create_directories(dir / "icons");
  std::vector<std::uint8_t> rgba(std::size_t{3} * 2 * 4, 0);
  rgba[0] = 255;  // top-left red
  rgba[3] = 255;
  rgba[23] = 128;  // bottom-right half clear black
  std::string error;
  ASSERT_TRUE(writePng((dir / "icons" / "mark.png").string(), 3, 2, rgba, &error)) << error;
  std::ofstream(dir / "icons" / "broken.png") << "not a picture";
  setContentFolder(dir.string());

  pictures().addFile("mark", "icons/mark.png");
  auto mark = loadPicture("mark", &error);
  ASSERT_TRUE(mark.has_value()) << error;
  EXPECT_EQ(mark->width, 3);
  EXPECT_EQ(mark->height, 2);
  EXPECT_EQ(mark->rgba, rgba);

  struct Case {
    const char* name;
    const char* expectedInError;
  };
  pictures().addFile("broken", "icons/broken.png");
  pictures().addFile("missing", "icons/missing.png");
  pictures().add("empty", [] { return Picture{}; });
  for (const Case& c :
       {Case{"broken", "icons/broken.png"}, Case{"missing", "icons/missing.png"}, Case{"empty", "\"empty\""}}) {
    error.clear();
    EXPECT_FALSE(loadPicture(c.name, &error).has_value()) << c.name;
    EXPECT_NE(error.find(c.expectedInError), std::string::npos) << c.name << ": " << error;
  }
}

// Content folders are searched in order: a file in the first wins over one
// of the same name in the second, and a file only in the second is found
// there; a missing file's error names every folder looked in.
TEST_F(PictureLookupTest, FilesAreLookedForInEachContentFolderInTurn) {
  const std::filesystem::path first = std::filesystem::path(SF_BINARY_DIR) / "picture_folders" / "first";
  const std::filesystem::path second = std::filesystem::path(SF_BINARY_DIR) / "picture_folders" / "second";
  std::filesystem::create_directories(first / "ui");
  std::filesystem::create_directories(second / "ui");
  std::string error;
  const std::vector<std::uint8_t> one(4, 255), two(2 * 4, 255);
  ASSERT_TRUE(writePng((first / "ui" / "both.png").string(), 1, 1, one, &error)) << error;
  ASSERT_TRUE(writePng((second / "ui" / "both.png").string(), 2, 1, two, &error)) << error;
  ASSERT_TRUE(writePng((second / "ui" / "built.png").string(), 2, 1, two, &error)) << error;
  setContentFolder(first.string());
  addContentFolder(second.string());
  pictures().addFile("both", "ui/both.png");
  pictures().addFile("built", "ui/built.png");
  pictures().addFile("nowhere", "ui/nowhere.png");
  auto both = loadPicture("both", &error);
  ASSERT_TRUE(both.has_value()) << error;
  EXPECT_EQ(both->width, 1) << "the first folder's file";
  auto built = loadPicture("built", &error);
  ASSERT_TRUE(built.has_value()) << error;
  EXPECT_EQ(built->width, 2);
  EXPECT_FALSE(loadPicture("nowhere", &error).has_value());
  EXPECT_NE(error.find("ui/nowhere.png"), std::string::npos) << error;
  EXPECT_NE(error.find(first.string()), std::string::npos) << error;
  EXPECT_NE(error.find(second.string()), std::string::npos) << error;
}

}  // namespace
}  // namespace sf::frontend
