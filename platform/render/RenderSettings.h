#pragma once
// Scene-wide lighting and atmosphere: one sun, hemispheric ambient light (sky from above,
// ground bounce from below), exponential-squared fog and the sky cameras clear to, flat or as
// a gradient from the zenith down to the horizon. One per runtime; scene builders set it.
#include "platform/core/Math.h"

namespace stomp {

class Runtime;

/// Scene-wide lighting and atmosphere of a runtime.
struct RenderSettings {
  /// Direction the sunlight travels (from the sun towards the ground).
  Vec3 sunDirection = glm::normalize(Vec3(-0.4f, -1.0f, 0.5f));
  /// Colour and strength of the sunlight.
  Vec3 sunColor{1.0f, 0.96f, 0.88f};
  /// Ambient light on every face; with hemisphericAmbient it is the light on faces that look
  /// up, faces that look down get groundAmbientColor and sideways faces the mean of the two.
  Vec3 ambientColor{0.38f, 0.42f, 0.50f};
  /// Lights faces by the way they look (sky from above, ground from below).
  bool hemisphericAmbient = false;
  /// Light on faces that look down, with hemisphericAmbient.
  Vec3 groundAmbientColor{0.30f, 0.30f, 0.25f};
  /// Fogs the scene with distance.
  bool fog = false;
  /// The colour far things fade to.
  Vec3 fogColor{0.62f, 0.72f, 0.82f};
  /// Density of the exponential-squared fog.
  float fogDensity = 0.01f;
  /// Fog only thickens past this distance from the camera.
  float fogStart = 0.0f;
  /// Ignores fogStart and fogDensity: each camera's fog starts half way to its far plane and
  /// is nearly opaque at the far plane, so nothing pops in or out at the edge of the view.
  bool fogToFarPlane = false;
  /// The zenith; with skyGradient it fades to skyHorizonColor at the horizon and below.
  Vec4 skyColor{0.53f, 0.74f, 0.92f, 1.0f};
  /// Fades the sky from skyColor at the zenith to skyHorizonColor at the horizon.
  bool skyGradient = false;
  /// The sky at the horizon and below, with skyGradient.
  Vec4 skyHorizonColor{0.80f, 0.88f, 0.95f, 1.0f};
  /// How much of the sunlight a shadow takes away (0 none, 1 all); blobs use the same.
  float shadowStrength = 0.55f;

  /// The settings of one runtime (its service); a fresh runtime starts from the defaults.
  static RenderSettings& of(Runtime& rt);
  /// Fog factor at a distance: 1 clear, 0 fully fogged.
  float fogVisibility(float distance) const;
  /// The start and density a camera with this far plane uses.
  void fogFor(float farPlane, float& start, float& density) const;
  /// Ambient light on a face with this (unit) normal.
  Vec3 ambientFor(const Vec3& normal) const;
  /// Sky colour seen along a (unit) view direction.
  Vec3 skyFor(const Vec3& direction) const;
};

}  // namespace stomp
