#pragma once
// The renderer's shader programs, built from the bodies in shaders.h with a
// version line (and, on GLES, precision lines) in front.

#include <map>
#include <string>

namespace sf::frontend {

// The header put in front of every shader body: "#version 330 core" for
// desktop GL, "#version 300 es" plus precision lines for GLES 3.
std::string shaderSource(const char* body, bool gles);

struct Program {
  unsigned id = 0;
  std::map<std::string, int> uniforms;
  // The uniform's location, looked up once.
  int loc(const char* name);
};

struct Programs {
  Program lit;      // meshes: light, fog, highlight
  Program sky;      // the full-screen sky gradient
  Program flat;     // textured, vertex-coloured quads: sprites, particles, shadows, canvases
  Program outline;  // the outline round outlined meshes
  Program smooth;   // edge smoothing of the scene's picture (software rasterisers)
  // Compiles and links them all on the current context; false with a
  // one-line reason.
  bool build(std::string* error);
  void destroy();
};

}  // namespace sf::frontend
