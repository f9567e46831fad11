// Edge smoothing after the fact (software rasterisers): the scene's picture,
// drawn into a texture, is copied into the frame buffer through the
// smoothing shader where the scene drew more than the sky (Footprint), as it
// is elsewhere; the UI then goes on top.

#include <algorithm>
#include <vector>

#include "engine/frontend/frame_target.h"
#include "engine/frontend/gl.h"
#include "engine/frontend/passes.h"

namespace sf::frontend {

using namespace sf::gl;

void smoothPass(RenderContext& ctx, FrameTarget& target, bool covered) {
  // The rectangles to smooth: the whole picture, or the runs of tiles the
  // scene's passes marked, the rest copied as it is (sky alone, which the
  // smoothing would leave as it is).
  const Footprint& fp = ctx.footprint;
  std::vector<Vertex>& quads = ctx.smoothQuads;
  quads.clear();
  const bool whole = fp.all || !ctx.options.smoothDrawn || fp.width != target.width() || fp.height != target.height();
  auto rect = [&](int x0, int y0, int x1, int y1) {
    const float w = static_cast<float>(target.width()), h = static_cast<float>(target.height());
    emitQuad(quads, Affine2{}, {static_cast<float>(x0) / w * 2 - 1, static_cast<float>(y0) / h * 2 - 1},
             {static_cast<float>(x1) / w * 2 - 1, static_cast<float>(y1) / h * 2 - 1}, {0, 0}, {0, 0}, {1, 1, 1, 1});
  };
  if (whole) {
    rect(0, 0, target.width(), target.height());
  } else {
    // Runs of tiles along each row, marked (smoothed) or not (copied); a run
    // not marked that continues one of the row below, the same columns, makes
    // that copy taller instead of another.
    const int T = Footprint::kTile;
    using Run = RenderContext::TileRun;
    std::vector<Run>& copies = ctx.smoothCopies;
    copies.clear();
    std::size_t open = 0;  // copies from here on end at the row below
    for (int r = 0; r < fp.rows; ++r) {
      const std::size_t row = static_cast<std::size_t>(r) * static_cast<std::size_t>(fp.cols);
      const std::size_t below = copies.size();
      for (int c = 0; c < fp.cols;) {
        const bool m = fp.marked[row + static_cast<std::size_t>(c)] != 0;
        int e = c;
        while (e < fp.cols && (fp.marked[row + static_cast<std::size_t>(e)] != 0) == m) ++e;
        if (m) {
          rect(c * T, r * T, std::min(e * T, target.width()), std::min((r + 1) * T, target.height()));
        } else {
          auto it = std::find_if(copies.begin() + static_cast<std::ptrdiff_t>(open),
                                 copies.begin() + static_cast<std::ptrdiff_t>(below),
                                 [&](const Run& k) { return k.c0 == c && k.c1 == e && k.r1 == r; });
          if (it != copies.begin() + static_cast<std::ptrdiff_t>(below)) it->r1 = r + 1;
          else copies.push_back({c, e, r, r + 1});
        }
        c = e;
      }
      // Copies that did not reach this row are finished.
      std::stable_partition(copies.begin() + static_cast<std::ptrdiff_t>(open), copies.end(),
                            [r](const Run& k) { return k.r1 <= r; });
      while (open < copies.size() && copies[open].r1 <= r) ++open;
    }
    for (const Run& k : copies)
      target.copyScene(k.c0 * T, k.r0 * T, std::min(k.c1 * T, target.width()), std::min(k.r1 * T, target.height()));
  }
  target.beginOverlay();
  if (quads.empty()) return;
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
  glBindVertexArray(ctx.dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, ctx.dynVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(Vertex)), quads.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
  glDisable(GL_STENCIL_TEST);
  ctx.stats.drawCalls++;
  ctx.stats.triangles += static_cast<std::int64_t>(quads.size() / 3);
}

}  // namespace sf::frontend
