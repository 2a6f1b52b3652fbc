#pragma once
// The player's dinosaur: moved by the on-screen joystick, lunging attacks with an area blast,
// food bonuses, the combo of rammed objects and collapsed houses, the 3 s start countdown and
// the 210 s game clock, banking of best score and experience, pause, footsteps and bleats.
// The same component sits on the networked dinosaur; the store flag "single" switches the few
// places where the two modes differ.
#include <array>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class CharacterController;
class Joystick;
class Label;
class AudioSource;
class Camera;
class PrefsStore;

// Attack duration and lunge speed of a species by its object name; `sceneLunge` is kept where
// the table leaves the speed unchanged.
struct AttackTiming {
  float dobaUtoku;
  float rychlostUtoku;
};
AttackTiming attackTimingFor(const std::string& name, float sceneLunge);

// Remaining time as "M:SS" (210 → "3:30", 65.5 → "1:05", 9.99 → "0:09").
std::string timeText(float seconds);

// The end-of-game banking: a strictly higher score replaces "skore"; the experience gain
// (0.100 … 0.499) may raise "level" by one. Returns the best score after banking.
int bankGameEnd(PrefsStore& store, int score, float gain);

// What one game's banking did, for the game-over panel.
struct GameEnd {
  int score = 0;       // this game's
  int best = 0;        // stored best after banking
  bool newBest = false;
  float gain = 0.0f;   // experience earned, 1.0 a level
  float xp = 0.0f;     // experience towards the next level after banking
  int levelBefore = 0;
  int levelAfter = 0;
};
GameEnd bankGame(PrefsStore& store, int score, float gain);

// The game-over lines under "SCORE <best>": this game's score, whether it is a new best, the
// experience earned, and the level reached with the dinosaurs it unlocked (or the way to it).
std::vector<std::string> gameOverLines(const GameEnd& end);

// The speed bonus line of the HUD: "SPEED BONUS x2.7  35 s".
std::string bonusText(float factor, int secondsLeft);

// The first game's hints, shown one after another once the clock runs.
inline constexpr std::array<const char*, 4> kHints = {
    "MOVE: DRAG THE STICK OR USE W A S D",
    "RAM HOUSES, CARS AND PEOPLE AT FULL SPEED FOR POINTS",
    "ATTACK: SPACE OR THE ATTACK BUTTON, A BLAST AROUND YOU",
    "EAT THE MEAT THAT APPEARS FOR A SPEED BONUS"};
inline constexpr float kHintSeconds = 5.0f;

// The tag of the object carrying the advert components.
inline constexpr const char* kAdvertHolderTag = "Reklamy";

class kozaskript : public Component {
  STOMP_COMPONENT(kozaskript)
 public:
  static void registerOperations(OperationBuilder<kozaskript>& ops);
  static void registerFields(FieldBuilder<kozaskript>& fields);

  // [SECTION] fields, in their declared order
  Ref<CharacterController> controller;
  Vec3 moveDirection{0.0f};
  float gravity = 2.0f;
  float jumpSpeed = 0.8f;
  bool Reklama = false;
  std::vector<ObjectRef> reklamy;
  bool pauzaBool = false;
  bool reklama2 = true;
  std::vector<ObjectRef> ovladani;  // [0] joystick, [1] attack button
  std::vector<ObjectRef> hiddenAtEnd;  // other HUD buttons, gone under the game-over panel (TREAT)
  std::vector<ObjectRef> pauseObj;  // [0] pause panel, [1] [2] HUD items
  bool skokk = false;
  bool skokkk = false;
  bool skokZastavit = false;
  Ref<Joystick> joystick;
  std::vector<AudioClipRef> klipy;          // [0] eating
  std::vector<std::string> Partikly;        // templates: [0] water splash, [1] explosion
  std::vector<std::string> ragdoly;         // templates: [0] female, [1] male
  std::vector<Ref<Label>> labely;           // [0] combo, [1] total score
  ObjectRef objDole;                        // the lower combo panel
  std::string posledniObjNazev;
  int nasobek = 1;
  int aktualniSkore = 0;
  int konecnySkore = 0;
  bool posun = false;
  Ref<Label> odpocetCasuLabel;
  float timer = 210.0f;
  std::string cass;
  bool timerr = false;
  Ref<Label> odpocetLabel;
  Vec3 MovePosition{0.0f};
  float explosionRadius = 2.0f;
  float explosionPower = 1200.0f;
  float explosionDamage = 300.0f;
  float explosionTimeout = 1.35f;
  Ref<AudioSource> dupani;
  ObjectRef player1;
  bool isRemote = false;
  float dobaUtoku = 2.7f;
  bool hejbeSe = false;
  std::vector<AudioClipRef> footStepKlipy;
  std::vector<ObjectRef> konecHry;  // [0] game-over panel, [1] its score label holder
  Ref<AudioSource> utok;
  std::vector<AudioClipRef> utokkliky;
  Ref<AudioSource> audio;
  bool attackk = false;
  bool wait = false;  // shadows stomp::wait inside this class; sequences call it qualified
  bool konec = false;
  std::string nameDino;
  float rychlostUtoku = 10.0f;
  bool Bonus = false;
  float bonusNasobek = 1.0f;
  Ref<Camera> Kamera;
  // Added to the HUD: the lines of the game-over panel under its score (see gameOverLines),
  // the speed bonus with its seconds left, and the first game's hint panel.
  std::vector<Ref<Label>> konecRadky;
  Ref<Label> bonusLabel;
  ObjectRef napoveda;  // the hint panel; its label is in its children

  // [SECTION] callbacks
  void awake() override;
  void start() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;
  void onCollisionEnter(Collision& c) override;

  // [SECTION] operations
  void pohyb();
  void pohyb2();
  void attack();
  void attack2();
  void pauza();
  void tomenu();
  void ReklamaFalse() { Reklama = false; }
  void reklama();
  void PridatScoreDomy(int score);
  void exploze();
  void bekot();
  void skokDisabled() { skokk = false; }
  void DoselBonus();
  void vypniDolniLabel();
  void vypniDolniLabel2();
  void dupaniFunkce();
  // Makes this another player's copy: switched off, and its blasts send no damage.
  void remoteCopy();

 private:
  Sequence odpocet();
  Sequence Smycka();
  Sequence napovedy();
  void showBonus();
  void endGame();
  void resetChannels();   // "SkoreDomy" and "utok" back to 0
  void damagePlayers();   // online: the blast's damage to other players' dinosaurs
  void setControlsShown(bool on);
  void showCombo();
  void setJoystickSpeed(float base);
  void setAnimatorBool(const char* name, bool value);
  void playOneShot(AudioSource* src, const AudioClipRef& clip, float volume = 1.0f);
  bool single() const;
  GameObject* entry(const std::vector<ObjectRef>& list, size_t i) const;
  Label* label(size_t i) const;         // labely[i], null when missing
  void showComboText();                 // "<nasobek>X<aktualniSkore>" on the combo label
  void showTotal();                     // konecnySkore on the total label
  std::multiset<double> bonusEnds_;     // scaled times of the pending "DoselBonus" calls
  int bonusShown_ = -1;                 // seconds left last shown, -1 hidden
};

}  // namespace stomp
