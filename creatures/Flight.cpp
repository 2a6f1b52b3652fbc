/*
 * Moves and poses the flyers from the names of their current and next animation states. Each step
 * reads input, then flightStep takes the first branch whose state matches and eases velZ, velY,
 * flyRoll and flyPitch. Those four members keep their values between steps, so a state starts from
 * the motion of the one before it. poseBones turns flyRoll and flyPitch into the root's tilt and
 * adds wings, neck and head on top. The fixed-step flyers take tuned numbers by prefix, while the
 * per-frame one ramps several speeds by frame time.
 */
#include "creatures/Flight.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"

namespace stomp {

using species::Bone;
using species::listHas;

namespace flight {

namespace {

// The factor is a share of the remaining gap per call, not a time. From 0 towards 0.25 at 0.1 the
// first call gives 0.025 and the second 0.0475.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// The flyers' rows were written with x as roll, y as pitch and z as the sideways bend.
Quat flyerEuler(float x, float y, float z) { return species::partEuler(y, x, z); }

// Values are positional, in the order Numbers declares its members. In a full dive flyPitch nears
// 90, so velY nears 90 / -75 = -1.2 and velZ nears 0.8 - 1.2 = -0.4, the negative value that
// travel turns positive.
constexpr Numbers kDimo{0.05f, -0.025f, 0.25f, 0.8f, 0.25f, 32, 0.25f, 75, 0.8f, 1};
constexpr Numbers kQuet{0.08f, -0.06f, 0.6f, 1.5f, 0.3f, 16, 0.1f, 45, 1.5f, 0.5f};

}  // namespace

// Any prefix other than Quet gets the dimo_cs numbers. The per-frame flyer doesn't ask here; its
// constants stand in its own flightStep.
const Numbers& numbersFor(std::string_view prefix) { return prefix == "Quet" ? kQuet : kDimo; }

bool hovering(std::string_view s) { return listHas("Stationary StationaryUp StationaryGrowl AttackFly", s); }
bool cruising(std::string_view s) { return listHas("Dive Flight FlightGrowl Glide GlideGrowl", s); }

Quat rootTilt(float flyRoll, float flyPitch) { return flyerEuler(flyRoll, flyPitch, 0); }

Vec3 travel(float velY, float velZ, bool cruise) {
  // velY is the climb or the sink, so it is taken straight up the body's own axis; a cruise's
  // velZ is the speed it keeps along its heading (a dive's negative velZ is the speed diving
  // does not gain, not a flight backwards). A frame tipped with the nose would first carry a
  // climb down and a dive up, before velY caught up with the pitch.
  return Vec3(0, velY, cruise ? std::abs(velZ) : velZ);
}

// Step 2 of the flyers' posing: root, wings, neck and head, and dimo_cs's tail.
void poseFlyer(Creature& c, std::string_view current, float p, float y, float r, float b) {
  // Multiplies on the right, so the turn is added in the bone's own frame to the rotation it
  // already has. The range is cut to the chain's length and null bones are skipped, so a species
  // without a tail needs no special case.
  auto apply = [&](Bone bone, int first, int last, const Quat& q) {
    const auto& chain = c.bones(bone);
    for (int i = first; i <= last && i < static_cast<int>(chain.size()); ++i)
      if (Transform* t = chain[static_cast<size_t>(i)]) t->setLocalRotation(t->localRotation() * q);
  };
  const int necks = static_cast<int>(c.bones(Bone::Neck).size());
  apply(Bone::Root, 0, 0, rootTilt(c.flyRoll, c.flyPitch));
  apply(Bone::WingR, 0, 0, flyerEuler(0, 1.5f * b, 0));
  apply(Bone::WingL, 0, 0, flyerEuler(0, -1.5f * b, 0));
  const std::string_view prefix = c.row().prefix;
  // Hovering doesn't count as cruising, so quet_cs takes this branch in the air too unless it
  // dives, flies or glides. Its seven neck bones are covered by 0 to 4, 5 and 6, the last two with
  // a half and a third of p.
  if (prefix == "Quet" && !cruising(current)) {
    // On the ground quet_cs's neck bones were authored with the bend on x and the roll on z.
    apply(Bone::Neck, 0, 4, flyerEuler(r, -p, -y - b));
    apply(Bone::Neck, 5, 5, flyerEuler(r, -p / 2, -y - b));
    apply(Bone::Neck, 6, 6, flyerEuler(r, -p / 3, -y - b));
  } else {
    apply(Bone::Neck, 0, necks - 1, flyerEuler(-r, -p, -y - b));
  }
  apply(Bone::Head, 0, 0, flyerEuler(-r, -p, -y - b));
  if (prefix == "Dimo") apply(Bone::Tail, 0, 5, flyerEuler(0, 0, b));
}

}  // namespace flight

using flight::lerp;

// [SECTION] dimo_cs and quet_cs, every physics step

void FlyingFixedStep::fixedUpdate() {
  // Input comes first because flightStep steers by it. cueSeen_ is stored last, so the step's
  // PlaySound calls run before this frame is marked as seen.
  readInput();
  flightStep();
  cueSeen_ = currframe;
}

void FlyingFixedStep::flightStep() {
  const States s = states();
  const flight::Numbers& N = flight::numbersFor(row().prefix);
  const int State = intParam("State");
  const float step = scale * playbackSpeed();
  auto now = [&](std::string_view n) { return s.current == n; };
  auto either = [&](std::string_view n) { return s.current == n || s.next == n; };
  // Only the current state decides whether travel treats the step as a cruise. During a blend into
  // Flight the sign of velZ still counts until Flight is current.
  auto go = [&](float y, float z) { translateLocal(flight::travel(y, z, flight::cruising(s.current)) * step); };
  auto settle = [&] {
    flyRoll = lerp(flyRoll, 0, 0.1f);
    flyPitch = lerp(flyPitch, 0, 0.1f);
    velZ = velY = 0;
  };
  auto runCues = [&] {
    PlaySound("Step", 5);
    PlaySound("Step", 6);
    PlaySound("Sniff", 7);
    PlaySound("Sniff", 8);
  };
  auto steps = [&] {
    PlaySound("Step", 5);
    PlaySound("Step", 12);
  };

  // Tested before the other branches, so a blend into standing or landing stops the body at once,
  // whatever state it leaves. Only the roll and pitch ease out.
  if (s.next == "StandA" || s.next == "Landing") {
    settle();
    go(velY, velZ);
    return;
  }
  if (either("Walk")) {
    velZ = lerp(velZ, N.walk, 0.1f);
    turn(ang);
    go(0, velZ);
    steps();
  } else if (now("Walk-")) {
    velZ = lerp(velZ, N.back, 0.1f);
    turn(-ang);
    go(0, velZ);
    steps();
  } else if (now("Strafe+") || now("Strafe-")) {
    // Each strafe moves its own way: the written rule sent both towards -x.
    velZ = lerp(velZ, now("Strafe+") ? 0.001f : -0.001f, 1.0f);
    turn(ang);
    translateLocal(Vec3(-velZ * step, 0, 0));
    steps();
  } else if (now("Run")) {
    velZ = lerp(velZ, N.run, 0.05f);
    turn(ang);
    go(0, velZ);
    runCues();
  } else if (now("StandC") || now("AtkTakeoff") || now("Atk")) {
    if (State == -1) velZ = lerp(velZ, -0.2f, 0.05f);
    else if (State == 1) velZ = lerp(velZ, 0.2f, 0.1f);
    else velZ = lerp(velZ, -0.001f, 0.01f);
    turn(ang);
    go(0, velZ);
    if (now("StandC")) {
      PlaySound("Growl", 2);
      PlaySound("Step", 10);
    } else if (now("Atk")) {
      PlaySound("Atk", 3);
      PlaySound("Bite", 10);
    } else {
      PlaySound("Sniff", 2);
      PlaySound("Sniff", 3);
    }
  } else if (now("RunToFlight")) {
    velZ = lerp(velZ, N.runToFlight, 0.05f);
    velY = lerp(velY, 0.1f, 0.05f);
    go(velY, velZ);
    runCues();
  } else if (now("FlightToRun")) {
    flyRoll = lerp(flyRoll, 0, 0.1f);
    flyPitch = lerp(flyPitch, 0, 0.1f);
    velZ = lerp(velZ, N.flightToRun, 0.05f);
    velY = 0;
    go(velY, velZ);
    runCues();
  } else if (now("Takeoff")) {
    velZ = -0.001f;
    velY = lerp(velY, 0.1f, 0.05f);
    go(velY, velZ);
    PlaySound("Sniff", 5);
    PlaySound("Sniff", 6);
  } else if (flight::hovering(s.current)) {
    flyRoll = lerp(flyRoll, ang * 16, 0.1f);
    flyPitch = lerp(flyPitch, 0, 0.1f);
    if (State == 2) velY = lerp(velY, 0.3f, 0.05f);
    else if (State == -3) velY = lerp(velY, -0.4f, 0.05f);
    else if (State == -1) velZ = lerp(velZ, -0.2f, 0.05f);
    else if (State == 1) velZ = lerp(velZ, 0.2f, 0.1f);
    else velY = lerp(velY, 0, 0.05f);
    // Runs after each steering case, so a drift settles short of its target: with State 1 held,
    // velZ levels off near 0.18 instead of 0.2. Steering forward or back leaves velY as it was.
    velZ = lerp(velZ, 0, 0.01f);
    turn(2 * ang);
    go(velY, velZ);
    if (now("StationaryGrowl")) {
      PlaySound("Growl", 5);
    } else if (now("AttackFly")) {
      PlaySound("Atk", 2);
      PlaySound("Bite", 8);
    } else {
      PlaySound("Sniff", 5);
      PlaySound("Sniff", 6);
    }
  } else if (flight::cruising(s.current) || listHas("Dive Flight FlightGrowl", s.next)) {
    // Positive pitch is nose down. Here pitch leads and velY follows it, and the faster the climb
    // or sink, the less forward speed remains. Returning to level uses the slower factor.
    const float target = State == 2 ? -50.0f : State == -3 ? 90.0f : 0.0f;
    flyPitch = lerp(flyPitch, target, target != 0 ? 0.025f : 0.015f);
    flyRoll = lerp(flyRoll, ang * N.cruiseRoll, N.cruiseRollFactor);
    velY = lerp(velY, flyPitch / -N.pitchPerVelY, 0.1f);
    velZ = lerp(velZ, N.cruiseSpeed - std::abs(velY), 0.05f);
    turn(N.cruiseTurn * ang);
    go(velY, velZ);
    if (now("Flight")) {
      PlaySound("Sniff", 5);
      PlaySound("Sniff", 6);
    } else if (now("FlightGrowl")) {
      PlaySound("Sniff", 5);
      PlaySound("Growl", 6);
    } else if (now("GlideGrowl")) {
      PlaySound("Growl", 6);
    }
    PlaySound("Wind", 1);
  } else if (now("Fall")) {
    flyRoll = lerp(flyRoll, 0, 0.01f);
    flyPitch = lerp(flyPitch, 0, 0.01f);
    velY = lerp(velY, -1, 0.1f);
    velZ = lerp(velZ, 0, 0.01f);
    go(velY, velZ);
    PlaySound("Growl", 1);
  } else {
    settle();
    go(velY, velZ);
    if (now("Landing")) {
      PlaySound("Step", 2);
      PlaySound("Step", 3);
    } else if (now("StandGrowl")) {
      PlaySound("Growl", 2);
    } else if (now("EatA")) {
      PlaySound("Bite", 3);
    } else if (now("EatB")) {
      PlaySound("Eat", 1);
    } else if (now("SleepLoop")) {
      PlaySound("Sleep", 1);
    } else if ((now("Die1") || now("Die2")) && !isdead) {
      if (now("Die1")) {
        PlaySound("Growl", 1);
        PlaySound("Die", 11);
      } else {
        PlaySound("Die", 0);
      }
    } else if (now("Rise")) {
      PlaySound("Growl", 1);
      // Lets the death sounds above play again at the next death, as they need isdead to be false.
      isdead = false;
    }
  }
}

void FlyingFixedStep::poseBones(float p, float y, float r, float b) { flight::poseFlyer(*this, states().current, p, y, r, b); }

// [SECTION] ptera_cs, every frame

void FlyingPerFrame::update() {
  readInput();
  flightStep(runtime().time().deltaTime);
  frameCues();
}

void FlyingPerFrame::flightStep(float dt) {
  const States s = states();
  const int State = intParam("State");
  const float step = scale * playbackSpeed();
  auto now = [&](std::string_view n) { return s.current == n; };
  auto go = [&](float y, float z) { translateLocal(flight::travel(y, z, flight::cruising(s.current)) * step); };

  if (s.next == "StandA" || s.next == "Landing" || now("StandA") || now("Landing")) {
    flyRoll = lerp(flyRoll, 0, 0.1f);
    flyPitch = lerp(flyPitch, 0, 0.1f);
    velZ = velY = 0;
    return;
  }
  // The min and max stop the ramp exactly at 0.1: from 0.095 with a dt of 0.016 the speed becomes
  // 0.1, not 0.111.
  if (now("Walk") || s.next == "Walk") {
    if (velZ < 0.1f) velZ = std::min(0.1f, velZ + dt);
    else if (velZ > 0.1f) velZ = std::max(0.1f, velZ - dt);
    turn(ang);
    go(0, velZ);
  } else if (now("Walk-")) {
    if (velZ > -0.075f) velZ -= dt;
    turn(-ang);
    go(0, velZ);
  } else if (now("Strafe+") || now("Strafe-")) {
    velZ = now("Strafe+") ? 0.001f : -0.001f;
    turn(ang);
    translateLocal(Vec3(-velZ * step, 0, 0));
  } else if (now("Run")) {
    if (velZ < 0.5f) velZ += dt;
    turn(ang);
    go(0, velZ);
  } else if (now("RunToFlight") || now("Takeoff")) {
    velY += 0.05f * dt;
    go(velY, velZ);
  } else if (now("FlightToRun")) {
    flyRoll = lerp(flyRoll, 0, 0.1f);
    flyPitch = lerp(flyPitch, 0, 0.1f);
    if (velZ > 0) velZ -= 0.1f * dt;
    go(0, velZ);
  } else if (flight::hovering(s.current)) {
    flyRoll = lerp(flyRoll, ang * 16, 0.1f);
    flyPitch = lerp(flyPitch, 0, 0.1f);
    // Steering follows dimo_cs: Space climbs, LeftShift sinks, W and S drift.
    if (State == 2) velY = lerp(velY, 0.3f, 0.05f);
    else if (State == -3) velY = lerp(velY, -0.4f, 0.05f);
    else if (State == 1) velZ = lerp(velZ, 0.2f, 0.1f);
    else if (State == -1) velZ = lerp(velZ, -0.2f, 0.05f);
    else {
      velY = lerp(velY, 0, 0.05f);
      velZ = lerp(velZ, 0, 0.01f);
    }
    turn(2 * ang);
    go(velY, velZ);
  } else if (flight::cruising(s.current)) {
    flyRoll = lerp(flyRoll, ang * 16, 0.1f);
    // The reverse of the fixed-step flyers: steering sets velY and the pitch follows. A full climb
    // of 0.1 aims at -25.6 and a full sink of -0.3 at 76.8.
    flyPitch = lerp(flyPitch, velY * -256, 0.1f);
    if (State == 2) velY = lerp(velY, 0.1f, 0.05f);
    else if (State == -3) velY = lerp(velY, -0.3f, 0.05f);
    else velY = lerp(velY, 0, 0.05f);
    if (velZ < 0.15f) velZ += 2 * dt;
    turn(ang);
    go(velY, velZ);
  } else if (now("Fall")) {
    flyRoll = lerp(flyRoll, 0, 0.01f);
    flyPitch = lerp(flyPitch, 0, 0.01f);
    velY = lerp(velY, -0.5f, 0.1f);
    velZ = lerp(velZ, 0, 0.01f);
    go(velY, velZ);
  } else {
    flyRoll = lerp(flyRoll, 0, 0.1f);
    flyPitch = lerp(flyPitch, 0, 0.1f);
    velZ = velY = 0;
  }
}

void FlyingPerFrame::poseBones(float p, float y, float r, float b) {
  // Written back to the member, so the next flightStep eases from the limited angle and not from
  // one beyond it.
  flyPitch = std::clamp(flyPitch, -25.0f, 90.0f);
  flight::poseFlyer(*this, states().current, p, y, r, b);
}

}  // namespace stomp
