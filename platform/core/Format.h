#pragma once
// Text formatting shared by the store dump, the loading screen and the game's labels.
#include <string>
#include <string_view>

namespace stomp {

/// The shortest decimal form that reads back as the same float ("0.3", "1", "-2.5e-07").
std::string formatFloat(float f);

/// `s` in upper case (ASCII letters; everything else as it is).
std::string upperCase(std::string_view s);

}  // namespace stomp
