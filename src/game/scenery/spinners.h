#pragma once
// The scenery's spinners: each turns its object about one of its own axes by
// a fixed angle every frame, so the turning rate follows the frame rate.
// StarRotate turns a star about its up axis (Y), WindmillRotate a windmill's
// rotor about its forward axis (Z).

#include <cstdint>

#include "engine/core/scene.h"

namespace sf::game {

class Spinner : public Component {
 public:
  float rotateSpeed = 0.0f;  // degrees per frame

  void fields(FieldVisitor& v) override;
  void onFrame() override;

 protected:
  // `axis`: the Euler angle (of the object's own axes) the spin turns.
  explicit Spinner(float Vec3::*axis) : axis_(axis) {}

 private:
  float Vec3::*axis_;
  // The turn of one frame, worked out once for the speed it was made for
  // (the speed may be set at any time); turnFor_ holds that speed's bits.
  bool haveTurn_ = false;
  std::uint32_t turnFor_ = 0;
  Quat turn_{};
};

class StarRotate final : public Spinner {
 public:
  StarRotate() : Spinner(&Vec3::y) {}
};

class WindmillRotate final : public Spinner {
 public:
  WindmillRotate() : Spinner(&Vec3::z) {}
};

}  // namespace sf::game
