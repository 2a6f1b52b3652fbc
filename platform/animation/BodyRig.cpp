/*
 * Builds a posable rig from a named object tree and writes poses onto it. BodyPlan::discover()
 * walks the children and sorts the paths it recognises into chains; BodyRig::bind() looks those
 * paths up, keeps the bones in one flat list with index lists per role, and takes their local pose
 * at that moment as rest. So bind() has to run while the bones stand at rest. A Pose holds offsets
 * in the same flat order, and apply() combines the two.
 */
#include "platform/animation/BodyRig.h"

#include <algorithm>
#include <charconv>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace stomp {

// [SECTION] pose

void Pose::reset(size_t boneCount) {
  rotation.assign(boneCount, kIdentityRotation);
  position.assign(boneCount, Vec3(0.0f));
}

// Works in place on the bones both poses have; extra bones here keep their offsets. At w = 0.25 a
// position offset of 2 blended towards 4 becomes 2.5. At w = 1 the values are copied, so the
// result is exactly other.
void Pose::blendTowards(const Pose& other, float w) {
  const size_t n = std::min(size(), other.size());
  if (w <= 0.0f) return;
  if (w >= 1.0f) {
    std::copy_n(other.rotation.begin(), n, rotation.begin());
    std::copy_n(other.position.begin(), n, position.begin());
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    // Offsets are small, so a normalised lerp on the near hemisphere is as good as slerp.
    Quat b = other.rotation[i];
    // q and -q are the same rotation. Without the flip, two similar rotations of opposite sign
    // would nearly cancel in the sum and leave normalize() almost nothing to scale.
    if (glm::dot(rotation[i], b) < 0.0f) b = -b;
    rotation[i] = glm::normalize(rotation[i] * (1.0f - w) + b * w);
    position[i] += (other.position[i] - position[i]) * w;
  }
}

// [SECTION] discovery

namespace {

// "neck12" -> 12 for prefix "neck"; -1 when the name is not prefix + digits.
int numbered(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return -1;
  int n = -1;
  const char* b = name.data() + prefix.size();
  const char* e = name.data() + name.size();
  auto r = std::from_chars(b, e, n);
  // The digits must reach the end of the name, so "neck2_end" gives -1, as does a number too large
  // for int.
  return (r.ec == std::errc() && r.ptr == e) ? n : -1;
}

struct Found {
  int order;
  std::string path;
};

// Depth-first, parents before children. The first live object named root, pelvis, head or jaw
// wins; a later one is passed over but its children are still visited. A destroyed object is
// skipped with its whole subtree.
void collect(const GameObject& obj, const std::string& path, BodyPlan& plan,
             std::vector<std::vector<Found>>& lists) {
  // The position in this array is the index into lists, and discover() repeats the order in
  // targets, so the two must change together.
  static constexpr std::string_view kChains[] = {"spine", "neck", "tail", "left leg", "right leg",
                                                 "left arm", "right arm", "left wing", "right wing"};
  for (GameObject* ch : obj.children()) {
    if (ch->destroyed()) continue;
    const std::string& n = ch->name();
    const std::string p = path.empty() ? n : path + "/" + n;
    if (n == "root" && plan.root.empty()) plan.root = p;
    else if (n == "pelvis" && plan.pelvis.empty()) plan.pelvis = p;
    else if (n == "head" && plan.head.empty()) plan.head = p;
    else if (n == "jaw" && plan.jaw.empty()) plan.jaw = p;
    else {
      for (size_t k = 0; k < std::size(kChains); ++k) {
        const int idx = numbered(n, kChains[k]);
        if (idx >= 0) {
          lists[k].push_back({idx, p});
          break;
        }
      }
    }
    collect(*ch, p, plan, lists);
  }
}

}  // namespace

BodyPlan BodyPlan::discover(const Transform& from, bool armsWalk) {
  BodyPlan plan;
  plan.armsWalk = armsWalk;
  std::vector<std::vector<Found>> lists(9);
  collect(from.gameObject(), "", plan, lists);
  std::vector<std::string>* targets[] = {&plan.spine, &plan.neck, &plan.tail, &plan.leftLeg, &plan.rightLeg,
                                         &plan.leftArm, &plan.rightArm, &plan.leftWing, &plan.rightWing};
  for (size_t k = 0; k < lists.size(); ++k) {
    // Only the order of the numbers counts: tail1, tail3, tail10 become chain positions 0, 1, 2.
    // Bones with equal numbers stay in the order the walk met them.
    std::stable_sort(lists[k].begin(), lists[k].end(), [](const Found& a, const Found& b) { return a.order < b.order; });
    for (auto& f : lists[k]) targets[k]->push_back(std::move(f.path));
  }
  return plan;
}

int BodyPlan::pathCount() const {
  int n = 0;
  for (const std::string* s : {&root, &pelvis, &head, &jaw}) n += s->empty() ? 0 : 1;
  for (const auto* v : {&spine, &neck, &tail, &leftLeg, &rightLeg, &leftArm, &rightArm, &leftWing, &rightWing})
    n += static_cast<int>(v->size());
  return n;
}

// [SECTION] binding

void BodyRig::clear() {
  bones_.clear();
  for (auto& c : chains_) c.clear();
  height_ = 1.0f;
}

// index and length give the place in the plan, not among the bones found. If neck1 of neck0 to
// neck4 is missing, neck2 still gets chainIndex 2 and along 2 / 4 = 0.5.
void BodyRig::addBone(const Transform& owner, const std::string& path, BoneRole role, int index, int length) {
  if (path.empty()) return;
  Transform* t = owner.find(path);
  if (!t) {
    Log::warning("animator on '" + owner.gameObject().name() + "': no bone at '" + path +
                 "'; that bone stays still");
    return;
  }
  RigBone b;
  b.transform = t;
  b.restPosition = t->localPosition();
  b.restRotation = t->localRotation();
  b.role = role;
  b.chainIndex = static_cast<uint8_t>(std::min(index, 255));
  b.chainLength = static_cast<uint8_t>(std::clamp(length, 1, 255));
  b.along = length > 1 ? static_cast<float>(index) / static_cast<float>(length - 1) : 0.0f;
  chains_[static_cast<size_t>(role)].push_back(static_cast<int>(bones_.size()));
  bones_.push_back(b);
}

void BodyRig::addChain(const Transform& owner, const std::vector<std::string>& paths, BoneRole role) {
  const int n = static_cast<int>(paths.size());
  for (int i = 0; i < n; ++i) addBone(owner, paths[static_cast<size_t>(i)], role, i, n);
}

int BodyRig::bind(const Transform& owner, const BodyPlan& plan) {
  clear();
  armsWalk_ = plan.armsWalk;
  addBone(owner, plan.root, BoneRole::Root, 0, 1);
  addBone(owner, plan.pelvis, BoneRole::Pelvis, 0, 1);
  addChain(owner, plan.spine, BoneRole::Spine);
  addChain(owner, plan.neck, BoneRole::Neck);
  addBone(owner, plan.head, BoneRole::Head, 0, 1);
  addBone(owner, plan.jaw, BoneRole::Jaw, 0, 1);
  addChain(owner, plan.tail, BoneRole::Tail);
  addChain(owner, plan.leftLeg, BoneRole::LeftLeg);
  addChain(owner, plan.rightLeg, BoneRole::RightLeg);
  addChain(owner, plan.leftArm, BoneRole::LeftArm);
  addChain(owner, plan.rightArm, BoneRole::RightArm);
  addChain(owner, plan.leftWing, BoneRole::LeftWing);
  addChain(owner, plan.rightWing, BoneRole::RightWing);

  float legLength = 0.0f;
  const auto& legs = has(BoneRole::LeftLeg) ? chain(BoneRole::LeftLeg) : chain(BoneRole::RightLeg);
  // Sums the offsets from the second bone on, since the first only places the hip: offsets of 0.5
  // and 0.4 give 0.9. With no usable leg length the root's local y stands in, then 1, so clips
  // that scale by height() still move the body.
  for (size_t i = 1; i < legs.size(); ++i) legLength += glm::length(bones_[static_cast<size_t>(legs[i])].restPosition);
  if (legLength <= 1e-4f && has(BoneRole::Root))
    legLength = std::abs(bones_[static_cast<size_t>(chain(BoneRole::Root)[0])].restPosition.y);
  height_ = legLength > 1e-4f ? legLength : 1.0f;
  return static_cast<int>(bones_.size());
}

void BodyRig::apply(const Pose& pose) const {
  const size_t n = std::min(bones_.size(), pose.size());
  for (size_t i = 0; i < n; ++i) {
    const RigBone& b = bones_[i];
    if (!b.transform) continue;
    // The offset goes on the right so that it turns the bone about its own axes; on the left it
    // would turn about the parent's.
    b.transform->setLocalRotation(b.restRotation * pose.rotation[i]);
    b.transform->setLocalPosition(b.restPosition + pose.position[i]);
  }
}

void BodyRig::applyRest() const {
  for (const RigBone& b : bones_) {
    if (!b.transform) continue;
    b.transform->setLocalRotation(b.restRotation);
    b.transform->setLocalPosition(b.restPosition);
  }
}

// Clears the pointer but keeps the entry, because chains_ and Pose refer to bones by index and
// erasing one would shift the others. The loop runs on after a match, so a transform bound under
// two paths is cleared in both.
bool BodyRig::forget(const Transform* bone) {
  bool found = false;
  for (RigBone& b : bones_)
    if (b.transform == bone) {
      b.transform = nullptr;
      found = true;
    }
  return found;
}

}  // namespace stomp
