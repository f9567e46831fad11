#pragma once
// The drivers the render tests draw with. useTestDrivers, before SDL starts,
// sets the offscreen video driver and the silent audio driver, and keeps the
// system's software GL driver loaded for the whole process, so that the
// memory it holds at exit stays reachable instead of showing as leaks of an
// unloaded library under the leak checker. The driver is looked for where
// the system's GL dispatch library was found (its multiarch folder's dri/,
// on any CPU), or in the first folder of LIBGL_DRIVERS_PATH; the libraries
// it needs (LLVM) stay loaded with it. False when no driver was found.

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "engine/frontend/frontend.h"

namespace sf::frontend::test {

inline bool useTestDrivers() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  constexpr int kKeep = RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL;
  dlopen("libEGL_mesa.so.0", kKeep);
  void* glapi = dlopen("libglapi.so.0", kKeep);
  std::string folder;
  if (const char* paths = std::getenv("LIBGL_DRIVERS_PATH"); paths && *paths) {
    folder = paths;
    folder = folder.substr(0, folder.find(':'));
  } else if (glapi) {
    char origin[PATH_MAX] = {};
    if (dlinfo(glapi, RTLD_DI_ORIGIN, origin) == 0) folder = std::string(origin) + "/dri";
  }
  if (folder.empty()) return false;
  bool found = false;
  for (const char* driver : {"swrast_dri.so", "kms_swrast_dri.so"})
    found = dlopen((folder + "/" + driver).c_str(), kKeep) != nullptr || found;
  return found;
}

// The GL flavour the render tests run on: SF_TEST_GL=gles3 for OpenGL ES 3.0
// (ctest runs the GL suites once more that way), else desktop GL 3.3 core.
inline GlApi testGlApi() {
  const char* v = std::getenv("SF_TEST_GL");
  GlApi api = GlApi::Core33;
  if (v) parseGlApi(v, api);
  return api;
}

}  // namespace sf::frontend::test
