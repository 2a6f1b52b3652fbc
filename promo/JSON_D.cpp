/*
 * Runs as a coroutine that suspends until Http::poll marks the request done, then logs any error
 * and the body, both passed through cleanForLog.
 */
#include "promo/JSON_D.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/web/Http.h"
#include "promo/Catalogue.h"

namespace stomp {

void JSON_D::start() { startSequence(probe()); }

Sequence JSON_D::probe() {
  request_ = runtime().service<Http>().getText(url);
  co_await until([this] { return request_->isDone(); });
  if (!request_->error().empty()) Log::info("ERROR: " + cleanForLog(request_->error(), 256));
  Log::info(cleanForLog(request_->body(), kMaxLogged));
  request_.reset();
}

}  // namespace stomp
