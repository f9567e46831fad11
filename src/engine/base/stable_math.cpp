#include "engine/base/stable_math.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace sf::stable {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kPiO2 = 1.57079632679489655800e+00;
constexpr double kPiO4 = 7.85398163397448278999e-01;
constexpr double kPiO6 = 5.23598775598298815659e-01;
constexpr double kTwoPi = 6.28318530717958623200e+00;
constexpr double kSqrt3 = 1.73205080756887719318e+00;
constexpr double kTanPiO12 = 2.67949192431122695602e-01;  // 2 - sqrt(3)
constexpr double kSqrtHalf = 7.07106781186547572737e-01;

// pi/2 in four parts; the first three have their low bits clear, so k times
// each of them is exact for |k| < 2^20.
constexpr double kPiO2Part1 = 1.57079632673412561417e+00;
constexpr double kPiO2Part2 = 6.07710050630396597660e-11;
constexpr double kPiO2Part3 = 2.02226624871116645580e-21;
constexpr double kPiO2Part4 = 8.47842766036889956997e-32;
constexpr double k2OverPi = 6.36619772367581382433e-01;
// At this limit k is about 1,018,600, still below 2^20 = 1,048,576.
constexpr double kReduceLimit = 1.6e6;

// ln 2 in two parts; k times the first is exact for the exponents of doubles.
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
constexpr double kLn2 = 6.93147180559945286227e-01;

// 1 / n! and 1 / (2n + 1), computed by the compiler once.
constexpr std::array<double, 19> kInverseFactorial = [] {
  std::array<double, 19> t{};
  double f = 1.0;
  t[0] = 1.0;
  for (std::size_t i = 1; i < t.size(); ++i) {
    // 18! is below 2^53, so each factorial is exact and only the division rounds.
    f *= static_cast<double>(i);
    t[i] = 1.0 / f;
  }
  return t;
}();
constexpr std::array<double, 16> kInverseOdd = [] {
  std::array<double, 16> t{};
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = 1.0 / static_cast<double>(2 * i + 1);
  return t;
}();

// sin r for |r| <= pi/4 (a little more is fine): Taylor series to r^17,
// r + r z (-1/3! + z (1/5! - ...)) with z = r^2.
double sinKernel(double r) {
  const double z = r * r;
  double p = 0.0;
  // Horner's scheme from the highest term down: n = 8 adds 1/17!, n = 1 adds -1/3!.
  for (int n = 8; n >= 1; --n) p = ((n & 1) ? -1.0 : 1.0) * kInverseFactorial[2 * n + 1] + z * p;
  // r is added last, so the rounding of the small correction hardly shows in the sum.
  return r + r * (z * p);
}

// cos r for |r| <= pi/4: Taylor series to r^18, 1 + z (-1/2 + z (1/4! - ...)).
double cosKernel(double r) {
  const double z = r * r;
  double p = 0.0;
  // Stops at n = 2, because the -1/2 term is written out below.
  for (int n = 9; n >= 2; --n) p = ((n & 1) ? -1.0 : 1.0) * kInverseFactorial[static_cast<std::size_t>(n) * 2] + z * p;
  return 1.0 + z * (-0.5 + z * p);
}

struct Reduced {
  double r;       // x - k pi/2, |r| <= about pi/4
  unsigned quad;  // k mod 4
};

// Example: x = 5 gives k = 3 and r = 0.2876, so sin 5 = -cos 0.2876 = -0.9589.
Reduced reduce(double x) {
  if (std::fabs(x) > kReduceLimit) x = std::fmod(x, kTwoPi);
  const double k = std::nearbyint(x * k2OverPi);
  // Largest part first: most of x cancels here, and the smaller parts then restore the digits of
  // pi/2 that a single double cannot hold.
  double r = x - k * kPiO2Part1;
  r -= k * kPiO2Part2;
  r -= k * kPiO2Part3;
  r -= k * kPiO2Part4;
  const auto ki = static_cast<std::int64_t>(k);
  // The mask also works for negative k: -1 gives quadrant 3.
  return {r, static_cast<unsigned>(ki & 3)};
}

// atan t for |t| <= tan(pi/12): Taylor series to t^31.
double atanKernel(double t) {
  const double z = t * t;
  double p = 0.0;
  for (int n = 15; n >= 1; --n) {
    // Odd n carry the minus sign: the top term is -1/31, the last one -1/3.
    p = ((n & 1) ? -kInverseOdd[n] : kInverseOdd[n]) + z * p;
  }
  return t + t * (z * p);
}

// e^r for |r| <= ln(2)/2: Taylor series to r^14.
double expKernel(double r) {
  double p = kInverseFactorial[14];
  for (int n = 13; n >= 1; --n) p = kInverseFactorial[n] + r * p;
  return 1.0 + r * p;
}

}  // namespace

double sin(double x) {
  if (!std::isfinite(x)) return x - x;  // NaN for inf, NaN stays NaN
  if (x == 0.0) return x;               // keeps the sign of zero
  const Reduced v = reduce(x);
  // Adding a quarter turn takes sin r to cos r, then to -sin r, then to -cos r.
  switch (v.quad) {
    case 0:
      return sinKernel(v.r);
    case 1:
      return cosKernel(v.r);
    case 2:
      return -sinKernel(v.r);
    default:
      return -cosKernel(v.r);
  }
}

double cos(double x) {
  if (!std::isfinite(x)) return x - x;
  const Reduced v = reduce(x);
  switch (v.quad) {
    case 0:
      return cosKernel(v.r);
    case 1:
      return -sinKernel(v.r);
    case 2:
      return -cosKernel(v.r);
    default:
      return sinKernel(v.r);
  }
}

void sincos(double x, double& s, double& c) {
  if (!std::isfinite(x)) {
    s = c = x - x;
    return;
  }
  const Reduced v = reduce(x);
  const double sk = sinKernel(v.r), ck = cosKernel(v.r);
  switch (v.quad) {
    case 0:
      s = sk;
      c = ck;
      break;
    case 1:
      s = ck;
      c = -sk;
      break;
    case 2:
      s = -sk;
      c = -ck;
      break;
    default:
      s = -ck;
      c = sk;
      break;
  }
  if (x == 0.0) s = x;  // keeps the sign of zero, as sin does
}

double tan(double x) {
  if (!std::isfinite(x)) return x - x;
  if (x == 0.0) return x;
  const Reduced v = reduce(x);
  const double s = sinKernel(v.r);
  const double c = cosKernel(v.r);
  // In quadrant 2 both signs flip and cancel; an odd quadrant turns tan r into -1 / tan r.
  return (v.quad & 1) ? -c / s : s / c;
}

double atan(double x) {
  if (std::isnan(x)) return x;
  double a = std::fabs(x);
  const bool inverted = a > 1.0;
  // atan a = pi/2 - atan(1/a), undone below; infinity becomes 0 and so ends at pi/2.
  if (inverted) a = 1.0 / a;
  double r;
  if (a > kTanPiO12) {
    // Shifts by pi/6 to keep the kernel's argument within 0.268 either way. For x = 2, a is 0.5,
    // the argument -0.06 and r 0.4636, so the result is 1.5708 - 0.4636 = 1.1071.
    r = kPiO6 + atanKernel((a * kSqrt3 - 1.0) / (a + kSqrt3));
  } else {
    r = atanKernel(a);
  }
  if (inverted) r = kPiO2 - r;
  return std::copysign(r, x);
}

double atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (y == 0.0) {
    // atan2(+-0, +0) = +-0, atan2(+-0, x < 0 or -0) = +-pi
    return (x > 0.0 || (x == 0.0 && !std::signbit(x))) ? y : std::copysign(kPi, y);
  }
  if (x == 0.0) return std::copysign(kPiO2, y);
  if (std::isinf(x)) {
    // inf / inf would be NaN; two infinities count as a diagonal.
    if (std::isinf(y)) return std::copysign(x > 0.0 ? kPiO4 : 3.0 * kPiO4, y);
    return std::copysign(x > 0.0 ? 0.0 : kPi, y);
  }
  if (std::isinf(y)) return std::copysign(kPiO2, y);
  // The quotient gives the angle in the first quadrant; a negative x mirrors it about pi/2, and y
  // supplies the sign. For y = 1, x = -1: pi - pi/4 = 3 pi/4.
  const double a = atan(std::fabs(y / x));
  return std::copysign(x > 0.0 ? a : kPi - a, y);
}

double asin(double x) {
  if (std::isnan(x)) return x;
  if (std::fabs(x) > 1.0) return kNaN;
  // The other side of a right triangle with hypotenuse 1. The factored form keeps digits near |x|
  // = 1 that 1 - x * x would lose.
  return atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double acos(double x) {
  if (std::isnan(x)) return x;
  if (std::fabs(x) > 1.0) return kNaN;
  // The same triangle with the sides exchanged, so x = -1 gives atan2(0, -1) = pi.
  return atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

double exp(double x) {
  if (std::isnan(x)) return x;
  if (x > 709.782712893384) return kInf;
  // Below this the result is under half the smallest subnormal and rounds to zero.
  if (x < -745.1332191019412) return 0.0;
  // x = k ln 2 + r: for x = 1, k = 1 and r = 0.3069, so the result is 2 * 1.3591 = 2.7183.
  const double k = std::nearbyint(x * kInvLn2);
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;
  // k can reach 1024, where 2^k alone overflows although the scaled result still fits; hence
  // ldexp.
  return std::ldexp(expKernel(r), static_cast<int>(k));
}

double exp2(double x) {
  if (std::isnan(x)) return x;
  if (x >= 1024.0) return kInf;
  if (x < -1075.0) return 0.0;
  // x - k is exact, and a whole x leaves r = 0, so exp2(3) is exactly 8.
  const double k = std::nearbyint(x);
  return std::ldexp(expKernel((x - k) * kLn2), static_cast<int>(k));
}

double log(double x) {
  if (std::isnan(x)) return x;
  if (x < 0.0) return kNaN;
  if (x == 0.0) return -kInf;
  if (std::isinf(x)) return x;
  int e = 0;
  double m = std::frexp(x, &e);  // m in [0.5, 1)
  // Centres m around 1. For x = 1, frexp gives 0.5 and e = 1, which become 1 and 0, so the log is
  // exactly 0 without cancelling against ln 2.
  if (m < kSqrtHalf) {
    m *= 2.0;
    --e;
  }
  // log m = 2 atanh s, s = (m - 1) / (m + 1), |s| <= 0.172.
  const double f = m - 1.0;
  const double s = f / (2.0 + f);
  const double z = s * s;
  double p = 0.0;
  for (int n = 12; n >= 1; --n) p = kInverseOdd[n] + z * p;
  const double logM = 2.0 * s + 2.0 * s * (z * p);
  const double de = static_cast<double>(e);
  // Small parts are added together before the large one to save their low digits.
  return de * kLn2Hi + (de * kLn2Lo + logM);
}

double pow(double x, double y) {
  if (y == 0.0 || x == 1.0) return 1.0;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const double ax = std::fabs(x);
  if (std::isinf(y)) {
    if (ax == 1.0) return 1.0;
    return (ax < 1.0) == (y < 0.0) ? kInf : 0.0;
  }
  const bool yIsInteger = std::trunc(y) == y;
  const bool yIsOdd = yIsInteger && std::fabs(y) < 9007199254740992.0 && std::fmod(y, 2.0) != 0.0;
  if (x == 0.0) {
    if (y < 0.0) return yIsOdd ? std::copysign(kInf, x) : kInf;
    return yIsOdd ? x : 0.0;
  }
  if (std::isinf(x)) {
    const double magnitude = y < 0.0 ? 0.0 : kInf;
    return (x < 0.0 && yIsOdd) ? -magnitude : magnitude;
  }
  if (x < 0.0 && !yIsInteger) return kNaN;
  // The same powers come back step after step (a body's drag over the
  // fixed step): the last few answers are kept, by their arguments' bits.
  struct Kept {
    std::uint64_t x = 0, y = 0;
    double r = 0.0;
    bool used = false;
  };
  thread_local std::array<Kept, 64> kept;
  const auto bx = std::bit_cast<std::uint64_t>(ax), by = std::bit_cast<std::uint64_t>(y);
  Kept& k = kept[static_cast<std::size_t>(((bx ^ (by * 0xc2b2ae3d27d4eb4fULL)) * 0x9e3779b97f4a7c15ULL) >> 58)];
  if (!k.used || k.x != bx || k.y != by) k = {bx, by, exp(y * log(ax)), true};
  const double r = k.r;
  return (x < 0.0 && yIsOdd) ? -r : r;
}

}  // namespace sf::stable
