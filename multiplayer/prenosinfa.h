#pragma once
// Player information of a character that is fed: its own stream (skin and hat, transform), a
// hunger bar that empties by one a second and, when it runs out, a ten-second meal at the
// feeding place with the controls frozen; points for reward triggers (each slot once in 10 s)
// and gnomes, food items ("multiItem"), teleports, and a skate mount replayed to late joiners.
// Points reach the owner's "Kills" through "doSkore"; while starving they count negative.
#include <array>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/net/NetSession.h"

namespace stomp {

class AudioSource;
class Joystick;
class Label;
class Slider;

// The three texts of a language index (2 Portuguese, 3 Spanish here); null for an index
// outside 0 … 3. The food caption of index 0 is the scene's own (empty here).
struct HungerTexts {
  const char* hungry;
  const char* wait;
  const char* foodCaption;
};
const HungerTexts* hungerTexts(int language);

// The reward slot (1 … 8) a trigger of this name pays from, 0 for none.
int rewardSlotOf(const std::string& name);

class prenosinfa : public Component, public NetStreamed {
  STOMP_COMPONENT(prenosinfa)
 public:
  static void registerOperations(OperationBuilder<prenosinfa>& ops);
  static void registerFields(FieldBuilder<prenosinfa>& fields);

  static constexpr float kMaxFood = 300.0f;

  int skinn = 0, hat = 0;
  int skinnn = 0, hatt = 0;
  ObjectRef player;
  ObjectRef spawnjidlo;
  ObjectRef joystick;  // the joystick's canvas object
  ObjectRef skateIcon;
  Ref<Joystick> joystick2;
  ObjectRef GUIzrani;
  ObjectRef miska;
  std::array<Ref<Label>, 3> casLabel;
  std::string ruskyFont = "ruskyFont";
  Vec3 position{0.0f};
  Quat rotation = kIdentityRotation;
  float smoothing = 10.0f;
  float cas = 0.0f;
  float jidlo = 120.0f;
  bool konec = false;
  std::string Wait = "Wait";
  std::array<bool, 9> odmenaVypnuta{};
  bool zere = false;
  bool naSkatu = false;
  AudioClipRef zraniZvuk, ChramstZvuk;
  Ref<AudioSource> audio;
  Ref<Slider> foodSlider;
  int jazyk = 0;

  void awake() override;
  void start() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;
  void onCollisionEnter(Collision& c) override;
  void onSerializeView(NetStream& stream) override;

  void prenos(int points);
  void doSkore(int points, PlayerRef sender);
  void Skate();
  void SkateZesednout();
  void SkateRPC();
  void SkateRPCZesednout();
  void odmena();
  void destroyObj(ObjectHandle obj);
  void zrani();
  void odmenaZapnuta1() { odmenaVypnuta[1] = false; }
  void odmenaZapnuta2() { odmenaVypnuta[2] = false; }
  void odmenaZapnuta3() { odmenaVypnuta[3] = false; }
  void odmenaZapnuta4() { odmenaVypnuta[4] = false; }
  void odmenaZapnuta5() { odmenaVypnuta[5] = false; }
  void odmenaZapnuta6() { odmenaVypnuta[6] = false; }
  void odmenaZapnuta7() { odmenaVypnuta[7] = false; }
  void odmenaZapnuta8() { odmenaVypnuta[8] = false; }

 private:
  Sequence eatingWait();
  void reward(int slot);
  void toFeedingPlace();
  void showFood();
  void setCaption(size_t i, const std::string& text);
  void playAnimation(const char* state);
  bool remote_ = false;
};

}  // namespace stomp
