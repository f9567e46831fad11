#include "engine/frontend/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/base/stable_math.h"

namespace sf::frontend {

Affine2 Affine2::operator*(const Affine2& o) const {
  Affine2 r;
  r.a = a * o.a + c * o.b;
  r.b = b * o.a + d * o.b;
  r.c = a * o.c + c * o.d;
  r.d = b * o.c + d * o.d;
  r.tx = a * o.tx + c * o.ty + tx;
  r.ty = b * o.tx + d * o.ty + ty;
  return r;
}

bool Affine2::inverse(Affine2& out) const {
  float det = a * d - b * c;
  if (!(std::fabs(det) > 1e-12f)) return false;
  float inv = 1.0f / det;
  out.a = d * inv;
  out.b = -b * inv;
  out.c = -c * inv;
  out.d = a * inv;
  out.tx = -(out.a * tx + out.c * ty);
  out.ty = -(out.b * tx + out.d * ty);
  return true;
}

float Affine2::meanScale() const { return std::sqrt(std::fabs(a * d - b * c)); }

namespace {

Affine2 localTransform(const GameObject& g, Vec2 translation) {
  Quat q = g.localRotation();
  Vec3 xAxis = q.rotate({1, 0, 0});
  float angle = stable::atan2(xAxis.y, xAxis.x);
  Vec3 s = g.localScale();
  float cs = stable::cos(angle), sn = stable::sin(angle);
  Affine2 m;
  m.a = cs * s.x;
  m.b = sn * s.x;
  m.c = -sn * s.y;
  m.d = cs * s.y;
  m.tx = translation.x;
  m.ty = translation.y;
  return m;
}

void layoutChildren(GameObject& parent, const UiNode& parentNode, CanvasLayout& out, bool shown = true) {
  for (GameObject* child : parent.children()) {
    if (child->isTemplate()) continue;
    // Hidden objects are laid out too, without being drawn, so that an object
    // switched on (a coin of a burst) already has its anchor point.
    const bool childShown = shown && child->activeSelf();
    UiNode node;
    node.object = child;
    Vec3 lp = child->localPosition();
    if (const UiRect* r = child->getComponent<UiRect>()) {
      Vec2 pmin = parentNode.rectMin, psize = parentNode.rectSize;
      Vec2 boxMin{pmin.x + r->anchorMin.x * psize.x, pmin.y + r->anchorMin.y * psize.y};
      Vec2 boxMax{pmin.x + r->anchorMax.x * psize.x, pmin.y + r->anchorMax.y * psize.y};
      Vec2 size{boxMax.x - boxMin.x + r->size.x, boxMax.y - boxMin.y + r->size.y};
      Vec2 ref{boxMin.x + r->pivot.x * (boxMax.x - boxMin.x), boxMin.y + r->pivot.y * (boxMax.y - boxMin.y)};
      node.toCanvas = parentNode.toCanvas * localTransform(*child, {ref.x + lp.x, ref.y + lp.y});
      // The anchor point becomes part of the object's world position.
      child->setLayoutOffset({ref.x, ref.y, 0});
      node.rectSize = size;
      node.rectMin = {-r->pivot.x * size.x, -r->pivot.y * size.y};
    } else {
      node.toCanvas = parentNode.toCanvas * localTransform(*child, {lp.x, lp.y});
      child->setLayoutOffset({});
      node.rectMin = parentNode.rectMin;
      node.rectSize = parentNode.rectSize;
    }
    if (childShown) out.nodes.push_back(node);
    UiNode copy = node;  // the vector may grow below
    layoutChildren(*child, copy, out, childShown);
  }
}

bool inCanvasTree(const GameObject& g) {
  for (const GameObject* p = g.parent(); p; p = p->parent())
    if (p->getComponent<Canvas>()) return true;
  return false;
}

}  // namespace

UiLayout layoutUi(const Scene& scene, int screenWidth, int screenHeight) {
  UiLayout layout;
  layout.screenWidth = screenWidth;
  layout.screenHeight = screenHeight;
  for (Canvas* canvas : scene.findComponents<Canvas>(false)) {
    GameObject& root = canvas->gameObject();
    if (!canvas->enabled() || !root.activeInHierarchy() || inCanvasTree(root)) continue;
    CanvasLayout cl;
    cl.canvas = canvas;
    UiNode rootNode;
    rootNode.object = &root;
    if (canvas->renderMode == Canvas::RenderMode::World) {
      // A world canvas is its reference size, centred on its object; one
      // canvas unit is one world unit before the object's own scale.
      cl.size = canvas->referenceSize;
      rootNode.rectMin = {-cl.size.x / 2, -cl.size.y / 2};
      rootNode.rectSize = cl.size;
    } else {
      // The reference size fits the screen whole: on a screen of another
      // shape the canvas grows along one side and never gets smaller than
      // the reference along either, so nothing laid out for it overlaps.
      const Vec2 ref = canvas->referenceSize;
      const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
      cl.pixelsPerUnit = ref.x > 0 && ref.y > 0 && w > 0 && h > 0 ? std::min(w / ref.x, h / ref.y) : 1.0f;
      cl.size = {static_cast<float>(screenWidth) / cl.pixelsPerUnit,
                 static_cast<float>(screenHeight) / cl.pixelsPerUnit};
      rootNode.rectMin = {0, 0};
      rootNode.rectSize = cl.size;
      // The canvas object's own local scale and turn act about the screen's
      // centre, so that a panel which is a canvas can pop in and shrink away;
      // its position is not used.
      Vec2 mid{cl.size.x / 2, cl.size.y / 2};
      Affine2 back;
      back.tx = -mid.x;
      back.ty = -mid.y;
      rootNode.toCanvas = localTransform(root, mid) * back;
    }
    cl.nodes.push_back(rootNode);
    layoutChildren(root, rootNode, cl);
    (canvas->renderMode == Canvas::RenderMode::World ? layout.worldCanvases : layout.canvases).push_back(std::move(cl));
  }
  std::stable_sort(layout.canvases.begin(), layout.canvases.end(), [](const CanvasLayout& x, const CanvasLayout& y) {
    return x.canvas->sortingOrder < y.canvas->sortingOrder;
  });
  return layout;
}

Vec2 screenToCanvas(const CanvasLayout& canvas, int screenHeight, Vec2 pixel) {
  return {pixel.x / canvas.pixelsPerUnit, (static_cast<float>(screenHeight) - pixel.y) / canvas.pixelsPerUnit};
}

Button* hitTestButton(const UiLayout& layout, Vec2 pixel) {
  for (auto c = layout.canvases.rbegin(); c != layout.canvases.rend(); ++c) {
    Vec2 u = screenToCanvas(*c, layout.screenHeight, pixel);
    for (auto n = c->nodes.rbegin(); n != c->nodes.rend(); ++n) {
      GameObject& g = *n->object;
      if (n == std::prev(c->nodes.rend())) break;  // the canvas itself takes no clicks
      auto* button = g.getComponent<Button>();
      auto* image = g.getComponent<Image>();
      // An image that draws nothing (clear, or filled to nothing) lets clicks through.
      bool target = (button && button->enabled()) ||
                    (image && image->enabled() && image->color.a > 0.0f && image->fillAmount > 0.0f);
      if (!target) continue;
      Affine2 inv;
      if (!n->toCanvas.inverse(inv)) continue;
      Vec2 p = inv.apply(u);
      if (p.x < n->rectMin.x || p.y < n->rectMin.y || p.x > n->rectMin.x + n->rectSize.x ||
          p.y > n->rectMin.y + n->rectSize.y)
        continue;
      for (GameObject* o = &g; o; o = o->parent()) {
        if (auto* b = o->getComponent<Button>(); b && b->enabled()) return b;
        if (o == &c->canvas->gameObject()) break;
      }
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace sf::frontend
