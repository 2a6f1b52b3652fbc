/*
 * Turns flat polygons into a Recast and Detour navigation mesh and answers path, nearest-point and
 * random-point queries on it. collectStaticGeometry sorts a scene's boxes into walkable surfaces
 * and obstacles; bake takes them through height field, regions, contours and polygons, then packs
 * the result into a Detour mesh with a query and a cost filter. The queries share that filter, and
 * all but randomPoint first snap a world position to a polygon through nearestPoint. bake returns
 * a NavMesh only once mesh, query and filter are set, so the queries use them unchecked.
 */
#include "platform/ai/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

namespace stomp {

namespace {

// The one flag given to baked polygons and required by the filter; a polygon without it would be
// invisible to the queries.
constexpr unsigned short kWalkFlag = 1;

// Recast's objects freed by their own calls.
struct RecastParts {
  // These start null because bake can return at any stage, and Recast's free calls accept null for
  // the stages not reached.
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* contours = nullptr;
  rcPolyMesh* poly = nullptr;
  rcPolyMeshDetail* detail = nullptr;
  ~RecastParts() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(contours);
    rcFreePolyMesh(poly);
    rcFreePolyMeshDetail(detail);
  }
};

bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

std::vector<float> flatten(const NavPolygon& poly) {
  std::vector<float> out;
  for (const Vec3& p : poly.points) out.insert(out.end(), {p.x, p.y, p.z});
  return out;
}

}  // namespace

// The query goes first because it refers to the mesh. The destructor lives here since the header
// only forward-declares dtQueryFilter, and unique_ptr needs the full type to delete it.
NavMesh::~NavMesh() {
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

std::shared_ptr<NavMesh> NavMesh::bake(const NavBakeInput& input, const NavBakeSettings& s, std::string* error) {
  const auto began = std::chrono::steady_clock::now();
  if (input.walkable.empty()) {
    fail(error, "nothing to walk on");
    return nullptr;
  }
  // Triangles of the walkable surfaces, fanned from each polygon's first point, facing up.
  std::vector<float> verts;
  std::vector<int> tris;
  // Starts inverted, so the first point replaces both bounds.
  Vec3 bmin(1e30f), bmax(-1e30f);
  for (const NavPolygon& poly : input.walkable) {
    if (poly.points.size() < 3) continue;
    const int base = static_cast<int>(verts.size() / 3);
    for (const Vec3& p : poly.points) {
      verts.insert(verts.end(), {p.x, p.y, p.z});
      bmin = glm::min(bmin, p);
      bmax = glm::max(bmax, p);
    }
    const Vec3 n = glm::cross(poly.points[1] - poly.points[0], poly.points[2] - poly.points[0]);
    // A polygon of n points gives n - 2 triangles: four points with base 8 use vertices 8, 9, 10
    // and 8, 10, 11.
    for (int i = 1; i + 1 < static_cast<int>(poly.points.size()); ++i) {
      if (n.y > 0.0f) tris.insert(tris.end(), {base, base + i + 1, base + i});
      else tris.insert(tris.end(), {base, base + i, base + i + 1});
    }
  }
  // Reached when every polygon had fewer than three points; the bounds would still be inverted
  // here and could not size a grid.
  if (tris.empty()) {
    fail(error, "nothing to walk on");
    return nullptr;
  }
  // Leaves headroom above the highest surface; a perfectly flat input would otherwise have bounds
  // of no height.
  bmax.y += s.agentHeight;

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlopeDegrees;
  // Height and radius round up and climb rounds down, so the grid never grants agents more room or
  // reach than asked. The defaults give ceil(1.8 / 0.2) = 9 cells of height, floor(0.5 / 0.2) = 2
  // of climb and ceil(0.4 / 0.5) = 1 of radius.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
  cfg.maxSimplificationError = 1.3f;
  // Counted in cells, not metres: 64 cells of 0.5 m cover 16 square metres, so changing cellSize
  // also changes which isolated patches are dropped.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  // Six is the most vertices Detour accepts per polygon.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = s.cellSize * 6.0f;
  cfg.detailSampleMaxError = s.cellHeight;
  rcVcopy(cfg.bmin, &bmin.x);
  rcVcopy(cfg.bmax, &bmax.x);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  rcContext ctx(false);
  RecastParts r;
  const int ntris = static_cast<int>(tris.size() / 3);
  std::vector<unsigned char> triAreas(static_cast<size_t>(ntris), kNavAreaGround);
  r.solid = rcAllocHeightfield();
  if (!r.solid || !rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    fail(error, "could not allocate the height field");
    return nullptr;
  }
  rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(), triAreas.data(), ntris,
                       *r.solid, cfg.walkableClimb);
  // This filter can make spans walkable again, so it has to run before the next two, which only
  // take walkability away.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);
  r.chf = rcAllocCompactHeightfield();
  if (!r.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.chf)) {
    fail(error, "could not build the compact height field");
    return nullptr;
  }
  // Footprints first, so the erosion below widens them by the agent radius as well.
  for (const NavPolygon& o : input.obstacles) {
    if (o.points.size() < 3) continue;
    const auto pts = flatten(o);
    rcMarkConvexPolyArea(&ctx, pts.data(), static_cast<int>(o.points.size()), o.yMin, o.yMax, RC_NULL_AREA, *r.chf);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.chf)) {
    fail(error, "could not erode the walkable area");
    return nullptr;
  }
  // Marked after the erosion, so areas keep their exact outline, and before the regions, which
  // split where the area id changes. Recast skips cells that are already unwalkable, so a mark
  // cannot reopen a carved footprint; where marks overlap, the later one wins.
  for (const NavPolygon& a : input.areas) {
    if (a.points.size() < 3) continue;
    const auto pts = flatten(a);
    rcMarkConvexPolyArea(&ctx, pts.data(), static_cast<int>(a.points.size()), a.yMin, a.yMax, a.area, *r.chf);
  }
  // Monotone regions need no distance field and bake a town in half the time of watershed
  // ones; their longer polygons are smoothed away by the crowd's corridor.
  if (!rcBuildRegionsMonotone(&ctx, *r.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    fail(error, "could not build the regions");
    return nullptr;
  }
  r.contours = rcAllocContourSet();
  if (!r.contours || !rcBuildContours(&ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.contours)) {
    fail(error, "could not trace the contours");
    return nullptr;
  }
  r.poly = rcAllocPolyMesh();
  if (!r.poly || !rcBuildPolyMesh(&ctx, *r.contours, cfg.maxVertsPerPoly, *r.poly)) {
    fail(error, "could not build the polygon mesh");
    return nullptr;
  }
  r.detail = rcAllocPolyMeshDetail();
  if (!r.detail ||
      !rcBuildPolyMeshDetail(&ctx, *r.poly, *r.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *r.detail)) {
    fail(error, "could not build the detail mesh");
    return nullptr;
  }
  // Not a Recast failure: erosion or the minimum region size can leave nothing of a narrow
  // surface.
  if (r.poly->npolys == 0) {
    fail(error, "the surface has no room for an agent");
    return nullptr;
  }
  // Vertex indices are 16-bit and Detour refuses such a mesh, so this check gives the caller a
  // reason they can act on.
  if (r.poly->nverts >= 0xffff) {
    fail(error, "the surface has too many vertices for one mesh; use a larger cell size");
    return nullptr;
  }
  for (int i = 0; i < r.poly->npolys; ++i) r.poly->flags[i] = kWalkFlag;

  dtNavMeshCreateParams params{};
  params.verts = r.poly->verts;
  params.vertCount = r.poly->nverts;
  params.polys = r.poly->polys;
  params.polyAreas = r.poly->areas;
  params.polyFlags = r.poly->flags;
  params.polyCount = r.poly->npolys;
  params.nvp = r.poly->nvp;
  params.detailMeshes = r.detail->meshes;
  params.detailVerts = r.detail->verts;
  params.detailVertsCount = r.detail->nverts;
  params.detailTris = r.detail->tris;
  params.detailTriCount = r.detail->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, r.poly->bmin);
  rcVcopy(params.bmax, r.poly->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  // Detour allocates this block, so it must be released with dtFree or handed to a mesh.
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
    fail(error, "could not pack the navigation data");
    return nullptr;
  }
  // The constructor is private, which rules out make_shared. From here on, an early return frees
  // the partly built mesh and query through the destructor.
  std::shared_ptr<NavMesh> nav(new NavMesh());
  nav->settings_ = s;
  nav->mesh_ = dtAllocNavMesh();
  // With DT_TILE_FREE_DATA the mesh owns the block once init succeeds; on failure it is still ours
  // to free.
  if (!nav->mesh_ || dtStatusFailed(nav->mesh_->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    fail(error, "could not load the navigation data");
    return nullptr;
  }
  nav->query_ = dtAllocNavMeshQuery();
  // The 2048 is the search node limit; a search that runs out of nodes gives a partial path
  // towards the goal.
  if (!nav->query_ || dtStatusFailed(nav->query_->init(nav->mesh_, 2048))) {
    fail(error, "could not start the navigation query");
    return nullptr;
  }
  nav->filter_ = std::make_unique<dtQueryFilter>();
  nav->filter_->setIncludeFlags(kWalkFlag);
  nav->filter_->setAreaCost(kNavAreaGround, 1.0f);
  // At cost 6, crossing 10 m of road weighs as much as 60 m of ground, so a shorter ground detour
  // wins.
  nav->filter_->setAreaCost(kNavAreaRoad, kRoadCost);
  nav->polygons_ = r.poly->npolys;
  nav->bakeMs_ = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - began).count();
  return nav;
}

// The extents are half sizes, so the search covers a box and not a circle: with reach 2 a point
// can be found 2 away on both x and z. Detour reports success even when the box is empty, hence
// the extra test for a zero reference. On false, the outputs are left untouched.
bool NavMesh::nearestPoint(const Vec3& p, float reach, Vec3* out, uint64_t* poly) const {
  const float ext[3] = {reach, settings_.agentHeight * 2.0f, reach};
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(query_->findNearestPoly(&p.x, ext, filter_.get(), &ref, nearest)) || !ref) return false;
  if (out) *out = Vec3(nearest[0], nearest[1], nearest[2]);
  if (poly) *poly = ref;
  return true;
}

// Finds a corridor of polygons first, then pulls a straight line through it. The corners start
// with the snapped start point, and the list stops at maxCorners even if the goal is further on.
// On failure it is left empty.
bool NavMesh::findPath(const Vec3& from, const Vec3& to, float reach, std::vector<Vec3>& corners, int maxCorners) const {
  corners.clear();
  Vec3 a, b;
  uint64_t startRef = 0, endRef = 0;
  if (maxCorners <= 0 || !nearestPoint(from, reach, &a, &startRef) || !nearestPoint(to, reach, &b, &endRef)) return false;
  constexpr int kMaxPolys = 256;
  dtPolyRef polys[kMaxPolys];
  int count = 0;
  // Also succeeds when the goal cannot be reached or the corridor needs more than kMaxPolys
  // polygons; the last entry then differs from endRef.
  if (dtStatusFailed(query_->findPath(static_cast<dtPolyRef>(startRef), static_cast<dtPolyRef>(endRef), &a.x, &b.x,
                                      filter_.get(), polys, &count, kMaxPolys)) ||
      count == 0)
    return false;
  // A partial path ends on its last polygon: head for the point of it nearest the goal.
  Vec3 end = b;
  if (polys[count - 1] != static_cast<dtPolyRef>(endRef)) query_->closestPointOnPoly(polys[count - 1], &b.x, &end.x, nullptr);
  std::vector<float> points(static_cast<size_t>(maxCorners) * 3);
  int made = 0;
  if (dtStatusFailed(query_->findStraightPath(&a.x, &end.x, polys, count, points.data(), nullptr, nullptr, &made, maxCorners)))
    return false;
  for (int i = 0; i < made; ++i) corners.emplace_back(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
  return !corners.empty();
}

bool NavMesh::contains(const Vec3& p, float tolerance) const {
  Vec3 q;
  // The floor keeps the search box from collapsing when tolerance is 0.
  if (!nearestPoint(p, std::max(tolerance, 0.01f), &q)) return false;
  const float dx = q.x - p.x, dz = q.z - p.z;
  return dx * dx + dz * dz <= tolerance * tolerance;
}

uint8_t NavMesh::areaAt(const Vec3& p) const {
  Vec3 q;
  uint64_t ref = 0;
  if (!nearestPoint(p, 0.05f, &q, &ref)) return 0;
  // The nearest point shifts sideways when p is off the surface, so a shift means there is no area
  // under p.
  if (std::abs(q.x - p.x) > 0.05f || std::abs(q.z - p.z) > 0.05f) return 0;
  unsigned char area = 0;
  mesh_->getPolyArea(static_cast<dtPolyRef>(ref), &area);
  return area;
}

namespace {
// Detour draws random numbers through a plain function; it reads the runtime's stream here.
thread_local Random* drawing = nullptr;
// Capped below 1 because Detour expects values from 0 up to but not including 1. Only valid while
// drawInArea has set the stream.
float drawUnit() { return std::min(drawing->value(), 0.99999f); }

// Draws points with `draw` (one of Detour's random-point queries, given Detour's reference and
// point to fill) from `random` until one lies in `area` (0: any), at most `attempts` times.
template <class Draw>
bool drawInArea(const dtNavMesh& mesh, Random& random, uint8_t area, int attempts, Draw draw, Vec3* out) {
  drawing = &random;
  bool found = false;
  for (int attempt = 0; attempt < attempts && !found; ++attempt) {
    dtPolyRef ref = 0;
    float pt[3];
    // A failed query ends the search at once instead of using up the remaining attempts.
    if (dtStatusFailed(draw(&ref, pt))) break;
    unsigned char got = 0;
    mesh.getPolyArea(ref, &got);
    if (area != 0 && got != area) continue;
    found = true;
    if (out) *out = Vec3(pt[0], pt[1], pt[2]);
  }
  drawing = nullptr;
  return found;
}
}  // namespace

bool NavMesh::randomPoint(Random& random, uint8_t area, Vec3* out) const {
  // Detour weighs polygons by their size over the whole surface; retry until the area fits.
  return drawInArea(*mesh_, random, area, 64, [&](dtPolyRef* ref, float* pt) {
    return query_->findRandomPoint(filter_.get(), drawUnit, ref, pt);
  }, out);
}

// Detour spreads outward from the start polygon over linked polygons, so an island nearby is not
// drawn from. Fails when no surface is found near the centre.
bool NavMesh::randomPointAround(Random& random, const Vec3& centre, float radius, uint8_t area, Vec3* out) const {
  uint64_t start = 0;
  if (!nearestPoint(centre, 2.0f, nullptr, &start)) return false;
  return drawInArea(*mesh_, random, area, 32, [&](dtPolyRef* ref, float* pt) {
    return query_->findRandomPointAroundCircle(static_cast<dtPolyRef>(start), &centre.x, radius, filter_.get(),
                                               drawUnit, ref, pt);
  }, out);
}

NavBakeInput collectStaticGeometry(Runtime& rt, const NavBakeSettings& s) {
  NavBakeInput in;
  for (GameObject* obj : rt.allObjects()) {
    if (!obj->activeInHierarchy()) continue;
    // A body on the object or any ancestor may move the box, and a baked surface cannot follow it.
    if (obj->getComponentInParent<Rigidbody>()) continue;
    for (BoxCollider* box : obj->getComponents<BoxCollider>()) {
      if (box->isTrigger || !box->enabled()) continue;
      const Transform& t = obj->transform();
      const Vec3 h = box->size * t.lossyScale() * 0.5f;
      Vec3 corners[8];
      for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the sign on x, y and z: corner 5 is +x, -y, +z.
        const Vec3 local = box->center + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        corners[i] = t.position() + t.rotation() * local;
      }
      float top = -1e30f, bottom = 1e30f;
      for (const Vec3& c : corners) {
        top = std::max(top, c.y);
        bottom = std::min(bottom, c.y);
      }
      // Corners 0, 1, 5, 4 go once around the box's bottom face.
      NavPolygon poly;
      for (int i : {0, 1, 5, 4}) poly.points.push_back(corners[i]);
      // Measured from y 0, not from the ground nearby: with the default climb of 0.5, a kerb
      // topping out at 0.15 is walked on and a crate topping out at 1.0 is carved out.
      if (top <= s.agentClimb) {
        for (Vec3& p : poly.points) p.y = top;
        in.walkable.push_back(poly);
      } else {
        // Lowered by the agent height so an overhang blocks the floor beneath it when headroom is
        // short. With height 1.8, a box from 1.0 to 3.0 spans -0.8 to 3.0 and blocks ground at 0;
        // one starting at 2.5 spans from 0.7 and leaves it open.
        poly.yMin = bottom - s.agentHeight;
        poly.yMax = top;
        in.obstacles.push_back(poly);
      }
    }
  }
  return in;
}

}  // namespace stomp
