#include "engine/frontend/programs.h"

#include "engine/frontend/gl.h"
#include "engine/frontend/shaders.h"

namespace sf::frontend {

using namespace sf::gl;

namespace {

unsigned compile(GLenum type, const char* body, std::string* error) {
  std::string src = shaderSource(body, isGles());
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

unsigned link(const char* vs, const char* fs, std::string* error) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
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

std::string shaderSource(const char* body, bool gles) {
  std::string src = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  return src + body;
}

int Program::loc(const char* name) {
  auto it = uniforms.find(name);
  if (it != uniforms.end()) return it->second;
  int l = glGetUniformLocation(id, name);
  uniforms.emplace(name, l);
  return l;
}

bool Programs::build(std::string* error) {
  lit.id = link(shaders::kLitVertex, shaders::kLitFragment, error);
  if (!lit.id) return false;
  sky.id = link(shaders::kSkyVertex, shaders::kSkyFragment, error);
  if (!sky.id) return false;
  smooth.id = link(shaders::kSkyVertex, shaders::kSmoothFragment, error);
  if (!smooth.id) return false;
  flat.id = link(shaders::kFlatVertex, shaders::kFlatFragment, error);
  if (!flat.id) return false;
  outline.id = link(shaders::kOutlineVertex, shaders::kOutlineFragment, error);
  return outline.id != 0;
}

void Programs::destroy() {
  for (Program* p : {&lit, &sky, &flat, &outline, &smooth}) {
    if (p->id) glDeleteProgram(p->id);
    *p = {};
  }
}

}  // namespace sf::frontend
