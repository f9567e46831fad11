# Bullet 3.24 (LinearMath, BulletCollision, BulletDynamics) from thirdparty/bullet,
# single precision, built by us so that every target gets the same float flags
# (see SF_FLOAT_FLAGS in Modules.cmake) and the same results on every CPU.
#
# Each library is one translation unit (Bullet's own bt*All.cpp files): three
# large files compile faster than 153 small ones that parse the same headers.
# The code is compiled optimised even in debug builds, without debug info and
# without our warnings: it is not ours to fix, and the physics tests would be
# several times slower on an unoptimised Bullet. The sanitizer build leaves it
# uninstrumented (as a prebuilt Bullet would be): instrumented, it takes six
# times as long to compile.
set(SF_BULLET_DIR ${PROJECT_SOURCE_DIR}/thirdparty/bullet/src)

foreach(lib LinearMath BulletCollision BulletDynamics)
  if(lib STREQUAL "LinearMath")
    set(unity ${SF_BULLET_DIR}/btLinearMathAll.cpp)
  else()
    set(unity ${SF_BULLET_DIR}/bt${lib}All.cpp)
  endif()
  add_library(sf_bullet_${lib} STATIC ${unity})
  target_include_directories(sf_bullet_${lib} SYSTEM PUBLIC ${SF_BULLET_DIR})
  target_compile_options(sf_bullet_${lib} PRIVATE -w -O2 -g0 -fno-sanitize=all
    -include ${PROJECT_SOURCE_DIR}/src/engine/base/stable_math_c_names.h)
  target_include_directories(sf_bullet_${lib} PRIVATE ${PROJECT_SOURCE_DIR}/src)
endforeach()
# Bullet's sin, cos, atan2, pow ... are the game's stable ones (sf_base), the
# same bits on every CPU: engine/base/stable_math_c_names.h.
target_link_libraries(sf_bullet_LinearMath PUBLIC sf_base)
target_link_libraries(sf_bullet_BulletCollision PUBLIC sf_bullet_LinearMath)
target_link_libraries(sf_bullet_BulletDynamics PUBLIC sf_bullet_BulletCollision)

add_library(sf_bullet INTERFACE)
target_link_libraries(sf_bullet INTERFACE sf_bullet_BulletDynamics)
