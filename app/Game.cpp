#include "app/Game.h"

namespace stomp {
int runGame(int, char**) { return 0; }
}  // namespace stomp
