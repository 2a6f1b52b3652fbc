#pragma once
// The advert service the game talks to: metadata records for consent, initialisation with a
// game id, and asynchronous load and show of placements with listener callbacks. Listeners
// are components, held by id, so a listener destroyed meanwhile is simply not called. Every
// callback arrives on the main thread, in a frame's per-frame step.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace stomp {

class Component;

enum class AdInitError { Internal, InvalidArgument, AdBlockerDetected };
enum class AdLoadError { Initialization, NoFill, Internal, InvalidArgument, Timeout, Unknown };
enum class AdShowError { NotInitialized, NotReady, VideoPlayerError, InvalidArgument, AlreadyShowing, Internal, Unknown };
enum class AdCompletionState { Completed, Skipped, Unknown };

std::string_view toString(AdInitError e);
std::string_view toString(AdLoadError e);
std::string_view toString(AdShowError e);

class AdInitListener {
 public:
  virtual ~AdInitListener() = default;
  virtual void onInitializationComplete() = 0;
  virtual void onInitializationFailed(AdInitError error, const std::string& message) = 0;
};

class AdLoadListener {
 public:
  virtual ~AdLoadListener() = default;
  virtual void onAdLoaded(const std::string& placementId) = 0;
  virtual void onAdFailedToLoad(const std::string& placementId, AdLoadError error, const std::string& message) = 0;
};

class AdShowListener {
 public:
  virtual ~AdShowListener() = default;
  virtual void onShowStart(const std::string& placementId) {}
  virtual void onShowClick(const std::string& placementId) {}
  virtual void onShowComplete(const std::string& placementId, AdCompletionState state) = 0;
  virtual void onShowFailure(const std::string& placementId, AdShowError error, const std::string& message) = 0;
};

class AdService {
 public:
  virtual ~AdService() = default;
  using Record = std::map<std::string, std::string>;
  virtual void setMetaData(const std::string& category, const Record& values) = 0;
  virtual bool isSupported() const = 0;
  virtual bool isInitialized() const = 0;
  /// `listener` (may be null) must be a component that is also an AdInitListener.
  virtual void initialize(const std::string& gameId, bool testMode, Component* listener) = 0;
  /// `listener` must be a component that is also an AdLoadListener (AdShowListener for show).
  virtual void load(const std::string& placementId, Component* listener) = 0;
  virtual void show(const std::string& placementId, Component* listener) = 0;

  /// The wording of the service's own messages, which the game's components log.
  static constexpr const char* kInitCompleteMessage = "Local advert service initialised";
  static constexpr const char* kInitFailedPrefix = "Local advert service initialisation failed: ";
  static constexpr const char* kRewardedMessage = "Local advert service: rewarded advert watched to the end";
};

}  // namespace stomp
