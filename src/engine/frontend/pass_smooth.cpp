// Edge smoothing after the fact (software rasterisers): the scene's picture,
// drawn into a texture, is copied into the frame buffer through the
// smoothing shader; the UI then goes on top.

#include "engine/frontend/frame_target.h"
#include "engine/frontend/gl.h"
#include "engine/frontend/passes.h"

namespace sf::frontend {

using namespace sf::gl;

void smoothPass(RenderContext& ctx, FrameTarget& target, bool covered) {
  target.beginOverlay();
  glDisable(GL_DEPTH_TEST);
  if (covered) {
    // Not where the screen's canvases will cover the picture (their stencil is 1).
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  }
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  Program& p = ctx.programs.smooth;
  glUseProgram(p.id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, target.sceneTexture());
  glUniform1i(p.loc("uFrame"), 0);
  glUniform2f(p.loc("uTexel"), 1.0f / static_cast<float>(target.width()), 1.0f / static_cast<float>(target.height()));
  glBindVertexArray(ctx.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDisable(GL_STENCIL_TEST);
  ctx.stats.drawCalls++;
  ctx.stats.triangles += 1;
}

}  // namespace sf::frontend
