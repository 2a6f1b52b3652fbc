#pragma once
#include "platform/core/Runtime.h"

namespace stomp {

// A low-poly model of a roster species under `parent`: "Model/root/spine0", legs, neck, head,
// tail as boxes, sized and coloured per species. Returns the model's root object.
GameObject* buildSpeciesModel(Runtime& rt, GameObject* parent, int rosterIndex);
// Overall size of the species' model (1 for a mid-sized one).
float speciesScale(int rosterIndex);

}  // namespace stomp
