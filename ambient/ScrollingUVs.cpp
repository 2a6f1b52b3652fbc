/*
 * Advances one offset by uvAnimationRate times the frame time in each lateUpdate and writes it to
 * a single material of the object's Renderer, to the main texture and, when ScrollBump is set, to
 * the bump texture as well.
 */
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "ambient/ScrollingUVs.h"

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace stomp {

void ScrollingUVs::registerFields(FieldBuilder<ScrollingUVs>& fields) {
  fields.add("materialIndex", &ScrollingUVs::materialIndex).add("ScrollBump", &ScrollingUVs::ScrollBump);
}

void ScrollingUVs::lateUpdate() {
  uvOffset += uvAnimationRate * runtime().time().deltaTime;
  Renderer* r = gameObject().getComponent<Renderer>();
  if (!r || !r->enabled()) return;
  const int count = static_cast<int>(r->materials().size());
  if (materialIndex < 0 || materialIndex >= count) {
    // lateUpdate comes round every frame, so the flag limits this error to one per component.
    if (!reportedBadIndex_)
      Log::error("scrolling texture on " + gameObject().name() + ": material " + std::to_string(materialIndex) +
                 " of " + std::to_string(count) + " does not exist; set materialIndex below " + std::to_string(count));
    reportedBadIndex_ = true;
    return;
  }
  Material* m = r->materialAt(materialIndex);
  if (!m) return;
  m->setTextureOffset(textureName, uvOffset);
  if (ScrollBump) m->setTextureOffset(bumpName, uvOffset);
}

}  // namespace stomp
