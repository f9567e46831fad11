// Blob shadows: a soft dark disc ("shadow" picture) under each shadow-casting
// mesh whose footprint is at most 8 m, on the top of the highest larger
// opaque mesh right below its centre (within 25 m), fainter and wider with
// height. All of them are one batch, depth-tested, without depth writes.

#include <algorithm>

#include "engine/core/ui.h"
#include "engine/frontend/gl.h"
#include "engine/frontend/passes.h"

namespace sf::frontend {

using namespace sf::gl;

namespace {

float footprint(const MeshItem& m) { return std::max(m.boundsMax.x - m.boundsMin.x, m.boundsMax.z - m.boundsMin.z); }

void addBlobs(std::vector<Vertex>& quads, const std::vector<MeshItem>& casters, const std::vector<MeshItem>& ground,
              const AtlasUv& uv) {
  for (const MeshItem& c : casters) {
    if (!c.renderer->castShadow) continue;
    float fp = footprint(c);
    if (fp > 8.0f || fp <= 0) continue;
    Vec3 centre = (c.boundsMin + c.boundsMax) * 0.5f;
    float best = -1e30f;
    for (const MeshItem& r : ground) {
      if (&r == &c || footprint(r) < fp * 1.5f) continue;
      if (centre.x < r.boundsMin.x || centre.x > r.boundsMax.x || centre.z < r.boundsMin.z || centre.z > r.boundsMax.z)
        continue;
      if (r.boundsMax.y > c.boundsMin.y + 0.05f) continue;
      best = std::max(best, r.boundsMax.y);
    }
    if (best < -1e29f) continue;
    float h = c.boundsMin.y - best;
    if (h > 25.0f) continue;
    float alpha = 0.45f * (1.0f - h / 25.0f) * std::min(1.0f, c.color.a);
    float rad = fp * 0.65f * (1.0f + h * 0.03f);
    float y = best + 0.03f;
    Color col{1, 1, 1, alpha};
    Vec3 p[4] = {{centre.x - rad, y, centre.z - rad},
                 {centre.x + rad, y, centre.z - rad},
                 {centre.x + rad, y, centre.z + rad},
                 {centre.x - rad, y, centre.z + rad}};
    Vec2 t[4] = {{uv.u0, uv.v0}, {uv.u1, uv.v0}, {uv.u1, uv.v1}, {uv.u0, uv.v1}};
    for (int k : {0, 1, 2, 0, 2, 3})
      quads.push_back({p[k].x, p[k].y, p[k].z, t[k].x, t[k].y, col.r, col.g, col.b, col.a});
  }
}

}  // namespace

void shadowPass(RenderContext& ctx, const FrameView& view, const FrameMeshes& meshes) {
  const AtlasUv uv = ctx.atlas.uv(ctx.atlas.sprite("shadow"));
  std::vector<Vertex> quads;
  addBlobs(quads, meshes.opaque, meshes.opaque, uv);
  addBlobs(quads, meshes.seeThrough, meshes.opaque, uv);
  addBlobs(quads, meshes.outlined, meshes.opaque, uv);
  ctx.drawVertices(quads, view.viewProj, true);
}

}  // namespace sf::frontend
