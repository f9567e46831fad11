#include "engine/base/stable_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace sf::stable {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr double kPi = std::numbers::pi;

struct Unary {
  const char* name;
  double (*ours)(double);
  double (*reference)(double);
  float (*oursFloat)(float);
  double from, to;  // the sweep
};

const Unary kUnary[] = {
    {"sin", sf::stable::sin, ::sin, sf::stable::sin, -100.0, 100.0},
    {"cos", sf::stable::cos, ::cos, sf::stable::cos, -100.0, 100.0},
    {"tan", sf::stable::tan, ::tan, sf::stable::tan, -10.0, 10.0},
    {"asin", sf::stable::asin, ::asin, sf::stable::asin, -1.0, 1.0},
    {"acos", sf::stable::acos, ::acos, sf::stable::acos, -1.0, 1.0},
    {"atan", sf::stable::atan, ::atan, sf::stable::atan, -50.0, 50.0},
    {"exp", sf::stable::exp, ::exp, sf::stable::exp, -80.0, 80.0},
    {"exp2", sf::stable::exp2, ::exp2, sf::stable::exp2, -120.0, 120.0},
    {"log", sf::stable::log, ::log, sf::stable::log, 1e-6, 1e6},
};

// Distance in units in the last place of the double nearer zero.
double ulpsApart(double a, double b) {
  if (a == b) return 0.0;
  const double scale = std::max(std::fabs(b), std::numeric_limits<double>::min());
  return std::fabs(a - b) / (scale * std::numeric_limits<double>::epsilon());
}

// The C library is accurate to within one unit in the last place; ours
// agrees with it to a few, everywhere in each sweep, including the points
// next to multiples of pi/2 where the argument reduction matters.
TEST(StableMath, AgreesWithTheCLibraryToAFewUnitsInTheLastPlace) {
  for (const Unary& f : kUnary) {
    double worst = 0.0, at = 0.0;
    constexpr int kSteps = 200000;
    for (int i = 0; i <= kSteps; ++i) {
      const double x = f.from + (f.to - f.from) * i / kSteps;
      const double reference = f.reference(x);
      // Near a zero of the function, compare against the size of the terms.
      const double tolerance = std::fabs(reference) < 1e-3 ? 1e-18 : 0.0;
      const double d = std::fabs(f.ours(x) - reference) <= tolerance ? 0.0 : ulpsApart(f.ours(x), reference);
      if (d > worst) worst = d, at = x;
    }
    EXPECT_LE(worst, 4.0) << f.name << " at " << at;
  }
  double worst = 0.0;
  for (int i = -2000; i <= 2000; ++i) {
    for (double y : {-7.5, -2.0, -0.5, 0.25, 1.0 / 3.0, 3.0, 12.5}) {
      const double x = std::exp(i / 250.0);
      worst = std::max(worst, ulpsApart(pow(x, y), std::pow(x, y)));
    }
  }
  EXPECT_LE(worst, 64.0) << "pow";  // exp(y log x): the error of log grows with |y log x|
  // Powers asked for again (kept answers) are the same bits as the first
  // time, whatever was asked in between: a body's drag, step after step.
  std::vector<double> first;
  for (int i = 0; i < 300; ++i) first.push_back(pow(0.5 + i / 1000.0, i % 2 ? 0.02 : 1.0 / 60.0));
  for (int i = 299; i >= 0; --i)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(pow(0.5 + i / 1000.0, i % 2 ? 0.02 : 1.0 / 60.0)),
              std::bit_cast<std::uint64_t>(first[static_cast<std::size_t>(i)]))
        << i;
  for (int i = -200; i <= 200; ++i) {
    for (int j = -200; j <= 200; j += 7) {
      const double y = i / 10.0, x = j / 10.0;
      EXPECT_LE(ulpsApart(atan2(y, x), std::atan2(y, x)), 4.0) << "atan2(" << y << ", " << x << ")";
    }
  }
}

// The float forms round the double result once: they match the C library's
// float functions to one unit in the last place of a float.
TEST(StableMath, FloatFormsAreWithinOneFloatUnitOfTheCLibrary) {
  const std::function<float(float)> reference[] = {
      [](float x) { return std::sin(x); },  [](float x) { return std::cos(x); },  [](float x) { return std::tan(x); },
      [](float x) { return std::asin(x); }, [](float x) { return std::acos(x); }, [](float x) { return std::atan(x); },
      [](float x) { return std::exp(x); },  [](float x) { return std::exp2(x); }, [](float x) { return std::log(x); }};
  for (std::size_t k = 0; k < std::size(kUnary); ++k) {
    const Unary& f = kUnary[k];
    for (int i = 0; i <= 20000; ++i) {
      const float x = static_cast<float>(f.from + (f.to - f.from) * i / 20000.0);
      const float ours = f.oursFloat(x), theirs = reference[k](x);
      if (ours == theirs) continue;
      EXPECT_TRUE(ours == std::nextafter(theirs, kInfF) || ours == std::nextafter(theirs, -kInfF))
          << f.name << "(" << x << "): " << ours << " against " << theirs;
    }
  }
}

TEST(StableMath, SpecialValuesAreThoseOfTheCLibrary) {
  struct Case {
    std::string what;
    double got, expected;
  };
  const double z = 0.0;
  const Case cases[] = {
      {"sin(-0)", sin(-z), -0.0},
      {"sin(inf)", sin(kInf), kNaN},
      {"cos(-inf)", cos(-kInf), kNaN},
      {"cos(0)", cos(z), 1.0},
      {"tan(-0)", tan(-z), -0.0},
      {"sin(NaN)", sin(kNaN), kNaN},
      {"asin(1)", asin(1.0), kPi / 2},
      {"asin(-0)", asin(-z), -0.0},
      {"asin(1.5)", asin(1.5), kNaN},
      {"acos(1)", acos(1.0), 0.0},
      {"acos(-1)", acos(-1.0), kPi},
      {"acos(-2)", acos(-2.0), kNaN},
      {"atan(inf)", atan(kInf), kPi / 2},
      {"atan(-0)", atan(-z), -0.0},
      {"atan(-inf)", atan(-kInf), -kPi / 2},
      {"atan2(0, 0)", atan2(z, z), 0.0},
      {"atan2(-0, 0)", atan2(-z, z), -0.0},
      {"atan2(0, -0)", atan2(z, -z), kPi},
      {"atan2(-0, -1)", atan2(-z, -1.0), -kPi},
      {"atan2(1, 0)", atan2(1.0, z), kPi / 2},
      {"atan2(-1, -0)", atan2(-1.0, -z), -kPi / 2},
      {"atan2(inf, inf)", atan2(kInf, kInf), kPi / 4},
      {"atan2(-inf, -inf)", atan2(-kInf, -kInf), -3 * kPi / 4},
      {"atan2(1, -inf)", atan2(1.0, -kInf), kPi},
      {"atan2(-1, inf)", atan2(-1.0, kInf), -0.0},
      {"atan2(NaN, 1)", atan2(kNaN, 1.0), kNaN},
      {"exp(0)", exp(z), 1.0},
      {"exp(-inf)", exp(-kInf), 0.0},
      {"exp(inf)", exp(kInf), kInf},
      {"exp(710)", exp(710.0), kInf},
      {"exp(-746)", exp(-746.0), 0.0},
      {"exp(NaN)", exp(kNaN), kNaN},
      {"exp2(10)", exp2(10.0), 1024.0},
      {"exp2(-1074)", exp2(-1074.0), std::numeric_limits<double>::denorm_min()},
      {"exp2(1024)", exp2(1024.0), kInf},
      {"log(1)", log(1.0), 0.0},
      {"log(0)", log(z), -kInf},
      {"log(-0)", log(-z), -kInf},
      {"log(-1)", log(-1.0), kNaN},
      {"log(inf)", log(kInf), kInf},
      {"log(denorm_min)", log(std::numeric_limits<double>::denorm_min()),
       std::log(std::numeric_limits<double>::denorm_min())},
      {"pow(NaN, 0)", pow(kNaN, z), 1.0},
      {"pow(1, NaN)", pow(1.0, kNaN), 1.0},
      {"pow(2, NaN)", pow(2.0, kNaN), kNaN},
      {"pow(-1, inf)", pow(-1.0, kInf), 1.0},
      {"pow(0.5, inf)", pow(0.5, kInf), 0.0},
      {"pow(0.5, -inf)", pow(0.5, -kInf), kInf},
      {"pow(2, -inf)", pow(2.0, -kInf), 0.0},
      {"pow(-0, -3)", pow(-z, -3.0), -kInf},
      {"pow(-0, -2)", pow(-z, -2.0), kInf},
      {"pow(-0, 3)", pow(-z, 3.0), -0.0},
      {"pow(-0, 0.5)", pow(-z, 0.5), 0.0},
      {"pow(-inf, 3)", pow(-kInf, 3.0), -kInf},
      {"pow(-inf, -3)", pow(-kInf, -3.0), -0.0},
      {"pow(-inf, 2)", pow(-kInf, 2.0), kInf},
      {"pow(inf, -1)", pow(kInf, -1.0), 0.0},
      {"pow(-8, 1/3)", pow(-8.0, 1.0 / 3.0), kNaN},
      {"pow(-2, 3)", pow(-2.0, 3.0), -8.0},
      {"pow(-2, 2)", pow(-2.0, 2.0), 4.0},
      {"pow(10, 400)", pow(10.0, 400.0), kInf},
      {"pow(10, -400)", pow(10.0, -400.0), 0.0},
  };
  for (const Case& c : cases) {
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(c.got)) << c.what << " = " << c.got;
    } else {
      // Exact, sign of zero included; the finite ones to a few units.
      EXPECT_EQ(std::signbit(c.got), std::signbit(c.expected)) << c.what;
      if (std::isinf(c.expected) || c.expected == 0.0) {
        EXPECT_EQ(c.got, c.expected) << c.what;
      } else {
        EXPECT_LE(ulpsApart(c.got, c.expected), 4.0) << c.what << " = " << c.got;
      }
    }
  }
  // Whole powers of small numbers come out whole once rounded to float.
  EXPECT_EQ(pow(2.0f, 10.0f), 1024.0f);
  EXPECT_EQ(pow(3.0f, 4.0f), 81.0f);
  EXPECT_EQ(pow(0.5f, 2.0f), 0.25f);
}

// The same bits on every CPU: a fingerprint of 60,000 float results. ctest
// runs this test on x86-64 and, in the cross builds, on arm64 and 32-bit ARM
// under emulation; a change of these functions changes the number on all
// three alike.
TEST(StableMath, FloatResultsHaveTheSameBitsOnEveryCpu) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  auto mix = [&hash](float v) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    for (int b = 0; b < 4; ++b) {
      hash ^= (bits >> (8 * b)) & 0xffu;
      hash *= 1099511628211ull;
    }
  };
  for (int i = 0; i < 5000; ++i) {
    const float x = static_cast<float>(i - 2500) * 0.0137f;
    const float u = static_cast<float>(i) / 4999.0f * 2.0f - 1.0f;
    mix(sin(x));
    mix(cos(x));
    mix(tan(x));
    mix(asin(u));
    mix(acos(u));
    mix(atan(x));
    mix(atan2(x, u));
    mix(exp(x * 0.1f));
    mix(exp2(x * 0.1f));
    mix(log(std::fabs(x) + 1e-3f));
    mix(pow(std::fabs(x) + 0.5f, u * 3.0f));
    mix(sin(x * 1000.0f));
  }
  EXPECT_EQ(hash, 3510746477995556545ull);
}

// sincos is sin and cos from one reduction: the same bits as the two calls,
// across the quadrants, at the multiples of pi/2, for signed zeros, huge
// arguments and the special values.
TEST(StableMath, SincosHasTheBitsOfSinAndCos) {
  std::vector<double> xs = {0.0, -0.0, kInf, -kInf, kNaN, 1e-300, -1e-300, 1.6e6, -1.6e6, 3e9, 1e300};
  for (int k = -8; k <= 8; ++k)
    for (double d : {-1e-12, 0.0, 1e-12}) xs.push_back(k * kPi / 2 + d);
  for (int i = 0; i < 4000; ++i) xs.push_back((i - 2000) * 0.0173);
  auto same = [](double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); };
  for (double x : xs) {
    double s = 2.0, c = 2.0;
    sincos(x, s, c);
    EXPECT_TRUE(same(s, sin(x)) || (std::isnan(s) && std::isnan(sin(x)))) << "sin " << x;
    EXPECT_TRUE(same(c, cos(x)) || (std::isnan(c) && std::isnan(cos(x)))) << "cos " << x;
    const auto xf = static_cast<float>(x);
    float sf = 2.0f, cf = 2.0f;
    sincos(xf, sf, cf);
    EXPECT_TRUE(std::bit_cast<std::uint32_t>(sf) == std::bit_cast<std::uint32_t>(sin(xf)) || std::isnan(sf)) << xf;
    EXPECT_TRUE(std::bit_cast<std::uint32_t>(cf) == std::bit_cast<std::uint32_t>(cos(xf)) || std::isnan(cf)) << xf;
  }
}

}  // namespace
}  // namespace sf::stable
