// The canvas passes: world-space canvases stand in the scene (depth-tested,
// after the see-through things); overlay and camera canvases cover the whole
// screen over everything, by sortingOrder, ties in scene order; before the
// scene, the cover pass marks what they will surely cover.

#include "engine/core/scene.h"
#include "engine/frontend/gl.h"
#include "engine/frontend/passes.h"

namespace sf::frontend {

using namespace sf::gl;

void worldCanvasPass(RenderContext& ctx, const FrameView& view) {
  for (const CanvasLayout& c : view.layout.worldCanvases)
    drawCanvas(ctx, c, view.viewProj * c.canvas->gameObject().worldMatrix(), true);
}

bool coverPass(RenderContext& ctx, const FrameView& view) {
  std::vector<Vertex>& quads = ctx.coverQuads;
  bool any = false;
  for (const CanvasLayout& c : view.layout.canvases) {
    quads.clear();
    const Vec2 pixel{c.size.x / static_cast<float>(view.width), c.size.y / static_cast<float>(view.height)};
    emitCover(ctx, c, pixel, quads);
    if (quads.empty()) continue;
    if (!any) {
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_ALWAYS);
      glDepthMask(GL_TRUE);
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_ALWAYS, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      glDisable(GL_BLEND);
      glDisable(GL_CULL_FACE);
      glUseProgram(ctx.programs.flat.id);
      glBindVertexArray(ctx.dynVao);
      glBindBuffer(GL_ARRAY_BUFFER, ctx.dynVbo);
      any = true;
    }
    // Canvas z 0 at the near end of the depth range.
    const Mat4 mvp = Mat4::ortho(0, c.size.x, 0, c.size.y, 0, 2);
    glUniformMatrix4fv(ctx.programs.flat.loc("uMvp"), 1, GL_FALSE, mvp.m);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(Vertex)), quads.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
    ctx.stats.drawCalls++;
    ctx.stats.triangles += static_cast<std::int64_t>(quads.size() / 3);
  }
  if (any) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glDepthFunc(GL_LEQUAL);
  }
  return any;
}

void uiPass(RenderContext& ctx, const FrameView& view) {
  glDisable(GL_CULL_FACE);
  for (const CanvasLayout& c : view.layout.canvases)
    drawCanvas(ctx, c, Mat4::ortho(0, c.size.x, 0, c.size.y, -1, 1), false);
}

}  // namespace sf::frontend
