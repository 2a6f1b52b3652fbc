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

/// Why initialisation failed.
enum class AdInitError { Internal, InvalidArgument, AdBlockerDetected };
/// Why a placement did not load.
enum class AdLoadError { Initialization, NoFill, Internal, InvalidArgument, Timeout, Unknown };
/// Why a placement could not be shown.
enum class AdShowError { NotInitialized, NotReady, VideoPlayerError, InvalidArgument, AlreadyShowing, Internal, Unknown };
/// How a shown advert ended: watched to the end, skipped, or not known.
enum class AdCompletionState { Completed, Skipped, Unknown };

/// The error's name as logs write it.
std::string_view toString(AdInitError e);
/// The error's name as logs write it.
std::string_view toString(AdLoadError e);
/// The error's name as logs write it.
std::string_view toString(AdShowError e);

/// Hears how initialisation ended.
class AdInitListener {
 public:
  virtual ~AdInitListener() = default;
  /// The service is ready for loads.
  virtual void onInitializationComplete() = 0;
  /// The service will not work; `message` says why.
  virtual void onInitializationFailed(AdInitError error, const std::string& message) = 0;
};

/// Hears how a load ended.
class AdLoadListener {
 public:
  virtual ~AdLoadListener() = default;
  /// The placement is ready to show.
  virtual void onAdLoaded(const std::string& placementId) = 0;
  /// The placement did not load; `message` says why.
  virtual void onAdFailedToLoad(const std::string& placementId, AdLoadError error, const std::string& message) = 0;
};

/// Hears a shown advert's progress.
class AdShowListener {
 public:
  virtual ~AdShowListener() = default;
  /// The advert has begun to show.
  virtual void onShowStart(const std::string& placementId) {}
  /// The player pressed the advert.
  virtual void onShowClick(const std::string& placementId) {}
  /// The advert has ended; `state` says whether it was watched to the end.
  virtual void onShowComplete(const std::string& placementId, AdCompletionState state) = 0;
  /// The advert could not be shown; `message` says why.
  virtual void onShowFailure(const std::string& placementId, AdShowError error, const std::string& message) = 0;
};

/// The advert service the game talks to, whatever provides it.
class AdService {
 public:
  virtual ~AdService() = default;
  /// Key-value metadata of one category (consent flags).
  using Record = std::map<std::string, std::string>;
  /// Stores a metadata record (the game's consent answers) under `category`.
  virtual void setMetaData(const std::string& category, const Record& values) = 0;
  /// Adverts can run on this platform.
  virtual bool isSupported() const = 0;
  /// Initialisation has completed.
  virtual bool isInitialized() const = 0;
  /// `listener` (may be null) must be a component that is also an AdInitListener.
  virtual void initialize(const std::string& gameId, bool testMode, Component* listener) = 0;
  /// `listener` must be a component that is also an AdLoadListener (AdShowListener for show).
  virtual void load(const std::string& placementId, Component* listener) = 0;
  /// Shows a loaded placement; the listener hears how it went.
  virtual void show(const std::string& placementId, Component* listener) = 0;

  /// The wording of the service's own messages, which the game's components log.
  static constexpr const char* kInitCompleteMessage = "Local advert service initialised";
  /// What an initialisation failure's message starts with.
  static constexpr const char* kInitFailedPrefix = "Local advert service initialisation failed: ";
  /// Logged when a rewarded advert was watched to the end.
  static constexpr const char* kRewardedMessage = "Local advert service: rewarded advert watched to the end";
};

}  // namespace stomp
