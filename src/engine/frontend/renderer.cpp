#include "engine/frontend/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include "engine/base/log.h"
#include "engine/core/ui.h"
#include "engine/frontend/gl.h"
#include "engine/frontend/markup.h"
#include "engine/frontend/meshes.h"
#include "engine/frontend/png_writer.h"
#include "engine/frontend/shaders.h"
#include "engine/frontend/sprites.h"
#include "engine/particles/particle_system.h"

namespace sf::frontend {

using namespace sf::gl;

namespace {

constexpr int kPad = 2;

unsigned compile(GLenum type, const char* body, std::string* error) {
  std::string src = isGles() ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  src += body;
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

unsigned link(const char* vs, const char* fs, std::string* error) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    if (error) *error = std::string("shader program does not link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Upper-left 3x3 of the inverse transpose of m (normals under non-uniform scale).
void normalMatrix(const Mat4& m, float out[9]) {
  float a = m.m[0], b = m.m[4], c = m.m[8];
  float d = m.m[1], e = m.m[5], f = m.m[9];
  float g = m.m[2], h = m.m[6], i = m.m[10];
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
  float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
  float det = a * A + b * B + c * C;
  float inv = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
  // Inverse transpose = cofactor matrix / det; stored column-major.
  out[0] = A * inv; out[1] = B * inv; out[2] = C * inv;
  out[3] = D * inv; out[4] = E * inv; out[5] = F * inv;
  out[6] = G * inv; out[7] = H * inv; out[8] = I * inv;
}


struct Aabb {
  Vec3 lo, hi;
};

Aabb worldBounds(const Mat4& m, Vec3 bmin, Vec3 bmax) {
  Aabb r{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
  for (int k = 0; k < 8; ++k) {
    Vec3 p{(k & 1) ? bmax.x : bmin.x, (k & 2) ? bmax.y : bmin.y, (k & 4) ? bmax.z : bmin.z};
    Vec3 w = m.transformPoint(p);
    r.lo = {std::min(r.lo.x, w.x), std::min(r.lo.y, w.y), std::min(r.lo.z, w.z)};
    r.hi = {std::max(r.hi.x, w.x), std::max(r.hi.y, w.y), std::max(r.hi.z, w.z)};
  }
  return r;
}

bool finite(const Mat4& m) {
  for (float v : m.m)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

int Renderer::Program::loc(const char* name) {
  auto it = uniforms.find(name);
  if (it != uniforms.end()) return it->second;
  int l = glGetUniformLocation(id, name);
  uniforms.emplace(name, l);
  return l;
}

Renderer::Renderer(Engine& engine) : engine_(engine) {}

Renderer::~Renderer() {
  if (font_) TTF_CloseFont(font_);
  if (!ready_) return;
  for (auto& m : meshes_) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
    glDeleteVertexArrays(1, &m.vao);
  }
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteVertexArrays(1, &dynVao_);
  glDeleteBuffers(1, &dynVbo_);
  glDeleteTextures(1, &atlasTex_);
  glDeleteProgram(lit_.id);
  glDeleteProgram(sky_.id);
  glDeleteProgram(flat_.id);
  if (fbo_) {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colorRb_);
    glDeleteRenderbuffers(1, &depthRb_);
  }
  if (msFbo_) {
    glDeleteFramebuffers(1, &msFbo_);
    glDeleteRenderbuffers(1, &msColorRb_);
    glDeleteRenderbuffers(1, &msDepthRb_);
  }
}

bool Renderer::buildPrograms(std::string* error) {
  lit_.id = link(shaders::kLitVertex, shaders::kLitFragment, error);
  if (!lit_.id) return false;
  sky_.id = link(shaders::kSkyVertex, shaders::kSkyFragment, error);
  if (!sky_.id) return false;
  flat_.id = link(shaders::kFlatVertex, shaders::kFlatFragment, error);
  return flat_.id != 0;
}

bool Renderer::init(const std::string& fontPath, std::string* error) {
  if (!buildPrograms(error)) return false;
  for (int k = 0; k < static_cast<int>(MeshKind::Count); ++k) {
    MeshData d = buildMesh(static_cast<MeshKind>(k));
    MeshGpu& g = meshes_[static_cast<std::size_t>(k)];
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(float)), d.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &g.ebo);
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
  // Smooth edges: 4 samples a pixel where the driver has them.
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples_ = std::min(4, static_cast<int>(maxSamples));
  if (samples_ < 2) samples_ = 0;
  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &dynVao_);
  glBindVertexArray(dynVao_);
  glGenBuffers(1, &dynVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(5 * sizeof(float)));
  glBindVertexArray(0);

  glGenTextures(1, &atlasTex_);
  glBindTexture(GL_TEXTURE_2D, atlasTex_);
  atlasSize_ = kAtlasStartSize;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlasSize_, atlasSize_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  ready_ = true;
  resetAtlas();

  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::warning(std::string("Text: SDL_ttf does not start: ") + TTF_GetError());
  } else {
    font_ = TTF_OpenFont(fontPath.c_str(), 32);
    fontPx_ = 32;
    if (!font_) Log::warning("Text: cannot open the font " + fontPath + ": " + TTF_GetError());
  }
  return true;
}

void Renderer::setTargetSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void Renderer::ensureFramebuffer() {
  if (fbo_ && fbWidth_ == width_ && fbHeight_ == height_) return;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colorRb_);
    if (samples_ > 1) {
      glGenFramebuffers(1, &msFbo_);
      glGenRenderbuffers(1, &msColorRb_);
      glGenRenderbuffers(1, &msDepthRb_);
    }
  }
  glClearColor(0, 0, 0, 1);
  if (msFbo_) {
    // The frame is drawn multisampled (smooth edges) and resolved into fbo_.
    glBindRenderbuffer(GL_RENDERBUFFER, msColorRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepthRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColorRb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepthRb_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // No multisampling here after all: draw straight into fbo_.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDeleteFramebuffers(1, &msFbo_);
      glDeleteRenderbuffers(1, &msColorRb_);
      glDeleteRenderbuffers(1, &msDepthRb_);
      msFbo_ = msColorRb_ = msDepthRb_ = 0;
      samples_ = 0;
    } else {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
  }
  // The frame buffer that captures and the window read. It has a depth
  // buffer only when the frame is drawn straight into it: the resolve copies
  // colour alone.
  glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
  if (!msFbo_) {
    if (!depthRb_) glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  }
  // A new buffer starts black rather than undefined.
  glClear(msFbo_ ? GL_COLOR_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  fbWidth_ = width_;
  fbHeight_ = height_;
}

// --- Atlas: glyphs and sprites share one texture, so a canvas is one draw call.

void Renderer::resetAtlas() {
  glyphs_.clear();
  sprites_.clear();
  shelfX_ = shelfY_ = shelfH_ = 0;
  atlasFull_ = false;
  std::vector<std::uint8_t> white(8 * 8 * 4, 255);
  atlasAlloc(8, 8, white_);
  glBindTexture(GL_TEXTURE_2D, atlasTex_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, white_.x, white_.y, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
}

bool Renderer::atlasAlloc(int w, int h, AtlasRect& out) {
  if (w + 2 * kPad > atlasSize_ || h + 2 * kPad > atlasSize_) return false;
  if (shelfX_ + w + 2 * kPad > atlasSize_) {
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h + 2 * kPad > atlasSize_) {
    atlasFull_ = true;
    return false;
  }
  out = {shelfX_ + kPad, shelfY_ + kPad, w, h};
  shelfX_ += w + 2 * kPad;
  shelfH_ = std::max(shelfH_, h + 2 * kPad);
  return true;
}

void Renderer::whiteUv(float& u, float& v) const {
  u = (static_cast<float>(white_.x) + 4.0f) / static_cast<float>(atlasSize_);
  v = (static_cast<float>(white_.y) + 4.0f) / static_cast<float>(atlasSize_);
}

const Renderer::Glyph* Renderer::glyph(char32_t cp, int px) {
  GlyphKey key{cp, px};
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  if (!font_ || atlasFull_) return nullptr;
  if (fontPx_ != px) {
    TTF_SetFontSize(font_, px);
    fontPx_ = px;
  }
  Uint32 ch = cp;
  if (!TTF_GlyphIsProvided32(font_, ch)) ch = U'?';
  Glyph g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0;
  TTF_GlyphMetrics32(font_, ch, &minx, &maxx, &miny, &maxy, &g.advance);
  SDL_Surface* s = nullptr;
  if (cp != U' ' && cp != U'\t') s = TTF_RenderGlyph32_Blended(font_, ch, SDL_Color{255, 255, 255, 255});
  if (s) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (rgba) {
      if (atlasAlloc(rgba->w, rgba->h, g.rect)) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rgba->w * rgba->h * 4));
        SDL_LockSurface(rgba);
        for (int y = 0; y < rgba->h; ++y) {
          const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
          for (int x = 0; x < rgba->w; ++x) {
            std::size_t o = static_cast<std::size_t>((y * rgba->w + x) * 4);
            pixels[o] = pixels[o + 1] = pixels[o + 2] = 255;
            pixels[o + 3] = row[x * 4 + 3];
          }
        }
        SDL_UnlockSurface(rgba);
        glBindTexture(GL_TEXTURE_2D, atlasTex_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, g.rect.x, g.rect.y, g.rect.w, g.rect.h, GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels.data());
      } else {
        SDL_FreeSurface(rgba);
        return nullptr;
      }
      SDL_FreeSurface(rgba);
    }
  }
  return &glyphs_.emplace(key, g).first->second;
}

const Renderer::SpriteEntry& Renderer::sprite(const std::string& name) {
  if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  SpriteEntry e;
  if (auto pic = buildSprite(name)) {
    if (atlasAlloc(pic->width, pic->height, e.rect)) {
      glBindTexture(GL_TEXTURE_2D, atlasTex_);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexSubImage2D(GL_TEXTURE_2D, 0, e.rect.x, e.rect.y, pic->width, pic->height, GL_RGBA, GL_UNSIGNED_BYTE,
                      pic->rgba.data());
      e.border = pic->border;
      e.found = true;
    }
  }
  return sprites_.emplace(name, e).first->second;
}

// --- Frame ---

void Renderer::render() { drawFrame(); }

void Renderer::drawFrame() {
  if (!ready_) return;
  stats_ = {};
  if (atlasFull_) {
    // The atlas starts small (it is a good part of the memory on a software
    // renderer) and grows once when a frame fills it; after that a full
    // atlas starts over.
    if (atlasSize_ < kAtlasMaxSize) {
      atlasSize_ = std::min(atlasSize_ * 2, kAtlasMaxSize);
      glBindTexture(GL_TEXTURE_2D, atlasTex_);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlasSize_, atlasSize_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    resetAtlas();
  }
  ensureFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo_ ? msFbo_ : fbo_);
  glViewport(0, 0, width_, height_);
  glDisable(GL_SCISSOR_TEST);
  drawScene();
  UiLayout layout = layoutUi(engine_.scene(), width_, height_);
  drawUi(layout);
  glBindVertexArray(0);
  if (msFbo_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  }
}

void Renderer::drawScene() {
  Scene& scene = engine_.scene();
  const SceneSettings& set = scene.settings();
  Camera* cam = Camera::main();
  Color bg = cam ? cam->background : set.fogColor;
  glDepthMask(GL_TRUE);
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!cam) return;

  GameObject& co = cam->gameObject();
  Vec3 camPos = co.position();
  Quat camRot = co.rotation();
  Vec3 right = camRot.rotate({1, 0, 0}), up = camRot.rotate({0, 1, 0}), forward = camRot.rotate({0, 0, 1});
  float aspect = static_cast<float>(width_) / static_cast<float>(height_);
  float fov = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
  float nearClip = std::max(cam->nearClip, 0.001f);
  float farClip = std::max(cam->farClip, nearClip * 2);
  Mat4 flip;
  flip.m[10] = -1;  // the camera looks along its +Z; GL looks along -Z
  Mat4 view = flip * Mat4::trs(camPos, camRot, {1, 1, 1}).inverseRigid();
  Mat4 proj = Mat4::perspective(fov, aspect, nearClip, farClip);
  Mat4 viewProj = proj * view;
  float tanY = std::tan(fov * kDeg2Rad * 0.5f);

  // Sky.
  Vec3 light = set.lightDirection.length() > 0 ? set.lightDirection.normalized() : Vec3{0, -1, 0};
  if (Material* sky = scene.skybox()) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky_.id);
    glUniform3f(sky_.loc("uRight"), right.x, right.y, right.z);
    glUniform3f(sky_.loc("uUp"), up.x, up.y, up.z);
    glUniform3f(sky_.loc("uForward"), forward.x, forward.y, forward.z);
    glUniform2f(sky_.loc("uTan"), tanY * aspect, tanY);
    Color top = sky->getColor("_SkyTint", {0.25f, 0.42f, 0.62f, 1});
    Color hor = sky->getColor("_HorizonColor", {0.5f, 0.58f, 0.62f, 1});
    Color gnd = sky->getColor("_GroundColor", {0.32f, 0.35f, 0.38f, 1});
    glUniform3f(sky_.loc("uTop"), top.r, top.g, top.b);
    glUniform3f(sky_.loc("uHorizon"), hor.r, hor.g, hor.b);
    glUniform3f(sky_.loc("uGround"), gnd.r, gnd.g, gnd.b);
    glUniform3f(sky_.loc("uSunDir"), -light.x, -light.y, -light.z);
    float exposure = sky->hasFloat("_Exposure") ? sky->getFloat("_Exposure") : 1.0f;
    float rotation = sky->getFloat("_Rotation", 0.0f);
    glUniform1f(sky_.loc("uExposure"), std::isfinite(exposure) ? std::max(exposure, 0.0f) : 1.0f);
    glUniform1f(sky_.loc("uRotation"), std::isfinite(rotation) ? std::fmod(rotation, 360.0f) : 0.0f);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    stats_.drawCalls++;
    stats_.triangles += 1;
  }

  // Meshes: opaque first, then blob shadows, then see-through things back to front.
  struct Item {
    MeshRenderer* r;
    Mat4 model;
    Color color;
    const MeshGpu* mesh;
    float emission, smoothness;
    Aabb box;
    float depth;
  };
  std::vector<Item> opaque, clear;
  for (MeshRenderer* r : scene.findComponents<MeshRenderer>(false)) {
    if (!r->enabled()) continue;
    GameObject& g = r->gameObject();
    Material* m = r->hasOwnMaterial() ? r->material() : r->sharedMaterial.get();
    Color c = r->color;
    float emission = 0, smooth = 0.2f;
    bool see = false;
    if (m) {
      Color mc = m->getColor("_Color", m->color);
      c = {c.r * mc.r, c.g * mc.g, c.b * mc.b, c.a * mc.a};
      if (m->shader == "unlit") emission = 1;
      emission = std::max(emission, m->getFloat("_Emission", 0));
      smooth = m->getFloat("_Smoothness", smooth);
      see = m->shader == "transparent";
    }
    if (!(c.a > 0.0f)) continue;
    see = see || c.a < 0.999f;
    const MeshGpu* mesh = &meshes_[static_cast<std::size_t>(meshKindOf(r->mesh))];
    Mat4 model = g.worldMatrix();
    if (!finite(model)) continue;
    Item it{r, model, c, mesh, std::clamp(emission, 0.0f, 1.0f), std::clamp(smooth, 0.0f, 1.0f),
            worldBounds(model, mesh->bmin, mesh->bmax), 0};
    Vec3 centre = (it.box.lo + it.box.hi) * 0.5f;
    it.depth = dot(centre - camPos, forward);
    (see ? clear : opaque).push_back(it);
  }

  glUseProgram(lit_.id);
  glUniformMatrix4fv(lit_.loc("uViewProj"), 1, GL_FALSE, viewProj.m);
  glUniform3f(lit_.loc("uLightDir"), light.x, light.y, light.z);
  glUniform3f(lit_.loc("uAmbient"), set.ambient.r, set.ambient.g, set.ambient.b);
  glUniform3f(lit_.loc("uFogColor"), set.fogColor.r, set.fogColor.g, set.fogColor.b);
  glUniform2f(lit_.loc("uFog"), set.fogStart, set.fogEnd);
  glUniform3f(lit_.loc("uCamPos"), camPos.x, camPos.y, camPos.z);
  // Mirroring Z turns the winding round: front faces are clockwise on screen.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  auto drawItem = [&](const Item& it) {
    float nm[9];
    normalMatrix(it.model, nm);
    glUniformMatrix4fv(lit_.loc("uModel"), 1, GL_FALSE, it.model.m);
    glUniformMatrix3fv(lit_.loc("uNormalMat"), 1, GL_FALSE, nm);
    glUniform4f(lit_.loc("uColor"), it.color.r, it.color.g, it.color.b, it.color.a);
    glUniform1f(lit_.loc("uEmission"), it.emission);
    glUniform1f(lit_.loc("uSmoothness"), it.smoothness);
    if (it.mesh->twoSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    glBindVertexArray(it.mesh->vao);
    glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    stats_.drawCalls++;
    stats_.triangles += it.mesh->indexCount / 3;
  };
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  std::stable_sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) { return a.mesh < b.mesh; });
  for (const Item& it : opaque) drawItem(it);

  // Blob shadows: a soft dark disc on the highest larger surface right below
  // each small caster, fainter and wider with height.
  std::vector<Vertex> quads;
  const SpriteEntry& blob = sprite("shadow");
  auto uvOf = [&](const SpriteEntry& e, Vec2& uv0, Vec2& uv1) {
    float s = static_cast<float>(atlasSize_);
    if (!e.found) {
      float u, v;
      whiteUv(u, v);
      uv0 = uv1 = {u, v};
      return;
    }
    uv0 = {static_cast<float>(e.rect.x) / s, static_cast<float>(e.rect.y) / s};
    uv1 = {static_cast<float>(e.rect.x + e.rect.w) / s, static_cast<float>(e.rect.y + e.rect.h) / s};
  };
  Vec2 buv0, buv1;
  uvOf(blob, buv0, buv1);
  auto footprint = [](const Aabb& b) { return std::max(b.hi.x - b.lo.x, b.hi.z - b.lo.z); };
  auto addCasters = [&](const std::vector<Item>& items) {
    for (const Item& c : items) {
      if (!c.r->castShadow) continue;
      float fp = footprint(c.box);
      if (fp > 8.0f || fp <= 0) continue;
      Vec3 centre = (c.box.lo + c.box.hi) * 0.5f;
      float best = -1e30f;
      for (const Item& r : opaque) {
        if (&r == &c || footprint(r.box) < fp * 1.5f) continue;
        if (centre.x < r.box.lo.x || centre.x > r.box.hi.x || centre.z < r.box.lo.z || centre.z > r.box.hi.z) continue;
        if (r.box.hi.y > c.box.lo.y + 0.05f) continue;
        best = std::max(best, r.box.hi.y);
      }
      if (best < -1e29f) continue;
      float h = c.box.lo.y - best;
      if (h > 25.0f) continue;
      float alpha = 0.45f * (1.0f - h / 25.0f) * std::min(1.0f, c.color.a);
      float rad = fp * 0.65f * (1.0f + h * 0.03f);
      float y = best + 0.03f;
      Color col{1, 1, 1, alpha};
      Vec3 p[4] = {{centre.x - rad, y, centre.z - rad}, {centre.x + rad, y, centre.z - rad},
                   {centre.x + rad, y, centre.z + rad}, {centre.x - rad, y, centre.z + rad}};
      Vec2 uv[4] = {{buv0.x, buv0.y}, {buv1.x, buv0.y}, {buv1.x, buv1.y}, {buv0.x, buv1.y}};
      for (int k : {0, 1, 2, 0, 2, 3})
        quads.push_back({p[k].x, p[k].y, p[k].z, uv[k].x, uv[k].y, col.r, col.g, col.b, col.a});
    }
  };
  addCasters(opaque);
  addCasters(clear);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  flushVertices(quads, viewProj, true);

  // See-through meshes and sprites (the stars), farthest first.
  struct Clear {
    float depth;
    int kind;  // 0 mesh, 1 sprite
    std::size_t index;
  };
  std::vector<Clear> order;
  for (std::size_t i = 0; i < clear.size(); ++i) order.push_back({clear[i].depth, 0, i});
  std::vector<SpriteRenderer*> spriteList;
  for (SpriteRenderer* s : scene.findComponents<SpriteRenderer>(false)) {
    if (!s->enabled() || !(s->color.a > 0.0f)) continue;
    spriteList.push_back(s);
    order.push_back({dot(s->gameObject().position() - camPos, forward), 1, spriteList.size() - 1});
  }
  // Particle systems: each is one batch, placed among the see-through things
  // by the middle of its particles.
  std::vector<ParticleSystem*> systemList;
  for (ParticleSystem* ps : scene.findComponents<ParticleSystem>(false)) {
    if (!ps->enabled() || ps->particles().empty()) continue;
    Vec3 sum{};
    int n = 0;
    for (const Particle& p : ps->particles())
      if (std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z)) {
        sum += p.position;
        ++n;
      }
    if (n == 0) continue;
    systemList.push_back(ps);
    order.push_back({dot(sum * (1.0f / static_cast<float>(n)) - camPos, forward), 2, systemList.size() - 1});
  }
  std::stable_sort(order.begin(), order.end(), [](const Clear& a, const Clear& b) { return a.depth > b.depth; });
  const SpriteEntry& particleDisc = sprite("particle");
  Vec2 puv0, puv1;
  uvOf(particleDisc, puv0, puv1);
  for (const Clear& c : order) {
    if (c.kind == 0) {
      glUseProgram(lit_.id);
      drawItem(clear[c.index]);
    } else if (c.kind == 2) {
      drawParticles(*systemList[c.index], camPos, right, up, forward, puv0, puv1, viewProj);
    } else {
      SpriteRenderer* s = spriteList[c.index];
      GameObject& g = s->gameObject();
      Vec3 pos = g.position(), sc = g.lossyScale();
      float hx = s->size.x * sc.x * 0.5f, hy = s->size.y * sc.y * 0.5f;
      Quat q = g.rotation();
      // Faces the camera, turned by the sprite's own roll.
      Vec3 roll = q.rotate({1, 0, 0});
      float angle = std::atan2(roll.y, roll.x);
      Vec3 ax = right * std::cos(angle) + up * std::sin(angle);
      Vec3 ay = up * std::cos(angle) - right * std::sin(angle);
      Vec2 uv0, uv1;
      uvOf(sprite(s->sprite), uv0, uv1);
      Color col = s->color;
      Vec3 p[4] = {pos - ax * hx - ay * hy, pos + ax * hx - ay * hy, pos + ax * hx + ay * hy, pos - ax * hx + ay * hy};
      Vec2 uv[4] = {{uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}, {uv0.x, uv0.y}};
      std::vector<Vertex> v;
      for (int k : {0, 1, 2, 0, 2, 3})
        v.push_back({p[k].x, p[k].y, p[k].z, uv[k].x, uv[k].y, col.r, col.g, col.b, col.a});
      glDisable(GL_CULL_FACE);
      flushVertices(v, viewProj, true);
    }
  }
  glDepthMask(GL_TRUE);

  // World-space canvases, in the scene.
  UiLayout layout = layoutUi(scene, width_, height_);
  for (const CanvasLayout& c : layout.worldCanvases) drawCanvas(c, viewProj * c.canvas->gameObject().worldMatrix(), true);
}

void Renderer::drawParticles(const ParticleSystem& system, Vec3 camPos, Vec3 right, Vec3 up, Vec3 forward, Vec2 uv0,
                             Vec2 uv1, const Mat4& viewProj) {
  // Camera-facing soft discs of the particle's size (its diameter in metres)
  // in its colour over life, farthest first.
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
    float depth = dot(p.position - camPos, forward);
    if (depth <= 0.0f) continue;  // behind the camera
    dots.push_back({depth, &p});
  }
  std::stable_sort(dots.begin(), dots.end(), [](const Dot& a, const Dot& b) { return a.depth > b.depth; });
  std::vector<Vertex> v;
  v.reserve(dots.size() * 6);
  Vec2 uv[4] = {{uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}, {uv0.x, uv0.y}};
  for (const Dot& d : dots) {
    const Particle& p = *d.p;
    float h = std::min(p.size, 1.0e4f) * 0.5f;
    Color c{std::clamp(p.color.r, 0.0f, 1.0f), std::clamp(p.color.g, 0.0f, 1.0f), std::clamp(p.color.b, 0.0f, 1.0f),
            std::clamp(p.color.a, 0.0f, 1.0f)};
    Vec3 q[4] = {p.position - right * h - up * h, p.position + right * h - up * h, p.position + right * h + up * h,
                 p.position - right * h + up * h};
    for (int k : {0, 1, 2, 0, 2, 3}) v.push_back({q[k].x, q[k].y, q[k].z, uv[k].x, uv[k].y, c.r, c.g, c.b, c.a});
  }
  flushVertices(v, viewProj, true);
}

void Renderer::flushVertices(std::vector<Vertex>& verts, const Mat4& mvp, bool depthTest) {
  if (verts.empty()) return;
  glDisable(GL_CULL_FACE);  // quads are seen from both sides
  if (depthTest) glEnable(GL_DEPTH_TEST);
  else glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glUseProgram(flat_.id);
  glUniformMatrix4fv(flat_.loc("uMvp"), 1, GL_FALSE, mvp.m);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlasTex_);
  glUniform1i(flat_.loc("uAtlas"), 0);
  glBindVertexArray(dynVao_);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
  stats_.drawCalls++;
  stats_.triangles += static_cast<std::int64_t>(verts.size() / 3);
  verts.clear();
}

// --- UI ---

void Renderer::drawUi(const UiLayout& layout) {
  glDisable(GL_CULL_FACE);
  for (const CanvasLayout& c : layout.canvases)
    drawCanvas(c, Mat4::ortho(0, c.size.x, 0, c.size.y, -1, 1), false);
}

void Renderer::emitQuad(std::vector<Vertex>& out, const Affine2& m, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c) {
  Vec2 a = m.apply({p0.x, p0.y}), b = m.apply({p1.x, p0.y}), d = m.apply({p1.x, p1.y}), e = m.apply({p0.x, p1.y});
  // uv0 is the picture's top-left, uv1 its bottom-right; local y points up.
  Vertex v[4] = {{a.x, a.y, 0, uv0.x, uv1.y, c.r, c.g, c.b, c.a},
                 {b.x, b.y, 0, uv1.x, uv1.y, c.r, c.g, c.b, c.a},
                 {d.x, d.y, 0, uv1.x, uv0.y, c.r, c.g, c.b, c.a},
                 {e.x, e.y, 0, uv0.x, uv0.y, c.r, c.g, c.b, c.a}};
  for (int k : {0, 1, 2, 0, 2, 3}) out.push_back(v[k]);
}

void Renderer::emitImage(std::vector<Vertex>& out, const UiNode& node, const std::string& spriteName, Color color,
                         float fill, const std::string& fillMethod, float ppu) {
  if (!(color.a > 0.0f)) return;
  fill = std::isfinite(fill) ? std::clamp(fill, 0.0f, 1.0f) : 0.0f;
  if (fill <= 0.0f) return;
  const SpriteEntry& e = sprite(spriteName);
  float s = static_cast<float>(atlasSize_);
  Vec2 uv0, uv1;
  if (e.found) {
    uv0 = {static_cast<float>(e.rect.x) / s, static_cast<float>(e.rect.y) / s};
    uv1 = {static_cast<float>(e.rect.x + e.rect.w) / s, static_cast<float>(e.rect.y + e.rect.h) / s};
  } else {
    float u, v;
    whiteUv(u, v);
    uv0 = uv1 = {u, v};
  }
  Vec2 p0 = node.rectMin, p1{node.rectMin.x + node.rectSize.x, node.rectMin.y + node.rectSize.y};
  if (fill < 1.0f && fillMethod == "radial") {
    // Clockwise from the top, about the centre.
    Vec2 c{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
    Vec2 half{(p1.x - p0.x) / 2, (p1.y - p0.y) / 2};
    auto at = [&](float t) {
      float ang = t * 2 * kPi;
      float dx = std::sin(ang), dy = std::cos(ang);
      float k = 1.0f / std::max(std::fabs(dx), std::fabs(dy));
      Vec2 local{dx * k, dy * k};  // on the square's edge
      Vec2 p{c.x + local.x * half.x, c.y + local.y * half.y};
      Vec2 uv{uv0.x + (local.x + 1) / 2 * (uv1.x - uv0.x), uv1.y - (local.y + 1) / 2 * (uv1.y - uv0.y)};
      return std::pair{p, uv};
    };
    Vec2 cuv{(uv0.x + uv1.x) / 2, (uv0.y + uv1.y) / 2};
    const int steps = 48;
    int n = std::max(1, static_cast<int>(std::ceil(fill * steps)));
    for (int i = 0; i < n; ++i) {
      float t0 = fill * static_cast<float>(i) / static_cast<float>(n);
      float t1 = fill * static_cast<float>(i + 1) / static_cast<float>(n);
      auto [a, auv] = at(t0);
      auto [b, buv] = at(t1);
      Vec2 pa = node.toCanvas.apply(a), pb = node.toCanvas.apply(b), pc = node.toCanvas.apply(c);
      out.push_back({pc.x, pc.y, 0, cuv.x, cuv.y, color.r, color.g, color.b, color.a});
      out.push_back({pa.x, pa.y, 0, auv.x, auv.y, color.r, color.g, color.b, color.a});
      out.push_back({pb.x, pb.y, 0, buv.x, buv.y, color.r, color.g, color.b, color.a});
    }
    return;
  }
  bool sliced = e.found && e.border > 0;
  if (fill < 1.0f) {
    // Nine-sliced pictures shrink with their corners kept; others are cut.
    if (fillMethod == "vertical") {
      p1.y = p0.y + (p1.y - p0.y) * fill;
      if (!sliced) uv0.y = uv1.y - (uv1.y - uv0.y) * fill;
    } else {
      p1.x = p0.x + (p1.x - p0.x) * fill;
      if (!sliced) uv1.x = uv0.x + (uv1.x - uv0.x) * fill;
    }
  }
  if (sliced) {
    // Nine slices: corners keep their size (in canvas units, at most half the rectangle).
    (void)ppu;
    float bu = static_cast<float>(e.border) * 1.5f;
    float bx = std::min(bu, (p1.x - p0.x) / 2), by = std::min(bu, (p1.y - p0.y) / 2);
    float bt = static_cast<float>(e.border) / s;
    float xs[4] = {p0.x, p0.x + bx, p1.x - bx, p1.x};
    float ys[4] = {p0.y, p0.y + by, p1.y - by, p1.y};
    float us[4] = {uv0.x, uv0.x + bt, uv1.x - bt, uv1.x};
    float vs[4] = {uv1.y, uv1.y - bt, uv0.y + bt, uv0.y};  // bottom to top
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
        emitQuad(out, node.toCanvas, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j + 1]}, {us[i + 1], vs[j]},
                 color);
      }
    return;
  }
  emitQuad(out, node.toCanvas, p0, p1, uv0, uv1, color);
}

void Renderer::emitText(std::vector<Vertex>& out, const UiNode& node, const Text& text, float ppu) {
  if (!font_ || text.text.empty() || !(text.color.a > 0.0f)) return;
  float scale = node.toCanvas.meanScale();
  float wanted = text.fontSize * ppu * scale;
  if (!std::isfinite(wanted) || wanted < 3.0f) return;
  int px = static_cast<int>(std::lround(std::min(wanted, 160.0f)));
  if (px > 24) px = (px + 1) / 2 * 2;  // fewer sizes while a label is scaled
  // Label units per glyph pixel.
  float k = text.fontSize / static_cast<float>(px);
  if (fontPx_ != px) {
    TTF_SetFontSize(font_, px);
    fontPx_ = px;
  }
  float lineSkip = static_cast<float>(TTF_FontLineSkip(font_)) * k;

  struct Placed {
    char32_t cp;
    Color color;
    float advance;
  };
  std::vector<std::vector<Placed>> lines(1);
  float maxWidth = node.rectSize.x;
  std::vector<float> widths(1, 0.0f);
  for (const TextRun& run : parseColorMarkup(text.text, text.color)) {
    std::size_t i = 0;
    while (i < run.text.size()) {
      char32_t cp = nextCodePoint(run.text, i);
      if (cp == U'\r') continue;
      if (cp == U'\n') {
        lines.emplace_back();
        widths.push_back(0);
        continue;
      }
      const Glyph* g = glyph(cp, px);
      float adv = g ? static_cast<float>(g->advance) * k : 0.0f;
      // Wrap at the last space of the line, or before this character.
      if (widths.back() + adv > maxWidth && !lines.back().empty() && cp != U' ') {
        auto& line = lines.back();
        std::size_t cut = line.size();
        for (std::size_t s = line.size(); s > 0; --s)
          if (line[s - 1].cp == U' ') {
            cut = s;
            break;
          }
        std::vector<Placed> rest(line.begin() + static_cast<std::ptrdiff_t>(cut), line.end());
        line.resize(cut);
        while (!line.empty() && line.back().cp == U' ') line.pop_back();
        float w = 0;
        for (auto& p : line) w += p.advance;
        widths.back() = w;
        lines.push_back(rest);
        float rw = 0;
        for (auto& p : rest) rw += p.advance;
        widths.push_back(rw);
      }
      lines.back().push_back({cp, run.color, adv});
      widths.back() += adv;
    }
  }
  float total = lineSkip * static_cast<float>(lines.size());
  float top = node.rectMin.y + node.rectSize.y / 2 + total / 2;  // centred vertically
  float s = static_cast<float>(atlasSize_);
  for (std::size_t li = 0; li < lines.size(); ++li) {
    float x = node.rectMin.x;
    if (text.alignment.find("right") != std::string::npos) x = node.rectMin.x + node.rectSize.x - widths[li];
    else if (text.alignment.find("left") == std::string::npos) x = node.rectMin.x + (node.rectSize.x - widths[li]) / 2;
    float lineTop = top - lineSkip * static_cast<float>(li);
    for (const Placed& p : lines[li]) {
      const Glyph* g = glyph(p.cp, px);
      if (g && g->rect.w > 0) {
        Vec2 p0{x, lineTop - static_cast<float>(g->rect.h) * k};
        Vec2 p1{x + static_cast<float>(g->rect.w) * k, lineTop};
        Vec2 uv0{static_cast<float>(g->rect.x) / s, static_cast<float>(g->rect.y) / s};
        Vec2 uv1{static_cast<float>(g->rect.x + g->rect.w) / s, static_cast<float>(g->rect.y + g->rect.h) / s};
        emitQuad(out, node.toCanvas, p0, p1, uv0, uv1, p.color);
      }
      x += p.advance;
    }
  }
}

void Renderer::drawCanvas(const CanvasLayout& canvas, const Mat4& mvp, bool world) {
  std::vector<Vertex> verts;
  float ppu = world ? 1.0f : canvas.pixelsPerUnit;
  for (const UiNode& node : canvas.nodes) {
    GameObject& g = *node.object;
    Button* button = g.getComponent<Button>();
    if (auto* img = g.getComponent<Image>(); img && img->enabled()) {
      Color c = img->color;
      if (button && button->enabled()) {
        if (!button->interactable) c = {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a * 0.85f};
        else if (button->objectId() == pressed_) c = {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a};
      }
      emitImage(verts, node, img->sprite, c, img->fillAmount, img->fillMethod, ppu);
    }
    if (auto* sl = g.getComponent<Slider>(); sl && sl->enabled()) {
      float range = sl->maxValue - sl->minValue;
      float f = range != 0 && std::isfinite(range) ? (sl->value - sl->minValue) / range : 0.0f;
      f = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
      emitImage(verts, node, "bar", {0.1f, 0.12f, 0.18f, 0.45f}, 1, "horizontal", ppu);
      emitImage(verts, node, "bar", {0.38f, 0.86f, 0.45f, 1}, f, "horizontal", ppu);
    }
    if (auto* t = g.getComponent<Text>(); t && t->enabled()) emitText(verts, node, *t, ppu);
  }
  flushVertices(verts, mvp, world);
}

// --- Capture ---

std::vector<std::uint8_t> Renderer::readPixels() {
  std::vector<std::uint8_t> rows;
  if (!ready_ || !fbo_) return rows;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(fbWidth_) * static_cast<std::size_t>(fbHeight_) * 4);
  glReadPixels(0, 0, fbWidth_, fbHeight_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  rows.resize(raw.size());
  std::size_t stride = static_cast<std::size_t>(fbWidth_) * 4;
  for (int y = 0; y < fbHeight_; ++y)
    std::memcpy(rows.data() + static_cast<std::size_t>(y) * stride,
                raw.data() + static_cast<std::size_t>(fbHeight_ - 1 - y) * stride, stride);
  // The picture is opaque whatever the blending left in alpha.
  for (std::size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
  return rows;
}

bool Renderer::capture(const std::string& pngPath, std::string* error) {
  if (!ready_) {
    if (error) *error = "screen capture: no renderer";
    return false;
  }
  if (!fbo_) drawFrame();
  std::vector<std::uint8_t> px = readPixels();
  return writePng(pngPath, fbWidth_, fbHeight_, px, error);
}

void Renderer::blitToWindow(int windowWidth, int windowHeight) {
  if (!ready_ || !fbo_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, fbWidth_, fbHeight_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

}  // namespace sf::frontend
