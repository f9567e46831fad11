/*
 * Finds the game's own files from the running executable's place. resourceDir() is worked out once
 * from executableDir() and kept for the process, and bundledFontPath() and iconPath() build on it,
 * giving "" when their file is missing. File system errors come back as codes and never throw
 * here.
 */
#include "app/resources.h"

#include <filesystem>
#include <system_error>

namespace sf::cli {

namespace fs = std::filesystem;

std::string executableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return "";
  return exe.parent_path().string();
}

std::string resourceDir() {
  static const std::string dir = [] {
    const fs::path exeDir = executableDir();
    const fs::path installed = exeDir / ".." / "share" / "springfling";
    const fs::path buildTree = exeDir / ".." / ".." / "share" / "springfling";
    std::error_code ec;
    // The installed layout wins when both exist: /usr/bin/springfling looks in
    // /usr/bin/../share/springfling, which becomes /usr/share/springfling.
    for (const fs::path& p : {installed, buildTree})
      if (fs::is_directory(p / "assets", ec)) return fs::weakly_canonical(p, ec).string();
    return installed.lexically_normal().string();
  }();
  return dir;
}

std::string bundledFontPath() {
  const std::string path = resourceDir() + "/fonts/wqy-microhei.ttc";
  std::error_code ec;
  return fs::is_regular_file(path, ec) ? path : std::string();
}

std::string iconPath() {
  const std::string path = resourceDir() + "/../icons/hicolor/256x256/apps/springfling.png";
  std::error_code ec;
  return fs::is_regular_file(path, ec) ? fs::path(path).lexically_normal().string() : std::string();
}

}  // namespace sf::cli
