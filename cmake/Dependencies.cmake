find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 REQUIRED)

# Bullet is built from thirdparty/bullet, never taken from the system.
include(cmake/Bullet.cmake)

# stb lives in /usr/include/stb on Debian.
find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)
add_library(sf_stb INTERFACE)
target_include_directories(sf_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})

# tinygltf (libtinygltf-dev): only its header; src/engine/models builds its code.
find_path(TINYGLTF_INCLUDE_DIR tiny_gltf.h REQUIRED)
add_library(sf_tinygltf INTERFACE)
target_include_directories(sf_tinygltf SYSTEM INTERFACE ${TINYGLTF_INCLUDE_DIR})
target_link_libraries(sf_tinygltf INTERFACE nlohmann_json::nlohmann_json)
# Models carry vertex colours: images are neither decoded nor written.
target_compile_definitions(sf_tinygltf INTERFACE TINYGLTF_NO_STB_IMAGE TINYGLTF_NO_STB_IMAGE_WRITE
  TINYGLTF_NO_EXTERNAL_IMAGE)

if(SF_BUILD_FRONTEND)
  find_package(SDL2 REQUIRED)
  find_package(SDL2_mixer REQUIRED)
  find_package(SDL2_ttf REQUIRED)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL)
  # The text's kerning: HarfBuzz shapes pairs of letters with the font's own
  # GPOS kerning (engine/frontend/text.cpp).
  pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
endif()

if(SF_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  # A second JDK is installed on our machines and there is no default link.
  if(NOT DEFINED JAVA_HOME AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
    set(JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64)
  endif()
  find_package(Java 17 COMPONENTS Development)
  # A cross build compiles the stand-in classes with the host's javac and
  # loads the target's JVM (cmake/toolchains/debian-cross.cmake).
  if(DEFINED SF_TARGET_JAVA_HOME)
    set(JAVA_HOME ${SF_TARGET_JAVA_HOME})
  endif()
  find_package(JNI COMPONENTS JVM)  # the bridge needs no AWT
  # The loudness meter the sound tests read levels with (EBU R128).
  pkg_check_modules(EBUR128 IMPORTED_TARGET libebur128)
endif()
if(SF_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
