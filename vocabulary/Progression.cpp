#include "vocabulary/Progression.h"

#include <climits>

#include "platform/core/Random.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

int addLevels(int level, int gain) {
  if (level < 0) level = 0;  // a damaged or hand-edited store; levels never go below 0
  return level > INT_MAX - gain ? INT_MAX : level + gain;
}

void firstRunInit(PrefsStore& s, bool alternativeStore) {
  PrefsStore::Transaction t(s);
  s.SetInt(keys::amazon, alternativeStore ? 1 : 0);
  if (!s.HasKey(keys::ad)) {
    s.SetInt(keys::ad, 0);
    s.SetInt(keys::showToast, 0);
    s.SetInt(keys::remindValue, 0);
    s.SetInt(keys::skore, 0);
    s.SetFloat(keys::setQualityLevel, 1.0f);
    s.SetInt(keys::level, 3);
    s.SetFloat(keys::xp, 0.0f);
    s.SetInt(keys::selectedDino, 0);
    s.SetInt(keys::amazon, 0);
  }
  if (!s.HasKey(keys::single)) s.SetInt(keys::single, 1);
  s.SetInt(keys::language, 0);
}

LevelView levelRefresh(PrefsStore& s) {
  PrefsStore::Transaction t(s);
  const float x = s.GetFloat(keys::xp);
  if (x < 1.0f) return {x, s.GetInt(keys::level)};
  // Exactly 1.9, exactly 2.9 and 2.9 < x < 3.0 add nothing; the experience is reset anyway.
  int gain = 0;
  if (x > 0.9f && x < 1.9f) gain = 1;
  else if (x > 1.9f && x < 2.9f) gain = 2;
  else if (x > 2.9f && x >= 3.0f) gain = 3;
  if (gain > 0) s.SetInt(keys::level, addLevels(s.GetInt(keys::level), gain));
  s.SetFloat(keys::xp, 0.0f);
  return {0.0f, s.GetInt(keys::level)};
}

void grantDailyReward(PrefsStore& s, int amount) {
  PrefsStore::Transaction t(s);
  s.SetFloat(keys::xp, s.GetFloat(keys::xp) + static_cast<float>(amount) * 0.001f);
}

int grantTimedReward(PrefsStore& s, Random& random) {
  const int amount = random.range(30, 200);
  applyTimedReward(s, amount);
  return amount;
}

LevelView applyTimedReward(PrefsStore& s, int amount) {
  PrefsStore::Transaction t(s);
  s.SetFloat(keys::xp, s.GetFloat(keys::xp) + static_cast<float>(amount) * 0.001f);
  return levelRefresh(s);
}

float grantAdvertReward(PrefsStore& s, Random& random) {
  const float gain = random.range(0.2f, 0.6f);
  PrefsStore::Transaction t(s);
  s.SetFloat(keys::xp, s.GetFloat(keys::xp) + gain);
  return gain;
}

}  // namespace stomp
