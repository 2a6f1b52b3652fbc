#include "vocabulary/Roster.h"

namespace stomp {

const std::array<std::string_view, kRosterSize> kMenuNames = {
    "Carnotaurus",   "Ankylosaurus",    "Velociraptor",  "Stegosaurus",   "Apatosourus",        "Triceratops",
    "Tyrannosaurus", "Spinosaurus",     "Parasaurolophus", "Dilophosaurus", "Brachiosaurus",    "Compsognathus",
    "Dimetrodon",    "Oviraptor",       "Parasaurolophus", "Raptor",        "T-Rex",              "Spinosaurus",
    "Stegosaurus",   "Triceratops",     "Ankylosaurus",  "Troodon",       "Styracosaurus",      "Protoceratops",
    "Pachycephalosaurus", "Ouranosaurus", "Kentrosaurus", "Iguanodon",    "Gallimimus",         "Carnotaurus",
    "Baryonyx",      "Argentinosaurus"};

const std::array<int, kRosterSize + 1> kLevelReq = {0,  0,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8, 9,
                                                     9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 16};

const std::array<std::string_view, kRosterSize> kNetworkTemplates = {
    "carno", "ankylo",  "veloc",    "stego",   "apato",  "tricera", "tirano", "spino", "para",  "_Dilo",  "_Brach",
    "_Comp", "_Dimo",   "_Ovi",     "_Para",   "_Rap",   "_Rex",    "_Spino", "_Steg", "_Tricera", "_Ankylo", "XTroo",
    "XStyra", "XProto", "XPachy",   "XOura",   "XKent",  "XIgua",   "XGalli", "XCarn", "XBary", "XArge"};

const std::array<std::string_view, kRosterSize> kSinglePlayerObjects = {
    "carnotaurus", "ankylosaurus", "velociraptor", "stegosaurus", "apatosaurus", "triceratops", "tiranosaurus",
    "spinosaurus", "parasaurolophus", "Dilo", "Brach", "Comp", "Dime", "Ovi", "Para2", "Rap2", "Rex2", "Spino2",
    "Steg2", "Triceratops2", "Anky", "Troo", "Styra", "Proto", "Pachy", "Oura", "Kent", "Igua", "Galli", "Carn",
    "Bary", "Arge"};

const std::array<std::string_view, kRosterSize> kRosterSpecies = {
    "Carn",  "Anky",  "Rap",   "Steg", "Brach", "Tric", "Rex",  "Spino", "Para", "Dilo", "Brach",
    "Comp",  "Dime",  "Ovi",   "Para", "Rap",   "Rex",  "Spino", "Steg", "Tric", "Anky", "Troo",
    "Styra", "Proto", "Pachy", "Oura", "Kent",  "Igua", "Galli", "Carn", "Bary", "Arge"};

const std::array<RosterAttack, kRosterSize> kRosterAttacks = {{
    {1.0f, 8.0f},   {1.35f, 8.0f},  {1.083f, 11.0f}, {1.05f, 8.0f},  {1.35f, 10.0f}, {0.8f, 12.0f}, {0.6f, -1.0f},
    {1.0f, 12.0f},  {0.7f, 13.0f},  {0.6f, 19.0f},   {1.5f, 12.0f},  {0.5f, 17.0f},  {0.6f, 16.0f}, {1.5f, 17.0f},
    {1.2f, 16.0f},  {1.4f, 20.0f},  {1.3f, 17.0f},   {1.3f, 18.0f},  {1.15f, 13.0f}, {0.5f, 27.0f}, {0.9f, 19.0f},
    {1.5f, 19.0f},  {0.5f, 19.0f},  {0.4f, 20.0f},   {0.5f, 21.0f},  {1.0f, 21.0f},  {1.0f, 22.0f}, {1.0f, 23.0f},
    {0.9f, 24.0f},  {0.9f, 25.0f},  {0.9f, 26.0f},   {0.8f, 20.0f},
}};

int rosterIndexOfObject(std::string_view objectName) {
  for (int i = 0; i < kRosterSize; ++i)
    if (kSinglePlayerObjects[static_cast<size_t>(i)] == objectName) return i;
  return -1;
}

bool isUnlocked(int rosterIndex, int level) {
  if (rosterIndex < 0 || rosterIndex >= kRosterSize) return false;
  return level >= kLevelReq[static_cast<size_t>(rosterIndex)];
}

}  // namespace stomp
