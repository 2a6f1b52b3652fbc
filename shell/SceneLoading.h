#pragma once
// A load shown on a progress sprite: every frame until the load is done the sprite's fill
// follows the progress.
#include <memory>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/gui/Widgets.h"

namespace stomp {

// Waits for op frame by frame, setting the sprite's fill to the progress and, when
// `logProgress`, logging "loading progress: P" each time. Logs "load done" at the end.
Sequence followLoad(std::shared_ptr<AsyncOperation> op, Ref<Sprite> sprite, bool logProgress);

// Progress as the log shows it: the shortest decimal form ("0.3", "1").
std::string progressText(float progress);

}  // namespace stomp
