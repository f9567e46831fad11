#pragma once
// UI widgets as data. Drawing is the front end's; the game reads and writes
// these fields. UI objects are laid out by UiRect: the position of an object
// under a canvas is its transform's local position (x, y) from the anchor
// point in its parent's rectangle, in canvas units (the canvas' reference
// size, scaled to the screen by the shorter side's ratio).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace sf {

class Canvas final : public Component {
 public:
  enum class RenderMode { Overlay, Camera, World };
  // Set from renderModeName at creation: the scene file names the mode.
  RenderMode renderMode = RenderMode::Overlay;
  std::string renderModeName = "overlay";  // "overlay" | "camera" | "world"
  // The size the layout is made for, in canvas units; the screen scales it
  // by the ratio of its shorter side to the reference's.
  Vec2 referenceSize{1080, 1920};
  // Canvases are drawn from the lowest order up (ties: scene order).
  std::int32_t sortingOrder = 0;

  void fields(FieldVisitor& v) override;
  void onCreate() override;
};

// The rectangle of a UI object in its parent's: anchors and pivot are
// fractions of the parent's rectangle and of this one (0 left/bottom, 1
// right/top); where the two anchors differ the rectangle stretches between
// them and `size` is added to that span.
class UiRect final : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};  // the point of the rectangle that sits at the position
  Vec2 size{100, 100};     // canvas units
  void fields(FieldVisitor& v) override;
};

class Text final : public Component {
 public:
  // May hold colour markup <color=#RRGGBB[AA]>...</color>, kept as written.
  std::string text;
  Color color{1, 1, 1, 1};
  float fontSize = 48;               // the font's size (its em) in canvas units
  std::string alignment = "center";  // "left" | "center" | "right"
  // A ring of `outlineColor` round every letter, `outlineWidth` label units
  // thick (0: none); it keeps a label readable over any background.
  Color outlineColor{0, 0, 0, 1};
  float outlineWidth = 0;
  // A copy of the letters (with their outline) drawn behind them, moved by
  // `shadowOffset` label units (x right, y up); none while its alpha is 0.
  Color shadowColor{0, 0, 0, 0};
  Vec2 shadowOffset{0, 0};
  void fields(FieldVisitor& v) override;
  void dumpState(nlohmann::json& out) const override;
};

class Image final : public Component {
 public:
  std::string sprite;       // a picture's name (pictures(), engine/core/content.h)
  Color color{1, 1, 1, 1};  // multiplies the picture's colours
  // The share of the picture drawn, 0 (none) to 1 (all; outside that range
  // it is held to it), by `fillMethod`: "radial" sweeps clockwise from the top.
  float fillAmount = 1.0f;
  std::string fillMethod = "horizontal";  // "horizontal" | "vertical" | "radial"
  void fields(FieldVisitor& v) override;
  void dumpState(nlohmann::json& out) const override;
};

// A bar filled by the share of the way value stands from minValue to
// maxValue; outside the span it shows empty or full.
class Slider final : public Component {
 public:
  float value = 0.0f;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  void fields(FieldVisitor& v) override;
  void dumpState(nlohmann::json& out) const override;
};

class Button final : public Component {
 public:
  bool interactable = true;
  // Scene-bound calls: "target" objects' components by "method" name. Each
  // entry is "@id.Method" or "Path/To/Object.Method"; resolved at load.
  std::vector<std::string> onClick;

  using Token = std::uint64_t;
  // A listener added by code. With an owner, the listener is dropped as soon
  // as the owner is gone, so a destroyed object is never called.
  Token addListener(std::function<void()> fn, const Object* owner = nullptr);
  // An unknown or removed token is ignored.
  void removeListener(Token token);
  void removeAllListeners();
  std::size_t listenerCount() const { return listeners_.size(); }

  // A click: runs the bound calls then the listeners, only if interactable
  // and active in the hierarchy. Returns whether it ran.
  bool click();

  void fields(FieldVisitor& v) override;
  void dumpState(nlohmann::json& out) const override;

 private:
  struct Listener {
    Token token;
    std::function<void()> fn;
    ObjectId owner;
    bool hasOwner;
  };
  std::vector<Listener> listeners_;
  Token next_ = 1;
};

// A lit mesh of a simple shape: "box", "sphere", "capsule", "cylinder",
// "plane", "quad", "cone". Size comes from the object's scale.
class MeshRenderer final : public Component {
 public:
  // A simple shape's name, or a model's "file.glb#Node" (engine/models).
  PoolString mesh = "box";
  // The scene's material it is drawn with (nullptr: plain lit colour).
  Ref<Material> sharedMaterial;
  Color color{1, 1, 1, 1};  // multiplies the material's colour
  bool castShadow = true;   // a blob shadow below it (meshes at most 8 m across)
  // Drawn with an outline and a rim of light that stand out from whatever is
  // behind the mesh (the flung pair).
  bool outline = false;
  // The renderer's own material: a copy of the shared one made on first use
  // and owned by the scene; changes to it leave the shared one alone.
  Material* material();
  bool hasOwnMaterial() const { return static_cast<bool>(ownMaterial_); }
  void fields(FieldVisitor& v) override;

 private:
  Ref<Material> ownMaterial_;
};

// A flat camera-facing picture in the world.
class SpriteRenderer final : public Component {
 public:
  std::string sprite;  // a picture's name (pictures(), engine/core/content.h)
  Color color{1, 1, 1, 1};
  Vec2 size{1, 1};  // metres, before the object's scale
  void fields(FieldVisitor& v) override;
  void dumpState(nlohmann::json& out) const override;
};

// The scene's main camera: what is drawn. The live virtual camera moves it.
class Camera final : public Component {
 public:
  float fieldOfView = 60.0f;              // degrees, vertical
  float nearClip = 0.3f;                  // metres
  float farClip = 1000.0f;                // metres
  Color background{0.5f, 0.7f, 0.9f, 1};  // where no sky and no mesh is drawn
  void fields(FieldVisitor& v) override;
  void dumpState(nlohmann::json& out) const override;
  // The first enabled camera on an active object tagged "MainCamera" of the
  // current engine's scene, or nullptr; the search is kept until the
  // scene's structure changes.
  static Camera* main();
};

// Registers the widget and renderer types above with ComponentTypes.
void registerCoreComponents();

}  // namespace sf
