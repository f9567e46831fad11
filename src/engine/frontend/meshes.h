#pragma once
// The shapes a MeshRenderer can name, generated in code. Sizes before the
// object's scale:
//   "box"      1 x 1 x 1, centred
//   "sphere"   diameter 1, centred
//   "capsule"  height 2 along Y (radius 0.5: a 1-long cylinder between two half spheres)
//   "cylinder" height 2 along Y, diameter 1, capped
//   "cone"     height 1 along Y, base diameter 1 at y = -0.5, tip at y = 0.5
//   "plane"    10 x 10 on XZ facing +Y, seen from both sides
//   "quad"     1 x 1 on XY facing -Z (towards a camera looking along +Z), seen from both sides
// An unknown name draws a box.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace sf::frontend {

struct MeshData {
  std::vector<float> vertices;         // x y z nx ny nz per vertex
  std::vector<std::uint32_t> indices;  // triangles; front faces wind counter-clockwise seen from outside
  bool twoSided = false;
  Vec3 boundsMin, boundsMax;
  std::size_t triangleCount() const { return indices.size() / 3; }
};

enum class MeshKind { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad, Count };

MeshKind meshKindOf(std::string_view name);
MeshData buildMesh(MeshKind kind);

}  // namespace sf::frontend
