#pragma once
// The menu's banner panel: rotates the maker's other games, one banner at a time for 6 s; a
// click opens that game's store page and switches its banner off for good. Every third menu
// visit, and once every banner is switched off, the panel hides and the rewarded-advert button
// shows in its place.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class Poutac : public Component {
  STOMP_COMPONENT(Poutac)
 public:
  static void registerOperations(OperationBuilder<Poutac>& ops) {
    ops.add("Odkliknuto", &Poutac::Odkliknuto)
        .add("NextReklama", &Poutac::NextReklama)
        .add("invisible", &Poutac::invisible)
        .add("poutacRandom", &Poutac::poutacRandom);
  }

  // Scene-set.
  std::vector<ObjectRef> poutac;  // the banners, inactive; an entry is cleared once switched off
  std::vector<std::string> ID_hry;
  bool amazon = false;
  bool reset = false;
  ObjectRef rewardUI;

  // Working.
  int Index = 0;
  int Index2 = 0;
  int PocetPoutacu = 0;
  int PoutacIndex = 0;
  int cislo = 0;

  void awake() override;
  void update() override;
  void Odkliknuto();
  void NextReklama();
  void invisible();
  void poutacRandom();

 private:
  bool allSwitchedOff();
  void clearSwitchedOff();
  void Kontrola();
  void ShowAd();
  bool inMenu() const;
  // The stored "index" + 1, wrapped into 0 ... PocetPoutacu - 1 (a negative or stale one too).
  int nextIndex() const;
};

}  // namespace stomp
