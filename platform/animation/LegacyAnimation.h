#pragma once
// The simple clip player: named clips of keyframes on local position, rotation and scale of
// this object or its children, plus named float curves (a panel's alpha). Used for UI
// panel slides, camera moves and simple character clips. One clip plays at a time; play()
// restarts from the beginning. Advanced by the AnimationSystem on scaled time while the
// component is enabled, so disabling it freezes the clip where it is.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace stomp {

enum class WrapMode { Once, Loop, PingPong, ClampForever };

template <class T>
struct Keyframe {
  float time = 0.0f;
  T value{};
};

struct LegacyTrack {
  std::string path;  ///< child path from the clip player's object; empty for the object itself
  std::vector<Keyframe<Vec3>> position;
  std::vector<Keyframe<Quat>> rotation;
  std::vector<Keyframe<Vec3>> scale;
};

struct FloatCurve {
  std::string property;
  std::vector<Keyframe<float>> keys;
};

struct LegacyClip {
  std::string name;
  WrapMode wrap = WrapMode::Once;
  float length = 0.0f;  ///< 0: the last key's time
  std::vector<LegacyTrack> tracks;
  std::vector<FloatCurve> curves;

  /// Keys must be added in time order per channel.
  LegacyClip& position(std::string_view path, float t, const Vec3& v);
  LegacyClip& rotation(std::string_view path, float t, const Quat& q);
  LegacyClip& eulerAngles(std::string_view path, float t, const Vec3& degrees);
  LegacyClip& scale(std::string_view path, float t, const Vec3& v);
  LegacyClip& curve(std::string_view property, float t, float v);
  float duration() const;

 private:
  LegacyTrack& track(std::string_view path);
};

class LegacyAnimation : public Component {
  STOMP_COMPONENT(LegacyAnimation)
 public:
  static void registerOperations(OperationBuilder<LegacyAnimation>& ops);

  void addClip(LegacyClip clip);
  const LegacyClip* clip(std::string_view name) const;
  int clipCount() const { return static_cast<int>(clips_.size()); }

  /// Starts the named clip from its beginning; false (and a logged error) when unknown.
  bool play(std::string_view name);
  void stop();
  bool isPlaying() const { return playing_ >= 0; }
  bool isPlaying(std::string_view name) const;
  /// Seconds into the playing clip.
  float time() const { return time_; }
  float speed = 1.0f;

  /// Clip to start when the scene starts, if playAutomatically.
  std::string defaultClip;
  bool playAutomatically = false;

  /// Last sampled value of a float curve (0 before any).
  float value(std::string_view property) const;
  /// Called with each new sample of the property.
  void bindValue(std::string property, std::function<void(float)> setter);

  /// Moves the playing clip on by dt seconds (times speed) and applies it.
  void advance(float dt);

  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  struct Binding {
    std::string property;
    float value = 0.0f;
    std::function<void(float)> setter;
  };
  void playNamed(std::string name) { play(name); }
  void sampleAt(const LegacyClip& c, float t);
  Transform* target(const LegacyTrack& track, size_t index);
  Binding& binding(std::string_view property);

  std::vector<LegacyClip> clips_;
  int playing_ = -1;
  float time_ = 0.0f;
  std::vector<ObjectHandle> targets_;
  std::vector<Binding> bindings_;
  bool registered_ = false;
};

}  // namespace stomp
