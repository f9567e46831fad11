// Clear and sky: the picture starts as the camera's background (unless a sky
// covers it); the sky is a full-screen gradient seen along the camera's view,
// behind everything: it is drawn after the opaque meshes at the far plane, so
// only what they leave open is shaded.

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/core/ui.h"
#include "engine/frontend/gl.h"
#include "engine/frontend/passes.h"

namespace sf::frontend {

using namespace sf::gl;

void clearPass(RenderContext&, const FrameView& view) {
  Color bg = view.camera ? view.camera->background : view.settings->fogColor;
  glDepthMask(GL_TRUE);
  glClearColor(bg.r, bg.g, bg.b, 1);
  // Under a sky every pixel gets a colour anyway: an opaque mesh's, or the
  // sky's where the depth stays cleared. Only the depth is cleared then.
  const bool sky = view.camera && view.scene->skybox();
  glStencilMask(0xFF);
  glClearStencil(0);
  glClear((sky ? 0 : GL_COLOR_BUFFER_BIT) | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

namespace {

float luma(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// Marks in the footprint where the sky alone could be smoothed: the band
// round the horizon and the tiles round the sun; and the whole screen when
// the rest of the sky could be. Away from those two, a pixel's neighbours lie
// at most 2 pixel angles off, and the sky's luma changes with the angle at
// most by (per radian, times the exposure): the gradient's |top - horizon|
// 0.55 e^-0.45 above and |ground - horizon| 3 / sqrt(6 |e|) below the horizon
// at elevations |e| beyond the band, the clouds' 0.22 (3 x 3.95 x 1.09 +
// 12.3), the glow's 0.45 and the disc's 0.05 beyond 0.2 rad from the sun. The
// smoothing leaves a pixel as it is where its neighbourhood's luma spans 0.08
// or less; this keeps to 0.07, a level of rounding included.
void markSky(Footprint& fp, const FrameView& view, Color top, Color hor, Color gnd, float exposure, Vec3 sun) {
  if (fp.all) return;
  const float delta = 2.0f * view.tanY / static_cast<float>(view.height);  // a pixel's angle, at most
  const float tanX = view.tanY * view.aspect;
  const float r2 = tanX * tanX + view.tanY * view.tanY;
  constexpr float kBand = 8;  // pixel angles either side of the horizon
  const float e0 = kBand * delta;
  const float perRad =
      exposure * (std::fabs(luma(top) - luma(hor)) * 0.55f * std::pow(e0, -0.45f) +
                  std::fabs(luma(gnd) - luma(hor)) * 3.0f / std::sqrt(6.0f * e0) + 5.6f + 0.45f + 0.05f);
  if (!(2.0f * perRad * delta + 1.0f / 255.0f < 0.07f)) {
    fp.all = true;
    return;
  }
  // A pixel that far from the horizon's line on the screen (pixels there span
  // at least delta / (1 + r2)) is kBand pixel angles above or below it; two
  // pixels more for its neighbours.
  const float band = kBand * (1.0f + r2) + 2.0f;
  const Vec3 right = view.right * tanX, up = view.up * view.tanY;
  const float T = static_cast<float>(Footprint::kTile);
  const float w = static_cast<float>(fp.width), h = static_cast<float>(fp.height);
  // Round the sun: 0.2 rad, the tile's half diagonal and a neighbour.
  const float sunReach = 0.2f + (T * 0.7072f + 1.0f) * delta;
  const float cosReach = std::cos(std::min(sunReach, 3.14159f));
  for (int r = 0; r < fp.rows; ++r)
    for (int c = 0; c < fp.cols; ++c) {
      unsigned char& m =
          fp.marked[static_cast<std::size_t>(r) * static_cast<std::size_t>(fp.cols) + static_cast<std::size_t>(c)];
      if (m) continue;
      const float x0 = (static_cast<float>(c) * T - band) / w * 2 - 1,
                  x1 = ((static_cast<float>(c) + 1) * T + band) / w * 2 - 1;
      const float y0 = (static_cast<float>(r) * T - band) / h * 2 - 1,
                  y1 = ((static_cast<float>(r) + 1) * T + band) / h * 2 - 1;
      // The ray's height is linear across the screen: a change of sign
      // between the corners is the horizon crossing the (widened) tile.
      float lo = 1e30f, hi = -1e30f;
      for (float x : {x0, x1})
        for (float y : {y0, y1}) {
          const float e = view.forward.y + x * right.y + y * up.y;
          lo = std::min(lo, e);
          hi = std::max(hi, e);
        }
      if (lo <= 0 && hi >= 0) {
        m = 1;
        continue;
      }
      const float xc = (x0 + x1) * 0.5f, yc = (y0 + y1) * 0.5f;
      const Vec3 ray = (view.forward + right * xc + up * yc).normalized();
      if (dot(ray, sun) > cosReach) m = 1;
    }
}

// Makes the kept sky's texture (and its frame buffer) at the view's size.
void ensureKept(KeptSky& kept, int width, int height) {
  if (kept.tex && kept.width == width && kept.height == height) return;
  sizeColourTarget(kept.tex, kept.fbo, width, height);
  kept.width = width;
  kept.height = height;
  kept.held = false;
}

// What the sky's picture depends on, for a view.
struct SkyLook {
  Vec3 right, up, forward;  // the ray through a point (x, y) of the screen, in NDC: forward + x right + y up
  Color top, horizon, ground;
  float exposure = 1, rotation = 0;
  float cs = 1, sn = 0;  // of the turn
  Vec3 sun;
  KeptSky::Key key() const {
    return {right.x,   right.y,  right.z,  up.x,     up.y,      up.z,      forward.x, forward.y,
            forward.z, top.r,    top.g,    top.b,    horizon.r, horizon.g, horizon.b, ground.r,
            ground.g,  ground.b, exposure, rotation, sun.x,     sun.y,     sun.z};
  }
};

SkyLook skyLook(const FrameView& view, const Material& sky) {
  SkyLook s;
  s.right = view.right * (view.tanY * view.aspect);
  s.up = view.up * view.tanY;
  s.forward = view.forward;
  s.top = sky.getColor("_SkyTint", {0.25f, 0.42f, 0.62f, 1});
  s.horizon = sky.getColor("_HorizonColor", {0.5f, 0.58f, 0.62f, 1});
  s.ground = sky.getColor("_GroundColor", {0.32f, 0.35f, 0.38f, 1});
  const float exposure = sky.hasFloat("_Exposure") ? sky.getFloat("_Exposure") : 1.0f;
  s.exposure = std::isfinite(exposure) ? std::max(exposure, 0.0f) : 1.0f;
  s.rotation = sky.getFloat("_Rotation", 0.0f);
  // The sky turns about the vertical by its rotation; the sun sits opposite
  // the way the light travels, turned with it.
  const float turn = (std::isfinite(s.rotation) ? std::fmod(s.rotation, 360.0f) : 0.0f) * 0.017453292519943295f;
  s.cs = std::cos(turn);
  s.sn = std::sin(turn);
  s.sun = Vec3{-view.light.x * s.cs - view.light.z * s.sn, -view.light.y, view.light.x * s.sn - view.light.z * s.cs}
              .normalized();
  return s;
}

// The sky program in use with the look's uniforms, and the full-screen triangle's vertex array.
void useSky(RenderContext& ctx, const SkyLook& s) {
  Program& p = ctx.programs.sky;
  glUseProgram(p.id);
  const float ray[9] = {s.right.x, s.right.y, s.right.z, s.up.x, s.up.y, s.up.z, s.forward.x, s.forward.y, s.forward.z};
  glUniformMatrix3fv(p.loc("uRay"), 1, GL_FALSE, ray);
  glUniform3f(p.loc("uTop"), s.top.r, s.top.g, s.top.b);
  glUniform3f(p.loc("uHorizon"), s.horizon.r, s.horizon.g, s.horizon.b);
  glUniform3f(p.loc("uGround"), s.ground.r, s.ground.g, s.ground.b);
  glUniform1f(p.loc("uExposure"), s.exposure);
  glUniform2f(p.loc("uTurn"), s.cs, s.sn);
  glUniform3f(p.loc("uSun"), s.sun.x, s.sun.y, s.sun.z);
  glBindVertexArray(ctx.emptyVao);
}

}  // namespace

bool keptSkyPass(RenderContext& ctx, const FrameView& view, bool canCopy) {
  ctx.skyBehind = false;
  Material* sky = view.camera ? view.scene->skybox() : nullptr;
  if (!sky) return false;
  const SkyLook s = skyLook(view, *sky);
  KeptSky& kept = ctx.keptSky;
  const KeptSky::Key key = s.key();
  const bool still = kept.lastSet && kept.last == key;
  kept.last = key;
  kept.lastSet = true;
  if (!ctx.options.keepSky || !canCopy) return false;
  bool ready = kept.held && kept.key == key && kept.width == view.width && kept.height == view.height;
  GLint drawing = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawing);
  if (!ready && still) {
    // Worked out once over the whole screen.
    ensureKept(kept, view.width, view.height);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, kept.fbo);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    useSky(ctx, s);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawing));
    ctx.stats.drawCalls++;
    ctx.stats.triangles += 1;
    kept.key = key;
    kept.held = ready = true;
  }
  if (!ready) return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, kept.fbo);
  glBlitFramebuffer(0, 0, view.width, view.height, 0, 0, view.width, view.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawing));
  ctx.stats.drawCalls++;
  ctx.stats.skyKept = ctx.skyBehind = true;
  return true;
}

void skyPass(RenderContext& ctx, const FrameView& view) {
  Material* sky = view.scene->skybox();
  if (!sky) return;
  const SkyLook s = skyLook(view, *sky);
  markSky(ctx.footprint, view, s.top, s.horizon, s.ground, s.exposure, s.sun);
  if (ctx.skyBehind) return;  // already behind the meshes, copied from the kept sky
  // At the far plane: drawn where nothing opaque is (depth still cleared).
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  useSky(ctx, s);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ctx.stats.drawCalls++;
  ctx.stats.triangles += 1;
}

}  // namespace sf::frontend
