/*
 * Plays keyframe clips on transforms and on named float values. Clips are built key by key, stored
 * with addClip() and started with play(), which remembers the clip by its index in clips_ and
 * applies its first pose. While a clip plays, advance() adds to time_, maps it into the clip by
 * wrap mode and hands the result to sampleAt(), which writes transforms and curve values. The
 * handles in targets_ run parallel to the playing clip's tracks, while bindings_ outlive a change
 * of clip.
 */
#include "platform/animation/LegacyAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace stomp {

// [SECTION] clips

LegacyTrack& LegacyClip::track(std::string_view path) {
  // The returned reference lasts only until a new path grows the vector, so callers use it at
  // once.
  for (LegacyTrack& t : tracks)
    if (t.path == path) return t;
  tracks.emplace_back();
  tracks.back().path = std::string(path);
  return tracks.back();
}

LegacyClip& LegacyClip::position(std::string_view path, float t, const Vec3& v) {
  track(path).position.push_back({t, v});
  return *this;
}
LegacyClip& LegacyClip::rotation(std::string_view path, float t, const Quat& q) {
  // Normalized on entry because the slerp in sampleAt() expects unit quaternions.
  track(path).rotation.push_back({t, glm::normalize(q)});
  return *this;
}
LegacyClip& LegacyClip::eulerAngles(std::string_view path, float t, const Vec3& degrees) {
  // Stored as a quaternion, so a turn takes the short way round: 0 to 270 degrees on one axis
  // plays as 90 degrees backwards. Larger turns need keys in between.
  return rotation(path, t, eulerToQuat(degrees));
}
LegacyClip& LegacyClip::scale(std::string_view path, float t, const Vec3& v) {
  track(path).scale.push_back({t, v});
  return *this;
}
LegacyClip& LegacyClip::curve(std::string_view property, float t, float v) {
  for (FloatCurve& c : curves)
    if (c.property == property) {
      c.keys.push_back({t, v});
      return *this;
    }
  curves.push_back({std::string(property), {{t, v}}});
  return *this;
}

// An explicit length wins; otherwise the latest last key counts, so a position ending at 0.5 and a
// curve ending at 0.8 give 0.8. A clip without keys lasts 0.
float LegacyClip::duration() const {
  if (length > 0.0f) return length;
  float end = 0.0f;
  for (const LegacyTrack& t : tracks) {
    if (!t.position.empty()) end = std::max(end, t.position.back().time);
    if (!t.rotation.empty()) end = std::max(end, t.rotation.back().time);
    if (!t.scale.empty()) end = std::max(end, t.scale.back().time);
  }
  for (const FloatCurve& c : curves)
    if (!c.keys.empty()) end = std::max(end, c.keys.back().time);
  return end;
}

namespace {

// Index of the key at or before t (keys sorted by time); -1 before the first.
template <class T>
size_t keyBefore(const std::vector<Keyframe<T>>& keys, float t) {
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe<T>& k) { return x < k.time; });
  return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

// Keys must not be empty, which sampleAt() checks first. Times outside the keys hold the nearest
// end value.
template <class T, class Mix>
T sampleKeys(const std::vector<Keyframe<T>>& keys, float t, Mix mix) {
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Both ends are handled above, so i + 1 is in range. Two keys at one time make a hard cut: with
  // keys at 0, 1, 1 and 2, t = 1 picks the second of the pair.
  const size_t i = keyBefore(keys, t);
  const Keyframe<T>& a = keys[i];
  const Keyframe<T>& b = keys[i + 1];
  const float span = b.time - a.time;
  return mix(a.value, b.value, span > 0.0f ? (t - a.time) / span : 1.0f);
}

}  // namespace

// [SECTION] player

void LegacyAnimation::registerOperations(OperationBuilder<LegacyAnimation>& ops) {
  ops.add("play", &LegacyAnimation::playNamed).add("stop", &LegacyAnimation::stop);
}

void LegacyAnimation::addClip(LegacyClip clip) {
  for (LegacyClip& c : clips_)
    if (c.name == clip.name) {
      // Replaced in its slot, so the indices of the other clips, and with them playing_, keep
      // their meaning.
      c = std::move(clip);
      return;
    }
  clips_.push_back(std::move(clip));
}

const LegacyClip* LegacyAnimation::clip(std::string_view name) const {
  for (const LegacyClip& c : clips_)
    if (c.name == name) return &c;
  return nullptr;
}

bool LegacyAnimation::play(std::string_view name) {
  for (size_t i = 0; i < clips_.size(); ++i) {
    if (clips_[i].name != name) continue;
    playing_ = static_cast<int>(i);
    time_ = 0.0f;
    targets_.assign(clips_[i].tracks.size(), ObjectHandle{});
    sampleAt(clips_[i], 0.0f);
    return true;
  }
  Log::error("clip player on '" + gameObject().name() + "': no clip '" + std::string(name) + "'");
  return false;
}

void LegacyAnimation::stop() { playing_ = -1; }

bool LegacyAnimation::isPlaying(std::string_view name) const {
  return playing_ >= 0 && clips_[static_cast<size_t>(playing_)].name == name;
}

LegacyAnimation::Binding& LegacyAnimation::binding(std::string_view property) {
  for (Binding& b : bindings_)
    if (b.property == property) return b;
  // Created on first use from either side, so a setter may be bound before a clip has sampled the
  // property.
  bindings_.push_back({std::string(property), 0.0f, {}});
  return bindings_.back();
}

float LegacyAnimation::value(std::string_view property) const {
  for (const Binding& b : bindings_)
    if (b.property == property) return b.value;
  return 0.0f;
}

void LegacyAnimation::bindValue(std::string property, std::function<void(float)> setter) {
  binding(property).setter = std::move(setter);
}

Transform* LegacyAnimation::target(const LegacyTrack& track, size_t index) {
  // The path search runs only while the handle does not resolve, so a missing child is looked for
  // again at the next sample.
  if (GameObject* o = runtime().resolve(targets_[index])) return &o->transform();
  Transform* t = track.path.empty() ? &transform() : transform().find(track.path);
  if (t) targets_[index] = t->gameObject().handle();
  return t;
}

void LegacyAnimation::sampleAt(const LegacyClip& c, float t) {
  auto lerp3 = [](const Vec3& a, const Vec3& b, float w) { return a + (b - a) * w; };
  auto slerp = [](const Quat& a, const Quat& b, float w) { return glm::slerp(a, b, w); };
  for (size_t i = 0; i < c.tracks.size(); ++i) {
    const LegacyTrack& tr = c.tracks[i];
    Transform* x = target(tr, i);
    if (!x) continue;
    if (!tr.position.empty()) x->setLocalPosition(sampleKeys(tr.position, t, lerp3));
    if (!tr.rotation.empty()) x->setLocalRotation(sampleKeys(tr.rotation, t, slerp));
    if (!tr.scale.empty()) x->setLocalScale(sampleKeys(tr.scale, t, lerp3));
  }
  for (const FloatCurve& fc : c.curves) {
    if (fc.keys.empty()) continue;
    Binding& b = binding(fc.property);
    b.value = sampleKeys(fc.keys, t, [](float a, float bb, float w) { return a + (bb - a) * w; });
    if (b.setter) b.setter(b.value);
  }
}

void LegacyAnimation::advance(float dt) {
  if (playing_ < 0) return;
  const LegacyClip& c = clips_[static_cast<size_t>(playing_)];
  const float len = c.duration();
  time_ += dt * speed;
  float t = time_;
  switch (c.wrap) {
    case WrapMode::Once:
      if (time_ >= len) {
        // The last step usually overshoots, so the end pose is applied exactly: with len 1, a
        // time_ of 1.03 is sampled at 1.
        sampleAt(c, len);
        playing_ = -1;
        return;
      }
      break;
    case WrapMode::Loop:
      // fmod by 0 would give NaN, hence the fixed 0. With len 2, a time_ of 5 samples at 1.
      t = len > 0.0f ? std::fmod(time_, len) : 0.0f;
      break;
    case WrapMode::PingPong:
      if (len > 0.0f) {
        const float m = std::fmod(time_, 2.0f * len);
        // The second half of the 2 * len period runs back: with len 2, a time_ of 3 gives t = 1.
        t = m <= len ? m : 2.0f * len - m;
      }
      break;
    case WrapMode::ClampForever:
      // playing_ stays set, so isPlaying() remains true while the last pose is held.
      t = std::min(time_, len);
      break;
  }
  sampleAt(c, t);
}

void LegacyAnimation::awake() {
  if (auto* sys = runtime().system<AnimationSystem>()) {
    sys->add(this);
    registered_ = true;
  } else {
    Log::warning("clip player on '" + gameObject().name() + "': the runtime has no AnimationSystem, so clips will not advance");
  }
}

void LegacyAnimation::start() {
  if (playAutomatically && !defaultClip.empty()) play(defaultClip);
}

void LegacyAnimation::onDestroy() {
  if (!registered_) return;
  if (auto* sys = runtime().system<AnimationSystem>()) sys->remove(this);
  registered_ = false;
}

}  // namespace stomp
