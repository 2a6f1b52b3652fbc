#pragma once
// A runtime ready to load a town and play it: physics, animation, audio and rendering (the GUI
// too when asked), the random stream seeded, the game's scenes and templates registered, and
// the town's start advert ending at once (a shown advert stands the game still).
#include <cstdint>

#include "content/Content.h"
#include "platform/ads/LocalAdService.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Runtime.h"
#include "platform/gui/GuiSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/RenderSystem.h"

namespace stomp::testing {

// Returns the GUI system when `withGui`, else null.
inline GuiSystem* prepareTownRuntime(Runtime& rt, uint64_t seed, bool withGui = false) {
  rt.addSystem<PhysicsSystem>();
  rt.addSystem<AnimationSystem>();
  rt.addSystem<AudioSystem>();
  rt.addSystem<RenderSystem>();
  GuiSystem* gui = withGui ? rt.addSystem<GuiSystem>() : nullptr;
  rt.random().seed(seed);
  registerContent(rt);
  rt.service<LocalAdConfig>().lengthSeconds = 0.0;
  return gui;
}

}  // namespace stomp::testing
