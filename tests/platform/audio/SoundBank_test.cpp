/*
 * Checks the bank that synthesises the game's sounds from a seed and a list of voices. Clips are
 * handed out by name, but their samples are made when first read, and the same seed and name must
 * give the same samples however they were asked for. Most tests share one bank, whose clips may
 * already have been read by an earlier test; the one that counts syntheses builds its own. The
 * last test works on AudioClip directly and reads one clip from several threads.
 */
#include "platform/audio/SoundBank.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "platform/core/Log.h"

using namespace stomp;

namespace {
// The number after the name is how many calls the voice gets: Rap1 to Rap6 exist and Rap7 does
// not, and the Carn calls end at Carn4.
const std::vector<Voice> kVoices = {{"Rap", 6, 260.0f, 1600.0f, 0.3f}, {"Carn", 4, 85.0f, 700.0f, 0.35f}};
const SoundBank& bank() {
  // Built on the first call and then shared by the tests in this process.
  static const SoundBank b(7, kVoices);
  return b;
}
}  // namespace

TEST(SoundBank, HasEveryClipTheCreaturesAndTownsAskFor) {
  const char* needed[] = {
      "Smallstep", "Medstep", "Largestep", "Bigstep", "Smallsplash", "Medsplash", "Largesplash", "Bite", "Swallow",
      "Chew", "Sniff1", "Sniff2", "Idlecarn", "Idleherb", "Slip", "Wind", "Carngrowl1", "Carngrowl2",
      "Carn4", "Rap6", "Rap1", "footstep1", "bleat1", "eat", "munch", "attack1", "attack2", "houseHit1",
      "carHit1", "carCrash", "explosion1", "collapse", "splash", "screamMale1", "screamFemale1", "crowdScream",
      "menuClick"};
  for (const char* n : needed) EXPECT_TRUE(bank().has(n)) << n;
  // The list above is a selection; comparing sizes also catches a bank with more or fewer clips
  // than clipNames gives for these voices.
  EXPECT_EQ(bank().size(), SoundBank::clipNames(kVoices).size());
  // A voice the bank was not given makes no calls.
  EXPECT_FALSE(bank().has("Bary1"));
  EXPECT_FALSE(bank().has("Carn5"));
}

TEST(SoundBank, EveryClipIsAudibleAndWithinFullScale) {
  for (const std::string& n : bank().names()) {
    const AudioClipRef c = bank().get(n);
    ASSERT_TRUE(c) << n;
    EXPECT_EQ(c->name(), n);
    EXPECT_EQ(c->sampleRate(), 44100);
    EXPECT_GT(c->length(), 0.02f) << n;
    EXPECT_LT(c->length(), 3.0f) << n;
    float peak = 0.0f;
    double energy = 0.0;
    for (size_t i = 0; i < c->frames(); ++i) {
      // Checked first because std::max(peak, NaN) returns peak, so a NaN would slip past the peak
      // limit.
      ASSERT_TRUE(std::isfinite(c->data()[i])) << n;
      peak = std::max(peak, std::abs(c->data()[i]));
      energy += c->data()[i] * c->data()[i];
    }
    EXPECT_LE(peak, 0.9001f) << n;
    // The root mean square of the samples. A clip with one loud click and silence after it could
    // pass a test of the peak, but not this one.
    EXPECT_GT(std::sqrt(energy / static_cast<double>(c->frames())), 0.01) << n;
  }
}

TEST(SoundBank, SameSeedSameSoundsWhateverTheOrderAndOtherSeedsDiffer) {
  // Made without a bank, so no other clip comes before it. Equality with the bank's clip shows
  // that a clip's samples do not depend on what was made earlier.
  const AudioClipRef alone = SoundBank::synthesize("Rap3", 7, kVoices);
  const AudioClipRef inBank = bank().get("Rap3");
  // std::equal below takes its length from the first clip, so the counts must agree or it would
  // read past the second.
  ASSERT_EQ(alone->frames(), inBank->frames());
  EXPECT_TRUE(std::equal(alone->data(), alone->data() + alone->frames(), inBank->data()));
  const AudioClipRef other = SoundBank::synthesize("Rap3", 8, kVoices);
  // The frame counts come first and && stops there when they differ, which keeps std::equal within
  // both clips.
  const bool same = other->frames() == alone->frames() &&
                    std::equal(alone->data(), alone->data() + alone->frames(), other->data());
  EXPECT_FALSE(same);
  // Calls of one species are not copies of each other.
  const AudioClipRef rap4 = bank().get("Rap4");
  EXPECT_FALSE(rap4->frames() == alone->frames() && std::equal(alone->data(), alone->data() + alone->frames(), rap4->data()));
}

TEST(SoundBank, AnUnknownNameIsLoggedAndGivesNoClip) {
  LogCapture log;
  EXPECT_EQ(bank().get("Rap7"), nullptr);
  EXPECT_TRUE(log.contains("no clip 'Rap7'"));
  EXPECT_EQ(SoundBank::synthesize("Rap7", 1, kVoices), nullptr);
}

TEST(SoundBank, MakesAClipsSamplesOnlyWhenFirstReadAndKeepsThem) {
  // A bank of its own, because the counter of the shared one depends on which tests ran before.
  const SoundBank fresh(7, kVoices);
  EXPECT_EQ(fresh.synthesized(), 0u);
  EXPECT_TRUE(fresh.has("Carn2"));
  EXPECT_EQ(fresh.names().size(), fresh.size());
  const AudioClipRef first = fresh.get("Carn2");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name(), "Carn2");
  EXPECT_EQ(first->sampleRate(), 44100);
  EXPECT_EQ(fresh.synthesized(), 0u) << "handing a clip out makes nothing yet";
  // length() depends on the number of samples, so this is the first call here that makes the bank
  // synthesise; the name and sample rate above did not.
  EXPECT_GT(first->length(), 0.02f);
  EXPECT_EQ(fresh.synthesized(), 1u);
  EXPECT_EQ(fresh.get("Carn2"), first) << "made once, then the same clip";
  EXPECT_EQ(fresh.synthesized(), 1u);
  // Late synthesis must give the same samples as making the clip directly with the same seed.
  const AudioClipRef alone = SoundBank::synthesize("Carn2", 7, kVoices);
  ASSERT_EQ(alone->frames(), first->frames());
  EXPECT_TRUE(std::equal(alone->data(), alone->data() + alone->frames(), first->data()));
}

TEST(AudioClip, ARecipesClipIsMadeOnceWhicheverThreadsReadItFirst) {
  std::atomic<int> runs{0};
  const AudioClip clip("hum", std::function<std::vector<float>()>([&runs] {
                         ++runs;
                         return std::vector<float>(441, 0.25f);
                       }));
  EXPECT_FALSE(clip.made());
  std::vector<std::thread> readers;
  std::atomic<size_t> framesSeen{0};
  // Four threads may be first to ask for the frame count, which needs the recipe's result.
  for (int i = 0; i < 4; ++i) readers.emplace_back([&] { framesSeen += clip.frames(); });
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(runs.load(), 1);
  EXPECT_TRUE(clip.made());
  // The sum comes out right when all four threads saw the full 441 frames; one that saw an
  // unfinished clip would lower it.
  EXPECT_EQ(framesSeen.load(), 4u * 441u);
  // 441 frames at 44100 per second are 0.01 s.
  EXPECT_FLOAT_EQ(clip.length(), 0.01f);
  EXPECT_EQ(clip.data()[440], 0.25f);
  // Index 441 is one past the last sample, and reading it relies on the guard frames.
  EXPECT_EQ(clip.data()[441], 0.0f) << "guard frames follow the samples";
}
