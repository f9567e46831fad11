#pragma once
// What the renderer's passes share: the GPU objects (programs, meshes, the
// atlas, the streamed vertex buffer), the frame's counters, and the view of
// the main camera for this frame. Each pass (passes.h) takes the context and
// the view, sets the GL state it needs itself, and adds to the counters.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/object.h"
#include "engine/frontend/atlas.h"
#include "engine/frontend/programs.h"
#include "engine/frontend/text.h"
#include "engine/frontend/ui_layout.h"

namespace sf::models {
struct ModelMesh;
}

namespace sf {
class Camera;
class Scene;
struct SceneSettings;
}  // namespace sf

namespace sf::frontend {

struct FrameStats {
  int drawCalls = 0;
  std::int64_t triangles = 0;
  bool skyKept = false;  // the sky was copied from the kept picture (KeptSky)
};

// A vertex of the streamed batches: position, atlas coordinates, colour.
struct Vertex {
  float x, y, z, u, v, r, g, b, a;
};

struct MeshGpu {
  unsigned vao = 0, vbo = 0, ebo = 0;
  int indexCount = 0;
  bool twoSided = false;
  Vec3 bmin, bmax;
};

// Where the scene drew anything but the sky this frame, in tiles of kTile
// pixels, for the smoothing after the fact: the pixels of the tiles no pass
// marked, and their neighbours, are sky alone (or the clear colour), which the
// smoothing leaves as it is, so it runs only over the marked tiles.
struct Footprint {
  static constexpr int kTile = 16;
  int width = 0, height = 0, cols = 0, rows = 0;
  bool all = false;                   // the whole screen is marked
  std::vector<unsigned char> marked;  // cols x rows, bottom row first (as GL counts)
  // Nothing marked, for a screen of w x h pixels.
  void begin(int w, int h);
  // Marks the tiles under the pixel box [x0, x1] x [y0, y1] (GL's rows, from
  // the bottom), padded by `pad` pixels.
  void addPixels(float x0, float y0, float x1, float y1, float pad);
  // Marks what a world box covers on the screen under `viewProj`, its part
  // behind the eye clipped away; padded by `pad` pixels.
  void addBox(const Mat4& viewProj, Vec3 lo, Vec3 hi, float pad);
  // Marks what triangles of world points cover under `mvp` (the whole screen
  // when one of them is behind the eye).
  void addPoints(const Mat4& mvp, const Vertex* v, std::size_t n, float pad);
};

// What the renderer may leave out or reorder to draw less, without changing
// the picture (switched off only to measure them and to check that).
struct RenderOptions {
  bool cull = true;          // meshes wholly outside the view are not drawn
  bool frontToBack = true;   // opaque meshes near first, ground last (else grouped by mesh)
  bool cover = true;         // the scene is not drawn where the screen's canvases surely cover it
  bool smoothDrawn = true;   // the smoothing runs only where the scene drew more than the sky
  bool keepSky = true;       // the sky's picture is kept while the view stands still, and copied
  bool leanPrograms = true;  // meshes that take no fog or no emission are lit by programs without them
};

// The sky's picture as a still view last saw it (skyPass): while the view and
// the sky stay as they were, the sky is copied from it rather than worked out
// again at every pixel.
struct KeptSky {
  static constexpr int kKeySize = 23;
  using Key = std::array<float, kKeySize>;  // what the sky's picture depends on (skyPass)
  unsigned tex = 0, fbo = 0;
  int width = 0, height = 0;
  bool held = false;  // the texture holds the sky of `key`
  Key key{};
  Key last{};  // the sky of the frame before
  bool lastSet = false;
};

struct RenderContext {
  RenderOptions options;
  Programs programs;
  std::array<MeshGpu, 7> meshes{};                          // by MeshKind
  std::map<const models::ModelMesh*, MeshGpu> modelMeshes;  // uploaded on first use
  // A copy of the picture behind the outlined meshes (the outline pass's).
  unsigned behindTex = 0, behindFbo = 0;
  int behindWidth = 0, behindHeight = 0;
  unsigned emptyVao = 0;            // for the sky's full-screen triangle
  unsigned dynVao = 0, dynVbo = 0;  // streamed Vertex batches
  Atlas atlas;
  TextPainter text;
  ObjectId pressed{};               // the button held down, drawn pressed
  std::vector<Vertex> coverQuads;   // coverPass's, kept to reuse their storage
  std::vector<Vertex> smoothQuads;  // smoothPass's, and the parts it copies as they are
  struct TileRun {
    int c0, c1, r0, r1;
  };
  std::vector<TileRun> smoothCopies;
  FrameStats stats;
  KeptSky keptSky;
  bool skyBehind = false;  // this frame's sky is the kept one, copied in before the meshes
  Footprint footprint;     // what the scene's passes drew this frame (the smoothing's)
  unsigned frame = 0;      // counts the frames drawn

  // Makes the GPU objects on the current context; false with a reason.
  bool create(std::string* error);
  void destroy();
  // The buffers of a mesh name: a built-in shape, or a model the model
  // library has loaded (a model it does not hold draws as a box).
  const MeshGpu* mesh(std::string_view name);
  // Draws `verts` as triangles with the flat program and the atlas, blended,
  // without depth writes, then empties `verts`. One draw call.
  void drawVertices(std::vector<Vertex>& verts, const Mat4& mvp, bool depthTest);
};

// The frame as the main camera sees it.
struct FrameView {
  Scene* scene = nullptr;
  const SceneSettings* settings = nullptr;
  Camera* camera = nullptr;  // null: nothing of the world is drawn
  int width = 0, height = 0;
  Vec3 camPos, right, up, forward;
  float aspect = 1, tanY = 1;  // tan of half the vertical field of view
  Mat4 viewProj;
  Vec3 light;       // the direction the light travels, unit length
  float time = 0;   // seconds, for moving water
  UiLayout layout;  // the canvases of this frame
};

FrameView makeFrameView(Scene& scene, int width, int height);

// (Re)makes a colour texture of width x height (nearest sampling, edges
// clamped) and a frame buffer drawing into it; `tex` and `fbo` are made the
// first time. The frame buffer bound for drawing stays bound.
void sizeColourTarget(unsigned& tex, unsigned& fbo, int width, int height);

// Two triangles of a quad p0..p1 in a 2D frame `m` (local y up); uv0 is the
// picture's top-left, uv1 its bottom-right.
void emitQuad(std::vector<Vertex>& out, const Affine2& m, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c);

}  // namespace sf::frontend
