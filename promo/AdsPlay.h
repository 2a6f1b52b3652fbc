#pragma once
// The consent-and-start component: privacy records, then the service started without a listener
// when the device supports it and nothing started it yet.
#include <string>

#include "platform/core/Component.h"

namespace stomp {

class AdsPlay : public Component {
  STOMP_COMPONENT(AdsPlay)
 public:
  std::string gameId = "5512345";
  void start() override;
};

}  // namespace stomp
