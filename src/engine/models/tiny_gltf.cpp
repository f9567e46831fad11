// The glTF reader's own code, built here from Debian's header (libtinygltf-dev)
// so that no shared library has to ship with the game. Models carry vertex
// colours, so images are neither decoded nor written (cmake/Dependencies.cmake).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
