/*
 * Checks playback timing, voice counts and mixed sample values without listening to anything.
 * Sources on objects hand voices to the AudioSystem, and a voice moves on either when frames run
 * or when a test calls mix, which also writes interleaved left and right samples. Clips made of
 * one constant value or a straight ramp let the expected output be worked out by hand. Some tests
 * use an AudioSystem alone, with no Runtime, to control the advance to the exact sample.
 */
#include "platform/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

using namespace stomp;

namespace {

// The clip holds seconds × 44100 equal samples, so 0.5 s gives 22050. With a flat signal, a mixed
// sample is just the sum of value times volume, wherever each voice has got to.
AudioClipRef constant(float seconds, float value, const char* name = "dc") {
  return std::make_shared<AudioClip>(name, std::vector<float>(static_cast<size_t>(seconds * 44100.0f), value));
}

// Sample i has the value i / frames, so an output value tells which clip position was read.
AudioClipRef ramp(int frames) {
  std::vector<float> pcm(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) pcm[static_cast<size_t>(i)] = static_cast<float>(i) / static_cast<float>(frames);
  return std::make_shared<AudioClip>("ramp", std::move(pcm));
}

struct Speaker {
  Runtime rt;
  AudioSystem* audio = rt.addSystem<AudioSystem>();
  GameObject* obj = rt.createObject("dino");
  AudioSource* src = obj->addComponent<AudioSource>();
  void run(int frames) {
    for (int i = 0; i < frames; ++i) rt.frame(1.0f / 60.0f);
  }
};

}  // namespace

TEST(AudioSource, IsPlayingEndsWhenTheClipHasPlayedOutAtItsPitch) {
  struct Case { float pitch; int framesToEnd; };  // a 0.5 s clip at 60 frames per second
  // Frames to the end are 0.5 s × 60 / pitch: 30, 15 and 60. Checking one frame before and then at
  // that count pins the end to a single frame.
  for (const Case c : {Case{1.0f, 30}, Case{2.0f, 15}, Case{0.5f, 60}}) {
    Speaker s;
    s.src->clip = constant(0.5f, 0.1f);
    s.src->pitch = c.pitch;
    s.src->play();
    s.run(c.framesToEnd - 1);
    EXPECT_TRUE(s.src->isPlaying()) << c.pitch;
    s.run(1);
    EXPECT_FALSE(s.src->isPlaying()) << c.pitch;
    EXPECT_EQ(s.audio->voiceCount(), 0);
  }
}

TEST(AudioSource, OneShotsOverlapEachOtherAndTheMainClip) {
  Speaker s;
  s.src->clip = constant(1.0f, 0.2f, "music");
  s.src->play();
  const AudioClipRef step = constant(0.5f, 0.1f, "step");
  s.src->playOneShot(step);
  s.run(15);
  // The first step began 15 frames earlier and lasts 30, so both steps and the main clip sound
  // together here.
  s.src->playOneShot(step, 0.5f);
  s.run(1);
  EXPECT_EQ(s.audio->voiceCount(), 3);
  // Each output frame takes two floats, left then right.
  std::vector<float> out(2 * 64);
  s.audio->mix(out.data(), 64);
  EXPECT_NEAR(out[0], 0.2f + 0.1f + 0.05f, 1e-5f);
  EXPECT_NEAR(out[1], out[0], 1e-6f);
  s.run(14);  // the first one-shot is over, the second still sounds
  EXPECT_EQ(s.audio->voiceCount(), 2);
  // The count stays at 2, the new main clip and the second step, so starting the main clip leaves
  // one-shots alone.
  s.src->play();  // replaces the main clip only
  EXPECT_EQ(s.audio->voiceCount(), 2);
  s.src->stop();
  EXPECT_FALSE(s.src->isPlaying());
}

TEST(AudioSource, VolumeAndPitchAreReadLiveByPlayingVoices) {
  Speaker s;
  s.src->clip = constant(1.0f, 0.5f);
  s.src->loop = true;
  s.src->play();
  // Set after play, yet the voice follows it: 0.5 × 0.5 = 0.25.
  s.src->volume = 0.5f;
  s.run(1);
  std::vector<float> out(2 * 16);
  s.audio->mix(out.data(), 16);
  EXPECT_NEAR(out[0], 0.25f, 1e-5f);
  s.src->pitch = 2.0f;
  const float before = s.src->time();
  // Six frames are 0.1 s of real time, which at pitch 2 covers 0.2 s of the clip. The 1 s clip
  // does not wrap in that span, so the difference of the two times is valid.
  s.run(6);
  EXPECT_NEAR(s.src->time() - before, 0.2f, 1e-3f);
}

TEST(AudioSource, LoopingKeepsPlayingUntilLoopIsCleared) {
  Speaker s;
  s.src->clip = constant(0.25f, 0.1f);
  s.src->loop = true;
  s.src->play();
  // One second is four passes of the 0.25 s clip.
  s.run(60);
  EXPECT_TRUE(s.src->isPlaying());
  s.src->loop = false;
  // A full pass is 15 frames, so 16 are enough wherever in the clip the loop was cleared.
  s.run(16);  // at most one more pass
  EXPECT_FALSE(s.src->isPlaying());
}

TEST(AudioSource, ADisabledSourceIsSilentAndPlayOnAwakeStartsOnEnable) {
  Speaker s;
  s.src->clip = constant(2.0f, 0.1f);
  s.src->play();
  // Disabling ends the voice rather than pausing it, and play is refused with a log line until the
  // source is enabled again.
  s.src->setEnabled(false);
  EXPECT_FALSE(s.src->isPlaying());
  LogCapture log;
  s.src->play();
  EXPECT_FALSE(s.src->isPlaying());
  EXPECT_TRUE(log.contains("is disabled; play ignored"));
  s.src->playOnAwake = true;
  s.src->setEnabled(true);
  EXPECT_TRUE(s.src->isPlaying());
  s.obj->setActive(false);
  EXPECT_FALSE(s.src->isPlaying());
}

TEST(AudioSource, DestroyingTheObjectStopsItsVoices) {
  Speaker s;
  s.src->clip = constant(2.0f, 0.1f);
  s.src->play();
  s.src->playOneShot(s.src->clip);
  s.rt.destroy(s.obj);
  // The clip lasts 2 s, so one frame could not have ended either voice by itself.
  s.run(1);
  EXPECT_EQ(s.audio->voiceCount(), 0);
}

TEST(AudioSystem, PitchedVoicesInterpolateBetweenSamples) {
  AudioSystem audio;
  const AudioClipRef r = ramp(1000);
  audio.playClip(r, 1.0f, 0.5f);
  std::vector<float> out(2 * 8);
  audio.mix(out.data(), 8);
  // At pitch 0.5 output frame k reads clip position k / 2. For k = 3 that is 1.5, halfway between
  // samples 1 and 2, giving 0.0015; without interpolation the odd frames would miss.
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(out[2 * static_cast<size_t>(k)], 0.5f * static_cast<float>(k) / 1000.0f, 1e-6f) << k;
}

TEST(AudioSystem, MixingAndSilentAdvanceEndVoicesOnTheSameFrame) {
  AudioSystem a, b;
  const AudioClipRef c = ramp(1000);
  a.playClip(c, 1.0f, 1.3f);
  b.playClip(c, 1.0f, 1.3f);
  std::vector<float> out(2 * 100);
  for (int i = 0; i < 7; ++i) {
    a.mix(out.data(), 100);
    b.advance(100);
    // The counts are compared after every block, so a voice ending in a different block in one
    // system shows up at once.
    EXPECT_EQ(a.voiceCount(), b.voiceCount()) << i;
  }
  EXPECT_EQ(a.voiceCount(), 1);  // 700 frames at 1.3 is 910 of 1000
  // The eighth block brings the position to 800 × 1.3 = 1040, past the 1000 samples.
  a.mix(out.data(), 100);
  EXPECT_EQ(a.voiceCount(), 0);
}

TEST(AudioSystem, OutputIsClampedAndTheOldestOneShotGivesWayBeyondTheVoiceLimit) {
  AudioSystem audio;
  audio.maxVoices = 4;
  const AudioClipRef loud = constant(1.0f, 0.9f);
  uint64_t first = 0;
  // The fifth clip exceeds the limit of four, and the voice given up is the first one started.
  for (int i = 0; i < 5; ++i) {
    const uint64_t id = audio.playClip(loud);
    if (i == 0) first = id;
  }
  EXPECT_EQ(audio.voiceCount(), 4);
  EXPECT_FALSE(audio.voicePlaying(first));
  std::vector<float> out(2 * 4);
  audio.mix(out.data(), 4);
  // Four voices of 0.9 add up to 3.6, which is held at 1.
  EXPECT_FLOAT_EQ(out[0], 1.0f);
}

TEST(AudioSystem, SpatialSourcesFadeWithDistanceAndPanTowardTheirSide) {
  Speaker s;
  GameObject* ears = s.rt.createObject("camera");
  s.audio->setListener(ears);
  s.src->clip = constant(1.0f, 0.5f);
  s.src->spatialBlend = 1.0f;
  s.src->minDistance = 1.0f;
  s.src->maxDistance = 50.0f;
  s.src->loop = true;
  s.src->play();
  struct Case { Vec3 at; float left; float right; };
  // Straight ahead at the minimum distance both sides keep the full 0.5. At 4 units to the right
  // the gain is 1 / 4, all of it on the right: 0.125. At 80 units, beyond the maximum of 50,
  // nothing is heard.
  for (const Case& c : {Case{Vec3(0, 0, 1), 0.5f, 0.5f}, Case{Vec3(4, 0, 0), 0.0f, 0.125f}, Case{Vec3(0, 0, 80), 0.0f, 0.0f}}) {
    s.obj->transform().setPosition(c.at);
    s.run(1);
    std::vector<float> out(2 * 4);
    s.audio->mix(out.data(), 4);
    EXPECT_NEAR(out[0], c.left, 1e-4f) << c.at.x << "," << c.at.z;
    EXPECT_NEAR(out[1], c.right, 1e-4f) << c.at.x << "," << c.at.z;
  }
}

TEST(AudioSystem, WithOrWithoutADeviceVoicesEndAtTheSameTime) {
  // The last argument 0 keeps a driver already chosen in the environment. It has to be set before
  // the device is opened.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Speaker s;
  LogCapture log;
  const bool opened = s.audio->openDevice();
  // Opening may succeed or fail on the machine running the test; the timing below must hold in
  // both cases.
  EXPECT_EQ(s.audio->deviceOpen(), opened);
  EXPECT_TRUE(log.contains("audio:"));
  s.src->clip = constant(0.5f, 0.1f);
  s.src->play();
  s.run(29);
  EXPECT_TRUE(s.src->isPlaying());
  s.run(1);
  EXPECT_FALSE(s.src->isPlaying());
  s.audio->closeDevice();
  EXPECT_FALSE(s.audio->deviceOpen());
}
