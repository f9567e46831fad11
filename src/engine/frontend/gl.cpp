/*
 * Defines one function pointer for each entry of SF_GL_FUNCTIONS and fills them in list order
 * through SDL, stopping at the first name that does not resolve.
 */
#include "engine/frontend/gl.h"

#include <SDL2/SDL.h>

namespace sf::gl {

#define SF_GL_DEFINE(type, name) type name = nullptr;
SF_GL_FUNCTIONS(SF_GL_DEFINE)
#undef SF_GL_DEFINE

namespace {
bool g_gles = false;
}

// Pointers before the missing one stay set on failure, so a false return does not mean that
// nothing was loaded.
bool load(std::string* error) {
// The X-macro pastes a type and a name: neither can take parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define SF_GL_LOAD(type, name)                                                   \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));                   \
  if (!name) {                                                                   \
    if (error) *error = std::string("OpenGL function ") + #name + " is missing"; \
    return false;                                                                \
  }
  SF_GL_FUNCTIONS(SF_GL_LOAD)
#undef SF_GL_LOAD
  // NOLINTEND(bugprone-macro-parentheses)
  return true;
}

bool isGles() { return g_gles; }
void setGles(bool gles) { g_gles = gles; }

}  // namespace sf::gl
