// The canvas passes: world-space canvases stand in the scene (depth-tested,
// after the see-through things); overlay and camera canvases cover the whole
// screen over everything, by sortingOrder, ties in scene order.

#include "engine/core/scene.h"
#include "engine/frontend/gl.h"
#include "engine/frontend/passes.h"

namespace sf::frontend {

using namespace sf::gl;

void worldCanvasPass(RenderContext& ctx, const FrameView& view) {
  for (const CanvasLayout& c : view.layout.worldCanvases)
    drawCanvas(ctx, c, view.viewProj * c.canvas->gameObject().worldMatrix(), true);
}

void uiPass(RenderContext& ctx, const FrameView& view) {
  glDisable(GL_CULL_FACE);
  for (const CanvasLayout& c : view.layout.canvases)
    drawCanvas(ctx, c, Mat4::ortho(0, c.size.x, 0, c.size.y, -1, 1), false);
}

}  // namespace sf::frontend
