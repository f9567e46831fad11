// Meshes: which the frame holds and how each is lit, and the opaque pass.
// A mesh is see-through when its material's shader is "transparent" or its
// colour's alpha is below 1; alpha 0 is not drawn. The opaque pass groups
// meshes by shape (fewer buffer switches) and writes depth.

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/core/ui.h"
#include "engine/frontend/gl.h"
#include "engine/frontend/meshes.h"
#include "engine/frontend/passes.h"

namespace sf::frontend {

using namespace sf::gl;

// Upper-left 3x3 of the inverse transpose of m (normals under non-uniform scale).
void normalMatrix(const Mat4& m, float out[9]) {
  float a = m.m[0], b = m.m[4], c = m.m[8];
  float d = m.m[1], e = m.m[5], f = m.m[9];
  float g = m.m[2], h = m.m[6], i = m.m[10];
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
  float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
  float det = a * A + b * B + c * C;
  float inv = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
  // Inverse transpose = cofactor matrix / det; stored column-major.
  out[0] = A * inv;
  out[1] = B * inv;
  out[2] = C * inv;
  out[3] = D * inv;
  out[4] = E * inv;
  out[5] = F * inv;
  out[6] = G * inv;
  out[7] = H * inv;
  out[8] = I * inv;
}

namespace {

void worldBounds(const Mat4& m, Vec3 bmin, Vec3 bmax, Vec3& lo, Vec3& hi) {
  lo = {1e30f, 1e30f, 1e30f};
  hi = {-1e30f, -1e30f, -1e30f};
  for (int k = 0; k < 8; ++k) {
    Vec3 p{(k & 1) ? bmax.x : bmin.x, (k & 2) ? bmax.y : bmin.y, (k & 4) ? bmax.z : bmin.z};
    Vec3 w = m.transformPoint(p);
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
  }
}

bool finite(const Mat4& m) {
  for (float v : m.m)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

FrameMeshes gatherMeshes(RenderContext& ctx, const FrameView& view) {
  FrameMeshes out;
  for (MeshRenderer* r : view.scene->findComponents<MeshRenderer>(false)) {
    if (!r->enabled()) continue;
    Material* m = r->hasOwnMaterial() ? r->material() : r->sharedMaterial.get();
    Color c = r->color;
    float emission = 0, smooth = 0.2f, waves = 0;
    bool see = false;
    if (m) {
      Color mc = m->getColor("_Color", m->color);
      c = {c.r * mc.r, c.g * mc.g, c.b * mc.b, c.a * mc.a};
      if (m->shader == "unlit") emission = 1;
      emission = std::max(emission, m->getFloat("_Emission", 0));
      smooth = m->getFloat("_Smoothness", smooth);
      waves = m->getFloat("_Waves", 0);
      see = m->shader == "transparent";
    }
    if (!(c.a > 0.0f)) continue;
    see = see || c.a < 0.999f;
    MeshItem it;
    it.renderer = r;
    it.mesh = ctx.mesh(r->mesh);
    it.model = r->gameObject().worldMatrix();
    if (!finite(it.model)) continue;
    it.color = c;
    it.emission = std::clamp(emission, 0.0f, 1.0f);
    it.smoothness = std::clamp(smooth, 0.0f, 1.0f);
    it.waves = std::isfinite(waves) ? std::clamp(waves, 0.0f, 4.0f) : 0.0f;
    worldBounds(it.model, it.mesh->bmin, it.mesh->bmax, it.boundsMin, it.boundsMax);
    Vec3 centre = (it.boundsMin + it.boundsMax) * 0.5f;
    it.depth = dot(centre - view.camPos, view.forward);
    (see ? out.seeThrough : r->outline ? out.outlined : out.opaque).push_back(it);
  }
  std::stable_sort(out.opaque.begin(), out.opaque.end(),
                   [](const MeshItem& a, const MeshItem& b) { return a.mesh < b.mesh; });
  return out;
}

void useLitProgram(RenderContext& ctx, const FrameView& view) {
  Program& p = ctx.programs.lit;
  const SceneSettings& set = *view.settings;
  glUseProgram(p.id);
  glUniformMatrix4fv(p.loc("uViewProj"), 1, GL_FALSE, view.viewProj.m);
  glUniform3f(p.loc("uLightDir"), view.light.x, view.light.y, view.light.z);
  glUniform3f(p.loc("uAmbient"), set.ambient.r, set.ambient.g, set.ambient.b);
  glUniform3f(p.loc("uFogColor"), set.fogColor.r, set.fogColor.g, set.fogColor.b);
  glUniform2f(p.loc("uFog"), set.fogStart, set.fogEnd);
  glUniform3f(p.loc("uCamPos"), view.camPos.x, view.camPos.y, view.camPos.z);
  glUniform1f(p.loc("uTime"), view.time);
  // The shapes carry no vertex colours: the attribute reads white for them.
  glVertexAttrib4f(2, 1, 1, 1, 1);
  // Mirroring Z turns the winding round: front faces are clockwise on screen.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
}

void drawLitMesh(RenderContext& ctx, const MeshItem& it, float rim) {
  Program& p = ctx.programs.lit;
  float nm[9];
  normalMatrix(it.model, nm);
  glUniformMatrix4fv(p.loc("uModel"), 1, GL_FALSE, it.model.m);
  glUniformMatrix3fv(p.loc("uNormalMat"), 1, GL_FALSE, nm);
  glUniform4f(p.loc("uColor"), it.color.r, it.color.g, it.color.b, it.color.a);
  glUniform1f(p.loc("uEmission"), it.emission);
  glUniform1f(p.loc("uSmoothness"), it.smoothness);
  glUniform1f(p.loc("uWaves"), it.waves);
  glUniform1f(p.loc("uRim"), rim);
  if (it.mesh->twoSided) glDisable(GL_CULL_FACE);
  else glEnable(GL_CULL_FACE);
  glBindVertexArray(it.mesh->vao);
  glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
  ctx.stats.drawCalls++;
  ctx.stats.triangles += it.mesh->indexCount / 3;
}

void opaquePass(RenderContext& ctx, const FrameView& view, const FrameMeshes& meshes) {
  useLitProgram(ctx, view);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const MeshItem& it : meshes.opaque) drawLitMesh(ctx, it);
}

}  // namespace sf::frontend
