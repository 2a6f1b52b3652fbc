#pragma once
// The main menu of "menuNovy": first-run initialisation, best score, level and experience,
// single-player or multiplayer, the species carousel with level requirements, the six towns,
// the lobby entry with its 38-tick timer, the quality slider and memory warning, links, and
// the H key that clears all progress.
//
// Two pages: the main page (section 0 and the daily-reward panel) and the species page
// (sections 1 … 6 and the species models). The main camera's clips "MenuKamera" and
// "MenuKamera2" move between them; page buttons are ignored for the 2 s a move takes.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/gui/Widgets.h"
#include "vocabulary/Roster.h"

namespace stomp {

class menuskript : public Component {
  STOMP_COMPONENT(menuskript)
 public:
  static void registerOperations(OperationBuilder<menuskript>& ops);

  menuskript();

  // Scene-set.
  bool amazon = false;                // alternative-store flavour
  ObjectRef bestskore;                // its first label in its children shows the best score
  Ref<Slider> SetQualityLevelSlider;  // five positions, levels 0 … 4
  std::vector<ObjectRef> dinosauri;   // 32 species models, by roster index
  // Builds a species' model into its (empty) carousel holder; called the first time the
  // carousel shows that species, so start-up builds only the model it shows.
  std::function<void(GameObject& holder, int rosterIndex)> buildDinosaur;
  ObjectRef levelReqq;                // level-requirement panel; its first label shows the text
  Ref<Label> nazevDino;               // species name
  Ref<Label> levelLabel;
  Ref<Slider> slider;                 // experience bar
  std::vector<ObjectRef> sekce;       // menu sections 0 … 6
  std::vector<ObjectRef> MPObjekty;   // [0] … [3] menu parts hidden in the lobby, [4] the lobby panel
  ObjectRef daily;                    // daily-reward panel of the main page
  ObjectRef pamet;                    // low-memory warning; its first label shows the text
  Ref<Sprite> loadingUI;              // town-load progress
  ObjectRef loadingobject;            // town-load screen
  Ref<Label> lobbyTimeLabel;          // "TIME TO CHOOSE ROOM: " on the lobby panel

  // Fixed by the menu.
  std::array<std::string, kRosterSize> nazvy;
  std::array<int, kRosterSize + 1> levelReq;

  // Working.
  bool hra = true;  // page buttons accepted
  int indexDynosaura = 0;
  bool odpocet = false;  // lobby timer runs
  double cas = 0.0;      // game time of the last lobby tick
  float cas2 = 30.0f;    // lobby seconds left
  int lobbyTown = -1;    // town chosen for the lobby, 0 … 5 (the lobby's indexCheckboxu)

  void start() override;
  void update() override;

  // Buttons.
  void Play();
  void playMP();
  void back();
  void next();
  void prev();
  void nacistHru() { town(0); }
  void nacistHru2() { town(1); }
  void nacistHru3() { town(2); }
  void nacistHru4() { town(3); }
  void nacistHru5() { town(4); }
  void nacistHru6() { town(5); }
  void BackMP();
  void QualityLevelSlider();
  void reklamaReward();
  void facebook();
  void youtube();
  void google();
  void moregames();
  void rate() {}
  void exit();
  void viewer();  // the creature viewer scene
  void updateLabel();

  // Delayed calls.
  void play2();
  void play3();
  void google2() {}

  // Enters the lobby (a town button in multiplayer mode).
  void pripojit();
  // Loads a town with the progress shown.
  Sequence LoadLevel(std::string name);
  // The low-memory warning's blink.
  Sequence blink();

  // Best-score text as the label shows it: "BEST SCORE: 12,345".
  static std::string bestScoreText(int score);
  // The advert holder's tag.
  static constexpr const char* kAdvertHolder = "Reklamy";
  static constexpr float kPageMoveSeconds = 2.0f;
  static constexpr float kLobbySeconds = 38.0f;

 private:
  void town(int k);
  void show(int section, bool on);
  void showCarousel();
  void playCamera(const char* clip);
  void advert(const char* component);
  void lobby(const char* op, const Value& v);
  uint64_t blink_ = 0;
  bool loadingTown_ = false;
};

}  // namespace stomp
