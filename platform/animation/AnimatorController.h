#pragma once
// An animation state machine definition, built in code and shared by every Animator that
// plays it. A controller has parameters (int, float, bool, trigger) and layers; a layer has
// states (full names like "Carn|Walk", a tag, clip length, loop flag, speed, a pose
// generator) and transitions (from one state or from any state, conditions on parameters,
// optional exit time, blend duration).
//
// Build one with the fluent helpers, then call finish() once; finish() checks the
// definition, logs what is wrong, and drops the broken parts so a bad asset never
// crashes the frame:
//
//   auto c = std::make_shared<AnimatorController>();
//   c->addInt("State");
//   auto& l = c->layer(0);
//   int idle = l.addState("Carn|Stand1A", 2.0f, true, clips::idle());
//   int walk = l.addState("Carn|Walk", 1.0f, true, clips::walk());
//   l.addTransition(idle, walk).when("State", Cond::Equals, 1).blend(0.25f);
//   l.addTransition(walk, idle).when("State", Cond::Equals, 0).exitAt(0.9f).blend(0.25f);
//   c->finish();
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace stomp {

class BodyRig;
struct Pose;

/// Stable 32-bit hash of a state, tag or parameter name (FNV-1a).
uint32_t animatorHash(std::string_view name);

/// Writes one state's pose, as offsets from the rest pose, for a cycle phase in [0, 1]
/// (looping states wrap, others clamp at 1).
using ClipGenerator = std::function<void(const BodyRig& rig, float phase, Pose& out)>;

enum class ParameterType { Int, Float, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  uint32_t hash = 0;
  ParameterType type = ParameterType::Float;
  float defaultValue = 0.0f;  ///< ints and bools are stored as floats (exact for the ranges we use)
};

enum class Cond { Greater, Less, Equals, NotEqual, If, IfNot };

struct TransitionCondition {
  int parameter = -1;  ///< index into the controller's parameters, resolved by finish()
  std::string parameterName;
  Cond mode = Cond::If;
  float threshold = 0.0f;
  /// Whether a parameter holding `value` meets this condition.
  bool holds(float value) const {
    switch (mode) {
      case Cond::Greater: return value > threshold;
      case Cond::Less: return value < threshold;
      case Cond::Equals: return value == threshold;
      case Cond::NotEqual: return value != threshold;
      case Cond::If: return value != 0.0f;
      case Cond::IfNot: return value == 0.0f;
    }
    return false;
  }
};

struct AnimatorTransition {
  int from = -1;  ///< -1: any state
  int to = -1;
  std::vector<TransitionCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;        ///< normalized time of the source state
  float duration = 0.25f;       ///< blend length
  bool fixedDuration = true;    ///< duration in seconds, else a fraction of the source's length
  float offset = 0.0f;          ///< normalized time the target starts at
  bool canTransitionToSelf = false;  ///< any-state transitions only

  AnimatorTransition& when(std::string_view parameter, Cond mode, float threshold = 0.0f);
  AnimatorTransition& exitAt(float normalizedTime);
  AnimatorTransition& blend(float seconds);
  AnimatorTransition& blendFraction(float ofSourceLength);
  AnimatorTransition& startAt(float normalizedTime);
  AnimatorTransition& toSelf(bool allowed = true);
};

struct AnimatorState {
  std::string name;  // full name, e.g. "Carn|Walk"
  uint32_t nameHash = 0;
  std::string tag;
  uint32_t tagHash = 0;
  float length = 1.0f;  ///< seconds of one cycle at speed 1
  bool loop = true;
  float speed = 1.0f;
  ClipGenerator clip;    ///< may be empty: the state then holds the rest pose
  float rootSpeed = 0.0f;  ///< forward root motion in units per second of clip time
  std::vector<int> transitions;  ///< indices into the layer's transitions, in definition order
};

struct AnimatorLayer {
  std::string name = "Base Layer";
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::vector<int> anyStateTransitions;
  int defaultState = 0;

  /// Returns the new state's index. The first state added is the default.
  int addState(std::string name, float length = 1.0f, bool loop = true, ClipGenerator clip = {},
               std::string tag = {}, float speed = 1.0f);
  AnimatorState& state(int index) { return states[static_cast<size_t>(index)]; }
  const AnimatorState& state(int index) const { return states[static_cast<size_t>(index)]; }
  /// -1 when there is no state of that name.
  int findState(std::string_view name) const;
  int findState(uint32_t nameHash) const;
  /// The returned reference stays valid until the next addTransition.
  AnimatorTransition& addTransition(int from, int to);
  AnimatorTransition& addAnyStateTransition(int to);

 private:
  friend class AnimatorController;
  std::unordered_map<uint32_t, int> byHash_;
};

class AnimatorController {
 public:
  AnimatorController();

  int addInt(std::string name, int value = 0);
  int addFloat(std::string name, float value = 0.0f);
  int addBool(std::string name, bool value = false);
  int addTrigger(std::string name);
  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  /// -1 when missing.
  int findParameter(std::string_view name) const;

  AnimatorLayer& layer(int index);
  const AnimatorLayer& layer(int index) const { return layers_[static_cast<size_t>(index)]; }
  int layerCount() const { return static_cast<int>(layers_.size()); }
  AnimatorLayer& addLayer(std::string name);

  /// Resolves condition parameters and checks the definition. Problems are logged and the
  /// offending transitions dropped. Returns true when nothing had to be dropped.
  bool finish();
  bool finished() const { return finished_; }

 private:
  int addParameter(std::string name, ParameterType type, float value);
  std::vector<AnimatorParameter> parameters_;
  std::unordered_map<uint32_t, int> paramByHash_;
  std::vector<AnimatorLayer> layers_;
  bool finished_ = false;
};

}  // namespace stomp
