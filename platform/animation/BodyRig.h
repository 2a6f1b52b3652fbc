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

/// What a bone does in the body, for the generated clips.
enum class BoneRole : uint8_t {
  Root, Pelvis, Spine, Neck, Head, Jaw, Tail,
  LeftLeg, RightLeg, LeftArm, RightArm, LeftWing, RightWing,
  Count
};

/// Paths are relative to the Animator's object, e.g. "Carn/root/spine0".
struct BodyPlan {
  /// The root bone.
  std::string root;
  /// The pelvis.
  std::string pelvis;
  /// Chains from the body outwards.
  std::vector<std::string> spine, neck, tail;
  /// The head and the jaw.
  std::string head, jaw;
  /// Limb chains from the body outwards.
  std::vector<std::string> leftLeg, rightLeg, leftArm, rightArm, leftWing, rightWing;
  bool armsWalk = false;  ///< quadrupeds: the arms are the front legs

  /// Builds a plan from bone names found under `from` (inactive children too):
  ///   "root", "pelvis", "head", "jaw", "spineN", "neckN", "tailN",
  ///   "left legN" / "right legN", "left armN" / "right armN", "left wingN" / "right wingN".
  /// Chains are ordered by N. Other names are left alone.
  static BodyPlan discover(const Transform& from, bool armsWalk = false);
  /// Paths named in the plan.
  int pathCount() const;
};

/// A bound bone with its rest pose and place in its chain.
struct RigBone {
  /// The bone's transform.
  Transform* transform = nullptr;
  /// Local position at bind time.
  Vec3 restPosition{0.0f};
  /// Local rotation at bind time.
  Quat restRotation = kIdentityRotation;
  /// What it does in the body.
  BoneRole role = BoneRole::Root;
  uint8_t chainIndex = 0;   ///< 0 nearest the body
  /// Bones in its chain.
  uint8_t chainLength = 1;
  float along = 0.0f;       ///< chainIndex / (chainLength - 1), 0 for single bones
};

/// Bone offsets of one pose, indexed like BodyRig::bones().
struct Pose {
  /// Rotation offsets, one per bone.
  std::vector<Quat> rotation;
  /// Position offsets, one per bone.
  std::vector<Vec3> position;

  /// Sizes it for `boneCount` bones, all offsets zero.
  void reset(size_t boneCount);
  /// Bones it holds.
  size_t size() const { return rotation.size(); }
  /// this := this blended towards other by w (0 keeps this, 1 gives other).
  void blendTowards(const Pose& other, float w);
};

/// The bones of a body plan under one object, with their rest poses.
class BodyRig {
 public:
  /// Finds the plan's bones below owner and records their current local pose as rest.
  /// Missing paths are logged once and skipped; returns the number of bones bound.
  int bind(const Transform& owner, const BodyPlan& plan);
  /// Drops every bone.
  void clear();

  /// Every bound bone.
  const std::vector<RigBone>& bones() const { return bones_; }
  /// Bones bound.
  size_t size() const { return bones_.size(); }
  /// No bones bound.
  bool empty() const { return bones_.empty(); }
  /// Bone indices of one role, nearest the body first.
  const std::vector<int>& chain(BoneRole role) const { return chains_[static_cast<size_t>(role)]; }
  /// Some bone of that role is bound.
  bool has(BoneRole role) const { return !chain(role).empty(); }
  /// The arms are the front legs.
  bool armsWalk() const { return armsWalk_; }
  /// Rough standing height of the body (leg length, else root height), for clips that
  /// move the root by a fraction of the body.
  float height() const { return height_; }

  /// Sets every bone to rest * offset (rotation) and rest + offset (position).
  void apply(const Pose& pose) const;
  /// Puts every bone back at rest.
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
