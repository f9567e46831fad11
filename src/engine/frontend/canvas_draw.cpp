// One canvas as one batch: each laid-out object's Image, then Slider, then
// Text, in layout order (later on top). Images are tinted pictures from the
// atlas, nine-sliced where the picture says so, cut by their fill amount; a
// pressed button's image shows the picture NAME_pressed where there is one.

#include <algorithm>
#include <cmath>

#include "engine/core/ui.h"
#include "engine/frontend/passes.h"

namespace sf::frontend {

namespace {

constexpr float kPi = 3.14159265f;
// The name of a pressed button's picture (kept to reuse its storage).
thread_local std::string pressedName;

void emitImage(RenderContext& ctx, std::vector<Vertex>& out, const UiNode& node, const std::string& spriteName,
               Color color, float fill, const std::string& fillMethod) {
  if (!(color.a > 0.0f)) return;
  fill = std::isfinite(fill) ? std::clamp(fill, 0.0f, 1.0f) : 0.0f;
  if (fill <= 0.0f) return;
  const Atlas::Sprite& e = ctx.atlas.sprite(spriteName);
  const AtlasUv a = ctx.atlas.uv(e);
  Vec2 uv0{a.u0, a.v0}, uv1{a.u1, a.v1};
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
      auto [pa0, auv] = at(t0);
      auto [pb0, buv] = at(t1);
      Vec2 pa = node.toCanvas.apply(pa0), pb = node.toCanvas.apply(pb0), pc = node.toCanvas.apply(c);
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
    float bu = static_cast<float>(e.border) * 1.5f;
    float bx = std::min(bu, (p1.x - p0.x) / 2), by = std::min(bu, (p1.y - p0.y) / 2);
    float bt = static_cast<float>(e.border) / static_cast<float>(ctx.atlas.size());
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

// The picture and colour a node's Image shows: a button not interactable is
// dimmed; the button held down shows its picture's pressed form
// (NAME_pressed) where there is one, else its picture darkened.
const std::string& imageLook(RenderContext& ctx, GameObject& g, const Image& img, Color& c) {
  c = img.color;
  Button* button = g.getComponent<Button>();
  if (!button || !button->enabled()) return img.sprite;
  if (!button->interactable) {
    c = {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a * 0.85f};
  } else if (button->objectId() == ctx.pressed) {
    pressedName.assign(img.sprite).append("_pressed");
    if (!img.sprite.empty() && ctx.atlas.sprite(pressedName).found) return pressedName;
    c = {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a};
  }
  return img.sprite;
}

}  // namespace

void drawCanvas(RenderContext& ctx, const CanvasLayout& canvas, const Mat4& mvp, bool world) {
  std::vector<Vertex> verts;
  float ppu = world ? 1.0f : canvas.pixelsPerUnit;
  for (const UiNode& node : canvas.nodes) {
    GameObject& g = *node.object;
    if (auto* img = g.getComponent<Image>(); img && img->enabled()) {
      Color c;
      const std::string& sprite = imageLook(ctx, g, *img, c);
      emitImage(ctx, verts, node, sprite, c, img->fillAmount, img->fillMethod);
    }
    if (auto* sl = g.getComponent<Slider>(); sl && sl->enabled()) {
      float range = sl->maxValue - sl->minValue;
      float f = range != 0 && std::isfinite(range) ? (sl->value - sl->minValue) / range : 0.0f;
      f = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
      emitImage(ctx, verts, node, "bar", {0.1f, 0.12f, 0.18f, 0.45f}, 1, "horizontal");
      emitImage(ctx, verts, node, "bar", {0.38f, 0.86f, 0.45f, 1}, f, "horizontal");
    }
    if (auto* t = g.getComponent<Text>(); t && t->enabled()) ctx.text.emit(ctx.atlas, verts, node, *t, ppu);
  }
  ctx.drawVertices(verts, mvp, world);
}

void emitCover(RenderContext& ctx, const CanvasLayout& canvas, Vec2 pixel, std::vector<Vertex>& out) {
  for (const UiNode& node : canvas.nodes) {
    auto* img = node.object->getComponent<Image>();
    if (!img || !img->enabled() || !(img->fillAmount >= 1.0f)) continue;
    Color c;
    const std::string& name = imageLook(ctx, *node.object, *img, c);
    if (!(c.a >= 1.0f)) continue;
    const Atlas::Sprite& e = ctx.atlas.sprite(name);
    // Upright and unskewed only, so that the margin below is the same on every side.
    const Affine2& m = node.toCanvas;
    if (!e.opaqueInside || m.b != 0 || m.c != 0 || !(m.a > 0) || !(m.d > 0)) continue;
    // The centre slice as emitImage lays it out, less a margin of 1.5
    // pixels: the pixels left are drawn by that slice alone, from texels of
    // alpha 1 (the slice's edge samples one texel outside it, opaque too).
    Vec2 p0 = node.rectMin, p1{node.rectMin.x + node.rectSize.x, node.rectMin.y + node.rectSize.y};
    const float bu = static_cast<float>(e.border) * 1.5f;
    const float bx = std::min(bu, (p1.x - p0.x) / 2), by = std::min(bu, (p1.y - p0.y) / 2);
    const float mx = 1.5f * pixel.x / m.a, my = 1.5f * pixel.y / m.d;
    const Vec2 q0{p0.x + bx + mx, p0.y + by + my}, q1{p1.x - bx - mx, p1.y - by - my};
    if (!(q1.x > q0.x) || !(q1.y > q0.y) || !std::isfinite(q0.x + q0.y + q1.x + q1.y)) continue;
    emitQuad(out, m, q0, q1, {0, 0}, {0, 0}, {1, 1, 1, 1});
  }
}

}  // namespace sf::frontend
