// Picture files (PNG): any bytes are either a picture of at most 8192 pixels
// each way with exactly four bytes for each of its pixels, or refused with
// one line that names the file. No crash, no undefined behaviour, no leak,
// and no more memory than such a picture takes.

#include <string>
#include <string_view>

#include "engine/frontend/png.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  sf::Picture picture;
  std::string error;
  if (sf::frontend::decodePng(bytes, "fuzz.png", picture, &error)) {
    sf::fuzz::check(picture.width > 0 && picture.height > 0, "an empty picture");
    sf::fuzz::check(picture.width <= 8192 && picture.height <= 8192, "a picture past 8192 pixels");
    sf::fuzz::check(
        picture.rgba.size() == static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4,
        "not four bytes a pixel");
  } else {
    sf::fuzz::checkOneLine(error, "picture error");
    sf::fuzz::check(error.rfind("picture fuzz.png", 0) == 0, "picture error does not name the file: " + error);
  }
  return 0;
}
