/*
 * Runs a character's hunger, meals, rewards and skate state, and streams its look and transform.
 * The update counter drains jidlo; at zero it sets konec and schedules zrani, which freezes the
 * controls and starts the eatingWait sequence that refills the bar and clears konec. Points from
 * contacts and meals go through prenos to doSkore on each copy, where konec decides whether they
 * are added or taken. Received stream values become targets that update eases a remote copy
 * toward.
 */
#include "multiplayer/prenosinfa.h"

#include <algorithm>

#include "multiplayer/Replication.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/controls/Joystick.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/gui/Widgets.h"
#include "platform/net/NetworkedObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/store/PrefsStore.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

namespace {

constexpr const char* kSkinKey = "skin";
constexpr const char* kHatKey = "cepice";
constexpr float kEatDelay = 0.3f;
constexpr float kRewardCooldown = 10.0f;

const HungerTexts kTexts[4] = {
    {"Your kitten is hungry. Wait until your kitten is fed.", "Wait:", nullptr},
    {"Ваш котенок голоден. Подождите, прежде чем проглотить.", "Подождите:", "питание"},
    {"O seu gatinho está com fome. Esperar antes de devorar.", "Esperar:", "comida"},
    {"Su gatito tiene hambre. Esperar antes de que devoran.", "Espere:", "comida"},
};

}  // namespace

// The bound 4 is the row count of kTexts, so a new language needs both changed.
const HungerTexts* hungerTexts(int language) { return language >= 0 && language < 4 ? &kTexts[language] : nullptr; }

// Names yield slots 2 to 8: trigger_skluzavka3, for example, gives 3 + 3 = 6. The two names on
// slot 8 share one cooldown, so using either closes both.
int rewardSlotOf(const std::string& name) {
  if (name == "Pisk1") return 2;
  if (name == "Pisk2") return 3;
  for (int i = 1; i <= 4; ++i)
    if (name == "trigger_skluzavka" + std::to_string(i)) return 3 + i;
  if (name == "kolotoc" || name == "trampolina") return 8;
  return 0;
}

// These names are the strings that invoke and rpc look up, including the "odmenaZapnuta" names
// that reward builds from a slot number; renaming one here means changing its caller too.
void prenosinfa::registerOperations(OperationBuilder<prenosinfa>& ops) {
  ops.add("prenos", &prenosinfa::prenos)
      .addRemote("doSkore", &prenosinfa::doSkore)
      .add("Skate", &prenosinfa::Skate)
      .add("SkateZesednout", &prenosinfa::SkateZesednout)
      .addRemote("SkateRPC", &prenosinfa::SkateRPC)
      .addRemote("SkateRPCZesednout", &prenosinfa::SkateRPCZesednout)
      .add("odmena", &prenosinfa::odmena)
      .add("destroyObj", &prenosinfa::destroyObj)
      .add("zrani", &prenosinfa::zrani)
      .add("odmenaZapnuta1", &prenosinfa::odmenaZapnuta1)
      .add("odmenaZapnuta2", &prenosinfa::odmenaZapnuta2)
      .add("odmenaZapnuta3", &prenosinfa::odmenaZapnuta3)
      .add("odmenaZapnuta4", &prenosinfa::odmenaZapnuta4)
      .add("odmenaZapnuta5", &prenosinfa::odmenaZapnuta5)
      .add("odmenaZapnuta6", &prenosinfa::odmenaZapnuta6)
      .add("odmenaZapnuta7", &prenosinfa::odmenaZapnuta7)
      .add("odmenaZapnuta8", &prenosinfa::odmenaZapnuta8);
}

void prenosinfa::registerFields(FieldBuilder<prenosinfa>& f) {
  f.add("skinn", &prenosinfa::skinn)
      .add("hat", &prenosinfa::hat)
      .add("skinnn", &prenosinfa::skinnn)
      .add("hatt", &prenosinfa::hatt)
      .add("jidlo", &prenosinfa::jidlo)
      .add("konec", &prenosinfa::konec)
      .add("Wait", &prenosinfa::Wait)
      .add("zere", &prenosinfa::zere)
      .add("naSkatu", &prenosinfa::naSkatu)
      .add("jazyk", &prenosinfa::jazyk);
}

void prenosinfa::awake() {
  jidlo = 120.0f;
  PrefsStore& s = runtime().prefs();
  // These hold this machine's own saved choice, even on a remote copy; the owner's choice arrives
  // by stream in skinnn and hatt.
  skinn = s.GetInt(kSkinKey);
  hat = s.GetInt(kHatKey);
}

void prenosinfa::start() {
  Runtime& rt = runtime();
  remote_ = !ownedHere(gameObject());
  audio = gameObject().getComponent<AudioSource>();
  for (int i = 1; i <= 8; ++i) odmenaVypnuta[static_cast<size_t>(i)] = false;
  jazyk = rt.prefs().GetInt(keys::language);
  // With an index outside the table the labels keep their texts and Wait keeps its default.
  if (const HungerTexts* t = hungerTexts(jazyk)) {
    setCaption(1, t->hungry);
    Wait = t->wait;
    if (t->foodCaption) setCaption(2, t->foodCaption);
    if (jazyk == 1) {
      const float sizes[3] = {22.0f, 22.0f, 25.0f};
      for (size_t i = 0; i < 3; ++i)
        if (Label* l = casLabel[i].get()) {
          l->font = ruskyFont;
          l->fontSize = sizes[i];
        }
    }
  }
  spawnjidlo = rt.findWithTag("Respawn");
  // Starting the hunger clock at the present keeps the first unit from being taken at once when
  // the scene loads late in the run.
  cas = static_cast<float>(rt.time().time);
}

// Label 0 is the meal countdown, 1 the hunger text and 2 the food caption; an unset label is
// skipped.
void prenosinfa::setCaption(size_t i, const std::string& text) {
  if (Label* l = casLabel[i].get()) l->text = text;
}

void prenosinfa::showFood() {
  // The slider takes a fraction of the full bar: the initial 120 shows as 120 / 300 = 0.4.
  if (Slider* s = foodSlider.get()) s->setValueWithoutNotify(jidlo / kMaxFood);
}

void prenosinfa::playAnimation(const char* state) {
  if (GameObject* p = player.get())
    if (auto* a = p->getComponentInChildren<Animator>()) a->play(state);
}

// [SECTION] every frame: smoothing and hunger

void prenosinfa::update() {
  Runtime& rt = runtime();
  if (remote_)
    if (GameObject* p = player.get()) {
      // The easing step scales with frame time: at 50 frames a second it is 0.02 * 10 = 0.2.
      const float t = rt.time().deltaTime * smoothing;
      p->transform().setPosition(easePosition(p->transform().position(), position, t));
      p->transform().setRotation(easeRotation(p->transform().rotation(), rotation, t));
    }
  const float now = static_cast<float>(rt.time().time);
  // At most one unit goes per frame, however long the frame was, because cas is then set to the
  // present. While konec is set the bar is left to the meal.
  if (now - cas > 1.0f && !konec) {
    jidlo -= 1.0f;
    showFood();
    if (jidlo <= 0.0f) {
      jidlo = 0.0f;
      // Set before the delayed zrani, so the frames in between cannot schedule a second meal.
      konec = true;
      if (naSkatu) SkateZesednout();
      invoke("zrani", kEatDelay);
    }
    cas = now;
  }
}

// [SECTION] eating

void prenosinfa::toFeedingPlace() {
  GameObject* p = player.get();
  const GameObject* place = spawnjidlo.get();
  if (!p || !place) return;
  const float r = static_cast<float>(runtime().random().range(-2, 3));
  // The random offset runs along x only, so characters sent here together need not land on one
  // spot.
  p->transform().setLocalPosition(place->transform().localPosition() + Vec3(r, 0, 0));
}

// Coming from update, konec is already set, so the 400 points are a penalty: a score of 250 drops
// to 0, not below. The speeds zeroed here are restored by eatingWait.
void prenosinfa::zrani() {
  zere = true;
  prenos(400);
  toFeedingPlace();
  if (GameObject* p = player.get()) p->transform().setLocalEulerAngles(Vec3(0, 180, 0));
  playAnimation("A_eat");
  if (Joystick* j = joystick2.get()) j->speedVertical = j->speedHorizontal = 0.0f;
  if (GameObject* o = joystick.get()) o->setActive(false);
  if (GameObject* o = skateIcon.get()) o->setActive(false);
  if (GameObject* o = GUIzrani.get()) o->setActive(true);
  if (GameObject* o = miska.get()) o->setActive(true);
  startSequence(eatingWait());
}

Sequence prenosinfa::eatingWait() {
  auto sound = [this] {
    if (AudioSource* a = audio.get(); a && zraniZvuk) {
      a->clip = zraniZvuk;
      a->play();
    }
  };
  sound();
  setCaption(0, Wait + ": 0:10");
  for (int step = 1; step <= 9; ++step) {
    co_await wait(1.0);
    // Assigned rather than added, so food picked up during the meal is overwritten at the next
    // step. Nine steps leave 180; the tenth second follows the loop.
    jidlo = 20.0f * static_cast<float>(step);
    showFood();
    if (step == 4) sound();
    setCaption(0, Wait + ": 0:" + std::to_string(10 - step));
  }
  co_await wait(1.0);
  playAnimation("A_idle");
  if (GameObject* o = joystick.get()) o->setActive(true);
  if (Joystick* j = joystick2.get()) {
    // Fixed speeds are put back, not the ones the joystick had before the meal.
    j->speedVertical = 1.3f;
    j->speedHorizontal = 90.0f;
  }
  zere = false;
  if (GameObject* o = GUIzrani.get()) o->setActive(false);
  if (GameObject* o = miska.get()) o->setActive(false);
  // Hunger resumes and points count upward again. cas still dates from before the meal, so the
  // next update takes a unit straight away, 180 to 179.
  konec = false;
}

// [SECTION] points

void prenosinfa::prenos(int points) {
  if (auto* view = gameObject().getComponent<NetworkedObject>())
    view->rpc("doSkore", net::Target::All, {points, runtime().service<NetSession>().localPlayer()});
}

// Hunger and contacts run on remote copies too, so several machines may send points for one
// character. Only the owner's copy goes on, and only for points its own player sent, which keeps
// one event from counting several times.
void prenosinfa::doSkore(int points, PlayerRef sender) {
  NetSession& n = runtime().service<NetSession>();
  if (!ownedHere(gameObject())) return;
  if (sender.actorNumber != n.localPlayer().actorNumber) {
    Log::info("doSkore: refused " + std::to_string(points) + " points from player " + std::to_string(sender.actorNumber));
    return;
  }
  // With 30 kills, 50 points make 80, or 0 while konec is set.
  int32_t kills = 0;
  if (!playerInt(n, n.localPlayer().actorNumber, "Kills", kills)) {
    Log::warning("doSkore: the player has no Kills yet; the points are lost");
    return;
  }
  // 64-bit on the way, so no sum of two ints overflows.
  const int64_t now = konec ? std::max<int64_t>(0, int64_t{kills} - points) : int64_t{kills} + points;
  n.setLocalPlayerProperties({{"Kills", static_cast<int32_t>(std::clamp<int64_t>(now, INT32_MIN, INT32_MAX))}});
}

void prenosinfa::odmena() { prenos(runtime().random().range(25, 75)); }

// The slot must be 1 to 8. Slot 5 stays closed until odmenaZapnuta5 clears its flag; index 0 has
// no such operation and would never reopen.
void prenosinfa::reward(int slot) {
  bool& off = odmenaVypnuta[static_cast<size_t>(slot)];
  if (off) return;
  off = true;
  odmena();
  invoke("odmenaZapnuta" + std::to_string(slot), kRewardCooldown);
}

// A handle that no longer resolves is ignored, and an object without a NetworkedObject is left in
// place.
void prenosinfa::destroyObj(ObjectHandle obj) {
  GameObject* o = runtime().resolve(obj);
  if (!o) return;
  if (auto* view = o->getComponent<NetworkedObject>()) runtime().service<NetSession>().destroy(view->viewId);
}

// [SECTION] contacts

void prenosinfa::onTriggerEnter(Collider& other) {
  GameObject& o = other.gameObject();
  if (o.tag() == "multiItem") {
    if (AudioSource* a = audio.get(); a && ChramstZvuk) a->playOneShot(ChramstZvuk);
    jidlo = std::min(jidlo + 60.0f, kMaxFood);
    showFood();
    destroyObj(o.handle());
  } else if (o.tag() == "gnome") {
    odmena();
  } else if (o.tag() == "teleport") {
    toFeedingPlace();
  }
  // Stands outside the tag chain, so an object handled above can also pay by its name.
  if (const int slot = rewardSlotOf(o.name())) reward(slot);
}

void prenosinfa::onCollisionEnter(Collision& c) {
  // Slot 1 belongs to the ball alone; rewardSlotOf never returns it.
  if (c.gameObject && c.gameObject->tag() == "Ball") reward(1);
}

// [SECTION] skate

void prenosinfa::Skate() {
  // naSkatu changes only on the copy where this is called; the remote calls do not set it. The
  // dismount is buffered as well, so a late joiner who replays the mount also gets its end.
  naSkatu = true;
  if (auto* view = gameObject().getComponent<NetworkedObject>()) view->rpc("SkateRPC", net::Target::AllBuffered);
}

void prenosinfa::SkateZesednout() {
  naSkatu = false;
  if (auto* view = gameObject().getComponent<NetworkedObject>()) view->rpc("SkateRPCZesednout", net::Target::AllBuffered);
}

void prenosinfa::SkateRPC() {
  runtime().sendMessage(gameObject(), "nasednoutNaSkate2", {}, MessageOptions::DontRequireReceiver);
}

void prenosinfa::SkateRPCZesednout() {
  runtime().sendMessage(gameObject(), "sesednoutZeSkate2", {}, MessageOptions::DontRequireReceiver);
}

// [SECTION] stream

void prenosinfa::onSerializeView(NetStream& s) {
  // The order and exact types written here must match the reads below: two int32_t, a Vec3, a
  // Quat.
  if (s.writing()) {
    const GameObject* p = player.get();
    s.values_.emplace_back(std::in_place_type<int32_t>, skinn);
    s.values_.emplace_back(std::in_place_type<int32_t>, hat);
    s.values_.emplace_back(std::in_place_type<Vec3>, p ? p->transform().position() : Vec3(0.0f));
    s.values_.emplace_back(std::in_place_type<Quat>, p ? p->transform().rotation() : kIdentityRotation);
    return;
  }
  // Reading into locals first means a short or rejected stream leaves the previous targets whole.
  int32_t skin = 0, hatIndex = 0;
  Vec3 pos;
  Quat rot;
  if (!s.read(skin) || !s.read(hatIndex) || !s.read(pos) || !s.read(rot)) return;
  // A rotation of almost zero length is refused because normalizing it would divide by nearly zero
  // and spoil the transform.
  if (!finite(pos) || !finite(rot) || glm::dot(rot, rot) < 1e-6f) {
    Log::warning("prenosinfa: a stream with a position or rotation that is not a number was ignored");
    return;
  }
  skinnn = skin;
  hatt = hatIndex;
  position = pos;
  rotation = glm::normalize(rot);
}

}  // namespace stomp
