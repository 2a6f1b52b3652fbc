// The mixer with 64 voices playing, mixing one second of stereo audio in device-sized
// blocks; and the silent advance used when there is no sound card.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundBank.h"

using namespace stomp;

namespace {

// Times the mixer on 64 voices started from one shared sound bank, and separately the building of
// such a bank. The voices start before the timed loop, which also forces the shared bank to be
// built there, outside the measurement.
constexpr int kVoices = 64;
constexpr int kBlock = 1024;

const SoundBank& bank() {
  // Built on the first call and kept until the program ends, so it outlives each benchmark's
  // AudioSystem.
  static const SoundBank b(3);
  return b;
}

void fill(AudioSystem& audio, bool pitched) {
  // The fixed seed gives the same pitches on every run, keeping results comparable.
  std::mt19937 g(11);
  std::uniform_real_distribution<float> pitch(0.75f, 1.25f);
  const std::vector<std::string> names = bank().names();
  for (int i = 0; i < kVoices; ++i)
    audio.playClip(bank().get(names[static_cast<size_t>(i) % names.size()]), 0.5f, pitched ? pitch(g) : 1.0f, true);
}

void mixOneSecond(benchmark::State& state, bool pitched) {
  AudioSystem audio;
  fill(audio, pitched);
  std::vector<float> out(static_cast<size_t>(kBlock) * AudioSystem::kChannels);
  for (auto _ : state) {
    for (int done = 0; done < AudioSystem::kSampleRate; done += kBlock) {
      // The last block is cut to what remains of the second: at a rate of 48000, 46 full blocks
      // would leave 896.
      audio.mix(out.data(), std::min(kBlock, AudioSystem::kSampleRate - done));
      benchmark::DoNotOptimize(out.data());
    }
  }
  // A voice that ended early would make the mix cheaper, so the result is rejected unless all 64
  // remain.
  if (audio.voiceCount() != kVoices) state.SkipWithError("voices were lost");
}

void BM_MixOneSecond64VoicesPitched(benchmark::State& state) { mixOneSecond(state, true); }
BENCHMARK(BM_MixOneSecond64VoicesPitched)->Unit(benchmark::kMillisecond);

void BM_MixOneSecond64VoicesUnpitched(benchmark::State& state) { mixOneSecond(state, false); }
BENCHMARK(BM_MixOneSecond64VoicesUnpitched)->Unit(benchmark::kMillisecond);

void BM_SilentAdvanceOneSecond64Voices(benchmark::State& state) {
  AudioSystem audio;
  fill(audio, true);
  for (auto _ : state) audio.advance(AudioSystem::kSampleRate);
}
BENCHMARK(BM_SilentAdvanceOneSecond64Voices)->Unit(benchmark::kMicrosecond);

void BM_SynthesiseSoundBank(benchmark::State& state) {
  for (auto _ : state) {
    // Destroyed at the end of each pass, so its teardown is timed too.
    SoundBank b(static_cast<uint64_t>(state.iterations()));
    benchmark::DoNotOptimize(b.size());
  }
}
BENCHMARK(BM_SynthesiseSoundBank)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
