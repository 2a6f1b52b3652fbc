#pragma once
// The creature engines. One component base carries what every species shares (fields, set-up,
// water, posing, ground following, skins, LOD); FixedStepCreature moves every physics step
// and times its sounds on a 15-step counter, PerFrameCreature moves every frame on a 30-step
// counter. A species is a one-line class naming its table row (CreatureClasses.h).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "creatures/Species.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Operations.h"
#include "platform/render/Texture.h"

namespace stomp {

class Animator;
class AudioSource;
class LODGroup;
class Rigidbody;
class SkinnedMeshRenderer;
class Transform;
struct AnimatorStateInfo;

enum class skinselect : int { SkinA = 0, SkinB = 1, SkinC = 2 };
enum class eyesselect : int { Type0 = 0, Type15 = 15 };
enum class lodselect : int { Auto = -1, Lod_0 = 0, Lod_1 = 1, Lod_2 = 2 };

class Creature : public Component {
 public:
  explicit Creature(std::string_view prefix);
  const species::Row& row() const { return *row_; }

  // [SECTION] fields (names as the scenes and the viewer use them)
  float spineYaw = 0, spinePitch = 0, spineRoll = 0, balance = 0;
  float ang = 0, velZ = 0, velY = 0;
  float flyRoll = 0, flyPitch = 0;  // bank and nose pitch of the flyers' root, degrees
  bool onwater = false, isdead = false;
  float Health = 100;
  float scale = 0.25f;
  skinselect BodySkin = skinselect::SkinA;
  eyesselect EyesSkin = eyesselect::Type0;
  lodselect LodLevel = lodselect::Auto;
  std::string infos;
  bool AI = false;
  float currframe = 0, lastframe = -1;  // fixed-step counter
  float animcount = 0;                  // per-frame counter
  bool soundplayed = false, reset = false;
  std::vector<std::shared_ptr<Texture>> skin, eyes;
  // Sound clip fields by name ("Medstep", "Carn1" …), set by the scene.
  std::map<std::string, AudioClipRef, std::less<>> clips;
  // Ours: when another component moves the body (the player's character controller), the
  // creature animates, sounds and poses but leaves its position to that component.
  bool moveRoot = true;
  // Ours, for reading headless: the current state's name and the bones bound at set-up.
  std::string state;
  int boundBones = 0;
  bool Onground = true;  // the last value the posing routine gave the animator

  // Bones by chain; entry i is bone number i of that chain (null where the row binds none).
  const std::vector<Transform*>& bones(species::Bone b) const { return bones_[static_cast<size_t>(b)]; }

  void awake() override;
  void start() override;
  void lateUpdate() override;
  void onTriggerStay(Collider& other) override;
  void onTriggerExit(Collider& other) override;

  // [SECTION] steps, public so tests can drive one without a frame
  // Reads the keyboard and mouse into the animator (skipped while AI).
  void readInput();
  // Look, balance, bones, physics hold, ground, slide, renderers, scale.
  void pose();
  // Plays a sound cue of the fixed-step series (its frame rule inside).
  void PlaySound(std::string_view name, int frame);

  template <class C>
  static void addFields(FieldBuilder<C>& b) {
    b.template add<float>("spineYaw", &Creature::spineYaw)
        .template add<float>("spinePitch", &Creature::spinePitch)
        .template add<float>("spineRoll", &Creature::spineRoll)
        .template add<float>("balance", &Creature::balance)
        .template add<float>("ang", &Creature::ang)
        .template add<float>("velZ", &Creature::velZ)
        .template add<float>("velY", &Creature::velY)
        .template add<float>("flyRoll", &Creature::flyRoll)
        .template add<float>("flyPitch", &Creature::flyPitch)
        .template add<bool>("onwater", &Creature::onwater)
        .template add<bool>("isdead", &Creature::isdead)
        .template add<float>("Health", &Creature::Health)
        .template add<float>("scale", &Creature::scale)
        .template add<skinselect>("BodySkin", &Creature::BodySkin)
        .template add<eyesselect>("EyesSkin", &Creature::EyesSkin)
        .template add<lodselect>("LodLevel", &Creature::LodLevel)
        .template add<std::string>("infos", &Creature::infos)
        .template add<bool>("AI", &Creature::AI)
        .template add<float>("currframe", &Creature::currframe)
        .template add<float>("lastframe", &Creature::lastframe)
        .template add<float>("animcount", &Creature::animcount)
        .template add<bool>("soundplayed", &Creature::soundplayed)
        .template add<bool>("reset", &Creature::reset)
        .template add<std::string>("state", &Creature::state)
        .template add<int>("boundBones", &Creature::boundBones)
        .template add<bool>("Onground", &Creature::Onground);
  }

  // A sound that played: what, at which pitch and volume (kept for tests and the viewer).
  struct Played {
    std::string clip;
    float pitch, volume;
  };
  std::vector<Played> played;

 protected:
  // Names of the current and next state with the prefix removed; empty when none.
  struct States {
    std::string_view current, next;
    float currentTime = 0, nextTime = 0;
    bool inTransition = false;
  };
  States states() const;
  float playbackSpeed() const;
  // Moves the body by `local` in its own axes (nothing when moveRoot is off).
  void translateLocal(const Vec3& local);
  void turn(float degrees);
  void play(std::string_view clip, float pitchLo, float pitchHi, float volume, bool keepPitch = false);
  int intParam(std::string_view name) const;
  // The counter value the fixed-step cues last looked at: a cue whose frame the counter stepped
  // over since (coming out of a blend, or a long frame) still sounds.
  float cueSeen_ = 0;
  // Step 2 of posing: the row's bone rows on top of the animated pose (flyers pose their own).
  virtual void poseBones(float p, float y, float r, float b);

  Animator* anim = nullptr;
  AudioSource* source = nullptr;
  LODGroup* lods = nullptr;
  Rigidbody* rg = nullptr;
  std::vector<SkinnedMeshRenderer*> rend;

 private:
  void setUp();
  void bindBones();
  void applySkins();
  void groundAndSlide();
  const species::Row* row_;
  bool setUp_ = false;
  bool lodWarned_ = false;
  std::array<std::vector<Transform*>, 9> bones_;
};

// [SECTION] fixed-step series
class FixedStepCreature : public Creature {
 public:
  using Creature::Creature;
  void update() override;       // the 15-step frame counter
  void fixedUpdate() override;  // input and the motion step
  void motionStep();

  enum class Which : uint8_t { Current, Next, Either };
  struct Member {
    std::string name;
    Which which = Which::Current;
    int8_t cmp = 0;  // +1: normalized time > t, -1: < t
    float t = 0;
  };
  struct Cue {
    std::string state;  // empty: any member
    std::string sound;
    int frame;
    int dead = 0;  // 1: only while isdead is false; 2: clears isdead first
  };
  // How a group changes the speeds: velZ towards target, or a jump's rise, fall or landing.
  enum class Rule : uint8_t { Lerp, JumpUp, Fall, Land };
  struct Group {
    std::vector<Member> members;
    float target = 0, factor = 0.1f;
    float rotate = 0;  // times ang
    int axis = 0;    // 0 forward, -1 / +1 sideways on x
    std::vector<Cue> cues;
    Rule rule = Rule::Lerp;
  };
  // The groups of a row, in evaluation order; the last one is the idle group.
  static std::vector<Group> groupsFor(const species::Row& r);

 private:
  const std::vector<Group>& groups();
  std::shared_ptr<const std::vector<Group>> groups_;
};

// [SECTION] per-frame series
class PerFrameCreature : public Creature {
 public:
  using Creature::Creature;
  void update() override;  // input, motion, counter and cues, once per frame
  void motionStep(float dt);
  void frameCues();
};

}  // namespace stomp
