/*
 * Runs the creatures from one body of code and a table row per species. Input sets Animator
 * parameters; the animation state that results decides how the body moves and which sounds are
 * due; pose(), in lateUpdate, then bends the bones and fits the body to the ground. The two
 * subclasses differ in their clock: FixedStepCreature counts frames in update and moves in
 * fixedUpdate, PerFrameCreature does both in update. ang, velY, velZ and isdead carry over from
 * step to step, so a state often continues from the speed the last one left.
 */
#include "creatures/Creature.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/LODGroup.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace stomp {

using species::Bone;
using species::listHas;

namespace {

// t is not clamped. Called step after step with a fixed t, it closes that share of the gap still
// left: from 0 towards 1 with 0.1 it gives 0.1, 0.19, 0.271.
float lerp(float a, float b, float t) { return a + (b - a) * t; }
// Nearest integer, halves to even (the default rounding mode).
float roundEven(float v) { return std::nearbyint(v); }
// Turns the running time of a looping clip into the place within its present round: 2.25 gives
// 0.25.
float frac(float v) { return v - std::floor(v); }
// Brings an angle into -180 to 180, so that 350 reads as -10 and a tilt can be measured from zero.
float signedAngle(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a < -180.0f) a += 360.0f;
  return a;
}

}  // namespace

// [SECTION] set-up

Creature::Creature(std::string_view prefix) : row_(species::byPrefix(prefix)) {
  // An unknown prefix falls back to the first row, so row_ is never null and the rest of the class
  // uses it without a test. The logged error is the only sign that the wrong species is in use.
  if (!row_) {
    Log::error("creature: no species row for " + std::string(prefix));
    row_ = &species::rows()[0];
  }
}

// Fills one list per chain, indexed as the pose rows index it. Tail and spine lists are shifted by
// their first number, leaving null slots in front: with a first of 2 and three paths, the list has
// five entries and the bones sit at 2, 3 and 4. A bone that isn't found is logged and stays null.
void Creature::bindBones() {
  static constexpr Bone kAll[] = {Bone::Spine, Bone::Neck, Bone::Head, Bone::Tail, Bone::Arm1,
                                  Bone::Arm2,  Bone::Root, Bone::WingR, Bone::WingL};
  boundBones = 0;
  for (Bone b : kAll) {
    const std::vector<std::string> paths = species::bonePaths(*row_, b);
    const int first = b == Bone::Tail ? row_->chains.tailFirst : b == Bone::Spine ? row_->chains.spineFirst : 0;
    auto& list = bones_[static_cast<size_t>(b)];
    list.assign(paths.empty() ? 0 : static_cast<size_t>(first) + paths.size(), nullptr);
    for (size_t i = 0; i < paths.size(); ++i) {
      Transform* t = transform().find(paths[i]);
      if (!t) {
        Log::warning(std::string(row_->className) + ": no bone " + paths[i] + " below " + gameObject().name());
        continue;
      }
      list[static_cast<size_t>(first) + i] = t;
      ++boundBones;
    }
  }
}

// arge_cs sets itself up when the scene starts, every other class on creation.
void Creature::awake() {
  if (row_->prefix != "Arge") setUp();
}

// Does the set-up that awake left out for Arge, and nothing when it has already been done.
void Creature::start() {
  if (!setUp_) setUp();
}

// Each component looked up here may be missing, so the other methods test the pointers before use.
// The renderers must be gathered and given their own materials before applySkins, or it would
// repaint materials that other creatures share.
void Creature::setUp() {
  setUp_ = true;
  bindBones();
  source = gameObject().getComponent<AudioSource>();
  anim = gameObject().getComponent<Animator>();
  lods = gameObject().getComponent<LODGroup>();
  rg = gameObject().getComponent<Rigidbody>();
  rend = gameObject().getComponentsInChildren<SkinnedMeshRenderer>(true);
  // Materials arrive shared between every creature of a kind; a skin change must stay on this one.
  for (SkinnedMeshRenderer* r : rend) {
    std::vector<std::shared_ptr<Material>> own;
    // An empty slot is kept as null, so the slot numbers applySkins relies on do not shift.
    for (const auto& m : r->materials()) own.push_back(m ? std::make_shared<Material>(*m) : nullptr);
    r->setMaterials(std::move(own));
  }
  applySkins();
  transform().setLocalScale(Vec3(scale));
}

void Creature::applySkins() {
  // The index arrays come from the scene and the viewer: keep them inside what exists, and
  // write a material only where the renderer has it.
  const int s = std::clamp(static_cast<int>(BodySkin), 0, std::max(0, static_cast<int>(skin.size()) - 1));
  // For an empty list, size - 1 is -1; the max lifts it to 0 so that clamp gets a valid range, and
  // the empty() tests below keep that 0 from being used as an index.
  const int e = std::clamp(static_cast<int>(EyesSkin), 0, std::max(0, static_cast<int>(eyes.size()) - 1));
  for (SkinnedMeshRenderer* r : rend) {
    const auto& mats = r->materials();
    // Slot 0 is the body, slot 1 the eyes. The texture is compared first because pose() comes
    // through here each frame and mostly finds nothing to change.
    if (!mats.empty() && mats[0] && !skin.empty() && mats[0]->mainTexture() != skin[static_cast<size_t>(s)])
      mats[0]->setMainTexture(skin[static_cast<size_t>(s)]);
    if (mats.size() > 1 && mats[1] && !eyes.empty() && mats[1]->mainTexture() != eyes[static_cast<size_t>(e)])
      mats[1]->setMainTexture(eyes[static_cast<size_t>(e)]);
  }
}

// Slowing the Animator slows most movement too, since the motion steps multiply by
// playbackSpeed(). onwater also switches the footstep and cue sounds to their water versions.
void Creature::onTriggerStay(Collider& other) {
  if (other.gameObject().name() != "Water") return;
  if (anim) anim->setSpeed(0.75f);
  onwater = true;
}

void Creature::onTriggerExit(Collider& other) {
  if (other.gameObject().name() != "Water") return;
  if (anim) anim->setSpeed(1.0f);
  onwater = false;
}

// [SECTION] shared helpers

Creature::States Creature::states() const {
  States s;
  if (!anim) return s;
  // State names carry the species prefix and one separating character; cutting both leaves the
  // bare name that the tables use. With a four-letter prefix the first five characters go. A name
  // no longer than that leaves the field empty.
  const size_t cut = row_->prefix.size() + 1;
  const AnimatorStateInfo cur = anim->currentStateInfo();
  if (cur.name.size() > cut) s.current = cur.name.substr(cut);
  s.currentTime = cur.normalizedTime;
  const AnimatorStateInfo next = anim->nextStateInfo();
  if (next.name.size() > cut) s.next = next.name.substr(cut);
  s.nextTime = next.normalizedTime;
  s.inTransition = anim->isInTransition();
  return s;
}

float Creature::playbackSpeed() const { return anim ? anim->speed() : 1.0f; }

// Turns the step by the body's rotation, so z means forward whichever way it faces. With moveRoot
// off the creature stays put while its speeds go on changing.
void Creature::translateLocal(const Vec3& local) {
  if (moveRoot) transform().translate(transform().rotation() * local);
}

// Multiplied on the right, so the turn is about the body's own upright axis, even when it leans on
// a slope.
void Creature::turn(float degrees) {
  if (moveRoot && degrees != 0.0f) transform().setRotation(transform().rotation() * angleAxis(degrees, Vec3(0, 1, 0)));
}

// A missing Animator or parameter reads as 0, the same as a parameter that is set to 0.
int Creature::intParam(std::string_view name) const {
  return anim && anim->hasParameter(name) ? anim->getInteger(name) : 0;
}

// Notes the request in played even when there is no source or the clip is unknown, so the list
// shows what was asked for, not what was heard. It keeps the newest 64 entries. With keepPitch no
// random number is drawn and the source's present pitch stays.
void Creature::play(std::string_view clip, float pitchLo, float pitchHi, float volume, bool keepPitch) {
  float pitch = source ? source->pitch : 1.0f;
  if (!keepPitch) pitch = runtime().random().range(pitchLo, pitchHi);
  if (source) source->pitch = pitch;
  played.push_back({std::string(clip), pitch, volume});
  if (played.size() > 64) played.erase(played.begin());
  auto it = clips.find(clip);
  if (source && it != clips.end() && it->second) source->playOneShot(it->second, volume);
}

void Creature::PlaySound(std::string_view name, int frame) {
  const float f = static_cast<float>(frame);
  // A cue counts as due on its own frame, or when the counter has jumped over it since the last
  // motion step: with cueSeen_ at 5 and currframe at 8, a cue on 6 still sounds.
  const bool passed = f == currframe || (f > cueSeen_ && f < currframe);
  // lastframe is the count at which a cue last played, so one count gives at most one sound: the
  // physics steps that see the same count again stay silent, and of two cues due together the
  // first asked for wins.
  if (!passed || currframe == lastframe) return;
  for (const species::FixedCue& c : row_->fixedCues) {
    if (c.name != name) continue;
    std::string_view pick = onwater && !c.water.empty() ? c.water : c.clips;
    // Alternatives are joined by '|' (at most four).
    std::array<std::string_view, 4> options;
    size_t count = 0, i = 0;
    // When no further '|' is found, j is the end of the text and i steps past it, which ends the
    // loop. "a|b" gives two options, a text without '|' gives itself as the only one.
    while (i <= pick.size() && count < options.size()) {
      const size_t j = std::min(pick.find('|', i), pick.size());
      options[count++] = pick.substr(i, j - i);
      i = j + 1;
    }
    const std::string_view clip =
        count == 1 ? options[0] : options[static_cast<size_t>(runtime().random().range(0, static_cast<int>(count)))];
    const float volume = c.volLo == c.volHi ? c.volLo : runtime().random().range(c.volLo, c.volHi);
    play(clip, c.pitchLo, c.pitchHi, volume, c.keepPitch);
    lastframe = currframe;
    // Latches the death, after which motionStep skips the cues marked dead == 1.
    if (c.setsDead) isdead = true;
    return;
  }
}

// [SECTION] input

void Creature::readInput() {
  // An AI creature's parameters are left alone, and so are its steering and look angles.
  if (AI || !anim) return;
  const Input& in = runtime().input();
  species::Keys k;
  k.W = in.getKey("W");
  k.S = in.getKey("S");
  k.A = in.getKey("A");
  k.D = in.getKey("D");
  k.Space = in.getKey("Space");
  k.Shift = in.getKey("Left Shift");
  k.Ctrl = in.getKey("Left Ctrl");
  k.E = in.getKey("E");
  static constexpr const char* kDigits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  for (int d = 1; d <= 8; ++d) k.digit[d] = in.getKey(kDigits[d]);

  // The keys don't move the body themselves. They set State, the Animator changes clip by it, and
  // the motion step follows the clip.
  anim->setInteger("State", species::stateFor(row_->scheme, k));
  const species::Turning& tr = row_->turning;
  // Turning needs speed: at velZ 0 the target is 0 and ang eases back. With A and D held together,
  // A wins.
  const float target = k.A && velZ != 0.0f ? -tr.T : k.D && velZ != 0.0f ? tr.T : 0.0f;
  ang = lerp(ang, target, target != 0.0f ? tr.steer : tr.release);

  const bool lmb = in.getMouseButton(MouseButton::Left);
  switch (row_->attack) {
    case species::AttackParam::Attack: anim->setBool("Attack", lmb); break;
    case species::AttackParam::AttackInt: anim->setInteger("Attack", lmb ? 1 : 0); break;
    case species::AttackParam::Rise: anim->setBool("Rise", lmb); break;
    case species::AttackParam::None: break;
  }

  const int idle = species::idleFor(row_->idleMap, k);
  // Without an idle key Idle returns to 0, except that species with rule100 hold a value of 100
  // until another idle key replaces it. groundAndSlide reads that 100 and leaves such a jumper
  // where it is.
  if (idle != species::kNoIdleKey) anim->setInteger("Idle", idle);
  else if (!(row_->rule100 && anim->getInteger("Idle") == 100)) anim->setInteger("Idle", 0);

  const States s = states();
  // reset marks states in which the head must not follow the mouse; the look angles then ease back
  // by a twentieth a call, as they do when the button is up.
  reset = listHas(row_->noLook, s.current);
  if (in.getMouseButton(MouseButton::Right) && !reset) {
    // Added up without a limit here; pose() clamps both angles to the species' range.
    spineYaw += in.getAxis("Mouse X");
    spinePitch += in.getAxis("Mouse Y");
  } else {
    spineYaw = lerp(spineYaw, 0.0f, 0.05f);
    spinePitch = lerp(spinePitch, 0.0f, 0.05f);
  }
}

// [SECTION] posing

void Creature::lateUpdate() {
  // Runs after update, when the animated pose for the frame is in place to be bent. Without set-up
  // there are no bones or components to work on.
  if (setUp_) pose();
}

void Creature::pose() {
  const species::Posing& P = row_->posing;
  // 1. Look and balance, in the row's order.
  if (P.rollFirst) {
    // In this order the roll comes from the angles before they are clamped, in the other branch
    // from the clamped ones. With a yaw limit of 30, a yaw of 50 counts as 50 here and as 30
    // there.
    spineRoll = spineYaw * spinePitch * P.rollFactor;
    balance = lerp(balance, ang * P.balanceMult, P.balanceFactor);
    spineYaw = std::clamp(spineYaw, P.yawMin, P.yawMax);
    spinePitch = std::clamp(spinePitch, P.pitchMin, P.pitchMax);
  } else {
    spineYaw = std::clamp(spineYaw, P.yawMin, P.yawMax);
    spinePitch = std::clamp(spinePitch, P.pitchMin, P.pitchMax);
    balance = lerp(balance, ang * P.balanceMult, P.balanceFactor);
    spineRoll = spineYaw * spinePitch * P.rollFactor;
  }
  // Flyers have a limit of their own on top, so a large balanceMult can't bend them past 10
  // degrees.
  if (row_->ground == species::Ground::Flyer) balance = std::clamp(balance, -10.0f, 10.0f);

  // 2. Bones, on top of this frame's animated pose.
  poseBones(spinePitch, spineYaw, spineRoll, balance);

  const States s = states();
  if (state != s.current) state = s.current;

  // 3. Physics hold: the body is moved by the motion step only.
  if (rg) {
    // In a resting state the body is kinematic and can't be pushed. Otherwise its velocity is
    // wiped each frame, so what gravity or a collision has added doesn't build up.
    const bool resting = listHas(P.resting, s.current);
    if (rg->isKinematic() != resting) rg->setKinematic(resting);
    if (!resting) rg->setVelocity(Vec3(0.0f));
    if (!rg->freezeRotation()) rg->setFreezeRotation(true);
  }

  // 4, 5. Ground and slope.
  if (moveRoot) groundAndSlide();

  // 6. Renderers and LOD, reapplied so the viewer's changes show at once.
  // Visibility is asked last: without a window it is worked out on demand, and the count
  // rarely changes.
  for (SkinnedMeshRenderer* rr : rend)
    if (rr->sharedMesh()) {
      const int tris = rr->sharedMesh()->triangleCount();
      // atoi reads the leading number back out of the text, so infos is rebuilt only when the
      // count differs. With several visible renderers the last one decides what it shows.
      if ((infos.empty() || std::atoi(infos.c_str()) != tris) && rr->isVisible())
        infos = std::to_string(tris) + " triangles";
    }
  applySkins();
  if (lods) {
    // Asks for no more than the last level there is: with lodCount 3, a request for 4 becomes 2.
    // The notice is logged once per creature, not once a frame.
    const int want = std::min(static_cast<int>(LodLevel), lods->lodCount() - 1);
    if (want != static_cast<int>(LodLevel) && !lodWarned_) {
      lodWarned_ = true;
      Log::info(std::string(row_->className) + ": no level of detail " + std::to_string(static_cast<int>(LodLevel)) +
                ", showing " + std::to_string(want));
    }
    if (lods->forcedLOD() != want) lods->forceLOD(want);
  }

  // 7. Scale and mass.
  if (transform().localScale() != Vec3(scale)) transform().setLocalScale(Vec3(scale));
  // Mass grows in step with scale, so a scale of 0.5 with a factor of 4 weighs 2. The comparison
  // avoids setting the same mass again each frame.
  if (rg && rg->mass() != scale * P.massFactor) rg->setMass(scale * P.massFactor);
}

// Takes look pitch, yaw, roll and balance; each row says how they mix into the three axes for a
// run of bones in one chain. The bend is multiplied onto the bone's present rotation, so it relies
// on the animation writing a fresh pose each frame; otherwise the bends would add up. Bones past
// the chain's end or not bound are passed over.
void Creature::poseBones(float p, float y, float r, float b) {
  for (const species::PoseRow& row : row_->posing.rows) {
    const Quat q = species::partEuler(row.x.of(p, y, r, b), row.y.of(p, y, r, b), row.z.of(p, y, r, b));
    const auto& chain = bones_[static_cast<size_t>(row.bone)];
    for (int i = row.first; i <= row.last && i < static_cast<int>(chain.size()); ++i)
      if (Transform* t = chain[static_cast<size_t>(i)]) t->setLocalRotation(t->localRotation() * q);
  }
}

// Finds the ground under the body, draws height and tilt towards it, and lets a steeply tilted
// body slide. If the jumper is held by Idle 100, physics is missing or the ray hits nothing, it
// returns early and the slide is left out as well.
void Creature::groundAndSlide() {
  const species::Posing& P = row_->posing;
  const bool flyer = row_->ground == species::Ground::Flyer;
  const bool jumper = row_->ground == species::Ground::Jumper || flyer;
  if (!flyer && jumper && intParam("Idle") == 100) return;
  PhysicsSystem* physics = PhysicsSystem::of(runtime());
  if (!physics) return;
  Transform& t = transform();
  const Vec3 up = t.up();
  RaycastHit hit;
  // Starts one unit up along the body's own axis, so ground slightly above the feet is still hit.
  // Mask 256 is bit 8, the layer the scene builders give their ground. The ray has no length
  // limit, so a creature high in the air still finds what is below.
  if (!physics->raycast(t.position() + up, -up, std::numeric_limits<float>::infinity(), 256u, &hit,
                        TriggerQuery::Ignore))
    return;
  const States s = states();
  // Forward is rebuilt from the body's right axis and the ground normal, which tilts the body to
  // the slope but keeps its heading.
  const Quat slope = lookRotation(glm::cross(t.right(), hit.normal), hit.normal);
  Vec3 pos = t.position();
  if (!jumper) {
    // Walkers are drawn to the ground in whatever state they are, by a share of the gap each
    // frame, which smooths out bumps.
    pos.y = lerp(pos.y, hit.point.y, P.snap);
    t.setPosition(pos);
    t.setRotation(glm::slerp(t.rotation(), slope, 0.025f));
  } else {
    // A flyer whose landing has begun comes down at once, though the state it leaves flies.
    const bool landing = flyer && (s.next == "Landing" || s.next == "StandA");
    // States listed in noSnap keep their height, so that a jump or flight isn't pulled down; the
    // others close in on the ground by the snap share.
    if (!listHas(P.noSnap, s.current) || landing) pos.y = lerp(pos.y, hit.point.y, P.snap);
    // Whatever the state, the feet stay out of the ground: a fall still blending into its
    // landing would otherwise carry the body under it.
    pos.y = std::max(pos.y, hit.point.y);
    if (pos != t.position()) t.setPosition(pos);
    // Rounding in tenths gives a small tolerance: 0.04 above the ground makes 0.4, which rounds to
    // 0 and counts as standing, while 0.06 makes 0.6, rounds to 1 and counts as in the air.
    const bool onGround = roundEven(10.0f * t.position().y - 10.0f * hit.point.y) <= 0.0f;
    Onground = onGround;
    if (anim && anim->hasParameter("Onground")) anim->setBool("Onground", onGround);
    // dimo_cs turns to the slope at once, the others by a tenth a frame.
    const float turnFactor = flyer ? P.snap : 0.1f;
    if (onGround) {
      t.setRotation(glm::slerp(t.rotation(), slope, turnFactor));
    } else {
      const Vec3 f = t.forward();
      // In the air the body levels out along its heading. A body facing straight up or down has no
      // heading to normalise, so the world's z axis stands in.
      const Vec3 flat = glm::length(Vec3(f.x, 0, f.z)) > 1e-4f ? glm::normalize(Vec3(f.x, 0, f.z)) : Vec3(0, 0, 1);
      t.setRotation(glm::slerp(t.rotation(), lookRotation(flat), turnFactor));
    }
  }

  // The slide: a body tipped past 25 degrees slides down and turns away.
  const Vec3 e = t.eulerAngles();
  // Without signedAngle a slight tilt reported as 350 degrees would pass for a steep one and start
  // the slide.
  const float pitch = signedAngle(e.x), roll = signedAngle(e.z);
  if (std::abs(pitch) <= 25.0f && std::abs(roll) <= 25.0f) return;
  float dx, dz;
  if (row_->series == species::Series::FixedStep) {
    // A fixed amount per frame: a pitch of 30 gives 0.01 * -30 / -10 = 0.03 forwards, and a roll
    // of 30 gives -0.03 sideways.
    dz = 0.01f * deltaAngle(pitch, 0.0f) / -10.0f;
    dx = 0.01f * deltaAngle(roll, 0.0f) / 10.0f;
  } else {
    const float dt = runtime().time().deltaTime;
    // Here the slide goes by time: a pitch of 30 moves the body 6 units a second.
    dx = dt * deltaAngle(roll, 0.0f) / 5.0f;
    dz = dt * deltaAngle(pitch, 0.0f) / -5.0f;
  }
  // Draws the steering towards the side it slides to. A slide without any sideways part takes the
  // -2 branch.
  ang = lerp(ang, dx > 0.0f ? 2.0f : -2.0f, P.slideAngFactor);
  translateLocal(Vec3(dx, 0, dz));
}

// [SECTION] fixed-step series

void FixedStepCreature::update() {
  // currframe counts the clip in fifteenths. It reaches 15 through rounding, as 0.98 * 15 = 14.7
  // does, and the next update then returns it to 0 and clears lastframe, so the cues can sound
  // again in the next round. During a transition it stays at 0.
  if (!anim) return;
  const States s = states();
  if (s.inTransition || currframe == 15.0f) {
    currframe = 0;
    lastframe = -1;
    cueSeen_ = 0;
    return;
  }
  currframe = roundEven(frac(s.currentTime) * 15.0f);
}

void FixedStepCreature::fixedUpdate() {
  readInput();
  motionStep();
  // Set last, so the cues of this step are tested against the count the previous step had seen.
  cueSeen_ = currframe;
}

namespace {

// One list of groups per species, shared by every creature of that kind in a runtime
// (rt.service<SpeciesGroups>()), so two runtimes, or threads running them, share nothing.
struct SpeciesGroups {
  std::map<std::string_view, std::shared_ptr<const std::vector<FixedStepCreature::Group>>> bySpecies;
};

}  // namespace

// The first call finds or builds the species' list. slot is a reference into the shared map, so
// filling it also serves the next creature of that kind; groups_ then keeps the list for later
// calls.
const std::vector<FixedStepCreature::Group>& FixedStepCreature::groups() {
  if (!groups_) {
    auto& slot = runtime().service<SpeciesGroups>().bySpecies[row().prefix];
    if (!slot) slot = std::make_shared<const std::vector<Group>>(groupsFor(row()));
    groups_ = slot;
  }
  return *groups_;
}

void FixedStepCreature::motionStep() {
  // The first group that names the current or the next state wins, so the order of the groups is
  // their priority. The last group, idle in both lists, takes the states none of them names.
  const States s = states();
  // cmp 0 ignores time, a positive one wants a time after t, a negative one before it. At exactly
  // t neither holds.
  auto holds = [](int8_t cmp, float time, float t) { return cmp == 0 || (cmp > 0 ? time > t : time < t); };
  const Group* match = nullptr;
  for (const Group& g : groups()) {
    for (const Member& m : g.members) {
      const bool cur = s.current == m.name && holds(m.cmp, s.currentTime, m.t);
      const bool nxt = s.next == m.name && holds(m.cmp, s.nextTime, m.t);
      if ((m.which == Which::Current && cur) || (m.which == Which::Next && nxt) || (m.which == Which::Either && (cur || nxt))) {
        match = &g;
        break;
      }
    }
    if (match) break;
  }
  if (!match) match = &groups().back();
  const Group& g = *match;
  const float step = scale * playbackSpeed();
  switch (g.rule) {
    case Rule::Lerp:
      // velZ closes in on the group's target by a fixed share each physics step. Strafing groups
      // use it too, with axis sending it left or right instead of forwards. A rotate of -1
      // reverses the steering for walking backwards.
      velZ = lerp(velZ, g.target, g.factor);
      if (g.rotate != 0.0f) turn(g.rotate * ang);
      translateLocal(g.axis == 0 ? Vec3(0, 0, velZ * step) : Vec3(static_cast<float>(g.axis) * velZ * step, 0, 0));
      break;
    case Rule::JumpUp: {
      // The rise of the per-frame jump, on the physics step's clock.
      const bool cur = listHas("StandJumpUp RunJumpUp", s.current);
      // Lift begins in the second half of the clip and stops growing once velY is past 0.5. With a
      // step of 0.02 s it goes 0.2, 0.4, 0.6 and stays there.
      if ((cur ? s.currentTime : s.nextTime) > 0.5f && velY <= 0.5f) velY += 10.0f * runtime().time().fixedDeltaTime;
      turn(ang);
      translateLocal(Vec3(0, velY * scale, velZ * step));
      break;
    }
    case Rule::Fall:
      // velZ is left alone, so a running jump keeps its forward speed while it falls.
      velY = lerp(velY, g.target, g.factor);
      turn(ang);
      translateLocal(Vec3(0, velY * scale, velZ * step));
      break;
    case Rule::Land:
      // Cleared at once, or the next jump would start with the speed of this fall.
      velY = 0.0f;
      velZ = lerp(velZ, 0.0f, 0.1f);
      translateLocal(Vec3(0, 0, velZ * step));
      break;
  }
  // A cue without a state applies to the whole group. Those with dead == 1 sound only until the
  // death is latched; dead == 2 belongs to getting up and lifts the latch before its sound.
  for (const Cue& c : g.cues) {
    if (!c.state.empty() && !listHas(c.state, s.current)) continue;
    if (c.dead == 1 && isdead) continue;
    if (c.dead == 2) isdead = false;
    PlaySound(c.sound, c.frame);
  }
}

// Turns a species row into motion groups, in order of priority. A vocabulary with Stand1ToWalk
// gets the written-out list; the others have their state names sorted by pattern. The numbers
// after the members are target, factor, rotate and axis.
std::vector<FixedStepCreature::Group> FixedStepCreature::groupsFor(const species::Row& r) {
  using W = Which;
  const species::Speeds& sp = r.speeds;
  std::vector<Group> out;
  if (listHas(r.vocabulary, "Stand1ToWalk")) {
    // The big two-stance theropods, as their groups were written.
    Group stop{{{"Stand1A", W::Either}, {"Stand2A", W::Either}}, 0, sp.stop, 0, 0,
               {{"Step1Attack Step2Attack", "Step", 9}}};
    Group walk{{{"Walk"}, {"WalkGrowl"}, {"Stand1ToWalk"}, {"Stand2ToWalk"}}, sp.walk.target, sp.walk.factor, 1, 0,
               {{"WalkGrowl", "Growl", 1}, {"WalkGrowl", "Step", 6}, {"Walk", "Step", 6},
                {"WalkToStand2 RunToStand1 Step1+ Step2+ Step2ToStand1C Step2ToEatA Step2ToEatC Stand1ToWalk", "Step", 8},
                {"", "Step", 13}}};
    for (const char* n : {"WalkToStand2", "RunToStand1", "Step1+", "Step2+", "Step2ToStand1C", "Step2ToEatA", "Step2ToEatC"}) {
      // These clips move first and then stand. The same name goes into both groups with opposite
      // tests, so at 0.3 the walk group matches and at 0.7 the stop group.
      stop.members.push_back({n, W::Current, +1, 0.6f});
      walk.members.push_back({n, W::Current, -1, 0.6f});
    }
    // The lunging attacks work the same way, but run for their first 0.6, as the run group below
    // shows.
    for (const char* n : {"Step1Attack", "Step2Attack"}) stop.members.push_back({n, W::Current, +1, 0.6f});
    Group back{{}, sp.back.target, sp.back.factor, -1, 0, {{"", "Step", 12}}};
    // A backward step moves only after 0.4 of its clip. Until then no group names it and idle's
    // target of 0 applies.
    for (const char* n : {"Step1-", "Step2-", "Step1ToStand2B", "Step1ToStand2D", "Step1ToSleep"})
      back.members.push_back({n, W::Current, +1, 0.4f});
    Group run{{{"Run"}, {"RunGrowl"}, {"RunAttackA"}, {"RunAttackB"}, {"WalkAttackA"}, {"WalkAttackB"}, {"Stand1ToRun"},
               {"Stand2ToRun"}, {"Step1Attack", W::Current, -1, 0.6f}, {"Step2Attack", W::Current, -1, 0.6f}},
              sp.run.target, sp.run.factor, 1, 0,
              {{"RunGrowl", "Growl", 1}, {"RunGrowl Run", "Step", 6}, {"RunGrowl Run", "Step", 13},
               {"Stand1ToRun Stand2ToRun", "Step", 8}, {"Step1Attack Step2Attack", "Atk", 2},
               {"Step1Attack Step2Attack", "Bite", 5}, {"RunAttackA RunAttackB WalkAttackA WalkAttackB", "Atk", 2},
               {"RunAttackA RunAttackB WalkAttackA WalkAttackB", "Step", 6},
               {"RunAttackA RunAttackB WalkAttackA WalkAttackB", "Bite", 10},
               {"RunAttackA RunAttackB WalkAttackA WalkAttackB", "Step", 13}}};
    Group strafeA{{{"Strafe1+"}, {"Strafe2-"}}, sp.strafe.target, sp.strafe.factor, 1, -1, {{"", "Step", 6}, {"", "Step", 13}}};
    Group strafeB{{{"Strafe1-"}, {"Strafe2+"}}, sp.strafe.target, sp.strafe.factor, 1, +1, {{"", "Step", 6}, {"", "Step", 13}}};
    // Has no members: it is the fallback, and its cues name their states themselves. In the last
    // entries a fourth value of 1 means only while alive, and 2 means rising from death.
    Group idle{{}, 0, sp.otherStop, 0, 0,
               {{"EatA", "Eat", 4}, {"SleepLoop", "Sleep", 2}, {"Stand1B", "Growl", 1}, {"Stand1C", "Sniff", 4},
                {"Stand1C", "Sniff", 7}, {"Stand1C", "Sniff", 10}, {"Stand2B", "Bite", 4}, {"Stand2B", "Bite", 6},
                {"Stand2B", "Bite", 8}, {"Stand2C", "Growl", 1}, {"Stand2D", "Sniff", 1},
                {"Stand1Attack Stand2Attack", "Step", 6}, {"Stand1Attack Stand2Attack", "Bite", 7},
                {"Stand1Attack Stand2Attack", "Step", 13}, {"Rise1 Rise2", "Growl", 3, 2},
                {"Die1 Die2", "Atk", 1, 1}, {"Die1", "Die", 12, 1}, {"Die2", "Die", 10, 1}}};
    out = {stop, walk, back, run, strafeA, strafeB, idle};
    return out;
  }

  // The other fixed-step species: the same shape, members sorted by name.
  Group stop{{}, 0, sp.stop, 0, 0, {}};
  Group walk{{}, sp.walk.target, sp.walk.factor, sp.walkTurn, 0, {{"", "Step", 6}, {"", "Step", 13}}};
  // The negated walkTurn makes the steering work the other way round when walking backwards.
  Group back{{}, sp.back.target, sp.back.factor, -sp.walkTurn, 0, {{"", "Step", 12}}};
  Group run{{}, sp.run.target, sp.run.factor, 1, 0, {{"", "Step", 6}, {"", "Step", 13}}};
  Group strafeA{{}, sp.strafe.target, sp.strafe.factor, 1, -1, {{"", "Step", 6}, {"", "Step", 13}}};
  Group strafeB{{}, sp.strafe.target, sp.strafe.factor, 1, +1, {{"", "Step", 6}, {"", "Step", 13}}};
  auto hasCue = [&](std::string_view name) {
    for (const auto& c : r.fixedCues)
      if (c.name == name) return true;
    return false;
  };
  // Rows differ in the cue names they have, so the first one present is taken. The last choice
  // isn't tested; if the row lacks it, PlaySound finds no match and stays silent.
  const char* atk = hasCue("Atk") ? "Atk" : hasCue("AtkA") ? "AtkA" : "Growl";
  const char* eat = hasCue("Eat") ? "Eat" : "Chew";
  const char* growl = hasCue("Growl") ? "Growl" : "GrowlA";
  Group idle{{}, 0, sp.otherStop, 0, 0, {}};
  // The fixed-step jumpers rise, fall towards -0.8 and land.
  Group up{{}, 0, 0, 0, 0, {}}, fall{{}, -0.8f, r.prefix == "Galli" ? 0.05f : 0.025f, 0, 0, {}}, land{{}, 0, 0, 0, 0, {}};
  up.rule = Rule::JumpUp;
  fall.rule = Rule::Fall;
  land.rule = Rule::Land;
  land.cues.push_back({"", "Step", 4});
  // The first branch that fits takes the name, so the tests depend on their order. StandToRun
  // contains "To", misses the stop group and ends in run; Step1Attack goes to run; Stand1Attack
  // fits neither and falls through to idle.
  for (std::string_view n : species::words(r.vocabulary)) {
    const std::string name(n);
    const bool minus = n.find('-') != std::string_view::npos;
    const bool jump = n.find("Jump") != std::string_view::npos;
    if (n == "StandJumpUp" || n == "RunJumpUp") {
      up.members.push_back({name, W::Either});
    } else if (n == "JumpLoop" || n == "JumpLoopAttack" || n == "JumpAttack") {
      fall.members.push_back({name, W::Either});
    } else if (n == "StandJumpDown" || n == "RunJumpDown") {
      land.members.push_back({name, W::Either});
    } else if (n.starts_with("Strafe")) {
      // '+' and '2' each flip the side, so Strafe1+ and Strafe2- go one way, Strafe1- and Strafe2+
      // the other, as in the written-out list above.
      const bool neg = (n.back() == '+') != (n.find('2') != std::string_view::npos);
      (neg ? strafeA : strafeB).members.push_back({name});
    } else if (n.starts_with("Stand") && n.find("To") == std::string_view::npos && !n.ends_with("Attack")) {
      stop.members.push_back({name, W::Either});
    } else if (!jump && (n.starts_with("Run") || n.find("ToRun") != std::string_view::npos ||
                         (n.find("Attack") != std::string_view::npos && !n.starts_with("Stand")))) {
      run.members.push_back({name});
      if (n.find("Attack") != std::string_view::npos) {
        // Tied to this state by name, these sound on counts 2 and 5, while the group's own steps
        // on 6 and 13 go on for its other members.
        run.cues.push_back({name, atk, 2});
        run.cues.push_back({name, "Bite", 5});
      }
    } else if (minus && (n.starts_with("Walk") || n.starts_with("Step"))) {
      back.members.push_back({name});
    } else if (n.starts_with("Walk") || n.starts_with("Step") || n.find("ToWalk") != std::string_view::npos ||
               n.starts_with("Rise1Step") || n.starts_with("Rise2Step")) {
      walk.members.push_back({name});
    } else {
      // Names that reach this branch are not added as members, since idle catches whatever the
      // other groups leave; only their sounds need noting.
      if (n.starts_with("Eat")) idle.cues.push_back({name, eat, 4});
      if (n.starts_with("Sleep")) idle.cues.push_back({name, "Sleep", 2});
      if (n.find("Growl") != std::string_view::npos) idle.cues.push_back({name, growl, 1});
      if (species::isDeath(n)) {
        idle.cues.push_back({name, growl, 1, 1});
        idle.cues.push_back({name, "Die", 10, 1});
      }
      // A rise that ends a death gets the cue that lifts the latch; other rises only growl.
      if (species::isGetUp(r, n)) idle.cues.push_back({name, growl, 3, 2});
      else if (n.starts_with("Rise") && !minus) idle.cues.push_back({name, growl, 3});
    }
  }
  // The landing comes first: while the fall blends into it the body has touched down.
  out = {land, up, fall, stop, walk, back, run, strafeA, strafeB, idle};
  return out;
}

// [SECTION] per-frame series

void PerFrameCreature::update() {
  // Speeds here change by rates times the frame time, but every translation is per frame, as
  // the series was written: a creature covers more ground at a higher frame rate, so
  // scenarios pin --fps.
  readInput();
  // Comes after readInput, so the turn uses this frame's ang and steer() the State just written.
  motionStep(runtime().time().deltaTime);
  frameCues();
}

namespace {

// How a state moves the body. None moves nothing and ranks last.
enum class Kind : uint8_t { None, Walk, StepsFwd, StepsBack, Back, StrafeNeg, StrafePos, Run, RunAttackB,
                            StandJumpUp, RunJumpUp, JumpLoop, JumpDown, Hold, RunAttackA, JumpAttack, OnDino };

// Exact names come before patterns, and the order matters: RunToStand is a walk and RunJumpUp a
// jump, yet both would pass the later test for names starting with Run.
Kind kindOf(std::string_view n) {
  if (n.empty()) return Kind::None;
  if (n == "Walk" || n == "WalkGrowl" || n == "WalkToStand" || n == "RunToStand" || n == "StandToWalk") return Kind::Walk;
  if (n == "Steps+" || n == "StepsGrowl+") return Kind::StepsFwd;
  if (n == "Steps-" || n == "StepsGrowl-") return Kind::StepsBack;
  if (n.starts_with("Strafe")) {
    // The same rule for sides as in groupsFor; the two have to agree.
    const bool neg = (n.back() == '+') != (n.find('2') != std::string_view::npos);
    return neg ? Kind::StrafeNeg : Kind::StrafePos;
  }
  if (n == "Run" || n == "RunGrowl") return Kind::Run;
  if (n == "RunAttackB") return Kind::RunAttackB;
  if (n == "StandJumpUp") return Kind::StandJumpUp;
  if (n == "RunJumpUp") return Kind::RunJumpUp;
  if (n == "JumpLoop" || n == "JumpLoopAttack") return Kind::JumpLoop;
  if (n == "StandJumpDown" || n == "RunJumpDown") return Kind::JumpDown;
  if (n == "StandA" || n == "StepsStand") return Kind::Hold;
  if (n == "RunAttackA") return Kind::RunAttackA;
  if (n == "JumpAttack") return Kind::JumpAttack;
  if (n.starts_with("OnDino")) return Kind::OnDino;
  // The larger per-frame species: their gaits by name.
  const bool minus = n.find('-') != std::string_view::npos;
  if (minus && (n.starts_with("Walk") || n.starts_with("Step"))) return Kind::Back;
  if (n.starts_with("Run") || n.find("ToRun") != std::string_view::npos) return Kind::Run;
  if (n.starts_with("Walk") || n == "Step1" || n == "Step2" || n.find("ToWalk") != std::string_view::npos ||
      n.find("Step+") != std::string_view::npos)
    return Kind::Walk;
  return Kind::None;
}

// Evaluation order of the groups: walk, forward steps, backward steps, strafe, run, jumps and
// specials, attacks; the first that either state names wins.
int orderOf(Kind k) {
  switch (k) {
    case Kind::Walk: return 1;
    case Kind::StepsFwd: return 2;
    case Kind::StepsBack: case Kind::Back: return 3;
    case Kind::StrafeNeg: case Kind::StrafePos: return 4;
    case Kind::Run: case Kind::RunAttackB: return 5;
    // A landing that has begun outranks the fall it blends out of: the feet are down.
    case Kind::JumpDown: return 5;
    case Kind::StandJumpUp: case Kind::RunJumpUp: case Kind::JumpLoop: case Kind::Hold: return 6;
    case Kind::RunAttackA: case Kind::JumpAttack: case Kind::OnDino: return 7;
    case Kind::None: return 99;
  }
  return 99;
}

}  // namespace

void PerFrameCreature::motionStep(float dt) {
  const States s = states();
  const Kind kc = kindOf(s.current), kn = kindOf(s.next);
  // The strict comparison leaves a tie with the current state. Walk ranks 1 and Run 5, so in a
  // blend between them the walk rule moves the body, whichever of the two comes next.
  const bool useNext = orderOf(kn) < orderOf(kc);
  const Kind k = useNext ? kn : kc;
  // The time has to come from the state that was chosen, or the windows below would be measured on
  // the other clip.
  const float t = useNext ? s.nextTime : s.currentTime;
  const species::Speeds& sp = row().speeds;
  const float speed = playbackSpeed();
  const int State = intParam("State");
  // sign only turns the steering round; whether the body goes forwards or backwards lies in the
  // sign of velZ.
  auto forward = [&](float sign) {
    turn(sign * ang);
    translateLocal(Vec3(0, 0, velZ * scale * speed));
  };
  // Lets the player change speed in the air, by 2.5 a second, up to the run's pace or down towards
  // a stop.
  auto steer = [&] {
    if (State == 1 && velZ < sp.run.target) velZ += 2.5f * dt;
    if (State == -1 && velZ > 0.0f) velZ -= 2.5f * dt;
  };
  switch (k) {
    case Kind::Walk:
      // Towards the walk's pace and no further either way: a brake of 2·dt overshoots a slow
      // walk's whole pace and saws it.
      if (velZ < sp.walk.target) velZ = std::min(sp.walk.target, velZ + sp.walk.factor * dt);
      else if (velZ > sp.walk.target) velZ = std::max(sp.walk.target, velZ - 2.0f * dt);
      if (s.current == "WalkToStand" && velZ > 0.0f) velZ -= 0.5f * dt;
      forward(1);
      break;
    case Kind::StepsFwd:
      // Small steps go in bursts: at t = 0.3 the body stands while the feet shift, at 0.6 it moves
      // on again. StepsBack does the same with other windows.
      if ((t >= 0.25f && t <= 0.45f) || t > 0.7f) velZ = 0.0f;
      else {
        velZ = 0.1f;
        forward(1);
      }
      break;
    case Kind::StepsBack:
      if (t < 0.2f || (t >= 0.5f && t <= 0.75f)) velZ = 0.0f;
      else {
        velZ = -0.1f;
        forward(-1);
      }
      break;
    case Kind::Back:
      if (velZ > sp.back.target) velZ = std::max(sp.back.target, velZ - sp.back.factor * dt);
      forward(-1);
      break;
    case Kind::StrafeNeg:
    case Kind::StrafePos:
      // Set at once rather than eased, and used as a sideways speed here.
      velZ = sp.strafe.target;
      turn(ang);
      translateLocal(Vec3((k == Kind::StrafePos ? 1.0f : -1.0f) * velZ * scale * speed, velY, 0));
      break;
    case Kind::Run:
      if (velZ < sp.run.target) velZ = std::min(sp.run.target, velZ + sp.run.factor * dt);
      forward(1);
      break;
    case Kind::RunAttackB:
      if (velZ < 0.5f) velZ += dt;
      forward(1);
      break;
    case Kind::StandJumpUp:
      velZ = lerp(velZ, 0.0f, 0.01f);
      if (State == 1 && velZ < 0.5f) velZ += 2.5f * dt;
      if (State == -1 && velZ > 0.5f) velZ -= 2.0f * dt;
      // The same lift as in the fixed-step jump, on the frame's clock.
      if (t > 0.5f && velY <= 0.5f) velY += 10.0f * dt;
      translateLocal(Vec3(0, scale * velY, scale * velZ));
      break;
    case Kind::RunJumpUp:
      steer();
      if (t > 0.5f && velY <= 0.5f) velY += 10.0f * dt;
      turn(ang);
      translateLocal(Vec3(0, velY * scale, scale * velZ * speed));
      break;
    case Kind::JumpLoop:
      // Eases towards -2 and isn't ended here: groundAndSlide keeps the feet above the ground and
      // reports Onground to the Animator, whose landing state then brings in JumpDown.
      velY = lerp(velY, -2.0f, 0.025f);
      steer();
      turn(ang);
      translateLocal(Vec3(0, velY * scale, scale * velZ * speed));
      break;
    case Kind::JumpDown:
      // With no vertical speed left, the height is up to groundAndSlide. A running landing builds
      // speed again, a standing one stops dead.
      velY = 0.0f;
      if ((s.current == "RunJumpDown" && velZ < sp.run.target) || s.next == "RunJumpDown") velZ += 5.0f * dt;
      else velZ = 0.0f;
      turn(ang);
      translateLocal(Vec3(0, velY, velZ * scale * speed));
      break;
    // Nothing moves, and the next gait starts from rest.
    case Kind::Hold: velZ = 0.0f; break;
    case Kind::RunAttackA:
      if (t > 0.8f) velZ = 0.0f;
      else if (velZ < sp.run.target) velZ += dt;
      forward(1);
      break;
    case Kind::JumpAttack:
      // The lunge moves only in the middle of the clip, between 0.4 and 0.9.
      if (t >= 0.4f && t <= 0.9f) velZ += dt;
      else velZ = 0.0f;
      forward(1);
      break;
    // velZ isn't cleared here, so a gait that follows starts from the speed before.
    case Kind::OnDino:
    case Kind::None: break;
  }
}

void PerFrameCreature::frameCues() {
  if (!anim) return;
  const States s = states();
  const float before = animcount;
  // Counts the clip in thirtieths, so half way through is 15. A blend holds the counter at 0, and
  // before keeps the last count so that stepped-over cues can be caught up.
  animcount = s.inTransition ? 0.0f : frac(s.currentTime);
  animcount = roundEven(animcount * 30.0f);
  // Getting up from death makes the creature mortal again, before any cue of that state.
  if (species::isGetUp(row(), s.current) || species::isGetUp(row(), s.next)) isdead = false;
  const auto& cues = row().frameCues;
  // The first state the table names, then every row of that state.
  std::string_view matched;
  // Within a row the next state is tried before the current one. Rows marked untilDead are passed
  // over once the creature is dead, so they can't be the ones that find the state.
  for (const species::FrameCue& c : cues) {
    if (c.untilDead && isdead) continue;
    if (listHas(c.states, s.next)) matched = s.next;
    else if (listHas(c.states, s.current)) matched = s.current;
    if (!matched.empty()) break;
  }
  if (matched.empty()) return;
  const int frame = static_cast<int>(animcount);
  // Frames the counter stepped over since the last frame (out of a blend, or at a low frame
  // rate) count as reached.
  auto reached = [&](int f) {
    // With before at 4 and frame at 8, cues on 5, 6, 7 and 8 count, and one on 4 doesn't.
    return f == frame || (static_cast<float>(f) > before && f < frame);
  };
  bool onCue = false;
  int lastDeathCue = -1;
  for (const species::FrameCue& c : cues) {
    if (!listHas(c.states, matched)) continue;
    // Gathered ahead of the onCue test, so rows after the one that sounds still count towards the
    // last death cue.
    if (c.untilDead)
      for (int8_t f : c.frames) lastDeathCue = std::max(lastDeathCue, static_cast<int>(f));
    if (onCue) continue;
    for (int8_t f : c.frames) {
      if (f < 0 || !reached(f)) continue;
      onCue = true;
      // At a high frame rate several calls see the same count. The flag lets the first one sound
      // and is cleared by the first call that finds no cue due.
      if (!soundplayed) {
        // "step" stands for the species' own footstep, or its splash in water; other names are
        // clips as they are.
        const std::string_view clip = c.clip == "step" ? (onwater ? row().splashClip : row().stepClip) : c.clip;
        // A pitch range of 0 to 0 in the table means that the source keeps its present pitch.
        play(clip, c.pitchLo, c.pitchHi, c.volume, c.pitchLo == 0.0f && c.pitchHi == 0.0f);
        soundplayed = true;
      }
      break;
    }
  }
  // Past its last death cue the death has sounded: latch, so the cues stay silent while the
  // state holds or loops.
  if (lastDeathCue >= 0 && species::isDeath(matched) && frame > lastDeathCue) isdead = true;
  if (!onCue) soundplayed = false;
}

}  // namespace stomp
