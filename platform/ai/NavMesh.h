#pragma once
// A navigation surface baked with Recast from a scene's static geometry, queried through Detour.
// Walkable surfaces are given as flat convex polygons, obstacles as footprints that are carved
// out (widened by the agent radius), and area marks give parts of the surface a travel cost,
// so paths prefer pavements and only cross roads.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace stomp {

class Random;
class Runtime;

/// Area ids of the surface; 0 is Recast's "not walkable".
enum NavArea : uint8_t { kNavAreaGround = 1, kNavAreaRoad = 2 };

/// A polygon of bake input with its height span and area id.
struct NavPolygon {
  std::vector<Vec3> points;  ///< convex, in order around the polygon (either winding)
  float yMin = 0.0f;         ///< for footprints and area marks: the height span they cover
  /// Top of the height span.
  float yMax = 0.0f;
  /// The area id it marks (walkable and area marks).
  uint8_t area = kNavAreaGround;
};

/// What to bake a surface from.
struct NavBakeInput {
  std::vector<NavPolygon> walkable;   ///< flat surfaces agents stand on
  std::vector<NavPolygon> obstacles;  ///< footprints carved out of the surface
  std::vector<NavPolygon> areas;      ///< marks of an area id over the surface
};

/// How the surface is baked: cell size and the agents it is made for.
struct NavBakeSettings {
  /// Horizontal cell size in metres.
  float cellSize = 0.5f;
  /// Vertical cell size in metres.
  float cellHeight = 0.2f;
  /// Headroom the agents need.
  float agentHeight = 1.8f;
  /// Clearance from walls.
  float agentRadius = 0.4f;
  /// Step height the agents can climb.
  float agentClimb = 0.5f;
  /// Steepest walkable slope.
  float maxSlopeDegrees = 40.0f;
};

/// A baked navigation surface with its query and cost filter.
class NavMesh {
 public:
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  /// Null with a reason in `error` when there is nothing to walk on or a build step fails.
  static std::shared_ptr<NavMesh> bake(const NavBakeInput& input, const NavBakeSettings& settings = {},
                                       std::string* error = nullptr);

  /// The Detour mesh.
  dtNavMesh* detour() const { return mesh_; }
  /// The Detour query on it.
  dtNavMeshQuery* query() const { return query_; }
  /// Ground costs 1 a metre, road kRoadCost; every query and the crowd use this filter.
  const dtQueryFilter& filter() const { return *filter_; }
  /// What it was baked with.
  const NavBakeSettings& settings() const { return settings_; }
  /// How long the bake took.
  float bakeMilliseconds() const { return bakeMs_; }
  /// Polygons in the surface.
  int polygonCount() const { return polygons_; }

  /// The nearest point of the surface within `reach` horizontally and twice the agent height
  /// vertically; false when there is none.
  bool nearestPoint(const Vec3& p, float reach, Vec3* out, uint64_t* poly = nullptr) const;
  /// Whether p lies over the surface within `tolerance` horizontally.
  bool contains(const Vec3& p, float tolerance = 0.05f) const;
  /// The area id under p, 0 when p is off the surface.
  uint8_t areaAt(const Vec3& p) const;
  /// A point of the surface chosen uniformly by area, of the given area id (0: any); the game's
  /// random stream drives it.
  bool randomPoint(Random& random, uint8_t area, Vec3* out) const;
  /// The same within `radius` of `centre`, reachable from it.
  bool randomPointAround(Random& random, const Vec3& centre, float radius, uint8_t area, Vec3* out) const;

  /// Cost per metre of road (ground costs 1), so characters keep to the pavements.
  static constexpr float kRoadCost = 6.0f;

 private:
  NavMesh() = default;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  std::unique_ptr<dtQueryFilter> filter_;
  NavBakeSettings settings_;
  float bakeMs_ = 0.0f;
  int polygons_ = 0;
};

/// The static geometry of a runtime's active objects: every solid box collider not moved by a
/// rigid body. A box whose top is within climbing height of the ground plane (y 0) is walked on
/// (the ground, kerbs); any taller one is an obstacle whose footprint is carved out.
NavBakeInput collectStaticGeometry(Runtime& rt, const NavBakeSettings& settings = {});

}  // namespace stomp
