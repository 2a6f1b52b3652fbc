/*
 * Picks which banner to show and keeps the rotation in the preferences, so it carries on from one
 * panel to the next. awake() either hides the panel or chooses an index; after that NextReklama,
 * run by a timer or the back key, moves it on. Both paths drop switched-off banners, let Kontrola
 * settle Index on a usable one, and call ShowAd only in the menu scene.
 */
#include "promo/Poutac.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/store/PrefsStore.h"
#include "platform/web/Links.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

namespace {
GameObject* banner(std::vector<ObjectRef>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
}
}  // namespace

bool Poutac::inMenu() const {
  // The panel's own scene: while the menu is loaded additively the start-up is still current.
  const Scene* s = gameObject().scene();
  return s && s->name == "menuNovy";
}

int Poutac::nextIndex() const {
  if (PocetPoutacu <= 0) return 0;
  // Widened before adding, so a stored INT_MAX cannot overflow. With 5 banners, a stored 3 gives 4
  // and a stored 4 gives 0.
  const long long next = static_cast<long long>(runtime().prefs().GetInt(keys::bannerIndex)) + 1;
  return next < 0 || next >= PocetPoutacu ? 0 : static_cast<int>(next);
}

bool Poutac::allSwitchedOff() {
  PrefsStore& store = runtime().prefs();
  cislo = 0;
  // cislo can reach PocetPoutacu only when every banner is marked, so the panel hides on the last
  // one; with no banners the loop never runs and the result is false.
  for (int i = 0; i < PocetPoutacu; ++i)
    if (store.GetInt(keys::vypnout(i)) == 1 && ++cislo == PocetPoutacu) {
      invisible();
      Log::info("vypnuto");
      return true;
    }
  return false;
}

void Poutac::clearSwitchedOff() {
  PrefsStore& store = runtime().prefs();
  for (int i = 0; i < PocetPoutacu; ++i)
    if (store.GetInt(keys::vypnout(i)) == 1) poutac[static_cast<size_t>(i)] = ObjectRef();
}

void Poutac::awake() {
  if (amazon) return;
  PrefsStore& store = runtime().prefs();
  PocetPoutacu = static_cast<int>(poutac.size());
  ID_hry.resize(poutac.size());
  if (reset) {
    for (int i = 0; i < PocetPoutacu; ++i) store.SetInt(keys::vypnout(i), 0);
    store.SetInt(keys::poutac, 0);
    store.SetInt(keys::bannerIndex, 0);
    store.SetInt(keys::indexNahoda, 0);
  }
  if (PocetPoutacu == 0 || allSwitchedOff()) {
    if (PocetPoutacu == 0) invisible();
    return;
  }
  invoke("poutacRandom", 1.0f);
  PoutacIndex = store.GetInt(keys::poutac);
  // A stored 1 means poutacRandom has run, one second into an earlier panel. The visit counter
  // then goes 1, 2, 0, and the visit that reaches 2 hides the panel without advancing the banner
  // index.
  if (PoutacIndex == 1) {
    int n = store.GetInt(keys::indexNahoda) + 1;
    if (n >= 3 || n < 0) n = 0;
    store.SetInt(keys::indexNahoda, n);
    Index2 = n;
    if (n == 2) {
      invisible();
      return;
    }
    Index = nextIndex();
    store.SetInt(keys::bannerIndex, Index);
  } else if (PoutacIndex == 0) {
    Index = 0;
    store.SetInt(keys::bannerIndex, 0);
  }
  // This must come before Kontrola, which recognises a switched-off banner only by its emptied
  // reference.
  clearSwitchedOff();
  Kontrola();
  if (inMenu()) ShowAd();
}

void Poutac::poutacRandom() { runtime().prefs().SetInt(keys::poutac, 1); }

void Poutac::Kontrola() {
  // One upward pass skips a run of empty entries starting at Index. With 3 banners and 0 and 2
  // empty, Index 2 becomes 3 and wraps to 0, which is empty too; ShowAd then calls again and gets
  // 1.
  for (int i = 0; i < PocetPoutacu; ++i)
    if (!banner(poutac, i) && i == Index) ++Index;
  if (Index >= PocetPoutacu || Index < 0) Index = 0;
  runtime().prefs().SetInt(keys::bannerIndex, Index);
}

void Poutac::ShowAd() {
  if (GameObject* r = rewardUI.get()) r->setActive(false);
  // Cancelling first leaves a single 6 s timer running.
  cancelInvoke("NextReklama");
  invoke("NextReklama", 6.0f);
  // Each pass moves past at least one cleared banner, so the number of banners bounds it.
  for (int pass = 0; !banner(poutac, Index); ++pass) {
    if (pass > PocetPoutacu) {
      invisible();
      return;
    }
    Kontrola();
  }
  banner(poutac, Index)->setActive(true);
}

void Poutac::NextReklama() {
  if (!gameObject().activeInHierarchy() || amazon) return;
  cancelInvoke("NextReklama");
  cislo = 0;
  PocetPoutacu = static_cast<int>(poutac.size());
  if (GameObject* b = banner(poutac, Index)) b->setActive(false);
  if (allSwitchedOff()) return;
  Index = nextIndex();
  runtime().prefs().SetInt(keys::bannerIndex, Index);
  clearSwitchedOff();
  Kontrola();
  if (inMenu()) ShowAd();
}

void Poutac::Odkliknuto() {
  if (Index < 0 || Index >= PocetPoutacu) return;
  invoke("invisible", 1.0f);
  runtime().service<Links>().open("market://details?id=" + ID_hry[static_cast<size_t>(Index)]);
  runtime().prefs().SetInt(keys::vypnout(Index), 1);
}

void Poutac::invisible() {
  if (GameObject* r = rewardUI.get()) r->setActive(true);
  // Drops every pending call, including the next rotation.
  cancelInvoke();
  gameObject().setActive(false);
}

void Poutac::update() {
  if (runtime().input().backKeyDown()) NextReklama();
}

}  // namespace stomp
