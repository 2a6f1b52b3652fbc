/*
 * Creates the boot canvas with its title, loading bar, continue button and an inactive fallback
 * loader, then gives their pointers to one PoutacStart component. The fallback loader is handed
 * the same bar, so both have a single display to show progress on.
 */
#include "content/Content.h"
#include "content/PromoContent.h"
#include "content/Widgets.h"
#include "platform/store/Settings.h"
#include "shell/Loading.h"
#include "shell/PoutacStart.h"
#include "vocabulary/GameSettings.h"

namespace stomp {

// Build index 0: the start-up banner component with its progress bar, its continue button, the
// plain loader it falls back on when it stops early, and the advert holder.
void buildStartupScene(Runtime& rt) {
  const GameSettings settings = GameSettings::from(rt.settings());
  GameObject* canvas = rt.createObject("StartCanvas");
  addLabel(rt, canvas, "Title", "STOMPTOWN", Anchor::Center, Vec2(0, -80), Vec2(600, 80), 56.0f);
  addSprite(rt, canvas, "LoadingBack", Vec4(0.1f, 0.1f, 0.1f, 0.8f), Anchor::Bottom, Vec2(0, -60), Vec2(600, 24));
  Sprite* bar = addSprite(rt, canvas, "LoadingBar", Vec4(0.95f, 0.6f, 0.1f, 1.0f), Anchor::Bottom, Vec2(0, -60),
                          Vec2(600, 24));
  bar->fillAmount = 0.0f;
  // LoadingBack has the same anchor, offset and size, so the higher order is what puts the fill
  // over its backing.
  bar->order = 1;

  GameObject* fallback = rt.createObject("Loading");
  fallback->setActive(false);
  fallback->addComponent<Loading>()->loadingUI = bar;

  // Made before the button, which needs an object to target; the PoutacStart component the button
  // names is attached further down.
  GameObject* startObj = rt.createObject("PoutacStart");
  GameObject* next = rt.createObject("NextButton", canvas);
  addButton(rt, next, "Continue", "CONTINUE", Anchor::Bottom, Vec2(0, -110), Vec2(220, 50), startObj, "PoutacStart",
            "NacteniLevelu");
  next->setActive(false);

  auto* start = startObj->addComponent<PoutacStart>();
  start->loadingUI = bar;
  start->fallbackLoader = fallback;
  start->canvas = canvas;
  start->NextButton = next;
  start->amazon = settings.alternativeStore;
  start->url2 = settings.catalogueUrl;

  buildAdvertHolder(rt);
}

}  // namespace stomp
