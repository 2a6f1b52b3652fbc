#pragma once
// The developer's screenshot key: G saves "screen<N>.png" in the data directory, numbered on
// from the files already there so no scene overwrites an earlier shot.
#include <string>

#include "platform/core/Component.h"

namespace stomp {

class screenshots : public Component {
  STOMP_COMPONENT(screenshots)
 public:
  static void registerFields(FieldBuilder<screenshots>& fields) { fields.add("counter", &screenshots::counter); }
  int counter = 0;

  void start() override;
  void update() override;

  // The highest N of the "screen<N>.png" files in `dir` (0 when there are none).
  static int lastShotIn(const std::string& dir);
  std::string directory() const;
};

}  // namespace stomp
