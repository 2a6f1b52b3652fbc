#pragma once
// The species table: one row per creature class, read by the creature engines, the model
// builder, the roster, the player's attack table and the sound catalogue. State names, bone
// lists and clip lists are single space-separated strings ("EatA EatB …"), so a row reads
// like the design notes it came from.
//
// Bone axes: posing rows are written in the frame the rows were authored in, where x is the
// pitch, y the roll and z the sideways bend. Our bones pitch about X, yaw about Y and roll
// about Z; partEuler() is the one place that maps the one onto the other.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace stomp::species {

enum class Series : uint8_t { FixedStep, PerFrame };
enum class Layout : uint8_t { ShortTail, PelvisTail, Flyer };
enum class Ground : uint8_t { Walker, Jumper, Flyer };
// Which parameter the left mouse button writes.
enum class AttackParam : uint8_t { None, Attack, AttackInt, Rise };
enum class Bone : uint8_t { Spine, Neck, Head, Tail, Arm1, Arm2, Root, WingR, WingL };

// Bound chain ranges, inclusive; last < first means none. `modelSpines` is how many spine
// bones the model has (the neck hangs under the last), which may exceed the bound ones.
struct Chains {
  int spineFirst, spineLast;
  int modelSpines;
  int neckLast;  // Neck0 … NeckN
  int tailFirst, tailLast;
  bool arms = false;
  bool wings = false;
  bool lowSpineTail = false;  // flyer tail under "low spine0/low spine1/pelvis"
};

// p·pitch + y·yaw + r·roll + b·balance.
struct Mix {
  float p = 0, y = 0, r = 0, b = 0;
  float of(float P, float Y, float R, float B) const { return p * P + y * Y + r * R + b * B; }
};

// Euler(x, y, z) in the rows' axes, applied to bones first … last of a chain.
struct PoseRow {
  Bone bone;
  int first, last;
  Mix x, y, z;
};

struct Posing {
  float yawMin, yawMax, pitchMin, pitchMax;
  float balanceMult, balanceFactor;
  float rollFactor;  // 0: no roll field
  bool rollFirst;    // roll from the unclamped look values
  std::span<const PoseRow> rows;
  std::string_view resting;  // kinematic states
  float slideAngFactor;      // fixed-step 0.05; per-frame as listed
  float massFactor;
  float snap = 1.0f;         // ground snap factor (jumpers 0.1)
  std::string_view noSnap;   // states in which a jumper's height is its own
};

struct Turning {
  float T, steer, release;
};

struct Speed {
  float target, factor;
};
struct Speeds {
  Speed walk, back, run, strafe;
  float stop, otherStop;
  float walkTurn = 1.0f;  // walking and backing turn at this times ang
};

// A fixed-step sound: clips joined by '|' are alternatives; `water` replaces them in water.
struct FixedCue {
  std::string_view name, clips, water;
  float pitchLo, pitchHi, volLo, volHi;
  bool setsDead = false, keepPitch = false;
};

// A per-frame sound: the state (current or next), up to three frames, a clip ("step" is the
// step pair), pitch range, volume; `untilDead` cues sound only while isdead is false.
struct FrameCue {
  std::string_view states;  // space-separated alternatives
  std::array<int8_t, 3> frames;
  std::string_view clip;
  float pitchLo, pitchHi, volume;
  bool untilDead = false;
};

struct Row {
  std::string_view prefix, className;
  Series series;
  Layout layout;
  Chains chains;
  std::string_view displayName;
  std::string_view clips;       // sound clip fields
  std::string_view vocabulary;  // state names without the prefix
  int scheme;                   // "State" scheme 1 … 9
  Turning turning;
  int idleMap;                  // "Idle" map 1 … 8
  bool rule100;
  AttackParam attack;
  std::string_view noLook;
  Posing posing;
  Ground ground;
  Speeds speeds;
  std::span<const FixedCue> fixedCues;
  std::span<const FrameCue> frameCues;
  std::string_view stepClip, splashClip;  // footfalls of this body size
};

// All 26 rows.
std::span<const Row> rows();
// By prefix ("Carn") or class name ("carn_cs"); null when none.
const Row* byPrefix(std::string_view prefix);
const Row* byClass(std::string_view className);

// Splits a space-separated list.
std::vector<std::string_view> words(std::string_view list);
bool listHas(std::string_view list, std::string_view word);
// Number of bones a row binds.
int boundBoneCount(const Row& r);
// Full bone paths of one chain, in order ("Carn/root/spine0/spine1", …).
std::vector<std::string> bonePaths(const Row& r, Bone b);

// Death states ("Die", "Die1", "Die2") and the states a row gets up from death in (the
// rearing species rise from death through "Die1-"/"Die2-" or "Die-", the others through
// "Rise", "Rise1", "Rise2").
bool isDeath(std::string_view state);
bool isGetUp(const Row& r, std::string_view state);

// [SECTION] input tables
struct Keys {
  bool W = false, S = false, A = false, D = false, Space = false, Shift = false, Ctrl = false, E = false;
  bool digit[10] = {};
};
// The "State" code of a scheme for the held keys (first matching row wins; none gives 0).
int stateFor(int scheme, const Keys& k);
// The "Idle" code of a map for the held keys; -999 when no key of the map is held.
inline constexpr int kNoIdleKey = -999;
int idleFor(int map, const Keys& k);
// The gait codes the animator graphs react to, per scheme.
int runCode(int scheme);
int jumpCode(int scheme);

// The Euler triple of a posing row, in the rows' axes, as a rotation of our bones.
Quat partEuler(float x, float y, float z);

// [SECTION] roster
// The species row a roster entry plays: its own, or the nearest body plan's.
const Row& rowForRoster(int rosterIndex);

}  // namespace stomp::species
