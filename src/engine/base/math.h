#pragma once
// Small vector, quaternion and colour types in single precision. World units
// are metres; the run goes along +X, +Y is up. Euler angles are in degrees and
// are applied in the order Z, then X, then Y (roll, pitch, yaw), each reported
// in [0, 360).

#include <cmath>

namespace sf {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0.0f, y = 0.0f;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float px, float py, float pz) : x(px), y(py), z(pz) {}

  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3 operator*(const Vec3& o) const { return {x * o.x, y * o.y, z * o.z}; }
  Vec3& operator+=(const Vec3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(const Vec3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  friend bool operator==(const Vec3&, const Vec3&) = default;

  float length() const { return std::sqrt(x * x + y * y + z * z); }
  // Of length 1; the zero vector for the zero vector.
  Vec3 normalized() const {
    float l = length();
    return l > 0.0f ? *this / l : Vec3{};
  }
};

constexpr float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// a at t = 0, b at t = 1; t is not clamped.
constexpr Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// Linear components from 0 to 1 (a: opacity); values are not clamped here.
struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  friend bool operator==(const Color&, const Color&) = default;
};

// A rotation as a unit quaternion (w the scalar part); q and -q are the
// same rotation.
struct Quat {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
  friend bool operator==(const Quat&, const Quat&) = default;

  static Quat identity() { return {}; }
  // `degrees` about `axis` (any length but zero; made unit here), turning
  // counter-clockwise as seen from the axis' tip.
  static Quat axisAngle(const Vec3& axis, float degrees);
  // Rotation from Euler angles in degrees: Z first, then X, then Y.
  static Quat fromEuler(const Vec3& degrees);
  // Euler angles in degrees, each in [0, 360).
  Vec3 euler() const;

  // `*this * o` turns by o first, then by *this; rotate(v) turns v.
  // In the header: called for every pose of every frame. Floating-point
  // contraction is off everywhere (SF_FLOAT_FLAGS), so inlined they round
  // exactly as a call would.
  Quat operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vec3 rotate(const Vec3& v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }
  Quat conjugate() const { return {-x, -y, -z, w}; }
  // Of length 1; the identity for the zero quaternion.
  Quat normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l <= 0.0f) return {};
    return {x / l, y / l, z / l, w / l};
  }
};

float dot(const Quat& a, const Quat& b);
// Spherical interpolation along the shorter way: a at t = 0, b at t = 1 (t is
// not clamped); nearly equal rotations are blended linearly and normalised.
Quat slerp(Quat a, Quat b, float t);

// Column-major 4x4 matrix, as OpenGL expects.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 identity() { return {}; }
  // Scales by s, then turns by r, then moves by t.
  static Mat4 trs(const Vec3& t, const Quat& r, const Vec3& s);
  // OpenGL's projections: the field of view vertical in degrees, aspect
  // width over height, clip distances in metres (0 < zNear < zFar).
  static Mat4 perspective(float fovYDegrees, float aspect, float zNear, float zFar);
  static Mat4 ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // A view from `eye` towards `center` with `up` above (not along the view).
  static Mat4 lookAt(const Vec3& eye, const Vec3& center, const Vec3& up);
  // `*this * o` applies o first.
  Mat4 operator*(const Mat4& o) const;
  // The point moved by the matrix (w taken as 1, no division).
  Vec3 transformPoint(const Vec3& p) const;
  Mat4 inverseRigid() const;  // inverse of a rotation + translation matrix
};

// Wraps an angle in degrees into [0, 360).
float wrap360(float degrees);
// Wraps an angle difference in degrees into (-180, 180].
float wrap180(float degrees);

}  // namespace sf
