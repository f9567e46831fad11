#pragma once
// The game's own elementary functions, for everything that feeds the
// simulation (physics, tweens, particles, rotations). The C library picks its
// code for sin, exp, pow and the others by CPU (x86-64 with or without FMA,
// arm64, 32-bit ARM), and those differ in the last bit now and then; a replay
// that goes through them drifts apart on another phone. These use only
// + - * / and sqrt in double precision, which IEEE 754 rounds the same way
// everywhere (with no fused multiply-add: SF_FLOAT_FLAGS), so each result is
// the same bit pattern on every CPU we build for.
//
// Accuracy: within a few units in the last place of a double for the double
// forms, so the float forms are correctly rounded nearly always. Special
// values follow the C library (NaN in, NaN out; sin(inf) is NaN; atan2 of
// signed zeros; pow(x, 0) is 1; log(0) is -inf).
// sin, cos and tan reduce their argument exactly up to |x| < 1.6e6 rad;
// beyond that the reduction loses precision, deterministically.
//
// sqrt, fabs, fmod, floor, ceil and trunc are exact in IEEE 754 and need no
// replacement.

namespace sf::stable {

double sin(double x);
double cos(double x);
double tan(double x);
// sin(x) and cos(x) at once, from one reduction of x: the same bits as the
// two calls.
void sincos(double x, double& s, double& c);
double asin(double x);
double acos(double x);
double atan(double x);
double atan2(double y, double x);
double exp(double x);
double exp2(double x);
double log(double x);
double pow(double x, double y);

inline float sin(float x) { return static_cast<float>(sin(static_cast<double>(x))); }
inline float cos(float x) { return static_cast<float>(cos(static_cast<double>(x))); }
inline void sincos(float x, float& s, float& c) {
  double sd = 0.0, cd = 0.0;
  sincos(static_cast<double>(x), sd, cd);
  s = static_cast<float>(sd);
  c = static_cast<float>(cd);
}
inline float tan(float x) { return static_cast<float>(tan(static_cast<double>(x))); }
inline float asin(float x) { return static_cast<float>(asin(static_cast<double>(x))); }
inline float acos(float x) { return static_cast<float>(acos(static_cast<double>(x))); }
inline float atan(float x) { return static_cast<float>(atan(static_cast<double>(x))); }
inline float atan2(float y, float x) {
  return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float exp(float x) { return static_cast<float>(exp(static_cast<double>(x))); }
inline float exp2(float x) { return static_cast<float>(exp2(static_cast<double>(x))); }
inline float log(float x) { return static_cast<float>(log(static_cast<double>(x))); }
inline float pow(float x, float y) { return static_cast<float>(pow(static_cast<double>(x), static_cast<double>(y))); }

}  // namespace sf::stable
