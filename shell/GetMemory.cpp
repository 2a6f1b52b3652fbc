#include "shell/GetMemory.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/gui/Widgets.h"
#include "platform/render/QualitySettings.h"
#include "platform/store/PrefsStore.h"
#include "shell/StoreKeys.h"

namespace stomp {

int GetMemory::parseMemTotalMB(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MemTotal:", 0) != 0) continue;
    std::istringstream fields(line.substr(9));
    long long kb = -1;
    std::string unit;
    if (!(fields >> kb) || kb < 0) return -1;
    fields >> unit;
    if (!unit.empty() && unit != "kB") return -1;
    const long long mb = kb / 1024;
    return mb > INT_MAX ? INT_MAX : static_cast<int>(mb);
  }
  return -1;
}

int GetMemory::machineMemoryMB(const std::string& meminfo) {
  std::ifstream in(meminfo);
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    if (const int mb = parseMemTotalMB(text.str()); mb >= 0) return mb;
  }
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  const long long mb = static_cast<long long>(pages) * pageSize / (1024 * 1024);
  return mb > INT_MAX ? INT_MAX : static_cast<int>(mb);
}

void GetMemory::start() {
  memory = reader ? reader() : machineMemoryMB();
  PrefsStore& store = runtime().prefs();
  store.SetInt(keys::ram, memory);
  if (memory < 800) {
    if (auto* label = gameObject().getComponent<Label>()) {
      label->setEnabled(true);
      label->text = "Your ram memery is only " + std::to_string(memory) + " mb, texture quality will be reduced";
    }
    QualitySettings::setMasterTextureLimit(1);
  }
}

}  // namespace stomp
