#pragma once
// Sends the C library's names of the elementary functions (sinf, cos,
// atan2f, powf, ...) to the game's stable ones (stable_math.h), for code we
// compile but do not edit: Bullet. cmake/Bullet.cmake puts it in front of
// every Bullet file and of every file that includes Bullet's headers, whose
// inline functions (btSin, btAcos, ...) call these names.
//
// The C library's headers are read first, so their declarations keep the real
// names; the macros only take function calls, so `std::sin` or a member named
// `sin` after this header would not compile. Our own files include Bullet
// through engine/physics/bullet.h, which takes the macros away again.

#include <cmath>
#include <math.h>

#include "engine/base/stable_math.h"

// Names of their own, so that one macro's expansion is not taken by another.
inline double sf_stable_sin(double x) { return ::sf::stable::sin(x); }
inline float sf_stable_sin(float x) { return ::sf::stable::sin(x); }
inline double sf_stable_cos(double x) { return ::sf::stable::cos(x); }
inline float sf_stable_cos(float x) { return ::sf::stable::cos(x); }
inline double sf_stable_tan(double x) { return ::sf::stable::tan(x); }
inline float sf_stable_tan(float x) { return ::sf::stable::tan(x); }
inline double sf_stable_asin(double x) { return ::sf::stable::asin(x); }
inline float sf_stable_asin(float x) { return ::sf::stable::asin(x); }
inline double sf_stable_acos(double x) { return ::sf::stable::acos(x); }
inline float sf_stable_acos(float x) { return ::sf::stable::acos(x); }
inline double sf_stable_atan(double x) { return ::sf::stable::atan(x); }
inline float sf_stable_atan(float x) { return ::sf::stable::atan(x); }
inline double sf_stable_exp(double x) { return ::sf::stable::exp(x); }
inline float sf_stable_exp(float x) { return ::sf::stable::exp(x); }
inline double sf_stable_log(double x) { return ::sf::stable::log(x); }
inline float sf_stable_log(float x) { return ::sf::stable::log(x); }
inline double sf_stable_atan2(double y, double x) { return ::sf::stable::atan2(y, x); }
inline float sf_stable_atan2(float y, float x) { return ::sf::stable::atan2(y, x); }
inline double sf_stable_pow(double x, double y) { return ::sf::stable::pow(x, y); }
inline float sf_stable_pow(float x, float y) { return ::sf::stable::pow(x, y); }

#define sin(x) sf_stable_sin(x)
#define cos(x) sf_stable_cos(x)
#define tan(x) sf_stable_tan(x)
#define asin(x) sf_stable_asin(x)
#define acos(x) sf_stable_acos(x)
#define atan(x) sf_stable_atan(x)
#define exp(x) sf_stable_exp(x)
#define log(x) sf_stable_log(x)
#define atan2(y, x) sf_stable_atan2(y, x)
#define pow(x, y) sf_stable_pow(x, y)
#define sinf(x) sf_stable_sin(static_cast<float>(x))
#define cosf(x) sf_stable_cos(static_cast<float>(x))
#define tanf(x) sf_stable_tan(static_cast<float>(x))
#define asinf(x) sf_stable_asin(static_cast<float>(x))
#define acosf(x) sf_stable_acos(static_cast<float>(x))
#define atanf(x) sf_stable_atan(static_cast<float>(x))
#define expf(x) sf_stable_exp(static_cast<float>(x))
#define logf(x) sf_stable_log(static_cast<float>(x))
#define atan2f(y, x) sf_stable_atan2(static_cast<float>(y), static_cast<float>(x))
#define powf(x, y) sf_stable_pow(static_cast<float>(x), static_cast<float>(y))
