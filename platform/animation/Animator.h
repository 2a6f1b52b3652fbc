#pragma once
// Plays an AnimatorController on a model. Lives on the model's root object; its bones are
// found below that object by a BodyPlan. The AnimationSystem advances it once per frame,
// poses the bones from rest, then calls onAnimatorMove on the object's components.
//
// Normalized time is raw: 2.25 means the third pass through a looping state, a quarter of
// the way in. Parameters are read and written by name; a name the controller lacks, or a
// type that does not match, is logged once and changes nothing.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/animation/BodyRig.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace stomp {

/// One layer's current or next state, as an animator reports it.
struct AnimatorStateInfo {
  std::string_view name;  ///< full name, e.g. "Carn|Walk"; empty when there is no such state
  /// animatorHash of the name.
  uint32_t nameHash = 0;
  /// The state's tag; empty when it has none.
  std::string_view tag;
  /// animatorHash of the tag.
  uint32_t tagHash = 0;
  /// Cycles played: 0 at the start, 1 at the end of the first, on past 1 while it loops.
  float normalizedTime = 0.0f;
  /// Seconds of one cycle at speed 1.
  float length = 0.0f;
  /// The state's own speed factor.
  float speed = 1.0f;
  /// The state repeats.
  bool loop = false;

  /// Names a state.
  bool valid() const { return !name.empty(); }
  /// Is the state of this full name.
  bool isName(std::string_view n) const { return !name.empty() && name == n; }
  /// Is the state whose name has this hash.
  bool isName(uint32_t hash) const { return !name.empty() && nameHash == hash; }
  /// Is tagged `t`.
  bool isTag(std::string_view t) const { return !tag.empty() && tag == t; }
};

/// One layer's blend between two states.
struct AnimatorTransitionInfo {
  /// A blend is under way.
  bool active = false;
  float normalizedTime = 0.0f;  ///< 0 at the start of the blend, 1 at its end
  float duration = 0.0f;        ///< seconds
};

/// Plays an AnimatorController's state machines on the bones of its object's rig.
class Animator : public Component {
  STOMP_COMPONENT(Animator)
 public:
  Animator() = default;
  /// An animator playing `controller`.
  explicit Animator(std::shared_ptr<AnimatorController> controller);

  /// Shared by all animators that play it; finish() is called here if it was not yet.
  void setController(std::shared_ptr<AnimatorController> controller);
  /// The controller it plays.
  const AnimatorController* controller() const { return controller_.get(); }
  /// Binds bones below this object, recording their current local pose as rest.
  int setBodyPlan(const BodyPlan& plan);
  /// The bones it poses.
  const BodyRig& rig() const { return rig_; }
  /// The bones it poses.
  BodyRig& rig() { return rig_; }

  // [SECTION] parameters
  /// Sets an int parameter; a logged error when there is none of that name and type.
  void setInteger(std::string_view name, int value);
  /// Sets a float parameter; a logged error when there is none of that name and type.
  void setFloat(std::string_view name, float value);
  /// Sets a bool parameter; a logged error when there is none of that name and type.
  void setBool(std::string_view name, bool value);
  /// Sets a trigger, which stays set until a transition uses it or resetTrigger.
  void setTrigger(std::string_view name);
  /// Clears a trigger.
  void resetTrigger(std::string_view name);
  /// An int parameter's value; 0 when there is none.
  int getInteger(std::string_view name) const;
  /// A float parameter's value; 0 when there is none.
  float getFloat(std::string_view name) const;
  /// A bool parameter's value; false when there is none.
  bool getBool(std::string_view name) const;
  /// The controller has a parameter of that name.
  bool hasParameter(std::string_view name) const;

  // [SECTION] state queries
  /// The state playing (or being blended from) on a layer.
  AnimatorStateInfo currentStateInfo(int layer = 0) const;
  /// The state being blended into; invalid (empty name) outside a transition.
  AnimatorStateInfo nextStateInfo(int layer = 0) const;
  /// A layer is blending between two states.
  bool isInTransition(int layer = 0) const;
  /// A layer's blend; inactive outside one.
  AnimatorTransitionInfo transitionInfo(int layer = 0) const;
  /// Layers of its controller.
  int layerCount() const;

  /// Playback speed of the whole animator (1 = as authored); scales normalized time,
  /// blends and root motion.
  float speed() const { return speed_; }
  /// Sets the playback speed.
  void setSpeed(float s) { speed_ = s; }

  /// Root motion: the states' forward speed, gathered each frame in world space. Applied to
  /// this object only when applyRootMotion is set; onAnimatorMove can read it either way.
  bool applyRootMotion = false;
  /// Root motion of the last step, in world space.
  Vec3 deltaPosition() const { return deltaPosition_; }

  /// Jumps to a state at once (cancels any blend).
  void play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
  /// Blends into a state over `seconds`.
  void crossFade(std::string_view state, float seconds, int layer = 0, float normalizedTime = 0.0f);

  /// Advances the state machines by dt seconds of game time (times the playback speed).
  void step(float dt);
  /// Poses the bones for the current states.
  void applyPose();

  void awake() override;
  void onDestroy() override;

 private:
  struct LayerState {
    int current = 0;
    float time = 0.0f;
    int next = -1;
    float nextTime = 0.0f;
    bool blending = false;
    float elapsed = 0.0f;
    float duration = 0.0f;
  };

  void reset();
  const AnimatorParameter* parameter(std::string_view name, ParameterType want, const char* op) const;
  size_t slot(const AnimatorParameter* p) const { return static_cast<size_t>(p - controller_->parameters().data()); }
  void report(std::string_view key, const std::string& message) const;
  bool conditionsHold(const AnimatorTransition& t) const;
  int pickTransition(const AnimatorLayer& def, const LayerState& ls, float curAfter) const;
  void begin(const AnimatorLayer& def, LayerState& ls, int transition);
  void stepLayer(int index, float d);
  void sample(const AnimatorState& s, float t, Pose& out) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<float> values_;
  std::vector<LayerState> layers_;
  BodyRig rig_;
  Pose pose_, blendPose_;
  float speed_ = 1.0f;
  Vec3 deltaPosition_{0.0f};
  bool registered_ = false;
  mutable std::unordered_set<std::string> reported_;
};

}  // namespace stomp
