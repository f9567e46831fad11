#pragma once
// The UI's and the world's pictures, drawn in code (there are no image files).
// Known names: "coin", "arrow", "panel", "button", "star", "circle",
// "sound_on", "sound_off", "vibration_on", "vibration_off", "white", "pointer",
// "bar", "starfield" (scattered small stars for the night sky) ("shadow" is
// the soft blob under objects, "particle" the soft disc of a particle).
// Pictures are white or light so that an Image's or SpriteRenderer's
// colour tints them; "coin" keeps its gold. Any other name (or an empty one)
// is drawn as a plain quad in the widget's colour.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sf::frontend {

struct SpritePicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the top, straight alpha
  // Nine-slice border in pixels (0: stretched whole). Corners keep their
  // shape when the widget is stretched.
  int border = 0;
};

std::optional<SpritePicture> buildSprite(std::string_view name);

}  // namespace sf::frontend
