// Model files (.glb and .gltf): any bytes are either a mesh whose every index
// names one of its vertices and whose bounds hold every vertex, or refused
// with one line that names the file. No file is read beside it (a buffer in a
// file of its own is refused), no crash, no undefined behaviour, no leak.

#include <cmath>
#include <string>
#include <string_view>

#include "engine/models/model.h"
#include "fuzz_support.h"

namespace {

void checkMesh(const sf::models::ModelMesh& m) {
  using sf::models::ModelMesh;
  sf::fuzz::check(m.vertices.size() % ModelMesh::kFloatsPerVertex == 0, "a vertex cut short");
  sf::fuzz::check(!m.indices.empty() && m.indices.size() % 3 == 0, "not whole triangles");
  for (const std::uint32_t i : m.indices) sf::fuzz::check(i < m.vertexCount(), "an index past the vertices");
  for (std::size_t v = 0; v < m.vertices.size(); v += ModelMesh::kFloatsPerVertex) {
    const float x = m.vertices[v], y = m.vertices[v + 1], z = m.vertices[v + 2];
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
    sf::fuzz::check(x >= m.boundsMin.x && x <= m.boundsMax.x && y >= m.boundsMin.y && y <= m.boundsMax.y &&
                        z >= m.boundsMin.z && z <= m.boundsMax.z,
                    "a vertex outside the bounds");
  }
}

void load(std::string_view bytes, bool binary, const std::string& node) {
  const std::string path = binary ? "fuzz.glb" : "fuzz.gltf";
  sf::models::ModelMesh mesh;
  std::string error;
  if (sf::models::loadModelFromBytes(bytes, binary, path, "", node, mesh, &error)) {
    checkMesh(mesh);
  } else {
    sf::fuzz::checkOneLine(error, "model error");
    sf::fuzz::check(error.rfind(path, 0) == 0, "model error does not name the file: " + error);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // As the game reads it: a file that begins like a binary model is one.
  const bool binary = bytes.substr(0, 4) == "glTF";
  load(bytes, binary, "");
  load(bytes, binary, "Head");
  return 0;
}
