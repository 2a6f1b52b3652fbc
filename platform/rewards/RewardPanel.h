#pragma once
// The daily and timed reward panel. A daily reward can be claimed once per calendar day; the
// amounts run through a cycle of days, and a missed day starts the cycle again. The timed gift
// comes back a fixed time after each claim with an amount drawn from a range. The panel keeps
// its own store keys and reports claims to the game through callbacks; what a claim is worth
// to the player is the game's business.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/gui/Widgets.h"

namespace stomp {

/// One day's reward of the daily cycle.
struct DailyReward {
  /// How much the day pays.
  int amount = 0;
  /// What it pays in (shown after the amount).
  std::string unit = "XP";
};

/// The daily reward (a seven-day cycle) and the timed reward, with their state in the store.
class RewardPanel : public Component {
  STOMP_COMPONENT(RewardPanel)
 public:
  /// "claimDaily" and "claimTimed", for its buttons.
  static void registerOperations(OperationBuilder<RewardPanel>& ops) {
    ops.add("claimDaily", &RewardPanel::claimDaily).add("claimTimed", &RewardPanel::claimTimed);
  }

  /// Store keys of the panel.
  static constexpr const char* kLastDayKey = "rewards.dailyLastDay";  // int, local day number of the last claim
  static constexpr const char* kNextKey = "rewards.dailyNext";        ///< int, cycle position of the next claim
  static constexpr const char* kTimedKey = "rewards.timedNext";       ///< string, unix seconds when the gift is back

  /// The labels' text size; a text too wide for its label is drawn smaller.
  static constexpr float kTextSize = 18.0f;

  /// Configuration.
  std::vector<DailyReward> days = {{100, "XP"}, {150, "XP"}, {200, "XP"}, {250, "XP"},
                                   {300, "XP"}, {400, "XP"}, {500, "XP"}};
  /// How long after a timed claim the next one opens.
  int timedPeriodSeconds = 30 * 60;
  int timedMin = 30;   ///< drawn from timedMin … timedMax - 1
  /// Upper bound (exclusive) of the timed reward.
  int timedMax = 200;
  /// Wall clock in unix seconds; the system clock when empty.
  std::function<int64_t()> clock;

  /// The game's side of a claim.
  std::function<void(const DailyReward&)> onDailyClaim;
  /// Pays a timed claim of `amount`.
  std::function<void(int amount)> onTimedClaim;

  /// Widgets the panel keeps up to date (any may be unset).
  Ref<Label> dailyLabel;
  /// The button that claims the daily reward.
  Ref<Button> dailyButton;
  /// Shows the timed reward's countdown.
  Ref<Label> timedLabel;
  /// The button that claims the timed reward.
  Ref<Button> timedButton;

  /// State.
  bool dailyAvailable() const;
  /// Cycle position the next daily claim pays (0 when the cycle restarts).
  int nextDailyIndex() const;
  /// A timed reward can be claimed now.
  bool timedAvailable() const;
  /// Seconds until the timed reward opens; 0 when it is open.
  int64_t timedSecondsLeft() const;

  /// Claims, as the panel's buttons call them. False (nothing changes) when not available.
  bool claimDaily();
  /// Claims the timed reward.
  bool claimTimed();

  /// Local calendar day of a unix time, counted from 1970-01-01.
  static int64_t localDay(int64_t unixSeconds);

  void start() override;
  void update() override;

  /// Builds a panel with its labels and buttons under `parent` (scene builders).
  static RewardPanel* build(Runtime& rt, GameObject* parent, Anchor anchor, Vec2 offset);

 private:
  int64_t now() const;
  // The stored due time of the timed gift; false when absent or unreadable.
  bool timedDue(int64_t& due) const;
  // Brings a due time more than one period away back to one period from now.
  void settleTimedDue();
  void refresh(bool force);
  int64_t shownSecondsLeft_ = -2;
  bool shownDaily_ = false;
  bool shownOnce_ = false;
};

}  // namespace stomp
