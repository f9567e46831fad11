/*
 * Owns the GPU objects the passes draw with and does the geometry they share. `create` needs a
 * current GL context and uploads the fixed shapes, `mesh` adds loaded models on first use, and
 * `destroy` releases both. For each frame, `makeFrameView` works out the camera, and depth-tested
 * batches going through `drawVertices` are also marked in the Footprint's tile grid, which `begin`
 * must have sized first. Boxes and triangles are both clipped at the eye, gathered into one pixel
 * box and passed to `addPixels`.
 */
#include "engine/frontend/render_context.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ui.h"
#include "engine/frontend/gl.h"
#include "engine/frontend/meshes.h"
#include "engine/models/model.h"

namespace sf::frontend {

using namespace sf::gl;

bool RenderContext::create(std::string* error) {
  if (!programs.build(error)) return false;
  // `meshes` is indexed by the MeshKind value, so its fixed length must cover every kind below
  // Count.
  for (int k = 0; k < static_cast<int>(MeshKind::Count); ++k) {
    MeshData d = buildMesh(static_cast<MeshKind>(k));
    MeshGpu& g = meshes[static_cast<std::size_t>(k)];
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(float)), d.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &g.ebo);
    // The element buffer binding is stored in the bound vertex array, so the array must already be
    // bound here; drawing later needs only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(std::uint32_t)),
                 d.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    g.indexCount = static_cast<int>(d.indices.size());
    g.twoSided = d.twoSided;
    g.bmin = d.boundsMin;
    g.bmax = d.boundsMax;
  }
  glGenVertexArrays(1, &emptyVao);
  glGenVertexArrays(1, &dynVao);
  // The attribute pointers set below remember dynVbo, so `drawVertices` can refill that buffer
  // without describing the layout again. The offsets follow the float order of Vertex: three for
  // position, two for atlas coordinates, four for colour.
  glBindVertexArray(dynVao);
  glGenBuffers(1, &dynVbo);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(5 * sizeof(float)));
  glBindVertexArray(0);
  atlas.create();
  return true;
}

// Must run while the context that made the objects is still current. Names are set back to zero,
// which GL's delete calls ignore.
void RenderContext::destroy() {
  auto release = [](MeshGpu& m) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
    glDeleteVertexArrays(1, &m.vao);
    m = {};
  };
  for (auto& m : meshes) release(m);
  for (auto& [model, m] : modelMeshes) release(m);
  modelMeshes.clear();
  if (keptSky.fbo) glDeleteFramebuffers(1, &keptSky.fbo);
  if (keptSky.tex) glDeleteTextures(1, &keptSky.tex);
  keptSky = {};
  if (behindFbo) glDeleteFramebuffers(1, &behindFbo);
  if (behindTex) glDeleteTextures(1, &behindTex);
  behindFbo = behindTex = 0;
  behindWidth = behindHeight = 0;
  glDeleteVertexArrays(1, &emptyVao);
  glDeleteVertexArrays(1, &dynVao);
  glDeleteBuffers(1, &dynVbo);
  emptyVao = dynVao = dynVbo = 0;
  atlas.destroy();
  programs.destroy();
}

// Models are keyed by the library's pointer and uploaded once. The returned pointer stays good
// while other models are added, because std::map does not move its entries; `destroy` ends it.
const MeshGpu* RenderContext::mesh(std::string_view name) {
  if (models::isModelName(name)) {
    const models::ModelMesh* model = models::ModelLibrary::shared().find(name);
    if (!model) return &meshes[static_cast<std::size_t>(MeshKind::Box)];
    auto it = modelMeshes.find(model);
    if (it != modelMeshes.end()) return &it->second;
    MeshGpu g;
    constexpr int stride = models::ModelMesh::kFloatsPerVertex * sizeof(float);
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(model->vertices.size() * sizeof(float)),
                 model->vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(model->indices.size() * sizeof(std::uint32_t)),
                 model->indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    // The vertex colours; the shapes leave this attribute off and read white.
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    g.indexCount = static_cast<int>(model->indices.size());
    g.bmin = model->boundsMin;
    g.bmax = model->boundsMax;
    return &modelMeshes.emplace(model, g).first->second;
  }
  return &meshes[static_cast<std::size_t>(meshKindOf(name))];
}

// Empties `verts` but keeps its storage, so a caller can refill the same vector. An empty batch
// returns before touching GL state or the counters.
void RenderContext::drawVertices(std::vector<Vertex>& verts, const Mat4& mvp, bool depthTest) {
  if (verts.empty()) return;
  // Depth-tested batches are the world's (sprites, particles, shadows, world canvases).
  if (depthTest) footprint.addPoints(mvp, verts.data(), verts.size(), 2.0f);
  glDisable(GL_CULL_FACE);  // quads are seen from both sides
  if (depthTest) glEnable(GL_DEPTH_TEST);
  else glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  // Alpha has its own source factor so that blending over an opaque picture keeps it opaque: 0.5
  // over 1 gives 0.5 + 1 x 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Depth writes stay off after this call; a pass that writes or clears depth has to turn them on
  // again.
  glDepthMask(GL_FALSE);
  Program& flat = programs.flat;
  glUseProgram(flat.id);
  glUniformMatrix4fv(flat.loc("uMvp"), 1, GL_FALSE, mvp.m);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas.texture());
  glUniform1i(flat.loc("uAtlas"), 0);
  glBindVertexArray(dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
  stats.drawCalls++;
  stats.triangles += static_cast<std::int64_t>(verts.size() / 3);
  verts.clear();
}

// Tile counts round up so that a partly filled last tile is still covered: 1920 x 1080 gives 120
// columns and 68 rows, the top row only half used.
void Footprint::begin(int w, int h) {
  width = w;
  height = h;
  cols = (w + kTile - 1) / kTile;
  rows = (h + kTile - 1) / kTile;
  all = false;
  marked.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
}

// An inverted box marks nothing, which is how an empty PixelBox passes through.
void Footprint::addPixels(float x0, float y0, float x1, float y1, float pad) {
  if (all) return;
  if (!(x0 <= x1) || !(y0 <= y1)) return;  // nothing (or not a number: below, all)
  // One infinite edge makes the sum infinite; the whole screen is then marked, since converting
  // such a value to a tile index would be undefined.
  if (!std::isfinite(x0 + x1 + y0 + y1)) {
    all = true;
    return;
  }
  // With 16-pixel tiles, x from 30 to 50 and a pad of 2 become 28 to 52, so columns 1 to 3 are
  // marked. The loops limit the indices again, because the low edge may clamp to the full width,
  // one past the last column.
  const int c0 = static_cast<int>(std::floor(std::clamp(x0 - pad, 0.0f, static_cast<float>(width)) / kTile));
  const int c1 = static_cast<int>(std::floor(std::clamp(x1 + pad, 0.0f, static_cast<float>(width) - 1) / kTile));
  const int r0 = static_cast<int>(std::floor(std::clamp(y0 - pad, 0.0f, static_cast<float>(height)) / kTile));
  const int r1 = static_cast<int>(std::floor(std::clamp(y1 + pad, 0.0f, static_cast<float>(height) - 1) / kTile));
  for (int r = std::max(r0, 0); r <= std::min(r1, rows - 1); ++r)
    for (int c = std::max(c0, 0); c <= std::min(c1, cols - 1); ++c)
      marked[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)] = 1;
}

namespace {

// Clip-space x, y and w of a world point.
struct Clip {
  float x, y, w;
};
// The matrix is column-major, so each result takes every fourth element. Clip z is left out, as
// only the place on the screen matters here.
Clip toClip(const Mat4& m, Vec3 p) {
  const float* a = m.m;
  return {a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12], a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13],
          a[3] * p.x + a[7] * p.y + a[11] * p.z + a[15]};
}
constexpr float kNearW = 1e-4f;  // points nearer the eye than this count as behind it

// The pixel box of clip-space points in front of the eye.
struct PixelBox {
  // Starts inside out, so the first point sets both ends and a box without points stays inverted.
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
  void add(const Clip& c, int width, int height) {
    // Maps -1..1 to 0..width: at width 800, x/w = 0.5 lands on pixel 600. The division needs w
    // above zero, which both callers see to.
    const float x = (c.x / c.w * 0.5f + 0.5f) * static_cast<float>(width);
    const float y = (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(height);
    // Far off the screen is as good as its edge (and keeps the sums finite).
    const float big = 4.0f * static_cast<float>(width + height);
    lo[0] = std::min(lo[0], std::clamp(x, -big, big));
    hi[0] = std::max(hi[0], std::clamp(x, -big, big));
    lo[1] = std::min(lo[1], std::clamp(y, -big, big));
    hi[1] = std::max(hi[1], std::clamp(y, -big, big));
  }
};

}  // namespace

void Footprint::addBox(const Mat4& viewProj, Vec3 lo, Vec3 hi, float pad) {
  if (all) return;
  Clip c[8];
  // The bits of k choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is hi.x,
  // lo.y, hi.z.
  for (int k = 0; k < 8; ++k)
    c[k] = toClip(viewProj, {(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z});
  // The box's part in front of the eye: its corners there, and where its
  // edges cross the plane just before the eye (the box is convex, so these
  // points span that part).
  PixelBox b;
  for (int k = 0; k < 8; ++k) {
    if (!(std::isfinite(c[k].x) && std::isfinite(c[k].y) && std::isfinite(c[k].w))) {
      all = true;
      return;
    }
    if (c[k].w > kNearW) b.add(c[k], width, height);
    // `axis` takes the values 1, 2 and 4. Setting a bit that k lacks gives the neighbour along
    // that axis, so each of the twelve edges is visited once, from its lower corner.
    for (int axis = 1; axis < 8; axis <<= 1) {
      const int j = k | axis;
      if (j == k) continue;
      const float wk = c[k].w - kNearW, wj = c[j].w - kNearW;
      if ((wk > 0) == (wj > 0)) continue;
      // The signs differ here, so the divisor cannot be zero. With wk = 3 and wj = -1, t is 0.75:
      // the crossing lies three quarters of the way from corner k to corner j.
      const float t = wk / (wk - wj);
      b.add({c[k].x + (c[j].x - c[k].x) * t, c[k].y + (c[j].y - c[k].y) * t, kNearW}, width, height);
    }
  }
  addPixels(b.lo[0], b.lo[1], b.hi[0], b.hi[1], pad);
}

// The triangles share one pixel box, so a batch with quads in two opposite corners of the screen
// also marks the tiles between them. Vertices after the last full triple are ignored.
void Footprint::addPoints(const Mat4& mvp, const Vertex* v, std::size_t n, float pad) {
  if (all) return;
  PixelBox b;
  // Triangle by triangle: what lies behind the eye is clipped away, as for boxes.
  for (std::size_t t = 0; t + 2 < n; t += 3) {
    Clip c[3];
    for (std::size_t k = 0; k < 3; ++k) {
      c[k] = toClip(mvp, {v[t + k].x, v[t + k].y, v[t + k].z});
      if (!(std::isfinite(c[k].x) && std::isfinite(c[k].y) && std::isfinite(c[k].w))) {
        all = true;
        return;
      }
    }
    for (int k = 0; k < 3; ++k) {
      const Clip& a = c[k];
      const Clip& d = c[(k + 1) % 3];
      if (a.w > kNearW) b.add(a, width, height);
      const float wa = a.w - kNearW, wd = d.w - kNearW;
      // Only an edge with one end on each side of the plane adds a crossing point; a triangle
      // wholly behind the eye adds nothing.
      if ((wa > 0) == (wd > 0)) continue;
      const float u = wa / (wa - wd);
      b.add({a.x + (d.x - a.x) * u, a.y + (d.y - a.y) * u, kNearW}, width, height);
    }
  }
  addPixels(b.lo[0], b.lo[1], b.hi[0], b.hi[1], pad);
}

// Without a main camera the view still carries the layout, size and light, while the camera fields
// keep their defaults, so callers must check `camera` before using them. `time` is not set here.
FrameView makeFrameView(Scene& scene, int width, int height) {
  FrameView v;
  v.scene = &scene;
  v.settings = &scene.settings();
  v.width = width;
  v.height = height;
  v.layout = layoutUi(scene, width, height);
  const SceneSettings& set = scene.settings();
  // A zero vector has no direction to normalise, so the light then falls straight down.
  v.light = set.lightDirection.length() > 0 ? set.lightDirection.normalized() : Vec3{0, -1, 0};
  Camera* cam = Camera::main();
  v.camera = cam;
  if (!cam) return v;
  GameObject& co = cam->gameObject();
  v.camPos = co.position();
  Quat camRot = co.rotation();
  v.right = camRot.rotate({1, 0, 0});
  v.up = camRot.rotate({0, 1, 0});
  v.forward = camRot.rotate({0, 0, 1});
  v.aspect = static_cast<float>(width) / static_cast<float>(height);
  // These limits keep the projection finite: the tangent stays bounded below 180 degrees, and the
  // far plane stays beyond the near one. A near of 1 with a far of 0.5 gives a far of 2.
  float fov = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
  float nearClip = std::max(cam->nearClip, 0.001f);
  float farClip = std::max(cam->farClip, nearClip * 2);
  Mat4 flip;
  flip.m[10] = -1;  // the camera looks along its +Z; GL looks along -Z
  // The scale is fixed at 1 because a rigid inverse undoes only rotation and translation; the
  // camera object's own scale has no effect on the view.
  Mat4 view = flip * Mat4::trs(v.camPos, camRot, {1, 1, 1}).inverseRigid();
  Mat4 proj = Mat4::perspective(fov, v.aspect, nearClip, farClip);
  v.viewProj = proj * view;
  // Half the height of the view at distance 1: a 90 degree field of view gives 1.
  v.tanY = std::tan(fov * kDeg2Rad * 0.5f);
  return v;
}

void sizeColourTarget(unsigned& tex, unsigned& fbo, int width, int height) {
  if (!tex) {
    glGenTextures(1, &tex);
    glGenFramebuffers(1, &fbo);
  }
  glBindTexture(GL_TEXTURE_2D, tex);
  // The null pointer reserves storage without filling it, so the contents are undefined until
  // something is drawn or copied in. The texture is left bound to the active unit.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The caller may be in the middle of drawing to another frame buffer, so its binding is read
  // first and put back at the end.
  GLint drawing = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawing);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawing));
}

// Local y points up while uv0 is the picture's top, so the corners at p0.y take uv1.y. The frame
// is applied to each corner, so a turned or skewed quad keeps its shape.
void emitQuad(std::vector<Vertex>& out, const Affine2& m, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c) {
  Vec2 a = m.apply({p0.x, p0.y}), b = m.apply({p1.x, p0.y}), d = m.apply({p1.x, p1.y}), e = m.apply({p0.x, p1.y});
  Vertex v[4] = {{a.x, a.y, 0, uv0.x, uv1.y, c.r, c.g, c.b, c.a},
                 {b.x, b.y, 0, uv1.x, uv1.y, c.r, c.g, c.b, c.a},
                 {d.x, d.y, 0, uv1.x, uv0.y, c.r, c.g, c.b, c.a},
                 {e.x, e.y, 0, uv0.x, uv0.y, c.r, c.g, c.b, c.a}};
  // Six vertices for four corners, as `drawVertices` draws without indices; both triangles share
  // the diagonal from corner 0 to corner 2.
  for (int k : {0, 1, 2, 0, 2, 3}) out.push_back(v[k]);
}

}  // namespace sf::frontend
