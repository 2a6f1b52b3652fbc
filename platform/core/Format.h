#pragma once
// Number formatting shared by the store dump and the loading screen.
#include <string>

namespace stomp {

/// The shortest decimal form that reads back as the same float ("0.3", "1", "-2.5e-07").
std::string formatFloat(float f);

}  // namespace stomp
