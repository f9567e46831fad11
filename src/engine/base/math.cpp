/*
 * Builds rotations and 4x4 matrices and takes rotations apart into Euler angles again. Angles
 * arrive in degrees and go through the stable functions, so poses come out alike on every CPU.
 * Quaternions from axisAngle, fromEuler or slerp can feed Mat4::trs, which expects unit length and
 * does not normalise. Matrix elements sit at column * 4 + row throughout. Nothing is kept between
 * calls.
 */
#include "engine/base/math.h"
#include "engine/base/stable_math.h"

namespace sf {

Quat Quat::axisAngle(const Vec3& axis, float degrees) {
  Vec3 n = axis.normalized();
  // A quaternion stores the sine and cosine of half the turn: 90 degrees about Y gives (0, 0.7071,
  // 0, 0.7071).
  float h = degrees * kDeg2Rad * 0.5f;
  float s = 0.0f, c = 1.0f;
  stable::sincos(h, s, c);
  return {n.x * s, n.y * s, n.z * s, c};
}

Quat Quat::fromEuler(const Vec3& d) {
  // q = qy * qx * qz: Z is applied first, then X, then Y. Written out so that a
  // rotation costs three sine/cosine pairs and no normalisation.
  const float hx = d.x * kDeg2Rad * 0.5f, hy = d.y * kDeg2Rad * 0.5f, hz = d.z * kDeg2Rad * 0.5f;
  float sx = 0.0f, cx = 1.0f, sy = 0.0f, cy = 1.0f, sz = 0.0f, cz = 1.0f;
  stable::sincos(hx, sx, cx);
  stable::sincos(hy, sy, cy);
  stable::sincos(hz, sz, cz);
  const float ax = cy * sx, ay = cx * sy, az = -sy * sx, aw = cy * cx;  // qy * qx
  // Multiplies by qz = (0, 0, sz, cz) on the right, leaving out the terms its zeros cancel.
  return {ax * cz + ay * sz, ay * cz - ax * sz, aw * sz + az * cz, aw * cz - az * sz};
}

Vec3 Quat::euler() const {
  // Inverse of fromEuler for the Y * X * Z order.
  Quat q = normalized();
  float sinX = 2.0f * (q.w * q.x - q.y * q.z);
  Vec3 e;
  // Also catches a sinX that rounding pushed past 1, where asin would give NaN. asin(0.99999) is
  // about 89.74 degrees, so steeper pitches snap to 90.
  if (sinX >= 0.99999f || sinX <= -0.99999f) {
    // Gimbal lock: put the whole remaining turn into Y.
    e.x = std::copysign(90.0f, sinX);
    e.y = stable::atan2(2.0f * (q.w * q.y - q.x * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * kRad2Deg;
    e.z = 0.0f;
  } else {
    e.x = stable::asin(sinX) * kRad2Deg;
    e.y = stable::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * kRad2Deg;
    e.z = stable::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * kRad2Deg;
  }
  return {wrap360(e.x), wrap360(e.y), wrap360(e.z)};
}

float dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat slerp(Quat a, Quat b, float t) {
  float d = dot(a, b);
  // A negative dot means the blend would take the long way round; flipping b keeps its rotation
  // and shortens the path.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Near d = 1 the division by sin(theta) loses precision, and a d rounded above 1 would make acos
  // return NaN.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.normalized();
  }
  float theta = stable::acos(d);
  float s = stable::sin(theta);
  float wa = stable::sin((1.0f - t) * theta) / s;
  float wb = stable::sin(t * theta) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Mat4 Mat4::trs(const Vec3& t, const Quat& r, const Vec3& s) {
  Mat4 o;
  float xx = r.x * r.x, yy = r.y * r.y, zz = r.z * r.z;
  float xy = r.x * r.y, xz = r.x * r.z, yz = r.y * r.z;
  float wx = r.w * r.x, wy = r.w * r.y, wz = r.w * r.z;
  // Each scale factor multiplies a whole column, which is what makes scaling happen before the
  // turn.
  o.m[0] = (1 - 2 * (yy + zz)) * s.x;
  o.m[1] = (2 * (xy + wz)) * s.x;
  o.m[2] = (2 * (xz - wy)) * s.x;
  o.m[3] = 0;
  o.m[4] = (2 * (xy - wz)) * s.y;
  o.m[5] = (1 - 2 * (xx + zz)) * s.y;
  o.m[6] = (2 * (yz + wx)) * s.y;
  o.m[7] = 0;
  o.m[8] = (2 * (xz + wy)) * s.z;
  o.m[9] = (2 * (yz - wx)) * s.z;
  o.m[10] = (1 - 2 * (xx + yy)) * s.z;
  o.m[11] = 0;
  o.m[12] = t.x;
  o.m[13] = t.y;
  o.m[14] = t.z;
  o.m[15] = 1;
  return o;
}

Mat4 Mat4::perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
  Mat4 o;
  float f = 1.0f / stable::tan(fovYDegrees * kDeg2Rad * 0.5f);
  // A new Mat4 is the identity; m[15] must become 0 so that w is exactly -z.
  for (float& v : o.m) v = 0;
  o.m[0] = f / aspect;
  o.m[5] = f;
  // Maps z = -zNear to -1 and z = -zFar to 1 after the division by w. With 1 and 3, m[10] = -2 and
  // m[14] = -3: z = -3 gives 3 / 3 = 1.
  o.m[10] = (zFar + zNear) / (zNear - zFar);
  o.m[11] = -1;
  o.m[14] = 2 * zFar * zNear / (zNear - zFar);
  return o;
}

Mat4 Mat4::ortho(float l, float r, float b, float t, float n, float f) {
  Mat4 o;
  // Elements not set here stay those of the identity, so w remains 1. With l = 0 and r = 4, x = 4
  // gives 0.5 * 4 - 1 = 1.
  o.m[0] = 2 / (r - l);
  o.m[5] = 2 / (t - b);
  o.m[10] = -2 / (f - n);
  o.m[12] = -(r + l) / (r - l);
  o.m[13] = -(t + b) / (t - b);
  o.m[14] = -(f + n) / (f - n);
  return o;
}

Mat4 Mat4::lookAt(const Vec3& eye, const Vec3& center, const Vec3& up) {
  Vec3 f = (center - eye).normalized();
  Vec3 s = cross(f, up).normalized();
  Vec3 u = cross(s, f);
  Mat4 o;
  o.m[0] = s.x;
  o.m[4] = s.y;
  o.m[8] = s.z;
  o.m[1] = u.x;
  o.m[5] = u.y;
  o.m[9] = u.z;
  // The view looks down its own -Z, so the third row is -f, and its translation below is +dot(f,
  // eye).
  o.m[2] = -f.x;
  o.m[6] = -f.y;
  o.m[10] = -f.z;
  o.m[12] = -dot(s, eye);
  o.m[13] = -dot(u, eye);
  o.m[14] = dot(f, eye);
  return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
      // Written to r, not in place, because later sums still read the operands.
      r.m[c * 4 + row] = s;
    }
  return r;
}

Vec3 Mat4::transformPoint(const Vec3& p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Mat4 Mat4::inverseRigid() const {
  Mat4 r;
  // Transpose the rotation part, then rotate the negated translation.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[j * 4 + i] = m[i * 4 + j];
  Vec3 t{m[12], m[13], m[14]};
  // Uses the transposed rotation already in r, so the loop must come first. A scaled matrix would
  // not be inverted by this.
  r.m[12] = -(r.m[0] * t.x + r.m[4] * t.y + r.m[8] * t.z);
  r.m[13] = -(r.m[1] * t.x + r.m[5] * t.y + r.m[9] * t.z);
  r.m[14] = -(r.m[2] * t.x + r.m[6] * t.y + r.m[10] * t.z);
  return r;
}

float wrap360(float degrees) {
  float r = std::fmod(degrees, 360.0f);
  if (r < 0.0f) r += 360.0f;
  // A tiny negative remainder plus 360 can round to exactly 360, which must become 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

float wrap180(float degrees) {
  float r = wrap360(degrees);
  // 270 becomes -90, while 180 stays 180 and -180 arrives here as 180.
  if (r > 180.0f) r -= 360.0f;
  return r;
}

}  // namespace sf
