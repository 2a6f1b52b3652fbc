/*
 * Plays an AnimatorController's state machine on a rig: parameter setters write values, step moves
 * each layer through states and blends, and applyPose writes the resulting bones. The controller
 * holds the definitions, while this object keeps its own parameter values and one LayerState per
 * layer, rebuilt by reset whenever the controller changes. awake registers with the runtime's
 * AnimationSystem, which calls step and then applyPose each frame. All layers run their
 * transitions, but only layer 0 poses the rig and produces root motion. State times are counted in
 * state lengths, so 1 is one full play.
 */
#include "platform/animation/Animator.h"

#include <cmath>

#include "platform/animation/AnimationSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace stomp {

namespace {

const char* typeWord(ParameterType t) {
  switch (t) {
    case ParameterType::Int: return "integer";
    case ParameterType::Float: return "float";
    case ParameterType::Bool: return "bool";
    case ParameterType::Trigger: return "trigger";
  }
  return "?";
}

}  // namespace

Animator::Animator(std::shared_ptr<AnimatorController> controller) { setController(std::move(controller)); }

// The controller is finished before reset reads its parameters and layers. Changing it discards
// parameter values, running states and blends.
void Animator::setController(std::shared_ptr<AnimatorController> controller) {
  if (controller && !controller->finished()) controller->finish();
  controller_ = std::move(controller);
  reset();
}

// values_ keeps the order of the controller's parameters, which lets conditions index it directly.
// Without a controller both lists stay empty, so layerCount is 0 and the layer queries return
// defaults.
void Animator::reset() {
  values_.clear();
  layers_.clear();
  deltaPosition_ = Vec3(0.0f);
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->parameters()) values_.push_back(p.defaultValue);
  layers_.resize(static_cast<size_t>(controller_->layerCount()));
  for (int i = 0; i < controller_->layerCount(); ++i) layers_[static_cast<size_t>(i)].current = controller_->layer(i).defaultState;
}

// The poses are sized from the rig, so they must be reset after the bind.
int Animator::setBodyPlan(const BodyPlan& plan) {
  const int n = rig_.bind(transform(), plan);
  pose_.reset(rig_.size());
  blendPose_.reset(rig_.size());
  return n;
}

void Animator::awake() {
  if (auto* sys = runtime().system<AnimationSystem>()) {
    sys->add(this);
    registered_ = true;
  } else {
    Log::warning("animator on '" + gameObject().name() + "': the runtime has no AnimationSystem, so it will not play");
  }
}

// Only an animator that found a system in awake has anything to undo, and the system keeps a raw
// pointer until remove is called.
void Animator::onDestroy() {
  if (!registered_) return;
  if (auto* sys = runtime().system<AnimationSystem>()) sys->remove(this);
  registered_ = false;
}

// [SECTION] parameters

void Animator::report(std::string_view key, const std::string& message) const {
  // Logs once per key for this animator's lifetime, so a bad call made every frame does not flood
  // the log. Callers add suffixes such as "#type" to keep different problems with one name apart.
  if (reported_.emplace(key).second) Log::error("animator on '" + gameObject().name() + "': " + message);
}

// Shared gate of the setters and getters: it returns null after reporting a missing controller, an
// unknown name or a wrong type. Setters then do nothing and getters return zero or false.
const AnimatorParameter* Animator::parameter(std::string_view name, ParameterType want, const char* op) const {
  if (!controller_) {
    report("nocontroller", "has no controller; " + std::string(op) + "(\"" + std::string(name) + "\") ignored");
    return nullptr;
  }
  const int i = controller_->findParameter(name);
  if (i < 0) {
    report(name, "no parameter '" + std::string(name) + "' in its controller; " + op + " ignored");
    return nullptr;
  }
  const AnimatorParameter& p = controller_->parameters()[static_cast<size_t>(i)];
  if (p.type != want) {
    report(std::string(name) + "#type", "parameter '" + p.name + "' is of type " + typeWord(p.type) + ", not " +
                                            typeWord(want) + "; " + op + " ignored");
    return nullptr;
  }
  return &p;
}

void Animator::setInteger(std::string_view name, int value) {
  // All parameter types share one float array, so integers are exact only up to 16,777,216 in
  // magnitude.
  if (auto* p = parameter(name, ParameterType::Int, "setInteger")) values_[slot(p)] = static_cast<float>(value);
}
void Animator::setFloat(std::string_view name, float value) {
  if (auto* p = parameter(name, ParameterType::Float, "setFloat")) values_[slot(p)] = value;
}
void Animator::setBool(std::string_view name, bool value) {
  if (auto* p = parameter(name, ParameterType::Bool, "setBool")) values_[slot(p)] = value ? 1.0f : 0.0f;
}
void Animator::setTrigger(std::string_view name) {
  // Stays set until a transition that tests it begins or resetTrigger clears it, so a trigger set
  // early waits for its transition.
  if (auto* p = parameter(name, ParameterType::Trigger, "setTrigger")) values_[slot(p)] = 1.0f;
}
void Animator::resetTrigger(std::string_view name) {
  if (auto* p = parameter(name, ParameterType::Trigger, "resetTrigger")) values_[slot(p)] = 0.0f;
}
int Animator::getInteger(std::string_view name) const {
  auto* p = parameter(name, ParameterType::Int, "getInteger");
  return p ? static_cast<int>(std::lround(values_[slot(p)])) : 0;
}
float Animator::getFloat(std::string_view name) const {
  auto* p = parameter(name, ParameterType::Float, "getFloat");
  return p ? values_[slot(p)] : 0.0f;
}
bool Animator::getBool(std::string_view name) const {
  auto* p = parameter(name, ParameterType::Bool, "getBool");
  return p ? values_[slot(p)] != 0.0f : false;
}

bool Animator::hasParameter(std::string_view name) const {
  return controller_ && controller_->findParameter(name) >= 0;
}

// [SECTION] queries

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

static AnimatorStateInfo infoOf(const AnimatorState& s, float t) {
  AnimatorStateInfo i;
  i.name = s.name;
  i.nameHash = s.nameHash;
  i.tag = s.tag;
  i.tagHash = s.tagHash;
  i.normalizedTime = t;
  i.length = s.length;
  i.speed = s.speed;
  i.loop = s.loop;
  return i;
}

AnimatorStateInfo Animator::currentStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const LayerState& ls = layers_[static_cast<size_t>(layer)];
  const AnimatorLayer& def = controller_->layer(layer);
  if (def.states.empty()) return {};
  return infoOf(def.state(ls.current), ls.time);
}

// Outside a blend, next is not a usable state index, so a default info is returned.
AnimatorStateInfo Animator::nextStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const LayerState& ls = layers_[static_cast<size_t>(layer)];
  if (!ls.blending) return {};
  return infoOf(controller_->layer(layer).state(ls.next), ls.nextTime);
}

bool Animator::isInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].blending;
}

AnimatorTransitionInfo Animator::transitionInfo(int layer) const {
  AnimatorTransitionInfo info;
  if (!isInTransition(layer)) return info;
  const LayerState& ls = layers_[static_cast<size_t>(layer)];
  info.active = true;
  info.duration = ls.duration;
  // Stops at 1 and avoids dividing by zero.
  info.normalizedTime = ls.duration > 0.0f ? std::min(ls.elapsed / ls.duration, 1.0f) : 1.0f;
  return info;
}

// [SECTION] direct control

void Animator::play(std::string_view state, int layer, float normalizedTime) {
  if (layer < 0 || layer >= layerCount()) {
    report("play#layer", "play(\"" + std::string(state) + "\") on a layer it does not have");
    return;
  }
  const int s = controller_->layer(layer).findState(state);
  if (s < 0) {
    report(std::string("play#") + std::string(state), "no state '" + std::string(state) + "'; play ignored");
    return;
  }
  LayerState& ls = layers_[static_cast<size_t>(layer)];
  // Replacing the whole record also cancels any blend in progress.
  ls = LayerState{};
  ls.current = s;
  ls.time = normalizedTime;
}

// The duration runs on animator time, which speed_ scales: a fade of 0.3 seconds at speed 2 takes
// 0.15 real seconds.
void Animator::crossFade(std::string_view state, float seconds, int layer, float normalizedTime) {
  if (layer < 0 || layer >= layerCount()) {
    report("fade#layer", "crossFade(\"" + std::string(state) + "\") on a layer it does not have");
    return;
  }
  const int s = controller_->layer(layer).findState(state);
  if (s < 0) {
    report(std::string("fade#") + std::string(state), "no state '" + std::string(state) + "'; crossFade ignored");
    return;
  }
  LayerState& ls = layers_[static_cast<size_t>(layer)];
  // Only two states can blend at once, so the one being entered becomes the source and the older
  // one is dropped.
  if (ls.blending) {
    ls.current = ls.next;
    ls.time = ls.nextTime;
  }
  // An instant switch, as in play; a blend of zero length would divide by its duration later.
  if (seconds <= 0.0f) {
    ls = LayerState{};
    ls.current = s;
    ls.time = normalizedTime;
    return;
  }
  ls.blending = true;
  ls.next = s;
  ls.nextTime = normalizedTime;
  ls.elapsed = 0.0f;
  ls.duration = seconds;
}

// [SECTION] stepping

bool Animator::conditionsHold(const AnimatorTransition& t) const {
  // All conditions must hold; a transition with none passes, leaving its exit time as the only
  // gate.
  for (const TransitionCondition& c : t.conditions)
    if (!c.holds(values_[static_cast<size_t>(c.parameter)])) return false;
  return true;
}

namespace {

// Exit time on a loop below 1 is met in the tail of every cycle (or when a long frame
// steps over it); otherwise once the state has played that far.
bool exitReached(const AnimatorTransition& t, bool loop, float before, float after) {
  if (!t.hasExitTime) return true;
  const float e = t.exitTime;
  if (loop && e < 1.0f) {
    const float frac = after - std::floor(after);
    // With an exit time of 0.9, going from 0.85 to 0.95 passes on the fraction. A long frame from
    // 0.8 to 1.1 has fraction 0.1, but floor(0.2) = 0 exceeds floor(-0.1) = -1, so the crossing
    // still counts.
    return frac >= e || std::floor(after - e) > std::floor(before - e);
  }
  return after >= e;
}

}  // namespace

// Returns an index into the layer's transitions, or -1. Any-state transitions are tried before the
// state's own, and within each list the first match wins, so order is priority. curAfter is the
// time the current state would reach this step, so an exit time is noticed in the step that
// crosses it.
int Animator::pickTransition(const AnimatorLayer& def, const LayerState& ls, float curAfter) const {
  const AnimatorState& cur = def.state(ls.current);
  // During a blend the state being entered is the one any-state transitions leave from.
  const int occupied = ls.blending ? ls.next : ls.current;
  for (int idx : def.anyStateTransitions) {
    const AnimatorTransition& t = def.transitions[static_cast<size_t>(idx)];
    // Without this, a condition that stays true would restart the same state every step.
    if (t.to == occupied && !t.canTransitionToSelf) continue;
    // During a blend the exit time is measured on the state being entered, by its time before this
    // step.
    const bool exitOk = ls.blending ? !t.hasExitTime || ls.nextTime >= t.exitTime
                                    : exitReached(t, cur.loop, ls.time, curAfter);
    if (exitOk && conditionsHold(t)) return idx;
  }
  // A running blend can be interrupted only by an any-state transition.
  if (ls.blending) return -1;
  for (int idx : cur.transitions) {
    const AnimatorTransition& t = def.transitions[static_cast<size_t>(idx)];
    if (exitReached(t, cur.loop, ls.time, curAfter) && conditionsHold(t)) return idx;
  }
  return -1;
}

void Animator::begin(const AnimatorLayer& def, LayerState& ls, int index) {
  const AnimatorTransition& t = def.transitions[static_cast<size_t>(index)];
  if (ls.blending) {
    // Interrupted: the state being entered becomes the one we leave.
    ls.current = ls.next;
    ls.time = ls.nextTime;
  }
  // Only the transition taken uses up its triggers. The values are shared by all layers and these
  // step in order, so a trigger used by layer 0 is already clear when layer 1 looks.
  for (const TransitionCondition& c : t.conditions)
    if (controller_->parameters()[static_cast<size_t>(c.parameter)].type == ParameterType::Trigger)
      values_[static_cast<size_t>(c.parameter)] = 0.0f;
  // A relative duration is a share of the length of the state being left: 0.25 of a 2-second state
  // blends for 0.5 seconds.
  const float duration = t.fixedDuration ? t.duration : t.duration * def.state(ls.current).length;
  // Cuts straight to the target; stepLayer then advances it from its offset within the same step.
  if (duration <= 0.0f) {
    ls.blending = false;
    ls.current = t.to;
    ls.time = t.offset;
    ls.next = -1;
    return;
  }
  ls.blending = true;
  ls.next = t.to;
  ls.nextTime = t.offset;
  ls.elapsed = 0.0f;
  ls.duration = duration;
}

// Chooses a transition first, then advances whichever states are active afterwards, so a new blend
// already moves in the step that starts it. Dividing by length turns seconds into state lengths:
// 0.1 s at speed 1 in a 2-second state adds 0.05.
void Animator::stepLayer(int index, float d) {
  const AnimatorLayer& def = controller_->layer(index);
  if (def.states.empty()) return;
  LayerState& ls = layers_[static_cast<size_t>(index)];

  const AnimatorState* cur = &def.state(ls.current);
  const float curAfter = ls.time + d * cur->speed / cur->length;
  const int t = pickTransition(def, ls, curAfter);
  if (t >= 0) begin(def, ls, t);

  // Fetched again because begin may have changed the current state.
  cur = &def.state(ls.current);
  const float step = d * cur->speed;
  ls.time += step / cur->length;
  float weight = 1.0f;
  if (ls.blending) {
    const AnimatorState& nx = def.state(ls.next);
    ls.nextTime += d * nx.speed / nx.length;
    ls.elapsed += d;
    // The share of the state being left: a quarter of the way through, it gives 0.75 of the root
    // motion and the entered state 0.25.
    weight = 1.0f - std::min(ls.elapsed / ls.duration, 1.0f);
    if (index == 0) deltaPosition_.z += nx.rootSpeed * d * nx.speed * (1.0f - weight);
    // A hair of slack, so a blend of n frames ends on the n-th despite float sums.
    if (ls.elapsed >= ls.duration - 1e-5f) {
      ls.current = ls.next;
      ls.time = ls.nextTime;
      ls.next = -1;
      ls.blending = false;
    }
  }
  // cur still points at the state being left even if the blend has just ended, which matches the
  // weight worked out for it above.
  if (index == 0) deltaPosition_.z += cur->rootSpeed * step * weight;
}

// deltaPosition_ covers this step alone and is worked out even when applyRootMotion is off, so
// other code can move the object by it.
void Animator::step(float dt) {
  deltaPosition_ = Vec3(0.0f);
  if (!controller_) return;
  const float d = dt * speed_;
  for (int i = 0; i < layerCount(); ++i) stepLayer(i, d);
  // Root motion is gathered along the model's forward axis.
  if (deltaPosition_.z != 0.0f) deltaPosition_ = transform().rotation() * deltaPosition_;
  if (applyRootMotion && deltaPosition_ != Vec3(0.0f)) transform().setPosition(transform().position() + deltaPosition_);
}

void Animator::sample(const AnimatorState& s, float t, Pose& out) const {
  out.reset(rig_.size());
  if (!s.clip) return;
  // A loop wraps, so 2.3 samples at 0.3 and -0.25 at 0.75; other states hold their first or last
  // pose outside 0 to 1.
  const float phase = s.loop ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);
  s.clip(rig_, phase, out);
}

// Reads the layer times without advancing them, so it belongs after step.
void Animator::applyPose() {
  if (rig_.empty() || !controller_ || layers_.empty()) return;
  const AnimatorLayer& def = controller_->layer(0);
  if (def.states.empty()) {
    rig_.applyRest();
    return;
  }
  const LayerState& ls = layers_[0];
  sample(def.state(ls.current), ls.time, pose_);
  if (ls.blending) {
    sample(def.state(ls.next), ls.nextTime, blendPose_);
    // The same fraction that step uses for root motion, which keeps the feet and the movement in
    // proportion.
    pose_.blendTowards(blendPose_, std::min(ls.elapsed / ls.duration, 1.0f));
  }
  rig_.apply(pose_);
}

}  // namespace stomp
