/*
 * Turns glTF files into flat triangle meshes of interleaved position, normal and colour, with Z
 * mirrored, and caches them by path and node. A load has two stages: the bytes are parsed into a
 * ModelFile, then a Reader walks the wanted node, or the scene's roots, and appends each primitive
 * with the node transforms already applied. Failures travel up as false or null, with the text in
 * an optional error string. The library keeps finished meshes and the last parsed file, so asking
 * for several nodes of one file in a row parses it once. Its lookup by name answers only for names
 * that were loaded before.
 */
#include "engine/models/model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include <tiny_gltf.h>

#include "engine/base/input_file.h"

namespace sf::models {

namespace {

using Mat = std::array<double, 16>;  // column-major, as glTF writes them

// glTF colours are linear light; the renderer works in display values (as
// the scene's colours are written), so they are encoded as sRGB.
float toDisplay(double linear) {
  // The clamp comes first, so a factor above 1 saturates at white. The short linear piece near
  // black is part of the sRGB curve. For example, 0.5 linear becomes 1.055 * 0.749 - 0.055, about
  // 0.735.
  double c = std::clamp(linear, 0.0, 1.0);
  return static_cast<float>(c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055);
}

Mat identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// The product a * b, which applies b to a point first and a second. Element (row, column) sits at
// column * 4 + row, so the inner sum runs along a row of a and down a column of b.
Mat mul(const Mat& a, const Mat& b) {
  Mat r{};
  for (std::size_t c = 0; c < 4; ++c)
    for (std::size_t row = 0; row < 4; ++row) {
      double s = 0;
      for (std::size_t k = 0; k < 4; ++k) s += a[k * 4 + row] * b[c * 4 + k];
      r[c * 4 + row] = s;
    }
  return r;
}

// A node gives its transform either as a whole matrix or as translation, rotation and scale. A
// full matrix wins, and any part that is absent keeps its neutral value, so a bare node yields the
// identity.
Mat localMatrix(const tinygltf::Node& n) {
  if (n.matrix.size() == 16) {
    Mat m;
    std::copy(n.matrix.begin(), n.matrix.end(), m.begin());
    return m;
  }
  double t[3] = {0, 0, 0}, s[3] = {1, 1, 1}, q[4] = {0, 0, 0, 1};
  if (n.translation.size() == 3) std::copy(n.translation.begin(), n.translation.end(), t);
  if (n.scale.size() == 3) std::copy(n.scale.begin(), n.scale.end(), s);
  if (n.rotation.size() == 4) std::copy(n.rotation.begin(), n.rotation.end(), q);
  // The quaternion is stored x, y, z, w. It is normalised because the rotation formula below holds
  // for unit length only; an all-zero one becomes "no rotation" rather than a division by zero.
  // Example: q = (0, 0, 0.707, 0.707) with scale 2 gives a first column of (0, 2, 0), a quarter
  // turn of X onto Y at twice the length.
  double x = q[0], y = q[1], z = q[2], w = q[3];
  double len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len > 0) x /= len, y /= len, z /= len, w /= len;
  else w = 1;
  // Rotation columns times the scale, then the translation.
  return {(1 - 2 * (y * y + z * z)) * s[0],
          (2 * (x * y + z * w)) * s[0],
          (2 * (x * z - y * w)) * s[0],
          0,
          (2 * (x * y - z * w)) * s[1],
          (1 - 2 * (x * x + z * z)) * s[1],
          (2 * (y * z + x * w)) * s[1],
          0,
          (2 * (x * z + y * w)) * s[2],
          (2 * (y * z - x * w)) * s[2],
          (1 - 2 * (x * x + y * y)) * s[2],
          0,
          t[0],
          t[1],
          t[2],
          1};
}

// Checked access to one parsed model. It borrows the model and the error string, so both must
// outlive it. Indices taken from the file are range-checked before use, since the parsed data may
// refer to things that do not exist.
struct Reader {
  const tinygltf::Model& model;
  std::string where;  // "FILE" or "FILE#NODE"
  std::string* error;

  // Returns false so that callers can report and leave in one statement. The error pointer may be
  // null, in which case only the result tells of the failure.
  bool fail(const std::string& what) const {
    if (error) *error = where + ": " + what;
    return false;
  }

  // Reads accessor `index` as `count` rows of `width` floats (integers as
  // normalised when the accessor says so); checks every byte lies inside its buffer.
  bool floats(int index, int width, std::vector<float>& out, std::size_t& count, const char* what) const {
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size())
      return fail(std::string(what) + ": no such accessor");
    const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(index)];
    int comps = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    // An accessor may have more components than are wanted: a four-component colour read with
    // width 3 drops its alpha. More than 4 means a larger matrix type, and an unknown type comes
    // back negative and fails the first test.
    if (comps < width || comps > 4)
      return fail(std::string(what) + ": the accessor has " + std::to_string(comps) + " components");
    int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    if (size <= 0) return fail(std::string(what) + ": unknown component type");
    const unsigned char* base = nullptr;
    std::size_t stride = 0;
    // The element size passed on covers all stored components, not just the ones read, because
    // that is how far apart tightly packed elements lie.
    if (!view(a, static_cast<std::size_t>(comps) * static_cast<std::size_t>(size), base, stride, what)) return false;
    count = a.count;
    out.resize(a.count * static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < a.count; ++i)
      for (int k = 0; k < width; ++k) {
        // Example: with positions and normals interleaved at a stride of 24 bytes, component 1 of
        // element 2 lies at 2 * 24 + 1 * 4 = 52 bytes from the base. The multi-byte values are
        // copied out with memcpy since the address need not be aligned for their type.
        const unsigned char* p = base + i * stride + static_cast<std::size_t>(k * size);
        float v = 0;
        switch (a.componentType) {
          case TINYGLTF_COMPONENT_TYPE_FLOAT:
            std::memcpy(&v, p, 4);
            break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            // Normalised bytes map 0..255 onto 0..1, so 51 reads as 0.2; otherwise the integer
            // value is kept as it is.
            v = static_cast<float>(*p) / (a.normalized ? 255.0f : 1.0f);
            break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t u;
            std::memcpy(&u, p, 2);
            v = static_cast<float>(u) / (a.normalized ? 65535.0f : 1.0f);
            break;
          }
          default:
            return fail(std::string(what) + ": unsupported component type " + std::to_string(a.componentType));
        }
        // A NaN or infinity let through here would spread into the transformed vertices and the
        // bounds.
        if (!std::isfinite(v)) return fail(std::string(what) + ": a value is not a finite number");
        out[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(k)] = v;
      }
    return true;
  }

  // Resolves an accessor to the address of its first element and the distance between elements,
  // for both floats and indices. `elem` is the byte size of one element. The pointer goes into the
  // model's own buffer, so it is good only while that buffer is unchanged.
  bool view(const tinygltf::Accessor& a, std::size_t elem, const unsigned char*& base, std::size_t& stride,
            const char* what) const {
    if (a.sparse.isSparse) return fail(std::string(what) + ": sparse accessors are not read");
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= model.bufferViews.size())
      return fail(std::string(what) + ": the accessor has no buffer view");
    const tinygltf::BufferView& bv = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (bv.buffer < 0 || static_cast<std::size_t>(bv.buffer) >= model.buffers.size())
      return fail(std::string(what) + ": the buffer view has no buffer");
    const std::vector<unsigned char>& data = model.buffers[static_cast<std::size_t>(bv.buffer)].data;
    // A stride of 0 in the file means the elements are packed without gaps.
    stride = bv.byteStride ? bv.byteStride : elem;
    if (stride < elem) return fail(std::string(what) + ": the stride is shorter than an element");
    const std::size_t start = bv.byteOffset + a.byteOffset;
    // Everything the accessor reads must lie inside the view and the view inside the buffer.
    if (bv.byteOffset > data.size() || bv.byteLength > data.size() - bv.byteOffset)
      return fail(std::string(what) + ": the buffer view reaches past its buffer");
    // The division is tested before the product is formed, so a huge count cannot overflow past
    // the check. The last element needs only `elem` bytes, not a full stride. With 36 bytes left
    // and stride and element of 12, a count of 3 needs exactly 36 and passes, while 4 needs 48 and
    // fails. An empty accessor reads nothing and skips this.
    if (a.count > 0) {
      if (a.byteOffset > bv.byteLength || (a.count - 1) > (bv.byteLength - a.byteOffset) / stride ||
          (a.count - 1) * stride + elem > bv.byteLength - a.byteOffset)
        return fail(std::string(what) + ": the accessor reaches past its buffer view");
    }
    base = data.data() + start;
    return true;
  }

  // Widens 1, 2 or 4 byte indices to 32 bits and refuses any that is not below `vertexCount`, so
  // the caller can use them without further checks.
  bool indices(int index, std::size_t vertexCount, std::vector<std::uint32_t>& out) const {
    // A primitive without indices uses its vertices in order, which is the same as the list 0, 1,
    // 2 and so on.
    if (index < 0) {
      out.resize(vertexCount);
      for (std::size_t i = 0; i < vertexCount; ++i) out[i] = static_cast<std::uint32_t>(i);
      return true;
    }
    if (static_cast<std::size_t>(index) >= model.accessors.size()) return fail("indices: no such accessor");
    const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(index)];
    if (a.type != TINYGLTF_TYPE_SCALAR) return fail("indices: not scalars");
    int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    if (size != 1 && size != 2 && size != 4) return fail("indices: unsupported component type");
    const unsigned char* base = nullptr;
    std::size_t stride = 0;
    if (!view(a, static_cast<std::size_t>(size), base, stride, "indices")) return false;
    out.resize(a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
      std::uint32_t v = 0;
      const unsigned char* p = base + i * stride;
      if (size == 1) v = *p;
      else if (size == 2) {
        std::uint16_t u;
        std::memcpy(&u, p, 2);
        v = u;
      } else {
        std::memcpy(&v, p, 4);
      }
      if (v >= vertexCount)
        return fail("indices: index " + std::to_string(v) + " past the " + std::to_string(vertexCount) + " vertices");
      out[i] = v;
    }
    return true;
  }

  // Appends one primitive, transformed by `m`, to what `out` already holds. Every check comes
  // before the first append, so a primitive that is refused adds nothing.
  bool primitive(const tinygltf::Primitive& p, const Mat& m, ModelMesh& out) const {
    // The parser leaves the mode at -1 when the file gives none, and glTF's default is triangles.
    if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) return fail("only triangle lists are read");
    auto pos = p.attributes.find("POSITION");
    if (pos == p.attributes.end()) return fail("a primitive without positions");
    std::vector<float> xyz, nrm, rgb;
    std::size_t n = 0, nn = 0, nc = 0;
    if (!floats(pos->second, 3, xyz, n, "POSITION")) return false;
    bool hasNormals = false, hasColors = false;
    if (auto it = p.attributes.find("NORMAL"); it != p.attributes.end()) {
      if (!floats(it->second, 3, nrm, nn, "NORMAL")) return false;
      if (nn != n) return fail("NORMAL: not one per vertex");
      hasNormals = true;
    }
    if (auto it = p.attributes.find("COLOR_0"); it != p.attributes.end()) {
      if (!floats(it->second, 3, rgb, nc, "COLOR_0")) return false;
      if (nc != n) return fail("COLOR_0: not one per vertex");
      hasColors = true;
    }
    // The material contributes only its base colour factor, which multiplies the vertex colour.
    // The product is taken in linear light and encoded afterwards; the other order would give
    // different shades.
    std::array<double, 3> factor{1, 1, 1};
    if (p.material >= 0 && static_cast<std::size_t>(p.material) < model.materials.size()) {
      const auto& f = model.materials[static_cast<std::size_t>(p.material)].pbrMetallicRoughness.baseColorFactor;
      if (f.size() >= 3) factor = {f[0], f[1], f[2]};
    }
    std::vector<std::uint32_t> idx;
    if (!indices(p.indices, n, idx)) return false;
    if (idx.size() % 3 != 0) return fail("the indices do not make whole triangles");
    // Normals go through the inverse transpose of the node's 3x3.
    const double a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    // These are the cofactors of the 3x3, which equal the inverse transpose times the determinant.
    // Skipping the division means a flattened axis does not divide by zero, and the length is
    // normalised away below. Example: under a scale of (2, 1, 1) the normal direction (1, 1, 0)
    // becomes (1, 2, 0), still at right angles to the stretched surface, where plain scaling would
    // give (2, 1, 0).
    const double nm[9] = {e * i - f * h, c * h - b * i, b * f - c * e, f * g - d * i, a * i - c * g,
                          c * d - a * f, d * h - e * g, b * g - a * h, a * e - b * d};
    // Indices in the file count from the primitive's own first vertex, so they must be shifted by
    // what is already in `out`. Taken before the loop, as the loop makes that count grow.
    const std::size_t first = out.vertexCount();
    for (std::size_t v = 0; v < n; ++v) {
      const double x = xyz[v * 3], y = xyz[v * 3 + 1], z = xyz[v * 3 + 2];
      double px = m[0] * x + m[4] * y + m[8] * z + m[12];
      double py = m[1] * x + m[5] * y + m[9] * z + m[13];
      double pz = m[2] * x + m[6] * y + m[10] * z + m[14];
      // Without normals in the file each vertex gets straight up, and the node's rotation is not
      // applied to it.
      double qx = 0, qy = 1, qz = 0;
      if (hasNormals) {
        const double u = nrm[v * 3], w = nrm[v * 3 + 1], t = nrm[v * 3 + 2];
        qx = nm[0] * u + nm[3] * w + nm[6] * t;
        qy = nm[1] * u + nm[4] * w + nm[7] * t;
        qz = nm[2] * u + nm[5] * w + nm[8] * t;
        const double len = std::sqrt(qx * qx + qy * qy + qz * qz);
        // A normal that collapses to nearly nothing is left as it is, to avoid dividing by zero.
        if (len > 1e-12) qx /= len, qy /= len, qz /= len;
      }
      float col[3] = {1, 1, 1};
      for (int k = 0; k < 3; ++k)
        col[k] = toDisplay((hasColors ? rgb[v * 3 + static_cast<std::size_t>(k)] : 1.0f) *
                           factor[static_cast<std::size_t>(k)]);
      // Into the game's frame: Z mirrored.
      out.vertices.insert(out.vertices.end(), {static_cast<float>(px), static_cast<float>(py), static_cast<float>(-pz),
                                               static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(-qz),
                                               col[0], col[1], col[2]});
    }
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
      // The mirror turns the winding round: swap two corners back.
      out.indices.push_back(static_cast<std::uint32_t>(first + idx[t]));
      // Example: with 24 vertices already present, the triangle 0, 1, 2 is written as 24, 26, 25.
      out.indices.push_back(static_cast<std::uint32_t>(first + idx[t + 2]));
      out.indices.push_back(static_cast<std::uint32_t>(first + idx[t + 1]));
    }
    return true;
  }

  // Adds the node's mesh and then its children, depth first. `parent` is the accumulated transform
  // from above, and a failure anywhere ends the whole walk.
  bool node(int index, const Mat& parent, ModelMesh& out, int depth) const {
    if (index < 0 || static_cast<std::size_t>(index) >= model.nodes.size()) return fail("a node that does not exist");
    // The child lists come from the file and may loop back to an ancestor; the limit ends such a
    // recursion before the stack runs out.
    if (depth > 64) return fail("nodes nested too deep (a cycle?)");
    const tinygltf::Node& n = model.nodes[static_cast<std::size_t>(index)];
    // The parent stands on the left so that the node's own transform acts first and its ancestors'
    // after it.
    const Mat m = mul(parent, localMatrix(n));
    if (n.mesh >= 0) {
      if (static_cast<std::size_t>(n.mesh) >= model.meshes.size()) return fail("a node's mesh does not exist");
      for (const tinygltf::Primitive& p : model.meshes[static_cast<std::size_t>(n.mesh)].primitives)
        if (!primitive(p, m, out)) return false;
    }
    for (int c : n.children)
      if (!node(c, m, out, depth + 1)) return false;
    return true;
  }
};

}  // namespace

// Only the part before '#' is tested, so "man.glb#Arm" counts as a model. The match is
// case-sensitive, and a bare ".glb" with nothing before it does not count.
bool isModelName(std::string_view meshName) {
  std::string_view file = meshName.substr(0, meshName.find('#'));
  auto ends = [&](std::string_view s) { return file.size() > s.size() && file.substr(file.size() - s.size()) == s; };
  return ends(".glb") || ends(".gltf");
}

namespace {

// External buffers of a .gltf file ("uri": "man.bin") are read like the model
// file itself: regular files under the size cap, found beside it. Without a
// folder (a model from bytes alone) they are refused.
bool readBuffer(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* folder) {
  // `folder` is the user pointer handed to the parser with the callbacks. Here it serves only as
  // permission to read; the path arrives complete.
  if (folder == nullptr) {
    if (err) *err = "no file may be read for " + path;
    return false;
  }
  std::string why;
  std::optional<std::string> bytes = readInputFile(path, &why);
  if (!bytes) {
    if (err) *err = why;
    return false;
  }
  out->assign(bytes->begin(), bytes->end());
  return true;
}

// Anything by that name counts, so that the read says what is wrong with it.
bool bufferExists(const std::string& path, void* folder) {
  // The overload with an error code is used so that a path that cannot be queried counts as absent
  // instead of throwing.
  std::error_code ec;
  return folder != nullptr && std::filesystem::exists(path, ec);
}

// The parser's hook for expanding a path; paths are used exactly as written.
std::string samePath(const std::string& path, void*) { return path; }

// Fills the parser's write slot with a refusal, so nothing can be written through these callbacks.
bool writeNothing(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err = "models are not written";
  return false;
}

}  // namespace

// A model file as read and parsed, before any node is taken from it.
struct ModelFile {
  tinygltf::Model model;
};

namespace {

// Reads and parses the file at `path`; errors name `where` ("FILE" or
// "FILE#NODE", the mesh asked for).
bool readModelFile(const std::string& path, const std::string& nodeName, ModelFile& out, std::string* error) {
  std::string why;
  const std::optional<std::string> bytes = readInputFile(path, &why);
  if (!bytes) {
    if (error) *error = (nodeName.empty() ? why : why + " (model node \"" + nodeName + "\")");
    return false;
  }
  // The extension alone chooses between the binary and the text form; the content is not looked
  // at.
  const bool binary = path.size() > 4 && path.substr(path.size() - 4) == ".glb";
  std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name has no parent path. It must become the current folder, because an empty
  // folder would make the parse refuse external buffers.
  if (folder.empty()) folder = ".";
  return parseModelFile(*bytes, binary, path, folder, nodeName, out, error);
}

}  // namespace

// Parses bytes already in memory. `path` and `nodeName` serve only to word the errors, while
// `folder` is where external buffers are looked for.
bool parseModelFile(std::string_view bytes, bool binary, const std::string& path, const std::string& folder,
                    const std::string& nodeName, ModelFile& out, std::string* error) {
  const std::string where = nodeName.empty() ? path : path + "#" + nodeName;
  tinygltf::TinyGLTF gltf;
  // Images are not used (colours come with the vertices): accept them unread.
  gltf.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                         void*) { return true; },
                      nullptr);
  // The folder string lives until the load returns; a null one refuses files.
  std::string folderText = folder;
  gltf.SetFsCallbacks({&bufferExists, &samePath, &readBuffer, &writeNothing,
                       folder.empty() ? nullptr : static_cast<void*>(&folderText)});
  std::string err, warn;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  tinygltf::Model& model = out.model;
  const bool ok =
      binary ? gltf.LoadBinaryFromMemory(&model, &err, &warn, data, static_cast<unsigned int>(bytes.size()), folder)
             : gltf.LoadASCIIFromString(&model, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()),
                                        folder);
  if (!ok) {
    std::string why = err.empty() ? warn : err;
    // The parser's messages may span several lines; they are folded into one and trimmed so that
    // the error stays a single line.
    std::replace(why.begin(), why.end(), '\n', ' ');
    while (!why.empty() && why.back() == ' ') why.pop_back();
    if (error) *error = where + ": not a readable glTF file" + (why.empty() ? "" : " (" + why + ")");
    return false;
  }
  return true;
}

// Builds a mesh from a parsed file without changing the file, so it can be called again for other
// nodes. On failure `out` may already hold some primitives and must not be used.
bool meshOfModelFile(const ModelFile& file, const std::string& path, const std::string& nodeName, ModelMesh& out,
                     std::string* error) {
  out = {};
  const tinygltf::Model& model = file.model;
  const std::string where = nodeName.empty() ? path : path + "#" + nodeName;
  Reader r{model, where, error};
  if (!nodeName.empty()) {
    // The search covers every node of the file, whether or not a scene uses it. When names repeat,
    // the first in file order is taken.
    auto it = std::find_if(model.nodes.begin(), model.nodes.end(),
                           [&](const tinygltf::Node& n) { return n.name == nodeName; });
    if (it == model.nodes.end()) {
      if (error) *error = path + ": no node named \"" + nodeName + "\"";
      return false;
    }
    // The node in its own frame: its own transform is left out, its children keep theirs.
    const tinygltf::Node& n = *it;
    if (n.mesh >= 0) {
      if (static_cast<std::size_t>(n.mesh) >= model.meshes.size()) return r.fail("the node's mesh does not exist");
      for (const tinygltf::Primitive& p : model.meshes[static_cast<std::size_t>(n.mesh)].primitives)
        if (!r.primitive(p, identity(), out)) return false;
    }
    // The children start from the identity, not from the named node's matrix, which keeps the
    // result in that node's frame.
    for (int c : n.children)
      if (!r.node(c, identity(), out, 1)) return false;
  } else {
    // Without a valid default scene the first scene is used. A file with no scenes leaves no roots
    // and ends in the "no triangles" error below.
    std::vector<int> roots;
    if (model.defaultScene >= 0 && static_cast<std::size_t>(model.defaultScene) < model.scenes.size())
      roots = model.scenes[static_cast<std::size_t>(model.defaultScene)].nodes;
    else if (!model.scenes.empty()) roots = model.scenes[0].nodes;
    for (int n : roots)
      if (!r.node(n, identity(), out, 1)) return false;
  }
  // Past this point there is at least one vertex, as each index was checked against its
  // primitive's vertices. The extreme starting bounds below are therefore replaced by real values.
  if (out.indices.empty()) return r.fail("no triangles");
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  // The position is the first three floats of each vertex and is already mirrored, so the bounds
  // are in the same frame as the mesh. Vertices that no triangle uses count too.
  for (std::size_t i = 0; i < out.vertices.size(); i += ModelMesh::kFloatsPerVertex) {
    lo = {std::min(lo.x, out.vertices[i]), std::min(lo.y, out.vertices[i + 1]), std::min(lo.z, out.vertices[i + 2])};
    hi = {std::max(hi.x, out.vertices[i]), std::max(hi.y, out.vertices[i + 1]), std::max(hi.z, out.vertices[i + 2])};
  }
  out.boundsMin = lo;
  out.boundsMax = hi;
  return true;
}

// Reads and parses anew on each call, with no cache. `out` is emptied first, so a file that cannot
// be read does not leave an earlier mesh in it.
bool loadModel(const std::string& path, const std::string& nodeName, ModelMesh& out, std::string* error) {
  out = {};
  ModelFile file;
  return readModelFile(path, nodeName, file, error) && meshOfModelFile(file, path, nodeName, out, error);
}

bool loadModelFromBytes(std::string_view bytes, bool binary, const std::string& path, const std::string& folder,
                        const std::string& nodeName, ModelMesh& out, std::string* error) {
  out = {};
  ModelFile file;
  return parseModelFile(bytes, binary, path, folder, nodeName, file, error) &&
         meshOfModelFile(file, path, nodeName, out, error);
}

// Defined here, where ModelFile is a complete type, which destroying the kept file requires.
ModelLibrary::ModelLibrary() = default;
ModelLibrary::~ModelLibrary() = default;

// One library for the whole process, built on the first call.
ModelLibrary& ModelLibrary::shared() {
  static ModelLibrary library;
  return library;
}

// The name splits at the first '#': "man.glb#Arm" in folder "models" gives the key
// "models/man.glb#Arm", and without a node the key ends in '#'. Normalising the path lets
// different spellings of one file share a mesh. A failure returns null and is not remembered, so
// the next call tries again.
const ModelMesh* ModelLibrary::load(const std::string& meshName, const std::string& folder, std::string* error) {
  const std::size_t hash = meshName.find('#');
  const std::string file = meshName.substr(0, hash);
  const std::string node = hash == std::string::npos ? "" : meshName.substr(hash + 1);
  const std::string path = (std::filesystem::path(folder) / file).lexically_normal().string();
  const std::string key = path + "#" + node;
  auto it = byPath_.find(key);
  if (it == byPath_.end()) {
    // A scene names many nodes of one file, mostly one after another: the
    // file read last is kept, so that each is read and parsed about once.
    if (filePath_ != path || !file_) {
      auto parsed = std::make_unique<ModelFile>();
      // The old file is dropped before the new one is read, so the library does not hold both, and
      // a failed read leaves no path that claims a file is kept.
      filePath_.clear();
      file_.reset();
      if (!readModelFile(path, node, *parsed, error)) return nullptr;
      file_ = std::move(parsed);
      filePath_ = path;
    }
    auto mesh = std::make_unique<ModelMesh>();
    if (!meshOfModelFile(*file_, path, node, *mesh, error)) return nullptr;
    it = byPath_.emplace(key, std::move(mesh)).first;
  }
  // The mesh belongs to byPath_ and sits in its own allocation, so this plain pointer stays good
  // as the maps grow. The name is stored without its folder: loading the same name from another
  // folder makes it point to that mesh.
  byName_[meshName] = it->second.get();
  return it->second.get();
}

// Frees only the parsed file. Meshes already built stay, but the next one not yet cached has to
// parse its file again.
void ModelLibrary::forgetFile() {
  file_.reset();
  filePath_.clear();
}

// Takes the name exactly as it was given to load, and reads no file; a name not loaded
// successfully yet gives null.
const ModelMesh* ModelLibrary::find(std::string_view meshName) const {
  auto it = byName_.find(meshName);
  return it == byName_.end() ? nullptr : it->second;
}

}  // namespace sf::models
