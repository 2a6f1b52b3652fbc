#pragma once
// Smooth creature bodies lofted from their bone chains. Rings (superellipses) are swept along
// the spine, neck, head, tail and limbs of the rest pose and along the species' features (sails,
// plates, horns, frills, crests, wing membranes, toes and claws), each piece a closed tube with
// smooth normals, all in one mesh: submesh 0 is the body, submesh 1 the eyes. Every vertex is
// weighted over up to four bones with a smooth step across each joint.
//
// Texture layout of the skins the mesh is made for: u runs round each ring from the belly
// (0) over the back (0.45) to the belly again (0.9); u above 0.92 is the keratin column
// (claws, horns, beaks, teeth). v runs along the chains in body widths, so stripes and spots
// repeat along the animal.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/BodyProfiles.h"
#include "platform/render/Mesh.h"

namespace stomp::body {

inline constexpr float kBodyU = 0.9f;     // u of a full turn round a ring
inline constexpr float kKeratinU = 0.96f;  // the middle of the keratin column

// The rest pose of a creature's bones, in the model's space.
struct Skeleton {
  std::vector<std::string> names;  // the bone objects' own names ("spine0", "left leg1")
  std::vector<Vec3> pos;
  std::vector<Vec3> tip;    // where the bone's own segment ends (its child, or its reach)
  std::vector<int> parent;  // -1 at the top

  // First bone of that name whose chain goes on (has a child), else the first of that name; -1.
  int find(std::string_view name) const;
  int childOf(int bone) const;  // first child, -1 when none
  bool isAncestor(int ancestor, int bone) const;
};

// Up to four bones and their weights (summing to 1).
struct Weights {
  std::array<int, 4> bone{0, 0, 0, 0};
  Vec4 w{1.0f, 0.0f, 0.0f, 0.0f};
  static Weights one(int b) {
    Weights x;
    x.bone = {b, b, b, b};
    return x;
  }
  // a·(1-t) + b·t, merged by bone and cut to the four largest.
  static Weights mix(const Weights& a, const Weights& b, float t);
};

// One ring of a tube.
struct Station {
  Vec3 centre;
  float halfWidth, halfHeight;
  Weights weights;
  float v = 0.0f;
  Vec3 side{0.0f}, up{0.0f};  // the ring's axes; zero: from the sweep
};

struct BodyMesh {
  std::shared_ptr<Mesh> mesh;
  int bones = 0;
};

// Level 0 is the nearest (about 3,000–8,000 triangles), 1 and 2 about a half and a tenth.
BodyMesh buildBody(const Skeleton& skeleton, const BodyProfile& profile, float unit, int level);

// [SECTION] the loft, exposed for tests and other bodies
class Loft {
 public:
  explicit Loft(int ringPoints) : points_(ringPoints) {}
  int ringPoints() const { return points_; }

  // A closed tube through the stations: rings of ringPoints() superellipse points (exponent
  // `square`, 2 for an ellipse), capped at both ends (a point at `startTip` / `endTip` past
  // the end rings, or a flat fan when the tip is the end ring's centre). `reference` is the
  // direction the rings' tops start from. `keratin` maps the piece on the keratin column.
  void tube(std::vector<Station> stations, const Vec3& reference, float square, float startTip, float endTip,
            bool keratin = false, int ringPointsOverride = 0);
  // An ellipsoid on one bone: half-sizes along the frame's side, up and forward axes.
  void ellipsoid(const Vec3& centre, const Vec3& side, const Vec3& up, const Vec3& forward, const Vec3& half,
                 const Weights& w, bool keratin = false, int rings = 0);
  // A cone from a base circle to a point (horns, spikes, claws, toes).
  void cone(const Vec3& base, const Vec3& tip, float radius, const Weights& w, bool keratin, const Vec3& reference);

  // Starts the eyes' submesh: everything after this call is drawn with the second material.
  void beginEyes();
  // The mesh made so far (body, then eyes, with the skin); the loft starts empty again.
  std::shared_ptr<Mesh> finish(const std::string& name);

 private:
  int vertex(const Vec3& p, const Vec3& n, const Vec2& uv, const Weights& w);
  void triangle(uint32_t a, uint32_t b, uint32_t c, const Vec3& outward);

  int points_;
  std::vector<Vec3> pos_, nrm_;
  std::vector<Vec2> uv_;
  std::vector<Mesh::BoneIndices> bones_;
  std::vector<Vec4> weights_;
  std::vector<uint32_t> indices_;
  uint32_t eyesFrom_ = ~0u;
};

// Stations along a path of points, owners[i] the bone carrying the segment from point i to i+1,
// blended across each inner point over `blend` (a fraction of the shorter segment). Radii are
// given per point and interpolated smoothly; `samples` is the rings per unit length.
struct PathPoint {
  Vec3 pos;
  float halfWidth, halfHeight, lift = 0.0f;
};
std::vector<Station> sweepPath(const std::vector<PathPoint>& points, const std::vector<int>& owners, float samples,
                               float blend = 0.35f, float vScale = 1.0f);

}  // namespace stomp::body
