#include "game/devtools/update_frame.h"

#include <filesystem>
#include <system_error>

#include "engine/base/float_text.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"

namespace sf::game {

namespace fs = std::filesystem;

void UpdateFrame::onCreate() {
  // The tool of the first scene survives every load; the copy that a reloaded
  // scene brings along removes itself, so that one key press takes one picture.
  Scene& s = gameObject().scene();
  for (UpdateFrame* other : s.findComponents<UpdateFrame>(true))
    if (other != this && other->created() && !other->destroyRequested() && other->gameObject().isPersistent()) {
      s.destroy(gameObject());
      return;
    }
  s.markPersistent(gameObject());
}

void UpdateFrame::onFrame() {
  if (!app().developerMode) return;
  if (input().keyDown('P')) {
    time().timeScale = 0.0f;
    Capture();
  }
  if (input().keyDown('O')) time().timeScale = 1.0f;
}

std::string UpdateFrame::SizeText(int width, int height) { return intText(width) + "x" + intText(height); }

std::string UpdateFrame::FolderFor(const std::string& dataPath, const std::string& productName,
                                   const std::string& sizeText) {
  static constexpr std::string_view kAssets = "/Assets";
  std::string base;
  std::size_t at = 0;
  for (;;) {
    std::size_t hit = dataPath.find(kAssets, at);
    if (hit == std::string::npos) break;
    base.append(dataPath, at, hit - at);
    base += "/";
    at = hit + kAssets.size();
  }
  base.append(dataPath, at, std::string::npos);
  return base + productName + "_Screenshot/" + sizeText;
}

std::string UpdateFrame::NewGuid() {
  unsigned char bytes[16];
  for (int i = 0; i < 16; i += 8) {
    std::uint64_t v = guidRandom_.nextU64();
    for (int k = 0; k < 8; ++k) bytes[i + k] = static_cast<unsigned char>(v >> (8 * k));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant 1
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0x0F];
  }
  return out;
}

void UpdateFrame::Capture() {
  const AppInfo& info = app();
  const std::string size = SizeText(info.screenWidth, info.screenHeight);
  const std::string folder = FolderFor(info.dataPath(), info.productName, size);
  std::error_code ec;
  const fs::path dir(folder);
  if (!fs::is_directory(dir, ec)) {
    ec.clear();
    fs::create_directories(dir, ec);
    std::error_code check;
    if (ec || !fs::is_directory(dir, check)) {
      Log::error("UpdateFrame: cannot create the screenshot folder " + folder + ": " +
                 (ec ? ec.message() : std::string("not a directory")));
      return;
    }
  }

  std::int64_t files = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError)) ++files;
  }

  // The identifiers repeat from session to session (a seeded generator keeps
  // runs repeatable), so a name already in the folder is drawn again: a new
  // picture never overwrites an earlier one.
  std::string fileName = size + "_" + NewGuid() + ".png";
  for (int tries = 0; tries < 10000 && fs::exists(dir / fileName, ec); ++tries)
    fileName = size + "_" + NewGuid() + ".png";
  const std::string path = folder + "/" + fileName;
  std::string error;
  ScreenCapture* capture = engine().screenCapture();
  if (!capture) error = "nothing was drawn (no screen capture in this run)";
  if (!capture || !capture->capture(path, &error)) {
    // No file: the line says so, never that the picture was taken.
    Log::error("UpdateFrame: screenshot " + path + " not written: " + error);
    return;
  }
  Log::info("***截图成功:" + fileName + "  |***存放路径" + folder + "  |***该尺寸数量" + intText(files + 1));
}

}  // namespace sf::game
