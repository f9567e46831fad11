/*
 * Turns the shader bodies into linked GL programs and remembers where their uniforms are. `build`
 * looks up each slot's body by name and hands it to `link`, which compiles both stages from the
 * text `shaderSource` puts together. A current GL context is needed throughout, and zero stands
 * for "no program" along the whole path.
 */
#include "engine/frontend/programs.h"

#include <string_view>
#include <utility>

#include "engine/frontend/gl.h"
#include "engine/frontend/shaders.h"

namespace sf::frontend {

using namespace sf::gl;

namespace {

// Returns 0 on failure, with the first part of the driver's log (up to 1023 characters) as the
// reason and the shader object already deleted.
unsigned compile(GLenum type, const char* body, const char* defines, std::string* error) {
  std::string src = shaderSource(body, isGles(), defines);
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

unsigned link(const shaders::ProgramBodies& bodies, std::string* error) {
  GLuint v = compile(GL_VERTEX_SHADER, bodies.vertex, bodies.defines, error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, bodies.fragment, bodies.defines, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only flagged for deletion here; GL frees them together with the program,
  // so the failure path below has just the program to delete.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    if (error) *error = std::string("shader program does not link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace

// The version line has to come first, so `defines` goes after it and must end its own last line
// before the body starts.
std::string shaderSource(const char* body, bool gles, const char* defines) {
  std::string src = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  return src + defines + body;
}

// A name the program does not use gives -1, which is remembered too and which glUniform calls
// ignore. The locations hold for this `id` only.
int Program::loc(const char* name) {
  auto it = uniforms.find(std::string_view(name));
  if (it != uniforms.end()) return it->second;
  int l = glGetUniformLocation(id, name);
  uniforms.emplace(name, l);
  return l;
}

// Stops at the first failure and leaves the programs linked so far in place; `destroy` releases
// those and skips the empty slots.
bool Programs::build(std::string* error) {
  // Pairs each member with its name in kPrograms, so the order of either list does not matter. A
  // new program needs a row here and an entry in `destroy`.
  const std::pair<Program Programs::*, std::string_view> slots[] = {
      {&Programs::lit, "lit"},          {&Programs::litNear, "lit_near"},
      {&Programs::litGlow, "lit_glow"}, {&Programs::litWaves, "lit_waves"},
      {&Programs::litRim, "lit_rim"},   {&Programs::sky, "sky"},
      {&Programs::smooth, "smooth"},    {&Programs::flat, "flat"},
      {&Programs::outline, "outline"},
  };
  for (const auto& [slot, name] : slots) {
    const shaders::ProgramBodies* bodies = nullptr;
    for (const shaders::ProgramBodies& b : shaders::kPrograms)
      if (b.name == name) bodies = &b;
    if (!bodies) {
      if (error) *error = "no shader program named " + std::string(name);
      return false;
    }
    (this->*slot).id = link(*bodies, error);
    if (!(this->*slot).id) {
      if (error) *error = std::string(name) + ": " + *error;
      return false;
    }
  }
  return true;
}

// Resetting the whole Program also drops its cached locations, which would be wrong for a program
// linked later.
void Programs::destroy() {
  for (Program* p : {&lit, &litNear, &litGlow, &litWaves, &litRim, &sky, &flat, &outline, &smooth}) {
    if (p->id) glDeleteProgram(p->id);
    *p = {};
  }
}

}  // namespace sf::frontend
