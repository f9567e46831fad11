// See-through things, farthest first, blended over what is drawn, without
// depth writes: see-through meshes (by the centre of their box), sprites (by
// their position) and particle systems (each one batch, placed by the middle
// of its particles; inside it the farthest particles come first).

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/core/ui.h"
#include "engine/frontend/gl.h"
#include "engine/frontend/passes.h"
#include "engine/particles/particle_system.h"

namespace sf::frontend {

using namespace sf::gl;

namespace {

// A camera-facing picture of `size` x the object's scale, turned by its roll.
void drawSprite(RenderContext& ctx, const FrameView& view, const SpriteRenderer& s) {
  GameObject& g = s.gameObject();
  Vec3 pos = g.position(), sc = g.lossyScale();
  float hx = s.size.x * sc.x * 0.5f, hy = s.size.y * sc.y * 0.5f;
  Vec3 roll = g.rotation().rotate({1, 0, 0});
  float angle = std::atan2(roll.y, roll.x);
  Vec3 ax = view.right * std::cos(angle) + view.up * std::sin(angle);
  Vec3 ay = view.up * std::cos(angle) - view.right * std::sin(angle);
  AtlasUv uv = ctx.atlas.uv(ctx.atlas.sprite(s.sprite));
  Color col = s.color;
  Vec3 p[4] = {pos - ax * hx - ay * hy, pos + ax * hx - ay * hy, pos + ax * hx + ay * hy, pos - ax * hx + ay * hy};
  Vec2 t[4] = {{uv.u0, uv.v1}, {uv.u1, uv.v1}, {uv.u1, uv.v0}, {uv.u0, uv.v0}};
  std::vector<Vertex> v;
  for (int k : {0, 1, 2, 0, 2, 3}) v.push_back({p[k].x, p[k].y, p[k].z, t[k].x, t[k].y, col.r, col.g, col.b, col.a});
  ctx.drawVertices(v, view.viewProj, true);
}

// Camera-facing soft discs of the particle's size (its diameter in metres) in
// its colour over life, farthest first; particles behind the camera are left out.
void drawParticles(RenderContext& ctx, const FrameView& view, const ParticleSystem& system, const AtlasUv& uv) {
  struct Dot {
    float depth;
    const Particle* p;
  };
  std::vector<Dot> dots;
  dots.reserve(system.particles().size());
  for (const Particle& p : system.particles()) {
    const Color& c = p.color;
    if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.position.z)) continue;
    if (!(p.size > 0.0f) || !std::isfinite(p.size) || !(c.a > 0.0f)) continue;
    float depth = dot(p.position - view.camPos, view.forward);
    if (depth <= 0.0f) continue;
    dots.push_back({depth, &p});
  }
  std::stable_sort(dots.begin(), dots.end(), [](const Dot& a, const Dot& b) { return a.depth > b.depth; });
  std::vector<Vertex> v;
  v.reserve(dots.size() * 6);
  Vec2 t[4] = {{uv.u0, uv.v1}, {uv.u1, uv.v1}, {uv.u1, uv.v0}, {uv.u0, uv.v0}};
  for (const Dot& d : dots) {
    const Particle& p = *d.p;
    float h = std::min(p.size, 1.0e4f) * 0.5f;
    Color c{std::clamp(p.color.r, 0.0f, 1.0f), std::clamp(p.color.g, 0.0f, 1.0f), std::clamp(p.color.b, 0.0f, 1.0f),
            std::clamp(p.color.a, 0.0f, 1.0f)};
    Vec3 q[4] = {p.position - view.right * h - view.up * h, p.position + view.right * h - view.up * h,
                 p.position + view.right * h + view.up * h, p.position - view.right * h + view.up * h};
    for (int k : {0, 1, 2, 0, 2, 3}) v.push_back({q[k].x, q[k].y, q[k].z, t[k].x, t[k].y, c.r, c.g, c.b, c.a});
  }
  ctx.drawVertices(v, view.viewProj, true);
}

// The middle of a system's particles; false when none has a finite position.
bool particleCentre(const ParticleSystem& ps, Vec3& centre) {
  Vec3 sum{};
  int n = 0;
  for (const Particle& p : ps.particles())
    if (std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z)) {
      sum += p.position;
      ++n;
    }
  if (n == 0) return false;
  centre = sum * (1.0f / static_cast<float>(n));
  return true;
}

}  // namespace

void seeThroughPass(RenderContext& ctx, const FrameView& view, const FrameMeshes& meshes) {
  struct Thing {
    float depth;
    const MeshItem* mesh = nullptr;
    const SpriteRenderer* sprite = nullptr;
    const ParticleSystem* particles = nullptr;
  };
  std::vector<Thing> order;
  for (const MeshItem& m : meshes.seeThrough)
    if (m.inView) order.push_back({m.depth, &m, nullptr, nullptr});
  for (SpriteRenderer* s : view.scene->findComponents<SpriteRenderer>(false)) {
    if (!s->enabled() || !(s->color.a > 0.0f)) continue;
    order.push_back({dot(s->gameObject().position() - view.camPos, view.forward), nullptr, s, nullptr});
  }
  for (ParticleSystem* ps : view.scene->findComponents<ParticleSystem>(false)) {
    Vec3 centre;
    if (!ps->enabled() || ps->particles().empty() || !particleCentre(*ps, centre)) continue;
    order.push_back({dot(centre - view.camPos, view.forward), nullptr, nullptr, ps});
  }
  std::stable_sort(order.begin(), order.end(), [](const Thing& a, const Thing& b) { return a.depth > b.depth; });

  const AtlasUv disc = ctx.atlas.uv(ctx.atlas.sprite("particle"));
  useLitProgram(ctx, view);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const Thing& t : order) {
    if (t.mesh) {
      drawLitMesh(ctx, view, *t.mesh);
    } else if (t.particles) {
      drawParticles(ctx, view, *t.particles, disc);
    } else {
      drawSprite(ctx, view, *t.sprite);
    }
  }
  glDepthMask(GL_TRUE);
}

}  // namespace sf::frontend
