#pragma once
// Saved progress: the first-run initialisation, the level refresh and the experience grants.
// All state lives in the store; these functions are the one place its progression keys change.
// Each runs as one store transaction: its reads see what is stored (another copy of the game
// may have banked meanwhile) and its writes reach the disk together or not at all.
#include "platform/core/Random.h"
#include "platform/store/PrefsStore.h"

namespace stomp {

// Run by the menu when its scene starts. `alternativeStore` is the menu's own setting.
void firstRunInit(PrefsStore& store, bool alternativeStore);

struct LevelView {
  float xp;   // fill of the experience bar, 0 … 1
  int level;  // shown as "LEVEL: " + level
};

// level + gain, held at INT_MAX: a stored level near the top neither wraps nor locks species.
// A negative stored level counts as 0.
int addLevels(int level, int gain);

// Converts stored experience of a whole level or more into levels, then resets "xp".
// Returns what the bar and label show afterwards.
LevelView levelRefresh(PrefsStore& store);

// Daily reward: amount × 0.001 experience, left for the next level refresh.
void grantDailyReward(PrefsStore& store, int amount);
// Timed reward: the amount is drawn from 30 … 199; the level refresh runs at once.
// Returns the amount drawn.
int grantTimedReward(PrefsStore& store, Random& random);
// Timed reward of an amount already drawn (the reward panel draws it): the same grant.
LevelView applyTimedReward(PrefsStore& store, int amount);
// Rewarded advert watched to the end: a uniform draw from [0.2, 0.6].
float grantAdvertReward(PrefsStore& store, Random& random);

}  // namespace stomp
