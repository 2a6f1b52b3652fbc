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

/// A texture bound to a material property, with its uv offset and scale.
struct TextureSlot {
  /// The texture; null when only the offset or scale was set.
  std::shared_ptr<Texture> texture;
  /// Added to the uvs.
  Vec2 offset{0.0f};
  /// Multiplies the uvs.
  Vec2 scale{1.0f};
};

/// How a mesh looks: a colour, an emission and named texture slots ("_MainTex").
class Material {
 public:
  /// The property name of the main texture.
  static constexpr std::string_view kMainTexture = "_MainTex";

  Material() = default;
  /// A material named `name` of this colour.
  explicit Material(std::string name, const Vec4& colour = Vec4(1.0f)) : name_(std::move(name)), color_(colour) {}
  /// The same, shared.
  static std::shared_ptr<Material> make(std::string name, const Vec4& colour = Vec4(1.0f)) {
    return std::make_shared<Material>(std::move(name), colour);
  }

  /// Its name, for logs and dumps.
  const std::string& name() const { return name_; }
  /// Renames it.
  void setName(std::string n) { name_ = std::move(n); }
  /// Colour multiplied with the main texture.
  const Vec4& color() const { return color_; }
  /// Sets the colour.
  void setColor(const Vec4& c) { color_ = c; }
  /// Light it gives off, added after lighting.
  const Vec3& emission() const { return emission_; }
  /// Sets the emission.
  void setEmission(const Vec3& e) { emission_ = e; }

  /// Textures and their placement by property name; properties spring into existence on first
  /// write so a scrolled "_BumpMap" keeps its offset even without a texture.
  void setTexture(std::string_view property, std::shared_ptr<Texture> t);
  /// The texture of a property; null when there is none.
  std::shared_ptr<Texture> texture(std::string_view property) const;
  /// Sets a property's uv offset.
  void setTextureOffset(std::string_view property, const Vec2& offset);
  /// A property's uv offset; zero when the property is not set.
  Vec2 textureOffset(std::string_view property) const;
  /// Sets a property's uv scale.
  void setTextureScale(std::string_view property, const Vec2& scale);
  /// A property's uv scale; one when the property is not set.
  Vec2 textureScale(std::string_view property) const;
  /// Something was set for this property.
  bool hasProperty(std::string_view property) const { return slots_.find(property) != slots_.end(); }

  /// Sets the main texture.
  void setMainTexture(std::shared_ptr<Texture> t) { setTexture(kMainTexture, std::move(t)); }
  /// The main texture; null when there is none.
  std::shared_ptr<Texture> mainTexture() const { return texture(kMainTexture); }
  /// The main texture's uv offset.
  Vec2 mainTextureOffset() const { return textureOffset(kMainTexture); }
  /// Sets the main texture's uv offset.
  void setMainTextureOffset(const Vec2& o) { setTextureOffset(kMainTexture, o); }

 private:
  const TextureSlot* slot(std::string_view property) const;
  std::string name_;
  Vec4 color_{1.0f};
  Vec3 emission_{0.0f};
  std::map<std::string, TextureSlot, std::less<>> slots_;
};

}  // namespace stomp
