#pragma once
// A soft dark disc on the ground under its object, drawn where the quality level has no
// shadow map (ShadowMode::Blob), so characters and props stay grounded on slow machines.
// The disc follows the object across the ground plane at groundHeight; it fades as the object
// rises, and is hidden with the object.
#include "platform/core/Component.h"

namespace stomp {

/// A soft dark disc on the ground under its object where there is no shadow map.
class BlobShadow : public Component {
  STOMP_COMPONENT(BlobShadow)
 public:
  BlobShadow() = default;
  /// A disc of radius `r`.
  explicit BlobShadow(float r) : radius(r) {}
  ~BlobShadow() override;
  void awake() override;

  float radius = 1.0f;        ///< on the ground, metres (times the object's largest scale)
  float groundHeight = 0.0f;  ///< where the ground lies under it
  /// Above this height over the ground the disc has faded out.
  float fadeHeight = 6.0f;

  /// Darkness of the disc's centre for the object where it is now: 0 none … 1 full strength.
  float opacity() const;
};

}  // namespace stomp
