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
// highlight and fog by distance (FOG). Built five ways (kPrograms): plain;
// near, without the fog, for meshes wholly nearer than where it starts;
// GLOW, mixed towards the unlit colour by the material's emission (plain
// meshes with an emission above 0); WAVES, the sea's moving waves on upward
// faces of a water material; RIM, a rim of light on outlined meshes (those
// three with fog and emission). A software rasteriser runs both sides of a
// branch on every pixel, so what a mesh does not use is left out of its
// program.
inline constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vColor;
uniform vec4 uColor;
uniform vec3 uToLight;  // unit length, towards the sun
uniform vec3 uAmbient;
#ifdef FOG
uniform vec3 uFogColor;
uniform vec2 uFog;  // where fog starts, 1 / the distance over which it thickens
#endif
uniform vec3 uCamPos;
#ifdef GLOW
uniform float uEmission;
#endif
uniform float uSmoothness;
uniform float uShininess;  // the highlight's power: 8 + 56 uSmoothness
#ifdef RIM
uniform float uRim;
#endif
#ifdef WAVES
uniform float uWaves;
uniform float uTime;
// The sine and cosine of a together: one reduction into [-pi, pi] (the turn
// in two parts, so that it stays exact for large angles), folded into
// [-pi/2, pi/2] (sin(pi - x) = sin x, cos(pi - x) = -cos x), then series
// whose error there is below 1e-7. Cheaper than sin and cos one by one,
// which reduce the angle again each.
vec2 sinCos(float a) {
  float j = floor(a * 0.15915494 + 0.5);
  float x = (a - j * 6.28125) - j * 0.0019353072;
  bool far = abs(x) > 1.5707964;
  float y = far ? (x > 0.0 ? 3.1415927 : -3.1415927) - x : x;
  float q = y * y;
  float sn = y * (1.0 - q * (1.0 / 6.0) * (1.0 - q * (1.0 / 20.0) * (1.0 - q * (1.0 / 42.0) * (1.0 - q * (1.0 / 72.0) * (1.0 - q * (1.0 / 110.0))))));
  float cs = 1.0 - q * (1.0 / 2.0) * (1.0 - q * (1.0 / 12.0) * (1.0 - q * (1.0 / 30.0) * (1.0 - q * (1.0 / 56.0) * (1.0 - q * (1.0 / 90.0) * (1.0 - q * (1.0 / 132.0))))));
  return vec2(sn, far ? -cs : cs);
}
#endif
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 base = uColor.rgb * vColor;
  vec3 toCam = uCamPos - vWorld;
  float d2 = dot(toCam, toCam);
  float invD = inversesqrt(d2);
  float d = d2 * invD;
#ifdef WAVES
  if (uWaves > 0.0 && n.y > 0.5) {
    // Two crossing swells and a chop with white caps, fading out before they would shimmer far off.
    vec2 p = vWorld.xz;
    float k = uWaves * clamp(1.0 - d * (1.0 / 320.0), 0.0, 1.0);
    float a = p.x * 0.35 + uTime * 1.3;
    float b = p.y * 0.5 + p.x * 0.2 + uTime * 1.1;
    float c = p.x * 0.9 - p.y * 0.6 + uTime * 2.1;
    vec2 sa = sinCos(a), sb = sinCos(b), sc = sinCos(c);
    vec2 slope = vec2(sa.y * 0.35 + sc.y * 0.14, sb.y * 0.3 - sc.y * 0.1) * k;
    n = normalize(vec3(-slope.x, 1.0, -slope.y));
    float crest = (sa.x + sb.x) * 0.25 + 0.5;
    base = mix(base * 0.8, min(base * 1.22 + vec3(0.07), vec3(1.0)), mix(0.5, crest, k));
    // White caps on the highest crests, broken up by the chop.
    float cap = smoothstep(0.82, 0.97, crest * 0.85 + (sc.x * 0.5 + 0.5) * 0.15);
    base = mix(base, vec3(0.95, 0.98, 1.0), cap * k * 0.7);
  }
#endif
  vec3 l = uToLight;
  float wrap = clamp((dot(n, l) + 0.25) * 0.8, 0.0, 1.0);
  vec3 ambient = uAmbient * mix(vec3(0.62, 0.58, 0.52), vec3(1.0, 1.02, 1.08), n.y * 0.5 + 0.5);
  vec3 v = toCam * invD;
  vec3 h = normalize(l + v);
  float spec = pow(max(dot(n, h), 0.0), uShininess) * uSmoothness * 0.5;
  vec3 lit = base * (ambient + vec3(1.0, 0.96, 0.88) * wrap * 0.85) + vec3(spec);
#ifdef RIM
  float edge = 1.0 - max(dot(n, v), 0.0);
  lit += vec3(1.0, 0.97, 0.9) * (uRim * edge * edge * 0.55);
#endif
#ifdef GLOW
  vec3 col = mix(lit, base, uEmission);
#else
  vec3 col = lit;
#endif
#ifdef FOG
  float f = clamp((d - uFog.x) * uFog.y, 0.0, 1.0);
  col = mix(col, uFogColor, f);
#endif
  fragColor = vec4(col, uColor.a);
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

// The sky: a full-screen triangle behind everything. The vertex shader hands
// on the ray through each corner (uRay: the view's forward plus the screen's
// right and up at the frustum's edge); the ray is linear across the screen,
// so the interpolated one is exact and each pixel only normalises it.
inline constexpr const char* kSkyVertex = R"(
uniform mat3 uRay;
out vec3 vRay;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vRay = uRay * vec3(p, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The gradient from the ground colour through the horizon's to the top's,
// soft streaks of cloud just above the horizon (turning with the sky's
// rotation), and the sun with its glow. Written for a software rasteriser,
// where every pixel pays for each function: what is the same for the whole
// frame (the turn, the sun's direction) comes in as uniforms; the streaks'
// sin(4a + 1.3 sin 3a) of the azimuth a is built from cos a and sin a of the
// ray (multiple angles) and short series for the sine and cosine of the
// bounded phase, with no arc tangent; the sun's powers are products;
// constant divisors are written as products with their reciprocals (a
// division costs the rasteriser several multiplications).
inline constexpr const char* kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSun;
uniform vec2 uTurn;
uniform float uExposure;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vRay);
  float e = dir.y;
  bool up = e > 0.0;
  float t = pow(up ? e : min(-e * 6.0, 1.0), up ? 0.55 : 0.5);
  vec3 c = mix(uHorizon, up ? uTop : uGround, t);
  // cos and sin of the azimuth, turned by the sky's rotation.
  vec2 flat2 = dir.xz * inversesqrt(max(dot(dir.xz, dir.xz), 1e-12));
  float ca = flat2.x * uTurn.x - flat2.y * uTurn.y;
  float sa = flat2.y * uTurn.x + flat2.x * uTurn.y;
  float s2 = 2.0 * sa * ca, c2 = ca * ca - sa * sa;
  float s3 = sa * (3.0 - 4.0 * sa * sa);
  float s4 = 2.0 * s2 * c2, c4 = 1.0 - 2.0 * s2 * s2;
  // sin and cos of the phase 1.3 sin 3a (|phase| <= 1.3: the series' error is below 1e-8).
  float ph = 1.3 * s3, q = ph * ph;
  float sp = ph * (1.0 - q * (1.0 / 6.0) * (1.0 - q * (1.0 / 20.0) * (1.0 - q * (1.0 / 42.0) * (1.0 - q * (1.0 / 72.0) * (1.0 - q * (1.0 / 110.0))))));
  float cp = 1.0 - q * (1.0 / 2.0) * (1.0 - q * (1.0 / 12.0) * (1.0 - q * (1.0 / 30.0) * (1.0 - q * (1.0 / 56.0) * (1.0 - q * (1.0 / 90.0) * (1.0 - q * (1.0 / 132.0))))));
  float band = (s4 * cp + c4 * sp) * 0.5 + 0.5;
  float lift = (e - 0.1) * (1.0 / 0.07);
  float clouds = band * band * band * exp(-lift * lift);
  c = mix(c, vec3(1.0), clouds * 0.22);
  float s = max(dot(dir, uSun), 0.0);
  float p2 = s * s, p4 = p2 * p2, p8 = p4 * p4, p16 = p8 * p8;
  float p32 = p16 * p16, p64 = p32 * p32, p128 = p64 * p64, p256 = p128 * p128;
  c += vec3(1.0, 0.95, 0.8) * (p256 * p128 * p16 * 1.2 + p8 * p4 * 0.12);
  fragColor = vec4(c * uExposure, 1.0);
}
)";

// The smoothing pass' rectangles, given on the screen (-1 to 1).
inline constexpr const char* kSmoothVertex = R"(
layout(location = 0) in vec3 aPos;
void main() { gl_Position = vec4(aPos.xy, 1.0, 1.0); }
)";

// Smooth edges after the fact, for software rasterisers, where drawing four
// samples a pixel costs as much again as the frame: a pixel on the darker
// side of a contrasty edge is blended with its four neighbours, the more the
// higher the contrast; flat areas stay as they are. The scene's picture is
// read from a texture (nearest, clamped at the edges: the pixel and its
// neighbours by their texel offsets; on a software rasteriser that is
// cheaper than fetching each by its index); the UI is drawn afterwards,
// crisp. A software rasteriser runs both sides of a branch, so flat areas
// pay for the blend too.
inline constexpr const char* kSmoothFragment = R"(
uniform sampler2D uFrame;
uniform vec2 uTexel;  // one pixel in texture coordinates: 1 / the picture's size
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec2 uv = gl_FragCoord.xy * uTexel;
  vec3 c = texture(uFrame, uv).rgb;
  vec3 n = textureOffset(uFrame, uv, ivec2(0, 1)).rgb;
  vec3 s = textureOffset(uFrame, uv, ivec2(0, -1)).rgb;
  vec3 e = textureOffset(uFrame, uv, ivec2(1, 0)).rgb;
  vec3 w = textureOffset(uFrame, uv, ivec2(-1, 0)).rgb;
  float lc = luma(c), ln = luma(n), ls = luma(s), le = luma(e), lw = luma(w);
  float lo = min(lc, min(min(ln, ls), min(le, lw)));
  float hi = max(lc, max(max(ln, ls), max(le, lw)));
  vec3 around = (n + s + e + w) * 0.25;
  // Only the darker side of an edge takes the blend, so an edge blends one
  // pixel wide, as with samples, and colours meeting inside a shape keep.
  float k = lc < (ln + ls + le + lw) * 0.25 ? clamp((hi - lo - 0.08) * 4.0, 0.0, 0.5) : 0.0;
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

// Every program the renderer builds, for Programs::build and for the checks
// that validate them all (a new program goes into this list): its name, its
// two bodies and the lines put in front of both (after the version line).
struct ProgramBodies {
  const char* name;
  const char* vertex;
  const char* fragment;
  const char* defines;
};
inline constexpr ProgramBodies kPrograms[] = {
    {"lit", kLitVertex, kLitFragment, "#define FOG\n"},
    {"lit_near", kLitVertex, kLitFragment, ""},
    {"lit_glow", kLitVertex, kLitFragment, "#define FOG\n#define GLOW\n"},
    {"lit_waves", kLitVertex, kLitFragment, "#define FOG\n#define WAVES\n#define GLOW\n"},
    {"lit_rim", kLitVertex, kLitFragment, "#define FOG\n#define RIM\n#define GLOW\n"},
    {"sky", kSkyVertex, kSkyFragment, ""},
    {"smooth", kSmoothVertex, kSmoothFragment, ""},
    {"flat", kFlatVertex, kFlatFragment, ""},
    {"outline", kOutlineVertex, kOutlineFragment, ""},
};

}  // namespace sf::frontend::shaders
