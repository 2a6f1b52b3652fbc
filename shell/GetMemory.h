#pragma once
// The memory check: when its scene starts it stores the machine's memory in MB as "ram", and
// below 800 MB shows its warning label and halves texture resolution.
#include <functional>

#include "platform/core/Component.h"

namespace stomp {

class GetMemory : public Component {
  STOMP_COMPONENT(GetMemory)
 public:
  int memory = 0;  // MB
  // Where the size comes from; the machine's when empty (tests give a device of their own).
  std::function<int()> reader;

  void start() override;
};

}  // namespace stomp
