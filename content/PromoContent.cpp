/*
 * Prepares the game's adverts from its settings. registerPromo fills the shared advert
 * configuration, buildAdvertHolder creates the object carrying the advert components, and
 * buildBannerPanel makes the clickable banners for other games. Each reads the settings afresh
 * from the runtime.
 */
#include "content/PromoContent.h"

#include <array>

#include "content/Widgets.h"
#include "platform/ads/LocalAdService.h"
#include "platform/core/Format.h"
#include "platform/store/Settings.h"
#include "platform/web/Http.h"
#include "promo/AdsInitializer.h"
#include "promo/InterstitialAd.h"
#include "promo/Poutac.h"
#include "promo/RewardedAdsButton.h"
#include "vocabulary/GameSettings.h"
#include "vocabulary/Roster.h"

namespace stomp {

// Can be called again on the same runtime: the HTTP system is added only if absent, and the advert
// list is cleared before it is refilled.
void registerPromo(Runtime& rt) {
  if (!rt.system<HttpSystem>()) rt.addSystem<HttpSystem>();
  const GameSettings s = GameSettings::from(rt.settings());
  LocalAdConfig& ads = rt.service<LocalAdConfig>();
  ads.fill = s.advertFill;
  ads.loadSeconds = s.advertLoadSeconds;
  ads.lengthSeconds = s.advertLengthSeconds;
  // House adverts for the towns and for the dinosaurs a player unlocks further on.
  ads.houseAdverts.clear();
  // Every fifth dinosaur gives one town line, and the town number wraps after six: i = 25 names
  // town 6, i = 30 town 1 again.
  for (int i = 0; i < kRosterSize; i += 5) {
    const std::string name = upperCase(kMenuNames[static_cast<size_t>(i)]);
    // Dinosaurs available from level 1 need no unlocking, so they get no line of their own.
    if (kLevelReq[static_cast<size_t>(i)] > 1)
      ads.houseAdverts.push_back("PLAY THE " + name + " FROM LEVEL " + std::to_string(kLevelReq[static_cast<size_t>(i)]) + "!");
    ads.houseAdverts.push_back("SIX TOWNS TO FLATTEN - TRY TOWN " + std::to_string(i / 5 % 6 + 1) + "!");
  }
}

// Returns null when adverts are turned off, so callers must check the result.
GameObject* buildAdvertHolder(Runtime& rt) {
  const GameSettings s = GameSettings::from(rt.settings());
  if (!s.adverts) return nullptr;
  GameObject* holder = rt.createObject("Reklamy");
  holder->setTag("Reklamy");
  holder->addComponent<AdsInitializer>()->_testMode = s.advertTestMode;
  holder->addComponent<InterstitialAd>();
  holder->addComponent<RewardedAdsButton>();
  return holder;
}

GameObject* buildBannerPanel(Runtime& rt, GameObject* parent, GameObject* rewardUI) {
  struct Game {
    const char* title;
    const char* storeId;
    Vec4 color;
  };
  // The maker's other games; their artwork is drawn here, not downloaded.
  static const std::array<Game, 3> games = {{
      {"DINO RACER: DRIFT THROUGH THE JUNGLE", "com.stomptown.dinoracer", Vec4(0.2f, 0.55f, 0.3f, 1)},
      {"KAIJU HARBOUR: SINK THE FLEET", "com.stomptown.kaijuharbour", Vec4(0.2f, 0.35f, 0.7f, 1)},
      {"PTERO POST: DELIVER BY AIR", "com.stomptown.pteropost", Vec4(0.75f, 0.4f, 0.2f, 1)},
  }};
  GameObject* panelObj = rt.createObject("Poutac", parent);
  auto* panel = panelObj->addComponent<Poutac>();
  for (size_t i = 0; i < games.size(); ++i) {
    GameObject* b = rt.createObject("Banner" + std::to_string(i), panelObj);
    // The art extends 6 units above and below the button and 20 to each side, framing it.
    Sprite* back = addSprite(rt, b, "BannerArt", games[i].color, Anchor::Top, Vec2(0, 190), Vec2(640, 70));
    back->order = 2;
    // Every banner calls the same operation on the panel and passes no index.
    Button* click = addButton(rt, b, "BannerClick", games[i].title, Anchor::Top, Vec2(0, 196), Vec2(600, 58), panelObj,
                              "Poutac", "Odkliknuto");
    click->color = games[i].color * 1.25f;
    click->fontSize = 22.0f;
    click->order = 3;
    b->setActive(false);
    // `poutac` and `ID_hry` run in parallel: entry i of both belongs to the same game, so add or
    // remove them together.
    panel->poutac.emplace_back(b);
    panel->ID_hry.emplace_back(games[i].storeId);
  }
  panel->amazon = GameSettings::from(rt.settings()).alternativeStore;
  panel->rewardUI = rewardUI;
  return panelObj;
}

}  // namespace stomp
