// The installed game: `cmake --install` into a fresh prefix puts the program,
// its assets, the font, the desktop entry, the AppStream entry, the icons, the
// manual page, the licence and the changelog there, and the program runs from
// any folder on the files of its own prefix.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "run_exe.h"

namespace {

using namespace sf::test;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Runs a shell command; its exit code and what it printed.
Result shell(const std::string& cmd) {
  Result r{-1, "", ""};
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(Install, TheInstalledGameRunsFromAnyFolderOnItsOwnFiles) {
  TempDir prefix, elsewhere;
  Result install = shell("'" + std::string(SF_CMAKE_COMMAND) + "' --install '" + SF_BINARY_DIR + "' --prefix '" +
                         prefix.str() + "'");
  ASSERT_EQ(install.exitCode, 0) << install.out;
  const std::string p = prefix.str();
  for (const char* file :
       {"bin/springfling", "share/springfling/assets/scenes/main.json",
        "share/springfling/assets/icons/springfling.svg", "share/springfling/fonts/wqy-microhei.ttc",
        "share/applications/springfling.desktop", "share/icons/hicolor/scalable/apps/springfling.svg",
        "share/metainfo/org.example.springfling.metainfo.xml", "share/man/man6/springfling.6.gz",
        "share/doc/springfling/copyright", "share/doc/springfling/changelog.gz"})
    EXPECT_TRUE(fs::is_regular_file(p + "/" + file)) << file;
  EXPECT_THAT(readFile(p + "/share/applications/springfling.desktop"), HasSubstr("\nExec=springfling\n"));
  EXPECT_THAT(readFile(p + "/share/doc/springfling/copyright"), HasSubstr("MIT License"));
  // The icon theme's sizes, each a PNG of that size (its IHDR width and height).
  for (int px : {16, 32, 48, 64, 128, 256, 512}) {
    const std::string png =
        readFile(p + "/share/icons/hicolor/" + std::to_string(px) + "x" + std::to_string(px) + "/apps/springfling.png");
    ASSERT_GE(png.size(), 24u) << px;
    EXPECT_EQ(png.substr(1, 3), "PNG") << px;
    auto be32 = [&](std::size_t at) {
      std::uint32_t v = 0;
      for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
      return v;
    };
    EXPECT_EQ(be32(16), static_cast<std::uint32_t>(px));
    EXPECT_EQ(be32(20), static_cast<std::uint32_t>(px));
  }
  // The software centre's screenshots are the pictures of docs/look.md.
  const std::string metainfo = readFile(p + "/share/metainfo/org.example.springfling.metainfo.xml");
  int shots = 0;
  for (std::size_t at = 0; (at = metainfo.find("/docs/look/", at)) != std::string::npos; ++shots) {
    at += std::string_view("/docs/").size();
    const std::string file = metainfo.substr(at, metainfo.find('<', at) - at);
    EXPECT_TRUE(fs::is_regular_file(std::string(SF_SOURCE_DIR) + "/docs/" + file)) << file;
  }
  EXPECT_GE(shots, 4);

  // From another folder, with nothing of the build tree in reach of its name.
  const std::string exe = commandFor(p + "/bin/springfling");
  const std::string inElsewhere = "cd '" + elsewhere.str() + "' && ";
  Result version = shell(inElsewhere + exe + " --version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_THAT(version.out, ::testing::MatchesRegex("springfling [0-9]+\\.[0-9]+\\.[0-9]+\nrecent window sessions "
                                                   "\\(attach the newest to a report\\): .*/springfling/sessions\n"));
  Result played = shell(inElsewhere + exe + " --headless --autoplay 1 --data-dir data --log none");
  EXPECT_EQ(played.exitCode, 0) << played.out;
  EXPECT_THAT(played.out, HasSubstr("runs       1 played, 1 ended"));
  EXPECT_TRUE(fs::exists(elsewhere.str() + "/data/settings.db"));

  // It reads the scene of its own prefix: without it, the error names that file.
  fs::remove(p + "/share/springfling/assets/scenes/main.json");
  Result missing = shell(inElsewhere + exe + " --headless --seconds 0.1 --data-dir data --log none");
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_THAT(missing.out, HasSubstr(fs::weakly_canonical(p).string() + "/share/springfling/assets/scenes/main.json"));
}

}  // namespace
