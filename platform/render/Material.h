#pragma once
// Surface description shared by renderers: colour, textures by property name (the main one is
// "_MainTex"), per-property texture offset and scale, and an emitted colour. Materials are
// shared by pointer, so a change shows on every renderer that uses the material.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace stomp {

struct TextureSlot {
  std::shared_ptr<Texture> texture;
  Vec2 offset{0.0f};
  Vec2 scale{1.0f};
};

class Material {
 public:
  static constexpr std::string_view kMainTexture = "_MainTex";

  Material() = default;
  explicit Material(std::string name, const Vec4& colour = Vec4(1.0f)) : name_(std::move(name)), color_(colour) {}
  static std::shared_ptr<Material> make(std::string name, const Vec4& colour = Vec4(1.0f)) {
    return std::make_shared<Material>(std::move(name), colour);
  }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const Vec4& color() const { return color_; }
  void setColor(const Vec4& c) { color_ = c; }
  const Vec3& emission() const { return emission_; }
  void setEmission(const Vec3& e) { emission_ = e; }

  /// Textures and their placement by property name; properties spring into existence on first
  /// write so a scrolled "_BumpMap" keeps its offset even without a texture.
  void setTexture(std::string_view property, std::shared_ptr<Texture> t);
  std::shared_ptr<Texture> texture(std::string_view property) const;
  void setTextureOffset(std::string_view property, const Vec2& offset);
  Vec2 textureOffset(std::string_view property) const;
  void setTextureScale(std::string_view property, const Vec2& scale);
  Vec2 textureScale(std::string_view property) const;
  bool hasProperty(std::string_view property) const { return slots_.find(property) != slots_.end(); }

  void setMainTexture(std::shared_ptr<Texture> t) { setTexture(kMainTexture, std::move(t)); }
  std::shared_ptr<Texture> mainTexture() const { return texture(kMainTexture); }
  Vec2 mainTextureOffset() const { return textureOffset(kMainTexture); }
  void setMainTextureOffset(const Vec2& o) { setTextureOffset(kMainTexture, o); }

 private:
  const TextureSlot* slot(std::string_view property) const;
  std::string name_;
  Vec4 color_{1.0f};
  Vec3 emission_{0.0f};
  std::map<std::string, TextureSlot, std::less<>> slots_;
};

}  // namespace stomp
