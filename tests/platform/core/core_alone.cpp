// Linked with the core library only: it builds when the core needs nothing from the layers
// above it, and the frame it steps shows the core works on its own.
#include <cstdio>

#include "platform/core/Runtime.h"

namespace {

class Counter : public stomp::Component {
  STOMP_COMPONENT(Counter)
 public:
  int updates = 0;
  void update() override { ++updates; }
};

}  // namespace

int main() {
  stomp::Runtime rt;
  Counter* c = rt.createObject("counter")->addComponent<Counter>();
  for (int i = 0; i < 3; ++i) rt.frame(1.0f / 60.0f);
  const float draw = rt.random().range(0.0f, 1.0f);
  if (c->updates != 3 || draw < 0.0f || draw > 1.0f) {
    std::fprintf(stderr, "core alone: %d updates, draw %f\n", c->updates, draw);
    return 1;
  }
  return 0;
}
