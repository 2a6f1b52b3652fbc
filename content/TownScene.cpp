/*
 * Builds one playable town from a layout row: ground, edge walls, roads, houses, props,
 * pedestrians, camera, game mode and the land beyond. buildTownScene creates a TownBuilder, whose
 * build() runs the steps in a set order. The steps that scatter things share one seeded generator,
 * so one draw more or less moves whatever is placed after it. The steps also share members: half_
 * must be set before positions are worked out, and camera_ before the dinosaurs that receive it.
 * The finished grid numbers then go to the traffic, activation, ambient and dressing builders, so
 * that these work from the same road lines.
 */
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/Masses.h"
#include "content/PromoContent.h"
#include "content/SpeciesModels.h"
#include "content/Sounds.h"
#include "content/TownLife.h"
#include "content/TownNavigation.h"
#include "content/TownDressing.h"
#include "content/TownParts.h"
#include "content/Widgets.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "rampage/ChaseCamera.h"
#include "rampage/Minimap.h"
#include "rampage/kozaskript.h"
#include "rampage/vypniPostavu.h"
#include "vocabulary/Roster.h"
#include "shell/typhry.h"

namespace stomp {

namespace {

// Each town lays itself out from its own seed, independent of the game's random stream.
struct TownLayout {
  // Seeds the builder's generator and, mixed with a constant, the one in buildTownTraffic, so a
  // new value moves the houses, props, people and cars of that town together.
  uint32_t seed;
  // A town of n blocks has n + 1 road lines each way, which is why loops over roads run to i <=
  // blocks and loops over blocks stop one earlier.
  int blocks;         // blocks per side of the square town
  float blockSize;    // metres between road centres
  Vec4 ground;
  Vec4 houseTint;
  int pedestrians;
  // Crates, hydrants and gas tanks together; buildProps draws the kind of each one.
  int props;
};
// Indexed by the town number, so a town must be 0 to 5. The first row, 3 blocks of 34 m, gives a
// town 102 m across and a half_ of 51.
constexpr TownLayout kLayouts[6] = {
    {1101, 3, 34.0f, {0.42f, 0.62f, 0.30f, 1}, {0.95f, 0.80f, 0.60f, 1}, 24, 40},
    {2202, 4, 30.0f, {0.55f, 0.58f, 0.32f, 1}, {0.80f, 0.85f, 0.95f, 1}, 30, 50},
    {3303, 3, 38.0f, {0.70f, 0.64f, 0.45f, 1}, {0.95f, 0.70f, 0.55f, 1}, 26, 44},
    {4404, 4, 32.0f, {0.36f, 0.55f, 0.36f, 1}, {0.90f, 0.90f, 0.80f, 1}, 34, 56},
    {5505, 5, 28.0f, {0.60f, 0.62f, 0.58f, 1}, {0.75f, 0.75f, 0.80f, 1}, 36, 60},
    {6606, 4, 36.0f, {0.80f, 0.78f, 0.70f, 1}, {0.98f, 0.92f, 0.85f, 1}, 32, 52},
};

class TownBuilder {
 public:
  TownBuilder(Runtime& rt, int town) : rt_(rt), town_(town), layout_(kLayouts[town]), gen_(layout_.seed) {}

  void build() {
    // Half the distance between the outermost road centres: 4 blocks of 30 m give 60, so road
    // lines run from -60 to 60 with the town centred on the origin.
    half_ = layout_.blocks * layout_.blockSize * 0.5f;
    buildGround();
    buildTownQuality(rt_, town_);
    buildRoadsAndHouses();
    buildProps();
    buildTownNavigation(rt_, town_);
    buildPedestrians();
    buildCamera();
    buildMode();
    const TownGrid grid{town_, layout_.seed, layout_.blocks, layout_.blockSize, half_};
    buildTownTraffic(rt_, grid);
    buildTownActivation(rt_, grid);
    buildTownAmbient(rt_, grid);
    // The 8.0f equals the local road width in buildRoadsAndHouses, so a change to one calls for a
    // look at the other.
    buildTownDressing(rt_, town_, StreetGrid{layout_.blocks, layout_.blockSize, 8.0f});
    buildCountryside();
  }

  // Land past the wall, where a camera backed into a corner looks: without it the town
  // stood on the edge of nothing. A ring round the ground (drawn nowhere twice), no collider.
  void buildCountryside() {
    // The ground plane measures half_ * 2 + 60 a side, so its edge lies at half_ + 30. The ring
    // starts exactly there, with neither gap nor overlap, and must follow if buildGround changes
    // its size.
    const float in = half_ + 30.0f, out = in + 400.0f;
    std::vector<Vec3> p, n;
    std::vector<uint32_t> idx;
    const Vec3 inner[4] = {Vec3(-in, 0, -in), Vec3(in, 0, -in), Vec3(in, 0, in), Vec3(-in, 0, in)};
    const Vec3 outer[4] = {Vec3(-out, 0, -out), Vec3(out, 0, -out), Vec3(out, 0, out), Vec3(-out, 0, out)};
    // Vertices go in as inner, outer for each corner, so corner i has its inner vertex at 2i and
    // its outer one at 2i + 1. The index sums below rely on this.
    for (int i = 0; i < 4; ++i) {
      p.push_back(inner[i]);
      p.push_back(outer[i]);
    }
    n.assign(p.size(), Vec3(0, 1, 0));
    // One quad per side, between corner i and the next one, with the last side wrapping round to
    // the first corner: i = 3 gives a = 6, b = 7, c = 1, d = 0.
    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t a = 2 * i, b = 2 * i + 1, c = 2 * ((i + 1) % 4) + 1, d = 2 * ((i + 1) % 4);
      // Counter-clockwise seen from above.
      idx.insert(idx.end(), {a, c, b, a, d, c});
    }
    auto mesh = std::make_shared<Mesh>("countryside");
    mesh->setGeometry(std::move(p), std::move(idx), std::move(n));
    GameObject* land = rt_.createObject("Countryside");
    land->setLayer(8);
    land->addComponent<MeshRenderer>(mesh, Material::make("countryside", layout_.ground * Vec4(0.9f, 0.95f, 0.9f, 1)))
        ->castShadows = false;
  }

 private:
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen_); }
  // The upper bound is left out, so whole(0, 4) yields 0 to 3, and hiExclusive must be greater
  // than lo.
  int whole(int lo, int hiExclusive) { return std::uniform_int_distribution<int>(lo, hiExclusive - 1)(gen_); }
  // A point on a road, where nothing else stands.
  Vec3 roadPoint() {
    // Picks one of the blocks + 1 road lines, the two outer roads included.
    const int line = whole(0, layout_.blocks + 1);
    const float along = uniform(-half_, half_);
    // At most 2.5 m off the centre line, which keeps the point within the road's half width of 4
    // m.
    const float across = -half_ + line * layout_.blockSize + uniform(-2.5f, 2.5f);
    // The last draw picks the direction: 1 gives a road running along z at x = across, 0 one
    // running along x.
    return whole(0, 2) ? Vec3(across, 0, along) : Vec3(along, 0, across);
  }
  // A point at the side of a road, between its edge and the houses, where the traffic does not
  // run. It draws the same numbers as roadPoint, so the town's random stream is unchanged.
  Vec3 roadsidePoint() {
    const int line = whole(0, layout_.blocks + 1);
    float along = uniform(-half_, half_);
    // Not at a crossing, where the other road's traffic runs.
    for (int i = 0; i <= layout_.blocks; ++i) {
      const float cross = -half_ + i * layout_.blockSize;
      // A point closer than 6.4 m (4.9 + 1.5) to a crossing road's centre moves out to 6.4 m on
      // the side it was on: with a crossing at 0, 3 becomes 6.4 and -3 becomes -6.4. At the two
      // outermost roads this pushes inwards, as the point starts between them. Blocks are at least
      // 28 m, so the push can't land it in the next crossing.
      if (std::abs(along - cross) < kRoadsideFrom + 1.5f)
        along = cross + (along < cross ? -1.0f : 1.0f) * (kRoadsideFrom + 1.5f);
    }
    // One draw serves twice: its sign picks the side of the road, and its size adds up to 0.5 m to
    // the setback, so props stand 4.9 to 5.4 m from the centre line.
    const float offset = uniform(-2.5f, 2.5f);
    const float side = offset < 0.0f ? -1.0f : 1.0f;
    const float across = -half_ + line * layout_.blockSize + side * (kRoadsideFrom + std::abs(offset) * 0.2f);
    return whole(0, 2) ? Vec3(across, 0, along) : Vec3(along, 0, across);
  }
  // The road is 8 wide; a prop up to 1.6 across stands clear of it here, short of the houses.
  static constexpr float kRoadsideFrom = 4.9f;

  void buildGround() {
    // For 3 blocks of 34 m this is 162: 102 between the outer road centres and 30 beyond them on
    // either side. The edge walls stand at half this distance from the origin.
    const float size = half_ * 2.0f + 60.0f;
    GameObject* ground = rt_.createObject("Ground");
    // Creature::groundAndSlide casts its ray with mask 256, which is bit 8. On another layer this
    // ground would no longer be found, and creatures would not settle on it.
    ground->setLayer(8);
    ground->addComponent<MeshRenderer>(Mesh::plane(Vec2(size)), Material::make("ground", layout_.ground));
    // The plane is only drawn; this box is what bodies stand on. It is 1 m thick and lowered by
    // half of that, so its top is at y = 0, the height from which houses and props are placed.
    ground->addComponent<BoxCollider>(Vec3(size, 1.0f, size), Vec3(0, -0.5f, 0));
    // Low walls keep the dinosaur in town.
    auto wall = Material::make("wall", Vec4(0.45f, 0.40f, 0.35f, 1));
    // Walls 0 and 1 run along x at the two z ends, walls 2 and 3 along z at the two x ends. Even
    // numbers take the negative side, odd ones the positive.
    for (int i = 0; i < 4; ++i) {
      GameObject* w = rt_.createObject("Edge" + std::to_string(i));
      const bool alongX = i < 2;
      const float s = (i % 2) ? 1.0f : -1.0f;
      const Vec3 dims = alongX ? Vec3(size, 3, 1) : Vec3(1, 3, size);
      w->transform().setPosition(alongX ? Vec3(0, 1.5f, s * size * 0.5f) : Vec3(s * size * 0.5f, 1.5f, 0));
      w->addComponent<MeshRenderer>(Mesh::box(dims), wall);
      w->addComponent<BoxCollider>(dims);
    }
  }

  void buildRoadsAndHouses() {
    auto road = Material::make("road", Vec4(0.25f, 0.25f, 0.28f, 1));
    const float width = 8.0f;
    // One road width more than the town, so each road runs 4 m past the outer centre lines and the
    // corner crossings come out full.
    const float length = half_ * 2.0f + width;
    for (int i = 0; i <= layout_.blocks; ++i) {
      const float c = -half_ + i * layout_.blockSize;
      GameObject* a = rt_.createObject("RoadX" + std::to_string(i));
      // A slab 0.04 thick centred at 0.02 lies on the ground with its top just above the plane.
      // Roads have no collider; bodies above them rest on the ground box.
      a->transform().setPosition(Vec3(0, 0.02f, c));
      a->addComponent<MeshRenderer>(Mesh::box(Vec3(length, 0.04f, width)), road);
      GameObject* b = rt_.createObject("RoadZ" + std::to_string(i));
      b->transform().setPosition(Vec3(c, 0.02f, 0));
      b->addComponent<MeshRenderer>(Mesh::box(Vec3(width, 0.04f, length)), road);
    }
    // Counts the houses built, not the plots, so house names and view ids stay consecutive where a
    // garden leaves a plot empty.
    int n = 0;
    // The middle index rounds down: of 3 blocks it is 1, centred on the origin; of 4 it is 2,
    // which touches the origin with its corner.
    for (int bx = 0; bx < layout_.blocks; ++bx)
      for (int bz = 0; bz < layout_.blocks; ++bz) {
        // The block in the middle of town is a square where the dinosaur starts.
        if (bx == layout_.blocks / 2 && bz == layout_.blocks / 2) continue;
        const Vec3 centre(-half_ + (bx + 0.5f) * layout_.blockSize, 0, -half_ + (bz + 0.5f) * layout_.blockSize);
        // The block without half a road and a 2 m margin on each side: a block of 34 leaves 22.
        const float inner = layout_.blockSize - width - 4.0f;
        for (int q = 0; q < 4; ++q) {
          if (whole(0, 5) == 0) continue;  // a garden instead of a house
          // The four plots are the quarters of the inner square. With inner at 22 the centres lie
          // 11 m apart and no side is longer than 9.24, so neighbouring houses keep at least 1.76
          // m between them.
          const Vec3 at = centre + Vec3((q % 2 ? 0.25f : -0.25f) * inner, 0, (q < 2 ? 0.25f : -0.25f) * inner);
          buildHouse(n++, at, inner * 0.42f);
        }
      }
  }

  // Builds one house on the ground at the given point, with neither side longer than footprint.
  // The draws run height, width, depth, quarter turn, tint and the number for addHouseComponent;
  // later houses depend on this sequence.
  void buildHouse(int n, const Vec3& at, float footprint) {
    const float h = uniform(4.0f, 14.0f);
    const float w = footprint * uniform(0.8f, 1.0f);
    const float d = footprint * uniform(0.8f, 1.0f);
    GameObject* house = rt_.createObject("House" + std::to_string(n));
    house->setTag("Rigid");
    house->transform().setPosition(at + Vec3(0, h * 0.5f, 0));
    // Quarter turns keep the walls parallel to the roads; at most width and depth swap places.
    house->transform().setRotation(angleAxis(90.0f * static_cast<float>(whole(0, 4)), Vec3(0, 1, 0)));
    // One draw a statement (last one first, as before): argument order is the compiler's.
    const float tb = uniform(0.8f, 1.05f);
    const float tg = uniform(0.8f, 1.05f);
    const float tr = uniform(0.8f, 1.05f);
    const Vec4 tint = layout_.houseTint * Vec4(tr, tg, tb, 1);
    // The tint factors reach 1.05, so a channel of 0.98 can come to 1.029; the min holds it at 1.
    house->addComponent<MeshRenderer>(Mesh::box(Vec3(w, h, d)), Material::make("house", glm::min(tint, Vec4(1))));
    house->addComponent<BoxCollider>(Vec3(w, h, d));
    // The first box is solid. This one is a trigger reaching 1.5 m past the walls and 1 m above
    // the roof, so it notices a body close by without stopping it.
    house->addComponent<BoxCollider>(Vec3(w + 3.0f, h + 2.0f, d + 3.0f))->isTrigger = true;
    auto* src = house->addComponent<AudioSource>();
    src->clip = gameSounds().get("houseHit1");
    src->spatialBlend = 1.0f;
    dressHouse(rt_, house, Vec3(w, h, d), town_, n);
    // Draws 100 to 250. View ids run on from kFirstHouseView in build order, so the same seed
    // gives a house the same id again.
    addHouseComponent(rt_, house, whole(100, 251), kFirstHouseView + n);
  }

  void buildProps() {
    auto crate = Material::make("crate", Vec4(0.62f, 0.45f, 0.25f, 1));
    auto water = Material::make("hydrant", Vec4(0.20f, 0.45f, 0.90f, 1));
    auto gas = Material::make("gas", Vec4(0.90f, 0.20f, 0.15f, 1));
    for (int i = 0; i < layout_.props; ++i) {
      const int kind = whole(0, 10);  // 6 in 10 wood, 2 water, 2 gas
      // Tag, name, mesh, mass and sound each test kind against the same limits, 6 and 8. A change
      // in the shares has to be made in all of these places.
      const char* tag = kind < 6 ? "wood" : kind < 8 ? "voda" : "exploze";
      GameObject* p = rt_.createObject(std::string(kind < 6 ? "Crate" : kind < 8 ? "Hydrant" : "GasTank") + std::to_string(i));
      p->setTag(tag);
      // The place is drawn for each kind; a crate then draws three more numbers for its size, the
      // other kinds none.
      const Vec3 at = roadsidePoint();
      if (kind < 6) {
        // One draw a statement, as with the house tint, so the order doesn't hang on how arguments
        // are evaluated.
        const float sz = uniform(0.8f, 1.6f);
        const float sy = uniform(0.8f, 1.4f);
        const float sx = uniform(0.8f, 1.6f);
        const Vec3 s(sx, sy, sz);
        p->transform().setPosition(at + Vec3(0, s.y * 0.5f, 0));
        p->addComponent<MeshRenderer>(Mesh::box(s), crate);
        p->addComponent<BoxCollider>(s);
      } else {
        // Half the cylinder's height of 1.2, so it stands on the ground.
        p->transform().setPosition(at + Vec3(0, 0.6f, 0));
        p->addComponent<MeshRenderer>(Mesh::cylinder(0.45f, 1.2f), kind < 8 ? water : gas);
        p->addComponent<CapsuleCollider>(0.45f, 1.2f);
      }
      auto* rb = p->addComponent<Rigidbody>();
      rb->setMass(kind < 6 ? masses::kCrate : masses::kCanister);
      auto* src = p->addComponent<AudioSource>();
      src->clip = gameSounds().get(kind < 6 ? "woodHit" : kind < 8 ? "splash" : "explosion1");
      src->spatialBlend = 1.0f;
    }
  }

  void buildPedestrians() {
    auto shirtM = Material::make("shirtMale", Vec4(0.20f, 0.35f, 0.75f, 1));
    auto shirtF = Material::make("shirtFemale", Vec4(0.85f, 0.30f, 0.55f, 1));
    auto skin = Material::make("skin", Vec4(0.95f, 0.78f, 0.62f, 1));
    for (int i = 0; i < layout_.pedestrians; ++i) {
      const bool male = whole(0, 2) == 0;
      GameObject* home = rt_.createObject("PedestrianHome" + std::to_string(i));
      // Half the capsule's height of 1.8, so the pedestrian, a child that starts at its home's
      // position, has its feet on the ground.
      home->transform().setPosition(roadPoint() + Vec3(0, 0.9f, 0));
      GameObject* ped = rt_.createObject((male ? "Man" : "Woman") + std::to_string(i), home);
      ped->setTag(male ? "male" : "female");
      ped->addComponent<CapsuleCollider>(0.35f, 1.8f);
      auto* rb = ped->addComponent<Rigidbody>();
      rb->setMass(70.0f);
      // Without this, physics would topple the capsule at the first push.
      rb->setFreezeRotation(true);
      auto* src = ped->addComponent<AudioSource>();
      src->clip = gameSounds().get(male ? "screamMale1" : "screamFemale1");
      src->spatialBlend = 1.0f;
      // The visible parts hang under Body, apart from the collider and rigidbody on the
      // pedestrian, so vypniPostavu can be given the figure alone.
      GameObject* body = rt_.createObject("Body", ped);
      GameObject* torso = rt_.createObject("Torso", body);
      torso->addComponent<MeshRenderer>(Mesh::capsule(0.3f, 1.3f), male ? shirtM : shirtF);
      torso->transform().setLocalPosition(Vec3(0, -0.2f, 0));
      GameObject* head = rt_.createObject("Head", body);
      head->addComponent<MeshRenderer>(Mesh::sphere(0.22f), skin);
      // The head's top, 0.68 + 0.22 = 0.90, meets the top of the 1.8 m collider.
      head->transform().setLocalPosition(Vec3(0, 0.68f, 0));
      addPedestrianAI(rt_, ped, uniform(1.2f, 2.0f));
      ped->addComponent<vypniPostavu>()->child = body;
    }
  }

  void buildCamera() {
    GameObject* cam = rt_.createObject("Main Camera");
    cam->setTag("MainCamera");
    camera_ = cam->addComponent<Camera>();
    // From inside the walls the countryside's outer edge is at least 400 m away, beyond this
    // distance, so the end of the land doesn't come into view.
    camera_->farClipPlane = 300.0f;
    cam->transform().setPosition(Vec3(0, 10, -16));
    cam->transform().lookAt(Vec3(0, 1, 0));
    cam->addComponent<ChaseCamera>();
  }

  // Sets up the interface, the food points and typhry, then one dinosaur with its interface for
  // each roster entry. dino and ui are filled in the same pass, so one index means the same
  // species in both lists.
  void buildMode() {
    GameObject* canvas = rt_.createObject("TownCanvas");
    GameObject* loadingScreen = rt_.createObject("LoadingScreen", canvas);
    addSprite(rt_, loadingScreen, "Backdrop", Vec4(0.05f, 0.05f, 0.08f, 1.0f), Anchor::TopLeft, Vec2(0, 0),
              Vec2(4096, 4096))->order = 50;
    addLabel(rt_, loadingScreen, "LoadingText", "LOADING", Anchor::Center, Vec2(0, 0), Vec2(400, 60), 40.0f)->order = 51;
    // The town's map in the lower right corner, under the pause and game-over panels.
    rt_.createObject("Minimap", canvas)->addComponent<Minimap>();
    GameObject* setupDone = rt_.createObject("SetupDone", canvas);
    setupDone->setActive(false);
    GameObject* roomHolder = rt_.createObject("RoomSession");
    GameObject* mpOnly = rt_.createObject("MultiplayerObjects");
    GameObject* spOnly = rt_.createObject("SinglePlayerObjects");

    GameObject* spawns = rt_.createObject("GrandChild");
    // Gives 5 to 7 points: town 0 has 5, town 5 has 5 + 2 = 7. These are the last draws taken from
    // gen_.
    for (int i = 0; i < 5 + town_ % 3; ++i) {
      GameObject* p = rt_.createObject("FoodPoint" + std::to_string(i), spawns);
      p->transform().setPosition(roadPoint());
    }
    buildRoomSession(rt_, roomHolder, spawns);
    GameObject* food = rt_.createObject("CatMeal");
    food->setTemplateName("CatMeal");
    food->setTag("zradlo");
    food->setActive(false);

    GameObject* modeObj = rt_.createObject("typhry");
    // The town's ambience, switched on once the loading screen is gone.
    auto* ambience = modeObj->addComponent<AudioSource>();
    ambience->clip = gameSounds().get("birds");
    ambience->loop = true;
    ambience->playOnAwake = true;
    ambience->volume = 0.35f;
    ambience->setEnabled(false);
    auto* mode = modeObj->addComponent<typhry>();
    mode->MPObjekty = {ObjectRef(mpOnly), ObjectRef(spOnly)};
    mode->CatMealSP = food;
    mode->GrandChild = spawns;
    mode->loading = {ObjectRef(loadingScreen), ObjectRef(setupDone), ObjectRef(roomHolder)};

    GameObject* dinos = rt_.createObject("Dinosaurs");
    GameObject* uis = rt_.createObject("DinosaurInterfaces", canvas);
    // The dinosaurs share one starting spot just above the origin, which works because they are
    // created inactive; whichever is switched on begins there.
    for (int i = 0; i < kRosterSize; ++i) {
      const std::string name(kSinglePlayerObjects[static_cast<size_t>(i)]);
      GameObject* d = rt_.createObject(name, dinos);
      d->setActive(false);
      d->setTag("Player");
      d->transform().setPosition(Vec3(0, 0.2f, 0));
      GameObject* u = rt_.createObject("ui_" + name, uis);
      u->setActive(false);
      buildPlayerDinosaur(rt_, d, u, i, camera_, modeObj);
      addDinosaurColliders(rt_, d, speciesScale(i));
      mode->dino.emplace_back(d);
      mode->ui.emplace_back(u);
    }
  }

  Runtime& rt_;
  int town_;
  const TownLayout& layout_;
  // Seeded from layout_ and therefore declared after it: members are initialised in order of
  // declaration, whatever the initialiser list says.
  std::mt19937 gen_;
  float half_ = 0.0f;
  // Null until buildCamera has run; not owned here.
  Camera* camera_ = nullptr;
};

}  // namespace

// The builder is a temporary and is gone after the first statement, while the objects it made stay
// in rt. The town number indexes kLayouts and must be 0 to 5.
void buildTownScene(Runtime& rt, int town) {
  TownBuilder(rt, town).build();
  buildAdvertHolder(rt);
}

}  // namespace stomp
