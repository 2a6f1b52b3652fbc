#pragma once
// A runtime with a headless RenderSystem and helpers to place cameras and renderers.
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"

namespace stomp::testing {

struct RenderFixture {
  Runtime rt;
  RenderSystem* render = rt.addSystem<RenderSystem>();
  std::shared_ptr<Mesh> cube = Mesh::box();
  std::shared_ptr<Material> grey = Material::make("grey", Vec4(0.5f, 0.5f, 0.5f, 1.0f));


  // A camera at pos looking along +Z (or at target).
  Camera* camera(const Vec3& pos = Vec3(0.0f), const char* tag = "MainCamera") {
    GameObject* o = rt.createObject("camera");
    o->setTag(tag);
    o->transform().setPosition(pos);
    return o->addComponent<Camera>();
  }
  MeshRenderer* box(const Vec3& pos, GameObject* parent = nullptr, std::shared_ptr<Material> m = nullptr) {
    GameObject* o = rt.createObject("box", parent);
    o->transform().setPosition(pos);
    return o->addComponent<MeshRenderer>(cube, m ? m : grey);
  }
  void frame() { rt.frame(1.0f / 60.0f); }
};

}  // namespace stomp::testing
