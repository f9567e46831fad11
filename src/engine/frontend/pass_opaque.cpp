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

// Meshes larger than this across (metres) are ground: drawn after the rest.
constexpr float kGroundSize = 50.0f;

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

// The six planes of the view's frustum (a, b, c, d: inside where
// a x + b y + c z + d >= 0), from the rows of the view-projection matrix.
struct Frustum {
  float plane[6][4];
  explicit Frustum(const Mat4& vp) {
    const float* m = vp.m;  // column-major: row r is m[r], m[4 + r], m[8 + r], m[12 + r]
    for (int k = 0; k < 6; ++k) {
      const int r = k / 2;
      const float sign = (k % 2) ? -1.0f : 1.0f;
      for (int c = 0; c < 4; ++c) plane[k][c] = m[c * 4 + 3] + sign * m[c * 4 + r];
    }
  }
  // False only when the box lies wholly outside one of the planes.
  bool mayShow(Vec3 lo, Vec3 hi) const {
    for (const auto& p : plane) {
      const float x = p[0] >= 0 ? hi.x : lo.x, y = p[1] >= 0 ? hi.y : lo.y, z = p[2] >= 0 ? hi.z : lo.z;
      if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) return false;
    }
    return true;
  }
};

bool finite(const Mat4& m) {
  for (float v : m.m)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

FrameMeshes gatherMeshes(RenderContext& ctx, const FrameView& view) {
  FrameMeshes out;
  const Frustum frustum(view.viewProj);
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
    it.inView = !ctx.options.cull || frustum.mayShow(it.boundsMin, it.boundsMax);
    (see ? out.seeThrough : r->outline ? out.outlined : out.opaque).push_back(it);
  }
  if (ctx.options.frontToBack) {
    // Near first, so that the depth test turns away what they hide before it
    // is shaded; ground-sized meshes (the sea, roads, islands) last, since
    // everything else stands on them, the highest top first (a road or an
    // island hides the sea under it from a camera above them).
    auto ground = [](const MeshItem& m) {
      const Vec3 d = m.boundsMax - m.boundsMin;
      return std::max(d.x, std::max(d.y, d.z)) > kGroundSize;
    };
    std::stable_sort(out.opaque.begin(), out.opaque.end(), [&](const MeshItem& a, const MeshItem& b) {
      const bool ga = ground(a), gb = ground(b);
      if (ga != gb) return gb;
      return ga ? a.boundsMax.y > b.boundsMax.y : a.depth < b.depth;
    });
  } else {
    std::stable_sort(out.opaque.begin(), out.opaque.end(),
                     [](const MeshItem& a, const MeshItem& b) { return a.mesh < b.mesh; });
  }
  return out;
}

void useLitProgram(RenderContext&, const FrameView&) {
  // The shapes carry no vertex colours: the attribute reads white for them.
  glVertexAttrib4f(2, 1, 1, 1, 1);
  // Mirroring Z turns the winding round: front faces are clockwise on screen.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
}

namespace {

// True when every point of the mesh's box lies nearer to the camera than
// where the fog starts, by a margin for rounding: its pixels take no fog.
bool nearerThanFog(const FrameView& view, const MeshItem& it) {
  const float dx = std::max(std::fabs(it.boundsMin.x - view.camPos.x), std::fabs(it.boundsMax.x - view.camPos.x));
  const float dy = std::max(std::fabs(it.boundsMin.y - view.camPos.y), std::fabs(it.boundsMax.y - view.camPos.y));
  const float dz = std::max(std::fabs(it.boundsMin.z - view.camPos.z), std::fabs(it.boundsMax.z - view.camPos.z));
  const float start = view.settings->fogStart * 0.999f;
  return start > 0 && dx * dx + dy * dy + dz * dz < start * start;
}

// The lit program a mesh needs, in use, with the frame's uniforms.
Program& litProgramFor(RenderContext& ctx, const FrameView& view, const MeshItem& it, float rim) {
  Program& p = rim > 0                                        ? ctx.programs.litRim
               : it.waves > 0                                 ? ctx.programs.litWaves
               : it.emission > 0 || !ctx.options.leanPrograms ? ctx.programs.litGlow
               : nearerThanFog(view, it)                      ? ctx.programs.litNear
                                                              : ctx.programs.lit;
  glUseProgram(p.id);
  if (p.frame == ctx.frame) return p;
  p.frame = ctx.frame;
  const SceneSettings& set = *view.settings;
  glUniformMatrix4fv(p.loc("uViewProj"), 1, GL_FALSE, view.viewProj.m);
  glUniform3f(p.loc("uToLight"), -view.light.x, -view.light.y, -view.light.z);
  glUniform3f(p.loc("uAmbient"), set.ambient.r, set.ambient.g, set.ambient.b);
  glUniform3f(p.loc("uFogColor"), set.fogColor.r, set.fogColor.g, set.fogColor.b);
  glUniform2f(p.loc("uFog"), set.fogStart, 1.0f / std::max(set.fogEnd - set.fogStart, 0.001f));
  glUniform3f(p.loc("uCamPos"), view.camPos.x, view.camPos.y, view.camPos.z);
  glUniform1f(p.loc("uTime"), view.time);
  return p;
}

}  // namespace

void drawLitMesh(RenderContext& ctx, const FrameView& view, const MeshItem& it, float rim) {
  ctx.footprint.addBox(view.viewProj, it.boundsMin, it.boundsMax, 2.0f);
  Program& p = litProgramFor(ctx, view, it, rim);
  float nm[9];
  normalMatrix(it.model, nm);
  glUniformMatrix4fv(p.loc("uModel"), 1, GL_FALSE, it.model.m);
  glUniformMatrix3fv(p.loc("uNormalMat"), 1, GL_FALSE, nm);
  glUniform4f(p.loc("uColor"), it.color.r, it.color.g, it.color.b, it.color.a);
  glUniform1f(p.loc("uEmission"), it.emission);
  glUniform1f(p.loc("uSmoothness"), it.smoothness);
  glUniform1f(p.loc("uShininess"), 8.0f + 56.0f * it.smoothness);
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
  for (const MeshItem& it : meshes.opaque)
    if (it.inView) drawLitMesh(ctx, view, it);
}

}  // namespace sf::frontend
