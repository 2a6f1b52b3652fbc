/*
 * Holds the shared description that animators play: parameters, and layers of states and
 * transitions, linked by index and looked up through maps keyed by name hash. Build everything
 * first, then call finish(), which resolves condition names to parameter indices, repairs bad
 * lengths and unlinks transitions that cannot work. The building calls do not clear finished_, so
 * a condition added afterwards keeps an unresolved parameter.
 */
#include "platform/animation/AnimatorController.h"

#include <cassert>

#include "platform/core/Log.h"

namespace stomp {

// 32-bit FNV-1a; the multiplication wraps by design. The cast to uint8_t keeps bytes above 127
// from being sign-extended where char is signed, so hashes agree across platforms.
uint32_t animatorHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

// [SECTION] transitions

AnimatorTransition& AnimatorTransition::when(std::string_view parameter, Cond mode, float threshold) {
  // Only the name is kept here; finish() looks up the index, so the parameter may be added later.
  // Repeated calls add conditions that must all hold.
  TransitionCondition c;
  c.parameterName = std::string(parameter);
  c.mode = mode;
  c.threshold = threshold;
  conditions.push_back(std::move(c));
  return *this;
}

AnimatorTransition& AnimatorTransition::exitAt(float normalizedTime) {
  hasExitTime = true;
  exitTime = normalizedTime;
  return *this;
}

// Shares the duration field with blendFraction(), so the last of the two calls decides both value
// and unit.
AnimatorTransition& AnimatorTransition::blend(float seconds) {
  duration = seconds;
  fixedDuration = true;
  return *this;
}

AnimatorTransition& AnimatorTransition::blendFraction(float ofSourceLength) {
  duration = ofSourceLength;
  fixedDuration = false;
  return *this;
}

AnimatorTransition& AnimatorTransition::startAt(float normalizedTime) {
  offset = normalizedTime;
  return *this;
}

AnimatorTransition& AnimatorTransition::toSelf(bool allowed) {
  canTransitionToSelf = allowed;
  return *this;
}

// [SECTION] layers

int AnimatorLayer::addState(std::string name, float length, bool loop, ClipGenerator clip, std::string tag,
                            float speed) {
  AnimatorState s;
  // Hashed before the move below empties the string.
  s.nameHash = animatorHash(name);
  s.name = std::move(name);
  s.tagHash = tag.empty() ? 0u : animatorHash(tag);
  s.tag = std::move(tag);
  s.length = length;
  s.loop = loop;
  s.speed = speed;
  s.clip = std::move(clip);
  const int index = static_cast<int>(states.size());
  // emplace() leaves an existing entry alone. The second state is still stored and its index
  // returned, so it can be reached by index but not by lookup.
  if (!byHash_.emplace(s.nameHash, index).second)
    Log::error("animator layer '" + this->name + "': state '" + s.name +
               "' is defined twice (or its name hash collides); lookups find the first");
  states.push_back(std::move(s));
  return index;
}

int AnimatorLayer::findState(std::string_view n) const {
  auto it = byHash_.find(animatorHash(n));
  // The name is compared as well, so an unknown name whose hash collides with a known one is not
  // found.
  if (it == byHash_.end() || states[static_cast<size_t>(it->second)].name != n) return -1;
  return it->second;
}

int AnimatorLayer::findState(uint32_t nameHash) const {
  auto it = byHash_.find(nameHash);
  return it == byHash_.end() ? -1 : it->second;
}

// The source state must already exist, as it lists its outgoing transitions. The target is checked
// only in finish(), so it may be an index that is filled later.
AnimatorTransition& AnimatorLayer::addTransition(int from, int to) {
  assert(from >= 0 && from < static_cast<int>(states.size()) && "transition from an unknown state");
  AnimatorTransition t;
  t.from = from;
  t.to = to;
  transitions.push_back(std::move(t));
  states[static_cast<size_t>(from)].transitions.push_back(static_cast<int>(transitions.size()) - 1);
  return transitions.back();
}

AnimatorTransition& AnimatorLayer::addAnyStateTransition(int to) {
  AnimatorTransition t;
  t.from = -1;
  t.to = to;
  transitions.push_back(std::move(t));
  anyStateTransitions.push_back(static_cast<int>(transitions.size()) - 1);
  return transitions.back();
}

// [SECTION] controller

AnimatorController::AnimatorController() { layers_.emplace_back(); }

// On a duplicate the type and value passed in are ignored and the first index is returned, so
// earlier indices stay valid.
int AnimatorController::addParameter(std::string name, ParameterType type, float value) {
  const uint32_t h = animatorHash(name);
  if (auto it = paramByHash_.find(h); it != paramByHash_.end()) {
    Log::error("animator parameter '" + name + "' is defined twice; keeping the first definition");
    return it->second;
  }
  AnimatorParameter p;
  p.name = std::move(name);
  p.hash = h;
  p.type = type;
  p.defaultValue = value;
  parameters_.push_back(std::move(p));
  const int index = static_cast<int>(parameters_.size()) - 1;
  paramByHash_.emplace(h, index);
  return index;
}

int AnimatorController::addInt(std::string name, int value) {
  return addParameter(std::move(name), ParameterType::Int, static_cast<float>(value));
}
int AnimatorController::addFloat(std::string name, float value) {
  return addParameter(std::move(name), ParameterType::Float, value);
}
int AnimatorController::addBool(std::string name, bool value) {
  return addParameter(std::move(name), ParameterType::Bool, value ? 1.0f : 0.0f);
}
int AnimatorController::addTrigger(std::string name) {
  return addParameter(std::move(name), ParameterType::Trigger, 0.0f);
}

int AnimatorController::findParameter(std::string_view name) const {
  auto it = paramByHash_.find(animatorHash(name));
  if (it == paramByHash_.end() || parameters_[static_cast<size_t>(it->second)].name != name) return -1;
  return it->second;
}

AnimatorLayer& AnimatorController::layer(int index) {
  assert(index >= 0 && index < static_cast<int>(layers_.size()) && "no such animator layer");
  return layers_[static_cast<size_t>(index)];
}

AnimatorLayer& AnimatorController::addLayer(std::string name) {
  layers_.emplace_back();
  layers_.back().name = std::move(name);
  return layers_.back();
}

// Returns false if a length was replaced or a transition dropped. Correcting a default state or a
// negative duration does not count.
bool AnimatorController::finish() {
  bool clean = true;
  for (AnimatorLayer& l : layers_) {
    const int n = static_cast<int>(l.states.size());
    for (AnimatorState& s : l.states) {
      // Written as a negation so that NaN is caught along with zero and negative lengths; stepping
      // divides by this value.
      if (!(s.length > 0.0f)) {
        Log::error("animator state '" + s.name + "' has length " + std::to_string(s.length) +
                   "; using 1 s (give every state a positive clip length)");
        s.length = 1.0f;
        clean = false;
      }
    }
    // A layer without states gets 0 as well, so users must check for empty states before indexing.
    if (l.defaultState < 0 || l.defaultState >= n) l.defaultState = 0;

    std::vector<bool> keep(l.transitions.size(), true);
    for (size_t i = 0; i < l.transitions.size(); ++i) {
      AnimatorTransition& t = l.transitions[i];
      const std::string from = t.from < 0 ? std::string("any state") : l.states[static_cast<size_t>(t.from)].name;
      if (t.to < 0 || t.to >= n) {
        Log::error("animator transition from '" + from + "' leads to no state; dropped");
        keep[i] = false;
        continue;
      }
      if (!t.hasExitTime && t.conditions.empty()) {
        Log::error("animator transition '" + from + "' -> '" + l.states[static_cast<size_t>(t.to)].name +
                   "' has neither conditions nor an exit time and would fire every frame; dropped");
        keep[i] = false;
        continue;
      }
      for (TransitionCondition& c : t.conditions) {
        c.parameter = findParameter(c.parameterName);
        if (c.parameter < 0) {
          Log::error("animator transition '" + from + "' -> '" + l.states[static_cast<size_t>(t.to)].name +
                     "' tests the unknown parameter '" + c.parameterName + "'; dropped");
          keep[i] = false;
          break;
        }
      }
      // A negative duration becomes a cut, the same as 0.
      if (t.duration < 0.0f) t.duration = 0.0f;
    }
    // Dropping a transition clears it from the lists; indices stay stable.
    auto prune = [&](std::vector<int>& list) {
      std::erase_if(list, [&](int idx) { return !keep[static_cast<size_t>(idx)]; });
    };
    for (AnimatorState& s : l.states) prune(s.transitions);
    prune(l.anyStateTransitions);
    for (bool k : keep) clean = clean && k;
  }
  // Set even when problems were found: the repaired controller can be played, and setController()
  // does not run the checks and log them again for the next animator.
  finished_ = true;
  return clean;
}

}  // namespace stomp
