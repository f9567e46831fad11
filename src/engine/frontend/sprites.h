#pragma once
// The pictures the renderer draws by name. Pictures are content: the game
// says what each name is in pictures() (engine/core/content.h), painted in
// code or read from a PNG under the content folder. The renderer has four
// of its own, used where no picture of that name is registered:
//   "white"    plain white
//   "shadow"   the soft dark blob under objects
//   "particle" the soft disc of a particle
//   "bar"      a rounded bar, nine-sliced: a Slider's track and fill
// Pictures are white or light where an Image's or SpriteRenderer's colour
// should tint them. A name that is neither registered nor one of these (or
// an empty one) is drawn as a plain quad in the widget's colour.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/content.h"

namespace sf::frontend {

// One of the renderer's own pictures above; nullopt for any other name.
std::optional<Picture> stockPicture(std::string_view name);
// The picture drawn for `name`: the registered one (made, or read from its
// file), else the renderer's own. nullopt when there is none; a registered
// picture that cannot be made (an unreadable file, an empty picture) is
// nullopt with a one-line reason in `error`.
std::optional<Picture> loadPicture(std::string_view name, std::string* error);

}  // namespace sf::frontend
