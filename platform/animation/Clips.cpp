/*
 * Builds procedural animation clips as closures that turn a cycle phase into bone offsets. Small
 * helpers add a rotation or a shift to the bones of one role, and the clips layer several of them,
 * so a bone's final offset is the product of the turns it received. That makes a freshly reset
 * Pose a precondition: on a used one the turns would pile up. Motion that has to loop is driven by
 * sines of whole cycles, while one-shot clips use envelopes over the phase. The combinators at the
 * end wrap other clips, and two of them keep a scratch Pose for it.
 */
#include "platform/animation/Clips.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace stomp::clips {

namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr float kPi = 3.14159265f;
// A quaternion holds the sine and cosine of half the angle, so this is pi / 360. rx(90) gets h =
// 0.785 and both components come out near 0.707.
constexpr float kHalfRad = 0.00872664626f;  // degrees to half radians

inline Quat rx(float deg) { const float h = deg * kHalfRad; return Quat(std::cos(h), std::sin(h), 0.0f, 0.0f); }
inline Quat ry(float deg) { const float h = deg * kHalfRad; return Quat(std::cos(h), 0.0f, std::sin(h), 0.0f); }
inline Quat rz(float deg) { const float h = deg * kHalfRad; return Quat(std::cos(h), 0.0f, 0.0f, std::sin(h)); }

// Multiplying on the right makes a later turn act about the axes the earlier ones left behind, so
// the order of calls on one bone matters when the axes differ.
inline void turn(Pose& p, int i, const Quat& q) { p.rotation[static_cast<size_t>(i)] *= q; }
inline void shift(Pose& p, int i, const Vec3& d) { p.position[static_cast<size_t>(i)] += d; }

inline float smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
inline float pos(float v) { return v > 0.0f ? v : 0.0f; }

// Spreads a total rotation over a chain, so long necks and short necks bend the same amount.
void chainTurn(const BodyRig& r, BoneRole role, Pose& p, float pitch, float yaw, float roll) {
  // The division uses the bones actually bound: a pitch of 45 is 15 degrees each on three bones
  // and 5 each on nine. A role without bones returns before dividing by zero.
  const auto& ch = r.chain(role);
  if (ch.empty()) return;
  const float n = static_cast<float>(ch.size());
  const Quat q = ry(yaw / n) * rx(pitch / n) * rz(roll / n);
  for (int i : ch) turn(p, i, q);
}

// A travelling wave down a chain (tails, necks): each bone lags the one before it.
void chainWave(const BodyRig& r, BoneRole role, Pose& p, float w, float yawAmp, float pitchAmp, float lag) {
  const auto& ch = r.chain(role);
  if (ch.empty()) return;
  const float n = static_cast<float>(ch.size());
  for (size_t k = 0; k < ch.size(); ++k) {
    // lag is in radians per bone: at 0.5 the fifth bone runs 2 radians behind the first. Yaw
    // follows the sine and pitch the cosine, so the vertical swing is a quarter cycle away from
    // the sideways one.
    const float a = w - lag * static_cast<float>(k);
    turn(p, ch[k], ry(yawAmp / n * std::sin(a)) * rx(pitchAmp / n * std::cos(a)));
  }
}

void rootMove(const BodyRig& r, Pose& p, const Vec3& lift, const Quat& q) {
  // Falls back to the pelvis when no root is bound. lift is a fraction of body height, so 0.25 on
  // a rig of height 2 moves it 0.5 units. Repeated calls add up, which lets sit() and rear() put
  // breathing on top of their own root move.
  const auto& ch = r.has(BoneRole::Root) ? r.chain(BoneRole::Root) : r.chain(BoneRole::Pelvis);
  if (ch.empty()) return;
  shift(p, ch[0], lift * r.height());
  turn(p, ch[0], q);
}

// Hip swings forward and back; the knee folds while the foot travels forward.
void legCycle(const BodyRig& r, BoneRole role, Pose& p, float w, float swing, float knee) {
  const auto& ch = r.chain(role);
  const float s = std::sin(w);
  // The cosine is positive just while the sine rises, which is when the hip swings forward. At w =
  // 0 the leg passes under the body with the knee fully folded; at w = pi / 2 it is fully forward
  // with the knee straight. Bones past the knee turn back half as much.
  const float lift = pos(std::cos(w));
  for (size_t k = 0; k < ch.size(); ++k) {
    if (k == 0) turn(p, ch[k], rx(-swing * s));
    else if (k == 1) turn(p, ch[k], rx(knee * lift));
    else turn(p, ch[k], rx(-0.5f * knee * lift));
  }
}

void legFold(const BodyRig& r, BoneRole role, Pose& p, float hip, float knee) {
  // The same bone pattern as legCycle(), but held still. A positive hip brings the thigh forward,
  // a negative one sends it back. On a three-bone leg the 55 and 110 of sleep() add up to -55 +
  // 110 - 55 = 0, so the last bone keeps its rest pitch.
  const auto& ch = r.chain(role);
  for (size_t k = 0; k < ch.size(); ++k) {
    if (k == 0) turn(p, ch[k], rx(-hip));
    else if (k == 1) turn(p, ch[k], rx(knee));
    else turn(p, ch[k], rx(-0.5f * knee));
  }
}

void wings(const BodyRig& r, Pose& p, float up, float w, float ripple) {
  for (BoneRole side : {BoneRole::RightWing, BoneRole::LeftWing}) {
    const float sign = side == BoneRole::RightWing ? 1.0f : -1.0f;
    const auto& ch = r.chain(side);
    for (size_t k = 0; k < ch.size(); ++k) {
      // The first joint alone takes the stroke; the ripple runs outwards, 0.6 radians later per
      // joint. The sign mirrors the left wing, because the two spread along opposite X directions
      // and one roll would lift one and lower the other.
      const float a = (k == 0 ? up : 0.0f) + ripple * std::sin(w - 0.6f * static_cast<float>(k));
      turn(p, ch[k], rz(sign * a));
    }
  }
}

void gait(const BodyRig& r, Pose& p, float phase, float stride, float swing, float knee, float bob, float lean) {
  const float dir = stride < 0.0f ? -1.0f : 1.0f;
  const float m = std::abs(stride);
  // A negative stride plays the cycle backwards: phase 0.25 becomes 0.75 of a turn. Its size
  // scales the amplitudes, so walk(0.5) swings the legs 12 degrees instead of 24 and a stride of 0
  // leaves the pose as it was.
  const float w = kTwoPi * (dir > 0.0f ? phase : 1.0f - phase);
  legCycle(r, BoneRole::LeftLeg, p, w, swing * m, knee * m);
  legCycle(r, BoneRole::RightLeg, p, w + kPi, swing * m, knee * m);
  if (r.armsWalk()) {
    // Diagonal pairs move together, as in a trotting quadruped.
    legCycle(r, BoneRole::LeftArm, p, w + kPi, swing * m, knee * m);
    legCycle(r, BoneRole::RightArm, p, w, swing * m, knee * m);
  } else {
    chainTurn(r, BoneRole::LeftArm, p, -6.0f * m * std::sin(w), 0.0f, 0.0f);
    chainTurn(r, BoneRole::RightArm, p, 6.0f * m * std::sin(w), 0.0f, 0.0f);
  }
  // cos(2w) peaks twice per cycle, once for each leg passing under the body, and pos() keeps just
  // the dips. The sideways roll has one swing per cycle.
  rootMove(r, p, Vec3(0.0f, -bob * m * pos(std::cos(2.0f * w)), 0.0f), rz(2.0f * m * std::sin(w)));
  chainTurn(r, BoneRole::Spine, p, lean * m, 4.0f * m * std::sin(w), 0.0f);
  // Turns against the spine, so the head sways and tips less than the body.
  chainTurn(r, BoneRole::Neck, p, -0.5f * lean * m, -3.0f * m * std::sin(w), 0.0f);
  if (r.has(BoneRole::Head)) turn(p, r.chain(BoneRole::Head)[0], rx(2.0f * m * std::cos(2.0f * w)));
  chainWave(r, BoneRole::Tail, p, w, 14.0f * m, 4.0f * m, 0.5f);
}

// Jaw opening in degrees for an envelope 0..1.
void jaw(const BodyRig& r, Pose& p, float open) {
  // open is in degrees here; callers have already scaled their envelope, as in 42 * e in growl().
  if (r.has(BoneRole::Jaw)) turn(p, r.chain(BoneRole::Jaw)[0], rx(open));
}

void headPitch(const BodyRig& r, Pose& p, float deg, float yaw = 0.0f) {
  if (r.has(BoneRole::Head)) turn(p, r.chain(BoneRole::Head)[0], ry(yaw) * rx(deg));
}

void breathe(const BodyRig& r, Pose& p, float phase, float amount) {
  // Zero at both ends of the phase, so a looping state wraps without a jump.
  const float s = std::sin(kTwoPi * phase);
  chainTurn(r, BoneRole::Spine, p, 2.0f * amount * s, 0.0f, 0.0f);
  chainTurn(r, BoneRole::Neck, p, -1.5f * amount * s, 0.0f, 0.0f);
  rootMove(r, p, Vec3(0.0f, 0.006f * amount * s, 0.0f), kIdentityRotation);
  chainWave(r, BoneRole::Tail, p, kTwoPi * phase, 5.0f * amount, 1.0f * amount, 0.4f);
}

void copyRoles(const BodyRig& r, const Pose& from, Pose& to, std::initializer_list<BoneRole> roles) {
  for (BoneRole role : roles)
    for (int i : r.chain(role)) {
      to.rotation[static_cast<size_t>(i)] = from.rotation[static_cast<size_t>(i)];
      to.position[static_cast<size_t>(i)] = from.position[static_cast<size_t>(i)];
    }
}

}  // namespace

ClipGenerator rest() {
  return [](const BodyRig&, float, Pose&) {};
}

ClipGenerator idle(float breath) {
  return [breath](const BodyRig& r, float phase, Pose& p) {
    breathe(r, p, phase, breath);
    // pos() drops the negative half of the sine, so the jaw parts in the first half of the cycle
    // and stays shut in the second.
    jaw(r, p, 1.5f * breath * pos(std::sin(kTwoPi * phase)));
  };
}

ClipGenerator walk(float stride) {
  return [stride](const BodyRig& r, float phase, Pose& p) { gait(r, p, phase, stride, 24.0f, 30.0f, 0.03f, 2.0f); };
}

ClipGenerator run(float stride) {
  return [stride](const BodyRig& r, float phase, Pose& p) { gait(r, p, phase, stride, 40.0f, 55.0f, 0.07f, 8.0f); };
}

ClipGenerator strafe(float side) {
  return [side](const BodyRig& r, float phase, Pose& p) {
    const float w = kTwoPi * phase;
    const float s = std::sin(w);
    const float lift = pos(std::cos(w));
    // Legs swing out sideways (roll) instead of forward.
    for (auto [role, off] : {std::pair{BoneRole::LeftLeg, 0.0f}, std::pair{BoneRole::RightLeg, kPi}}) {
      const auto& ch = r.chain(role);
      // The legs swing half a cycle apart: at w = pi / 2 with side 1 the left hip rolls 15 degrees
      // and the right one -15.
      const float sw = side * 15.0f * std::sin(w + off);
      for (size_t k = 0; k < ch.size(); ++k)
        turn(p, ch[k], k == 0 ? rz(sw) : rx(k == 1 ? 20.0f * pos(std::cos(w + off)) : -10.0f * lift));
    }
    rootMove(r, p, Vec3(0.0f, -0.02f * pos(std::cos(2.0f * w)), 0.0f), rz(-3.0f * side * s));
    chainWave(r, BoneRole::Tail, p, w, 8.0f, 2.0f, 0.5f);
  };
}

ClipGenerator attack(float reach) {
  return [reach](const BodyRig& r, float phase, Pose& p) {
    // Rises until phase 0.35, holds at 1 until 0.55, then eases back to 0 at the end. At 0.775 the
    // second ramp is half done, so lunge is 0.5.
    const float lunge = smooth(0.0f, 0.35f, phase) * (1.0f - smooth(0.55f, 1.0f, phase));
    // Half a sine between phase 0.1 and 0.55, widest at 0.325. The jaws are shut again just as the
    // body starts to pull back.
    const float open = std::sin(kPi * std::clamp((phase - 0.1f) / 0.45f, 0.0f, 1.0f));
    rootMove(r, p, Vec3(0.0f, -0.04f * lunge, 0.25f * reach * lunge), rx(8.0f * lunge));
    chainTurn(r, BoneRole::Spine, p, 10.0f * lunge, 0.0f, 0.0f);
    // Bends back against the 8 degrees of the root and 10 of the spine, leaving -2 before the head
    // adds its own 18.
    chainTurn(r, BoneRole::Neck, p, -20.0f * lunge, 0.0f, 0.0f);
    headPitch(r, p, 18.0f * lunge);
    jaw(r, p, 38.0f * open);
    legFold(r, BoneRole::LeftLeg, p, -14.0f * lunge, 10.0f * lunge);
    legFold(r, BoneRole::RightLeg, p, 10.0f * lunge, 20.0f * lunge);
    chainTurn(r, BoneRole::LeftArm, p, -40.0f * lunge, 0.0f, 0.0f);
    chainTurn(r, BoneRole::RightArm, p, -40.0f * lunge, 0.0f, 0.0f);
    chainTurn(r, BoneRole::Tail, p, -12.0f * lunge, 0.0f, 0.0f);
  };
}

ClipGenerator eat() {
  return [](const BodyRig& r, float phase, Pose& p) {
    // Three whole chews per cycle, so the loop closes. The lowered neck is there from phase 0;
    // easing into it is left to a blend.
    const float chew = std::sin(kTwoPi * 3.0f * phase);
    chainTurn(r, BoneRole::Spine, p, 8.0f, 0.0f, 0.0f);
    chainTurn(r, BoneRole::Neck, p, 45.0f + 3.0f * chew, 0.0f, 0.0f);
    headPitch(r, p, 20.0f + 4.0f * chew);
    jaw(r, p, 14.0f * pos(chew));
    chainWave(r, BoneRole::Tail, p, kTwoPi * phase, 6.0f, 1.0f, 0.4f);
  };
}

ClipGenerator growl() {
  return [](const BodyRig& r, float phase, Pose& p) {
    const float e = std::sin(kPi * std::clamp(phase, 0.0f, 1.0f));
    // Multiplying by e fades the shake in and out with the growl, so the clip starts and ends at
    // rest.
    const float shake = std::sin(kTwoPi * 8.0f * phase) * e;
    chainTurn(r, BoneRole::Spine, p, -4.0f * e, 0.0f, 0.0f);
    chainTurn(r, BoneRole::Neck, p, -18.0f * e, 0.0f, 0.0f);
    headPitch(r, p, -22.0f * e, 5.0f * shake);
    jaw(r, p, 42.0f * e);
    chainTurn(r, BoneRole::Tail, p, -8.0f * e, 6.0f * shake, 0.0f);
  };
}

ClipGenerator sniff() {
  return [](const BodyRig& r, float phase, Pose& p) {
    const float look = std::sin(kTwoPi * phase);
    const float twitch = pos(std::sin(kTwoPi * 6.0f * phase));
    breathe(r, p, phase, 0.6f);
    // Neck and head turn the same way, together up to 35 + 10 = 45 degrees at phase 0.25.
    chainTurn(r, BoneRole::Neck, p, 15.0f, 35.0f * look, 0.0f);
    headPitch(r, p, 5.0f + 3.0f * twitch, 10.0f * look);
  };
}

ClipGenerator sleep() {
  return [](const BodyRig& r, float phase, Pose& p) {
    const float s = std::sin(kTwoPi * phase);
    rootMove(r, p, Vec3(0.0f, -0.55f, 0.0f), kIdentityRotation);
    legFold(r, BoneRole::LeftLeg, p, 55.0f, 110.0f);
    legFold(r, BoneRole::RightLeg, p, 55.0f, 110.0f);
    // Arms that walk fold under the body like the legs; other arms get a smaller tuck with the
    // upper bone turned the other way.
    legFold(r, BoneRole::LeftArm, p, r.armsWalk() ? 50.0f : -20.0f, r.armsWalk() ? 100.0f : 40.0f);
    legFold(r, BoneRole::RightArm, p, r.armsWalk() ? 50.0f : -20.0f, r.armsWalk() ? 100.0f : 40.0f);
    chainTurn(r, BoneRole::Spine, p, 4.0f + 1.5f * s, 0.0f, 0.0f);
    chainTurn(r, BoneRole::Neck, p, 30.0f, 60.0f, 0.0f);
    headPitch(r, p, 12.0f);
    chainTurn(r, BoneRole::Tail, p, 6.0f, 70.0f, 0.0f);
    wings(r, p, -10.0f, 0.0f, 0.0f);
  };
}

ClipGenerator sit() {
  return [](const BodyRig& r, float phase, Pose& p) {
    // Tilts the body back. For a three-bone leg below the root the pitches add up to -15 - 45 +
    // 115 - 57.5 = -2.5, so the last bone stays close to its rest angle.
    rootMove(r, p, Vec3(0.0f, -0.42f, 0.0f), rx(-15.0f));
    legFold(r, BoneRole::LeftLeg, p, 45.0f, 115.0f);
    legFold(r, BoneRole::RightLeg, p, 45.0f, 115.0f);
    chainTurn(r, BoneRole::Neck, p, 8.0f, 0.0f, 0.0f);
    chainTurn(r, BoneRole::Tail, p, 10.0f, 0.0f, 0.0f);
    breathe(r, p, phase, 0.8f);
  };
}

ClipGenerator rear() {
  return [](const BodyRig& r, float phase, Pose& p) {
    // legFold() negates its hip, so the -35 passed below turns the thighs by +35 and cancels this
    // tilt.
    rootMove(r, p, Vec3(0.0f, 0.12f, 0.0f), rx(-35.0f));
    // Hind legs stay under the body while it tips back.
    legFold(r, BoneRole::LeftLeg, p, -35.0f, 10.0f);
    legFold(r, BoneRole::RightLeg, p, -35.0f, 10.0f);
    chainTurn(r, BoneRole::LeftArm, p, -30.0f, 0.0f, 10.0f);
    chainTurn(r, BoneRole::RightArm, p, -30.0f, 0.0f, -10.0f);
    chainTurn(r, BoneRole::Neck, p, 20.0f, 0.0f, 0.0f);
    chainTurn(r, BoneRole::Tail, p, 15.0f, 0.0f, 0.0f);
    breathe(r, p, phase, 1.0f);
  };
}

ClipGenerator die() {
  return [](const BodyRig& r, float phase, Pose& p) {
    // The fall is done at phase 0.6 and the neck starts to slump at 0.5, so the two overlap
    // briefly. Both stay at 1 at the end, which leaves the body down when a state that does not
    // loop clamps there.
    const float f = smooth(0.0f, 0.6f, phase);
    const float slump = smooth(0.5f, 1.0f, phase);
    rootMove(r, p, Vec3(0.0f, -0.6f * f, 0.0f), rz(85.0f * f));
    legFold(r, BoneRole::LeftLeg, p, 20.0f * f, 10.0f * f);
    legFold(r, BoneRole::RightLeg, p, 30.0f * f, 15.0f * f);
    chainTurn(r, BoneRole::LeftArm, p, 20.0f * f, 0.0f, 0.0f);
    chainTurn(r, BoneRole::RightArm, p, 25.0f * f, 0.0f, 0.0f);
    chainTurn(r, BoneRole::Neck, p, 25.0f * slump, -20.0f * slump, 0.0f);
    headPitch(r, p, 10.0f * slump);
    jaw(r, p, 25.0f * f);
    chainTurn(r, BoneRole::Tail, p, 10.0f * f, 0.0f, 0.0f);
    wings(r, p, -30.0f * f, 0.0f, 0.0f);
  };
}

ClipGenerator jump() {
  return [](const BodyRig& r, float phase, Pose& p) {
    legFold(r, BoneRole::LeftLeg, p, 30.0f, 65.0f);
    legFold(r, BoneRole::RightLeg, p, 30.0f, 65.0f);
    chainTurn(r, BoneRole::LeftArm, p, -35.0f, 0.0f, 0.0f);
    chainTurn(r, BoneRole::RightArm, p, -35.0f, 0.0f, 0.0f);
    chainTurn(r, BoneRole::Tail, p, -10.0f, 0.0f, 0.0f);
    chainWave(r, BoneRole::Tail, p, kTwoPi * phase, 4.0f, 0.0f, 0.5f);
  };
}

ClipGenerator fly(float flaps) {
  return [flaps](const BodyRig& r, float phase, Pose& p) {
    // flaps should be a whole number for a looping state. With 2.5 the cycle ends at w = 5 pi,
    // where the neck's cosine is -1 but starts again at 1, so the neck would jump by 8 degrees.
    const float w = kTwoPi * flaps * phase;
    wings(r, p, 45.0f * std::sin(w), w, 15.0f);
    // The body sinks while the wings are up and rises while they are down.
    rootMove(r, p, Vec3(0.0f, -0.05f * std::sin(w), 0.0f), kIdentityRotation);
    legFold(r, BoneRole::LeftLeg, p, -60.0f, 20.0f);
    legFold(r, BoneRole::RightLeg, p, -60.0f, 20.0f);
    chainTurn(r, BoneRole::Neck, p, -4.0f * std::cos(w), 0.0f, 0.0f);
    chainWave(r, BoneRole::Tail, p, w, 4.0f, 2.0f, 0.4f);
  };
}

ClipGenerator glide() {
  return [](const BodyRig& r, float phase, Pose& p) {
    const float w = kTwoPi * phase;
    // Stroke and ripple add up on the first joint to 4 + 6 * sin(w), so it moves between -2 and 10
    // degrees.
    wings(r, p, 4.0f + 3.0f * std::sin(w), w, 3.0f);
    legFold(r, BoneRole::LeftLeg, p, -60.0f, 20.0f);
    legFold(r, BoneRole::RightLeg, p, -60.0f, 20.0f);
    chainWave(r, BoneRole::Tail, p, w, 3.0f, 1.0f, 0.4f);
  };
}

ClipGenerator hover() {
  return [](const BodyRig& r, float phase, Pose& p) {
    const float w = kTwoPi * 3.0f * phase;
    wings(r, p, 55.0f * std::sin(w), w, 20.0f);
    rootMove(r, p, Vec3(0.0f, -0.04f * std::sin(w), 0.0f), rx(-20.0f));
    legFold(r, BoneRole::LeftLeg, p, -20.0f, 30.0f);
    legFold(r, BoneRole::RightLeg, p, -20.0f, 30.0f);
    chainTurn(r, BoneRole::Neck, p, 15.0f, 0.0f, 0.0f);
  };
}

ClipGenerator headOver(ClipGenerator body, ClipGenerator head) {
  // Kept between calls to reuse its memory. Copies of the returned generator share it, so they
  // must not run at the same time.
  auto scratch = std::make_shared<Pose>();
  return [body = std::move(body), head = std::move(head), scratch](const BodyRig& r, float phase, Pose& p) {
    if (body) body(r, phase, p);
    scratch->reset(p.size());
    if (head) head(r, phase, *scratch);
    // Replaces what the body clip did to these bones instead of adding to it. With an empty head
    // clip they go to rest.
    copyRoles(r, *scratch, p, {BoneRole::Neck, BoneRole::Head, BoneRole::Jaw});
  };
}

ClipGenerator reversed(ClipGenerator clip) {
  return [clip = std::move(clip)](const BodyRig& r, float phase, Pose& p) {
    if (clip) clip(r, 1.0f - phase, p);
  };
}

ClipGenerator settle(ClipGenerator pose) {
  auto target = std::make_shared<Pose>();
  return [pose = std::move(pose), target](const BodyRig& r, float phase, Pose& p) {
    target->reset(p.size());
    // Sampled at phase 0 on each call, so the target holds still while the blend moves towards it.
    if (pose) pose(r, 0.0f, *target);
    // Starts from what p holds, which is rest for a reset pose. At phase 0.5 it is halfway, and at
    // 1 it equals the target exactly, so a state that then plays the same clip from phase 0
    // continues without a jump.
    p.blendTowards(*target, smooth(0.0f, 1.0f, phase));
  };
}

}  // namespace stomp::clips
