/*
 * Turns the scene into flat x/z records and paints them as a square map. start() measures the town
 * and collects road strips and house footprints once; read() then refreshes what can change, which
 * is the houses' state, the cars, the food and the players. update() decides when read() runs
 * again, and draw() works from the records alone, so painting does not search the scene. toMap()
 * converts positions and draw() scales sizes by the same extent, which keeps shapes and places in
 * step.
 */
#include "rampage/Minimap.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "rampage/Destrukce_domu.h"
#include "rampage/kozaskript.h"

namespace stomp {

namespace {

// The x/z footprint of a box on an object (any turn), as centre and half size.
void footprint(const Transform& t, const Bounds& local, Vec2& centre, Vec2& half) {
  // The result carries no angle, so a turned house is painted as an upright rectangle. From here
  // on the y of a Vec2 holds world z.
  const Bounds b = local.transformed(t.localToWorld());
  centre = Vec2(b.center.x, b.center.z);
  half = Vec2(b.extents.x, b.extents.z);
}

}  // namespace

Minimap::Minimap() {
  anchor = Anchor::BottomRight;
  offset = {-20.0f, -20.0f};
  size = {190.0f, 190.0f};
  order = 5;
}

void Minimap::start() {
  Runtime& rt = runtime();
  houses_.clear();
  roads_.clear();
  float wall = 0.0f;
  for (GameObject* o : rt.allObjects()) {
    const std::string& n = o->name();
    if (n.rfind("Edge", 0) == 0 && !o->parent()) {
      const Vec3 p = o->transform().position();
      // The farthest wall on either axis sets the square: walls at x = -60 and z = 45 give 60.
      wall = std::max({wall, std::abs(p.x), std::abs(p.z)});
    } else if ((n.rfind("RoadX", 0) == 0 || n.rfind("RoadZ", 0) == 0) && !o->parent()) {
      if (auto* r = o->getComponent<MeshRenderer>(); r && r->sharedMesh()) {
        Strip s;
        footprint(o->transform(), r->sharedMesh()->bounds(), s.centre, s.half);
        roads_.push_back(s);
      }
    }
  }
  // An extent set beforehand wins over the walls; with neither, the map reaches 100 m from the
  // origin.
  if (extent <= 0.0f) extent = wall > 0.0f ? wall : 100.0f;
  // Houses are read once: a fallen one is gone from the scene, but it stays on the map.
  for (GameObject* o : rt.findAllWithTag("Rigid")) {
    House h;
    h.object = o;
    const BoxCollider* box = nullptr;
    for (BoxCollider* b : o->getComponents<BoxCollider>())
      if (!b->isTrigger) box = b;
    // Bounds takes half sizes. A house without a solid box gets a half size of 3, still scaled by
    // its transform.
    footprint(o->transform(), box ? Bounds(box->center, box->size * 0.5f) : Bounds(Vec3(0.0f), Vec3(3.0f)), h.centre, h.half);
    houses_.push_back(h);
  }
  read();
}

// Unscaled time keeps the map fresh while pauza() holds the time scale at 0. The remainder is
// dropped, so readings lie at least `refresh` seconds apart.
void Minimap::update() {
  clock_ += runtime().time().unscaledDeltaTime;
  if (clock_ < refresh) return;
  clock_ = 0.0f;
  read();
}

void Minimap::read() {
  Runtime& rt = runtime();
  standing_ = 0;
  for (House& h : houses_) {
    GameObject* o = h.object.get();
    const Destrukce_domu* d = o ? o->getComponent<Destrukce_domu>() : nullptr;
    // A destroyed house leaves a null reference and counts as fallen; one without a Destrukce_domu
    // stands as long as it is active.
    h.standing = o && o->activeInHierarchy() && !(d && d->dead);
    standing_ += h.standing ? 1 : 0;
  }
  const auto flat = [](const GameObject* o) {
    const Vec3 p = o->transform().position();
    return Vec2(p.x, p.z);
  };
  // A car loses the "auto" tag when explozeAuta::knockOffPath() runs, so it leaves the map at that
  // moment, before it explodes.
  cars_.clear();
  rt.findAllWithTag("auto", scratch_);
  for (const GameObject* o : scratch_) cars_.push_back(flat(o));
  food_.clear();
  rt.findAllWithTag("zradlo", scratch_);
  for (const GameObject* o : scratch_) food_.push_back(flat(o));
  // Other players' dinosaurs are this copy's "Remote" ones and the bots it runs; the player's
  // own runs its controller (a copy tagged "Player" with its controller off counts as another's too).
  others_.clear();
  for (const char* tag : {"Remote", kBotTag}) {
    rt.findAllWithTag(tag, scratch_);
    for (const GameObject* o : scratch_) others_.push_back(flat(o));
  }
  // When no running player is found, player_ and heading_ keep their last values, so hasPlayer_
  // has to be tested before they are used.
  hasPlayer_ = false;
  rt.findAllWithTag("Player", scratch_);
  for (const GameObject* o : scratch_) {
    const auto* k = o->getComponent<kozaskript>();
    if (k && k->enabled() && !hasPlayer_) {
      hasPlayer_ = true;
      player_ = o->transform().position();
      heading_ = o->transform().forward();
    } else if (!k || !k->enabled()) {
      others_.push_back(flat(o));
    }
  }
}

// With extent 50 and a 190-pixel map at the origin, world (25, 25) gives u = v = 0.75 and lands at
// (142.5, 47.5); v is flipped because screen y grows downwards. Points outside the square stick to
// its edge, and the floor of 1 avoids dividing by zero before start() has set the extent.
Vec2 Minimap::toMap(const Vec3& world, const Rect& r) const {
  const float e = std::max(extent, 1.0f);
  const float u = std::clamp((world.x + e) / (2.0f * e), 0.0f, 1.0f);
  const float v = std::clamp((world.z + e) / (2.0f * e), 0.0f, 1.0f);
  return {r.x + u * r.width, r.y + (1.0f - v) * r.height};
}

std::string Minimap::shownText() const {
  std::string out;
  writeShownText(out);
  return out;
}

void Minimap::writeShownText(std::string& out) const {
  const auto number = [&out](int n) {
    // A 32-bit int needs at most 11 characters, so the buffer cannot run out.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
  };
  out.assign("houses ");
  number(housesStanding());
  out += " standing ";
  number(housesFallen());
  out += " fallen, cars ";
  number(cars());
  out += ", food ";
  number(food());
  out += ", other players ";
  number(otherPlayers());
}

// Later shapes cover earlier ones, so the player is painted last.
void Minimap::draw(Painter& p, const Rect& r) const {
  p.fillRect(r, Vec4(0.08f, 0.12f, 0.08f, 0.72f), 6.0f);
  p.strokeRect(r, Vec4(1.0f, 1.0f, 1.0f, 0.5f), 1.5f);
  const float e = std::max(extent, 1.0f);
  const Vec2 scale(r.width / (2.0f * e), r.height / (2.0f * e));
  const auto box = [&](Vec2 centre, Vec2 half, const Vec4& colour) {
    const Vec2 c = toMap(Vec3(centre.x, 0.0f, centre.y), r);
    // The minimum half size of one pixel keeps small or thin footprints visible.
    const Vec2 h = glm::max(half * scale, Vec2(1.0f));
    p.fillRect({c.x - h.x, c.y - h.y, h.x * 2.0f, h.y * 2.0f}, colour, 0.0f);
  };
  for (const Strip& s : roads_) box(s.centre, s.half, Vec4(0.35f, 0.35f, 0.38f, 0.9f));
  for (const House& h : houses_) {
    if (h.standing) box(h.centre, h.half, Vec4(0.92f, 0.84f, 0.68f, 1.0f));
    else box(h.centre, h.half * 0.7f, Vec4(0.45f, 0.22f, 0.16f, 0.9f));  // rubble
  }
  const auto dot = [&](Vec2 at, float radius, const Vec4& colour) {
    p.fillCircle(toMap(Vec3(at.x, 0.0f, at.y), r), radius, colour);
  };
  for (const Vec2& c : cars_) dot(c, 3.0f, Vec4(0.25f, 0.6f, 1.0f, 1.0f));
  for (const Vec2& f : food_) dot(f, 3.5f, Vec4(0.3f, 1.0f, 0.3f, 1.0f));
  for (const Vec2& o : others_) dot(o, 4.5f, Vec4(1.0f, 0.55f, 0.1f, 1.0f));
  if (hasPlayer_) {
    const Vec2 at = toMap(player_, r);
    Vec2 ahead(heading_.x, -heading_.z);  // north up: +z is up the map
    // A heading straight up or down has no flat direction, and normalising it would divide by
    // zero.
    if (glm::length(ahead) > 1e-3f) ahead = glm::normalize(ahead);
    p.fillCircle(at, 5.5f, Vec4(1.0f, 0.2f, 0.2f, 1.0f));
    p.fillCircle(at + ahead * 7.0f, 2.5f, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
  }
}

}  // namespace stomp
