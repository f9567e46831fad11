#pragma once
// Models: meshes read from glTF 2.0 files (.glb or .gltf) in the game's
// assets/models/ folder. A MeshRenderer names one by its file, "pad.glb"
// (every node of the file, each placed by its transforms), or by a node of
// it, "man.glb#Head" (that node and its children, in the node's own frame:
// the node's origin is the part's pivot). Each vertex has a position, a
// normal and a colour: the vertex colour (COLOR_0) times the base colour of
// the primitive's material; white where the file has neither.
//
// glTF is right-handed with +Y up and +Z towards the viewer; the game's
// world is left-handed (the camera looks along +Z with +X to the right), so
// Z is mirrored on load and the triangles are turned round to keep their
// front faces.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace sf::models {

struct ModelMesh {
  static constexpr int kFloatsPerVertex = 9;  // x y z, nx ny nz, r g b
  std::vector<float> vertices;
  std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from the front
  Vec3 boundsMin, boundsMax;
  std::size_t vertexCount() const { return vertices.size() / kFloatsPerVertex; }
  std::size_t triangleCount() const { return indices.size() / 3; }
};

// True when a mesh name names a model file rather than a built-in shape.
bool isModelName(std::string_view meshName);

// Reads the model file at `path`; `node` empty for the whole file. False
// with a one-line reason naming the file (and the node) in `error`.
// The file must be a regular file of at most kMaxInputFileBytes
// (engine/base/input_file.h), and so must any buffer file it names.
bool loadModel(const std::string& path, const std::string& node, ModelMesh& out, std::string* error);
// The same from the file's bytes: `binary` for a .glb, `path` names the model
// in errors, buffer files a .gltf names are read from `folder` (none when
// `folder` is empty: such a model is refused).
bool loadModelFromBytes(std::string_view bytes, bool binary, const std::string& path, const std::string& folder,
                        const std::string& node, ModelMesh& out, std::string* error);

// A model file as read and parsed (model.cpp), from which meshes are taken.
struct ModelFile;
// The steps of loadModelFromBytes: the file parsed (errors name `node` too),
// then the mesh of a node of it (or of the whole file when `node` is empty).
bool parseModelFile(std::string_view bytes, bool binary, const std::string& path, const std::string& folder,
                    const std::string& node, ModelFile& out, std::string* error);
bool meshOfModelFile(const ModelFile& file, const std::string& path, const std::string& node, ModelMesh& out,
                     std::string* error);

// The models loaded so far, by mesh name. Scenes load theirs when they are
// read (a model that does not load refuses the scene); the renderer draws
// them from here. Entries stay for the whole process.
class ModelLibrary {
 public:
  ModelLibrary();
  ~ModelLibrary();
  ModelLibrary(const ModelLibrary&) = delete;
  ModelLibrary& operator=(const ModelLibrary&) = delete;
  static ModelLibrary& shared();
  // Loads the model a mesh name names, from `folder` ("man.glb#Head" ->
  // FOLDER/man.glb, node "Head"), once; null with the reason in `error`.
  const ModelMesh* load(const std::string& meshName, const std::string& folder, std::string* error);
  // Lets go of the file read last (a scene's models are all loaded): the
  // next load reads its file afresh.
  void forgetFile();
  // The model of a mesh name loaded last, or null.
  const ModelMesh* find(std::string_view meshName) const;

 private:
  std::map<std::string, std::unique_ptr<ModelMesh>, std::less<>> byPath_;  // "path#node"
  std::map<std::string, const ModelMesh*, std::less<>> byName_;
  // The file read last, kept for the next node asked of it until forgetFile().
  std::string filePath_;
  std::unique_ptr<ModelFile> file_;
};

}  // namespace sf::models
