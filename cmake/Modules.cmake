# One static library per source folder. Sources are globbed so that adding a
# file needs no edit here; CONFIGURE_DEPENDS makes Ninja notice new files.

function(sf_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
    -Wno-missing-field-initializers)
  if(SF_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Keeps float results the same across builds and CPUs: no fused multiply-add
# contraction (ARM and newer x86 CPUs would fuse a*b+c into one rounding).
# Applies to every target, Bullet included; never add -ffast-math.
set(SF_FLOAT_FLAGS -ffp-contract=off)
add_compile_options(${SF_FLOAT_FLAGS})

if(SF_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# sf_module(NAME DIR [DEPS ...] [EXCLUDE subdir ...]) builds every .cpp under
# DIR, except those under the EXCLUDE subfolders of DIR, into library NAME.
function(sf_module name dir)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(sub IN LISTS M_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "/${dir}/${sub}/")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    sf_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# sf_test(NAME DIR [DEPS ...]) builds every .cpp under DIR into one GoogleTest
# executable registered with ctest, 120 s per test.
function(sf_test name dir)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    SF_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SF_BINARY_DIR="${PROJECT_BINARY_DIR}")
  sf_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
