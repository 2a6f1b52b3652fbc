/*
 * Plays the part of an advert provider inside the game, with timers counted down in update(). A
 * load waits in loads_ until its delay runs out, a filled one moves its placement to loaded_, and
 * show() takes it from there into showing_, whose non-empty placement name marks an advert as
 * running. Skipping and running out of time both end in finishShow(). Listeners are stored as
 * component ids and looked up again just before a delayed callback. show() is refused until
 * update() has answered initialize() with success.
 */
#include "platform/ads/LocalAdService.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace stomp {

std::string_view toString(AdInitError e) {
  switch (e) {
    case AdInitError::Internal: return "INTERNAL_ERROR";
    case AdInitError::InvalidArgument: return "INVALID_ARGUMENT";
    case AdInitError::AdBlockerDetected: return "AD_BLOCKER_DETECTED";
  }
  // Reached only by a value outside the enum, since each enumerator returns above.
  return "UNKNOWN";
}

std::string_view toString(AdLoadError e) {
  switch (e) {
    case AdLoadError::Initialization: return "INITIALIZE_FAILED";
    case AdLoadError::NoFill: return "NO_FILL";
    case AdLoadError::Internal: return "INTERNAL_ERROR";
    case AdLoadError::InvalidArgument: return "INVALID_ARGUMENT";
    case AdLoadError::Timeout: return "TIMEOUT";
    case AdLoadError::Unknown: return "UNKNOWN";
  }
  return "UNKNOWN";
}

std::string_view toString(AdShowError e) {
  switch (e) {
    case AdShowError::NotInitialized: return "NOT_INITIALIZED";
    case AdShowError::NotReady: return "NOT_READY";
    case AdShowError::VideoPlayerError: return "VIDEO_PLAYER_ERROR";
    case AdShowError::InvalidArgument: return "INVALID_ARGUMENT";
    case AdShowError::AlreadyShowing: return "ALREADY_SHOWING";
    case AdShowError::Internal: return "INTERNAL_ERROR";
    case AdShowError::Unknown: return "UNKNOWN";
  }
  return "UNKNOWN";
}

namespace {

Label* label(Runtime& rt, GameObject* parent, const char* name, Vec2 offset, Vec2 size, float fontSize, int order) {
  auto* l = rt.createObject(name, parent)->addComponent<Label>();
  l->anchor = Anchor::Center;
  l->offset = offset;
  l->size = size;
  l->fontSize = fontSize;
  l->alignment = TextAlign::MiddleCenter;
  l->order = order;
  return l;
}

}  // namespace

// Reuses a live service if there is one, passing over those already destroyed. The config is
// copied once, before build(), so changing the LocalAdConfig later does not affect a service
// already made.
LocalAdService& LocalAdService::of(Runtime& rt) {
  for (LocalAdService* s : rt.findComponents<LocalAdService>())
    if (!s->destroyed()) return *s;
  GameObject* obj = rt.createObject("AdService");
  rt.dontDestroyOnLoad(obj);
  auto* s = obj->addComponent<LocalAdService>();
  s->config_ = rt.service<LocalAdConfig>();
  s->build();
  return *s;
}

void LocalAdService::build() {
  Runtime& rt = runtime();
  screen_ = rt.createObject("AdvertScreen", &gameObject());
  // A button with nothing bound, so a press on the advert never reaches the screen behind it.
  auto* back = rt.createObject("AdvertBack", screen_)->addComponent<Button>();
  back->anchor = Anchor::TopLeft;
  back->size = Vec2(8192.0f, 8192.0f);
  back->color = Vec4(0.07f, 0.1f, 0.2f, 1.0f);
  back->order = 100;
  label(rt, screen_, "AdvertBrand", Vec2(0, -140), Vec2(900, 60), 40.0f, 101)->text = "STOMPTOWN";
  title_ = label(rt, screen_, "AdvertTitle", Vec2(0, -40), Vec2(1100, 60), 34.0f, 101);
  title_->color = Vec4(1.0f, 0.8f, 0.3f, 1.0f);
  countdown_ = label(rt, screen_, "AdvertCountdown", Vec2(0, 60), Vec2(600, 40), 26.0f, 101);
  skipButton_ = rt.createObject("AdvertSkip", screen_);
  auto* skip = skipButton_->addComponent<Button>();
  skip->text = "SKIP";
  skip->anchor = Anchor::TopRight;
  skip->offset = Vec2(-30, 30);
  skip->size = Vec2(140, 50);
  skip->order = 102;
  // The binding finds the method by text, so "skip" must match the name given in
  // registerOperations().
  skip->onClick.push_back(WidgetBinding{gameObject().handle(), "LocalAdService", "skip", {}});
  screen_->setActive(false);
}

// Id 0 stands for no listener. A component that is gone, destroyed or not an L also gives null, so
// callers test the result before calling it.
template <class L>
L* LocalAdService::listener(uint64_t id) const {
  Component* c = id ? runtime().componentById(id) : nullptr;
  return c && !c->destroyed() ? dynamic_cast<L*>(c) : nullptr;
}

// Merges key by key: storing a=1 and then b=2 under one category leaves both, while a repeated key
// takes the newer value. An empty record creates no category, so metaData() still returns null for
// it.
void LocalAdService::setMetaData(const std::string& category, const Record& values) {
  for (const auto& [k, v] : values) metaData_[category][k] = v;
}

const AdService::Record* LocalAdService::metaData(const std::string& category) const {
  auto it = metaData_.find(category);
  return it == metaData_.end() ? nullptr : &it->second;
}

// A call made while another is pending, or after success, is ignored together with its listener.
// After a failure both flags are false, so the game may try again.
void LocalAdService::initialize(const std::string& gameId, bool testMode, Component* l) {
  if (initialized_ || initializing_) return;
  gameId_ = gameId;
  initializing_ = true;
  initListener_ = l ? l->id() : 0;
  Log::info("advert service: initialising game " + escapeForLog(gameId, 64) + (testMode ? " in test mode" : ""));
}

// Accepted even before initialisation, which is checked only when the delay has run out. Repeated
// loads of one placement each get their own answer, but loaded_ holds the placement once.
void LocalAdService::load(const std::string& placementId, Component* l) {
  loads_.push_back(Pending{placementId, l ? l->id() : 0, config_.loadSeconds});
}

// Refusals are reported to the listener straight away, inside this call.
void LocalAdService::show(const std::string& placementId, Component* l) {
  AdShowListener* to = l ? dynamic_cast<AdShowListener*>(l) : nullptr;
  auto fail = [&](AdShowError e, const char* why) {
    if (to) to->onShowFailure(placementId, e, why);
  };
  if (!initialized_) return fail(AdShowError::NotInitialized, "the service is not initialised");
  if (showing()) return fail(AdShowError::AlreadyShowing, "another advert is showing");
  // Erasing uses up the load, so every show needs a new one. This comes after the other checks so
  // that a refused show keeps its loaded placement.
  if (!loaded_.erase(placementId)) return fail(AdShowError::NotReady, "the placement is not loaded");
  showing_ = Pending{placementId, l ? l->id() : 0, config_.lengthSeconds};
  // Decided by the placement's name, case included: "Rewarded_A" counts, "rewarded_a" does not.
  rewarded_ = placementId.find("Rewarded") != std::string::npos;
  const auto& adverts = config_.houseAdverts;
  title_->text = adverts.empty() ? std::string("PLAY MORE GAMES")
                                 : adverts[static_cast<size_t>(houseAdvert_++) % adverts.size()];
  countdown_->text = "ADVERT " + std::to_string(static_cast<int>(std::ceil(showing_.left)));
  shownFor_ = 0.0;
  skipButton_->setActive(rewarded_);
  screen_->setActive(true);
  runtime().setSuspended(true);
  Log::info("advert service: showing " + placementId + ": " + title_->text);
  if (to) to->onShowStart(placementId);
}

void LocalAdService::skip() {
  if (showing() && (rewarded_ || shownFor_ >= kSkipAfterSeconds)) finishShow(AdCompletionState::Skipped);
}

// Without this, destroying the service in the middle of an advert would leave the runtime
// suspended.
void LocalAdService::onDestroy() {
  if (showing()) runtime().setSuspended(false);
}

void LocalAdService::finishShow(AdCompletionState state) {
  // The state is copied and cleared before the callback, so a listener may show another loaded
  // placement from onShowComplete() without being refused as AlreadyShowing.
  const Pending done = showing_;
  showing_ = Pending{};
  screen_->setActive(false);
  runtime().setSuspended(false);
  Log::info("advert service: " + done.placement + (state == AdCompletionState::Completed ? " completed" : " skipped"));
  if (auto* to = listener<AdShowListener>(done.listener)) to->onShowComplete(done.placement, state);
}

void LocalAdService::update() {
  const double dt = runtime().time().unscaledDeltaTime;
  if (initializing_) {
    // Cleared before the callback, so a listener told of a failure can call initialize() again at
    // once and be answered in the next update.
    initializing_ = false;
    auto* to = listener<AdInitListener>(initListener_);
    if (config_.failInitialization || !config_.supported) {
      if (to) to->onInitializationFailed(AdInitError::Internal, "the local service is switched off");
    } else {
      initialized_ = true;
      if (to) to->onInitializationComplete();
    }
  }
  // Loads finished this frame are answered after the walk, since a listener may load again.
  std::vector<Pending> due;
  for (auto it = loads_.begin(); it != loads_.end();) {
    it->left -= dt;
    if (it->left <= 0.0) {
      due.push_back(*it);
      it = loads_.erase(it);
    } else {
      ++it;
    }
  }
  for (const Pending& p : due) {
    auto* to = listener<AdLoadListener>(p.listener);
    // These failures leave loadCount_ alone, so they do not shift the fill pattern.
    if (!initialized_) {
      if (to) to->onAdFailedToLoad(p.placement, AdLoadError::Initialization, "the service is not initialised");
      continue;
    }
    // Load k fills when floor((k + 1) * fill) passes floor(k * fill): the share comes out exact.
    const long long k = loadCount_++;
    // With fill 0.5, load 0 compares floor(0.5) with floor(0) and gets nothing, load 1 compares
    // floor(1.0) with floor(0.5) and fills, and so on in turn.
    const bool fills = std::floor(static_cast<double>(k + 1) * config_.fill) > std::floor(static_cast<double>(k) * config_.fill);
    if (fills) {
      loaded_.insert(p.placement);
      if (to) to->onAdLoaded(p.placement);
    } else if (to) {
      to->onAdFailedToLoad(p.placement, AdLoadError::NoFill, "no advert to fill the placement");
    }
  }
  if (showing()) {
    showing_.left -= dt;
    shownFor_ += dt;
    if (shownFor_ >= kSkipAfterSeconds) skipButton_->setActive(true);
    // Rounded up, so 4.2 seconds left reads 5; the lower bound keeps a late frame from showing a
    // negative number.
    countdown_->text = "ADVERT " + std::to_string(std::max(0, static_cast<int>(std::ceil(showing_.left))));
    if (showing_.left <= 0.0) finishShow(AdCompletionState::Completed);
  }
}

}  // namespace stomp
