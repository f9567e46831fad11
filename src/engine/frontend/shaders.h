#pragma once
// GLSL bodies of the front end's programs. They are written in the common
// subset of "#version 330 core" and "#version 300 es"; the version line (and
// the ES precision lines) is put in front when they are compiled
// (shaderSource in programs.h). A test validates each as both with
// glslangValidator.

namespace sf::frontend::shaders {

// Lit meshes: directional light, hemisphere ambient, a soft highlight, fog.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  gl_Position = uViewProj * w;
}
)";

inline constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uCamPos;
uniform float uEmission;
uniform float uSmoothness;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 l = -normalize(uLightDir);
  float diffuse = max(dot(n, l), 0.0);
  vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
  vec3 v = normalize(uCamPos - vWorld);
  vec3 h = normalize(l + v);
  float spec = pow(max(dot(n, h), 0.0), 8.0 + 56.0 * uSmoothness) * uSmoothness * 0.5;
  vec3 lit = uColor.rgb * (ambient + vec3(1.0, 0.97, 0.92) * diffuse * 0.85) + vec3(spec);
  vec3 c = mix(lit, uColor.rgb, uEmission);
  float d = length(vWorld - uCamPos);
  float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  fragColor = vec4(mix(c, uFogColor, f), uColor.a);
}
)";

// The sky: a full-screen triangle behind everything.
inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec2 uTan;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform float uExposure;
uniform float uRotation;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(uForward + vNdc.x * uTan.x * uRight + vNdc.y * uTan.y * uUp);
  float e = dir.y;
  vec3 c = e > 0.0 ? mix(uHorizon, uTop, pow(e, 0.55)) : mix(uHorizon, uGround, pow(min(-e * 6.0, 1.0), 0.5));
  float turn = radians(uRotation);
  float az = atan(dir.z, dir.x) + turn;
  // Soft streaks of cloud just above the horizon, turning with the sky.
  float band = sin(az * 4.0 + sin(az * 3.0) * 1.3) * 0.5 + 0.5;
  float lift = (e - 0.1) / 0.07;
  float clouds = band * band * band * exp(-lift * lift);
  c = mix(c, vec3(1.0), clouds * 0.22);
  float cs = cos(turn), sn = sin(turn);
  vec3 sun = normalize(vec3(cs * uSunDir.x + sn * uSunDir.z, uSunDir.y, -sn * uSunDir.x + cs * uSunDir.z));
  float s = max(dot(dir, sun), 0.0);
  c += vec3(1.0, 0.95, 0.8) * (pow(s, 400.0) * 1.2 + pow(s, 12.0) * 0.12);
  fragColor = vec4(c * uExposure, 1.0);
}
)";

// Textured, vertex-coloured quads: UI, sprites, blob shadows.
inline constexpr const char* kFlatVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kFlatFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uAtlas, vUv);
}
)";

// Every body above, for the checks that validate them all (a new shader goes
// into this list too).
struct Body {
  const char* name;
  bool fragment;  // else a vertex shader
  const char* source;
};
inline constexpr Body kAll[] = {
    {"lit", false, kLitVertex},   {"lit", true, kLitFragment},   {"sky", false, kSkyVertex},
    {"sky", true, kSkyFragment},  {"flat", false, kFlatVertex},  {"flat", true, kFlatFragment},
};

}  // namespace sf::frontend::shaders
