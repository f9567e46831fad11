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

# The optimised builds are hardened as Debian hardens its packages: glibc's
# checked string and memory functions (_FORTIFY_SOURCE, which needs the
# optimiser), the stack protector, and a relocation table made read-only after
# every symbol is bound at start-up (relro, bind-now). Not with the sanitizers,
# which put their own checks round those functions.
if(NOT SF_SANITIZE AND NOT SF_FUZZ)
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo>:_FORTIFY_SOURCE=2>)
  add_compile_options($<$<CONFIG:Release,RelWithDebInfo>:-fstack-protector-strong>)
  add_link_options($<$<CONFIG:Release,RelWithDebInfo>:LINKER:-z,relro,-z,now>)
endif()

# SF_ASSERT (engine/base/assert.h) checks programmer errors in Debug and
# RelWithDebInfo builds.
add_compile_definitions($<$<CONFIG:Debug,RelWithDebInfo>:SF_ASSERTS=1>)

# The fuzz preset: every library carries the fuzzer's coverage hooks and the
# sanitizers; only the fuzz targets link the fuzzer itself (tests/fuzz).
if(SF_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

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
  # Remembered for the layer check (sf_layer_check below).
  set_property(GLOBAL APPEND PROPERTY SF_MODULES ${name})
  set_property(GLOBAL PROPERTY SF_MODULE_DIR_${name} ${dir})
  set_property(GLOBAL PROPERTY SF_MODULE_DEPS_${name} ${M_DEPS} ${M_PRIVATE_DEPS})
  set_property(GLOBAL PROPERTY SF_MODULE_EXCLUDE_${name} ${M_EXCLUDE})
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

# Per test: 120 s, five times that under emulation (qemu-user runs the code
# several times slower, and the GL tests draw with Mesa's softpipe there).
# The main scene's picture tests draw whole runs: under emulation they get
# SF_PICTURE_TIMEOUT (the longest, on 32-bit ARM with softpipe, took 52 min;
# the cross presets of CI leave them out, the -pictures presets run them).
if(CMAKE_CROSSCOMPILING)
  set(SF_TEST_TIMEOUT 600)
  set(SF_PICTURE_TIMEOUT 5400)
else()
  set(SF_TEST_TIMEOUT 120)
  set(SF_PICTURE_TIMEOUT 120)
endif()

# sf_test(NAME DIR [DEPS ...] [FILTER expr] [PROPERTIES ...]) builds every .cpp
# under DIR into one GoogleTest executable registered with ctest,
# SF_TEST_TIMEOUT s per test (ctest starts it through
# CMAKE_CROSSCOMPILING_EMULATOR in a cross build; SF_EMULATOR tells the tests
# that start programs themselves).
#   FILTER expr      registers only the tests gtest's filter expr selects
#   PROPERTIES ...   more ctest properties for the tests registered
function(sf_test name dir)
  cmake_parse_arguments(T "" "FILTER" "DEPS;PROPERTIES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  sf_test_links(${dir} ${T_DEPS})
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    SF_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SF_BINARY_DIR="${PROJECT_BINARY_DIR}"
    SF_EMULATOR="${CMAKE_CROSSCOMPILING_EMULATOR}")
  sf_warnings(${name})
  set(filter)
  if(T_FILTER)
    set(filter TEST_FILTER "${T_FILTER}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${filter} PROPERTIES TIMEOUT ${SF_TEST_TIMEOUT} ${T_PROPERTIES})
endfunction()

# sf_test_links(DIR LIBRARY ...) tells the layer check what the test program
# of tests/DIR links: its files may include those libraries' headers and the
# ones below them (sf_test calls it; a test program made otherwise calls it
# itself).
function(sf_test_links dir)
  cmake_path(SET full NORMALIZE "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${full})
  string(REGEX REPLACE "/$" "" rel "${rel}")
  set_property(GLOBAL APPEND PROPERTY SF_TEST_DIRS ${rel})
  set_property(GLOBAL PROPERTY SF_TEST_LINKS_${rel} ${ARGN})
endfunction()

# sf_gles3_tests(NAME FILTER [TIMEOUT s]) registers the tests of executable
# NAME that the gtest filter selects once more, prefixed "gles3.", run on
# OpenGL ES 3.0 (SF_TEST_GL=gles3), as setups of the fixture gl_pictures.
function(sf_gles3_tests name filter)
  cmake_parse_arguments(G "" "TIMEOUT" "" ${ARGN})
  if(NOT G_TIMEOUT)
    set(G_TIMEOUT ${SF_TEST_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "gles3." TEST_FILTER "${filter}"
    PROPERTIES TIMEOUT ${G_TIMEOUT} ENVIRONMENT SF_TEST_GL=gles3 FIXTURES_SETUP gl_pictures)
endfunction()

# The modules a module may include: its DEPS among the modules, and theirs, all
# the way down. Sets <out> in the caller.
function(sf_module_closure name out)
  set(seen)
  set(todo ${name})
  get_property(modules GLOBAL PROPERTY SF_MODULES)
  while(todo)
    list(POP_FRONT todo m)
    get_property(deps GLOBAL PROPERTY SF_MODULE_DEPS_${m})
    foreach(d IN LISTS deps)
      if(d IN_LIST modules AND NOT d IN_LIST seen)
        list(APPEND seen ${d})
        list(APPEND todo ${d})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# sf_layer_check() adds the test `layer_includes` (cmake/CheckLayers.cmake):
# every quoted include in a module's folder, resolved as the compiler finds
# it (relative ones included), must name a file of the module itself or of a
# module below it in the DEPS graph; a test's, a file of what its test program
# links. So the engine never includes the game, no game folder includes a
# higher one, and no test reaches above what it tests. Call it after the last
# sf_module and sf_test.
function(sf_layer_check)
  get_property(modules GLOBAL PROPERTY SF_MODULES)
  set(text "")
  # The tests: per folder, the modules its program links and those below;
  # a program that links a library which is no module (the executable's)
  # may include anything.
  get_property(test_dirs GLOBAL PROPERTY SF_TEST_DIRS)
  foreach(dir IN LISTS test_dirs)
    get_property(links GLOBAL PROPERTY SF_TEST_LINKS_${dir})
    set(allowed "")
    foreach(l IN LISTS links)
      if(l IN_LIST modules)
        sf_module_closure(${l} below)
        list(APPEND allowed ${l} ${below})
      elseif(l MATCHES "^sf_")
        set(allowed "*")
        break()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES allowed)
    string(MAKE_C_IDENTIFIER "${dir}" key)
    string(APPEND text "set(SF_TEST_ALLOWED_${key} \"${allowed}\")\n")
  endforeach()
  string(APPEND text "set(SF_TEST_DIRS \"${test_dirs}\")\n")
  foreach(m IN LISTS modules)
    get_property(dir GLOBAL PROPERTY SF_MODULE_DIR_${m})
    get_property(exclude GLOBAL PROPERTY SF_MODULE_EXCLUDE_${m})
    sf_module_closure(${m} below)
    string(APPEND text "set(SF_DIR_${m} \"${dir}\")\n")
    string(APPEND text "set(SF_EXCLUDE_${m} \"${exclude}\")\n")
    string(APPEND text "set(SF_BELOW_${m} \"${below}\")\n")
  endforeach()
  string(APPEND text "set(SF_MODULES \"${modules}\")\n")
  file(WRITE ${PROJECT_BINARY_DIR}/layers.cmake "${text}")
  add_test(NAME layer_includes COMMAND ${CMAKE_COMMAND}
    -DLAYERS=${PROJECT_BINARY_DIR}/layers.cmake -DROOT=${PROJECT_SOURCE_DIR}
    -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)
endfunction()
