// Outlined meshes (MeshRenderer.outline: the flung pair), drawn after
// everything else of the world so that effects never hide them:
//   1. the part of the picture they will cover (their screen box and the
//      outline's width round it) is copied into a texture;
//   2. their back faces, pushed out from each part's centre by kOutlineWidth
//      pixels on the screen, are drawn in black or white, whichever stands out more from
//      the copied picture at that pixel (4.6 : 1 at least);
//   3. the meshes themselves, lit, with a rim of light.

#include <algorithm>
#include <cmath>

#include "engine/core/ui.h"
#include "engine/frontend/gl.h"
#include "engine/frontend/passes.h"

namespace sf::frontend {

using namespace sf::gl;

namespace {

constexpr float kOutlineWidth = 2.5f;  // pixels at 540 x 960; wider on larger screens

// The pixel box the items cover on screen; false when none is in view.
bool screenBox(const FrameView& view, const std::vector<MeshItem>& items, float pad, int box[4]) {
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
  bool any = false;
  for (const MeshItem& it : items)
    for (int k = 0; k < (it.inView ? 8 : 0); ++k) {
      Vec3 p{(k & 1) ? it.boundsMax.x : it.boundsMin.x, (k & 2) ? it.boundsMax.y : it.boundsMin.y,
             (k & 4) ? it.boundsMax.z : it.boundsMin.z};
      const float* m = view.viewProj.m;
      float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
      float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
      float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
      if (!(w > 1e-4f)) {
        // A corner behind the eye: take the whole screen.
        lo[0] = lo[1] = -1;
        hi[0] = hi[1] = 1;
        any = true;
        continue;
      }
      lo[0] = std::min(lo[0], x / w);
      lo[1] = std::min(lo[1], y / w);
      hi[0] = std::max(hi[0], x / w);
      hi[1] = std::max(hi[1], y / w);
      any = true;
    }
  if (!any) return false;
  auto px = [](float ndc, int size, float d) {
    float v = (std::clamp(ndc, -1.0f, 1.0f) * 0.5f + 0.5f) * static_cast<float>(size) + d;
    return std::clamp(static_cast<int>(std::floor(v)), 0, size);
  };
  box[0] = px(lo[0], view.width, -pad);
  box[1] = px(lo[1], view.height, -pad);
  box[2] = px(hi[0], view.width, pad + 1);
  box[3] = px(hi[1], view.height, pad + 1);
  return box[2] > box[0] && box[3] > box[1];
}

void ensureBehind(RenderContext& ctx, int width, int height) {
  if (ctx.behindTex && ctx.behindWidth == width && ctx.behindHeight == height) return;
  sizeColourTarget(ctx.behindTex, ctx.behindFbo, width, height);
  ctx.behindWidth = width;
  ctx.behindHeight = height;
}

}  // namespace

void outlinePass(RenderContext& ctx, const FrameView& view, const FrameMeshes& meshes) {
  if (meshes.outlined.empty()) return;
  const float width = kOutlineWidth * std::max(1.0f, static_cast<float>(std::min(view.width, view.height)) / 540.0f);
  int box[4];
  if (!screenBox(view, meshes.outlined, width + 2, box)) return;
  // The outlines reach `width` pixels past the meshes.
  for (const MeshItem& it : meshes.outlined)
    if (it.inView) ctx.footprint.addBox(view.viewProj, it.boundsMin, it.boundsMax, width + 2);

  // 1. What is behind them, copied (and resolved, when drawing with samples).
  ensureBehind(ctx, view.width, view.height);
  GLint drawing = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawing);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawing));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, ctx.behindFbo);
  glBlitFramebuffer(box[0], box[1], box[2], box[3], box[0], box[1], box[2], box[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawing));
  ctx.stats.drawCalls++;

  // 2. The outlines: back faces only, with depth, so that the meshes cover their inner part.
  Program& p = ctx.programs.outline;
  glUseProgram(p.id);
  glUniformMatrix4fv(p.loc("uViewProj"), 1, GL_FALSE, view.viewProj.m);
  glUniform2f(p.loc("uPixel"), 2.0f / static_cast<float>(view.width), 2.0f / static_cast<float>(view.height));
  glUniform2f(p.loc("uTargetSize"), static_cast<float>(view.width), static_cast<float>(view.height));
  glUniform1f(p.loc("uWidth"), width);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, ctx.behindTex);
  glUniform1i(p.loc("uBehind"), 0);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_FRONT);
  for (const MeshItem& it : meshes.outlined) {
    if (!it.inView) continue;
    const Vec3 centre = (it.mesh->bmin + it.mesh->bmax) * 0.5f;
    glUniformMatrix4fv(p.loc("uModel"), 1, GL_FALSE, it.model.m);
    glUniform3f(p.loc("uCentre"), centre.x, centre.y, centre.z);
    glBindVertexArray(it.mesh->vao);
    glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ctx.stats.drawCalls++;
    ctx.stats.triangles += it.mesh->indexCount / 3;
  }

  // 3. The meshes, lit, with the rim.
  useLitProgram(ctx, view);
  for (const MeshItem& it : meshes.outlined)
    if (it.inView) drawLitMesh(ctx, view, it, 1.0f);
}

}  // namespace sf::frontend
