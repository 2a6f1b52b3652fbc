#pragma once
// The 32 playable dinosaurs, by roster index (the value of "selectedDino").
#include <array>
#include <string_view>

namespace stomp {

constexpr int kRosterSize = 32;

// Menu names (shown in upper case), as the menu's `nazvy` list holds them.
extern const std::array<std::string_view, kRosterSize> kMenuNames;
// Level required to pick each species (`levelReq`); the 33rd entry is a spare never reached.
extern const std::array<int, kRosterSize + 1> kLevelReq;
// Networked template spawned for the player in a deathmatch room (`dinousi`).
extern const std::array<std::string_view, kRosterSize> kNetworkTemplates;
// Name of the per-species single-player dinosaur object in every town.
extern const std::array<std::string_view, kRosterSize> kSinglePlayerObjects;

// The species row each entry plays (the prefix of creatures/Species): its own, or the nearest
// body plan's for entries with no class of their own.
extern const std::array<std::string_view, kRosterSize> kRosterSpecies;

// The player's attack: how long it lasts (`dobaUtoku`, seconds) and the joystick speed during
// the lunge (`rychlostUtoku`; below 0 keeps the scene's value).
struct RosterAttack {
  float dobaUtoku;
  float rychlostUtoku;
};
extern const std::array<RosterAttack, kRosterSize> kRosterAttacks;
// The roster index whose single-player object has this name; -1 when none.
int rosterIndexOfObject(std::string_view objectName);

// The six towns' scene names, in the order of the menu's town buttons and of "next town".
inline constexpr std::array<const char*, 6> kTownScenes = {"Hra", "Hra 2", "Hra 3", "Hra 4", "Hra 5", "Hra 6"};

// A species is unlocked when the level is at least its requirement.
bool isUnlocked(int rosterIndex, int level);

}  // namespace stomp
