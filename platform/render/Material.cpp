/*
 * Stores texture, offset and scale together under a property name. Setters create the slot if
 * needed, while getters go through slot and never add one, so reading a name does not make
 * hasProperty true.
 */
#include "platform/render/Material.h"

namespace stomp {

const TextureSlot* Material::slot(std::string_view property) const {
  // The map's transparent comparison lets a string_view be looked up without building a string.
  auto it = slots_.find(property);
  return it == slots_.end() ? nullptr : &it->second;
}

void Material::setTexture(std::string_view property, std::shared_ptr<Texture> t) {
  slots_[std::string(property)].texture = std::move(t);
}

std::shared_ptr<Texture> Material::texture(std::string_view property) const {
  const TextureSlot* s = slot(property);
  return s ? s->texture : nullptr;
}

void Material::setTextureOffset(std::string_view property, const Vec2& offset) {
  slots_[std::string(property)].offset = offset;
}

Vec2 Material::textureOffset(std::string_view property) const {
  const TextureSlot* s = slot(property);
  return s ? s->offset : Vec2(0.0f);
}

void Material::setTextureScale(std::string_view property, const Vec2& scale) {
  slots_[std::string(property)].scale = scale;
}

Vec2 Material::textureScale(std::string_view property) const {
  const TextureSlot* s = slot(property);
  // A missing property reads like a fresh slot: scale 1, offset 0, no texture.
  return s ? s->scale : Vec2(1.0f);
}

}  // namespace stomp
