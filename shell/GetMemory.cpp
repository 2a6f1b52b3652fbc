/*
 * Takes the memory size once at scene start, from the injected reader if there is one, and leaves
 * it in the store, where the menu reads it again for its own texture limit.
 */
#include "shell/GetMemory.h"

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/SystemInfo.h"
#include "platform/gui/Widgets.h"
#include "platform/render/QualitySettings.h"
#include "platform/store/PrefsStore.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

void GetMemory::start() {
  memory = reader ? reader() : SystemInfo::totalMemoryMB();
  PrefsStore& store = runtime().prefs();
  store.SetInt(keys::ram, memory);
  if (memory < 800) {
    if (auto* label = gameObject().getComponent<Label>()) {
      label->setEnabled(true);
      label->text = "Your ram memery is only " + std::to_string(memory) + " mb, texture quality will be reduced";
    }
    // Applies even when the object has no label to warn with; exactly 800 MB passes untouched.
    runtime().quality().setMasterTextureLimit(1);
  }
}

}  // namespace stomp
