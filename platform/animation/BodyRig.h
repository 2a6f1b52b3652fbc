#pragma once
// The bones an Animator poses, found by path below the Animator's object, with their rest
// pose. A BodyPlan says which chains a species has (spine, neck, tail, legs, arms, wings,
// jaw); the shared clip generators (Clips.h) read the chains by role, so one walk cycle
// serves a raptor, a sauropod and a pterosaur.
//
// Poses are offsets from rest: every frame a bone's local rotation is set to
// rest * offset and its local position to rest + offset. Starting from rest each frame is
// what lets after-animation code post-multiply bone rotations without them piling up.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace stomp {

class Transform;

enum class BoneRole : uint8_t {
  Root, Pelvis, Spine, Neck, Head, Jaw, Tail,
  LeftLeg, RightLeg, LeftArm, RightArm, LeftWing, RightWing,
  Count
};

/// Paths are relative to the Animator's object, e.g. "Carn/root/spine0".
struct BodyPlan {
  std::string root;
  std::string pelvis;
  std::vector<std::string> spine, neck, tail;
  std::string head, jaw;
  std::vector<std::string> leftLeg, rightLeg, leftArm, rightArm, leftWing, rightWing;
  bool armsWalk = false;  ///< quadrupeds: the arms are the front legs

  /// Builds a plan from bone names found under `from` (inactive children too):
  ///   "root", "pelvis", "head", "jaw", "spineN", "neckN", "tailN",
  ///   "left legN" / "right legN", "left armN" / "right armN", "left wingN" / "right wingN".
  /// Chains are ordered by N. Other names are left alone.
  static BodyPlan discover(const Transform& from, bool armsWalk = false);
  int pathCount() const;
};

struct RigBone {
  Transform* transform = nullptr;
  Vec3 restPosition{0.0f};
  Quat restRotation = kIdentityRotation;
  BoneRole role = BoneRole::Root;
  uint8_t chainIndex = 0;   ///< 0 nearest the body
  uint8_t chainLength = 1;
  float along = 0.0f;       ///< chainIndex / (chainLength - 1), 0 for single bones
};

/// Bone offsets of one pose, indexed like BodyRig::bones().
struct Pose {
  std::vector<Quat> rotation;
  std::vector<Vec3> position;

  void reset(size_t boneCount);
  size_t size() const { return rotation.size(); }
  /// this := this blended towards other by w (0 keeps this, 1 gives other).
  void blendTowards(const Pose& other, float w);
};

class BodyRig {
 public:
  /// Finds the plan's bones below owner and records their current local pose as rest.
  /// Missing paths are logged once and skipped; returns the number of bones bound.
  int bind(const Transform& owner, const BodyPlan& plan);
  void clear();

  const std::vector<RigBone>& bones() const { return bones_; }
  size_t size() const { return bones_.size(); }
  bool empty() const { return bones_.empty(); }
  /// Bone indices of one role, nearest the body first.
  const std::vector<int>& chain(BoneRole role) const { return chains_[static_cast<size_t>(role)]; }
  bool has(BoneRole role) const { return !chain(role).empty(); }
  bool armsWalk() const { return armsWalk_; }
  /// Rough standing height of the body (leg length, else root height), for clips that
  /// move the root by a fraction of the body.
  float height() const { return height_; }

  /// Sets every bone to rest * offset (rotation) and rest + offset (position).
  void apply(const Pose& pose) const;
  void applyRest() const;
  /// A bone object is going away: stop touching it. Returns true if it was one of ours.
  bool forget(const Transform* bone);

 private:
  void addChain(const Transform& owner, const std::vector<std::string>& paths, BoneRole role);
  void addBone(const Transform& owner, const std::string& path, BoneRole role, int index, int length);
  std::vector<RigBone> bones_;
  std::array<std::vector<int>, static_cast<size_t>(BoneRole::Count)> chains_;
  bool armsWalk_ = false;
  float height_ = 1.0f;
};

}  // namespace stomp
