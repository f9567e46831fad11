#include "engine/core/content.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

Picture dot(int size) {
  return paintPicture(size, [](float u, float v) { return whiteWhere(u * u + v * v < 0.25f); });
}

// Names stand for a maker or a file; adding again replaces; an alias follows
// its target, even one added later, and an entry of the alias' name replaces it.
TEST(ContentRegistry, NamesMakersFilesAndAliases) {
  ContentRegistry<Picture> r;
  r.alias("spot", "dot");
  EXPECT_EQ(r.find("spot"), nullptr);
  r.add("dot", [] { return dot(8); });
  ASSERT_NE(r.find("spot"), nullptr);
  EXPECT_EQ(r.find("spot")->name, "dot");
  EXPECT_EQ(r.find("spot")->make().width, 8);
  r.addFile("dot", "pictures/dot.png");
  EXPECT_FALSE(r.find("dot")->make);
  EXPECT_EQ(r.find("spot")->file, "pictures/dot.png");
  r.add("spot", [] { return dot(4); });
  EXPECT_EQ(r.find("spot")->name, "spot");
  EXPECT_EQ(r.names(), (std::vector<std::string>{"dot", "spot"}));
  EXPECT_FALSE(r.contains("other"));
  r.clear();
  EXPECT_TRUE(r.names().empty());
}

TEST(ContentRegistry, UnknownSoundsPlayTheFallbackOfTheirKind) {
  SoundClipRegistry r;
  r.add("theme", [] { return SoundBytes{1}; });
  r.add("tick", [] { return SoundBytes{2}; });
  EXPECT_EQ(r.resolve("missing", true), nullptr) << "no fallbacks yet";
  r.setFallbacks("theme", "tick");
  EXPECT_EQ(r.resolve("missing", true)->name, "theme");
  EXPECT_EQ(r.resolve("missing", false)->name, "tick");
  EXPECT_EQ(r.resolve("tick", true)->name, "tick");
}

TEST(ContentRegistry, FilesAreFoundUnderTheContentFolder) {
  setContentFolder("/games/fling/assets");
  EXPECT_EQ(contentPath("pictures/a.png"), "/games/fling/assets/pictures/a.png");
  EXPECT_EQ(contentPath("/elsewhere/a.png"), "/elsewhere/a.png");
  setContentFolder("");
  EXPECT_EQ(contentPath("pictures/a.png"), "pictures/a.png");
}

// Painting: coverage is supersampled, so an edge pixel is part covered; the
// colour of a covered pixel is kept whatever its coverage.
TEST(PaintPicture, CoverageIsSmoothAndColourStraight) {
  Picture p = paintPicture(
      16,
      [](float u, float) {
        return PaintColor{1, 0.5f, 0, u < 0.03f ? 1.0f : 0.0f};
      },
      3);
  ASSERT_EQ(p.rgba.size(), 16u * 16u * 4u);
  EXPECT_EQ(p.border, 3);
  auto px = [&](int x, int k) {
    return p.rgba[(std::size_t{2} * 16 + static_cast<std::size_t>(x)) * 4 + static_cast<std::size_t>(k)];
  };
  EXPECT_EQ(px(0, 3), 255);
  EXPECT_EQ(px(15, 3), 0);
  EXPECT_GT(px(8, 3), 0);  // the edge crosses this pixel
  EXPECT_LT(px(8, 3), 255);
  EXPECT_EQ(px(8, 0), 255);
  EXPECT_EQ(px(8, 1), 128);
  EXPECT_LT(roundedBoxDistance(0, 0, 1, 0.5f), 0);
  EXPECT_GT(roundedBoxDistance(0.95f, 0.95f, 1, 0.5f), 0) << "the corner is rounded off";
  EXPECT_LT(roundedBoxDistance(0.95f, 0, 1, 0.5f), 0);
}

TEST(EncodeWav, AMonoSixteenBitPcmFile) {
  SoundBytes w = encodeWav(22050, {0, 1000, -1000, 32767});
  ASSERT_EQ(w.size(), 44u + 8u);
  EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(w[at] | (w[at + 1] << 8) | (w[at + 2] << 16)) |
           (static_cast<std::uint32_t>(w[at + 3]) << 24);
  };
  EXPECT_EQ(u32(4), 36u + 8u);
  EXPECT_EQ(u32(24), 22050u);  // samples a second
  EXPECT_EQ(u32(28), 44100u);  // bytes a second
  EXPECT_EQ(w[22], 1);         // one channel
  EXPECT_EQ(w[34], 16);        // bits a sample
  EXPECT_EQ(u32(40), 8u);
  EXPECT_EQ(static_cast<std::int16_t>(w[46] | (w[47] << 8)), 1000);
  EXPECT_EQ(static_cast<std::int16_t>(w[48] | (w[49] << 8)), -1000);
}

}  // namespace
}  // namespace sf
