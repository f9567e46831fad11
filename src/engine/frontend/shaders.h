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
layout(location = 2) in vec3 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vColor;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  vColor = aColor;
  gl_Position = uViewProj * w;
}
)";

// The sun (warm, wrapped a little round the shadow side for a soft cartoon
// look), the sky's ambient from above and a darker bounce from below, a
// highlight, a rim of light on outlined meshes, the sea's moving waves on
// upward faces of a water material, and fog by distance.
inline constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vColor;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uCamPos;
uniform float uEmission;
uniform float uSmoothness;
uniform float uRim;
uniform float uWaves;
uniform float uTime;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 base = uColor.rgb * vColor;
  float d = length(vWorld - uCamPos);
  if (uWaves > 0.0 && n.y > 0.5) {
    // Two crossing swells and a chop with white caps, fading out before they would shimmer far off.
    vec2 p = vWorld.xz;
    float k = uWaves * clamp(1.0 - d / 320.0, 0.0, 1.0);
    float a = p.x * 0.35 + uTime * 1.3;
    float b = p.y * 0.5 + p.x * 0.2 + uTime * 1.1;
    float c = p.x * 0.9 - p.y * 0.6 + uTime * 2.1;
    vec2 slope = vec2(cos(a) * 0.35 + cos(c) * 0.14, cos(b) * 0.3 - cos(c) * 0.1) * k;
    n = normalize(vec3(-slope.x, 1.0, -slope.y));
    float crest = (sin(a) + sin(b)) * 0.25 + 0.5;
    base = mix(base * 0.8, min(base * 1.22 + vec3(0.07), vec3(1.0)), mix(0.5, crest, k));
    // White caps on the highest crests, broken up by the chop.
    float cap = smoothstep(0.82, 0.97, crest * 0.85 + (sin(c) * 0.5 + 0.5) * 0.15);
    base = mix(base, vec3(0.95, 0.98, 1.0), cap * k * 0.7);
  }
  vec3 l = -normalize(uLightDir);
  float wrap = clamp((dot(n, l) + 0.25) / 1.25, 0.0, 1.0);
  vec3 ambient = uAmbient * mix(vec3(0.62, 0.58, 0.52), vec3(1.0, 1.02, 1.08), n.y * 0.5 + 0.5);
  vec3 v = normalize(uCamPos - vWorld);
  vec3 h = normalize(l + v);
  float spec = pow(max(dot(n, h), 0.0), 8.0 + 56.0 * uSmoothness) * uSmoothness * 0.5;
  float rim = uRim * pow(1.0 - max(dot(n, v), 0.0), 2.0);
  vec3 lit = base * (ambient + vec3(1.0, 0.96, 0.88) * wrap * 0.85) + vec3(spec) + vec3(1.0, 0.97, 0.9) * rim * 0.55;
  vec3 col = mix(lit, base, uEmission);
  float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  fragColor = vec4(mix(col, uFogColor, f), uColor.a);
}
)";

// The outline of an outlined mesh: its back faces pushed out from its centre
// by a fixed number of pixels on the screen, in black or white, whichever stands
// out more from what is already drawn behind it (uBehind, a copy of the
// picture so far).
inline constexpr const char* kOutlineVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uCentre;
uniform vec2 uPixel;
uniform float uWidth;
void main() {
  // Pushed away from the part's centre on the screen: a part's hard edges
  // keep their outline closed (pushing along face normals splits corners).
  vec4 c = uViewProj * (uModel * vec4(aPos, 1.0));
  vec4 m = uViewProj * (uModel * vec4(uCentre, 1.0));
  vec2 dir = c.xy / c.w - m.xy / m.w;
  float len = length(dir);
  if (len > 1e-6) c.xy += dir / len * uPixel * uWidth * c.w;
  gl_Position = c;
}
)";

inline constexpr const char* kOutlineFragment = R"(
uniform sampler2D uBehind;
uniform vec2 uTargetSize;
out vec4 fragColor;
void main() {
  vec3 b = texture(uBehind, gl_FragCoord.xy / uTargetSize).rgb;
  vec3 lin = pow(b, vec3(2.2));
  float lum = dot(lin, vec3(0.2126, 0.7152, 0.0722));
  // Black and white tie at a luminance of 0.18 (both 4.6 : 1 there).
  fragColor = vec4(lum > 0.18 ? vec3(0.0, 0.0, 0.02) : vec3(1.0), 1.0);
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

// Smooth edges after the fact, for software rasterisers, where drawing four
// samples a pixel costs as much again as the frame: a pixel on the darker
// side of a contrasty edge is blended with its four neighbours, the more the
// higher the contrast; flat areas stay as they are. The scene's picture is read from
// a texture; the UI is drawn afterwards, crisp.
inline constexpr const char* kSmoothFragment = R"(
in vec2 vNdc;
uniform sampler2D uFrame;
uniform vec2 uTexel;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 last = ivec2(1.0 / uTexel) - 1;
  vec3 c = texelFetch(uFrame, p, 0).rgb;
  vec3 n = texelFetch(uFrame, ivec2(p.x, min(p.y + 1, last.y)), 0).rgb;
  vec3 s = texelFetch(uFrame, ivec2(p.x, max(p.y - 1, 0)), 0).rgb;
  vec3 e = texelFetch(uFrame, ivec2(min(p.x + 1, last.x), p.y), 0).rgb;
  vec3 w = texelFetch(uFrame, ivec2(max(p.x - 1, 0), p.y), 0).rgb;
  float lc = luma(c), ln = luma(n), ls = luma(s), le = luma(e), lw = luma(w);
  float lo = min(lc, min(min(ln, ls), min(le, lw)));
  float hi = max(lc, max(max(ln, ls), max(le, lw)));
  vec3 around = (n + s + e + w) * 0.25;
  // Only the darker side of an edge takes the blend, so an edge blends one
  // pixel wide, as with samples, and colours meeting inside a shape keep.
  float k = lc < luma(around) ? clamp((hi - lo - 0.08) * 4.0, 0.0, 0.5) : 0.0;
  fragColor = vec4(mix(c, around, k), 1.0);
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
    {"lit", false, kLitVertex},  {"lit", true, kLitFragment},  {"sky", false, kSkyVertex},
    {"sky", true, kSkyFragment}, {"flat", false, kFlatVertex}, {"flat", true, kFlatFragment},
};

}  // namespace sf::frontend::shaders
