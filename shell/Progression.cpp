/*
 * Keeps experience and level in the preference store: rewards add fractions to xp, and
 * levelRefresh() turns 1.0 or more into levels. The daily and advert grants only add, so their
 * gain shows as a level at the next refresh, while the timed grant refreshes at once.
 */
#include "shell/Progression.h"

#include "platform/core/Random.h"

namespace stomp {

void firstRunInit(PrefsStore& s, bool alternativeStore) {
  s.SetInt("amazon", alternativeStore ? 1 : 0);
  // Once "ad" exists this block is skipped, which is what lets a saved level and xp survive later
  // launches.
  if (!s.HasKey("ad")) {
    s.SetInt("ad", 0);
    s.SetInt("showToast", 0);
    s.SetInt("remindValue", 0);
    s.SetInt("skore", 0);
    s.SetFloat("SetQualityLevel", 1.0f);
    s.SetInt("level", 3);
    s.SetFloat("xp", 0.0f);
    s.SetInt("selectedDino", 0);
    s.SetInt("amazon", 0);
  }
  if (!s.HasKey("single")) s.SetInt("single", 1);
  s.SetInt("language", 0);
}

LevelView levelRefresh(PrefsStore& s) {
  const float x = s.GetFloat("xp");
  if (x < 1.0f) return {x, s.GetInt("level")};
  // Exactly 1.9, exactly 2.9 and 2.9 < x < 3.0 add nothing; the experience is reset anyway.
  int gain = 0;
  // x is at least 1.0 here. At level 3, xp 1.5 gives level 4 and xp 0; the extra 0.5 is not
  // carried over.
  if (x > 0.9f && x < 1.9f) gain = 1;
  else if (x > 1.9f && x < 2.9f) gain = 2;
  else if (x > 2.9f && x >= 3.0f) gain = 3;
  if (gain > 0) s.SetInt("level", s.GetInt("level") + gain);
  s.SetFloat("xp", 0.0f);
  return {0.0f, s.GetInt("level")};
}

void grantDailyReward(PrefsStore& s, int amount) {
  // Amounts are thousandths of a level: 150 adds 0.15.
  s.SetFloat("xp", s.GetFloat("xp") + static_cast<float>(amount) * 0.001f);
}

int grantTimedReward(PrefsStore& s, Random& random) {
  const int amount = random.range(30, 200);
  applyTimedReward(s, amount);
  return amount;
}

LevelView applyTimedReward(PrefsStore& s, int amount) {
  s.SetFloat("xp", s.GetFloat("xp") + static_cast<float>(amount) * 0.001f);
  return levelRefresh(s);
}

float grantAdvertReward(PrefsStore& s, Random& random) {
  const float gain = random.range(0.2f, 0.6f);
  s.SetFloat("xp", s.GetFloat("xp") + gain);
  return gain;
}

}  // namespace stomp
