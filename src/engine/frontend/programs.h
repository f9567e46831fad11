#pragma once
// The renderer's shader programs, built from the bodies in shaders.h with a
// version line (and, on GLES, precision lines) in front.

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace sf::frontend {

// The header put in front of every shader body: "#version 330 core" for
// desktop GL, "#version 300 es" plus precision lines for GLES 3; then the
// program's `defines` (shaders::kPrograms), then the body.
std::string shaderSource(const char* body, bool gles, const char* defines = "");

struct Program {
  unsigned id = 0;
  std::map<std::string, int, std::less<>> uniforms;
  unsigned frame = 0;  // the frame whose camera, light and fog it was given (the lit programs)
  // The uniform's location, looked up once.
  int loc(const char* name);
};

struct Programs {
  Program lit;       // meshes: light, fog, highlight
  Program litNear;   // the same without fog (meshes wholly nearer than it)
  Program litGlow;   // the same mixed towards the unlit colour by an emission
  Program litWaves;  // the same with the sea's waves (materials with "_Waves")
  Program litRim;    // the same with a rim of light (outlined meshes)
  Program sky;       // the full-screen sky gradient
  Program flat;      // textured, vertex-coloured quads: sprites, particles, shadows, canvases
  Program outline;   // the outline round outlined meshes
  Program smooth;    // edge smoothing of the scene's picture (software rasterisers)
  // Compiles and links every program of shaders::kPrograms on the current
  // context; false with a one-line reason naming the program.
  bool build(std::string* error);
  void destroy();
};

}  // namespace sf::frontend
