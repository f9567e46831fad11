#pragma once
// Layout of the on-screen UI, shared by drawing and by the click hit test.
//
// A canvas (an active object with a Canvas and no canvas above it) covers the
// whole screen; its object's own local scale and turn about Z act about the
// screen's centre (its position is not used). Its units are its reference
// size fitted whole into the screen: pixels per unit = min(screen w / reference
// w, screen h / reference h), so the canvas is exactly the reference size on a
// screen of that aspect and grows along one side on any other (a taller phone
// gains height, a wide window gains width), never smaller than the reference
// in either direction. Canvas units have their origin at the bottom-left
// corner and y pointing up.
//
// Each object under a canvas gets a rectangle in its own local frame:
//  - With a UiRect, the anchor box is the part of the parent's rectangle
//    between anchorMin and anchorMax (fractions, (0,0) bottom-left). Its size
//    is the anchor box's size plus `size` (so with equal anchors it is just
//    `size`). The reference point is the anchor box's point at the pivot
//    fraction (with equal anchors, the anchor point itself); the object's
//    local position (x, y) moves its pivot from there, in canvas units. Its
//    local rotation about Z turns it and its local scale (x, y) scales it,
//    both about the pivot; children inherit both.
//  - Without a UiRect, the object keeps its parent's rectangle, moved by its
//    local position and turned and scaled the same way.
// Draw order is the canvases by sortingOrder (ties: scene order), then each
// canvas' objects depth first in child order; later is on top.

#include <vector>

#include "engine/base/math.h"
#include "engine/core/scene.h"
#include "engine/core/ui.h"

namespace sf::frontend {

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2 operator*(const Affine2& o) const;
  // False when the transform is degenerate (a zero scale).
  bool inverse(Affine2& out) const;
  // The mean length scale (square root of the determinant's magnitude).
  float meanScale() const;
};

struct UiNode {
  GameObject* object = nullptr;
  Affine2 toCanvas;  // local frame -> canvas units
  Vec2 rectMin;      // local rectangle
  Vec2 rectSize;
};

struct CanvasLayout {
  Canvas* canvas = nullptr;
  float pixelsPerUnit = 1;
  Vec2 size;  // canvas units
  std::vector<UiNode> nodes;
};

struct UiLayout {
  int screenWidth = 0, screenHeight = 0;
  std::vector<CanvasLayout> canvases;  // overlay and camera canvases, bottom first
  std::vector<CanvasLayout> worldCanvases;
};

UiLayout layoutUi(const Scene& scene, int screenWidth, int screenHeight);

// A screen pixel (origin top-left, y down) in a canvas' units.
Vec2 screenToCanvas(const CanvasLayout& canvas, int screenHeight, Vec2 pixel);

// The button under a screen pixel. The topmost object under the point that
// takes clicks decides: objects with a Button, and objects with an Image that
// draws something (not fully transparent, fill amount above 0). The result is the nearest Button on that object
// or its parents, or nullptr (the point is on a panel, or on nothing).
// Inactive objects take no clicks; interactable is checked by the click.
Button* hitTestButton(const UiLayout& layout, Vec2 pixel);

}  // namespace sf::frontend
