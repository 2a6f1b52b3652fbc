/*
 * Decides whether vegetation is drawn at a given distance. Registering a tree or detail only marks
 * the renderer itself, and allows() later weighs that mark against the current settings, so
 * changed settings need no new registration.
 */
#include "platform/render/Terrain.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/render/Registry.h"
#include "platform/render/Renderer.h"

namespace stomp {

Terrain::~Terrain() { Registry<Terrain>::of(runtime()).remove(this); }
void Terrain::awake() { Registry<Terrain>::of(runtime()).add(this); }

Terrain* Terrain::activeTerrain(Runtime& rt) {
  for (Terrain* t : Registry<Terrain>::of(rt).items())
    if (&t->runtime() == &rt && !t->destroyed() && t->isActiveAndEnabled()) return t;
  return nullptr;
}

void Terrain::addTree(Renderer& r) { r.setVegetation(Vegetation::Tree); }

void Terrain::addDetail(Renderer& r) {
  // Evenly spread keep values (golden-ratio sequence) so any density keeps about that share.
  r.setVegetation(Vegetation::Detail, static_cast<float>(std::fmod(details_++ * 0.6180339887, 1.0)));
}

bool Terrain::allows(const Renderer& r, float distance) const {
  switch (r.vegetation()) {
    case Vegetation::None:
      return true;
    case Vegetation::Tree:
      return settings.drawTreesAndFoliage && distance <= settings.treeDistance;
    case Vegetation::Detail:
      // Strictly less, so density 0 drops even the detail whose keep value is 0.
      return settings.drawTreesAndFoliage && distance <= settings.detailObjectDistance &&
             r.vegetationKeep() < settings.detailObjectDensity;
  }
  return true;
}

}  // namespace stomp
