/*
 * Turns a species row into a whole creature: a named bone tree, a skinned body at three levels of
 * detail, painted textures and an animator graph wired from the row's vocabulary. bodyOf sorts the
 * row into a body type that sets proportions, scale and some clips. buildCreature then runs the
 * chain in order: buildTree makes the bones, skeletonOf reads them back as a rest pose, bodiesFor
 * lofts the meshes and creatureController supplies the graph. Static maps keyed by the row's
 * prefix let creatures of one species share all but the bones. speciesBody reads the mesh cache,
 * so a creature must be built first.
 */
#include "content/SpeciesModels.h"

#include <algorithm>
#include <array>
#include <map>

#include "content/BodyGenerator.h"
#include "content/Sounds.h"
#include "creatures/CreatureClasses.h"
#include "platform/animation/Animator.h"
#include "platform/animation/Clips.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "vocabulary/Roster.h"

namespace stomp {

using species::Layout;
using species::Row;

namespace {

// [SECTION] looks

enum class Body { Theropod, SmallBiped, Quadruped, Sauropod, Flyer };

// The tests run from the most telling to the least, and the first match wins: a flyer is settled
// by its layout before its neck is looked at. neckLast is a last index, so 10 means at least
// eleven neck bones. The hind-leg walkers named near the end would otherwise fall through to
// Quadruped and be given front legs by buildTree.
Body bodyOf(const Row& r) {
  if (r.layout == Layout::Flyer) return Body::Flyer;
  if (r.layout == Layout::ShortTail) return r.prefix == "Pachy" ? Body::SmallBiped : Body::Theropod;
  if (r.chains.neckLast >= 10) return Body::Sauropod;
  if (r.chains.modelSpines == 6) return Body::SmallBiped;
  if (r.prefix == "Igua" || r.prefix == "Oura" || r.prefix == "Para") return Body::Theropod;  // walk on the hind legs
  return Body::Quadruped;
}

// The creature's own scale: the table's 0.25 for a mid-sized body, smaller and larger ones apart.
float rowScale(const Row& r) {
  // This sets the size of free creatures; buildSpeciesModel divides it out again, so changing a
  // number here leaves the town's models as they are.
  switch (bodyOf(r)) {
    case Body::Sauropod: return 0.4f;
    case Body::SmallBiped: return r.prefix == "Comp" ? 0.12f : 0.18f;
    case Body::Flyer: return 0.15f;
    default: return r.prefix == "Rex" || r.prefix == "Spino" ? 0.3f : 0.25f;
  }
}

// Full-strength colour for a hue from 0 to 1, each channel a clamped ramp: 0 gives (1, 0, 0), one
// third gives (0, 1, 0), and 1 comes back to the red of 0.
Vec3 hue(float h) {
  return glm::clamp(Vec3(std::abs(h * 6.0f - 3.0f) - 1.0f, 2.0f - std::abs(h * 6.0f - 2.0f), 2.0f - std::abs(h * 6.0f - 4.0f)),
                    0.0f, 1.0f);
}

// The order of the skins matters: index 0 carries the species' own pattern in unshifted colours,
// and speciesBody takes that one for the remains.
struct Textures {
  std::vector<std::shared_ptr<Texture>> skins, eyes;
};

// Tileable value noise on a 64-texel period (spots).
float noise(int x, int y, int seed) {
  // Hashes a lattice corner and a seed to a value from 0 to 1. The same corner gives the same
  // value every time, so neighbouring cells agree along their shared edge and a species looks the
  // same on each run.
  auto h = [seed](int i, int j) {
    uint32_t n = static_cast<uint32_t>((i & 63) * 374761393 + (j & 63) * 668265263 + seed * 1274126177);
    n = (n ^ (n >> 13)) * 1274126177u;
    return static_cast<float>((n ^ (n >> 16)) & 0xffff) / 65535.0f;
  };
  // Lattice corners lie 8 texels apart: x = 20 falls in cell 2 at fraction 0.5. The remainder is
  // taken as a fraction, so x and y must not be negative.
  const int cell = 8;
  const int i = x / cell, j = y / cell;
  const float fx = static_cast<float>(x % cell) / cell, fy = static_cast<float>(y % cell) / cell;
  // The easing curve has a flat slope at 0 and at 1, so the blend between corners shows no crease
  // where two cells meet.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = h(i, j), b = h(i + 1, j), c = h(i, j + 1), d = h(i + 1, j + 1);
  return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sy);
}

// Three skins per species (its own pattern first, then the other two of plain, striped,
// spotted) on the body's layout: u round the body from the belly over the back, v along it,
// the keratin column at the right; and sixteen eye colours.
const Textures& texturesFor(const Row& r) {
  // The keys are views of the row's prefix, not copies, so the characters behind them must outlive
  // this map. A reference into a std::map stays valid when other species are added, which lets
  // callers hold on to the result.
  static std::map<std::string_view, Textures> cache;
  Textures& t = cache[r.prefix];
  if (!t.skins.empty()) return t;
  const body::BodyProfile& p = body::profileFor(r.prefix);
  constexpr int kSize = 64;
  // The seed is the row's position in the species table, found from its address. The row passed in
  // must therefore be the table's own element and not a copy of it.
  const int seed = static_cast<int>(&r - species::rows().data());
  std::vector<body::Pattern> order = {p.pattern};
  // The species' own pattern is already in front, so only the other two are added: a striped
  // species gets stripes, plain, spots.
  for (body::Pattern q : {body::Pattern::Plain, body::Pattern::Stripes, body::Pattern::Spots})
    if (q != p.pattern) order.push_back(q);
  for (int s = 0; s < 3; ++s) {
    // The texture's name ends in the skin's letter, counted up from A.
    auto tex = std::make_shared<Texture>(kSize, kSize, Vec4(p.back, 1.0f), std::string(r.prefix) + "Skin" + char('A' + s));
    // Skins B and C shift the colours a little, so the panel's three skins differ at a glance.
    const Vec3 shift = s == 0 ? Vec3(1.0f) : (s == 1 ? Vec3(1.1f, 0.95f, 0.85f) : Vec3(0.85f, 1.0f, 1.1f));
    const Vec3 back = glm::clamp(p.back * shift, 0.0f, 1.0f), belly = p.belly, marks = p.markings;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Sampling at the texel's centre: column 0 stands for 0.5 / 64, not for the very edge.
        const float u = (static_cast<float>(x) + 0.5f) / kSize;
        Vec3 c;
        // The keratin starts 0.01 beyond the body's edge, so a texel just over the border is still
        // shaded as body. There round is slightly above 1, which the cosine below maps back to
        // belly colour.
        if (u >= body::kBodyU + 0.01f) {
          c = p.keratin;
        } else {
          // 0 on the belly, 1 along the spine.
          const float round = u / body::kBodyU;
          // One full cosine turn round the body: round 0 and round 1 are both belly (0), round 0.5
          // is the spine (1). The two edges meet under the belly, so they have to come out alike.
          const float top = 0.5f - 0.5f * std::cos(round * 6.2831853f);
          const float backness = glm::smoothstep(0.25f, 0.7f, top);
          c = glm::mix(belly, back, backness);
          // Noise from 0 to 1 becomes a factor from 0.92 to 1.08. Adding 11 to the seed keeps this
          // mottling from lining up with the spots, which use the plain seed.
          c *= 0.92f + 0.16f * noise(x, y, seed + 11);  // a little mottling
          // Markings start higher up the flank than the back colour does, 0.45 against 0.25, so
          // they fade out before the belly begins.
          const float onBack = glm::smoothstep(0.45f, 0.8f, top);
          if (order[static_cast<size_t>(s)] == body::Pattern::Stripes) {
            // Four whole bands along the texture, so the pattern meets itself at the top and
            // bottom edges. The inner sine bends the bands with two waves round the body and is
            // zero at round 0 and 1, which keeps a stripe unbroken across the belly seam.
            const float band = std::sin(static_cast<float>(y) / kSize * 6.2831853f * 4.0f + 0.6f * std::sin(round * 12.566f));
            if (band > 0.35f) c = glm::mix(c, marks, onBack * 0.85f);
          } else if (order[static_cast<size_t>(s)] == body::Pattern::Spots) {
            // Doubling the coordinates halves the cell to 4 texels for smaller spots, and the
            // pattern then repeats after 32 texels: x = 40 reads the same noise as x = 8.
            if (noise(x * 2 % kSize, y * 2 % kSize, seed) > 0.68f) c = glm::mix(c, marks, onBack * 0.8f);
          }
          // Belly seam side of the keratin column stays belly-coloured, so filtering blends alike.
        }
        tex->setPixel(x, y, toRgba8(Vec4(glm::clamp(c, 0.0f, 1.0f), 1.0f)));
      }
    tex->apply();
    t.skins.push_back(tex);
  }
  // Sixteen steps of a sixteenth stop short of hue 1, which would repeat the red of hue 0. Each
  // colour is pulled 30 percent towards yellow, so the first becomes (1, 0.27, 0.06) instead of
  // pure red.
  for (int e = 0; e < 16; ++e)
    t.eyes.push_back(std::make_shared<Texture>(4, 4, Vec4(glm::mix(hue(static_cast<float>(e) / 16.0f), Vec3(1, 0.9f, 0.2f), 0.3f), 1.0f),
                                               "Eyes" + std::to_string(e)));
  return t;
}

// [SECTION] bone tree

struct Builder {
  Runtime& rt;
  const Row& row;
  // Each bone's reach (towards its child, or how far its own part extends), for the body.
  std::map<const GameObject*, Vec3> toward;

  // A bone under `parent` at `offset` whose part reaches `toward` (its child's offset). The
  // width and detail flags were the old box parts'; the body is lofted from the whole tree.
  GameObject* bone(GameObject* parent, const std::string& name, const Vec3& offset, const Vec3& towards, float /*width*/,
                   bool /*detail*/ = false, bool /*eyes*/ = false) {
    GameObject* o = rt.createObject(name, parent);
    o->transform().setLocalPosition(offset);
    // The reach is kept in the bone's local space. skeletonOf carries it into the creature's space
    // to find where the bone's part ends, and treats a bone without an entry as ending at its own
    // position.
    toward[o] = towards;
    return o;
  }

  // A chain of n bones, each `step` from the last, narrowing to `taper` of `width`.
  GameObject* chain(GameObject* parent, const std::string& base, int n, const Vec3& first, const Vec3& step, float width,
                    float taper, bool detail = false) {
    // Returns the last bone so the caller can hang the next part on it. With n = 0 the loop is
    // skipped and the parent itself comes back, so a missing chain simply closes up.
    GameObject* at = parent;
    for (int i = 0; i < n; ++i) {
      // The max keeps a chain of one bone from dividing by zero; on longer chains the last bone
      // lands exactly on width times taper.
      const float w = width * (1.0f - (1.0f - taper) * static_cast<float>(i) / std::max(1, n - 1));
      // Only the first bone uses the special offset, which places the chain's start on its parent.
      // Every bone reaches by step, the last one included, so the chain's tip extends one step
      // past its final joint.
      at = bone(at, base + std::to_string(i), i == 0 ? first : step, step, w, detail);
    }
    return at;
  }

  // Builds thigh, shin and foot, named side plus 0, 1 and 2. The first letter of side decides the
  // mirror: a name starting with l goes to negative x, any other to positive.
  void legs(GameObject* parent, const char* side, float x, float z, float len, float width, bool detail) {
    const float sx = side[0] == 'l' ? -x : x;
    // Thigh and shin drop 0.5 and 0.45 of the length, the knee set forward and the ankle back
    // behind it. For a length of 6.65 the ankle hangs about 6.3 below the hip, and the foot then
    // points forward.
    GameObject* l0 = bone(parent, std::string(side) + "0", Vec3(sx, 0, z), Vec3(0, -len * 0.5f, len * 0.1f), width);
    GameObject* l1 = bone(l0, std::string(side) + "1", Vec3(0, -len * 0.5f, len * 0.1f), Vec3(0, -len * 0.45f, -len * 0.15f),
                          width * 0.7f, detail);
    bone(l1, std::string(side) + "2", Vec3(0, -len * 0.45f, -len * 0.15f), Vec3(0, -0.05f, len * 0.25f), width * 0.6f, true);
  }
};

// Body proportions in model units (the creature's scale brings them to the town's size).
struct Proportions {
  // The tables in proportions() fill these by position, so the field order must not change without
  // them. hip is the height of the root above the ground and equals legLen in each table, which
  // keeps the feet near the ground.
  float hip, spineStep, spineRise, neckStep, neckRise, tailStep, legLen, width;
};

// Gives one set of measures per body type. buildCreature asks for the same set again to size the
// mesh and the collider, so both follow a change made here.
Proportions proportions(Body b) {
  switch (b) {
    case Body::Theropod: return {7.0f, 1.1f, 0.25f, 0.9f, 0.6f, 1.5f, 7.0f, 2.2f};
    case Body::SmallBiped: return {6.0f, 0.7f, 0.12f, 0.8f, 0.55f, 1.0f, 6.0f, 1.5f};
    case Body::Quadruped: return {4.5f, 1.2f, 0.0f, 0.8f, 0.2f, 1.1f, 4.5f, 2.6f};
    case Body::Sauropod: return {7.0f, 1.4f, 0.1f, 0.7f, 0.45f, 1.3f, 7.0f, 3.0f};
    case Body::Flyer: return {2.5f, 0.9f, 0.1f, 0.8f, 0.5f, 0.9f, 2.5f, 1.4f};
  }
  return {};
}

// Makes top, then the prefix object, then root, with the rest below root. Everything depends on
// the row alone, so two creatures of one species get matching trees; the shared meshes in
// bodiesFor rely on that. The prefix object must be the first child of top, because skeletonOf
// finds it as child 0.
void buildTree(Builder& b, GameObject* top) {
  const Row& r = b.row;
  const Body body = bodyOf(r);
  const Proportions P = proportions(body);
  GameObject* prefix = b.rt.createObject(std::string(r.prefix), top);
  GameObject* root = b.rt.createObject("root", prefix);
  root->transform().setLocalPosition(Vec3(0, P.hip, 0));

  // Spine forward from the hips; the neck hangs under the last spine bone (flyers: spine2).
  const int spines = r.layout == Layout::Flyer ? 3 : r.chains.modelSpines;
  // The forward step shrinks as the bone count grows, so the back keeps the length of four plain
  // steps. A theropod's 1.1 stays 1.1 with four bones and becomes about 0.73 with six. The rise is
  // not scaled, so more bones also lift the chest higher.
  const Vec3 spineStep(0, P.spineRise, P.spineStep * 4.0f / static_cast<float>(spines));
  GameObject* last = root;
  GameObject* wingBase = nullptr;
  for (int i = 0; i < spines; ++i) {
    last = b.bone(last, "spine" + std::to_string(i), i == 0 ? Vec3(0, 0, 0.3f) : spineStep, spineStep,
                  P.width * (1.0f - 0.35f * static_cast<float>(i) / static_cast<float>(spines)));
    if (i == 2) wingBase = last;
  }
  if (r.chains.arms)
    for (const char* side : {"left arm0", "right arm0"})
      b.bone(last, side, Vec3(side[0] == 'l' ? -P.width * 0.45f : P.width * 0.45f, -P.width * 0.3f, 0),
             Vec3(0, -P.legLen * 0.2f, P.legLen * 0.12f), P.width * 0.2f, true);
  if (r.layout == Layout::Flyer && wingBase)
    for (const char* side : {"right wing", "left wing"}) {
      // The wings mirror each other in x. With a flyer's width of 1.4 the joints stand 0.7, 2.9
      // and 5.1 from the middle, and the tip reaches 7.3.
      const float sx = side[0] == 'r' ? 1.0f : -1.0f;
      b.chain(wingBase, side, 3, Vec3(sx * P.width * 0.5f, 0, 0), Vec3(sx * 2.2f, 0.1f, -0.3f), 0.5f, 0.5f);
    }

  // neckLast is an index, so one is added for the count. A value of -1 gives no neck bones, and
  // the head then hangs straight from the last spine bone.
  const int necks = r.chains.neckLast + 1;
  const float neckScale = body == Body::Sauropod ? 0.8f : 1.0f;
  const Vec3 neckStep = Vec3(0, P.neckRise, P.neckStep) * neckScale;
  GameObject* neckEnd = b.chain(last, "neck", necks, spineStep, neckStep, P.width * 0.55f, 0.7f);
  const float headLen = P.width * (body == Body::Sauropod ? 0.6f : 0.9f);
  GameObject* head = b.bone(neckEnd, "head", neckStep, Vec3(0, -0.1f, headLen), P.width * 0.5f, false, true);
  b.bone(head, "jaw", Vec3(0, -P.width * 0.25f, 0.1f), Vec3(0, 0, headLen * 0.85f), P.width * 0.35f, true);

  // Tail: under the root, under a pelvis, or under the flyer's low spine.
  GameObject* tailBase = root;
  // Whichever tail base is chosen, its bone is made before the legs, since the search for a pelvis
  // further down decides where the hind legs hang.
  if (r.layout == Layout::PelvisTail) tailBase = b.bone(root, "pelvis", Vec3(0, 0, -0.3f), Vec3(0, 0, -0.6f), P.width * 0.9f);
  if (r.chains.lowSpineTail) {
    GameObject* l0 = b.bone(root, "low spine0", Vec3(0, -0.2f, -0.2f), Vec3(0, 0, -0.4f), P.width * 0.6f);
    GameObject* l1 = b.bone(l0, "low spine1", Vec3(0, 0, -0.4f), Vec3(0, 0, -0.4f), P.width * 0.5f);
    tailBase = b.bone(l1, "pelvis", Vec3(0, 0, -0.4f), Vec3(0, 0, -0.3f), P.width * 0.4f);
  }
  // A walking body gets at least two tail bones even when the row names none; a flyer may have no
  // tail at all.
  const int tails = std::max(r.chains.tailLast + 1, r.layout == Layout::Flyer ? 0 : 2);
  if (tails > 0) {
    // The tail's length is fixed per body and shared among its bones, so the count changes the
    // smoothness and not the reach: a theropod has 9 units in all, a sauropod about 12.5.
    const float total = P.tailStep * 6.0f * (body == Body::Sauropod ? 1.6f : 1.0f);
    const Vec3 tailStep(0, -0.02f * P.hip, -total / static_cast<float>(tails));
    b.chain(tailBase, "tail", tails, Vec3(0, 0, -0.4f), tailStep, P.width * 0.6f, 0.2f);
  }

  // Legs: hind legs under the hips; quadrupeds and sauropods walk on their arms too.
  const bool four = body == Body::Quadruped || body == Body::Sauropod;
  // Finding no pelvis here is normal: the hind legs then hang on the root itself.
  Transform* pelvis = root->transform().find("pelvis");
  GameObject* hips = pelvis ? &pelvis->gameObject() : root;
  for (const char* side : {"left leg", "right leg"}) b.legs(hips, side, P.width * 0.45f, 0.0f, P.legLen * 0.95f, P.width * 0.35f, false);
  if (four) {
    // Front legs belong on the third spine bone; a shorter spine falls back to its last bone.
    Transform* chest = root->transform().find("spine0/spine1/spine2");
    GameObject* shoulders = chest ? &chest->gameObject() : last;
    for (const char* side : {"left arm", "right arm"})
      b.legs(shoulders, side, P.width * 0.45f, 0.0f, P.legLen * 0.95f - P.spineRise * 3.0f, P.width * 0.3f, false);
  }
}

// [SECTION] bodies: lofted once per species and level of detail, shared by every creature

// The rest pose of the tree under the species' prefix object, in the creature's own space.
body::Skeleton skeletonOf(const Builder& b, GameObject* top, std::vector<Transform*>& bones) {
  // Walks the tree depth first with a stack and writes one entry per bone, parents before their
  // children. The arrays in sk and the bones list share one index, which ties mesh weights to
  // transforms later, so bones must come in empty.
  body::Skeleton sk;
  // Going through top's inverse cancels wherever the creature stands and however it is scaled, so
  // the cached mesh does not depend on the first creature's place.
  const Mat4 toTop = top->transform().worldToLocal();
  std::vector<std::pair<GameObject*, int>> stack;
  GameObject* prefix = &top->transform().child(0)->gameObject();
  // Children are pushed in reverse because the stack hands back the last one first; the bones thus
  // come out in the order they were made. Parent -1 marks the top of the skeleton, and root ends
  // up as bone 0.
  for (auto it = prefix->children().rbegin(); it != prefix->children().rend(); ++it) stack.push_back({*it, -1});
  while (!stack.empty()) {
    auto [o, parent] = stack.back();
    stack.pop_back();
    const int me = static_cast<int>(sk.pos.size());
    const Mat4 m = toTop * o->transform().localToWorld();
    sk.names.push_back(o->name());
    sk.pos.push_back(Vec3(m[3]));
    auto t = b.toward.find(o);
    sk.tip.push_back(Vec3(m * Vec4(t != b.toward.end() ? t->second : Vec3(0.0f), 1.0f)));
    sk.parent.push_back(parent);
    bones.push_back(&o->transform());
    const auto& kids = o->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, me});
  }
  return sk;
}

// Index 0 is the finest level. speciesBody takes index 1 for the remains.
struct Bodies {
  std::array<body::BodyMesh, 3> levels;
};

// Held in a function so that bodiesFor, which fills it, and speciesBody, which only looks things
// up, see the same map.
std::map<std::string_view, Bodies>& bodyCache() {
  static std::map<std::string_view, Bodies> cache;
  return cache;
}

// Only the first creature of a species does the lofting; later calls ignore their skeleton and
// unit and get the stored meshes. Level 0 marks the entry as done, so if it could not be lofted
// the next creature tries all three levels again.
const Bodies& bodiesFor(const Row& r, const body::Skeleton& sk, float unit) {
  Bodies& b = bodyCache()[r.prefix];
  if (b.levels[0].mesh) return b;
  for (int l = 0; l < 3; ++l) {
    b.levels[static_cast<size_t>(l)] = body::buildBody(sk, body::profileFor(r.prefix), unit, l);
    if (!b.levels[static_cast<size_t>(l)].mesh) Log::error(std::string(r.className) + ": no body could be lofted");
  }
  return b;
}

// [SECTION] animator graphs

std::string_view firstOf(const Row& r, std::initializer_list<std::string_view> names) {
  // The list is in order of preference. An empty result means the row has none of the names, and
  // the S lookups below turn that into -1.
  for (std::string_view n : names)
    if (species::listHas(r.vocabulary, n)) return n;
  return {};
}

// Plain substring test, so a short part can match inside longer words: "Fl" is found in "Flight",
// "AttackFly" and "RunToFlight" alike.
bool has(std::string_view n, std::string_view part) { return n.find(part) != std::string_view::npos; }

struct ClipChoice {
  ClipGenerator clip;
  float length;
  bool loop;
};

// A clip for a state by what its name says it is.
ClipChoice clipFor(const Row& r, std::string_view n) {
  // The first matching test decides, so the order of this whole function is part of its meaning.
  // Specific words come before general ones: "JumpLoopAttack" must be taken as a jump before the
  // attack test sees it, and "RunToFlight" as flying before the run test does.
  const bool back = has(n, "-") && (n.starts_with("Walk") || n.starts_with("Step"));
  const bool rearer = r.attack == species::AttackParam::Rise || bodyOf(r) == Body::Sauropod;
  if (has(n, "Jump")) return {clips::jump(), has(n, "Loop") ? 0.5f : 0.6f, has(n, "Loop")};
  if (has(n, "Die")) return {clips::die(), 1.6f, false};
  // The same word has two meanings: rearing species go up on their hind legs with "Rise", others
  // get up from the ground with it. This test must stay ahead of the next one, which plays the
  // death backwards at the same length.
  if (n.starts_with("Rise") && rearer) return {clips::rear(), 1.2f, !has(n, "-") && !has(n, "Stand")};
  if (n == "Rise" || n == "Rise1" || n == "Rise2") return {clips::reversed(clips::die()), 1.6f, false};
  // The ways into and out of sleep are caught before the plain sleep test, which would otherwise
  // turn them into endless loops.
  if (has(n, "ToSleep") || n == "Sleep+") return {clips::settle(clips::sleep()), 1.5f, false};
  if (has(n, "SleepTo") || n == "Sleep-") return {clips::reversed(clips::settle(clips::sleep())), 1.5f, false};
  if (has(n, "Sleep")) return {clips::sleep(), 3.0f, true};
  if (has(n, "Sitting") || n == "SitA" || n == "SitB" || n == "Sitting") return {clips::settle(clips::sit()), 1.2f, false};
  if (has(n, "Sit")) return {clips::sit(), 2.0f, true};
  if (has(n, "Eat")) return {clips::eat(), 2.0f, true};
  if (has(n, "Fl") || has(n, "Takeoff") || has(n, "Atk")) return {clips::fly(), 0.8f, true};
  if (has(n, "Glide") || has(n, "Dive") || n == "Fall" || n == "Landing") return {clips::glide(), 1.0f, true};
  if (has(n, "Stationary")) return {clips::hover(), 0.6f, true};
  if (has(n, "Attack")) {
    // An attack on the move combines the gait with the attack, so the legs keep going during the
    // bite.
    if (n.starts_with("Run")) return {clips::headOver(clips::run(), clips::attack()), 0.7f, true};
    if (n.starts_with("Walk") || n.starts_with("Step")) return {clips::headOver(clips::walk(), clips::attack()), 0.9f, true};
    return {clips::attack(), 0.8f, true};
  }
  if (n.starts_with("Strafe")) return {clips::strafe(has(n, "+") ? 1.0f : -1.0f), 1.0f, true};
  if (n.starts_with("Run")) return {has(n, "Growl") ? clips::headOver(clips::run(), clips::growl()) : clips::run(), 0.6f, true};
  if (back) return {clips::walk(-1.0f), 1.1f, true};
  if (n.starts_with("Walk") || n.starts_with("Step") || has(n, "ToWalk") || has(n, "ToRun"))
    return {has(n, "Growl") ? clips::headOver(clips::walk(), clips::growl()) : clips::walk(), 1.0f, true};
  if (has(n, "Growl")) return {clips::growl(), 1.5f, true};
  // The closing letter marks an idle variant only because eating, attacks and the rest were
  // handled above; "EatB" and "AttackB" end the same way. A name such as "Stand1A" falls through
  // to the idle clip.
  if (n.ends_with("B") || n.ends_with("C") || n.ends_with("D")) return {clips::sniff(), 2.0f, true};
  return {clips::idle(), 2.0f, true};
}

// [SECTION] the rest of each vocabulary

// What the core wiring leaves unplayed gets its place here: the second stance, the scheme-5
// codes, rearing, riding, the jumpers' and flyers' extras, the flyers' fall; then, per
// stance or gait, the number keys: with that stance or gait playing, a held number key plays
// one of its own variants (several on one key follow each other while it is held).
void wireVocabulary(const Row& r, AnimatorLayer& l, const std::string& pre, int rest) {
  // Finds a state by its bare word. An empty or unknown word gives a negative index, and each use
  // below checks for that before wiring, so one body of code serves every vocabulary.
  auto S = [&](std::string_view n) { return n.empty() ? -1 : l.findState(pre + std::string(n)); };
  auto name = [&](int s) { return std::string_view(l.state(s).name).substr(pre.size()); };
  // Entered from the keyboard and mouse already (the town's "run" and "attack" are not).
  auto incoming = [&](int to) {
    for (const AnimatorTransition& t : l.transitions) {
      if (t.to != to || t.from == to) continue;
      bool town = false;
      for (const TransitionCondition& c : t.conditions)
        town = town || ((c.parameterName == "run" || c.parameterName == "attack") && c.mode == Cond::If);
      if (!town) return true;
    }
    return to == rest;
  };
  auto add = [&](int from, int to) -> AnimatorTransition& { return l.addTransition(from, to).blend(0.2f); };
  const bool hasAttack = r.attack == species::AttackParam::Attack || r.attack == species::AttackParam::AttackInt;
  // "Attack" is an integer for some species and a switch for others, as declared in
  // makeController. The first kind is compared with 1, the second tested for on or off; mixing
  // them would test a parameter by the wrong type.
  const Cond attackOn = r.attack == species::AttackParam::AttackInt ? Cond::Equals : Cond::If;
  const Cond attackOff = r.attack == species::AttackParam::AttackInt ? Cond::NotEqual : Cond::IfNot;
  species::Keys eKey;
  eKey.E = true;
  const int g = species::idleFor(r.idleMap, eKey);  // the call key's code
  // The highest idle code any single digit key can give in this species' key map. The number keys
  // at the end are handed out from 1 up to this.
  int maxCode = 0;
  for (int d = 1; d <= 9; ++d) {
    species::Keys k;
    k.digit[d] = true;
    maxCode = std::max(maxCode, species::idleFor(r.idleMap, k));
  }
  // Here only a true "Run" counts, while makeController also accepts "Flight" as the run.
  const int walk = S("Walk"), run = S(firstOf(r, {"Run"})), back = S(firstOf(r, {"Step1-", "Walk-", "Steps-"}));
  const int R2 = S("Stand2A");

  // Second stance: a step (Space, or Space with W) changes stance; stance 2 walks, runs,
  // backs, strafes, attacks and dies from itself.
  if (R2 >= 0 && R2 != rest) {
    const int up = S(firstOf(r, {"Step1+", "Step1"})), down = S(firstOf(r, {"Step2+", "Step2"}));
    if (up >= 0 && !incoming(up)) {
      add(rest, up).when("State", Cond::Equals, 2);
      add(up, R2).exitAt(0.9f);
    }
    if (down >= 0 && !incoming(down)) {
      add(R2, down).when("State", Cond::Equals, 2);
      add(down, rest).exitAt(0.9f);
    }
    // Where the vocabulary has a linking step it is played on the way and left at 90 percent;
    // otherwise the stance blends straight into the gait. Running below follows the same plan.
    const int toWalk = S(firstOf(r, {"Stand2ToWalk", "Step2ToWalk"}));
    if (walk >= 0) {
      if (toWalk >= 0) {
        add(R2, toWalk).when("State", Cond::Equals, 1);
        add(toWalk, walk).exitAt(0.9f);
      } else {
        add(R2, walk).when("State", Cond::Equals, 1);
      }
      const int toStand2 = S("WalkToStand2");
      if (toStand2 >= 0) {
        add(walk, toStand2).when("State", Cond::Equals, 2);
        add(toStand2, R2).exitAt(0.9f);
      }
    }
    const int toRun = S(firstOf(r, {"Stand2ToRun", "Step2ToRun"}));
    if (run >= 0) {
      const float rc = static_cast<float>(species::runCode(r.scheme));
      if (toRun >= 0) {
        add(R2, toRun).when("State", Cond::Equals, rc);
        add(toRun, run).exitAt(0.9f);
      } else {
        add(R2, run).when("State", Cond::Equals, rc);
      }
    }
    if (const int b2 = S("Step2-"); b2 >= 0) {
      // Of the whole numbers only -1 and -2 lie between these limits, which keeps the larger
      // negative codes, such as -10 for a strafe, from starting a backward step.
      add(R2, b2).when("State", Cond::Less, 0).when("State", Cond::Greater, -3);
      add(b2, R2).when("State", Cond::Greater, -1);
    }
    for (auto [n, code] : {std::pair{"Strafe2+", 10.0f}, std::pair{"Strafe2-", -10.0f}})
      if (const int st = S(n); st >= 0) {
        add(R2, st).when("State", Cond::Equals, code);
        add(st, R2).when("State", Cond::NotEqual, code);
      }
    if (const int a2 = S("Stand2Attack"); a2 >= 0 && hasAttack) {
      add(R2, a2).when("Attack", attackOn, 1);
      // Leaving needs both the end of the clip and the released button, so a held button keeps the
      // attack going and a short tap still finishes its blow.
      add(a2, R2).exitAt(0.95f).when("Attack", attackOff, 1);
    }
  }

  // Scheme 5: Space alone (100) swings into the attack loop, Left Control (-100) the other blow.
  if (r.scheme == 5) {
    // The loop may turn out to be "AttackLoopGrowl" itself when there is no plain loop. The call
    // is then the same state, and the check call != loop below keeps it from being wired to
    // itself.
    const int loop = S(firstOf(r, {"AttackLoop", "AttackLoopGrowl"})), toA = S("Stand1ToAttackA"),
              toB = S("Stand1ToAttackB"), blow = S("AttackC"), from2 = S("Stand2ToAttack"), to2 = S("AttackToStand2"),
              call = S("AttackLoopGrowl"), step2 = S("Step2ToAttackB");
    if (toA >= 0 && loop >= 0) {
      add(rest, toA).when("State", Cond::Equals, 100);
      add(toA, loop).exitAt(0.9f);
      // With "AttackToStand2" available the attack ends in the second stance even if it began in
      // the first; without it the creature returns to rest.
      if (to2 >= 0 && R2 >= 0) {
        add(loop, to2).when("State", Cond::NotEqual, 100);
        add(to2, R2).exitAt(0.9f);
      } else {
        add(loop, rest).when("State", Cond::NotEqual, 100);
      }
      if (from2 >= 0 && R2 >= 0) {
        add(R2, from2).when("State", Cond::Equals, 100);
        add(from2, loop).exitAt(0.9f);
      }
      if (call >= 0 && call != loop) {
        add(call, rest).when("State", Cond::NotEqual, 100);
        add(loop, call).when("Idle", Cond::Equals, static_cast<float>(g));
        add(call, loop).when("Idle", Cond::NotEqual, static_cast<float>(g));
      }
    }
    if (toB >= 0 && blow >= 0) {
      add(rest, toB).when("State", Cond::Equals, -100);
      add(toB, blow).exitAt(0.9f);
      add(blow, rest).exitAt(0.95f).when("State", Cond::NotEqual, -100);
      if (step2 >= 0 && R2 >= 0) {
        add(R2, step2).when("State", Cond::Equals, -100);
        add(step2, blow).exitAt(0.9f);
      }
    }
  }

  // Rearing on the hind legs while the left button is held, from either stance.
  if (r.attack == species::AttackParam::Rise) {
    // Round 1 lifts from the rest stance with the "Rise1" words, round 2 from the second stance
    // with the "Rise2" words. A stance lacking the lift, the hold or the way down is skipped
    // whole, since the creature could get stuck upright.
    for (int k = 1; k <= 2; ++k) {
      const int from = k == 1 ? rest : R2;
      const std::string n = "Rise" + std::to_string(k);
      const int up = S(n), hold = S(n + "Stand"), fwd = S(n + "Step+"), bwd = S(n + "Step-"), call = S(n + "Growl"),
                down = S(n + "-");
      if (from < 0 || up < 0 || hold < 0 || down < 0) continue;
      add(from, up).when("Rise", Cond::If);
      // Letting go during the lift leads straight down, without first reaching the upright hold.
      add(up, down).when("Rise", Cond::IfNot);
      add(up, hold).exitAt(0.9f);
      for (int st : {hold, fwd, bwd, call})
        if (st >= 0) add(st, down).when("Rise", Cond::IfNot);
      if (fwd >= 0) {
        add(hold, fwd).when("State", Cond::Equals, 1);
        add(fwd, hold).when("State", Cond::NotEqual, 1);
      }
      if (bwd >= 0) {
        add(hold, bwd).when("State", Cond::Less, 0);
        add(bwd, hold).when("State", Cond::Greater, -1);
      }
      if (call >= 0) {
        add(hold, call).when("Idle", Cond::Equals, static_cast<float>(g));
        add(call, hold).when("Idle", Cond::NotEqual, static_cast<float>(g));
      }
      add(down, from).exitAt(0.9f);
    }
  }

  // Riding: whoever carries the creature sets "Idle" to 100; the button still bites.
  if (const int ride = S("OnDinoStand"); ride >= 0) {
    add(rest, ride).when("Idle", Cond::Equals, 100);
    add(ride, rest).when("Idle", Cond::NotEqual, 100);
    if (const int bite = S("OnDinoAttack"); bite >= 0 && hasAttack) {
      // Ending the ride during a bite returns directly to rest instead of waiting for the bite to
      // finish on the carrier.
      add(bite, rest).when("Idle", Cond::NotEqual, 100);
      add(ride, bite).when("Attack", attackOn, 1);
      add(bite, ride).exitAt(0.95f).when("Attack", attackOff, 1);
    }
  }

  // Jumpers: the button bites in the air, and a running jump with it held is a leaping attack.
  const int loop = S("JumpLoop"), down = S("StandJumpDown");
  if (loop >= 0 && down >= 0 && hasAttack) {
    if (const int bite = S("JumpLoopAttack"); bite >= 0) {
      add(loop, bite).when("Attack", attackOn, 1).blend(0.1f);
      // The airborne bite has no way back into the jump loop: touching the ground ends it in the
      // normal landing.
      add(bite, down).when("Onground", Cond::If).blend(0.1f);
    }
    const int runUp = S("RunJumpUp"), leap = S("JumpAttack");
    if (runUp >= 0 && leap >= 0) {
      add(runUp, leap).when("Attack", attackOn, 1).blend(0.1f);
      add(leap, loop).exitAt(0.9f).blend(0.1f);
    }
  }

  // Flyers: climb, call and bite while hovering; the last idle key in the air falls, and the
  // fall ends in the second death on the ground.
  const int hover = S("Stationary"), flight = S("Flight"), glide = S("Glide"), dive = S("Dive"), fall = S("Fall");
  if (hover >= 0) {
    if (const int climb = S("StationaryUp"); climb >= 0) {
      add(hover, climb).when("State", Cond::Equals, 2);
      add(climb, hover).when("State", Cond::NotEqual, 2);
    }
    if (const int call = S("StationaryGrowl"); call >= 0) {
      add(hover, call).when("Idle", Cond::Equals, static_cast<float>(g));
      add(call, hover).when("Idle", Cond::NotEqual, static_cast<float>(g));
    }
    if (const int bite = S("AttackFly"); bite >= 0 && hasAttack) {
      add(hover, bite).when("Attack", attackOn, 1);
      add(bite, hover).exitAt(0.95f).when("Attack", attackOff, 1);
    }
    for (auto [from, callName] : {std::pair{flight, "FlightGrowl"}, std::pair{glide, "GlideGrowl"}})
      if (const int call = S(callName); call >= 0 && from >= 0) {
        add(from, call).when("Idle", Cond::Equals, static_cast<float>(g));
        add(call, from).when("Idle", Cond::NotEqual, static_cast<float>(g));
      }
    // A bite on the ground can turn into a take-off, which ends in the hover.
    if (const int atk = S("Atk"), lift = S("AtkTakeoff"); atk >= 0 && lift >= 0) {
      add(atk, lift).when("State", Cond::Equals, 2);
      add(lift, hover).exitAt(0.9f);
    }
    const int crash = S(firstOf(r, {"Die2", "Die1"}));
    if (fall >= 0 && crash >= 0) {
      // The hover, climb, cruise, glide and dive states all lead to the fall; the ones this
      // species lacks are -1 and are passed over.
      for (int from : {hover, S("StationaryUp"), flight, glide, dive})
        if (from >= 0) add(from, fall).when("Idle", Cond::Equals, -1);
      add(fall, crash).when("Onground", Cond::If).blend(0.1f);
      // makeController may already have given this death its way up. Only a death with no way out
      // gets one here.
      if (const int up = S("Rise"); up >= 0 && l.state(crash).transitions.empty()) {
        add(crash, up).when("Idle", Cond::NotEqual, -1).exitAt(1.0f).blend(0.03f);
      }
    }
  }

  // [the number keys] Groups of states per anchor; a group's states follow each other on
  // one key. The rest stance's variants come first, the call on the call key.
  struct Anchor {
    // One stance or gait with the states its number keys can start. moving marks a gait, whose
    // variants must also stop when the creature does.
    int state;
    bool moving;
    std::vector<std::vector<int>> groups;
  };
  std::vector<Anchor> anchors;
  // Returns a reference into a vector that this same call may grow. A reference from an earlier
  // call must not be used after a call that adds a new anchor; restA below is finished with before
  // that happens.
  auto anchorFor = [&](int s, bool moving) -> Anchor& {
    for (Anchor& a : anchors)
      if (a.state == s) return a;
    anchors.push_back({s, moving, {}});
    return anchors.back();
  };
  // One flag per state, sized once, so no states may be added after this point.
  std::vector<bool> placed(l.states.size(), false);
  // Keeps the states that exist, are not yet placed and have no other way in, and preserves their
  // order. Flags are set at once, so a state named in two groups stays with the first. A group
  // left empty is dropped and uses up no key.
  auto place = [&](Anchor& a, std::vector<int> group) {
    std::vector<int> keep;
    for (int s : group)
      if (s >= 0 && !placed[static_cast<size_t>(s)] && !incoming(s)) {
        placed[static_cast<size_t>(s)] = true;
        keep.push_back(s);
      }
    if (!keep.empty()) a.groups.push_back(std::move(keep));
  };
  // Variants of a stance: its own name with another last letter, or its call.
  auto variants = [&](int stance) {
    // For "Stand1A" the stem is "Stand1", which matches "Stand1B" to "Stand1E" and "Stand1Growl"
    // but not "Stand1Attack".
    std::vector<int> out;
    const std::string_view own = name(stance);
    const std::string_view stem = own.substr(0, own.size() - 1);
    for (std::string_view n : species::words(r.vocabulary))
      if (n != own && ((n.size() == own.size() && n.starts_with(stem) && n.back() >= 'A' && n.back() <= 'E') ||
                       n == std::string(stem) + "Growl"))
        out.push_back(S(n));
    return out;
  };
  Anchor& restA = anchorFor(rest, false);
  {
    std::vector<int> v = variants(rest);
    std::sort(v.begin(), v.end(), [&](int a, int b) { return name(a) < name(b); });
    // The call key plays the call: a variant whose name says so, else the first.
    std::stable_partition(v.begin(), v.end(), [&](int s) { return name(s).find("Growl") != std::string_view::npos; });
    for (int s : v) place(restA, {s});
    // One group means one key: holding it plays the eating clips in turn and starts over after the
    // last.
    place(restA, {S("EatA"), S("EatB"), S("EatC")});
    // Sitting down, staying, calling and getting up share a key in that order. Each entry takes
    // the first spelling the vocabulary has, and missing ones are dropped by place.
    place(restA, {S(firstOf(r, {"Sitting+", "Sitting"})), S(firstOf(r, {"SitLoop", "SitA"})), S(firstOf(r, {"SitGrowl", "SitB"})),
                  S(firstOf(r, {"Sitting-", "Rising"}))});
    place(restA, {S(firstOf(r, {"Sleep+", "StandToSleep", "Stand1ToSleep"})), S(firstOf(r, {"SleepLoop", "Sleep"})),
                  S(firstOf(r, {"Sleep-", "SleepToStand", "StandToSleep-"}))});
    // The sauropods rear on a key; their call on the hind legs comes back to the stance itself.
    place(restA, {S("Rise"), S("RiseStand"), S("Rise-")});
    place(restA, {S("RiseGrowl")});
  }
  if (R2 >= 0 && R2 != rest) {
    Anchor& a2 = anchorFor(R2, false);
    for (int s : variants(R2)) place(a2, {s});
  }
  for (std::string_view n : species::words(r.vocabulary)) {
    const int s = S(n);
    // Whatever is still unreachable is sorted by its name in this last pass, so that no word of
    // the vocabulary is left without an anchor.
    if (s < 0 || placed[static_cast<size_t>(s)] || incoming(s)) continue;
    const bool minus = n.find('-') != std::string_view::npos;
    int anchor = rest;
    bool moving = false;
    // The second stance is tested first because "Step2" words would also pass as walking. A minus
    // sends a step to the backward gait, if there is one; names that fit nothing stay with the
    // rest stance.
    if (R2 >= 0 && (n.starts_with("Stand2") || n.starts_with("Step2"))) anchor = R2;
    else if (minus && back >= 0 && (n.starts_with("Walk") || n.starts_with("Step"))) anchor = back, moving = true;
    else if (run >= 0 && (n.starts_with("Run") || has(n, "ToRun"))) anchor = run, moving = true;
    else if (walk >= 0 && (n.starts_with("Walk") || n.starts_with("Step") || has(n, "ToWalk"))) anchor = walk, moving = true;
    place(anchorFor(anchor, moving), {s});
  }
  for (Anchor& a : anchors) {
    if (a.groups.empty()) continue;
    std::vector<int> free;
    // A code is taken when a transition out of this anchor already waits for it. Two anchors may
    // use the same code, as only one of them plays at a time.
    auto used = [&](int code) {
      for (int ti : l.state(a.state).transitions) {
        const AnimatorTransition& t = l.transitions[static_cast<size_t>(ti)];
        for (const TransitionCondition& c : t.conditions)
          if (c.parameterName == "Idle" && c.mode == Cond::Equals && c.threshold == static_cast<float>(code)) return true;
      }
      return false;
    };
    // The call key's code goes first, so it meets the first group, which for the rest stance is
    // the call when the vocabulary has one.
    if (!used(g)) free.push_back(g);
    for (int code = 1; code <= maxCode; ++code)
      if (code != g && !used(code)) free.push_back(code);
    if (free.empty()) {
      Log::warning(std::string(r.className) + ": no number key left for the states of " + l.state(a.state).name);
      continue;
    }
    // More groups than keys: the later ones join the earlier keys' turns.
    std::vector<std::vector<int>> byKey(std::min(free.size(), a.groups.size()));
    // Groups are dealt round the keys: with five groups and three keys, groups 0 and 3 share the
    // first key, 1 and 4 the second, and 2 has the third alone. Neither list is empty here, so the
    // remainder never divides by zero.
    for (size_t i = 0; i < a.groups.size(); ++i)
      byKey[i % byKey.size()].insert(byKey[i % byKey.size()].end(), a.groups[i].begin(), a.groups[i].end());
    for (size_t k = 0; k < byKey.size(); ++k) {
      const float code = static_cast<float>(free[k]);
      const std::vector<int>& turn = byKey[k];
      add(a.state, turn.front()).when("Idle", Cond::Equals, code).blend(0.3f);
      for (size_t i = 0; i < turn.size(); ++i) {
        // Letting go of the key returns each state of the turn to its anchor, not just the first.
        // A gait's variant also drops to rest when the movement code falls to 0, even with the key
        // still held.
        add(turn[i], a.state).when("Idle", Cond::NotEqual, code).blend(0.3f);
        if (a.moving) add(turn[i], rest).when("State", Cond::Equals, 0).blend(0.3f);
        // The last state leads back to the first, so the turn goes round for as long as the key is
        // held. A single state needs no such link.
        if (turn.size() > 1)
          add(turn[i], turn[(i + 1) % turn.size()]).when("Idle", Cond::Equals, code).exitAt(0.95f).blend(0.3f);
      }
    }
  }
}

// Wires the core every species shares, such as gaits, attacks, death, jumping and flight, then
// leaves the remaining words to wireVocabulary. A missing word gives -1 and its transitions are
// left out, so the graph holds only what the vocabulary offers.
std::shared_ptr<AnimatorController> makeController(const Row& r) {
  auto c = std::make_shared<AnimatorController>();
  c->addInt("State");
  c->addInt("Idle");
  if (r.attack == species::AttackParam::AttackInt) c->addInt("Attack");
  else c->addBool("Attack");
  c->addBool("Rise");
  c->addBool("Onground", true);
  // Driven from outside: kozaskript's joystick and attack button.
  c->addBool("run");
  c->addBool("attack");
  auto& l = c->layer(0);
  const std::string pre = std::string(r.prefix) + "|";
  const std::string_view rest = restState(r);
  std::map<std::string_view, int> id;
  // The rest state is added first and made to loop whatever clipFor says. The id check in the loop
  // below then skips it and any repeated word.
  id[rest] = l.addState(pre + std::string(rest), clipFor(r, rest).length, true, clipFor(r, rest).clip);
  for (std::string_view n : species::words(r.vocabulary)) {
    if (id.count(n)) continue;
    const ClipChoice ch = clipFor(r, n);
    id[n] = l.addState(pre + std::string(n), ch.length, ch.loop, ch.clip);
  }
  auto S = [&](std::string_view n) { return n.empty() || !id.count(n) ? -1 : id[n]; };
  const int idle = S(rest);
  const int walk = S("Walk");
  const int run = S(firstOf(r, {"Run", "Flight"}));
  const int back = S(firstOf(r, {"Step1-", "Walk-", "Steps-"}));
  const int left = S(firstOf(r, {"Strafe1+", "Strafe+"}));
  const int right = S(firstOf(r, {"Strafe1-", "Strafe-"}));
  const int standAttack = S(firstOf(r, {"Stand1Attack", "StandAttack", "AttackA", "Stand1ToAttackA", "Atk", "RiseGrowl", "Rise1Growl"}));
  const int runAttack = S(firstOf(r, {"RunAttackA", "RunAttack", "RunAttackB", "WalkAttack", "AttackFly"}));
  const int die = S(firstOf(r, {"Die1", "Die"}));
  const int runCode = species::runCode(r.scheme);
  const bool four = r.scheme == 8;  // pachy turns on 4 / -4
  const float blend = 0.2f;

  // Adds the same entry from each core state that exists, leaving out the target itself. The
  // callback supplies the conditions.
  auto fromMoving = [&](int to, auto cond) {
    for (int from : {idle, walk, run, back})
      if (from >= 0 && from != to) cond(l.addTransition(from, to).blend(blend));
  };
  if (walk >= 0) {
    fromMoving(walk, [&](AnimatorTransition& t) { t.when("State", Cond::Equals, 1).when("run", Cond::IfNot); });
    // Both drivers must be quiet before stopping. Testing "State" alone would pull a creature
    // steered by "run" back to idle, since its "State" can be 0 all the while.
    l.addTransition(walk, idle).when("State", Cond::Equals, 0).when("run", Cond::IfNot).blend(blend);
  }
  if (run >= 0) {
    fromMoving(run, [&](AnimatorTransition& t) { t.when("State", Cond::Equals, static_cast<float>(runCode)); });
    // A second transition instead of more conditions: conditions on one transition must all hold,
    // while either transition is enough. "attack" must be off so that an attack on the move is not
    // overridden.
    fromMoving(run, [&](AnimatorTransition& t) { t.when("run", Cond::If).when("attack", Cond::IfNot); });
    l.addTransition(run, idle).when("State", Cond::Equals, 0).when("run", Cond::IfNot).blend(blend);
  }
  if (back >= 0) {
    l.addTransition(idle, back).when("State", Cond::Less, 0).when("State", Cond::Greater, -3).blend(blend);
    l.addTransition(back, idle).when("State", Cond::Greater, -1).blend(blend);
  }
  if (left >= 0) {
    l.addTransition(idle, left).when("State", Cond::Equals, four ? 4.0f : 10.0f).blend(blend);
    l.addTransition(left, idle).when("State", Cond::NotEqual, four ? 4.0f : 10.0f).blend(blend);
  }
  if (right >= 0) {
    l.addTransition(idle, right).when("State", Cond::Equals, four ? -4.0f : -10.0f).blend(blend);
    l.addTransition(right, idle).when("State", Cond::NotEqual, four ? -4.0f : -10.0f).blend(blend);
  }
  const Cond attackOn = r.attack == species::AttackParam::AttackInt ? Cond::Equals : Cond::If;
  const bool hasAttack = r.attack == species::AttackParam::Attack || r.attack == species::AttackParam::AttackInt;
  // Either the player's "Attack" or the town's "attack" starts the blow, but both must be off
  // before it ends. Species that rear with the button have hasAttack false and answer only to the
  // town's switch.
  auto attackInto = [&](int from, int to) {
    if (from < 0 || to < 0) return;
    if (hasAttack) l.addTransition(from, to).when("Attack", attackOn, 1).blend(0.1f);
    l.addTransition(from, to).when("attack", Cond::If).blend(0.1f);
    AnimatorTransition& out = l.addTransition(to, from).exitAt(0.95f).when("attack", Cond::IfNot).blend(0.15f);
    if (hasAttack) out.when("Attack", r.attack == species::AttackParam::AttackInt ? Cond::NotEqual : Cond::IfNot, 1);
  };
  attackInto(idle, standAttack);
  attackInto(walk, runAttack >= 0 ? runAttack : standAttack);
  attackInto(run, runAttack >= 0 ? runAttack : standAttack);

  // Death: the last idle key (-1) dies, releasing it gets up again; stance 2 dies its own way.
  const int stand2 = S("Stand2A");
  const int die2 = S("Die2");
  // Drops the three letters of "Die" and looks for a get-up word with the same number: "Die2"
  // looks for one containing 2. Failing that, any get-up word will do. The name passed in must be
  // at least three letters long.
  auto getUp = [&](std::string_view death) {
    const std::string_view which = death.substr(3);  // "", "1" or "2"
    for (std::string_view n : species::words(r.vocabulary))
      if (species::isGetUp(r, n) && (which.empty() || n.find(which) != std::string_view::npos)) return S(n);
    for (std::string_view n : species::words(r.vocabulary))
      if (species::isGetUp(r, n)) return S(n);
    return -1;
  };
  // Called once per state that can die, so several calls share one death. The checks for empty
  // transitions add the way up and the way back only once. If both deaths share a get-up, the
  // first call decides the stance it ends in.
  auto dies = [&](int from, int death, int rest) {
    if (from < 0 || death < 0) return;
    l.addTransition(from, death).when("Idle", Cond::Equals, -1).blend(0.2f);
    const int up = getUp(std::string_view(l.state(death).name).substr(pre.size()));
    if (up < 0 || up == death) return;
    // A short blend: the rise's call falls on its first frames, which a blend would hide.
    if (l.state(death).transitions.empty())
      l.addTransition(death, up).when("Idle", Cond::NotEqual, -1).exitAt(1.0f).blend(0.03f);
    if (l.state(up).transitions.empty()) l.addTransition(up, rest).exitAt(0.95f).blend(0.2f);
  };
  for (int from : {idle, walk, run}) dies(from, die, idle);
  if (stand2 >= 0 && die2 >= 0) dies(stand2, die2, stand2);

  // Jumpers: up, airborne until the ground is back, down.
  const int up = S("StandJumpUp"), runUp = S("RunJumpUp"), loop = S("JumpLoop"), down = S("StandJumpDown"),
            runDown = S("RunJumpDown");
  if (up >= 0 && loop >= 0 && down >= 0) {
    const float jump = static_cast<float>(species::jumpCode(r.scheme));
    l.addTransition(idle, up).when("State", Cond::Equals, jump).blend(0.1f);
    if (walk >= 0) l.addTransition(walk, up).when("State", Cond::Equals, jump).blend(0.1f);
    if (run >= 0 && runUp >= 0) l.addTransition(run, runUp).when("State", Cond::Equals, jump).blend(0.1f);
    l.addTransition(up, loop).exitAt(0.9f).blend(0.1f);
    if (runUp >= 0) l.addTransition(runUp, loop).exitAt(0.9f).blend(0.1f);
    // With the run code held this landing is ruled out, leaving the running one below, which goes
    // on into the run.
    l.addTransition(loop, down).when("Onground", Cond::If).when("State", Cond::NotEqual, static_cast<float>(runCode)).blend(0.1f);
    if (runDown >= 0) l.addTransition(loop, runDown).when("Onground", Cond::If).blend(0.1f);
    l.addTransition(down, idle).exitAt(0.9f).blend(0.15f);
    if (runDown >= 0 && run >= 0) l.addTransition(runDown, run).exitAt(0.9f).blend(0.15f);
  }
  // Flyers: take off standing or from a run, hover, cruise (flight, glide, dive) and land.
  const int takeoff = S("Takeoff"), hover = S("Stationary"), flight = S("Flight"), glide = S("Glide"),
            dive = S("Dive"), landing = S("Landing"), toFlight = S("RunToFlight"), toRun = S("FlightToRun");
  // Flight is wired only when take-off, hover, flight and landing are all there; the run-up, glide
  // and dive are extras on top.
  if (takeoff >= 0 && hover >= 0 && flight >= 0 && landing >= 0) {
    l.addTransition(idle, takeoff).when("State", Cond::Equals, 2).blend(0.1f);
    l.addTransition(takeoff, hover).exitAt(0.9f).blend(0.2f);
    if (run >= 0 && toFlight >= 0) {
      l.addTransition(run, toFlight).when("State", Cond::Equals, 2).blend(0.1f);
      l.addTransition(toFlight, flight).exitAt(0.9f).blend(0.2f);
    }
    l.addTransition(hover, flight).when("State", Cond::Equals, 1).blend(0.3f);
    l.addTransition(flight, hover).when("State", Cond::Equals, -1).blend(0.3f);
    if (dive >= 0) {
      l.addTransition(flight, dive).when("State", Cond::Equals, -3).blend(0.3f);
      l.addTransition(dive, flight).when("State", Cond::NotEqual, -3).blend(0.3f);
    }
    if (glide >= 0) {
      // Cruising with no key held, code 0, turns into a glide, and any other code brings the wings
      // back to work.
      l.addTransition(flight, glide).when("State", Cond::Equals, 0).blend(0.5f);
      l.addTransition(glide, flight).when("State", Cond::NotEqual, 0).blend(0.5f);
    }
    // LeftShift over the ground sets a hovering flyer down; a cruising one lands running.
    l.addTransition(hover, landing).when("Onground", Cond::If).when("State", Cond::Equals, -3).blend(0.1f);
    // A dive that meets the ground lands running (level flight and glides never come down).
    if (dive >= 0 && toRun >= 0) l.addTransition(dive, toRun).when("Onground", Cond::If).blend(0.1f);
    if (toRun >= 0 && run >= 0) l.addTransition(toRun, run).exitAt(0.9f).blend(0.2f);
    l.addTransition(landing, idle).exitAt(0.9f).blend(0.2f);
  }
  // Must come after the wiring above: it looks at the transitions already present to decide which
  // states still need a way in or out.
  wireVocabulary(r, l, pre, idle);
  if (!c->finish()) Log::warning(std::string(r.className) + ": animator graph had to drop transitions");
  return c;
}

}  // namespace

// Falls back to the first word when no standing name is found, so the vocabulary must not be
// empty.
std::string_view restState(const Row& r) {
  std::string_view s = firstOf(r, {"Stand1A", "StandA", "Stand2A", "StandB", "StandC"});
  return s.empty() ? species::words(r.vocabulary).front() : s;
}

// One graph per species, shared by its creatures. Changing the returned graph would change it for
// all of them.
std::shared_ptr<AnimatorController> creatureController(const Row& r) {
  static std::map<std::string_view, std::shared_ptr<AnimatorController>> cache;
  auto& slot = cache[r.prefix];
  if (!slot) slot = makeController(r);
  return slot;
}

// The steps depend on each other: the tree comes before the level-of-detail objects so that the
// prefix object stays child 0 of top, and before the skeleton, which reads the reaches buildTree
// recorded in the builder.
Creature* buildCreature(Runtime& rt, GameObject* parent, const Row& row, const CreatureOptions& options,
                        std::string_view name) {
  GameObject* top = rt.createObject(name.empty() ? std::string(row.prefix) : std::string(name), parent);
  const Textures& tex = texturesFor(row);
  static std::map<std::string_view, std::pair<std::shared_ptr<Material>, std::shared_ptr<Material>>> materials;
  auto& mats = materials[row.prefix];
  if (!mats.first) {
    mats.first = Material::make(std::string(row.prefix) + "Body");
    mats.second = Material::make(std::string(row.prefix) + "Eyes");
  }
  Builder b{rt, row, {}};
  buildTree(b, top);

  // One skinned body per level of detail, bound to the whole tree in its rest pose.
  const Proportions P = proportions(bodyOf(row));
  std::vector<Transform*> bones;
  const body::Skeleton sk = skeletonOf(b, top, bones);
  const Bodies& bodies = bodiesFor(row, sk, P.width);
  std::vector<LOD> levels;
  const float heights[3] = {0.25f, 0.08f, 0.01f};
  for (int l = 0; l < 3; ++l) {
    const body::BodyMesh& m = bodies.levels[static_cast<size_t>(l)];
    // A level that could not be lofted is left out, and the creature goes on with those it has.
    if (!m.mesh) continue;
    GameObject* o = rt.createObject("lod" + std::to_string(l), top);
    auto* r = o->addComponent<SkinnedMeshRenderer>(m.mesh, std::vector<std::shared_ptr<Material>>{mats.first, mats.second});
    // The bones must go in the order skeletonOf listed them, since the mesh was built from the
    // skeleton with that same numbering.
    r->bind(bones);
    r->setRootBone(bones.empty() ? nullptr : bones[0]);
    levels.push_back(LOD{heights[l], {r}});
  }
  auto* lod = top->addComponent<LODGroup>();
  lod->setLODs(std::move(levels));

  auto* anim = top->addComponent<Animator>(creatureController(row));
  anim->setBodyPlan(BodyPlan::discover(top->transform(), bodyOf(row) == Body::Quadruped || bodyOf(row) == Body::Sauropod));
  top->addComponent<AudioSource>();
  const float scale = rowScale(row) * options.size;
  if (options.free) {
    auto* rb = top->addComponent<Rigidbody>();
    rb->setUseGravity(false);
    rb->setFreezeRotation(true);
    // The box stands on the ground: a theropod's is 2.2 wide, 9.2 high and 8.8 long with its
    // centre at 4.6, so its underside is at 0.
    top->addComponent<BoxCollider>(Vec3(P.width, P.hip + P.width, P.spineStep * 8.0f), Vec3(0, (P.hip + P.width) * 0.5f, 0));
  }

  Creature* c = addCreature(*top, row);
  c->AI = options.ai;
  c->moveRoot = options.free;
  c->scale = scale;
  c->skin = tex.skins;
  c->eyes = tex.eyes;
  const SoundBank& bank = gameSounds();
  // A clip named in the row but missing from the bank is skipped, so the creature's clip list may
  // be shorter than the row's.
  for (std::string_view clip : species::words(row.clips))
    if (bank.has(clip)) c->clips.emplace(std::string(clip), bank.get(clip));
  top->transform().setLocalScale(Vec3(scale));
  return c;
}

GameObject* buildSpeciesModel(Runtime& rt, GameObject* parent, int rosterIndex) {
  const Row& row = species::rowForRoster(rosterIndex);
  CreatureOptions o;
  o.free = false;
  o.ai = true;
  // A mid-sized town body stands about 3 units at the hips.
  o.size = 0.4f * speciesScale(rosterIndex) / rowScale(row);
  return &buildCreature(rt, parent, row, o, "Model")->gameObject();
}

SpeciesBody speciesBody(int rosterIndex) {
  const Row& row = species::rowForRoster(rosterIndex);
  SpeciesBody out;
  // Looks up without inserting. If no creature of this species has been built, or its middle level
  // failed, the result has no mesh and callers must expect that.
  auto it = bodyCache().find(row.prefix);
  if (it == bodyCache().end() || !it->second.levels[1].mesh) return out;
  out.mesh = it->second.levels[1].mesh;
  static std::map<std::string_view, std::vector<std::shared_ptr<Material>>> looks;
  auto& look = looks[row.prefix];
  if (look.empty()) {
    const Textures& tex = texturesFor(row);
    // These materials are separate from the living creature's, so giving them textures here leaves
    // those alone. The order, body and then eyes, matches the list buildCreature gives its
    // renderers.
    look = {Material::make(std::string(row.prefix) + "Remains"), Material::make(std::string(row.prefix) + "RemainsEyes")};
    look[0]->setMainTexture(tex.skins[0]);
    look[1]->setMainTexture(tex.eyes[0]);
  }
  out.materials = look;
  out.scale = 0.4f * speciesScale(rosterIndex);  // as buildSpeciesModel sizes the model
  return out;
}

// Size relative to a mid-sized body, used for both the town models and the remains so that the two
// agree.
float speciesScale(int rosterIndex) {
  const Row& row = species::rowForRoster(rosterIndex);
  switch (bodyOf(row)) {
    case Body::Sauropod: return 1.6f;
    case Body::SmallBiped: return 0.7f;
    default: return 1.0f;
  }
}

}  // namespace stomp
