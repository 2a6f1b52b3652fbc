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

/// The kind of an animator parameter.
enum class ParameterType { Int, Float, Bool, Trigger };

/// A parameter of an animator controller.
struct AnimatorParameter {
  /// The name conditions and setters use.
  std::string name;
  /// animatorHash of the name.
  uint32_t hash = 0;
  /// Its kind.
  ParameterType type = ParameterType::Float;
  float defaultValue = 0.0f;  ///< ints and bools are stored as floats (exact for the ranges we use)
};

/// How a condition compares its parameter: with the threshold, or true (If) and false (IfNot).
enum class Cond { Greater, Less, Equals, NotEqual, If, IfNot };

/// One condition of a transition on a parameter.
struct TransitionCondition {
  int parameter = -1;  ///< index into the controller's parameters, resolved by finish()
  /// The parameter's name, resolved to `parameter` by finish().
  std::string parameterName;
  /// How the parameter is compared.
  Cond mode = Cond::If;
  /// What Greater, Less, Equals and NotEqual compare with.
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

/// A transition between two states of a layer, taken when its conditions hold.
struct AnimatorTransition {
  int from = -1;  ///< -1: any state
  /// The target state.
  int to = -1;
  /// All must hold.
  std::vector<TransitionCondition> conditions;
  /// Waits for exitTime of the source state as well.
  bool hasExitTime = false;
  float exitTime = 1.0f;        ///< normalized time of the source state
  float duration = 0.25f;       ///< blend length
  bool fixedDuration = true;    ///< duration in seconds, else a fraction of the source's length
  float offset = 0.0f;          ///< normalized time the target starts at
  bool canTransitionToSelf = false;  ///< any-state transitions only

  /// Adds a condition on `parameter`.
  AnimatorTransition& when(std::string_view parameter, Cond mode, float threshold = 0.0f);
  /// Waits for the source state's normalized time.
  AnimatorTransition& exitAt(float normalizedTime);
  /// Blends over `seconds`.
  AnimatorTransition& blend(float seconds);
  /// Blends over this fraction of the source state's length.
  AnimatorTransition& blendFraction(float ofSourceLength);
  /// Starts the target at this normalized time.
  AnimatorTransition& startAt(float normalizedTime);
  /// An any-state transition may restart its own target.
  AnimatorTransition& toSelf(bool allowed = true);
};

/// A state of a layer: a generated clip with its length, speed and loop.
struct AnimatorState {
  std::string name;  ///< full name, e.g. "Carn|Walk"
  /// animatorHash of the name.
  uint32_t nameHash = 0;
  /// A tag shared by states that belong together; empty for none.
  std::string tag;
  /// animatorHash of the tag.
  uint32_t tagHash = 0;
  float length = 1.0f;  ///< seconds of one cycle at speed 1
  /// Repeats after each cycle; otherwise holds the last pose.
  bool loop = true;
  /// Speed factor on top of the animator's.
  float speed = 1.0f;
  ClipGenerator clip;    ///< may be empty: the state then holds the rest pose
  float rootSpeed = 0.0f;  ///< forward root motion in units per second of clip time
  std::vector<int> transitions;  ///< indices into the layer's transitions, in definition order
};

/// A state machine: states, transitions between them and from any state.
struct AnimatorLayer {
  /// Its name.
  std::string name = "Base Layer";
  /// Its states, by index.
  std::vector<AnimatorState> states;
  /// Its transitions, by index.
  std::vector<AnimatorTransition> transitions;
  /// Indices of the transitions taken from any state.
  std::vector<int> anyStateTransitions;
  /// The state it starts in.
  int defaultState = 0;

  /// Returns the new state's index. The first state added is the default.
  int addState(std::string name, float length = 1.0f, bool loop = true, ClipGenerator clip = {},
               std::string tag = {}, float speed = 1.0f);
  /// State `index`.
  AnimatorState& state(int index) { return states[static_cast<size_t>(index)]; }
  /// State `index`.
  const AnimatorState& state(int index) const { return states[static_cast<size_t>(index)]; }
  /// -1 when there is no state of that name.
  int findState(std::string_view name) const;
  /// The state whose name has this hash; -1 when none.
  int findState(uint32_t nameHash) const;
  /// The returned reference stays valid until the next addTransition.
  AnimatorTransition& addTransition(int from, int to);
  /// Adds a transition taken from any state into `to`.
  AnimatorTransition& addAnyStateTransition(int to);

 private:
  friend class AnimatorController;
  std::unordered_map<uint32_t, int> byHash_;
};

/// Parameters and layers shared by every animator that plays them.
class AnimatorController {
 public:
  /// A controller with one layer, "Base Layer".
  AnimatorController();

  /// Adds an int parameter; returns its index.
  int addInt(std::string name, int value = 0);
  /// Adds a float parameter; returns its index.
  int addFloat(std::string name, float value = 0.0f);
  /// Adds a bool parameter; returns its index.
  int addBool(std::string name, bool value = false);
  /// Adds a trigger parameter; returns its index.
  int addTrigger(std::string name);
  /// Every parameter, by index.
  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  /// -1 when missing.
  int findParameter(std::string_view name) const;

  /// Layer `index`.
  AnimatorLayer& layer(int index);
  /// Layer `index`.
  const AnimatorLayer& layer(int index) const { return layers_[static_cast<size_t>(index)]; }
  /// Layers it has.
  int layerCount() const { return static_cast<int>(layers_.size()); }
  /// Adds a layer; the reference lasts until the next addLayer.
  AnimatorLayer& addLayer(std::string name);

  /// Resolves condition parameters and checks the definition. Problems are logged and the
  /// offending transitions dropped. Returns true when nothing had to be dropped.
  bool finish();
  /// finish() has run.
  bool finished() const { return finished_; }

 private:
  int addParameter(std::string name, ParameterType type, float value);
  std::vector<AnimatorParameter> parameters_;
  std::unordered_map<uint32_t, int> paramByHash_;
  std::vector<AnimatorLayer> layers_;
  bool finished_ = false;
};

}  // namespace stomp
