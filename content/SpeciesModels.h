#pragma once
// Creature models built from the species table: the row's bone tree under its prefix child,
// segment renderers with two materials (body, eyes), generated skins and eye textures, a
// three-level LOD group, an audio source, an animator whose graph holds the species' state
// names, and the species' creature class.
#include <memory>

#include "creatures/Species.h"
#include "platform/core/Runtime.h"

namespace stomp {

class AnimatorController;
class Creature;
class Material;
class Mesh;

struct CreatureOptions {
  // Free creatures get a rigid body and a collider and move themselves; a body carried by
  // another component (the player's character controller) gets neither.
  bool free = true;
  bool ai = false;
  float size = 1.0f;  // times the row's own scale
};

// Builds a creature object named `name` under `parent` (null: scene root). Returns the
// creature component; its object is the creature's root.
Creature* buildCreature(Runtime& rt, GameObject* parent, const species::Row& row, const CreatureOptions& options,
                        std::string_view name = {});
// The animator graph of a row, made once and shared by every creature of the species.
std::shared_ptr<AnimatorController> creatureController(const species::Row& row);
// The state a family's graph rests in ("Stand1A", "StandA" …).
std::string_view restState(const species::Row& row);

// The model of a roster species under `parent`, animated by kozaskript's "run" and "attack".
// Returns the model's root object.
GameObject* buildSpeciesModel(Runtime& rt, GameObject* parent, int rosterIndex);
// Overall size of the species' model (1 for a mid-sized one).
float speciesScale(int rosterIndex);

// The body a roster species' model wears, for a copy that lies still (an online dinosaur's
// remains): its middle level of detail, drawn rigid in its rest pose, with the model's body and
// eye materials in the first skin and the scale the towns build it at. The mesh is null until
// a model of the species has been built (the body is lofted then).
struct SpeciesBody {
  std::shared_ptr<Mesh> mesh;
  std::vector<std::shared_ptr<Material>> materials;
  float scale = 1.0f;
};
SpeciesBody speciesBody(int rosterIndex);

}  // namespace stomp
