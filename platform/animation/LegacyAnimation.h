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

/// What a clip does past its end: stop, repeat, go back and forth, or hold the last frame.
enum class WrapMode { Once, Loop, PingPong, ClampForever };

/// A value at a time.
template <class T>
struct Keyframe {
  /// Seconds from the clip's start.
  float time = 0.0f;
  /// The value there.
  T value{};
};

/// The keys of one object of a clip.
struct LegacyTrack {
  std::string path;  ///< child path from the clip player's object; empty for the object itself
  /// Position keys.
  std::vector<Keyframe<Vec3>> position;
  /// Rotation keys.
  std::vector<Keyframe<Quat>> rotation;
  /// Scale keys.
  std::vector<Keyframe<Vec3>> scale;
};

/// The keys of one named float property.
struct FloatCurve {
  /// The property's name, as bindValue knows it.
  std::string property;
  /// Its keys.
  std::vector<Keyframe<float>> keys;
};

/// A keyframed clip: transform tracks and float curves.
struct LegacyClip {
  /// The name it is played by.
  std::string name;
  /// What it does past its end.
  WrapMode wrap = WrapMode::Once;
  float length = 0.0f;  ///< 0: the last key's time
  /// Its transform tracks.
  std::vector<LegacyTrack> tracks;
  /// Its float curves.
  std::vector<FloatCurve> curves;

  /// Keys must be added in time order per channel.
  LegacyClip& position(std::string_view path, float t, const Vec3& v);
  /// Adds a rotation key.
  LegacyClip& rotation(std::string_view path, float t, const Quat& q);
  /// Adds a rotation key given as Euler degrees.
  LegacyClip& eulerAngles(std::string_view path, float t, const Vec3& degrees);
  /// Adds a scale key.
  LegacyClip& scale(std::string_view path, float t, const Vec3& v);
  /// Adds a key to a float curve.
  LegacyClip& curve(std::string_view property, float t, float v);
  /// The clip's length: `length`, or its last key's time.
  float duration() const;

 private:
  LegacyTrack& track(std::string_view path);
};

/// Plays keyframed clips on its object and children, one at a time.
class LegacyAnimation : public Component {
  STOMP_COMPONENT(LegacyAnimation)
 public:
  /// "play" (by clip name) and "stop".
  static void registerOperations(OperationBuilder<LegacyAnimation>& ops);

  /// Adds a clip, replacing one of the same name.
  void addClip(LegacyClip clip);
  /// The clip of that name; null when there is none.
  const LegacyClip* clip(std::string_view name) const;
  /// Clips it holds.
  int clipCount() const { return static_cast<int>(clips_.size()); }

  /// Starts the named clip from its beginning; false (and a logged error) when unknown.
  bool play(std::string_view name);
  /// Stops the playing clip where it is.
  void stop();
  /// Some clip is playing.
  bool isPlaying() const { return playing_ >= 0; }
  /// The named clip is playing.
  bool isPlaying(std::string_view name) const;
  /// Seconds into the playing clip.
  float time() const { return time_; }
  /// Playback speed factor.
  float speed = 1.0f;

  /// Clip to start when the scene starts, if playAutomatically.
  std::string defaultClip;
  /// Plays defaultClip when the scene starts.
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
