#pragma once
// The game's store keys, in one place. The strings are what players' files hold: never
// change one. Keys the platform owns (the reward panel's) stay with the platform.
#include <string>
#include <string_view>

namespace stomp::keys {

// Progress, banked at game end and by rewards.
inline constexpr std::string_view skore = "skore";  // int, best score
inline constexpr std::string_view xp = "xp";        // float, experience towards the next level
inline constexpr std::string_view level = "level";  // int
// int, the menu's difficulty: 0 easy, 1 medium (also when absent), 2 hard.
inline constexpr std::string_view obtiznost = "obtiznost";
// int, 1 once a game has shown the first game's hints.
inline constexpr std::string_view napovedy = "napovedy";

// Menu and mode.
inline constexpr std::string_view single = "single";              // int, 1 single player, 0 online
inline constexpr std::string_view selectedDino = "selectedDino";  // int, roster index
inline constexpr std::string_view roomBots = "roomBots";          // int, the lobby's BOTS row: -1 fill, 0 none
inline constexpr std::string_view setQualityLevel = "SetQualityLevel";  // float, the quality slider
inline constexpr std::string_view ram = "ram";                    // int, machine memory in MB
inline constexpr std::string_view language = "language";          // int
inline constexpr std::string_view amazon = "amazon";              // int, alternative-store flavour
// Written by the first run; "ad" present means the first run is done.
inline constexpr std::string_view ad = "ad";
inline constexpr std::string_view showToast = "showToast";
inline constexpr std::string_view remindValue = "remindValue";

// Start-up banners.
inline constexpr std::string_view bannerIndex = "index";  // int, banner index, -1 none
inline constexpr std::string_view counterPoutacu = "CounterPoutacu";  // int, number of cached banners
inline constexpr std::string_view vypnoutPrefix = "vypnout";          // + banner number: int, 1 switched off
inline constexpr std::string_view indexNahoda = "indexNahoda";        // int, menu-visit cycle 0, 1, 2
inline constexpr std::string_view poutac = "poutac";                  // int, 1 once a menu visit has shown banners
inline std::string vypnout(int banner) { return std::string(vypnoutPrefix) + std::to_string(banner); }

// Working values of a game in a town.
inline constexpr std::string_view utok = "utok";            // int, 0 idle, 1 charging, 2 attacking
inline constexpr std::string_view skoreDomy = "SkoreDomy";  // int, points of the last collapsed house

}  // namespace stomp::keys
