// The glTF reader on small files written here: colours, the mirror into the
// game's frame, nodes by name, and broken files with their one-line reasons.

#include "engine/models/model.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using sf::models::ModelMesh;
using sf::models::loadModel;

// Packs three input bytes into four characters of six bits each, and pads a short last group with
// '='. A lone byte 255 becomes "/w==": its top six bits give 63, the two left over give 48, and
// the two absent bytes become padding.
std::string base64(const std::vector<unsigned char>& in) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 3) {
    // The group fills 24 bits from the top; bytes past the end of the input stay zero, so the
    // shifts below need no special case.
    unsigned v = static_cast<unsigned>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned>(in[i + 1]) << 8;
    if (i + 2 < in.size()) v |= in[i + 2];
    out += k[(v >> 18) & 63];
    out += k[(v >> 12) & 63];
    out += i + 1 < in.size() ? k[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? k[v & 63] : '=';
  }
  return out;
}

template <class T>
void append(std::vector<unsigned char>& b, const std::vector<T>& v) {
  // Copies the values' raw bytes in the machine's own order. glTF buffers are little-endian, so
  // the fixture counts on a little-endian host, and T must be a plain number type.
  const auto* p = reinterpret_cast<const unsigned char*>(v.data());
  b.insert(b.end(), p, p + v.size() * sizeof(T));
}

// One triangle (0,0,0) (1,0,0) (0,1,0) facing +Z, red vertex colours, a
// material halving green and blue... and a parent node "Body" at (0, 2, 0)
// scaled 2 with the triangle's node "Hand" at (1, 0, 0) under it.
nlohmann::json triangleModel(std::vector<unsigned char>& buffer) {
  // The caller keeps these bytes after the call, so a test can change one and encode the buffer
  // again.
  buffer.clear();
  append(buffer, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});                    // positions, 36 bytes
  append(buffer, std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1});                    // normals, 36 bytes
  append(buffer, std::vector<float>{1, 0.5f, 0.5f, 1, 0.5f, 0.5f, 1, 0.5f, 0.5f});  // colours, 36 bytes
  // Three 16-bit indices take 6 bytes; the fourth value only rounds the buffer up to 116 bytes,
  // and the view below leaves it out with its length of 6.
  append(buffer, std::vector<std::uint16_t>{0, 1, 2, 0});                           // indices (padded), 8 bytes
  // In this brace syntax a list of pairs that each begin with a string becomes an object and other
  // lists become arrays, so the doubled braces matter. Accessors 0 to 3 match views 0 to 3, whose
  // offsets follow the order of the appends above.
  nlohmann::json j = {
      {"asset", {{"version", "2.0"}}},
      {"scene", 0},
      {"scenes", {{{"nodes", {0}}}}},
      {"nodes",
       {{{"name", "Body"}, {"translation", {0, 2, 0}}, {"scale", {2, 2, 2}}, {"children", {1}}},
        {{"name", "Hand"}, {"translation", {1, 0, 0}}, {"mesh", 0}}}},
      {"meshes",
       {{{"primitives",
          {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"COLOR_0", 2}}}, {"indices", 3}, {"material", 0}}}}}}},
      {"materials", {{{"pbrMetallicRoughness", {{"baseColorFactor", {1, 0.5, 1, 1}}}}}}},
      {"accessors",
       {{{"bufferView", 0},
         {"componentType", 5126},
         {"count", 3},
         {"type", "VEC3"},
         {"min", {0, 0, 0}},
         {"max", {1, 1, 0}}},
        {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
        {{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
        {{"bufferView", 3}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
      {"bufferViews",
       {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
        {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 36}},
        {{"buffer", 0}, {"byteOffset", 72}, {"byteLength", 36}},
        {{"buffer", 0}, {"byteOffset", 108}, {"byteLength", 6}}}},
      {"buffers",
       {{{"byteLength", buffer.size()}, {"uri", "data:application/octet-stream;base64," + base64(buffer)}}}}};
  return j;
}

// Gives each test an empty folder of its own and removes it afterwards.
class GltfFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("sf-models-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed before the path is returned for
    // reading. Binary mode keeps the bytes as given, which the cut .glb needs.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

TEST_F(GltfFiles, ColoursComeFromTheVerticesTimesTheMaterialAndZIsMirrored) {
  std::vector<unsigned char> buf;
  const std::string path = write("tri.gltf", triangleModel(buf).dump());
  ModelMesh m;
  std::string error;
  ASSERT_TRUE(loadModel(path, "Hand", m, &error)) << error;
  ASSERT_EQ(m.vertexCount(), 3u);
  ASSERT_EQ(m.triangleCount(), 1u);
  // Nine floats per vertex: position at 0, normal at 3, colour at 6. So v[5] is the first vertex's
  // normal z and v[9] the second vertex's x.
  const float* v = m.vertices.data();
  // The node in its own frame: no translation of its own, none of its parent.
  EXPECT_FLOAT_EQ(v[9 + 0], 1.0f);
  EXPECT_FLOAT_EQ(v[9 + 1], 0.0f);
  // The normal +Z of glTF is -Z in the game's frame.
  EXPECT_FLOAT_EQ(v[5], -1.0f);
  // Red vertex colour (1, 0.5, 0.5) times the material's (1, 0.5, 1), in
  // linear light, then as display values: 0.25 -> 0.537, 0.5 -> 0.735.
  EXPECT_FLOAT_EQ(v[6], 1.0f);
  // Green is halved twice, by the vertex and by the material, and blue once, by the vertex alone.
  EXPECT_NEAR(v[7], 0.5371f, 1e-3);
  EXPECT_NEAR(v[8], 0.7354f, 1e-3);
  // Mirrored, the triangle is wound the other way round: 0, 2, 1.
  EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 2, 1}));
}

TEST_F(GltfFiles, TheWholeFilePlacesEachNodeByItsTransformsAndANodeKeepsItsChildren) {
  std::vector<unsigned char> buf;
  const std::string path = write("tri.gltf", triangleModel(buf).dump());
  ModelMesh whole, body;
  std::string error;
  // An empty node name asks for the whole scene, with the transforms of all parents applied.
  ASSERT_TRUE(loadModel(path, "", whole, &error)) << error;
  // Body at (0, 2, 0) scaled 2, Hand at (1, 0, 0) in it: the corner (1, 0, 0) lands at (4, 2, 0).
  EXPECT_FLOAT_EQ(whole.vertices[9], 4.0f);
  EXPECT_FLOAT_EQ(whole.vertices[10], 2.0f);
  // The top corner (0, 1, 0) moves to (1, 1, 0) in Hand, doubles to (2, 2, 0) and is raised by 2,
  // so y ends at 4.
  EXPECT_FLOAT_EQ(whole.boundsMax.y, 4.0f);
  // "Body" in its own frame keeps the child's transform, scaled by nothing: (2, 0, 0).
  ASSERT_TRUE(loadModel(path, "Body", body, &error)) << error;
  EXPECT_FLOAT_EQ(body.vertices[9], 2.0f);
  EXPECT_FLOAT_EQ(body.vertices[10], 0.0f);
}

TEST_F(GltfFiles, ABrokenFileFailsWithOneLineNamingTheFile) {
  std::vector<unsigned char> buf;
  nlohmann::json good = triangleModel(buf);
  nlohmann::json past = good;
  // 40 positions of 12 bytes would need 480 bytes.
  past["accessors"][0]["count"] = 40;  // reads past its 36-byte view
  nlohmann::json index = good;
  // Byte 108 follows three 36-byte blocks and is the low byte of the first index. The JSON in
  // "good" already holds its own encoded copy, so only the case encoded next sees the change.
  buf[108] = 9;  // index 9 of 3 vertices
  index["buffers"][0]["uri"] = "data:application/octet-stream;base64," + base64(buf);
  nlohmann::json lines = good;
  lines["meshes"][0]["primitives"][0]["mode"] = 1;
  struct Case {
    std::string file, text, node, message;
  };
  // The cut file's text is given its length of 8, since a plain literal would end at its first
  // zero byte. The last case is a sound file asked for a node it does not have.
  const std::vector<Case> cases = {
      {"cut.glb", std::string("glTF\x02\x00\x00\x00", 8), "", "cut.glb: not a readable glTF file"},
      {"junk.gltf", "{\"asset\": ", "", "junk.gltf: not a readable glTF file"},
      {"past.gltf", past.dump(), "Hand", "past.gltf#Hand: POSITION: the accessor reaches past its buffer view"},
      {"index.gltf", index.dump(), "Hand", "index.gltf#Hand: indices: index 9 past the 3 vertices"},
      {"lines.gltf", lines.dump(), "Hand", "lines.gltf#Hand: only triangle lists are read"},
      {"good.gltf", good.dump(), "Foot", "good.gltf: no node named \"Foot\""},
  };
  for (const Case& c : cases) {
    const std::string path = write(c.file, c.text);
    ModelMesh m;
    std::string error;
    EXPECT_FALSE(loadModel(path, c.node, m, &error)) << c.file;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.file << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // Searching backwards from position 0 can match only at the very start, so the result is 0 or
    // npos.
    EXPECT_EQ(error.rfind(path, 0), 0u) << "the reason starts with the file: " << error;
  }
  // A file that does not exist is tried apart, because the loop writes each of its files first.
  ModelMesh m;
  std::string error;
  EXPECT_FALSE(loadModel((dir_ / "absent.glb").string(), "", m, &error));
  EXPECT_NE(error.find("absent.glb: no such file"), std::string::npos) << error;
}

TEST(ModelNames, OnlyGltfFilesAreModels) {
  for (const char* yes : {"man.glb#Head", "pad.glb", "a.gltf", "road.gltf#Road1"})
    EXPECT_TRUE(sf::models::isModelName(yes)) << yes;
  // The extension must stand before any '#' and have a name in front of it: ".glb" has none, and
  // "sphere#x" has a node part but no extension.
  for (const char* no : {"box", "", ".glb", "sphere#x", "glb"}) EXPECT_FALSE(sf::models::isModelName(no)) << no;
}

// Every model the game ships loads, node by node, with triangles and colours.
TEST(ShippedModels, EveryNodeOfEveryFileLoadsWithColours) {
  const fs::path dir = fs::path(SF_SOURCE_DIR) / "assets" / "models";
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".glb") continue;
    ++files;
    std::ifstream in(e.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header bytes 12 to 15 and the JSON from byte 20 are read below, so a shorter file must
    // stop the test here.
    ASSERT_GT(bytes.size(), 20u);
    // A .glb has a 12-byte header, then the JSON chunk's length in little-endian order, its type,
    // and its text at byte 20. The casts to unsigned char keep bytes above 127 from turning
    // negative and spoiling the sum: 0x34, 0x12, 0, 0 gives 4660.
    const std::uint32_t jsonLength = static_cast<unsigned char>(bytes[12]) |
                                     static_cast<unsigned char>(bytes[13]) << 8 |
                                     static_cast<unsigned char>(bytes[14]) << 16 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[15])) << 24;
    const nlohmann::json doc = nlohmann::json::parse(bytes.substr(20, jsonLength));
    for (const auto& node : doc["nodes"]) {
      // Nodes are loaded by name, so every node in a shipped file must have one.
      const std::string name = node["name"];
      ModelMesh m;
      std::string error;
      ASSERT_TRUE(loadModel(e.path().string(), name, m, &error)) << error;
      // A node is loaded with its children, so a node that only groups others passes through their
      // triangles, and the limit below counts them too.
      EXPECT_GT(m.triangleCount(), 0u) << e.path() << "#" << name;
      EXPECT_LT(m.triangleCount(), 2500u) << e.path() << "#" << name << " is heavy for a software renderer";
      // One vertex with one channel under 0.99 is enough; pure white throughout fails.
      bool coloured = false;
      for (std::size_t i = 0; i < m.vertices.size(); i += ModelMesh::kFloatsPerVertex)
        coloured = coloured || m.vertices[i + 6] < 0.99f || m.vertices[i + 7] < 0.99f || m.vertices[i + 8] < 0.99f;
      EXPECT_TRUE(coloured) << e.path() << "#" << name << " is all white";
    }
  }
  // Without this floor, a folder with no models would pass with nothing checked.
  EXPECT_GE(files, 10);
}

TEST_F(GltfFiles, TheLibraryReadsAFileOnceForItsNodesAndAfreshAfterTheSceneIsLoaded) {
  std::vector<unsigned char> buf;
  nlohmann::json j = triangleModel(buf);
  write("tri.gltf", j.dump());
  sf::models::ModelLibrary library;
  std::string error;
  ModelMesh body, hand;
  // These meshes, each from a read of its own, are what the library's are compared with.
  ASSERT_TRUE(loadModel((dir_ / "tri.gltf").string(), "Body", body, &error)) << error;
  ASSERT_TRUE(loadModel((dir_ / "tri.gltf").string(), "Hand", hand, &error)) << error;
  // Nodes taken from the one parse are the meshes each node's own read gives.
  const ModelMesh* b = library.load("tri.gltf#Body", dir_.string(), &error);
  // The first mesh is still used after this second load, so a pointer from the library has to
  // outlive later loads.
  const ModelMesh* h = library.load("tri.gltf#Hand", dir_.string(), &error);
  ASSERT_TRUE(b && h) << error;
  EXPECT_EQ(b->vertices, body.vertices);
  EXPECT_EQ(h->vertices, hand.vertices);
  EXPECT_EQ(h->indices, hand.indices);
  EXPECT_EQ(library.find("tri.gltf#Hand"), h);
  // A failed load gives null and the reason. The same name has to succeed further down, so the
  // failure must not be remembered past forgetFile.
  EXPECT_EQ(library.load("tri.gltf#Foot", dir_.string(), &error), nullptr);
  EXPECT_EQ(error, (dir_ / "tri.gltf").string() + ": no node named \"Foot\"");
  // The file changed and the scene that read it is loaded: the next scene reads it again.
  j["nodes"][1]["name"] = "Foot";
  write("tri.gltf", j.dump());
  // Lets go of the parsed file, so that the load below sees the renamed node.
  library.forgetFile();
  EXPECT_NE(library.load("tri.gltf#Foot", dir_.string(), &error), nullptr) << error;
}

}  // namespace
