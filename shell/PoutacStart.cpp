/*
 * Runs two coroutines side by side: one fetches the catalogue and then banner images, the other
 * loads the menu and unloads the start-up scene. They meet in two flags: loadStarted_ lets a
 * single menu load through, whoever asks first, and downloading_ holds back the unload while
 * images are fetched. awake() picks the route: an early stop through the fallback loader, or the
 * catalogue together with a timer. Between launches the preference store carries a counter of
 * entries already tried and a list of those to retry.
 */
#include "shell/PoutacStart.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/store/PrefsStore.h"
#include "platform/web/Http.h"
#include "promo/Catalogue.h"
#include "shell/SceneLoading.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

void PoutacStart::awake() {
  Log::info("awakeStart");
  PrefsStore& store = runtime().prefs();
  if (!store.HasKey(keys::bannerIndex)) store.SetInt(keys::bannerIndex, -1);
  // The window keeps the screen awake while the game runs; here only the clock is reset.
  runtime().time().timeScale = 1.0f;
  if (amazon) {
    stopEarly();
    return;
  }
  const int stored = store.GetInt(keys::counterPoutacu);
  // Bounds the loop below whatever the store holds: a stored 250 is treated as 100 and a stored -3
  // as 0.
  const int n = std::clamp(stored, 0, kMaxPoutacu);
  if (n != stored)
    Log::warning("start-up: stored banner count " + std::to_string(stored) + " is out of range; looking at " +
                 std::to_string(n));
  PocetPoutacu = CounterPoutacu = doubleCounter = n;
  if (!reset && n > 0) {
    for (int i = 0; i < n; ++i) {
      if (store.GetInt(keys::vypnout(i)) == 1) ++cislo;
      // True only once all n banners are switched off: with n = 3 and flags 1, 1, 1 it stops at i
      // = 2, while a single 0 leaves cislo at 2 and start-up goes on.
      if (cislo == n) {
        stopEarly();
        gameObject().setActive(false);
        Log::info("vypnuto" + std::to_string(i));
        return;
      }
    }
  }
  const Scene* active = runtime().activeScene();
  if (!active || active->buildIndex != 0) return;
  // A run that may not leave the machine treats an outside catalogue as no network at all.
  if (runtime().service<Http>().loopbackOnly() && !Http::loopbackHost(url2))
    Log::info("catalogue: not fetched, this run stays on the machine");
  else
    startSequence(catalogueSequence());
  // Set even when the fetch was skipped or is about to fail, so the menu still comes without a
  // network.
  invoke("nonNet", 4.0f);
}

void PoutacStart::onDestroy() {
  // Dropping the request cancels it on the worker.
  request_.reset();
}

void PoutacStart::stopEarly() {
  if (GameObject* f = fallbackLoader.get()) f->setActive(true);
}

void PoutacStart::nonNet() {
  Log::info("nonNet");
  NacteniLevelu();
}

void PoutacStart::NacteniLevelu() {
  // The timer and the catalogue's arrival can both get here; the second call must not load the
  // menu twice.
  if (loadStarted_) return;
  loadStarted_ = true;
  cancelInvoke("nonNet");
  startSequence(menuLoad());
}

Sequence PoutacStart::menuLoad() {
  auto op = runtime().loadSceneAsync(1, LoadMode::Additive);
  co_await followLoad(op, loadingUI, true);
  // A banner download still running ends by itself within the request limits; the menu is
  // already in, so only the start-up's own screen goes.
  if (downloading_) {
    if (GameObject* c = canvas.get()) c->setActive(false);
    // Unloading scene 0 destroys this component, and onDestroy() would drop the image request
    // still on its way.
    co_await until([this] { return !downloading_; });
  }
  runtime().unloadSceneAsync(0);
}

std::vector<int> PoutacStart::retryList() const {
  std::vector<int> out;
  std::stringstream in(runtime().prefs().GetString(kRetryKey));
  std::string item;
  while (std::getline(in, item, ',')) {
    int v = -1;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
    // Keeps whole, in-range numbers once each and skips the rest: "3,x,3,7a,5" gives 3 and 5. The
    // end check is what rejects "7a", since from_chars alone would accept its 7.
    if (ec == std::errc() && end == item.data() + item.size() && v >= 0 && v < Catalogue::kMaxEntries &&
        std::find(out.begin(), out.end(), v) == out.end())
      out.push_back(v);
  }
  return out;
}

void PoutacStart::storeRetryList(const std::vector<int>& list) {
  std::string text;
  for (int v : list) text.append(text.empty() ? "" : ",").append(std::to_string(v));
  if (text.empty())
    runtime().prefs().DeleteKey(kRetryKey);
  else
    runtime().prefs().SetString(kRetryKey, text);
}

// c indexes adresy and ID_hry unchecked, so callers compare it with CelkovyPocet first. saved
// refers to a local of the awaiting coroutine, which stays alive until this one finishes; it turns
// true only after the file is written.
Sequence PoutacStart::fetchImage(int c, bool& saved) {
  saved = false;
  const std::string& address = adresy[static_cast<size_t>(c)];
  Http& http = runtime().service<Http>();
  request_ = http.getImage(address);
  Log::info("stahuji " + cleanForLog(ID_hry[static_cast<size_t>(c)], 256));
  co_await until([this] { return request_->isDone(); });
  if (GameObject* b = NextButton.get()) b->setActive(true);
  fileName = std::to_string(c);
  if (!request_->ok()) {
    Log::error("banner " + fileName + ": " + cleanForLog(request_->error(), 256) + "; tried again on a later launch");
    request_.reset();
    co_return;
  }
  std::vector<uint8_t> jpeg;
  const bool encoded = encodeJpeg(request_->image(), jpeg);
  // The image is read through the request, so the request may go only after encoding.
  request_.reset();
  Log::info("ukladam " + fileName);
  std::string error;
  const std::string dir = cacheDirectory(runtime());
  if (!encoded) {
    Log::error("banner " + fileName + ": the image could not be encoded; tried again on a later launch");
  } else if (dir.empty()) {
    Log::warning("banner " + fileName + ": no data directory; the image is not kept");
  } else if (!writeFileAtomic(dir + "/" + fileName + ".jpg", jpeg.data(), jpeg.size(), error)) {
    Log::error("banner " + fileName + ": " + error + "; tried again on a later launch");
  } else {
    saved = true;
  }
}

Sequence PoutacStart::catalogueSequence() {
  // catalogueSteps() returns from many places; clearing the flag here covers each of them, and
  // without it menuLoad() would wait forever.
  co_await catalogueSteps();
  downloading_ = false;
}

Sequence PoutacStart::catalogueSteps() {
  PrefsStore& store = runtime().prefs();
  request_ = runtime().service<Http>().getText(url2);
  co_await until([this] { return request_->isDone(); });
  if (!request_->ok()) {
    Log::error("catalogue: " + cleanForLog(request_->error(), 256));
    request_.reset();
    co_return;
  }
  // Copied because the request is dropped next, while the text is still to be parsed and written
  // to disk.
  const std::string body = request_->body();
  request_.reset();
  // The false turns exceptions off: bad JSON gives a discarded value, and the menu then comes from
  // the timer.
  N = nlohmann::json::parse(body, nullptr, false);
  if (N.is_discarded()) {
    Log::error("catalogue: the answer is not JSON");
    co_return;
  }
  Log::info("ukladam json");
  // From here the start-up scene outlives the menu load until this launch's images are saved.
  downloading_ = true;
  NacteniLevelu();
  const std::string dir = cacheDirectory(runtime());
  std::string error;
  if (!dir.empty() && !writeFileAtomic(dir + "/" + kCatalogueFile, body.data(), body.size(), error))
    Log::error("catalogue: " + error);
  const Catalogue cat = readCatalogue(N);
  CelkovyPocet = cat.count;
  ID_hry = cat.ids;
  adresy = cat.images;
  if (reset) {
    // PocetPoutacu still holds the count awake() read, so the switch-off flags of those banners
    // are removed before the counter itself.
    for (int i = 0; i < PocetPoutacu; ++i) store.DeleteKey(keys::vypnout(i));
    for (std::string_view k : {keys::poutac, keys::bannerIndex, keys::indexNahoda, keys::counterPoutacu})
      store.DeleteKey(k);
    store.DeleteKey(kRetryKey);
    Log::error("Vypni reset poutacu");
    co_return;
  }
  cancelInvoke("nonNet");

  // Entries that failed on an earlier launch come first; they do not count again.
  std::vector<int> retry = retryList();
  // At most two retries per launch, with failures moved to the back so one bad entry cannot block
  // the others. From 4,7,9: if 4 fails and 7 succeeds, 9,4 is stored.
  for (int attempt = 0; attempt < 2 && !retry.empty(); ++attempt) {
    const int c = retry.front();
    retry.erase(retry.begin());
    if (c >= CelkovyPocet) continue;
    bool saved = false;
    co_await fetchImage(c, saved);
    if (!saved) retry.push_back(c);
    storeRetryList(retry);
  }

  // doubleCounter keeps its value from launch, so the bounds stay put while CounterPoutacu grows:
  // a stored 6 tries entries 6 and 7 and leaves the counter at 8.
  for (int c = doubleCounter; c < doubleCounter + 2; ++c) {
    if (CounterPoutacu == CelkovyPocet) {
      const Scene* active = runtime().activeScene();
      if (active && active->buildIndex == 1) {
        PocetPoutacu = CounterPoutacu;
        Log::info("stazenoV\xc5\xa1" "e " + std::to_string(CounterPoutacu));
        if (GameObject* b = NextButton.get()) b->setActive(true);
      }
      co_return;
    }
    // Covers a catalogue shorter than the stored counter: with 9 stored and 5 entries the equality
    // test above misses, and this stops before adresy is indexed.
    if (c >= CelkovyPocet) co_return;
    Log::info("doubleCounter " + std::to_string(doubleCounter));
    Log::info("CelkovyPocet " + std::to_string(CelkovyPocet));
    bool saved = false;
    co_await fetchImage(c, saved);
    if (!saved) {
      std::vector<int> list = retryList();
      if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
      storeRetryList(list);
    }
    // Counts failed entries too; they live on in the retry list, and the next launch moves on to
    // new ones.
    CounterPoutacu = store.GetInt(keys::counterPoutacu) + 1;
    store.SetInt(keys::counterPoutacu, CounterPoutacu);
    Log::info("stazeno " + std::to_string(CounterPoutacu) + "  PocetPoutacu " + std::to_string(PocetPoutacu));
  }
  const Scene* active = runtime().activeScene();
  if (active && active->buildIndex == 0) NacteniLevelu();
}

}  // namespace stomp
