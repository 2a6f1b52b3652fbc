#include "platform/rewards/RewardPanel.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/store/PrefsStore.h"

namespace stomp {

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

std::string clockText(int64_t seconds) {
  const int64_t m = seconds / 60, s = seconds % 60;
  return std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

void setShown(GameObject* o, bool on) {
  if (o && o->activeSelf() != on) o->setActive(on);
}

}  // namespace

int64_t RewardPanel::localDay(int64_t unixSeconds) {
  const auto t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return daysFromCivil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday));
}

int64_t RewardPanel::now() const { return clock ? clock() : static_cast<int64_t>(std::time(nullptr)); }

bool RewardPanel::dailyAvailable() const {
  if (days.empty()) return false;
  PrefsStore& s = runtime().prefs();
  if (!s.HasKey(kLastDayKey)) return true;
  // A clock set back before the last claim does not hand out the day again.
  return localDay(now()) > s.GetInt(kLastDayKey);
}

int RewardPanel::nextDailyIndex() const {
  PrefsStore& s = runtime().prefs();
  if (days.empty() || !s.HasKey(kLastDayKey)) return 0;
  const int64_t today = localDay(now());
  const int last = s.GetInt(kLastDayKey);
  const int next = s.GetInt(kNextKey);
  const int64_t base = today == last ? last : today - 1;  // claimed today: the position after today's
  if (last != base || next < 0 || next >= static_cast<int>(days.size())) return 0;
  return next;
}

bool RewardPanel::claimDaily() {
  // The claim mark and the game's grant are one durable commit; inside it the checks read what
  // is stored, so a day claimed by another copy of the game is not paid twice.
  PrefsStore::Transaction claim(runtime().prefs());
  if (!dailyAvailable()) {
    Log::info("daily reward: already claimed today");
    return false;
  }
  const int index = nextDailyIndex();
  PrefsStore& s = runtime().prefs();
  s.SetInt(kLastDayKey, static_cast<int32_t>(localDay(now())));
  s.SetInt(kNextKey, (index + 1) % static_cast<int>(days.size()));
  const DailyReward& r = days[static_cast<size_t>(index)];
  Log::info("daily reward: day " + std::to_string(index + 1) + ", " + std::to_string(r.amount) + " " + r.unit);
  if (onDailyClaim) onDailyClaim(r);
  refresh(true);
  return true;
}

bool RewardPanel::timedDue(int64_t& due) const {
  PrefsStore& s = runtime().prefs();
  if (!s.HasKey(kTimedKey)) return false;
  const std::string text = s.GetString(kTimedKey);
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') return false;  // unreadable: the gift is simply available
  due = value;
  return true;
}

int64_t RewardPanel::timedSecondsLeft() const {
  int64_t due = 0;
  if (!timedDue(due)) return 0;
  const int64_t left = due - now();
  // A due time further away than one period means the clock went back; cap the wait.
  return left < 0 ? 0 : std::min<int64_t>(left, timedPeriodSeconds);
}

void RewardPanel::settleTimedDue() {
  // Capping the shown wait is not enough: the stored time must come back within one period
  // too, or the countdown would stand still and the gift stay locked until the old date.
  int64_t due = 0;
  const int64_t t = now();
  if (timedDue(due) && due - t > timedPeriodSeconds)
    runtime().prefs().SetString(kTimedKey, std::to_string(t + timedPeriodSeconds));
}

bool RewardPanel::timedAvailable() const { return timedSecondsLeft() == 0; }

bool RewardPanel::claimTimed() {
  PrefsStore::Transaction claim(runtime().prefs());
  settleTimedDue();
  if (!timedAvailable()) {
    Log::info("timed reward: not ready, " + std::to_string(timedSecondsLeft()) + " s left");
    return false;
  }
  const int amount = runtime().random().range(timedMin, timedMax);
  runtime().prefs().SetString(kTimedKey, std::to_string(now() + timedPeriodSeconds));
  Log::info("timed reward: " + std::to_string(amount));
  if (onTimedClaim) onTimedClaim(amount);
  refresh(true);
  return true;
}

void RewardPanel::start() { refresh(true); }

void RewardPanel::update() { refresh(false); }

namespace {

// A text too wide for its label is drawn smaller, so it stays inside the panel.
void fitText(Label& l, float size) {
  const float room = l.size.x - 8.0f;
  const float wide = measureText(l.text, size).x;
  l.fontSize = wide > room && wide > 0.0f ? size * room / wide : size;
}

}  // namespace

void RewardPanel::refresh(bool force) {
  settleTimedDue();
  // Texts change at most once a second; an idle frame builds no strings.
  const bool daily = dailyAvailable();
  const int64_t left = timedSecondsLeft();
  if (!force && shownOnce_ && daily == shownDaily_ && left == shownSecondsLeft_) return;
  shownOnce_ = true;
  shownDaily_ = daily;
  shownSecondsLeft_ = left;
  if (Label* l = dailyLabel.get()) {
    if (daily) {
      const DailyReward& r = days[static_cast<size_t>(nextDailyIndex())];
      l->text = "DAILY REWARD DAY " + std::to_string(nextDailyIndex() + 1) + ": " + std::to_string(r.amount) + " " + r.unit;
    } else {
      l->text = "DAILY REWARD CLAIMED, COME BACK TOMORROW";
    }
    fitText(*l, kTextSize);
  }
  if (Button* b = dailyButton.get()) setShown(&b->gameObject(), daily);
  if (Label* l = timedLabel.get()) {
    l->text = left == 0 ? "FREE GIFT READY" : "NEXT GIFT IN " + clockText(left);
    fitText(*l, kTextSize);
  }
  if (Button* b = timedButton.get()) setShown(&b->gameObject(), left == 0);
}

RewardPanel* RewardPanel::build(Runtime& rt, GameObject* parent, Anchor anchor, Vec2 offset) {
  const Vec2 panelSize(360, 170);
  const Vec2 f = anchorFraction(anchor);
  // Every part shares the panel's anchor; `at` turns a place inside the panel into its offset.
  auto at = [&](Vec2 local, Vec2 size) { return offset - f * panelSize + local + f * size; };
  GameObject* root = rt.createObject("RewardPanel", parent);
  auto* panel = root->addComponent<RewardPanel>();
  auto* back = rt.createObject("Backdrop", root)->addComponent<Sprite>();
  back->color = Vec4(0.1f, 0.1f, 0.15f, 0.75f);
  back->anchor = anchor;
  back->size = panelSize;
  back->offset = at(Vec2(0), panelSize);
  auto label = [&](const char* name, float y) {
    auto* l = rt.createObject(name, root)->addComponent<Label>();
    l->anchor = anchor;
    l->size = Vec2(340, 30);
    l->offset = at(Vec2(10, y), l->size);
    l->fontSize = kTextSize;
    l->alignment = TextAlign::MiddleCenter;
    l->order = 1;
    return l;
  };
  auto button = [&](const char* name, const char* text, const char* op, float y) {
    auto* b = rt.createObject(name, root)->addComponent<Button>();
    b->text = text;
    b->anchor = anchor;
    b->size = Vec2(240, 36);
    b->offset = at(Vec2(60, y), b->size);
    b->order = 1;
    b->onClick.push_back(WidgetBinding{root->handle(), "RewardPanel", op, {}});
    return b;
  };
  panel->dailyLabel = label("DailyText", 5);
  panel->dailyButton = button("DailyClaim", "CLAIM DAILY REWARD", "claimDaily", 38);
  panel->timedLabel = label("TimedText", 85);
  panel->timedButton = button("TimedClaim", "CLAIM GIFT", "claimTimed", 118);
  return panel;
}

}  // namespace stomp
