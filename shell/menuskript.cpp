/*
 * Drives the main menu: pages, dinosaur carousel, town and lobby entry, level display, quality and
 * links. Buttons call the registered operations; the chosen mode and dinosaur go into the
 * preference store, and town() reads the mode back to pick a scene load or the lobby. A page
 * change clears hra, starts a camera clip and schedules play2() or play3(), which show the new
 * page and set hra again. The lobby component is reached by name, and its countdown runs in
 * update().
 */
#include "shell/menuskript.h"


#include "platform/animation/LegacyAnimation.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "multiplayer/Protocol.h"
#include "platform/input/Input.h"
#include "platform/net/NetSession.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/rewards/RewardPanel.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/Settings.h"
#include "platform/web/Links.h"
#include "vocabulary/GameSettings.h"
#include "vocabulary/Progression.h"
#include "vocabulary/Roster.h"
#include "shell/SceneLoading.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

namespace {

// An unset reference is skipped, so a scene may leave optional objects out.
void setShown(const ObjectRef& r, bool on) {
  if (GameObject* o = r.get()) o->setActive(on);
}

Label* firstLabel(const ObjectRef& r) {
  GameObject* o = r.get();
  return o ? o->getComponentInChildren<Label>(true) : nullptr;
}

}  // namespace

// play2, play3, google2 and updateLabel are also passed by name to invoke() and invokeRepeating()
// below, so a rename has to be made in both places.
void menuskript::registerOperations(OperationBuilder<menuskript>& ops) {
  ops.add("Play", &menuskript::Play).add("playMP", &menuskript::playMP).add("back", &menuskript::back);
  ops.add("next", &menuskript::next).add("prev", &menuskript::prev);
  ops.add("nacistHru", &menuskript::nacistHru).add("nacistHru2", &menuskript::nacistHru2);
  ops.add("nacistHru3", &menuskript::nacistHru3).add("nacistHru4", &menuskript::nacistHru4);
  ops.add("nacistHru5", &menuskript::nacistHru5).add("nacistHru6", &menuskript::nacistHru6);
  ops.add("BackMP", &menuskript::BackMP).add("QualityLevelSlider", &menuskript::QualityLevelSlider);
  ops.add("reklamaReward", &menuskript::reklamaReward);
  ops.add("facebook", &menuskript::facebook).add("youtube", &menuskript::youtube).add("google", &menuskript::google);
  ops.add("moregames", &menuskript::moregames).add("rate", &menuskript::rate).add("exit", &menuskript::exit);
  ops.add("updateLabel", &menuskript::updateLabel).add("viewer", &menuskript::viewer);
  ops.add("play2", &menuskript::play2).add("play3", &menuskript::play3).add("google2", &menuskript::google2);
  ops.add("pripojit", &menuskript::pripojit).add("LoadLevel", &menuskript::LoadLevel);
}

menuskript::menuskript() {
  for (size_t i = 0; i < nazvy.size(); ++i) nazvy[i] = std::string(kMenuNames[i]);
  levelReq = kLevelReq;
}

std::string menuskript::bestScoreText(int score) {
  // Widened before negating, because the lowest int has no positive counterpart in int.
  std::string digits = std::to_string(score < 0 ? -static_cast<long long>(score) : score);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // Puts a comma wherever the digits still to come are a multiple of three: for 1234567 that is
    // before i = 1 and i = 4, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return std::string("BEST SCORE: ") + (score < 0 ? "-" : "") + grouped;
}

// [SECTION] scene start and frame

void menuskript::start() {
  PrefsStore& store = runtime().prefs();
  // A town left while paused must not keep the menu paused. The window keeps the screen awake.
  runtime().time().timeScale = 1.0f;
  // Must come before the reads below, so that a new store already holds level 3 and xp 0 when the
  // labels are filled.
  firstRunInit(store, amazon);
  const int best = store.GetInt(keys::skore);
  if (best > 0)
    if (Label* l = firstLabel(bestskore)) l->text = bestScoreText(best);
  if (Slider* s = slider.get()) s->setValueWithoutNotify(store.GetFloat(keys::xp));
  if (Label* l = levelLabel.get()) l->text = "LEVEL: " + std::to_string(store.GetInt(keys::level));
  if (Slider* q = SetQualityLevelSlider.get()) q->setValueWithoutNotify(store.GetFloat(keys::setQualityLevel));
  // Called by hand because the slider was just set without notifying; this applies the stored
  // quality.
  QualityLevelSlider();
  updateLabel();
  // Besides refreshing the display, this poll turns xp into levels; the daily claim below only
  // adds xp and relies on it.
  invokeRepeating("updateLabel", 0.5f, 0.5f);
  // Reaches higher than the 800 MB test in QualityLevelSlider(): a machine with 850 MB gets the
  // lower texture limit here but no warning.
  if (store.GetInt(keys::ram) < 900) runtime().quality().setMasterTextureLimit(1);

  if (GameObject* d = daily.get())
    if (auto* panel = d->getComponent<RewardPanel>()) {
      panel->onDailyClaim = [this](const DailyReward& r) { grantDailyReward(runtime().prefs(), r.amount); };
      panel->onTimedClaim = [this](int amount) {
        applyTimedReward(runtime().prefs(), amount);
        updateLabel();
      };
    }
}

void menuskript::update() {
  Runtime& rt = runtime();
  if (rt.input().getKeyDown("H")) {
    rt.prefs().DeleteAll();
    Log::info("store cleared, level restarted");
    // The reload runs start() again, and firstRunInit() refills the emptied store.
    if (const Scene* s = rt.activeScene()) rt.loadSceneAsync(s->buildIndex);
  }
  const double now = rt.time().time;
  // Takes off at most one second per frame, and only while odpocet is set; cas holds the time of
  // the last step.
  if (now - cas > 1.0 && odpocet) {
    cas = now;
    cas2 -= 1.0f;
    if (Label* l = lobbyTimeLabel.get()) l->text = "TIME TO CHOOSE ROOM: " + std::to_string(static_cast<int>(cas2));
    lobby("setCas2", cas2);
    if (cas2 <= 0.0f) {
      // Time is up: leaves the room and the connection just as the back button does.
      BackMP();
      odpocet = false;
    }
  }
}

// [SECTION] pages

void menuskript::show(int section, bool on) {
  // Numbers outside sekce are ignored, so the fixed page numbers used below also work with a
  // shorter list.
  if (section >= 0 && section < static_cast<int>(sekce.size())) setShown(sekce[static_cast<size_t>(section)], on);
}

void menuskript::playCamera(const char* clip) {
  Camera* cam = Camera::main(runtime());
  if (!cam) return;
  if (auto* anim = cam->gameObject().getComponent<LegacyAnimation>()) anim->play(clip);
}

void menuskript::Play() {
  setShown(pamet, false);
  // The warning was just hidden; a blink still running would show it again on the next page.
  if (blink_) stopSequence(blink_);
  blink_ = 0;
  runtime().prefs().SetInt(keys::single, 1);
  show(6, false);
  // hra is false while the camera travels between pages, so a second press cannot start another
  // move or schedule play2() twice.
  if (!hra) return;
  hra = false;
  invoke("play2", kPageMoveSeconds);
  playCamera("MenuKamera");
  show(0, false);
  runtime().prefs().SetInt(keys::selectedDino, 0);
  setShown(daily, false);
}

void menuskript::playMP() {
  runtime().prefs().SetInt(keys::single, 0);
  show(6, false);
  if (!hra) return;
  setShown(daily, false);
  hra = false;
  invoke("play2", kPageMoveSeconds);
  playCamera("MenuKamera");
  show(0, false);
  runtime().prefs().SetInt(keys::selectedDino, 0);
}

void menuskript::play2() {
  hra = true;
  // Runs after the camera move. Sections 1 to 5 make up the selection page; section 6 joins them
  // only when a score above 0 is stored.
  for (int i = 1; i <= 5; ++i) show(i, true);
  show(6, runtime().prefs().GetInt(keys::skore) > 0);
}

void menuskript::back() {
  if (!hra) return;
  hra = false;
  invoke("play3", kPageMoveSeconds);
  playCamera("MenuKamera2");
  // Hidden at once, whereas section 0 returns only in play3(), when the camera has arrived.
  for (int i = 1; i <= 6; ++i) show(i, false);
}

void menuskript::play3() {
  hra = true;
  show(0, true);
  setShown(daily, true);
}

// [SECTION] carousel

void menuskript::next() {
  // dinosauri may be shorter than the roster or hold unset entries; there is then no model to
  // hide, but the index still moves.
  if (GameObject* m = indexDynosaura >= 0 && indexDynosaura < static_cast<int>(dinosauri.size())
                          ? dinosauri[static_cast<size_t>(indexDynosaura)].get()
                          : nullptr)
    m->setActive(false);
  indexDynosaura = indexDynosaura + 1 >= kRosterSize ? 0 : indexDynosaura + 1;
  showCarousel();
}

void menuskript::prev() {
  if (GameObject* m = indexDynosaura >= 0 && indexDynosaura < static_cast<int>(dinosauri.size())
                          ? dinosauri[static_cast<size_t>(indexDynosaura)].get()
                          : nullptr)
    m->setActive(false);
  // Wraps from 0 to kRosterSize - 1, as next() wraps the other way, which keeps the index valid
  // for showCarousel().
  indexDynosaura = indexDynosaura - 1 < 0 ? kRosterSize - 1 : indexDynosaura - 1;
  showCarousel();
}

void menuskript::showCarousel() {
  PrefsStore& store = runtime().prefs();
  const auto i = static_cast<size_t>(indexDynosaura);
  // levelReq and nazvy are indexed unchecked here, so indexDynosaura must already lie within the
  // roster. Only dinosauri is tested for length, further down.
  const int required = levelReq[i];
  // Reaching the required level is enough: level 3 hides sections 5 and 6 for a requirement of 4
  // but not for one of 3.
  if (store.GetInt(keys::level) < required) {
    setShown(levelReqq, true);
    if (Label* l = firstLabel(levelReqq)) l->text = "LEVEL REQ: " + std::to_string(required);
    show(5, false);
    show(6, false);
  } else {
    setShown(levelReqq, false);
    show(5, true);
    show(6, store.GetInt(keys::skore) > 0);
  }
  if (i < dinosauri.size()) {
    if (GameObject* m = dinosauri[i].get()) {
      // Models are built when first shown; one that already has children is reused on later
      // visits.
      if (buildDinosaur && m->children().empty()) buildDinosaur(*m, indexDynosaura);
      m->setActive(true);
    }
  }
  if (Label* l = nazevDino.get()) l->text = upperCase(nazvy[i]);
  // A locked species is stored too; it cannot start, as the town buttons are hidden.
  store.SetInt(keys::selectedDino, indexDynosaura);
}

// [SECTION] towns and lobby

void menuskript::town(int k) {
  // The mode was stored by Play() or playMP(). Single player loads the scene directly; otherwise
  // the press only opens the lobby for town k.
  if (runtime().prefs().GetInt(keys::single) == 1) {
    // A second press while a town loads would start a second, racing load.
    if (loadingTown_) return;
    loadingTown_ = true;
    startSequence(LoadLevel(kTownScenes[static_cast<size_t>(k)]));
    return;
  }
  pripojit();
  lobbyTown = k;
  lobby("setShow", true);
  lobby("setIndexCheckboxu", k);
  // The first four objects give way to the fifth while the lobby is open; BackMP() swaps them
  // back.
  for (size_t i = 0; i < 4 && i < MPObjekty.size(); ++i) setShown(MPObjekty[i], false);
  if (MPObjekty.size() > 4) setShown(MPObjekty[4], true);
}

// An empty Value means a call without arguments, which is how refreshRooms is sent below.
void menuskript::lobby(const char* op, const Value& v) {
  // The lobby component sits on this object once multiplayer exists; until then nobody listens.
  if (Component* w = gameObject().getComponent("WorkerMenu")) w->call(op, typeOf(v) == ValueType::None ? Args{} : Args{v});
}

void menuskript::pripojit() {
  odpocet = true;
  // Each entry restarts the countdown from the full time, and the lobby is sent the same number
  // further down.
  cas2 = kLobbySeconds;
  if (Label* l = lobbyTimeLabel.get()) l->text = "TIME TO CHOOSE ROOM: " + std::to_string(static_cast<int>(cas2));
  setShown(daily, false);
  advert("InterstitialAd");
  lobby("setCas2", cas2);
  lobby("setPlay2", true);
  NetSession& net = runtime().service<NetSession>();
  net.automaticallySyncScene = true;
  net.setMessageQueueRunning(true);
  // Connects only from the fresh state, so entering again while a connection exists or is being
  // made does not start another.
  if (net.clientState() == ClientState::PeerCreated) net.connect(protocol::kGameVersion);
  // A name already set is kept; only an empty one gets a random nick.
  if (net.nick().empty()) net.setNick(protocol::randomNick(runtime().random()));
  lobby("refreshRooms", Value{});
}

void menuskript::BackMP() {
  NetSession& net = runtime().service<NetSession>();
  // The timer or the player may leave before a connection was made; the page is restored in either
  // case.
  if (net.connected()) {
    net.leaveRoom();
    net.disconnect();
  }
  lobby("setPlay2", false);
  lobby("setShow", false);
  for (size_t i = 0; i < 4 && i < MPObjekty.size(); ++i) setShown(MPObjekty[i], true);
  if (MPObjekty.size() > 4) setShown(MPObjekty[4], false);
  // Left by hand: the timer stops too, or it would leave again later from another page.
  odpocet = false;
}

// name is taken by value: the coroutine keeps its own copy in its frame while suspended, whatever
// happens to the caller's string.
Sequence menuskript::LoadLevel(std::string name) {
  if (GameObject* l = loadingobject.get()) l->setActive(true);
  co_await followLoad(runtime().loadSceneAsync(name), loadingUI, false);
}

// [SECTION] experience, quality, adverts, links

void menuskript::updateLabel() {
  // Not just a read: it may raise the stored level and reset xp, so the slider and label use the
  // values it returns.
  const LevelView v = levelRefresh(runtime().prefs());
  if (Slider* s = slider.get()) s->setValueWithoutNotify(v.xp);
  if (Label* l = levelLabel.get()) l->text = "LEVEL: " + std::to_string(v.level);
}

void menuskript::QualityLevelSlider() {
  Slider* q = SetQualityLevelSlider.get();
  if (!q) return;
  const float v = q->value();
  const float positions[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  // Exact comparison works because quarters are exact in binary floating point. A value between
  // the stops, such as 0.3, leaves the level as it is but is still stored.
  for (int level = 0; level < 5; ++level)
    if (v == positions[level]) runtime().quality().setQualityLevel(level, true);
  PrefsStore& store = runtime().prefs();
  store.SetFloat(keys::setQualityLevel, v);
  const int ram = store.GetInt(keys::ram);
  if (ram < 800) {
    if (Label* l = firstLabel(pamet))
      l->text = "Your ram memory is only " + std::to_string(ram) + " mb, texture quality will be reduced";
    runtime().quality().setMasterTextureLimit(1);
    // One blink at a time: a new slider move restarts it instead of running two against each other.
    if (blink_) stopSequence(blink_);
    // The handle is kept so that Play() or another slider move can stop this blink.
    blink_ = startSequence(blink());
  }
}

Sequence menuskript::blink() {
  GameObject* p = pamet.get();
  if (!p) co_return;
  // Each step looks the object up again through the reference instead of using p across waits,
  // during which the object may go away.
  ObjectRef ref(p);
  // Waits before each toggle: on at 1 s, off at 2, on at 3, off at 4, on at 5, and off at 10 after
  // a longer last showing. An odd number of steps would end on "on" before the final hide.
  const float steps[] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 5.0f};
  bool on = false;
  for (float s : steps) {
    co_await wait(s);
    on = !on;
    setShown(ref, on);
  }
  setShown(ref, false);
}

// Does nothing when the scene has no tagged holder or the holder lacks the component, so callers
// need no check.
void menuskript::advert(const char* component) {
  GameObject* holder = runtime().findWithTag(kAdvertHolder);
  if (!holder) return;
  if (Component* c = holder->getComponent(component)) c->call("ShowAd");
}

void menuskript::reklamaReward() { advert("RewardedAdsButton"); }

// The settings are read at each press rather than kept, here and in the other link operations.
void menuskript::facebook() { runtime().service<Links>().open(GameSettings::from(runtime().settings()).facebookUrl); }
void menuskript::youtube() { runtime().service<Links>().open(GameSettings::from(runtime().settings()).youtubeUrl); }
void menuskript::google() {
  runtime().service<Links>().open(GameSettings::from(runtime().settings()).googleUrl);
  invoke("google2", 1.0f);
}
void menuskript::moregames() {
  runtime().service<Links>().open(amazon ? GameSettings::from(runtime().settings()).alternativeStoreUrl : std::string("market://search?q=pub:Stomptown"));
}

void menuskript::exit() { runtime().requestQuit(); }
// Loads without the progress display that LoadLevel() gives a town.
void menuskript::viewer() { runtime().loadSceneAsync("Viewer"); }

}  // namespace stomp
