#include "content/Content.h"
#include "content/EffectsHouses.h"
#include "content/Sounds.h"
#include "platform/core/Log.h"
#include "rampage/Destrukce_domu.h"

namespace stomp {

// Gives a town house its destruction component; `sceneValue` sets its points (× 4).
void addHouseComponent(Runtime& rt, GameObject* house, int sceneValue) {
  if (!house) {
    Log::error("addHouseComponent: no house");
    return;
  }
  auto* d = house->addComponent<Destrukce_domu>();
  if (sceneValue > 0) {
    d->zivotnost = sceneValue;
  } else {
    Log::error("house " + house->name() + ": scene value " + std::to_string(sceneValue) + " is not positive, keeping " +
               std::to_string(d->zivotnost));
  }
  const SoundBank& sounds = gameSounds();
  for (const char* name : {"houseHit1", "houseHit2", "houseHit3"})
    if (AudioClipRef clip = sounds.get(name)) d->zvuky.push_back(clip);
}

// The effect templates a collapsing house loads by path.
void registerHouseEffects(Runtime& rt) {
  rt.registerTemplate(Destrukce_domu::kExplosionPath, buildHouseExplosion);
  rt.registerTemplate(Destrukce_domu::kEmitterPath, buildBuildingDust);
}

}  // namespace stomp
