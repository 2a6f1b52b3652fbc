#include "content/Content.h"

namespace stomp {

// The terrain, its vegetation and detail objects, and the quality presets of a town.
// Not built yet: towns have no terrain object so far.
void buildTownQuality(Runtime& rt, int town) {}

}  // namespace stomp
