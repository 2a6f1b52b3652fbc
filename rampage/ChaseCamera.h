#pragma once
// Follows the active player dinosaur from above and behind, looking down at it and the street
// ahead, with a little lag. It frames the dinosaur by its bounds: distance and height grow with
// the species' size, and the whole animal stays on screen below the HUD's top band. Backed
// against a wall it rises over the dinosaur rather than into the wall or the body; it never
// ends inside a fixed collider or the dinosaur's bounds. What stands between it and the
// dinosaur (roofs, trees, lamps) is faded through the renderer's sight line. It shakes briefly
// on a collapse or an explosion.
#include <array>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/Mesh.h"

namespace stomp {

class BoxCollider;
class Renderer;

class ChaseCamera : public Component {
  STOMP_COMPONENT(ChaseCamera)
 public:
  float distance = 15.0f;     // behind a dinosaur of the reference size
  float height = 11.0f;       // above it
  float lookHeight = 1.0f;    // the point looked at, above the target's origin
  float lookAhead = 8.0f;     // and this far ahead of it, so the street ahead shows
  float stiffness = 3.5f;     // per second; higher follows more tightly
  float fieldOfView = 45.0f;  // given to the camera on this object at start
  // Kept between the camera and any fixed box collider (a house, the town wall).
  float wallMargin = 0.6f;
  // Pixels at the top of the screen that the HUD's clock and score take; the dinosaur stays
  // below them.
  float hudBand = 72.0f;
  // Bounding radius of a dinosaur that the default distance and height suit (the carnotaur's);
  // bigger ones push the camera back, up to maxSizeScale times.
  float referenceRadius = 4.5f;
  float maxSizeScale = 1.7f;

  static void registerOperations(OperationBuilder<ChaseCamera>& ops);
  static void registerFields(FieldBuilder<ChaseCamera>& fields);

  void start() override;
  void lateUpdate() override;
  // A short shake of the given strength in metres; a stronger one replaces a weaker one.
  void shake(float strength);
  // Shakes the active chase camera of rt, if there is one.
  static void shakeActive(Runtime& rt, float strength);

  // The dinosaur's world box this frame (its pose now, and its rest pose around its origin).
  const Bounds& targetBounds() const { return bounds_; }
  // The last frame's framing fitted the whole box on screen below the band.
  bool framed() const { return framed_; }

  float shakeLeft = 0.0f;  // current shake amplitude, metres; dies away in kShakeTime
  float sizeScale = 1.0f;  // distance and height factor for the current dinosaur

  static constexpr float kShakeTime = 0.45f;

 private:
  struct View {
    Vec3 eye{0.0f}, aim{0.0f};
    bool fits = false;
  };
  // The farthest point from pivot towards wanted that keeps wallMargin from the walls.
  Vec3 unobstructed(const Vec3& pivot, const Vec3& wanted) const;
  void gatherWalls();
  // The walls within reach of the pivot this frame, with their inverse transforms.
  void gatherNear(const Vec3& pivot, float reach);
  void acquire(GameObject* target);
  void measure(const GameObject& target);
  // A look point for an eye at `eye` that puts the whole box on screen below the band,
  // nearest to `aim`; fits is false when none does.
  View aimFrom(const Vec3& eye, const Vec3& aim) const;
  bool insideBody(const Vec3& p) const;
  // Where the camera would best stand this frame, ignoring the lag.
  View bestView(const Vec3& pivot, const Vec3& ahead, const Vec3& look) const;

  ObjectRef target_;
  std::vector<Ref<BoxCollider>> walls_;  // fixed boxes of the scene, gathered at start
  struct Near {
    const BoxCollider* box;
    Vec3 scale;
    Mat4 toLocal;
  };
  std::vector<Near> near_;
  std::vector<Ref<Renderer>> body_;       // the dinosaur's renderers, taken when it is found
  Bounds rest_;                           // the dinosaur's rest box, around its origin
  Bounds bounds_;
  std::array<Vec3, 8> corners_{};
  Vec3 rig_{0.0f}, aim_{0.0f};  // the lagging camera point and look point
  bool hasRig_ = false, framed_ = false;
  float shakeClock_ = 0.0f, shakeStart_ = 0.0f;
};

}  // namespace stomp
