// The creature viewer: all 26 species on a lit field, the viewer camera on the first of them
// and its debug panel a touch of the left screen edge away. Only the shown creature takes the
// keyboard; the others idle under AI.
#include "content/Content.h"
#include "content/SpeciesModels.h"
#include "creatures/cam_cs.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace stomp {

void buildViewerScene(Runtime& rt) {
  GameObject* ground = rt.createObject("Ground");
  ground->setLayer(8);
  ground->transform().setPosition(Vec3(0, -0.5f, 0));
  ground->addComponent<BoxCollider>(Vec3(600, 1, 600));
  GameObject* grass = rt.createObject("Grass");
  grass->addComponent<MeshRenderer>(Mesh::plane(Vec2(600.0f), 12), Material::make("grass", Vec4(0.5f, 0.72f, 0.38f, 1)));

  GameObject* camObject = rt.createObject("Main Camera");
  camObject->setTag("MainCamera");
  camObject->addComponent<Camera>()->farClipPlane = 500.0f;
  auto* cam = camObject->addComponent<cam_cs>();
  cam->resetScene = kViewerSceneName;
  cam->menuScene = "menuNovy";
  cam->y = 20;  // looking down on the model rather than over it

  // Rows of six, left to right, in the viewer's order.
  const auto entries = viewer::entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const species::Row* row = species::byPrefix(entries[i].prefix);
    if (!row) continue;
    CreatureOptions o;
    o.ai = i != 0;
    Creature* c = buildCreature(rt, nullptr, *row, o);
    const float col = static_cast<float>(i % 6), line = static_cast<float>(i / 6);
    c->transform().setPosition(Vec3((col - 2.5f) * 10.0f, 0, line * 12.0f));
    cam->target.push_back(c->gameObject().handle());
  }
}

}  // namespace stomp
