#pragma once
// The cross-promotion and advert pieces of the scenes.
#include "platform/core/Runtime.h"

namespace stomp {

// The download pump and the advert service's settings; called by registerContent.
void registerPromo(Runtime& rt);
// The advert holder, tagged "Reklamy" (nothing when adverts are off in the settings).
GameObject* buildAdvertHolder(Runtime& rt);
// The menu's banner panel under `parent`; `rewardUI` is the rewarded-advert button it shows
// whenever it hides.
GameObject* buildBannerPanel(Runtime& rt, GameObject* parent, GameObject* rewardUI);

}  // namespace stomp
