/*
 * Generates each shape around the origin as interleaved vertices and a triangle index list.
 * buildMesh picks the shape and feeds a Builder, through box, revolve and cap or by direct calls.
 * Vertices go in first, triangles then refer to them by index, and done() measures the bounds and
 * hands the data over. The shape code need not care which way a triangle winds, since the Builder
 * turns it to agree with its normals.
 */
#include "engine/frontend/meshes.h"

#include <algorithm>
#include <cmath>

namespace sf::frontend {

namespace {

struct Builder {
  MeshData m;
  std::uint32_t vertex(Vec3 p, Vec3 n) {
    n = n.normalized();
    m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    // A vertex takes six floats, so the index of the one just added is the size over 6, less 1:
    // after the second vertex, 12 / 6 - 1 = 1.
    return static_cast<std::uint32_t>(m.vertices.size() / 6 - 1);
  }
  Vec3 pos(std::uint32_t i) const {
    const std::size_t v = std::size_t{i} * 6;
    return {m.vertices[v], m.vertices[v + 1], m.vertices[v + 2]};
  }
  Vec3 nor(std::uint32_t i) const {
    const std::size_t v = std::size_t{i} * 6;
    return {m.vertices[v + 3], m.vertices[v + 4], m.vertices[v + 5]};
  }
  // Adds a triangle wound so that its face points along its vertex normals.
  void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    Vec3 face = cross(pos(b) - pos(a), pos(c) - pos(a));
    // A triangle with next to no area, as can arise where a sphere's ring shrinks to the pole, has
    // no usable direction to compare with the normals, so it is dropped.
    if (face.length() < 1e-9f) return;
    // Exchanging two corners reverses the winding and so the face direction.
    if (dot(face, nor(a) + nor(b) + nor(c)) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
  }
  void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    tri(a, b, c);
    tri(a, c, d);
  }
  // Moves the mesh out, so the Builder is spent afterwards. With no vertices the bounds would stay
  // inverted, lo above hi.
  MeshData done() {
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (std::size_t i = 0; i < m.vertices.size(); i += 6) {
      lo = {std::min(lo.x, m.vertices[i]), std::min(lo.y, m.vertices[i + 1]), std::min(lo.z, m.vertices[i + 2])};
      hi = {std::max(hi.x, m.vertices[i]), std::max(hi.y, m.vertices[i + 1]), std::max(hi.z, m.vertices[i + 2])};
    }
    m.boundsMin = lo;
    m.boundsMax = hi;
    return std::move(m);
  }
};

void box(Builder& b) {
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // u must not be parallel to n, or the cross product would be zero: the two faces along Y take
    // X, the other four take Y.
    Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 v = cross(n, u);
    Vec3 c = n * 0.5f;
    auto p = [&](float su, float sv) { return b.vertex(c + u * (0.5f * su) + v * (0.5f * sv), n); };
    b.quad(p(-1, -1), p(1, -1), p(1, 1), p(-1, 1));
  }
}

// A surface of revolution about Y from a profile of (radius, y, normal r, normal y).
struct ProfilePoint {
  float r, y, nr, ny;
};
// Each ring has segments + 1 vertices, the last in the place of the first. A ring is joined only
// to the one before it, so the profile must run in order along the outline.
void revolve(Builder& b, const std::vector<ProfilePoint>& profile, int segments) {
  std::vector<std::uint32_t> prev, cur;
  for (std::size_t k = 0; k < profile.size(); ++k) {
    cur.clear();
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      float ca = std::cos(a), sa = std::sin(a);
      const ProfilePoint& q = profile[k];
      cur.push_back(b.vertex({q.r * ca, q.y, q.r * sa}, {q.nr * ca, q.ny, q.nr * sa}));
    }
    if (!prev.empty())
      for (int s = 0; s < segments; ++s) {
        auto i = static_cast<std::size_t>(s);
        b.quad(prev[i], prev[i + 1], cur[i + 1], cur[i]);
      }
    prev = cur;
  }
}

// The rim gets vertices of its own: those of the side share its positions but point outward, and
// sharing them would smooth away the edge.
void cap(Builder& b, float y, float r, float ny, int segments) {
  std::uint32_t centre = b.vertex({0, y, 0}, {0, ny, 0});
  std::vector<std::uint32_t> ring;
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    ring.push_back(b.vertex({r * std::cos(a), y, r * std::sin(a)}, {0, ny, 0}));
  }
  for (std::size_t s = 0; s + 1 < ring.size(); ++s) b.tri(centre, ring[s], ring[s + 1]);
}

void sphereProfile(std::vector<ProfilePoint>& out, float radius, float yOffset, float fromLat, float toLat, int rings) {
  for (int k = 0; k <= rings; ++k) {
    float lat = fromLat + (toLat - fromLat) * static_cast<float>(k) / static_cast<float>(rings);
    float c = std::cos(lat), s = std::sin(lat);
    out.push_back({radius * c, yOffset + radius * s, c, s});
  }
}

}  // namespace

MeshKind meshKindOf(std::string_view name) {
  if (name == "sphere") return MeshKind::Sphere;
  if (name == "capsule") return MeshKind::Capsule;
  if (name == "cylinder") return MeshKind::Cylinder;
  if (name == "cone") return MeshKind::Cone;
  if (name == "plane") return MeshKind::Plane;
  if (name == "quad") return MeshKind::Quad;
  return MeshKind::Box;
}

MeshData buildMesh(MeshKind kind) {
  Builder b;
  constexpr int kSeg = 20;
  switch (kind) {
    case MeshKind::Box:
    case MeshKind::Count:
      box(b);
      break;
    case MeshKind::Sphere: {
      std::vector<ProfilePoint> p;
      sphereProfile(p, 0.5f, 0, -kPi / 2, kPi / 2, 12);
      revolve(b, p, kSeg);
      break;
    }
    case MeshKind::Capsule: {
      std::vector<ProfilePoint> p;
      sphereProfile(p, 0.5f, -0.5f, -kPi / 2, 0, 6);
      // Starts at latitude 0, where the lower half ended, but one unit higher, so revolve joins
      // the two rings into the straight side.
      sphereProfile(p, 0.5f, 0.5f, 0, kPi / 2, 6);
      revolve(b, p, kSeg);
      break;
    }
    case MeshKind::Cylinder:
      revolve(b, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, kSeg);
      cap(b, 1, 0.5f, 1, kSeg);
      cap(b, -1, 0.5f, -1, kSeg);
      break;
    case MeshKind::Cone: {
      // Side normal of a cone of radius 0.5 and height 1.
      float nr = 1.0f / std::sqrt(1.25f), ny = 0.5f / std::sqrt(1.25f);
      // The side runs 0.5 inward for 1 upward, so its normal is (1, 0.5) over sqrt(1.25), about
      // (0.894, 0.447).
      revolve(b, {{0.5f, -0.5f, nr, ny}, {0.0001f, 0.5f, nr, ny}}, kSeg);
      cap(b, -0.5f, 0.5f, -1, kSeg);
      break;
    }
    case MeshKind::Plane: {
      const int n = 2;
      std::vector<std::uint32_t> idx;
      for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
          idx.push_back(
              b.vertex({static_cast<float>(x) * 5.0f - 5.0f, 0, static_cast<float>(z) * 5.0f - 5.0f}, {0, 1, 0}));
      for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
          // A row holds n + 1 = 3 vertices, so the next row's neighbour of i is i + 3: the first
          // quad is 0, 1, 4, 3.
          auto i = static_cast<std::size_t>(z) * static_cast<std::size_t>(n + 1) + static_cast<std::size_t>(x);
          b.quad(idx[i], idx[i + 1], idx[i + n + 2], idx[i + n + 1]);
        }
      b.m.twoSided = true;
      break;
    }
    case MeshKind::Quad:
      b.quad(b.vertex({-0.5f, -0.5f, 0}, {0, 0, -1}), b.vertex({0.5f, -0.5f, 0}, {0, 0, -1}),
             b.vertex({0.5f, 0.5f, 0}, {0, 0, -1}), b.vertex({-0.5f, 0.5f, 0}, {0, 0, -1}));
      b.m.twoSided = true;
      break;
  }
  return b.done();
}

}  // namespace sf::frontend
