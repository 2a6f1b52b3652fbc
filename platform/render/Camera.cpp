/*
 * Finds the usable cameras of a runtime and converts between world space and screen pixels.
 * Cameras enter a registry on awake and leave it on destruction, and the lookups filter that list.
 * Both screen conversions share projectionMatrix, viewMatrix and aspect, so they must keep the
 * same viewport and axis conventions to stay inverse to each other.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/render/Registry.h"

namespace stomp {

Camera::~Camera() { Registry<Camera>::of(runtime()).remove(this); }
void Camera::awake() { Registry<Camera>::of(runtime()).add(this); }

Camera* Camera::main(Runtime& rt) {
  Camera* first = nullptr;
  for (Camera* c : Registry<Camera>::of(rt).items()) {
    if (&c->runtime() != &rt || c->destroyed() || !c->isActiveAndEnabled()) continue;
    if (c->gameObject().compareTag("MainCamera")) return c;
    // The fallback is first in registry order; depth plays no part here.
    if (!first) first = c;
  }
  return first;
}

std::vector<Camera*> Camera::allCameras(Runtime& rt) {
  std::vector<Camera*> out;
  allCameras(rt, out);
  return out;
}

void Camera::allCameras(Runtime& rt, std::vector<Camera*>& out) {
  out.clear();
  for (Camera* c : Registry<Camera>::of(rt).items())
    if (&c->runtime() == &rt && !c->destroyed() && c->isActiveAndEnabled()) out.push_back(c);
  // By depth, equal depths in creation order. An insertion sort: a handful of cameras, and
  // unlike std::stable_sort it needs no buffer.
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) std::swap(out[j], out[j - 1]);
}

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  // Built from position and rotation only, so scaling the object does not distort the view.
  return glm::inverse(glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()));
}

Mat4 Camera::projectionMatrix(float aspect) const {
  const float nearP = std::max(nearClipPlane, 1e-4f);
  // Far is kept at least 0.1% beyond near, as equal planes would make the projection divide by
  // zero.
  const float farP = std::max(farClipPlane, nearP * 1.001f);
  const float fov = std::clamp(fieldOfView, 1e-3f, 179.0f);
  return glm::perspectiveLH_NO(glm::radians(fov), std::max(aspect, 1e-4f), nearP, farP);
}

float Camera::aspect(const Vec2& screen) const {
  const float w = screen.x * viewport.z, h = screen.y * viewport.w;
  // A half-width viewport on 1920 x 1080 gives 960 / 1080, about 0.89.
  return h > 0.0f ? w / h : 1.0f;
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, const Vec2& screen) const {
  const Vec4 clip = projectionMatrix(aspect(screen)) * viewMatrix() * Vec4(world, 1.0f);
  const Vec3 view = Vec3(viewMatrix() * Vec4(world, 1.0f));
  // The point lies in the camera's own plane, where the perspective divide has no result. Points
  // behind the camera do pass and get mirrored x and y, so callers must check that z is positive.
  if (std::abs(clip.w) < 1e-8f) return {0.0f, 0.0f, view.z};
  const Vec2 ndc = Vec2(clip) / clip.w;
  const float vx = viewport.x * screen.x, vy = viewport.y * screen.y;
  const float vw = viewport.z * screen.x, vh = viewport.w * screen.y;
  const float px = vx + (ndc.x * 0.5f + 0.5f) * vw;
  const float pyBottom = vy + (ndc.y * 0.5f + 0.5f) * vh;
  // Viewport and clip space count y upwards, pixels downwards. On a full 800 x 600 screen, ndc (0,
  // 0.5) is 450 from the bottom, so the result is (400, 150).
  return {px, screen.y - pyBottom, view.z};
}

Ray Camera::screenPointToRay(const Vec2& pixel, const Vec2& screen) const {
  const float vx = viewport.x * screen.x, vy = viewport.y * screen.y;
  const float vw = std::max(viewport.z * screen.x, 1.0f), vh = std::max(viewport.w * screen.y, 1.0f);
  const Vec2 ndc((pixel.x - vx) / vw * 2.0f - 1.0f, ((screen.y - pixel.y) - vy) / vh * 2.0f - 1.0f);
  const Mat4 inv = glm::inverse(projectionMatrix(aspect(screen)) * viewMatrix());
  // The pixel is unprojected at the near (-1) and far (+1) depths; each needs its own divide by w.
  // The ray therefore starts on the near plane, not at the camera's position.
  Vec4 n = inv * Vec4(ndc, -1.0f, 1.0f), f = inv * Vec4(ndc, 1.0f, 1.0f);
  const Vec3 a = Vec3(n) / n.w, b = Vec3(f) / f.w;
  return {a, glm::normalize(b - a)};
}

}  // namespace stomp
