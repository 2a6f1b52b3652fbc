#include "platform/render/RenderSystem.h"

#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Registry.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Terrain.h"
#include "platform/render/Window.h"

// Guide: render() walks the cameras in depth order. For each, collect() culls the renderers
// (frustum, layer mask, LOD group, terrain vegetation) and groups the survivors into batches
// of (material, mesh, submesh); drawCamera() uploads one instance buffer for all of them and
// issues one instanced draw per batch, then draws the particle systems as quads.

namespace stomp {

// [SECTION] culling helpers

namespace {

// Six half-spaces facing inwards: a point p is inside a plane when dot(n, p) + w >= 0. The planes
// are left unnormalised, which is enough for a sign test but not for measuring distances.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    // Rows of the clip matrix give the planes (Gribb and Hartmann), for -w <= x, y, z <= w.
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    // Row 3 yields clip w and row 0 clip x, so the sum states w + x >= 0, the left side; the
    // difference states w - x >= 0, the right side. The y and z pairs follow the same pattern.
    planes[0] = row(3) + row(0);
    planes[1] = row(3) - row(0);
    planes[2] = row(3) + row(1);
    planes[3] = row(3) - row(1);
    planes[4] = row(3) + row(2);
    planes[5] = row(3) - row(2);
  }
  // Compares the box's corner farthest along the plane normal with the plane. With n = (1, 0, 0)
  // and w = 10, a box centred at x = -12 with extent 1 gives -12 + 10 + 1 = -1 and is rejected,
  // while extent 3 gives 1 and stays. A box outside near a corner of the frustum can still pass,
  // so the test may keep too much but does not drop a box that reaches inside.
  bool intersects(const Bounds& b) const {
    for (const Vec4& p : planes) {
      const Vec3 n(p);
      if (glm::dot(n, b.center) + p.w + glm::dot(glm::abs(n), b.extents) < 0.0f) return false;
    }
    return true;
  }
};

// Passes switched off for profiling, from STOMPTOWN_RENDER_OFF (comma-separated: shadows, sky,
// standing, ground, blobs, particles, all); read once.
struct PassesOff {
  bool shadows = false, sky = false, standing = false, ground = false, blobs = false, particles = false;
  PassesOff() {
    const char* env = std::getenv("STOMPTOWN_RENDER_OFF");
    if (!env) return;
    const std::string s = env;
    // A plain substring search, so the separators do not matter: "sky,blobs" sets those two flags,
    // and "all" found anywhere in the value sets the six of them.
    const auto has = [&](const char* w) { return s.find(w) != std::string::npos || s.find("all") != std::string::npos; };
    shadows = has("shadows"), sky = has("sky"), standing = has("standing"), ground = has("ground");
    blobs = has("blobs"), particles = has("particles");
  }
};
// The static is built on the first call, so a change to the environment after that has no effect
// in this process.
const PassesOff& passesOff() {
  static const PassesOff p;
  return p;
}

}  // namespace

// [SECTION] GPU resources

namespace {

// The mesh shaders come in variants (see kMeshVariants): software rasterisers run both sides
// of a branch, so a sun shadow or a texture nobody uses would still cost every pixel.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
layout(location = 7) in vec3 aN0;
layout(location = 8) in vec3 aN1;
layout(location = 9) in vec3 aN2;
#ifdef SKINNED
layout(location = 10) in uvec4 aBones;
layout(location = 11) in vec4 aWeights;
uniform mat4 uBones[MAX_BONES];
#endif
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCamPos;
// Lit per vertex: the town's faces are flat, so a face's light is the same at every corner,
// and a software rasteriser pays for every operation left to the pixels.
out vec3 vLight;
out vec3 vEye;
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef SHADOWS
out vec3 vSun;
out vec3 vShadow;
#endif
void main() {
#ifdef SKINNED
  // The palette takes the mesh to the world; the instance matrices are identity.
  mat4 skin = uBones[aBones.x] * aWeights.x + uBones[aBones.y] * aWeights.y + uBones[aBones.z] * aWeights.z +
              uBones[aBones.w] * aWeights.w;
  vec4 w = skin * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(skin) * aNormal);
#else
  vec4 w = mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(aN0, aN1, aN2) * aNormal);
#endif
  vec3 sun = uSunColor * max(dot(n, uToSun), 0.0);
  vLight = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5);
  // Interpolated as a vector, its length stays exact across a large ground triangle.
  vEye = w.xyz - uCamPos;
#ifdef TEXTURED
  vUv = aUv;
#endif
#ifdef SHADOWS
  vSun = sun;
  // Looked up a little off the surface, along its normal, so a face never shadows itself.
  vec4 l = uLightViewProj * vec4(w.xyz + n * uNormalOffset, 1.0);
  vShadow = l.xyz / l.w * 0.5 + 0.5;
#else
  vLight += sun;
#endif
  gl_Position = uViewProj * w;
}
)";

const char* kMeshFs = R"(
in vec3 vLight;
in vec3 vEye;
#ifdef TEXTURED
in vec2 vUv;
#endif
#ifdef SHADOWS
in vec3 vSun;
in vec3 vShadow;
#endif
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform vec4 uTexST;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowWrap;  // from the map's window to where its texels wrap in the texture
uniform float uFogDensity;
uniform float uFogStart;
uniform vec3 uFogColor;
#ifdef SEE_THROUGH
uniform vec4 uSight;  // xyz: the sight line's far end from the eye; w: its radius
const float kDither[16] = float[16](0., 8., 2., 10., 12., 4., 14., 6., 3., 11., 1., 9., 15., 7., 13., 5.);
#endif
out vec4 fragColor;
void main() {
#ifdef SEE_THROUGH
  // A screen-door fade: no blending, so nothing needs sorting and depth still works.
  float t = clamp(dot(vEye, uSight.xyz) / max(dot(uSight.xyz, uSight.xyz), 1e-4), 0.0, 1.0);
  float off = length(vEye - uSight.xyz * t);
  float fade = (1.0 - smoothstep(uSight.w * 0.55, uSight.w, off)) * (1.0 - smoothstep(0.85, 0.95, t));
  ivec2 q = ivec2(gl_FragCoord.xy) & 3;
  if (fade * 0.8 > (kDither[q.y * 4 + q.x] + 0.5) / 16.0) discard;
#endif
#ifdef TEXTURED
  vec4 base = uColor * texture(uTex, vUv * uTexST.xy + uTexST.zw);
#else
  vec4 base = uColor;
#endif
  vec3 light = vLight;
#ifdef SHADOWS
  // One hardware-filtered compare: a soft edge one texel wide. Outside the map is sunlit.
  vec3 inMap = step(vec3(0.0), vShadow) * step(vShadow, vec3(1.0));
  light += vSun * (1.0 - uShadowStrength * (1.0 - texture(uShadowMap, vec3(vShadow.xy + uShadowWrap, vShadow.z))) * inMap.x * inMap.y * inMap.z);
#endif
  vec3 c = base.rgb * light + uEmission;
  float d = uFogDensity * max(sqrt(dot(vEye, vEye)) - uFogStart, 0.0);
  fragColor = vec4(mix(uFogColor, c, clamp(exp(-d * d), 0.0, 1.0)), base.a);
}
)";

const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
uniform mat4 uLightViewProj;
#ifdef SKINNED
layout(location = 10) in uvec4 aBones;
layout(location = 11) in vec4 aWeights;
uniform mat4 uBones[MAX_BONES];
void main() {
  mat4 skin = uBones[aBones.x] * aWeights.x + uBones[aBones.y] * aWeights.y + uBones[aBones.z] * aWeights.z +
              uBones[aBones.w] * aWeights.w;
  gl_Position = uLightViewProj * skin * vec4(aPos, 1.0);
}
#else
void main() { gl_Position = uLightViewProj * mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0); }
#endif
)";

// Empty on purpose: the depth target has no colour attachment, and the rasteriser writes depth by
// itself.
const char* kDepthFs = R"(#version 330 core
void main() {}
)";

// Copies the cached depth of the still casters into the map over a rectangle of texels.
const char* kDepthCopyVs = R"(#version 330 core
uniform vec4 uRect;  // x0, y0, x1, y1 in texels
uniform float uSize;
void main() {
  vec2 c = vec2(gl_VertexID == 1 || gl_VertexID == 2 || gl_VertexID == 4 ? 1.0 : 0.0,
                gl_VertexID == 2 || gl_VertexID == 4 || gl_VertexID == 5 ? 1.0 : 0.0);
  gl_Position = vec4(mix(uRect.xy, uRect.zw, c) / uSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kDepthCopyFs = R"(#version 330 core
uniform sampler2D uCache;
void main() { gl_FragDepth = texelFetch(uCache, ivec2(gl_FragCoord.xy), 0).r; }
)";

// The sky behind everything: a triangle over the whole screen at the far plane, coloured by
// the height of the view ray through each pixel.
const char* kSkyVs = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The square root moves the colour towards the zenith early: a ray with y = 0.25 is already half
// way. Rays at or below the horizon clamp to 0 and give exactly uHorizon, which lets drawCamera()
// skip the rows under the horizon.
const char* kSkyFs = R"(#version 330 core
in vec3 vDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
  float up = sqrt(clamp(normalize(vDir).y, 0.0, 1.0));
  fragColor = vec4(mix(uHorizon, uZenith, up), 1.0);
}
)";

// Blob shadows: unit quads on the ground, darkest in the middle.
const char* kBlobVs = R"(#version 330 core
layout(location = 0) in vec4 aBlob;
layout(location = 1) in float aAlpha;
uniform mat4 uViewProj;
out vec2 vUv;
out float vAlpha;
void main() {
  vec2 c = vec2(gl_VertexID == 1 || gl_VertexID == 2 || gl_VertexID == 4 ? 1.0 : -1.0,
                gl_VertexID == 2 || gl_VertexID == 4 || gl_VertexID == 5 ? 1.0 : -1.0);
  vUv = c;
  vAlpha = aAlpha;
  gl_Position = uViewProj * vec4(aBlob.x + c.x * aBlob.w, aBlob.y, aBlob.z + c.y * aBlob.w, 1.0);
}
)";

// Full darkness reaches out to 0.35 of the radius and fades to nothing at 1. The quad's corners
// lie at length 1.41, beyond the fade, so they are discarded and the blob looks round.
const char* kBlobFs = R"(#version 330 core
in vec2 vUv;
in float vAlpha;
out vec4 fragColor;
void main() {
  float a = vAlpha * (1.0 - smoothstep(0.35, 1.0, length(vUv)));
  if (a < 0.004) discard;
  fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

// The corners arrive in world space, already turned towards the camera by drawParticles(), so only
// the view projection is left to apply.
const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// uSoft rounds off the square of a system without a texture, using the distance from the quad's
// centre. Nearly transparent pixels are dropped before blending.
const char* kParticleFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uSoft;
out vec4 fragColor;
void main() {
  vec4 c = vColor * texture(uTex, vUv);
  if (uSoft != 0) c.a *= 1.0 - smoothstep(0.35, 1.0, length(vUv * 2.0 - 1.0));
  if (c.a < 0.004) discard;
  fragColor = c;
}
)";

// Returns 0 on failure after logging the driver's message, cut to the 2048-byte buffer. The failed
// shader object is deleted here, so the caller has nothing to free for it.
GLuint compile(GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::error(std::string("renderer: shader does not compile: ") + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint link(const char* vs, const char* fs) {
  const GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
  if (!v || !f) {
    // The stage that compiled goes too (deleting 0 does nothing).
    glDeleteShader(v);
    glDeleteShader(f);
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
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::error(std::string("renderer: shaders do not link: ") + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Bit 0: sun shadow map; bit 1: main texture; bit 2: thinned out on the sight line; bit 3: bent
// by a bone palette.
constexpr int kMeshVariants = 16;
constexpr int kShadowed = 1, kTextured = 2, kSeeThrough = 4, kSkinned = 8;

std::string shaderHead(bool skinned) {
  std::string head = "#version 330 core\n";
  if (skinned) head += "#define SKINNED 1\n#define MAX_BONES " + std::to_string(SkinnedMeshRenderer::kMaxBones) + "\n";
  return head;
}

GLuint linkMesh(int variant) {
  std::string head = shaderHead(variant & kSkinned);
  if (variant & kShadowed) head += "#define SHADOWS 1\n";
  if (variant & kTextured) head += "#define TEXTURED 1\n";
  if (variant & kSeeThrough) head += "#define SEE_THROUGH 1\n";
  return link((head + kMeshVs).c_str(), (head + kMeshFs).c_str());
}

struct MeshShader {
  GLuint program = 0;
  GLint uViewProj = -1, uColor = -1, uEmission = -1, uTex = -1, uTexST = -1, uToSun = -1, uSunColor = -1,
        uAmbient = -1, uCamPos = -1, uFogDensity = -1, uFogStart = -1, uFogColor = -1;
  GLint uLightViewProj = -1, uNormalOffset = -1, uGroundAmbient = -1, uShadowMap = -1, uShadowStrength = -1, uShadowWrap = -1;
  GLint uBones = -1;
  GLint uSight = -1;
  bool init(int variant) {
    program = linkMesh(variant);
    if (!program) return false;
    auto u = [&](const char* n) { return glGetUniformLocation(program, n); };
    uViewProj = u("uViewProj"), uColor = u("uColor"), uEmission = u("uEmission"), uTex = u("uTex");
    uTexST = u("uTexST"), uToSun = u("uToSun"), uSunColor = u("uSunColor"), uAmbient = u("uAmbient");
    uCamPos = u("uCamPos"), uFogDensity = u("uFogDensity"), uFogColor = u("uFogColor"), uFogStart = u("uFogStart");
    uLightViewProj = u("uLightViewProj"), uNormalOffset = u("uNormalOffset"), uGroundAmbient = u("uGroundAmbient");
    uShadowMap = u("uShadowMap"), uShadowStrength = u("uShadowStrength"), uShadowWrap = u("uShadowWrap");
    uBones = u("uBones");
    uSight = u("uSight");
    return true;
  }
};

struct GpuMesh {
  std::weak_ptr<Mesh> source;
  uint64_t revision = ~0ull;
  GLuint vao = 0, vbo = 0, ebo = 0, skinVbo = 0;
};

// Like GpuMesh, but it also remembers the resolution limit used for the upload, so a change of
// quality level uploads the texture again even though its own revision is unchanged.
struct GpuTexture {
  std::weak_ptr<Texture> source;
  uint64_t revision = ~0ull;
  int limit = -1;
  GLuint id = 0;
};

// One instance is a 4x4 model matrix followed by a 3x3 normal matrix: 25 floats or 100 bytes. The
// shader locations 3 to 9, the filling loop in drawCamera() and the offsets in both mesh passes
// depend on this layout.
constexpr int kInstanceFloats = 16 + 9;

// The instanced attributes of the bound vertex array read `vbo` from instance `first` on:
// the model matrix's four columns (3-6) and the normal matrix's three (7-9).
void pointAtInstances(GLuint vbo, size_t first) {
  const GLsizei stride = kInstanceFloats * sizeof(float);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const size_t base = first * kInstanceFloats * sizeof(float);
  for (int c = 0; c < 4; ++c)
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
  for (int c = 0; c < 3; ++c)
    glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + (16 + c * 3) * sizeof(float)));
}

}  // namespace

unsigned linkShaderProgram(const char* vertexSource, const char* fragmentSource) { return link(vertexSource, fragmentSource); }

struct RenderSystem::Gpu {
  bool ok = false;
  MeshShader shaders[kMeshVariants];
  GLuint particleProgram = 0;
  GLint pViewProj = -1, pTex = -1, pSoft = -1;
  GLuint depthProgram = 0, skyProgram = 0, blobProgram = 0, skinnedDepthProgram = 0, copyProgram = 0;
  GLint cRect = -1, cSize = -1, cCache = -1;
  GLint dSkinLightViewProj = -1, dSkinBones = -1;
  GLint dLightViewProj = -1, sInvViewProj = -1, sZenith = -1, sHorizon = -1, bViewProj = -1;
  GLuint emptyVao = 0, blobVao = 0, blobVbo = 0;
  std::vector<float> blobData;
  // The sun's depth map, made at the size the quality level asks for, and when and how it was
  // last drawn.
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  bool shadowSoft = false;
  RenderSystem::ShadowView shadowView;
  const Camera* shadowCamera = nullptr;
  long long shadowFrame = -1;
  // The still casters' depth, laid out as the map (see [SECTION] shadows).
  GLuint cacheFbo = 0, cacheTex = 0;
  // What the cache holds.
  bool cacheValid = false;
  uint32_t cacheId = 0;      // the renderers drawn in it as still casters carry it
  uint32_t cachedCount = 0;  // how many do
  Vec3 cacheSun{0.0f};
  // This frame's casters; texels (in the sun's view) to draw again, and those the moving
  // casters covered, stale next frame.
  std::vector<Renderer*> stillCasters, movingCasters;
  struct Rect {
    int x0, y0, x1, y1;
  };
  std::vector<Rect> staleRects, movedRects, shadowPieces, shadowCopies, shadowClears, restoreRects;
  // The frame's shadow passes: instances of every pass in one buffer, runs per pass.
  struct ShadowItem {
    const Mesh* mesh;
    int submesh;
    Renderer* renderer;
    int palette;  // first matrix in shadowPalettes, or -1
    Mat4 model;
  };
  struct ShadowRun {
    Renderer* renderer;
    int submesh;
    size_t first, count;
    int palette;
  };
  struct ShadowPass {
    bool toCache;  // still casters into the cache (its rect cleared first), else moving ones into the map
    Rect rect;     // scissor, in the texture
    Mat4 viewProj;
    size_t firstRun, runCount;
  };
  std::vector<ShadowItem> shadowScratch;
  std::vector<ShadowRun> shadowRuns;
  std::vector<ShadowPass> shadowPasses;
  std::vector<Mat4> shadowPalettes;
  std::vector<int> movingPalettes;  // per moving caster: its palette, or -1
  std::vector<float> shadowInstances;
  GLuint shadowInstanceVbo = 0;
  size_t shadowInstanceCapacity = 0;
  // The scene's own target when the quality level draws it below the window's resolution:
  // cameras draw here and the result is stretched over the window before the GUI.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneW = 0, sceneH = 0;
  // Zero is the window's own framebuffer. drawShadowMap() binds its own target in the middle of a
  // camera and uses this to find the way back.
  GLuint target = 0;  // where the cameras draw this frame
  GLuint instanceVbo = 0;
  // In bytes, not in floats or instances.
  size_t instanceCapacity = 0;
  GLuint particleVao = 0, particleVbo = 0;
  GLuint white = 0;
  int textureLimit = 0;  // the runtime's, copied at the start of each render
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTexture> textures;
  std::vector<float> instanceData;
  std::vector<float> particleData;
  struct ParticleDraw {
    ParticleSystem* ps;
    float dist;
  };
  std::vector<ParticleDraw> particleDraws;
  std::vector<std::pair<float, const Particle*>> particleOrder;
  // Counts drawn frames, not headless ones; it times both the shadow map's refresh and the cache
  // sweep.
  long long frames = 0;

  bool init() {
    for (int v = 0; v < kMeshVariants; ++v)
      if (!shaders[v].init(v)) return false;
    particleProgram = link(kParticleVs, kParticleFs);
    depthProgram = link((shaderHead(false) + kDepthVs).c_str(), kDepthFs);
    skinnedDepthProgram = link((shaderHead(true) + kDepthVs).c_str(), kDepthFs);
    skyProgram = link(kSkyVs, kSkyFs);
    blobProgram = link(kBlobVs, kBlobFs);
    copyProgram = link(kDepthCopyVs, kDepthCopyFs);
    if (!particleProgram || !depthProgram || !skyProgram || !blobProgram || !skinnedDepthProgram || !copyProgram) return false;
    cRect = glGetUniformLocation(copyProgram, "uRect");
    cSize = glGetUniformLocation(copyProgram, "uSize");
    cCache = glGetUniformLocation(copyProgram, "uCache");
    dLightViewProj = glGetUniformLocation(depthProgram, "uLightViewProj");
    dSkinLightViewProj = glGetUniformLocation(skinnedDepthProgram, "uLightViewProj");
    dSkinBones = glGetUniformLocation(skinnedDepthProgram, "uBones");
    sInvViewProj = glGetUniformLocation(skyProgram, "uInvViewProj");
    sZenith = glGetUniformLocation(skyProgram, "uZenith");
    sHorizon = glGetUniformLocation(skyProgram, "uHorizon");
    bViewProj = glGetUniformLocation(blobProgram, "uViewProj");
    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &blobVao);
    glGenBuffers(1, &blobVbo);
    glBindVertexArray(blobVao);
    glBindBuffer(GL_ARRAY_BUFFER, blobVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(0));
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(1, 1);
    glBindVertexArray(0);
    pViewProj = glGetUniformLocation(particleProgram, "uViewProj");
    pTex = glGetUniformLocation(particleProgram, "uTex");
    pSoft = glGetUniformLocation(particleProgram, "uSoft");
    glGenBuffers(1, &instanceVbo);
    glGenBuffers(1, &shadowInstanceVbo);
    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleVbo);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    const GLsizei stride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);
    const uint32_t px = 0xffffffffu;
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
  }

  void release() {
    for (auto& [k, m] : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ebo);
      if (m.skinVbo) glDeleteBuffers(1, &m.skinVbo);
    }
    for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
    meshes.clear();
    textures.clear();
    if (white) glDeleteTextures(1, &white);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    if (shadowInstanceVbo) glDeleteBuffers(1, &shadowInstanceVbo);
    if (particleVbo) glDeleteBuffers(1, &particleVbo);
    if (particleVao) glDeleteVertexArrays(1, &particleVao);
    for (MeshShader& m : shaders)
      if (m.program) glDeleteProgram(m.program);
    for (GLuint prog : {depthProgram, skyProgram, blobProgram, skinnedDepthProgram, copyProgram})
      if (prog) glDeleteProgram(prog);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    if (blobVao) glDeleteVertexArrays(1, &blobVao);
    if (blobVbo) glDeleteBuffers(1, &blobVbo);
    releaseShadowTarget();
    releaseSceneTarget();
    if (particleProgram) glDeleteProgram(particleProgram);
  }

  // Clears the ids and the size as well, so it can be called again, and the next sceneTarget()
  // call with a real size builds a new target.
  void releaseSceneTarget() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    sceneFbo = sceneColor = sceneDepth = 0;
    sceneW = sceneH = 0;
  }

  // False when the driver will not give the target; the scene is then drawn at full size.
  bool sceneTarget(int w, int h) {
    if (w == sceneW && h == sceneH) return sceneFbo != 0;  // a size refused once is not asked again
    releaseSceneTarget();
    glGenRenderbuffers(1, &sceneColor);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      Log::error("renderer: no " + std::to_string(w) + "x" + std::to_string(h) +
                 " scene target on this driver, drawing at full size");
      releaseSceneTarget();
    }
    // Stored after the failure branch, since releaseSceneTarget() sets both to zero. A refused
    // size is thus kept together with sceneFbo = 0, which is what the early return at the top
    // looks for.
    sceneW = w, sceneH = h;
    return sceneFbo != 0;
  }

  void releaseShadowTarget() {
    for (GLuint* t : {&shadowTex, &cacheTex}) {
      if (*t) glDeleteTextures(1, t);
      *t = 0;
    }
    for (GLuint* f : {&shadowFbo, &cacheFbo}) {
      if (*f) glDeleteFramebuffers(1, f);
      *f = 0;
    }
    cacheValid = false;
  }

  // A square sixteen-bit depth texture and a framebuffer drawing into it; false when incomplete.
  static bool depthTarget(int size, GLint filter, bool compare, GLuint& tex, GLuint& fbo) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Sixteen bits: half the memory a software rasteriser writes and reads, and still
    // millimetres over the sun's 320 m of depth.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Texels wrap round: the map slides over the texture (see [SECTION] shadows).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, compare ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
  }

  // False when the driver will not give a depth target of that size; shadows are then off.
  bool shadowTarget(int size, bool soft) {
    if (size == shadowSize && soft == shadowSoft) return shadowFbo != 0;
    releaseShadowTarget();
    shadowSize = size;
    shadowSoft = soft;
    shadowFrame = -1;
    if (size <= 0) return false;
    // Linear filtering compares four texels: a soft edge, at four times the lookups.
    const bool complete = depthTarget(size, soft ? GL_LINEAR : GL_NEAREST, true, shadowTex, shadowFbo) &&
                          depthTarget(size, GL_NEAREST, false, cacheTex, cacheFbo);
    if (!complete) {
      Log::error("renderer: no " + std::to_string(size) + " shadow map on this driver, shadows are off");
      releaseShadowTarget();
    }
    return shadowFbo != 0;
  }

  // Meshes and textures are cached by address; an expired owner means the address may now
  // belong to someone else, so such entries are rebuilt or swept.
  GpuMesh& mesh(const std::shared_ptr<Mesh>& m) {
    GpuMesh& g = meshes[m.get()];
    if (g.source.expired() || g.source.lock() != m) g.revision = ~0ull;
    if (g.revision == m->revision()) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ebo);
    }
    g.source = m;
    g.revision = m->revision();
    std::vector<float> v;
    v.reserve(m->vertices().size() * 8);
    for (size_t i = 0; i < m->vertices().size(); ++i) {
      const Vec3 &p = m->vertices()[i], &n = m->normals()[i];
      const Vec2& t = m->uvs()[i];
      v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices().size() * sizeof(uint32_t)),
                 m->indices().data(), GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    for (int i = 3; i <= 9; ++i) {
      glEnableVertexAttribArray(i);
      glVertexAttribDivisor(i, 1);
    }
    if (m->skinned()) {
      // Four bone indices (bytes) and four weights per vertex, beside the shared layout.
      if (!g.skinVbo) glGenBuffers(1, &g.skinVbo);
      constexpr size_t kSkinStride = 4 + 4 * sizeof(float);
      std::vector<uint8_t> skin(m->vertices().size() * kSkinStride);
      for (size_t i = 0; i < m->vertices().size(); ++i) {
        std::memcpy(&skin[i * kSkinStride], m->boneIndices()[i].data(), 4);
        std::memcpy(&skin[i * kSkinStride + 4], &m->boneWeights()[i][0], 4 * sizeof(float));
      }
      glBindBuffer(GL_ARRAY_BUFFER, g.skinVbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size()), skin.data(), GL_STATIC_DRAW);
      glEnableVertexAttribArray(10);
      glVertexAttribIPointer(10, 4, GL_UNSIGNED_BYTE, kSkinStride, reinterpret_cast<void*>(0));
      glEnableVertexAttribArray(11);
      glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, kSkinStride, reinterpret_cast<void*>(4));
    }
    glBindVertexArray(0);
    return g;
  }

  // Returns the GL texture for t, uploading it if the texture, its revision or the resolution
  // limit has changed. Null and empty textures share the white texel and get no cache entry. An
  // upload binds on the active texture unit, which must be unit 0 here, as unit 1 holds the shadow
  // map during the mesh pass.
  GLuint texture(const std::shared_ptr<Texture>& t) {
    if (!t || t->width() == 0 || t->height() == 0) return white;
    GpuTexture& g = textures[t.get()];
    const int limit = textureLimit;
    if (g.source.expired() || g.source.lock() != t) g.revision = ~0ull;
    if (g.revision == t->revision() && g.limit == limit) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    g.source = t;
    g.revision = t->revision();
    g.limit = limit;
    const Texture img = limit > 0 ? t->downsampled(limit) : *t;
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width(), img.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.pixels().data());
    // The minifying filter reads mipmaps; without a full chain GL treats the texture as incomplete
    // and it would not sample properly.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return g.id;
  }

  void sweep() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.source.expired()) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ebo);
        if (it->second.skinVbo) glDeleteBuffers(1, &it->second.skinVbo);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.source.expired()) {
        glDeleteTextures(1, &it->second.id);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }
};

// [SECTION] system

RenderSystem::RenderSystem() = default;

// A missing or closed window leaves both window_ and gpu_ null, the headless state that render()
// and the screenshot methods test for. The context is made current before init(), which calls GL
// at once. If init() fails, window_ stays set but ok is false, so render() only culls.
RenderSystem::RenderSystem(Window* window) : window_(window) {
  if (!window_ || !window_->isOpen()) {
    window_ = nullptr;
    return;
  }
  window_->makeCurrent();
  gpu_ = std::make_unique<Gpu>();
  gpu_->ok = gpu_->init();
  if (!gpu_->ok) Log::error("renderer: drawing is off, only visibility is kept");
}

// GL names can be deleted only with their context current, so nothing is released once the window
// has closed.
RenderSystem::~RenderSystem() {
  if (gpu_ && window_ && window_->isOpen()) {
    window_->makeCurrent();
    gpu_->release();
  }
}

// Run at the start of render(), so that a flag set later by cull() means at least one camera saw
// the renderer this frame. Renderers of another Runtime keep their flags.
void RenderSystem::markAllInvisible(Runtime& rt) {
  for (Renderer* r : Registry<Renderer>::of(rt).items())
    if (&r->runtime() == &rt) r->setVisible(false);
}

// Copies the result of cull() into batches the caller owns. It is not a pure query: it overwrites
// items_ and runs_, marks renderers visible and adds to the current statistics.
std::vector<DrawBatch> RenderSystem::collect(Runtime& rt, Camera& cam, const Vec2& screen) {
  cull(rt, cam, screen);
  std::vector<DrawBatch> batches;
  for (const Run& run : runs_) {
    DrawBatch b{run.material, run.renderer->sharedMesh(), run.submesh, {}};
    // A run covers count neighbouring items from first on, so with first = 4 and count = 3 the
    // models come from items 4, 5 and 6.
    for (size_t i = run.first; i < run.first + run.count; ++i) b.models.push_back(items_[i].model);
    batches.push_back(std::move(b));
  }
  return batches;
}

bool RenderSystem::inSightLine(const Renderer& r) const {
  if (sightRadius_ <= 0.0f || !r.sharedMesh()) return false;
  const Bounds b = r.sharedMesh()->bounds().transformed(r.transform().localToWorld());
  // The segment against the box grown by the radius (slabs).
  const Vec3 lo = b.min() - Vec3(sightRadius_), hi = b.max() + Vec3(sightRadius_);
  const Vec3 d = sightTo_ - sightFrom_;
  float t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-6f) {
      if (sightFrom_[i] < lo[i] || sightFrom_[i] > hi[i]) return false;
      continue;
    }
    float ta = (lo[i] - sightFrom_[i]) / d[i], tb = (hi[i] - sightFrom_[i]) / d[i];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

void RenderSystem::cull(Runtime& rt, Camera& cam, const Vec2& screen) {
  const Mat4 viewProj = cam.projectionMatrix(cam.aspect(screen)) * cam.viewMatrix();
  const Frustum frustum(viewProj);
  const Vec3 eye = cam.transform().position();

  // LOD groups first: which of their renderers this camera may draw (any group may allow it).
  lodAllowed_.clear();
  for (LODGroup* g : Registry<LODGroup>::of(rt).items()) {
    if (&g->runtime() != &rt || g->destroyed() || !g->isActiveAndEnabled()) continue;
    const int level = g->select(cam);
    for (int l = 0; l < g->lodCount(); ++l)
      for (Renderer* r : g->levelRenderers(l)) lodAllowed_.emplace_back(r, l == level);
  }
  std::sort(lodAllowed_.begin(), lodAllowed_.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : a.second > b.second; });
  const Terrain* terrain = Terrain::activeTerrain(rt);

  // The sight line belongs to the camera it was set from.
  const bool sightHere = sightRadius_ > 0.0f && glm::length(eye - sightFrom_) < 1.0f;
  items_.clear();
  palettes_.clear();
  for (Renderer* r : Registry<Renderer>::of(rt).items()) {
    if (&r->runtime() != &rt || r->destroyed() || !r->isActiveAndEnabled() || !r->sharedMesh()) continue;
    ++stats_.renderers;
    const GameObject& obj = r->gameObject();
    if (obj.layer() >= 0 && obj.layer() < 32 && !(cam.cullingMask & (1u << obj.layer()))) continue;
    if (!lodAllows(r)) {
      ++stats_.culledByLod;
      continue;
    }
    const bool skinned = r->gpuSkinned();
    const Mat4 model = skinned ? Mat4(1.0f) : obj.transform().localToWorld();
    const Bounds b = skinned ? r->bounds() : r->sharedMesh()->bounds().transformed(model);
    if (!frustum.intersects(b)) {
      ++stats_.culledByFrustum;
      continue;
    }
    const float centre = glm::length(b.center - eye);
    if (terrain && !terrain->allows(*r, centre)) continue;
    const float near = std::max(centre - glm::length(b.extents), 0.0f);
    const bool seeThrough = r->fadeInSightLine && sightHere && inSightLine(*r);
    if (!r->isVisible()) ++stats_.visible;
    r->setVisible(true);
    Mesh* mesh = r->sharedMesh().get();
    const int subs = mesh->submeshCount();
    const int mats = static_cast<int>(r->materials().size());
    // A skinned body's palette, once per camera: its submeshes share it.
    int palette = -1;
    if (skinned) {
      palette = static_cast<int>(palettes_.size());
      static_cast<SkinnedMeshRenderer*>(r)->palette(palettes_);
    }
    // Material i draws submesh i; spare submeshes take the last material.
    for (int s = 0; s < subs; ++s) {
      Material* m = mats == 0 ? nullptr : r->materials()[std::min(s, mats - 1)].get();
      items_.push_back({m, mesh, s, r, model, r->castShadows, near, b.center.y + b.extents.y, palette, seeThrough});
    }
  }
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    return std::make_tuple(!a.casts, a.material, a.mesh, a.submesh, a.seeThrough, a.palette) <
           std::make_tuple(!b.casts, b.material, b.mesh, b.submesh, b.seeThrough, b.palette);
  });
  runs_.clear();
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    // Each skinned item is its own run: its palette is its own.
    if (runs_.empty() || runs_.back().material != it.material || items_[runs_.back().first].mesh != it.mesh ||
        runs_.back().submesh != it.submesh || runs_.back().casts != it.casts || runs_.back().seeThrough != it.seeThrough ||
        it.palette >= 0 || runs_.back().palette >= 0)
      runs_.push_back({it.material, it.renderer, it.submesh, i, 0, it.casts, it.near, it.top, it.palette, it.seeThrough});
    ++runs_.back().count;
    runs_.back().near = std::min(runs_.back().near, it.near);
    runs_.back().top = std::max(runs_.back().top, it.top);
  }
  // A software rasteriser tests depth before it shades, so what is drawn first hides the
  // pixels behind it for free. Everything that stands goes near to far; the layers lying on
  // the ground come last (the houses in front of them already hide much of them), highest
  // first: markings and pavements hide the road under them, and the roads the ground.
  // Ties keep their collected order through `first`, which is unique: a stable sort would
  // allocate its buffer every frame.
  std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
    const bool ga = a.onGround(), gb = b.onGround();
    if (ga != gb) return gb;
    if (!ga && a.near != b.near) return a.near < b.near;
    if (ga && a.top != b.top) return a.top > b.top;
    return a.first < b.first;
  });
}

bool RenderSystem::lodAllows(const Renderer* r) const {
  if (lodAllowed_.empty()) return true;
  auto it = std::lower_bound(lodAllowed_.begin(), lodAllowed_.end(), r,
                             [](const auto& e, const Renderer* k) { return e.first < k; });
  return it == lodAllowed_.end() || it->first != r || it->second;
}

void RenderSystem::keepViews(Runtime& rt, const Vec2& screen) {
  viewsOf_ = &rt;
  views_.clear();
  lodGroups_.clear();
  lodLevels_.clear();
  for (LODGroup* g : Registry<LODGroup>::of(rt).items())
    if (&g->runtime() == &rt && !g->destroyed() && g->isActiveAndEnabled())
      lodGroups_.emplace_back(g, g->gameObject().handle());
  for (Camera* cam : cameras_) {
    View v;
    v.viewProj = cam->projectionMatrix(cam->aspect(screen)) * cam->viewMatrix();
    v.eye = cam->transform().position();
    v.mask = cam->cullingMask;
    v.firstLod = lodLevels_.size();
    // Selecting keeps currentLOD as a drawn frame leaves it.
    for (const auto& g : lodGroups_) lodLevels_.push_back(const_cast<LODGroup*>(g.first)->select(*cam));
    views_.push_back(v);
  }
}

bool RenderSystem::visibleNow(const Renderer& r) const {
  if (!viewsOf_ || &r.runtime() != viewsOf_ || r.destroyed() || !r.isActiveAndEnabled() || !r.sharedMesh()) return false;
  const GameObject& obj = r.gameObject();
  const Terrain* terrain = Terrain::activeTerrain(*viewsOf_);
  // A skinned body's bounds walk its bones, which costs more than matching it to the LOD
  // groups: it meets the groups first and its bounds are found only for a view that shows
  // its level. Any other renderer meets the frustum first (most are listed in no group).
  const bool skinned = r.gpuSkinned();
  std::optional<Bounds> bounds;
  const auto inSight = [&](const View& v) {
    if (!bounds) bounds = skinned ? r.bounds() : r.sharedMesh()->bounds().transformed(obj.transform().localToWorld());
    if (!Frustum(v.viewProj).intersects(*bounds)) return false;
    return !terrain || terrain->allows(r, glm::length(bounds->center - v.eye));
  };
  for (const View& v : views_) {
    if (obj.layer() >= 0 && obj.layer() < 32 && !(v.mask & (1u << obj.layer()))) continue;
    if (!skinned && !inSight(v)) continue;
    // As in cull: a renderer some group lists is drawn when any group listing it allows it.
    // Only live groups are read; the kept ones are matched to them, never dereferenced.
    bool listed = false, allowed = false;
    for (LODGroup* g : Registry<LODGroup>::of(*viewsOf_).items()) {
      if (allowed || lodGroups_.empty()) break;
      if (&g->runtime() != viewsOf_ || g->destroyed() || !g->contains(&r)) continue;
      const ObjectHandle h = g->gameObject().handle();
      for (size_t i = 0; i < lodGroups_.size(); ++i) {
        if (lodGroups_[i].first != g || !(lodGroups_[i].second == h)) continue;
        listed = true;
        const int level = lodLevels_[v.firstLod + i];
        allowed = level >= 0 && g->inLevel(&r, level);
        break;
      }
    }
    if (listed && !allowed) continue;
    if (skinned && !inSight(v)) continue;
    return true;
  }
  return false;
}

void RenderSystem::render(Runtime& rt) {
  stats_ = RenderStats();
  Camera::allCameras(rt, cameras_);
  const std::vector<Camera*>& cameras = cameras_;
  const bool draw = window_ && gpu_ && gpu_->ok;
  const Vec2 screen = draw ? window_->size() : rt.screenSize();
  if (onDemand_ && !draw) {
    keepViews(rt, screen);
    return;
  }
  markAllInvisible(rt);
  stats_.cameras = static_cast<int>(cameras.size());
  if (!draw) {
    for (Camera* cam : cameras) cull(rt, *cam, screen);
    return;
  }
  Gpu& g = *gpu_;
  g.textureLimit = rt.quality().masterTextureLimit();
  window_->makeCurrent();
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
  if (cameras.empty()) {
    const Vec4 sky = RenderSettings::of(rt).skyColor;
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // Below full scale the cameras draw into a smaller target, stretched over the window after.
  const float scale = std::clamp(rt.quality().current().renderScale, 0.25f, 1.0f);
  const int sw = static_cast<int>(std::lround(screen.x * scale)), sh = static_cast<int>(std::lround(screen.y * scale));
  const bool scaled = !cameras.empty() && scale < 1.0f && sw > 0 && sh > 0 && g.sceneTarget(sw, sh);
  g.target = scaled ? g.sceneFbo : 0;
  glBindFramebuffer(GL_FRAMEBUFFER, g.target);
  const Vec2 drawn = scaled ? Vec2(sw, sh) : screen;
  for (Camera* cam : cameras) drawCamera(rt, *cam, drawn);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
  if (scaled) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, static_cast<GLint>(screen.x), static_cast<GLint>(screen.y), GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    g.target = 0;
  }
  if (++gpu_->frames % 600 == 0) gpu_->sweep();
}

void RenderSystem::drawCamera(Runtime& rt, Camera& cam, const Vec2& screen) {
  Gpu& g = *gpu_;
  const GLint vx = static_cast<GLint>(cam.viewport.x * screen.x), vy = static_cast<GLint>(cam.viewport.y * screen.y);
  const GLsizei vw = static_cast<GLsizei>(cam.viewport.z * screen.x), vh = static_cast<GLsizei>(cam.viewport.w * screen.y);
  if (vw <= 0 || vh <= 0) return;
  glViewport(vx, vy, vw, vh);
  glScissor(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  const RenderSettings& rs = RenderSettings::of(rt);
  switch (cam.clearFlags) {
    case CameraClear::Sky:
    case CameraClear::SolidColor: {
      // A gradient sky is drawn over the horizon colour after the scene, where nothing stands.
      const Vec4 c = cam.clearFlags != CameraClear::Sky ? cam.backgroundColor
                     : rs.skyGradient                   ? rs.skyHorizonColor
                                                        : rs.skyColor;
      glClearColor(c.r, c.g, c.b, 1.0f);
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClear::DepthOnly:
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClear::Nothing:
      break;
  }

  cull(rt, cam, screen);
  const Mat4 viewProj = cam.projectionMatrix(cam.aspect(screen)) * cam.viewMatrix();
  const Vec3 eye = cam.transform().position();

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glFrontFace(GL_CW);  // left-handed space, clockwise fronts

  // One upload for every instance of every batch.
  g.instanceData.clear();
  // Runs are consecutive in items_, so the items in order are every run's instances in turn.
  for (const Item& item : items_) {
    const Mat4& m = item.model;
    const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
    const float* pm = &m[0][0];
    const float* pn = &n[0][0];
    g.instanceData.insert(g.instanceData.end(), pm, pm + 16);
    g.instanceData.insert(g.instanceData.end(), pn, pn + 9);
  }
  // The buffer only grows: reallocating it every frame costs the driver fresh pages.
  glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
  const size_t bytes = g.instanceData.size() * sizeof(float);
  if (bytes > g.instanceCapacity) {
    g.instanceCapacity = std::max(bytes, g.instanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.instanceCapacity), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), g.instanceData.data());

  const QualityLevel& quality = rt.quality().current();
  const PassesOff& off = passesOff();
  const bool mapShadows = !off.shadows && quality.shadows == ShadowMode::Map && rs.shadowStrength > 0.0f && !items_.empty() &&
                          g.shadowTarget(quality.shadowMapSize, quality.shadowSoft);
  ShadowView shadow;
  if (mapShadows) {
    // A map may serve a few frames (where the quality says so): it is looked up with the sun's
    // view it was drawn with, so only moving things' shadows trail by a frame.
    const int every = std::max(1, quality.shadowEvery);
    if (&cam != g.shadowCamera || g.frames - g.shadowFrame >= every || g.shadowFrame < 0) {
      drawShadows(rt, cam, shadowView(cam, rs.sunDirection, quality), rs.sunDirection);
      g.shadowCamera = &cam;
      g.shadowFrame = g.frames;
      glViewport(vx, vy, vw, vh);
      glScissor(vx, vy, vw, vh);
      glEnable(GL_SCISSOR_TEST);
    }
    shadow = g.shadowView;
  }

  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glPolygonMode(GL_FRONT_AND_BACK, cam.wireframe ? GL_LINE : GL_FILL);
  float fogStart = 0.0f, fogDensity = 0.0f;
  rs.fogFor(cam.farClipPlane, fogStart, fogDensity);
  const Vec3 toSun = -glm::normalize(rs.sunDirection);
  const Vec3 ground = rs.hemisphericAmbient ? rs.groundAmbientColor : rs.ambientColor;
  // The scene-wide uniforms, set once per camera in each variant it may use.
  const int shadowBit = mapShadows ? kShadowed : 0;
  const Vec3 sight = sightTo_ - eye;
  // The window's lower left texel, in whole repeats of the texture.
  const Vec2 wrap = shadow.size > 0 ? Vec2(static_cast<float>(shadow.originX - shadow.size / 2) / static_cast<float>(shadow.size),
                                           static_cast<float>(shadow.originY - shadow.size / 2) / static_cast<float>(shadow.size))
                                    : Vec2(0.0f);
  for (int extra : {0, kTextured, kSeeThrough, kTextured | kSeeThrough, kSkinned, kSkinned | kTextured, kSkinned | kSeeThrough,
                    kSkinned | kTextured | kSeeThrough}) {
    const int variant = shadowBit | extra;
    const MeshShader& sh = g.shaders[variant];
    glUseProgram(sh.program);
    glUniformMatrix4fv(sh.uViewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform3fv(sh.uToSun, 1, &toSun[0]);
    glUniform3fv(sh.uSunColor, 1, &rs.sunColor[0]);
    glUniform3fv(sh.uAmbient, 1, &rs.ambientColor[0]);
    glUniform3fv(sh.uGroundAmbient, 1, &ground[0]);
    glUniformMatrix4fv(sh.uLightViewProj, 1, GL_FALSE, &shadow.viewProj[0][0]);
    glUniform1f(sh.uNormalOffset, shadow.texel * 1.5f);
    glUniform1f(sh.uShadowStrength, rs.shadowStrength);
    glUniform2f(sh.uShadowWrap, wrap.x, wrap.y);
    glUniform1i(sh.uShadowMap, 1);
    glUniform3fv(sh.uCamPos, 1, &eye[0]);
    glUniform1f(sh.uFogDensity, rs.fog ? fogDensity : 0.0f);
    glUniform1f(sh.uFogStart, fogStart);
    glUniform3fv(sh.uFogColor, 1, &rs.fogColor[0]);
    glUniform1i(sh.uTex, 0);
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, mapShadows ? g.shadowTex : 0);
  glActiveTexture(GL_TEXTURE0);
  const MeshShader* current = nullptr;

  for (const Run& b : runs_) {
    if (b.onGround() ? off.ground : off.standing) continue;
    const std::shared_ptr<Mesh>& meshPtr = b.renderer->sharedMesh();
    const Mesh::Submesh& sub = meshPtr->submeshes()[b.submesh];
    GpuMesh& gm = g.mesh(meshPtr);
    glBindVertexArray(gm.vao);
    pointAtInstances(g.instanceVbo, b.first);
    const Material* mat = b.material;
    const Vec4 colour = mat ? mat->color() : Vec4(1.0f, 0.0f, 1.0f, 1.0f);  // magenta: no material
    const Vec3 emission = mat ? mat->emission() : Vec3(0.0f);
    const Vec2 scale = mat ? mat->textureScale(Material::kMainTexture) : Vec2(1.0f);
    const Vec2 offset = mat ? mat->mainTextureOffset() : Vec2(0.0f);
    std::shared_ptr<Texture> tex = mat ? mat->mainTexture() : nullptr;
    const bool textured = tex && tex->width() > 0 && tex->height() > 0;
    const MeshShader& sh = g.shaders[shadowBit | (textured ? kTextured : 0) | (b.seeThrough ? kSeeThrough : 0) |
                                     (b.palette >= 0 ? kSkinned : 0)];
    if (&sh != current) {
      glUseProgram(sh.program);
      current = &sh;
    }
    if (b.palette >= 0) uploadPalette(sh.uBones, b);
    if (b.seeThrough) glUniform4f(sh.uSight, sight.x, sight.y, sight.z, sightRadius_);
    glUniform4fv(sh.uColor, 1, &colour[0]);
    glUniform3fv(sh.uEmission, 1, &emission[0]);
    if (textured) {
      glUniform4f(sh.uTexST, scale.x, scale.y, offset.x, offset.y);
      glBindTexture(GL_TEXTURE_2D, g.texture(tex));
    }
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(sub.firstIndex * sizeof(uint32_t)),
                            static_cast<GLsizei>(b.count));
    stats_.triangles += static_cast<int>(sub.indexCount / 3 * b.count);
    ++stats_.batches;
  }
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  if (!off.sky && cam.clearFlags == CameraClear::Sky && rs.skyGradient) {
    // Below the horizon the gradient is the horizon's colour, which the clear already laid:
    // only the rows above it are drawn.
    const float bottom = horizonBottom(viewProj, cam.transform().forward());
    const GLint row = std::max(static_cast<GLint>(std::floor((bottom * 0.5f + 0.5f) * static_cast<float>(vh))) - 2, 0);
    if (row < vh) {
      glScissor(vx, vy + row, vw, vh - row);
      drawSky(rs, viewProj);
      glScissor(vx, vy, vw, vh);
    }
  }
  if (!off.blobs && quality.shadows == ShadowMode::Blob && rs.shadowStrength > 0.0f) drawBlobShadows(rt, viewProj);
  if (!off.particles) drawParticles(rt, cam, viewProj);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

RenderSystem::ShadowView RenderSystem::shadowView(Camera& cam, const Vec3& sunDirection, const QualityLevel& q) {
  const Vec3 eye = cam.transform().position(), forward = cam.transform().forward();
  const float reach = std::max(q.shadowDistance * 0.5f, 1.0f);
  // Centred where the view meets the ground (the player, for a chase camera), else ahead.
  float along = reach;
  if (forward.y < -0.05f) along = std::min(reach, std::max(eye.y, 0.0f) / -forward.y);
  const Vec3 focus = eye + forward * along;
  const Vec3 dir = glm::normalize(sunDirection);
  const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 view = glm::lookAtLH(Vec3(0.0f), dir, up);
  // Snapped to whole texels, so the shadows' edges stand still while the camera glides and a
  // cached depth slides by whole texels; the depth range moves in coarse steps.
  const float texel = 2.0f * reach / static_cast<float>(std::max(q.shadowMapSize, 1));
  const Vec3 c = Vec3(view * Vec4(focus, 1.0f));
  const float ox = std::floor(c.x / texel), oy = std::floor(c.y / texel), oz = std::round(c.z / kShadowDepthStep);
  const float x = ox * texel, y = oy * texel, z = oz * kShadowDepthStep;
  const float depth = 150.0f + kShadowDepthStep * 0.5f;
  const Mat4 proj = glm::orthoLH_NO(x - reach, x + reach, y - reach, y + reach, z - depth, z + depth);
  ShadowView out;
  out.viewProj = proj * view;
  out.texel = texel;
  out.originX = static_cast<int>(ox), out.originY = static_cast<int>(oy), out.depthStep = static_cast<int>(oz);
  out.size = std::max(q.shadowMapSize, 1);
  out.lightView = view;
  out.depthNear = z - depth, out.depthFar = z + depth;
  return out;
}

void RenderSystem::uploadPalette(int location, const Run& run) {
  const auto& bones = static_cast<const SkinnedMeshRenderer*>(run.renderer)->bones();
  glUniformMatrix4fv(location, static_cast<GLsizei>(bones.size()), GL_FALSE,
                     &palettes_[static_cast<size_t>(run.palette)][0][0]);
}

// [SECTION] shadows
//
// The sun's map is kept from frame to frame. Its texels are laid out by whole texels of the
// sun's view, wrapping round the texture (looked up with repeat), so a view that slides by
// whole texels finds every texel still in view where it was: only the strips that slid in are
// drawn. Still casters stay in it; where something changed (a caster moved, went or settled,
// and where last frame's moving casters were) the texels are cleared and the still casters
// there drawn again, and then the moving casters are drawn over it all. Drawing a still caster
// again where it already is writes the depth it wrote before, so a pass need not be cut to the
// exact texels that changed.

namespace {

// The frames a caster must keep its pose before it counts as still: a car waiting at a
// crossing, a settled piece of a house.
constexpr uint32_t kSettleFrames = 30;

// Texels in the sun's view, counted from its origin: x0, y0 inclusive, x1, y1 exclusive.
struct TexelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  TexelRect meet(const TexelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The texels a box covers in the sun's (orthographic) view, grown by two for the rasteriser's
// reach and the depth offset, cut to the map's window.
TexelRect texelsOf(const RenderSystem::ShadowView& v, const Bounds& b) {
  const Mat4& vp = v.viewProj;
  const Vec4 c = vp * Vec4(b.center, 1.0f);
  const Vec3& e = b.extents;
  const float hx = std::abs(vp[0][0]) * e.x + std::abs(vp[1][0]) * e.y + std::abs(vp[2][0]) * e.z;
  const float hy = std::abs(vp[0][1]) * e.x + std::abs(vp[1][1]) * e.y + std::abs(vp[2][1]) * e.z;
  const float s = static_cast<float>(v.size) * 0.5f;
  const auto at = [&](float ndc, float grow) { return std::clamp((ndc + 1.0f) * s + grow, -1.0f, static_cast<float>(v.size) + 1.0f); };
  const int left = v.originX - v.size / 2, bottom = v.originY - v.size / 2;
  TexelRect r{left + static_cast<int>(std::floor(at(c.x - hx, -2.0f))), bottom + static_cast<int>(std::floor(at(c.y - hy, -2.0f))),
              left + static_cast<int>(std::ceil(at(c.x + hx, 2.0f))), bottom + static_cast<int>(std::ceil(at(c.y + hy, 2.0f)))};
  return r.meet({left, bottom, left + v.size, bottom + v.size});
}

// A bit per submesh that casts: translucent surfaces let the sun through.
uint64_t castingSubmeshes(const Renderer& r) {
  const int subs = std::min(r.sharedMesh()->submeshCount(), 64);
  const int mats = static_cast<int>(r.materials().size());
  uint64_t bits = 0;
  for (int s = 0; s < subs; ++s) {
    const Material* m = mats == 0 ? nullptr : r.materials()[static_cast<size_t>(std::min(s, mats - 1))].get();
    if (!m || m->color().a >= 0.5f) bits |= uint64_t{1} << s;
  }
  return bits;
}

}  // namespace

bool RenderSystem::sortShadowCasters(Runtime& rt, Camera& cam, const ShadowView& view) {
  Gpu& g = *gpu_;
  g.stillCasters.clear();
  g.movingCasters.clear();
  const Terrain* terrain = Terrain::activeTerrain(rt);
  const Vec3 eye = cam.transform().position();
  const auto staleAt = [&](const Bounds& b) {
    const TexelRect r = texelsOf(view, b);
    if (!r.empty()) g.staleRects.push_back({r.x0, r.y0, r.x1, r.y1});
  };
  // Where a cached caster was drawn goes stale when it moves, changes or goes.
  const auto uncache = [&](Renderer::ShadowState& s) {
    staleAt(s.bounds);
    s.cache = 0;
    --g.cachedCount;
  };
  uint32_t seen = 0;
  for (Renderer* r : Registry<Renderer>::of(rt).items()) {
    if (&r->runtime() != &rt) continue;
    Renderer::ShadowState& s = r->shadow_;
    const bool cached = g.cacheValid && s.cache == g.cacheId;
    const GameObject& obj = r->gameObject();
    uint64_t casting = 0;
    if (!r->destroyed() && r->isActiveAndEnabled() && r->sharedMesh() && r->castShadows &&
        !(obj.layer() >= 0 && obj.layer() < 32 && !(cam.cullingMask & (1u << obj.layer()))) && lodAllows(r))
      casting = castingSubmeshes(*r);
    if (casting == 0 || r->gpuSkinned()) {
      if (cached) uncache(s);
      s.still = 0;
      s.mesh = nullptr;  // compared afresh when it casts again
      if (casting) g.movingCasters.push_back(r);  // a skinned body moves with its bones
      continue;
    }
    const Transform& t = r->transform();
    const Mesh* mesh = r->sharedMesh().get();
    const bool sameShape = s.mesh == mesh && s.meshRevision == mesh->revision() && s.casting == casting;
    if (!sameShape || !t.unchangedSince(s.version)) {
      s.version = t.worldVersion();
      const Mat4 model = t.localToWorld();
      // A pose written again unchanged (a sleeping body copied back) is no move.
      if (!sameShape || model != s.model) {
        if (cached) uncache(s);
        s.model = model;
        s.mesh = mesh;
        s.meshRevision = mesh->revision();
        s.casting = casting;
        s.bounds = mesh->bounds().transformed(model);
        s.still = 0;
      }
    }
    if (terrain && !terrain->allows(*r, glm::length(s.bounds.center - eye))) {
      if (g.cacheValid && s.cache == g.cacheId) uncache(s);
      continue;
    }
    if (s.still < kSettleFrames) ++s.still;
    if (g.cacheValid && s.cache == g.cacheId) {
      ++seen;
      g.stillCasters.push_back(r);
    } else if (s.still >= kSettleFrames) {
      // Settled: a still caster from now on, drawn in where it stands.
      g.stillCasters.push_back(r);
      if (g.cacheValid) {
        staleAt(s.bounds);
        s.cache = g.cacheId;
        ++g.cachedCount;
        ++seen;
      }
    } else {
      g.movingCasters.push_back(r);
    }
  }
  // Fewer cached casters than were drawn: one has gone (destroyed, or out of the registry)
  // where it can no longer be found.
  return seen == g.cachedCount;
}

void RenderSystem::planShadowPass(const std::vector<Renderer*>& casters, const int rect[4], const Mat4& viewProj,
                                  bool toCache) {
  Gpu& g = *gpu_;
  g.shadowScratch.clear();
  for (size_t i = 0; i < casters.size(); ++i) {
    Renderer* r = casters[i];
    const bool skinned = r->gpuSkinned();
    const Bounds b = skinned || !r->shadow_.mesh ? r->bounds() : r->shadow_.bounds;
    const TexelRect t = texelsOf(g.shadowView, b);
    bool meets = false;
    for (const Gpu::Rect& p : g.shadowPieces)
      if (!t.meet({p.x0, p.y0, p.x1, p.y1}).empty()) meets = true;
    if (!meets) continue;
    if (!toCache) g.movedRects.push_back({t.x0, t.y0, t.x1, t.y1});
    int palette = -1;
    if (skinned) {
      if (g.movingPalettes.size() < casters.size()) g.movingPalettes.resize(casters.size(), -2);
      if (g.movingPalettes[i] == -2) {
        g.movingPalettes[i] = static_cast<int>(g.shadowPalettes.size());
        static_cast<SkinnedMeshRenderer*>(r)->palette(g.shadowPalettes);
      }
      palette = g.movingPalettes[i];
    }
    const Mat4 model = skinned ? Mat4(1.0f) : r->shadow_.mesh ? r->shadow_.model : r->transform().localToWorld();
    const uint64_t casting = skinned || !r->shadow_.mesh ? castingSubmeshes(*r) : r->shadow_.casting;
    const Mesh* mesh = r->sharedMesh().get();
    for (int s = 0; s < std::min(mesh->submeshCount(), 64); ++s)
      if (casting & (uint64_t{1} << s)) g.shadowScratch.push_back({mesh, s, r, palette, model});
  }
  if (g.shadowScratch.empty()) return;
  std::sort(g.shadowScratch.begin(), g.shadowScratch.end(), [](const Gpu::ShadowItem& a, const Gpu::ShadowItem& b) {
    return std::tie(a.mesh, a.submesh, a.palette) < std::tie(b.mesh, b.submesh, b.palette);
  });
  Gpu::ShadowPass pass{toCache, {rect[0], rect[1], rect[2], rect[3]}, viewProj, g.shadowRuns.size(), 0};
  for (const Gpu::ShadowItem& it : g.shadowScratch) {
    const size_t at = g.shadowInstances.size() / kInstanceFloats;
    Gpu::ShadowRun* last = pass.runCount ? &g.shadowRuns.back() : nullptr;
    if (!last || last->renderer->sharedMesh().get() != it.mesh || last->submesh != it.submesh || it.palette >= 0 ||
        last->palette >= 0) {
      g.shadowRuns.push_back({it.renderer, it.submesh, at, 0, it.palette});
      ++pass.runCount;
    }
    ++g.shadowRuns.back().count;
    const float* m = &it.model[0][0];
    g.shadowInstances.insert(g.shadowInstances.end(), m, m + 16);
    g.shadowInstances.resize(g.shadowInstances.size() + (kInstanceFloats - 16), 0.0f);
  }
  g.shadowPasses.push_back(pass);
}

void RenderSystem::drawShadows(Runtime& rt, Camera& cam, const ShadowView& view, const Vec3& sun) {
  Gpu& g = *gpu_;
  const int size = g.shadowSize;
  const ShadowView last = g.shadowView;
  const int dx = view.originX - last.originX, dy = view.originY - last.originY;
  // The cache is kept while the map slides by whole texels under the same sun, for the same
  // camera, drawn the frame before.
  const bool keep = g.cacheValid && g.shadowCamera == &cam && g.cacheSun == sun && last.texel == view.texel &&
                    last.size == view.size && last.depthStep == view.depthStep && std::abs(dx) < size &&
                    std::abs(dy) < size && g.shadowFrame >= 0 &&
                    g.frames - g.shadowFrame <= std::max(1, rt.quality().current().shadowEvery);
  g.cacheValid = keep;
  g.shadowView = view;
  std::vector<Gpu::Rect>& stale = g.staleRects;  // of the cache
  stale.clear();
  const int left = view.originX - size / 2, bottom = view.originY - size / 2;
  const TexelRect window{left, bottom, left + size, bottom + size};
  bool whole = !sortShadowCasters(rt, cam, view) || !keep;
  if (!whole) {
    // What slid in at the edges.
    const int lastLeft = last.originX - size / 2, lastBottom = last.originY - size / 2;
    if (dx > 0) stale.push_back({lastLeft + size, bottom, window.x1, window.y1});
    if (dx < 0) stale.push_back({left, bottom, lastLeft, window.y1});
    if (dy > 0) stale.push_back({left, lastBottom + size, window.x1, window.y1});
    if (dy < 0) stale.push_back({left, bottom, window.x1, lastBottom});
    // Past a handful of pieces, one pass over all is cheaper than a pass per piece.
    whole = stale.size() > 16;
  }
  if (whole) {
    // Drawn afresh: every still caster now belongs to the new cache.
    if (++g.cacheId == 0) g.cacheId = 1;
    g.cachedCount = 0;
    for (Renderer* r : g.stillCasters) {
      r->shadow_.cache = g.cacheId;
      ++g.cachedCount;
    }
    stale.assign(1, {window.x0, window.y0, window.x1, window.y1});
  }
  g.cacheValid = true;
  g.cacheSun = sun;

  // The plan, per repeat of the texture the window meets (at most four): the cache's stale
  // pieces cleared and their still casters drawn again; the map copied from the cache where
  // the cache changed and where last frame's moving casters were; the moving casters drawn.
  g.shadowInstances.clear();
  g.shadowRuns.clear();
  g.shadowPasses.clear();
  g.shadowPalettes.clear();
  g.movingPalettes.clear();
  g.shadowCopies.clear();
  g.shadowClears.clear();
  std::vector<Gpu::Rect>& restore = g.restoreRects;  // the moving casters' footprints, and the cache's changes
  restore.assign(g.movedRects.begin(), g.movedRects.end());
  restore.insert(restore.end(), stale.begin(), stale.end());
  g.movedRects.clear();
  const float span = view.texel * static_cast<float>(size);
  for (int ty = floorDiv(window.y0, size); ty * size < window.y1; ++ty)
    for (int tx = floorDiv(window.x0, size); tx * size < window.x1; ++tx) {
      const TexelRect tile = TexelRect{tx * size, ty * size, (tx + 1) * size, (ty + 1) * size}.meet(window);
      if (tile.empty()) continue;
      // This repeat's own projection: the same sun's view, its texels where they wrap to.
      const Mat4 proj = glm::orthoLH_NO(static_cast<float>(tx) * span, static_cast<float>(tx + 1) * span,
                                        static_cast<float>(ty) * span, static_cast<float>(ty + 1) * span, view.depthNear,
                                        view.depthFar);
      const Mat4 vp = proj * view.lightView;
      const auto local = [&](const TexelRect& r) {
        return Gpu::Rect{r.x0 - tx * size, r.y0 - ty * size, r.x1 - tx * size, r.y1 - ty * size};
      };
      for (const Gpu::Rect& st : stale) {
        const TexelRect p = TexelRect{st.x0, st.y0, st.x1, st.y1}.meet(tile);
        if (p.empty()) continue;
        g.shadowPieces.assign(1, {p.x0, p.y0, p.x1, p.y1});
        const Gpu::Rect l = local(p);
        g.shadowClears.push_back(l);
        const int rect[4] = {l.x0, l.y0, l.x1, l.y1};
        planShadowPass(g.stillCasters, rect, vp, true);
      }
      for (const Gpu::Rect& st : restore) {
        const TexelRect p = TexelRect{st.x0, st.y0, st.x1, st.y1}.meet(tile);
        if (!p.empty()) g.shadowCopies.push_back(local(p));
      }
      g.shadowPieces.assign(1, {tile.x0, tile.y0, tile.x1, tile.y1});
      const Gpu::Rect t = local(tile);
      const int rect[4] = {t.x0, t.y0, t.x1, t.y1};
      planShadowPass(g.movingCasters, rect, vp, false);
    }
  glBindBuffer(GL_ARRAY_BUFFER, g.shadowInstanceVbo);
  const size_t bytes = g.shadowInstances.size() * sizeof(float);
  if (bytes > g.shadowInstanceCapacity) {
    g.shadowInstanceCapacity = std::max(bytes, g.shadowInstanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.shadowInstanceCapacity), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), g.shadowInstances.data());

  glViewport(0, 0, size, size);
  glDepthMask(GL_TRUE);
  glEnable(GL_SCISSOR_TEST);
  // Both faces: open models (planes, roof sheets) cast as well as closed ones.
  glDisable(GL_CULL_FACE);
  const auto draw = [&](const Gpu::ShadowPass& pass) {
    glScissor(pass.rect.x0, pass.rect.y0, pass.rect.x1 - pass.rect.x0, pass.rect.y1 - pass.rect.y0);
    glUseProgram(g.skinnedDepthProgram);
    glUniformMatrix4fv(g.dSkinLightViewProj, 1, GL_FALSE, &pass.viewProj[0][0]);
    glUseProgram(g.depthProgram);
    glUniformMatrix4fv(g.dLightViewProj, 1, GL_FALSE, &pass.viewProj[0][0]);
    bool skinnedProgram = false;
    for (size_t i = pass.firstRun; i < pass.firstRun + pass.runCount; ++i) {
      const Gpu::ShadowRun& b = g.shadowRuns[i];
      const std::shared_ptr<Mesh>& meshPtr = b.renderer->sharedMesh();
      const Mesh::Submesh& sub = meshPtr->submeshes()[static_cast<size_t>(b.submesh)];
      if ((b.palette >= 0) != skinnedProgram) {
        skinnedProgram = b.palette >= 0;
        glUseProgram(skinnedProgram ? g.skinnedDepthProgram : g.depthProgram);
      }
      if (b.palette >= 0) {
        const auto& bones = static_cast<const SkinnedMeshRenderer*>(b.renderer)->bones();
        glUniformMatrix4fv(g.dSkinBones, static_cast<GLsizei>(bones.size()), GL_FALSE,
                           &g.shadowPalettes[static_cast<size_t>(b.palette)][0][0]);
      }
      GpuMesh& gm = g.mesh(meshPtr);
      glBindVertexArray(gm.vao);
      pointAtInstances(g.shadowInstanceVbo, b.first);
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                              reinterpret_cast<void*>(sub.firstIndex * sizeof(uint32_t)), static_cast<GLsizei>(b.count));
      stats_.shadowCasters += static_cast<int>(b.count);
      if (pass.toCache) stats_.shadowCached += static_cast<int>(b.count);
    }
  };
  // The cache's stale pieces, cleared and drawn again (a piece with no caster left is only cleared).
  glBindFramebuffer(GL_FRAMEBUFFER, g.cacheFbo);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  for (const Gpu::Rect& c : g.shadowClears) {
    glScissor(c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  for (const Gpu::ShadowPass& pass : g.shadowPasses)
    if (pass.toCache) draw(pass);
  // The cache into the map where either changed: a draw, so the rasteriser's queue keeps it in
  // order with no wait, as a copy would.
  glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthFunc(GL_ALWAYS);
  glUseProgram(g.copyProgram);
  glUniform1f(g.cSize, static_cast<float>(size));
  glUniform1i(g.cCache, 2);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, g.cacheTex);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(g.emptyVao);
  for (const Gpu::Rect& c : g.shadowCopies) {
    glUniform4f(g.cRect, static_cast<float>(c.x0), static_cast<float>(c.y0), static_cast<float>(c.x1), static_cast<float>(c.y1));
    glDrawArrays(GL_TRIANGLES, 0, 6);
  }
  glDepthFunc(GL_LESS);
  glEnable(GL_SCISSOR_TEST);
  glEnable(GL_POLYGON_OFFSET_FILL);
  for (const Gpu::ShadowPass& pass : g.shadowPasses)
    if (!pass.toCache) draw(pass);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, g.target);
}

// Gives the lowest height, from -1 to 1, at which the horizon crosses the screen. It returns -1,
// the bottom edge, when it cannot tell, which makes the caller draw the sky over all rows: slower,
// but correct.
float RenderSystem::horizonBottom(const Mat4& viewProj, const Vec3& forward) {
  const Vec3 level(forward.x, 0.0f, forward.z);
  if (glm::length(level) < 1e-3f) return -1.0f;  // straight up or down: no horizon to go by
  const Vec3 f = glm::normalize(level), r = glm::cross(Vec3(0, 1, 0), f);
  // The horizon is the line through the vanishing points of level directions: two of them
  // either side of the view, and the line's height at the screen's left and right edges.
  Vec2 p[2];
  for (int i = 0; i < 2; ++i) {
    const float a = i == 0 ? -0.5f : 0.5f;  // radians either side
    // The fourth component 0 makes this a direction: the camera's position drops out and the
    // projection gives its vanishing point.
    const Vec4 clip = viewProj * Vec4(f * std::cos(a) + r * std::sin(a), 0.0f);
    // A direction at or behind the camera plane has no point on screen to use.
    if (clip.w <= 1e-6f) return -1.0f;
    p[i] = Vec2(clip.x, clip.y) / clip.w;
  }
  // With the camera rolled a quarter turn the horizon stands upright and has no single height at
  // the screen's edges.
  if (std::abs(p[1].x - p[0].x) < 1e-6f) return -1.0f;
  const float slope = (p[1].y - p[0].y) / (p[1].x - p[0].x);
  // The sky must lie above the line on screen (it does not for a camera rolled upside down).
  const Vec4 upClip = viewProj * Vec4(f + Vec3(0.0f, 0.3f, 0.0f), 0.0f);
  if (upClip.w <= 1e-6f || upClip.y / upClip.w <= p[0].y + slope * (upClip.x / upClip.w - p[0].x)) return -1.0f;
  // The line is extended to x = -1 and x = 1. Through (-0.5, 0.1) and (0.5, 0.3) the slope is 0.2,
  // the edges are at 0.0 and 0.4, and the lower one, 0.0, is used so a tilted horizon leaves no
  // gap.
  const float lowest = std::min(p[0].y + slope * (-1.0f - p[0].x), p[0].y + slope * (1.0f - p[0].x));
  return std::clamp(lowest, -1.0f, 1.0f);
}

void RenderSystem::drawSky(const RenderSettings& rs, const Mat4& viewProj) {
  Gpu& g = *gpu_;
  const Mat4 inv = glm::inverse(viewProj);
  glUseProgram(g.skyProgram);
  glUniformMatrix4fv(g.sInvViewProj, 1, GL_FALSE, &inv[0][0]);
  glUniform3fv(g.sZenith, 1, &rs.skyColor[0]);
  glUniform3fv(g.sHorizon, 1, &rs.skyHorizonColor[0]);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(g.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

void RenderSystem::drawBlobShadows(Runtime& rt, const Mat4& viewProj) {
  Gpu& g = *gpu_;
  const float strength = RenderSettings::of(rt).shadowStrength;
  g.blobData.clear();
  for (BlobShadow* b : Registry<BlobShadow>::of(rt).items()) {
    if (&b->runtime() != &rt || b->destroyed() || !b->isActiveAndEnabled()) continue;
    const float alpha = b->opacity() * strength;
    if (alpha <= 0.0f) continue;
    const Vec3 p = b->transform().position();
    const Vec3 s = b->transform().lossyScale();
    const float r = b->radius * std::max(std::abs(s.x), std::abs(s.z));
    // A hand above the ground: pavements and kerbs must not hide it.
    g.blobData.insert(g.blobData.end(), {p.x, b->groundHeight + 0.2f, p.z, r, alpha});
  }
  if (g.blobData.empty()) return;
  glUseProgram(g.blobProgram);
  glUniformMatrix4fv(g.bViewProj, 1, GL_FALSE, &viewProj[0][0]);
  glBindVertexArray(g.blobVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.blobVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.blobData.size() * sizeof(float)), g.blobData.data(),
               GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(g.blobData.size() / 5));
  stats_.blobShadows += static_cast<int>(g.blobData.size() / 5);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Draws the particles as quads facing the camera, one upload and one draw per system. Depth is
// tested but not written, so meshes hide particles while particles do not cut holes in each other.
void RenderSystem::drawParticles(Runtime& rt, Camera& cam, const Mat4& viewProj) {
  Gpu& g = *gpu_;
  const Vec3 eye = cam.transform().position();
  const Vec3 right = cam.transform().right(), up = cam.transform().up();
  using Entry = Gpu::ParticleDraw;
  std::vector<Entry>& systems = g.particleDraws;
  systems.clear();
  for (ParticleSystem* ps : Registry<ParticleSystem>::of(rt).items()) {
    if (&ps->runtime() != &rt || ps->destroyed() || !ps->gameObject().activeInHierarchy() || ps->particleCount() == 0)
      continue;
    const int layer = ps->gameObject().layer();
    if (layer >= 0 && layer < 32 && !(cam.cullingMask & (1u << layer))) continue;
    // Measured to the system's own position: whole systems are ordered, and the particles of two
    // overlapping systems are not mixed.
    systems.push_back({ps, glm::length(ps->transform().position() - eye)});
  }
  if (systems.empty()) return;
  // Blended systems far to near, additive ones last (their order does not matter).
  std::sort(systems.begin(), systems.end(), [](const Entry& a, const Entry& b) {
    const bool aa = a.ps->settings().blend == ParticleBlend::Additive, ba = b.ps->settings().blend == ParticleBlend::Additive;
    // The two differ, so a goes first exactly when b is the additive one.
    if (aa != ba) return ba;
    return a.dist > b.dist;
  });

  glUseProgram(g.particleProgram);
  glUniformMatrix4fv(g.pViewProj, 1, GL_FALSE, &viewProj[0][0]);
  glUniform1i(g.pTex, 0);
  glBindVertexArray(g.particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.particleVbo);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  std::vector<std::pair<float, const Particle*>>& order = g.particleOrder;
  for (const Entry& e : systems) {
    ParticleSystem& ps = *e.ps;
    const bool additive = ps.settings().blend == ParticleBlend::Additive;
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    // Particles simulated in local space follow their object, so they need its matrix; the others
    // already hold world positions and get the identity.
    const Mat4 toWorld = ps.localSpace() ? ps.transform().localToWorld() : Mat4(1.0f);
    order.clear();
    for (const Particle& p : ps.particles()) {
      const Vec3 w = Vec3(toWorld * Vec4(p.position, 1.0f));
      // Squared distance sorts the same as distance and saves the root. The pointer refers into
      // ps.particles(), which must not change until this system is drawn.
      order.push_back({glm::dot(w - eye, w - eye), &p});
    }
    // Adding light gives the same sum in any order, so additive systems skip the sort; alpha
    // blending needs the farthest first.
    if (!additive)
      std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    g.particleData.clear();
    for (const auto& [d, p] : order) {
      const Vec3 c = Vec3(toWorld * Vec4(p->position, 1.0f));
      const float h = ps.sizeOf(*p) * 0.5f;
      const Vec4 col = ps.colorOf(*p);
      const Vec3 r = right * h, u = up * h;
      const Vec3 corners[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
      const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      // Two triangles share the diagonal from corner 0 to corner 2. Six vertices of 9 floats make
      // 54 floats per particle.
      for (int k : {0, 1, 2, 0, 2, 3})
        g.particleData.insert(g.particleData.end(), {corners[k].x, corners[k].y, corners[k].z, uvs[k].x, uvs[k].y,
                                                     col.r, col.g, col.b, col.a});
    }
    // The buffer is refilled for each system. Giving it new storage lets the driver keep the
    // previous data for a draw still in progress.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.particleData.size() * sizeof(float)),
                 g.particleData.data(), GL_STREAM_DRAW);
    // Without a texture the quad would be a hard square, so the shader rounds it, and texture()
    // supplies white for the null pointer below.
    glUniform1i(g.pSoft, ps.settings().texture ? 0 : 1);
    glBindTexture(GL_TEXTURE_2D, g.texture(ps.settings().texture));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(order.size() * 6));
    stats_.particles += static_cast<int>(order.size());
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// [SECTION] screenshots

bool RenderSystem::screenshot(const std::string& path) {
  // Without a window there are no pixels to read. This tests the window and not gpu_->ok, so a
  // shot can still be taken when the shaders failed.
  if (!window_) {
    Log::info("screenshot is not available headless");
    return false;
  }
  window_->makeCurrent();
  const Vec2 s = window_->size();
  const int w = static_cast<int>(s.x), h = static_cast<int>(s.y);
  if (w <= 0 || h <= 0) return false;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3), flipped(px.size());
  // Reads the back buffer, so it has to run before the swap, after which its contents are
  // undefined.
  glReadBuffer(GL_BACK);
  // Rows are packed without padding: 101 pixels take 303 bytes, which the default alignment of 4
  // would stretch to 304, running past the end of px.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
  // GL rows run bottom to top, PNG rows top to bottom.
  for (int y = 0; y < h; ++y)
    std::copy_n(px.begin() + static_cast<long>(y) * w * 3, w * 3, flipped.begin() + static_cast<long>(h - 1 - y) * w * 3);
  if (!stbi_write_png(path.c_str(), w, h, 3, flipped.data(), w * 3)) {
    Log::error("screenshot: cannot write " + path);
    return false;
  }
  Log::info("screenshot " + path);
  return true;
}

// Only queues the path: true means accepted, not written. The shot is taken in endFrame(), when
// the frame has been drawn.
bool RenderSystem::requestScreenshot(const std::string& path) {
  if (!window_) {
    Log::info("screenshot is not available headless");
    return false;
  }
  pendingShots_.push_back(path);
  return true;
}

// Has to be called before the buffers are swapped, as screenshot() reads the back buffer. A shot
// that fails is logged there and dropped, because the queue is emptied whatever the result.
void RenderSystem::endFrame(Runtime&) {
  for (const std::string& p : pendingShots_) screenshot(p);
  pendingShots_.clear();
}

}  // namespace stomp
