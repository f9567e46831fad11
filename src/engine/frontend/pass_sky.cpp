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

void skyPass(RenderContext& ctx, const FrameView& view) {
  Material* sky = view.scene->skybox();
  if (!sky) return;
  // At the far plane: drawn where nothing opaque is (depth still cleared).
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  Program& p = ctx.programs.sky;
  glUseProgram(p.id);
  // The ray through a point (x, y) of the screen, in NDC: forward + x tanX right + y tanY up.
  const Vec3 r = view.right * (view.tanY * view.aspect), u = view.up * view.tanY, f = view.forward;
  const float ray[9] = {r.x, r.y, r.z, u.x, u.y, u.z, f.x, f.y, f.z};
  glUniformMatrix3fv(p.loc("uRay"), 1, GL_FALSE, ray);
  Color top = sky->getColor("_SkyTint", {0.25f, 0.42f, 0.62f, 1});
  Color hor = sky->getColor("_HorizonColor", {0.5f, 0.58f, 0.62f, 1});
  Color gnd = sky->getColor("_GroundColor", {0.32f, 0.35f, 0.38f, 1});
  glUniform3f(p.loc("uTop"), top.r, top.g, top.b);
  glUniform3f(p.loc("uHorizon"), hor.r, hor.g, hor.b);
  glUniform3f(p.loc("uGround"), gnd.r, gnd.g, gnd.b);
  float exposure = sky->hasFloat("_Exposure") ? sky->getFloat("_Exposure") : 1.0f;
  float rotation = sky->getFloat("_Rotation", 0.0f);
  glUniform1f(p.loc("uExposure"), std::isfinite(exposure) ? std::max(exposure, 0.0f) : 1.0f);
  // The sky turns about the vertical by its rotation; the sun sits opposite
  // the way the light travels, turned with it.
  const float turn = (std::isfinite(rotation) ? std::fmod(rotation, 360.0f) : 0.0f) * 0.017453292519943295f;
  const float cs = std::cos(turn), sn = std::sin(turn);
  const Vec3 sun =
      Vec3{-view.light.x * cs - view.light.z * sn, -view.light.y, view.light.x * sn - view.light.z * cs}.normalized();
  glUniform2f(p.loc("uTurn"), cs, sn);
  glUniform3f(p.loc("uSun"), sun.x, sun.y, sun.z);
  glBindVertexArray(ctx.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ctx.stats.drawCalls++;
  ctx.stats.triangles += 1;
}

}  // namespace sf::frontend
