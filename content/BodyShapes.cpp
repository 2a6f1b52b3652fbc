// A species' body out of the loft's pieces: the main chain from the tail's tip over the hips,
// spine and neck to the snout, the jaw, the limbs with toes and claws, eyes in their sockets,
// and the features the profile names.
#include <algorithm>
#include <cmath>

#include "content/BodyGenerator.h"

namespace stomp::body {

namespace {

constexpr float kPi = 3.14159265358979f;

// The ring counts are per chain, not per unit of length: the sweeps divide them by the path's
// length (or an estimate of it) first, so a long tail and a short arm each ask for their set
// number. They are floats because they go into that division.
struct Detail {
  int ring;         // points round the torso's rings
  int limbRing;     // and round the limbs'
  float rings;      // rings along the main chain
  float limbRings;  // rings along each limb
  bool toes, claws;
};

// Level 0 is the finest. Any value other than 0 or 1, negative ones included, gets the coarsest
// row, so there is no invalid level.
Detail detailOf(int level) {
  switch (level) {
    case 0: return {18, 12, 52.0f, 12.0f, true, true};
    case 1: return {11, 7, 24.0f, 6.0f, true, false};
    default: return {6, 4, 10.0f, 2.0f, false, false};
  }
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// The bones of a numbered chain from `first` ("tail0") down its children of the same stem.
std::vector<int> chainFrom(const Skeleton& s, int first, std::string_view stem) {
  // A negative `first` gives an empty chain, so a failed find can be passed straight in. At a fork
  // just one branch is followed: the search doesn't stop at its first match, so the child with the
  // highest index wins.
  std::vector<int> out;
  for (int b = first; b >= 0;) {
    out.push_back(b);
    int next = -1;
    for (size_t i = 0; i < s.parent.size(); ++i)
      if (s.parent[i] == b && s.names[i].rfind(stem, 0) == 0) next = static_cast<int>(i);
    b = next;
  }
  return out;
}

// Holds the state the building steps share; each step appends its pieces to `loft`. mainChain must
// run first: it sets root, head, jaw and fwd, and fills `main` and the ring ranges that the
// features index. Until then the bone indices are -1. The skeleton and profile are held by
// reference and must outlive the object. Left is -x and forward +z throughout.
struct Assembly {
  const Skeleton& sk;
  const BodyProfile& pr;
  float u;  // one body width
  Detail d;
  Loft loft;
  std::vector<Station> main;  // the main chain's rings, tail tip first
  size_t torsoFrom = 0, torsoTo = 0, tailTo = 0;  // ring ranges: [0, tailTo) tail, [torsoFrom, torsoTo) torso
  size_t headFrom = 0;
  int head = -1, jaw = -1, root = -1;
  Vec3 fwd{0, 0, 1};

  Assembly(const Skeleton& s, const BodyProfile& p, float unit, int level)
      : sk(s), pr(p), u(unit), d(detailOf(level)), loft(detailOf(level).ring) {}

  // Needs a valid index: a bone that wasn't found is -1, which the cast turns into a huge one.
  // Callers test optional bones such as the jaw before asking.
  const Vec3& P(int b) const { return sk.pos[static_cast<size_t>(b)]; }

  // The segment between two bones of a path belongs to whichever is the other's parent.
  int owner(int a, int b) const { return sk.parent[static_cast<size_t>(b)] == a ? a : b; }

  // Builds one path from the tail's tip to the snout, gives each point a size by the region it
  // falls in, sweeps it into rings and then finds where the regions lie among those rings. `pts`
  // and `bones` run in parallel; `owners` has one entry per segment, so one fewer.
  void mainChain() {
    root = sk.find("root");
    head = sk.find("head");
    jaw = sk.find("jaw");
    std::vector<PathPoint> pts;
    std::vector<int> owners;
    std::vector<int> bones;  // bone of each point (-1 for made-up points)
    // Tail, tip first.
    const int tail0 = sk.find("tail0");
    std::vector<int> tail = tail0 >= 0 ? chainFrom(sk, tail0, "tail") : std::vector<int>{};
    auto at = [&](int b) { return PathPoint{P(b), 0, 0, 0}; };
    if (!tail.empty()) {
      const int last = tail.back();
      // The tiny backward push keeps the normalize defined when the last bone's tip coincides with
      // its joint; the tail then simply points backwards.
      const Vec3 dir = glm::normalize(sk.tip[static_cast<size_t>(last)] - P(last) + Vec3(0, 0, -1e-4f));
      const float step = glm::length(sk.tip[static_cast<size_t>(last)] - P(last));
      // tailReach acts as a share of the last bone's length: with 0.5 and a bone of length 2 the
      // tip lies 3 from the joint.
      pts.push_back({P(last) + dir * step * (1.0f + pr.tailReach), 0, 0, 0});
      bones.push_back(-1);
      // The first segment's owner is set here because its outer point has no bone; the loop that
      // fills in the other owners skips entries already present.
      owners.push_back(last);
      for (int i = static_cast<int>(tail.size()) - 1; i >= 0; --i) {
        pts.push_back(at(tail[static_cast<size_t>(i)]));
        bones.push_back(tail[static_cast<size_t>(i)]);
      }
      // Up from the tail's root to the root bone (pelvis, low spine …).
      for (int b = sk.parent[static_cast<size_t>(tail0)]; b >= 0 && b != root; b = sk.parent[static_cast<size_t>(b)]) {
        pts.push_back(at(b));
        bones.push_back(b);
      }
    } else {
      // No tail: a rounded rump behind the hips.
      pts.push_back({P(root) + Vec3(0, 0.05f * u, -0.9f * u), 0, 0, 0});
      bones.push_back(-1);
      owners.push_back(root);
    }
    // This is also the index the root bone is about to take, so points below it are tail and the
    // root itself is the first torso point.
    const size_t tailPoints = pts.size();
    pts.push_back(at(root));
    bones.push_back(root);
    // buildBody has checked that spine0 exists, so this chain has at least one bone and
    // `spine.back()` below is valid.
    std::vector<int> spine = chainFrom(sk, sk.find("spine0"), "spine");
    // The neck hangs under the spine bone that is its parent; spines past it (flyers have
    // none) would fold the body back.
    const int neck0 = sk.find("neck0");
    const int neckParent = neck0 >= 0 ? sk.parent[static_cast<size_t>(neck0)] : spine.back();
    for (int b : spine) {
      pts.push_back(at(b));
      bones.push_back(b);
      if (b == neckParent) break;
    }
    // Index of the last spine bone kept, where the chest's size applies. It is taken before the
    // neck is added, and the neck's range starts just after it.
    const size_t chestPoint = pts.size() - 1;
    std::vector<int> neck = neck0 >= 0 ? chainFrom(sk, neck0, "neck") : std::vector<int>{};
    for (int b : neck) {
      pts.push_back(at(b));
      bones.push_back(b);
    }
    const size_t headPoint = pts.size();
    pts.push_back(at(head));
    bones.push_back(head);
    // A fixed direction, tilted about seven degrees downwards, whatever way the head bone points.
    // The snout, jaw, eyes and head features all use it, so they stay aligned with each other.
    fwd = glm::normalize(Vec3(0, -0.12f, 1));
    const float L = pr.headLength * u;
    pts.push_back({P(head) + fwd * L * 0.55f, 0, 0, 0});
    bones.push_back(-1);
    pts.push_back({P(head) + fwd * L, 0, 0, 0});
    bones.push_back(-1);

    // Radii along the chain.
    const int tailN = static_cast<int>(tail.size());
    // The sizes depend on a point's index, not on distance along the path, so unevenly spaced
    // bones still run through the whole profile from one end of a region to the other.
    for (size_t i = 0; i < pts.size(); ++i) {
      PathPoint& p = pts[i];
      if (i < tailPoints) {
        // 0 at the tip, 1 at the tail's root (and the hips' bones between).
        const float t = tailN > 0 ? std::min(1.0f, static_cast<float>(i) / static_cast<float>(tailN)) : 1.0f;
        // The power keeps the tail thin for longer: with four tail bones the point at i = 2 has t
        // = 0.5, and 0.5^1.4 is about 0.38, so it is 38% of the way from tip radius to root
        // radius.
        float r = lerp(pr.tailTip, pr.tailBase, std::pow(t, 1.4f)) * u;
        // Indices past tailN are the bones between the tail's root and the root bone. They take a
        // radius 60% of the way from tail to hips, which eases the step between the two.
        if (i >= static_cast<size_t>(tailN) + 1 && tailN > 0) r = lerp(pr.tailBase, std::max(pr.hipWidth, pr.tailBase), 0.6f) * u;
        if (tailN == 0) r = pr.hipWidth * 0.35f * u;
        p.halfWidth = r;
        p.halfHeight = r * (tailN > 0 ? 1.2f : 1.0f);
        if (i >= static_cast<size_t>(tailN) + 1 && tailN > 0) p.halfHeight = std::max(r * 1.1f, pr.hipHeight * 0.8f * u);
      } else if (i <= chestPoint) {
        // Runs from 0 at the root bone to 1 at the chest. The first half blends hips into belly,
        // the second belly into chest. With four spine bones the first has t = 0.25, so s =
        // smoothT(0.5) = 0.5 and its size is midway between hips and belly.
        const float t = chestPoint > tailPoints ? static_cast<float>(i - tailPoints) / static_cast<float>(chestPoint - tailPoints) : 0.0f;
        const float a = t < 0.5f ? 0.0f : 1.0f;
        const float s = t < 0.5f ? smoothT(t * 2.0f) : smoothT((t - 0.5f) * 2.0f);
        const float w0 = a == 0.0f ? pr.hipWidth : pr.bellyWidth, w1 = a == 0.0f ? pr.bellyWidth : pr.chestWidth;
        const float h0 = a == 0.0f ? pr.hipHeight : pr.bellyHeight, h1 = a == 0.0f ? pr.bellyHeight : pr.chestHeight;
        p.halfWidth = lerp(w0, w1, s) * u;
        p.halfHeight = lerp(h0, h1, s) * u;
        // The sine is largest at mid-belly and vanishes at hips and chest, so the belly hangs
        // while both ends stay centred on their bones.
        p.lift = -pr.bellyDrop * std::sin(kPi * t) * u;
      } else if (i < headPoint) {
        const size_t n = neck.size();
        // The first neck bone gets t = 0 and the last t = 1; a neck of one bone keeps the base
        // radius.
        const float t = n > 1 ? static_cast<float>(i - chestPoint - 1) / static_cast<float>(n - 1) : 0.0f;
        p.halfWidth = p.halfHeight = lerp(pr.neckBase, pr.neckTop, t) * u;
        p.halfHeight *= 1.1f;
      } else if (i == headPoint) {
        p.halfWidth = pr.headWidth * u;
        p.halfHeight = pr.headHeight * u;
        p.lift = pr.headHeight * 0.25f * u;
      } else if (i == headPoint + 1) {
        // The middle of the snout is 55% of the way from skull size to snout size: a head width of
        // 1 with snout 0.6 gives 0.78 here. The tip is then 0.48, from the branch below.
        p.halfWidth = lerp(pr.headWidth, pr.headWidth * pr.snout, 0.55f) * u;
        p.halfHeight = lerp(pr.headHeight, pr.headHeight * pr.snout, 0.55f) * u;
        p.lift = pr.headHeight * 0.2f * u;
      } else {
        p.halfWidth = pr.headWidth * pr.snout * 0.8f * u;
        p.halfHeight = pr.headHeight * pr.snout * 0.75f * u;
        p.lift = pr.headHeight * 0.12f * u;
      }
    }
    // Between two real bones the parent owns the segment. The two snout segments have a made-up
    // point at one or both ends and go to the head, so the snout moves rigidly with it.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      if (i < owners.size()) continue;  // the tail's tip, set above
      const int a = bones[i], b = bones[i + 1];
      owners.push_back(a >= 0 && b >= 0 ? owner(a, b) : (a >= 0 ? a : head));
    }
    float total = 0.0f;
    for (size_t i = 0; i + 1 < pts.size(); ++i) total += glm::length(pts[i + 1].pos - pts[i].pos);
    // The floor on `total` avoids a division by zero when all the points coincide.
    main = sweepPath(pts, owners, d.rings / std::max(total, 1e-3f), 0.35f, 1.0f / (2.5f * u));
    // Which rings are tail, torso, head: by their nearest path point.
    auto ringOf = [&](size_t point) {
      size_t best = 0;
      float bd = 1e9f;
      for (size_t r = 0; r < main.size(); ++r) {
        const float dd = glm::length(main[r].centre - pts[point].pos);
        if (dd < bd) bd = dd, best = r;
      }
      return best;
    };
    // The sweep lays its own rings along the path, so point indices can't be used on `main`; the
    // nearest ring is looked up instead. The root's ring serves both as the tail's end and the
    // torso's start.
    tailTo = ringOf(tailPoints);
    torsoFrom = tailTo;
    torsoTo = ringOf(chestPoint);
    headFrom = ringOf(headPoint);
    const float tipReach = pr.headWidth * pr.snout * 0.5f * u;
    loft.tube(main, Vec3(0, 1, 0), pr.square, tail.empty() ? 0.3f * u : 0.02f * u, tipReach);
  }

  // Smoothstep with its input clamped to 0..1. Its slope is zero at both ends, so the hip-to-belly
  // and belly-to-chest blends meet without a kink at the belly.
  static float smoothT(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
  }

  // buildBody calls this last, so that the two eyeballs are the only pieces added after beginEyes.
  // A solid piece added later would come after that mark too. A skeleton without a jaw bone still
  // gets its eyes.
  void jawAndEyes() {
    const float L = pr.headLength * u;
    const Vec3 side(1, 0, 0), up = glm::normalize(glm::cross(fwd, side));
    if (jaw >= 0) {
      const Vec3 j = P(jaw);
      std::vector<PathPoint> pts = {{j - fwd * 0.15f * L, pr.headWidth * 0.75f * u, pr.jawDepth * u, 0},
                                    {j + fwd * 0.45f * L, pr.headWidth * 0.7f * u, pr.jawDepth * 0.9f * u, 0},
                                    {j + fwd * 0.85f * L, pr.headWidth * pr.snout * 0.7f * u, pr.jawDepth * 0.55f * u, 0}};
      // The three points span from 0.15 L behind the joint to 0.85 L ahead, exactly L in all, so
      // this density asks for 0.8 of a limb's rings. Both segments belong to the jaw bone, so the
      // whole piece turns with it.
      auto st = sweepPath(pts, {jaw, jaw}, d.limbRings * 0.8f / L, 0.35f, 1.0f / (2.5f * u));
      loft.tube(st, up, 2.0f, 0.02f * u, 0.05f * u, false, d.limbRing);
    }
    // Eyes sit half out of their sockets, on the skull's sides behind the snout.
    loft.beginEyes();
    // Taking the smaller of width and height keeps the eye in proportion on flat or narrow skulls.
    // On a skull of half width 1 and half height 1.2 the radius is 0.3; centred 0.82 out, the eye
    // reaches 1.12, a little beyond the skull's half width.
    const float r = std::min(pr.headWidth, pr.headHeight) * 0.3f * u;
    for (float sx : {-1.0f, 1.0f}) {
      const Vec3 c = P(head) + fwd * (0.2f * L) + up * (pr.headHeight * 0.55f * u) + side * (sx * pr.headWidth * 0.82f * u);
      loft.ellipsoid(c, side, up, fwd, Vec3(r), Weights::one(head), false, std::max(4, d.limbRing / 2));
    }
  }

  // A limb from inside the body down its bones, flat foot, toes and claws.
  void limb(int first, bool fore, float sx) {
    // The stem is the first bone's name without its last character, "left leg0" giving "left leg",
    // so the first bone's number must be a single digit.
    std::vector<int> bones = chainFrom(sk, first, sk.names[static_cast<size_t>(first)].substr(0, sk.names[static_cast<size_t>(first)].size() - 1));
    const int hips = sk.parent[static_cast<size_t>(first)];
    const float thigh = (fore ? pr.arm * 1.15f : pr.thigh) * u, shin = (fore ? pr.arm * 0.8f : pr.shin) * u;
    const float foot = (fore ? pr.foot * 0.85f : pr.foot) * u;
    std::vector<PathPoint> pts;
    std::vector<int> owners;
    // From inside the flank, a muscled thigh narrowing to the knee, a slim shin, the ankle.
    pts.push_back({P(first) + Vec3(-sx * thigh * 0.8f, thigh * 1.2f, 0), thigh * 1.2f, thigh * 1.45f, 0});
    owners.push_back(hips);
    const int n = static_cast<int>(bones.size());
    for (int i = 0; i < n; ++i) {
      const int b = bones[static_cast<size_t>(i)];
      if (i == 0) {
        pts.push_back({P(b), thigh * 1.1f, thigh * 1.3f, 0});
        owners.push_back(b);
        if (n > 1) {
          // An extra point just short of mid-thigh holds the muscle's bulk; without it the limb
          // would taper evenly from hip to knee.
          pts.push_back({glm::mix(P(b), P(bones[1]), 0.45f), thigh * 0.85f, thigh * 0.95f, 0});
          owners.push_back(b);
        }
        continue;
      }
      // Bone 1 is the knee or elbow, later ones the ankle. The joint is never thinner than 0.45 of
      // the thigh: with thigh 0.4 and shin 0.1 it gets 0.18 rather than 0.125.
      const float r = i == 1 ? std::max(shin * 1.25f, thigh * 0.45f) : foot * 0.95f;
      pts.push_back({P(b), r, r, 0});
      owners.push_back(b);
    }
    const int last = bones.back();
    const Vec3 end = sk.tip[static_cast<size_t>(last)];
    // The number of bones decides the shape: three or more end in a wide, flattened foot, fewer in
    // a small rounded end. This holds for fore limbs too, so a foreleg with three bones stands on
    // a foot.
    const bool flatFoot = n >= 3;
    pts.push_back({end, flatFoot ? foot * 1.05f : shin * 0.7f, flatFoot ? foot * 0.45f : shin * 0.6f, 0});
    owners.pop_back();
    owners.push_back(last);
    float total = 0.0f;
    for (size_t i = 0; i + 1 < pts.size(); ++i) total += glm::length(pts[i + 1].pos - pts[i].pos);
    auto st = sweepPath(pts, owners, d.limbRings / std::max(total, 1e-3f), 0.35f, 1.0f / (2.5f * u));
    loft.tube(st, Vec3(sx, 0, 0), 2.0f, 0.0f, flatFoot ? foot * 0.3f : shin * 0.5f, false, d.limbRing);
    // Digits: toes fanned forward from the foot with claws, or claws on a small hand.
    const int digits = fore && !flatFoot ? pr.fingers : pr.toes;
    if (!d.toes || digits <= 0) return;
    const Vec3 dir = glm::normalize(end - P(last));
    // A sideways axis across the foot. The small x term keeps it defined when the limb's end
    // points straight up or down and the cross product vanishes.
    const Vec3 across = glm::normalize(glm::cross(Vec3(0, 1, 0), dir) + Vec3(1e-4f, 0, 0));
    const float spread = flatFoot ? foot * 0.8f : shin * 0.5f;
    for (int t = 0; t < digits; ++t) {
      // Spreads the digits evenly over -1..1: three give -1, 0 and 1, two give -1 and 1, and a
      // single one sits in the middle.
      const float f = digits > 1 ? static_cast<float>(t) / static_cast<float>(digits - 1) * 2.0f - 1.0f : 0.0f;
      const Vec3 out = glm::normalize(dir + across * (f * 0.45f) + Vec3(0, flatFoot ? -0.05f : -0.4f, 0));
      // The base is drawn back into the foot so that the open end of each digit is hidden inside
      // it.
      const Vec3 base = end - dir * spread * 0.6f + across * (f * spread);
      const float len = flatFoot ? foot * 1.6f : shin * 1.3f;
      const float rad = flatFoot ? foot * 0.32f : shin * 0.28f;
      if (flatFoot) loft.cone(base, base + out * len, rad, Weights::one(last), false, Vec3(0, 1, 0));
      // A hand has no toe cones, so its claws are its only digits and are kept even at the level
      // that drops the claws of feet.
      if (d.claws || !flatFoot) {
        // On a foot the claw starts at 60% of the toe and is 0.6 of its length, so it emerges from
        // the toe and ends at nearly 1.2 toe lengths. The direction dips a little to curve it
        // down.
        const Vec3 cb = flatFoot ? base + out * len * 0.6f : base;
        loft.cone(cb, cb + glm::normalize(out + Vec3(0, -0.25f, 0)) * len * (flatFoot ? 0.6f : 0.9f), rad * 0.7f,
                  Weights::one(last), true, Vec3(0, 1, 0));
      }
    }
  }

  void limbs() {
    for (const char* side : {"left", "right"}) {
      const float sx = side[0] == 'l' ? -1.0f : 1.0f;
      const int leg = sk.find(std::string(side) + " leg0");
      // Limbs are optional: a species lacking a pair of legs or arms just skips them.
      if (leg >= 0) limb(leg, false, sx);
      const int arm = sk.find(std::string(side) + " arm0");
      if (arm >= 0) limb(arm, true, sx);
    }
  }

  // The back's line at ring r: its centre top and the local frame.
  struct Back {
    Vec3 top, along, up, side;
    float halfWidth, halfHeight;
    Weights w;
    float v;
  };
  Back backAt(size_t r) const {
    // The direction comes from the rings on either side, or from one side at the chain's ends. It
    // runs from tail to head, so -along points to the tail.
    const size_t a = r > 0 ? r - 1 : r, b = std::min(r + 1, main.size() - 1);
    Back k;
    k.along = glm::normalize(main[b].centre - main[a].centre + Vec3(0, 0, 1e-5f));
    // World up with its part along the back removed, which leaves it square to the back on a
    // slope. This needs a back that isn't vertical. For a chain running forwards, `side` comes out
    // as +x, so sx = 1 is the right.
    k.up = glm::normalize(Vec3(0, 1, 0) - k.along * k.along.y);
    k.side = glm::normalize(glm::cross(k.up, k.along));
    k.halfWidth = main[r].halfWidth;
    k.halfHeight = main[r].halfHeight;
    k.top = main[r].centre + k.up * main[r].halfHeight;
    k.w = main[r].weights;
    k.v = main[r].v;
    return k;
  }

  // A thin blade following the back from ring `from` to `to`, `height(t)` tall.
  template <class H>
  void fin(size_t from, size_t to, H height, float thick, float sink) {
    // A range of fewer than three rings gives no fin. `to` must be a valid ring index, which the
    // caller ensures by clamping.
    if (to <= from + 1) return;
    std::vector<Station> st;
    // Takes every step-th ring to suit the level of detail: at level 0 a range of 40 rings is
    // divided by 18 and gives a step of 2. If the step doesn't divide the range, the last station
    // falls short of `to`.
    const size_t step = std::max<size_t>(1, (to - from) / static_cast<size_t>(std::max(4.0f, d.rings * 0.35f)));
    for (size_t r = from; r <= to; r += step) {
      const Back k = backAt(r);
      const float t = static_cast<float>(r - from) / static_cast<float>(to - from);
      // A height of zero, as the sail has at its start, is raised to a sliver so that the ring
      // doesn't collapse.
      const float h = std::max(height(t) * u, 0.02f * u);
      Station s;
      // The fin is sunk to leave no gap over a curved back. With h = 1, halfHeight = 1 and sink =
      // 0.5 the centre lands on the back's line and the half height is 0.75, so the blade runs
      // from 0.75 below to 0.75 above: `height` is not the visible height.
      s.centre = k.top + k.up * (h * 0.5f - sink * k.halfHeight);
      s.halfHeight = h * 0.5f + sink * k.halfHeight * 0.5f;
      s.halfWidth = thick * u;
      s.weights = k.w;
      s.v = k.v;
      st.push_back(s);
    }
    loft.tube(st, Vec3(0, 1, 0), 2.0f, 0.05f * u, 0.05f * u);
  }

  // A leaf-shaped plate standing on the back at ring r, leaning out by `lean` (radians).
  void plate(size_t r, float size, float lean, float offset) {
    const Back k = backAt(r);
    const Vec3 up = glm::normalize(k.up * std::cos(lean) + k.side * std::sin(lean));
    const Vec3 base = k.top + k.side * offset - k.up * (k.halfHeight * 0.15f);
    std::vector<Station> st;
    const int n = 5;
    for (int i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n - 1);
      // The sine covers 0.1 to 0.9 of a half turn, so the ends keep some height: about 0.31 of the
      // size at the tail side, 0.85 in the middle, 0.22 at the head side.
      const float h = size * u * std::sin(kPi * (0.1f + 0.8f * t)) * (1.0f - 0.3f * t);
      Station s;
      s.centre = base + k.along * ((t - 0.5f) * size * u) + up * (h * 0.5f);
      s.halfHeight = h * 0.5f;
      s.halfWidth = 0.035f * u + 0.02f * size * u;
      s.weights = k.w;
      s.v = k.v;
      // The plate sets its own frame because it leans; the fin's stations, which stand upright,
      // leave these fields alone.
      s.up = up;
      s.side = glm::normalize(glm::cross(up, k.along));
      st.push_back(s);
    }
    loft.tube(st, up, 2.0f, 0.05f * size * u, 0.05f * size * u, false, std::max(4, d.limbRing - 2));
  }

  void features() {
    const Weights H = Weights::one(head);
    const float L = pr.headLength * u;
    const Vec3 side(1, 0, 0), up = glm::normalize(glm::cross(fwd, side));
    // A power below one makes the arch fuller: at t = 0.1 the sine is 0.31 but the sail already
    // has about 0.44 of its peak.
    auto sailShape = [&](float peak, float t) { return peak * std::pow(std::sin(kPi * std::clamp(t, 0.0f, 1.0f)), 0.7f); };
    if (pr.sail > 0) {
      // From over the hips, where the tail starts, to the shoulders.
      const size_t reach = std::max<size_t>(3, (torsoTo - torsoFrom) * 3 / 4);
      // The sail starts on the tail, three quarters of the torso's ring count behind the hips.
      // With the torso at rings 20 to 36 the reach is 12 and it starts at ring 8; the test stops
      // the unsigned subtraction from wrapping on a short tail.
      const size_t from = torsoFrom > reach ? torsoFrom - reach : 0;
      fin(from, std::min(main.size() - 1, torsoTo + 2), [&](float t) { return sailShape(pr.sail, t); }, 0.05f, 0.5f);
    }
    if (pr.plates > 0) {
      // Two staggered rows from the neck's root down the back to the tail's middle.
      const size_t from = tailTo / 3, to = std::min(main.size() - 1, torsoTo + 2);
      const int count = d.rings > 20 ? 8 : (d.rings > 12 ? 6 : 4);
      for (int i = 0; i < count; ++i) {
        // Places each pair in the middle of its share of the range, so none sits right on either
        // end.
        const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        const size_t r = from + static_cast<size_t>(t * static_cast<float>(to - from));
        const float size = pr.plates * (0.45f + 0.55f * std::sin(kPi * std::clamp((t - 0.05f) / 0.9f, 0.0f, 1.0f)));
        for (float sx : {-1.0f, 1.0f}) {
          // The right-hand plate stands one ring further forward, which staggers the rows; the
          // clamp keeps it on the chain.
          const size_t rr = std::min(main.size() - 1, r + (sx > 0 ? 1u : 0u));
          plate(rr, size, sx * 0.22f, sx * 0.12f * main[rr].halfWidth);
        }
      }
    }
    if (pr.tailSpikes > 0 && tailTo > 3) {
      for (int i = 0; i < 2; ++i) {
        // The pairs sit near the tip, since ring 0 is the tail's end: with tailTo = 20 they are at
        // rings 4 and 6.
        const Back k = backAt(std::min<size_t>(tailTo / 5 + static_cast<size_t>(i) * std::max<size_t>(1, tailTo / 8), main.size() - 1));
        for (float sx : {-1.0f, 1.0f}) {
          const Vec3 dir = glm::normalize(k.up * 0.6f + k.side * sx + -k.along * 0.5f);
          // The cone starts inside the tail, below its top, so its base doesn't show.
          loft.cone(k.top - k.up * k.halfHeight * 0.6f, k.top + dir * pr.tailSpikes * u, 0.08f * u + k.halfWidth * 0.3f, k.w, true, k.up);
        }
      }
    }
    if (pr.shoulderSpikes > 0) {
      const Back k = backAt(torsoTo > 2 ? torsoTo - 2 : torsoTo);
      for (float sx : {-1.0f, 1.0f}) {
        const Vec3 at = main[torsoTo].centre + k.side * (sx * k.halfWidth * 0.8f);
        loft.cone(at, at + glm::normalize(k.side * sx + k.up * 0.4f - k.along * 0.5f) * pr.shoulderSpikes * u, 0.1f * u, k.w, true, k.up);
      }
    }
    if (pr.armour > 0) {
      // Rows of studs over the back, and a fringe of spikes down the flanks.
      const int rows = d.rings > 20 ? 5 : 3;
      for (int i = 0; i < rows; ++i) {
        // Multiplying before dividing spreads the rows evenly in whole numbers: 14 rings and 5
        // rows give offsets 0, 2, 5, 8 and 11, while dividing first would bunch them at 0, 2, 4, 6
        // and 8.
        const size_t r = torsoFrom + (torsoTo - torsoFrom) * static_cast<size_t>(i) / static_cast<size_t>(rows) + 1;
        const Back k = backAt(std::min(r, main.size() - 1));
        // Angles in radians from the top of the back, two to each side. The studs sit on a plain
        // ellipse, so on a torso with `square` above 2 they start somewhat deeper in the skin.
        for (float a : {-0.9f, -0.35f, 0.35f, 0.9f}) {
          const Vec3 n = glm::normalize(k.up * std::cos(a) + k.side * std::sin(a));
          const Vec3 at = main[r].centre + k.up * (k.halfHeight * std::cos(a)) + k.side * (k.halfWidth * std::sin(a));
          loft.cone(at - n * 0.05f * u, at + n * pr.armour * u, 0.12f * u, k.w, true, k.along);
        }
        for (float sx : {-1.0f, 1.0f}) {
          const Vec3 at = main[r].centre + k.side * (sx * k.halfWidth * 0.95f) - k.up * (k.halfHeight * 0.2f);
          loft.cone(at, at + glm::normalize(k.side * sx - k.up * 0.2f) * pr.armour * 1.6f * u, 0.09f * u, k.w, true, k.up);
        }
      }
    }
    if (pr.club > 0 && !main.empty()) {
      // Centred two rings in from the tip and weighted like that ring, so the club swings with the
      // tail's end.
      const Back k = backAt(2);
      const Vec3 c = main[2].centre;
      loft.ellipsoid(c, k.side, k.up, k.along, Vec3(pr.club * u, pr.club * 0.6f * u, pr.club * 0.8f * u), k.w, false, 0);
    }
    if (pr.frill > 0) {
      // A shield rising behind the skull, tilted back.
      const Vec3 back = glm::normalize(-fwd * 0.55f + up);
      // The centre is raised by 0.45 of the frill and the half height is 0.75, so the lower edge
      // reaches 0.3 below the starting point and roots the shield in the skull.
      const Vec3 c = P(head) + up * (pr.headHeight * 0.9f * u) - fwd * (0.05f * L) + back * (pr.frill * 0.45f * u);
      const Vec3 n = glm::normalize(glm::cross(side, back));
      loft.ellipsoid(c, side, n, back, Vec3(pr.frill * u, 0.06f * u, pr.frill * 0.75f * u), H, false, 0);
      if (pr.frillSpikes > 0)
        for (int i = 0; i < 6; ++i) {
          // Six spikes from -1.2 to 1.2 radians in steps of 0.48, fanned over the upper rim. They
          // start slightly inside the edge so their bases are covered.
          const float a = -1.2f + 2.4f * static_cast<float>(i) / 5.0f;
          const Vec3 dir = glm::normalize(side * std::sin(a) + back * std::cos(a));
          const Vec3 rim = c + side * (std::sin(a) * pr.frill * 0.9f * u) + back * (std::cos(a) * pr.frill * 0.7f * u);
          loft.cone(rim - dir * 0.1f * u, rim + dir * pr.frillSpikes * u, 0.09f * u, H, true, n);
        }
    }
    if (pr.browHorns > 0)
      for (float sx : {-1.0f, 1.0f}) {
        const Vec3 at = P(head) + fwd * (0.22f * L) + up * (pr.headHeight * 1.05f * u) + side * (sx * pr.headWidth * 0.55f * u);
        loft.cone(at, at + glm::normalize(fwd * 0.8f + up * 0.7f + side * (sx * 0.1f)) * pr.browHorns * u, 0.1f * u, H, true, up);
      }
    if (pr.eyeHorns > 0)
      for (float sx : {-1.0f, 1.0f}) {
        const Vec3 at = P(head) + fwd * (0.25f * L) + up * (pr.headHeight * 1.0f * u) + side * (sx * pr.headWidth * 0.6f * u);
        loft.cone(at, at + glm::normalize(up + side * (sx * 0.5f)) * pr.eyeHorns * u, 0.1f * u, H, true, fwd);
      }
    if (pr.noseHorn > 0) {
      const Vec3 at = P(head) + fwd * (0.78f * L) + up * (pr.headHeight * pr.snout * 0.75f * u);
      loft.cone(at - up * 0.05f * u, at + glm::normalize(up + fwd * 0.25f) * pr.noseHorn * u, 0.12f * u, H, true, fwd);
    }
    if (pr.noseBump > 0) {
      const Vec3 at = P(head) + fwd * (0.35f * L) + up * (pr.headHeight * 1.0f * u);
      loft.ellipsoid(at, side, up, fwd, Vec3(pr.headWidth * 0.55f, pr.noseBump, pr.headLength * 0.25f) * u, H, false, 0);
    }
    if (pr.dome > 0) {
      const Vec3 at = P(head) + fwd * (0.12f * L) + up * (pr.headHeight * 1.05f * u);
      // Slightly wider than the skull's half width, so the dome covers its top instead of sinking
      // into the sides.
      loft.ellipsoid(at, side, up, fwd, Vec3(pr.headWidth * 1.02f, pr.dome, pr.headWidth * 1.05f) * u, H, false, 0);
    }
    if (pr.tubeCrest > 0) {
      std::vector<PathPoint> pts;
      const Vec3 start = P(head) + fwd * (0.35f * L) + up * (pr.headHeight * 1.0f * u);
      const Vec3 dir = glm::normalize(-fwd + up * 0.55f);
      for (int i = 0; i < 4; ++i) {
        const float t = static_cast<float>(i) / 3.0f;
        pts.push_back({start + dir * (t * pr.tubeCrest * u) + up * (std::sin(kPi * t) * 0.1f * u), 0.12f * u * (1.0f - 0.3f * t),
                       0.14f * u * (1.0f - 0.3f * t), 0});
      }
      // The path is close to tubeCrest long, so that serves as its length for the density. All
      // three segments belong to the head, which keeps the crest rigid.
      loft.tube(sweepPath(pts, {head, head, head}, d.limbRings / (pr.tubeCrest * u)), up, 2.0f, 0.0f, 0.1f * u, false, d.limbRing);
    }
    auto blade = [&](const Vec3& from, const Vec3& to, float height, float sx) {
      std::vector<Station> st;
      for (int i = 0; i < 5; ++i) {
        const float t = static_cast<float>(i) / 4.0f;
        // As with the plates, the sine stops short of zero so the end rings keep some height, here
        // about a quarter. The extra 0.02 in the half height below carries the bottom edge
        // slightly under the line from `from` to `to`, into the skull.
        const float h = height * u * std::sin(kPi * (0.08f + 0.84f * t));
        Station s;
        s.centre = glm::mix(from, to, t) + up * (h * 0.5f) + side * (sx * 0.0f);
        s.halfHeight = h * 0.5f + 0.02f * u;
        s.halfWidth = 0.03f * u;
        s.weights = H;
        st.push_back(s);
      }
      loft.tube(st, up, 2.0f, 0.03f * u, 0.03f * u, false, std::max(4, d.limbRing - 2));
    };
    if (pr.twinCrests > 0)
      for (float sx : {-1.0f, 1.0f}) {
        const Vec3 off = side * (sx * pr.headWidth * 0.3f * u) + up * (pr.headHeight * 0.9f * u);
        blade(P(head) + off + fwd * (0.05f * L), P(head) + off + fwd * (0.8f * L), pr.twinCrests, sx);
      }
    if (pr.crest > 0) {
      const Vec3 off = up * (pr.headHeight * 0.95f * u);
      blade(P(head) + off - fwd * (0.05f * L), P(head) + off + fwd * (0.5f * L), pr.crest, 0);
    }
    if (pr.crestBack > 0) {
      const Vec3 off = up * (pr.headHeight * 0.9f * u);
      // Here the profile's value sets how far the blade reaches behind the head bone; its height
      // comes from the skull instead.
      blade(P(head) + off + fwd * (0.3f * L), P(head) + off - fwd * (pr.crestBack * u), pr.headHeight * 1.2f, 0);
    }
    if (pr.beak > 0) {
      // A horn sheath over the snout's end.
      const Vec3 a = P(head) + fwd * (L * (1.0f - pr.beak)) + up * (pr.headHeight * 0.1f * u);
      // `beak` is the share of the head's length that is covered: 0.3 starts the sheath at 0.7 L.
      // It is wider than the snout's tip (0.95 against 0.8) and ends at 1.06 L, so it encloses the
      // tip's centre line.
      loft.cone(a, P(head) + fwd * (L * 1.06f) + up * (pr.headHeight * 0.0f * u), pr.headWidth * pr.snout * 0.95f * u, H, true, up);
    }
  }

  void wings() {
    if (pr.wings <= 0) return;
    for (const char* name : {"left wing0", "right wing0"}) {
      const int w0 = sk.find(name);
      if (w0 < 0) continue;
      const std::string n(name);
      std::vector<int> bones = chainFrom(sk, w0, n.substr(0, n.size() - 1));
      const int anchor = sk.parent[static_cast<size_t>(w0)];
      std::vector<Vec3> lead;
      std::vector<int> own;
      // One owner per bone, while `lead` gains the last bone's tip below: one more point than
      // owners, as a sweep needs.
      for (int b : bones) lead.push_back(P(b)), own.push_back(b);
      lead.push_back(sk.tip[static_cast<size_t>(bones.back())]);
      // The arm along the leading edge.
      std::vector<PathPoint> arm;
      for (size_t i = 0; i < lead.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(lead.size() - 1);
        arm.push_back({lead[i], lerp(0.12f, 0.035f, t) * u, lerp(0.1f, 0.03f, t) * u, 0});
      }
      float span = 0.0f;
      for (size_t i = 0; i + 1 < lead.size(); ++i) span += glm::length(lead[i + 1] - lead[i]);
      auto armSt = sweepPath(arm, own, d.limbRings * 2.0f / span);
      loft.tube(armSt, Vec3(0, 1, 0), 2.0f, 0.0f, 0.04f * u, false, d.limbRing);
      // The membrane: from the leading edge back to a trailing edge that runs from the hips
      // to the tip, as flat rings across the chord.
      const float sx = lead.back().x > P(anchor).x ? 1.0f : -1.0f;
      const Vec3 hip = P(root) + Vec3(sx * pr.hipWidth * 0.8f * u, 0, -0.4f * u);
      std::vector<Station> mem;
      for (const Station& a : armSt) {
        float along = 0.0f;
        // Share of the span at this ring, by its distance from the wing's root.
        along = std::clamp(std::abs(a.centre.x - lead.front().x) / std::max(std::abs(lead.back().x - lead.front().x), 1e-3f), 0.0f, 1.0f);
        // The trailing edge runs from hip to tip, and the power holds it near the body at first:
        // halfway out it is 41% of the way. The sine sweeps it backwards in between, by an amount
        // scaled with `wings`, which is thus both the switch and the depth of the membrane.
        const Vec3 trail = glm::mix(hip, lead.back(), std::pow(along, 1.3f)) + Vec3(0, 0, -0.6f * u * std::sin(kPi * along) * pr.wings);
        const Vec3 chord = trail - a.centre;
        const float c = glm::length(chord);
        // At the tip both edges meet and the chord shrinks to nothing. Dropping such rings avoids
        // dividing by zero for the chord's direction.
        if (c < 0.05f * u) continue;
        Station s;
        s.centre = a.centre + chord * 0.5f;
        // Each ring's width runs along the chord, from front to back, so the flat rings stack up
        // along the span to form a sheet.
        s.side = chord / c;
        s.up = glm::normalize(glm::cross(s.side, glm::normalize(lead.back() - lead.front())));
        // The cross product points opposite ways on the two wings; turning it upwards gives both
        // the same orientation.
        if (s.up.y < 0) s.up = -s.up;
        s.halfWidth = c * 0.5f;
        s.halfHeight = 0.02f * u;
        // Near the body the membrane partly follows the wing's parent bone, with a share of 0.25
        // at the root that fades to 0 at the tip, which softens its bend at the shoulder.
        s.weights = Weights::mix(a.weights, Weights::one(anchor), 0.25f * (1.0f - along));
        s.v = a.v;
        mem.push_back(s);
      }
      if (mem.size() >= 2) loft.tube(mem, Vec3(0, 1, 0), 2.0f, 0.0f, 0.0f, false, d.ring);
    }
  }
};

}  // namespace

// Builds one level of detail for a species. Without a root, head or first spine bone the result is
// a default BodyMesh, as the main chain uses all three unchecked. mainChain has to come first
// because the other steps read its results, and jawAndEyes last because it opens the eyes' part.
BodyMesh buildBody(const Skeleton& skeleton, const BodyProfile& profile, float unit, int level) {
  Assembly a(skeleton, profile, unit, level);
  BodyMesh out;
  if (a.sk.find("root") < 0 || a.sk.find("head") < 0 || a.sk.find("spine0") < 0) return out;
  a.mainChain();
  a.limbs();
  a.wings();
  a.features();
  a.jawAndEyes();
  out.mesh = a.loft.finish(std::string(profile.prefix) + "Body" + std::to_string(level));
  // Counts the whole skeleton, including bones that no piece is weighted to.
  out.bones = static_cast<int>(skeleton.pos.size());
  return out;
}

}  // namespace stomp::body
