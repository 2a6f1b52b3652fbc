#pragma once
// Draws the scene each frame with every active camera, in depth order: a forward renderer
// with one sun, hemispheric ambient light and fog, flat-shaded meshes with material colour and
// texture, a sky gradient, sun shadows (a shadow map, or blobs under BlobShadow carriers, as
// the quality level says) and particles as camera-facing quads. Renderers are culled by each camera's frustum and
// layer mask, by their LOD group and by the terrain's vegetation settings; what survives is
// batched by material and mesh and drawn instanced. A quality level may draw the scene below
// the window's resolution and stretch it over the window before the GUI.
//
// Headless (no window) only the visibility pass runs, so Renderer::isVisible and
// LODGroup::currentLOD mean the same in tests as on screen; with visibility on demand (the
// headless game) not even that: each frame only keeps the cameras' views, and isVisible tests
// the one renderer it is asked about against them. Buffers are never swapped here: the frame
// loop swaps after the GUI pass.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/render/Mesh.h"

namespace stomp {

class Window;
class Camera;
class Renderer;
class Material;
struct QualityLevel;
struct RenderSettings;

/// Compiles and links a GL program in the current context; 0, logged, when a stage fails to
/// compile or the pair fails to link, leaving no shader object behind.
unsigned linkShaderProgram(const char* vertexSource, const char* fragmentSource);

/// What the renderer did in the last frame.
struct RenderStats {
  /// Cameras drawn.
  int cameras = 0;
  int renderers = 0;       ///< active, enabled renderers with a mesh
  int visible = 0;         ///< drawn by at least one camera
  /// Renderers outside every camera's view.
  int culledByFrustum = 0;
  /// Renderers skipped by their level-of-detail group.
  int culledByLod = 0;
  int batches = 0;         ///< instanced draws of meshes
  /// Triangles drawn.
  int triangles = 0;
  /// Particles drawn.
  int particles = 0;
  int shadowCasters = 0;  ///< instances drawn into the sun's shadow map
  /// Of those, still casters drawn again into the cached depth the map starts from.
  int shadowCached = 0;
  /// Blob shadows drawn.
  int blobShadows = 0;
};

/// One instanced draw: a submesh of a mesh with a material, at many places.
struct DrawBatch {
  /// The material drawn with.
  Material* material = nullptr;
  /// The mesh drawn.
  std::shared_ptr<Mesh> mesh;
  /// Which of its submeshes.
  int submesh = 0;
  /// One model matrix per instance.
  std::vector<Mat4> models;
};

/// Culls and draws the cameras' views (headless: culls only) and keeps the frame's stats.
class RenderSystem : public RuntimeSystem {
 public:
  /// Headless: visibility bookkeeping only.
  RenderSystem();
  /// Draws into the window's GL context (which must be current on this thread).
  explicit RenderSystem(Window* window);
  ~RenderSystem() override;

  void render(Runtime& rt) override;
  void endFrame(Runtime& rt) override;

  /// Has a window to draw into.
  bool windowed() const { return window_ != nullptr; }

  /// Headless only: render() culls nothing and raises no visibility flags; visibleNow answers
  /// Renderer::isVisible from the views the cameras had in the last render. Stats stay zero.
  void setVisibilityOnDemand(bool on) { onDemand_ = on && !window_; }
  /// Whether visibility is worked out only when asked for.
  bool visibilityOnDemand() const { return onDemand_; }
  /// Whether r would have been drawn by a camera of the last render, at its pose now.
  bool visibleNow(const Renderer& r) const;

  /// A line of sight from `from` to `to`: renderers marked fadeInSightLine that stand within
  /// `radius` of it, on the near side of `to`, are drawn thinned out so what lies behind them
  /// shows. Set once per frame by whoever owns the view; a radius of 0 switches it off.
  void setSightLine(const Vec3& from, const Vec3& to, float radius) {
    sightFrom_ = from;
    sightTo_ = to;
    sightRadius_ = radius;
  }
  /// The sight line's radius; 0 when there is none.
  float sightRadius() const { return sightRadius_; }
  /// Whether r would be thinned out this frame (its bounds meet the sight line's cylinder).
  bool inSightLine(const Renderer& r) const;
  /// What the last frame drew.
  const RenderStats& stats() const { return stats_; }

  /// The culling pass for one camera: the batches it would draw, and visibility flags raised
  /// on the renderers in them. `screen` is the size used for the camera's aspect.
  std::vector<DrawBatch> collect(Runtime& rt, Camera& cam, const Vec2& screen);

  /// Writes the back buffer as it is now to a PNG. Headless: false, and says so in the log.
  bool screenshot(const std::string& path);
  /// Saves the frame once the GUI has drawn over it (at the end of this frame, before the
  /// swap). False when headless.
  bool requestScreenshot(const std::string& path);

 private:
  struct Gpu;
  // A submesh of a renderer that survived culling.
  struct Item {
    Material* material;
    Mesh* mesh;
    int submesh;
    Renderer* renderer;
    Mat4 model;
    bool casts;
    float near;  // from the camera to the renderer's bounds
    float top;   // the height of the bounds' top
    int palette;  // first matrix in palettes_ of a skinned body; -1 for rigid meshes
    bool seeThrough;  // thinned out on the sight line
  };
  // A run of items_ with one material, mesh and submesh: one instanced draw. Runs are drawn in
  // their order in runs_, each from its own first item.
  struct Run {
    Material* material;
    Renderer* renderer;  // any renderer of the run; it holds the mesh
    int submesh;
    size_t first, count;
    bool casts;  // into the shadow map
    float near;  // the nearest of its items
    float top;   // the highest top of its items
    int palette;  // a skinned body's own run: its palette in palettes_; else -1
    bool seeThrough;
    // Casts nothing and lies within a hand of the ground: the ground, roads, pavements, markings.
    bool onGround() const { return !casts && top < kGroundLayer; }
  };
  static constexpr float kGroundLayer = 0.5f;
  // Fills items_ (sorted into runs) and runs_ for one camera; buffers are reused each frame.
  void cull(Runtime& rt, Camera& cam, const Vec2& screen);
  void drawCamera(Runtime& rt, Camera& cam, const Vec2& screen);
  void drawParticles(Runtime& rt, Camera& cam, const Mat4& viewProj);
  // The sun's view for one camera: an orthographic box around what the camera looks at.
 public:
  /// The sun's view for one camera.
  struct ShadowView {
    /// World to the shadow map's clip space.
    Mat4 viewProj{1.0f};
    float texel = 0.0f;  ///< metres per shadow-map texel
    /// The map's centre in whole texels across the sun's view: views that differ only here
    /// slide over one another by whole texels.
    int originX = 0, originY = 0;
    /// The middle of its depth range in the sun's view, in whole steps of kShadowDepthStep.
    int depthStep = 0;
    /// Side of the map in texels.
    int size = 0;
    /// World to the sun's view, before the projection.
    Mat4 lightView{1.0f};
    /// The depth range in the sun's view.
    float depthNear = 0.0f, depthFar = 0.0f;
  };
  /// The depth range of the sun's view moves in steps of this many metres, so a cached depth
  /// stays valid while the camera glides.
  static constexpr float kShadowDepthStep = 20.0f;
 private:
  static ShadowView shadowView(Camera& cam, const Vec3& sunDirection, const QualityLevel& q);
 public:
  /// The lowest point, in normalised device y (-1 … 1), of the horizon across a camera's view:
  /// every view ray through a row below it points down. -1 when the camera looks straight up
  /// or down.
  static float horizonBottom(const Mat4& viewProj, const Vec3& forward);
 private:
  // The sun's map: the cached depth of the still casters, brought up to date where it went
  // stale, copied in, and the moving casters drawn over it.
  void drawShadows(Runtime& rt, Camera& cam, const ShadowView& view, const Vec3& sun);
  // Sorts the casters into still and moving ones and marks where the cached depth went stale.
  // False when the cache cannot be mended piecemeal (a cached caster is gone).
  bool sortShadowCasters(Runtime& rt, Camera& cam, const ShadowView& view);
  // Appends one pass of the shadow plan, drawn with `viewProj` and cut to `rect` (x0, y0, x1, y1
  // in the texture): the `casters` whose texels meet one of the plan's current pieces.
  void planShadowPass(const std::vector<Renderer*>& casters, const int rect[4], const Mat4& viewProj, bool toCache);
  bool lodAllows(const Renderer* r) const;
  void uploadPalette(int location, const Run& run);
  void drawSky(const RenderSettings& rs, const Mat4& viewProj);
  void drawBlobShadows(Runtime& rt, const Mat4& viewProj);
  void markAllInvisible(Runtime& rt);
  void keepViews(Runtime& rt, const Vec2& screen);

  // A camera as the last on-demand render saw it; lodLevels_ holds its level per group of lodGroups_.
  struct View {
    Mat4 viewProj{1.0f};
    Vec3 eye{0.0f};
    uint32_t mask = 0;
    size_t firstLod = 0;
  };
  bool onDemand_ = false;
  Runtime* viewsOf_ = nullptr;
  std::vector<View> views_;
  // Groups by pointer and object, so a group gone since is never taken for a new one.
  std::vector<std::pair<const class LODGroup*, ObjectHandle>> lodGroups_;
  std::vector<int> lodLevels_;

  Window* window_ = nullptr;
  std::unique_ptr<Gpu> gpu_;
  RenderStats stats_;
  std::vector<std::string> pendingShots_;
  std::vector<Camera*> cameras_;
  std::vector<std::pair<const Renderer*, bool>> lodAllowed_;  // sorted by renderer, allowed first
  std::vector<Item> items_;
  std::vector<Run> runs_;
  std::vector<Mat4> palettes_;  // skinned bodies' bone palettes, this camera's cull
  Vec3 sightFrom_{0.0f}, sightTo_{0.0f};
  float sightRadius_ = 0.0f;
};

}  // namespace stomp
