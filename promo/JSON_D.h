#pragma once
// The catalogue probe: fetches the catalogue once when its scene starts and logs what came
// back, made safe for the log (control characters dropped, length capped).
#include <memory>
#include <string>

#include "platform/core/Component.h"

namespace stomp {

class HttpRequest;

class JSON_D : public Component {
  STOMP_COMPONENT(JSON_D)
 public:
  std::string url = "http://www.stomptown-games.com/Json/json.json";
  static constexpr size_t kMaxLogged = 2048;
  void start() override;
  void onDestroy() override { request_.reset(); }

 private:
  Sequence probe();
  std::shared_ptr<HttpRequest> request_;
};

}  // namespace stomp
