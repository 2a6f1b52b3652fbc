/*
 * Registers the shadow on awake, unregisters it on destruction and derives its opacity from the
 * object's height.
 */
#include "platform/render/BlobShadow.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/render/Registry.h"

namespace stomp {

BlobShadow::~BlobShadow() { Registry<BlobShadow>::of(runtime()).remove(this); }

void BlobShadow::awake() { Registry<BlobShadow>::of(runtime()).add(this); }

float BlobShadow::opacity() const {
  // Also avoids dividing by zero below.
  if (fadeHeight <= 0.0f) return 1.0f;
  const float above = transform().position().y - groundHeight;
  // With fadeHeight 6, 1.5 above the ground gives 0.75; below ground it stays 1.
  return std::clamp(1.0f - above / fadeHeight, 0.0f, 1.0f);
}

}  // namespace stomp
