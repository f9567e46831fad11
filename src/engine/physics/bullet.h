#pragma once
// Bullet's headers for our physics code. Their inline functions (btSin, btAcos,
// btAtan2, btPow, ...) call the C library's float functions by name; here
// those names lead to the game's stable functions, as they do in Bullet's own
// files (cmake/Bullet.cmake), and are taken away again after the headers.

#include "engine/base/stable_math_c_names.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#undef sin
#undef cos
#undef tan
#undef asin
#undef acos
#undef atan
#undef atan2
#undef exp
#undef log
#undef pow
#undef sinf
#undef cosf
#undef tanf
#undef asinf
#undef acosf
#undef atanf
#undef atan2f
#undef expf
#undef logf
#undef powf
