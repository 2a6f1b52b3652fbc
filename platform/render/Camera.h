#pragma once
// A view into the scene. Perspective, vertical field of view in degrees, looking along the
// object's +Z with +Y up. Screen coordinates are pixels from the top left, as in Input.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace stomp {

/// What a camera clears its view to before drawing: the sky, a colour, depth only, or nothing.
enum class CameraClear { Sky, SolidColor, DepthOnly, Nothing };

/// A half-line in world space.
struct Ray {
  /// Where it starts.
  Vec3 origin{0.0f};
  /// Which way it goes (unit length).
  Vec3 direction{0, 0, 1};
  /// The point `t` along it.
  Vec3 at(float t) const { return origin + direction * t; }
};

/// Draws the scene from its object's place, looking along the object's forward.
class Camera : public Component {
  STOMP_COMPONENT(Camera)
 public:
  ~Camera() override;
  void awake() override;

  /// Vertical field of view in degrees.
  float fieldOfView = 60.0f;
  /// Nearest distance drawn.
  float nearClipPlane = 0.3f;
  /// Farthest distance drawn.
  float farClipPlane = 1000.0f;
  /// What it clears to before drawing.
  CameraClear clearFlags = CameraClear::Sky;
  /// The colour CameraClear::SolidColor clears to.
  Vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  /// Draws this camera's pass as lines; the GUI and other cameras stay solid.
  bool wireframe = false;
  /// Cameras draw in increasing depth; a later one draws over an earlier one.
  float depth = 0.0f;
  /// Bit per object layer that this camera draws.
  unsigned cullingMask = ~0u;
  /// Normalised viewport rectangle (x, y from the bottom left, width, height).
  Vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};

  /// The first active camera tagged "MainCamera", else the first active camera; null when none.
  static Camera* main(Runtime& rt);
  /// Active, enabled cameras of rt sorted by depth (stable).
  static std::vector<Camera*> allCameras(Runtime& rt);
  /// The same into a caller's vector, which is cleared first (the renderer reuses one).
  static void allCameras(Runtime& rt, std::vector<Camera*>& out);

  /// World to camera space.
  Mat4 viewMatrix() const;
  /// Depth maps to -1 … 1 (OpenGL clip space).
  Mat4 projectionMatrix(float aspect) const;
  /// Width over height of this camera's part of a screen of the given size.
  float aspect(const Vec2& screen) const;

  /// (x, y) in pixels from the top left; z the distance in front of the camera.
  Vec3 worldToScreenPoint(const Vec3& world, const Vec2& screen) const;
  /// The world ray through a screen pixel (from the top left).
  Ray screenPointToRay(const Vec2& pixel, const Vec2& screen) const;
};

}  // namespace stomp
