#pragma once
// Makes every AI character's object finder fill its cache as the scene is created.
#include "platform/core/Component.h"

namespace stomp {

class CachePlayerTagsOnAwake : public Component {
  STOMP_COMPONENT(CachePlayerTagsOnAwake)
 public:
  void awake() override;
};

}  // namespace stomp
