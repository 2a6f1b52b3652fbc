// A creature test ground, outside the towns' build order: a flat layer-8 field with a pool of
// water, a carnotaur and a raptor read the keyboard and mouse, a camera looks on.
#include "content/Content.h"
#include "content/SpeciesModels.h"
#include "creatures/Creature.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace stomp {

void buildCreatureScene(Runtime& rt) {
  GameObject* cam = rt.createObject("Main Camera");
  cam->setTag("MainCamera");
  auto* camera = cam->addComponent<Camera>();
  camera->farClipPlane = 300.0f;
  // In front and to the left, so a head turned by the mouse faces the viewer.
  cam->transform().setPosition(Vec3(-3.5f, 2.6f, 7.5f));
  cam->transform().lookAt(Vec3(1.5f, 1.3f, 0.5f));

  GameObject* ground = rt.createObject("Ground");
  ground->setLayer(8);
  ground->transform().setPosition(Vec3(0, -0.5f, 0));
  ground->addComponent<BoxCollider>(Vec3(400, 1, 400));
  GameObject* grass = rt.createObject("Grass");
  grass->addComponent<MeshRenderer>(Mesh::plane(Vec2(400.0f), 8), Material::make("grass", Vec4(0.45f, 0.7f, 0.35f, 1)));

  // The pool is a trigger named "Water"; creatures compare the name.
  GameObject* water = rt.createObject("Water");
  water->transform().setPosition(Vec3(-30, 0, 0));
  water->addComponent<BoxCollider>(Vec3(20, 4, 20))->isTrigger = true;
  GameObject* surface = rt.createObject("WaterSurface");
  surface->transform().setPosition(Vec3(-30, 0.02f, 0));
  surface->addComponent<MeshRenderer>(Mesh::plane(Vec2(20.0f)), Material::make("water", Vec4(0.25f, 0.5f, 0.85f, 1)));

  CreatureOptions o;
  buildCreature(rt, nullptr, *species::byClass("carn_cs"), o, "Carn");
  Creature* rap = buildCreature(rt, nullptr, *species::byClass("rap_cs"), o, "Rap");
  rap->transform().setPosition(Vec3(6, 0, 0));
}

}  // namespace stomp
