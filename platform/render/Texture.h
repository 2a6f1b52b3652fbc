#pragma once
// RGBA8 images for materials and particles. Pixels live on the CPU; the renderer keeps a GPU
// copy and refreshes it when revision() changes (call apply() after editing pixels).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace stomp {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba8&) const = default;
};

Rgba8 toRgba8(const Vec4& c);
Vec4 toColor(const Rgba8& c);

class Texture {
 public:
  Texture() = default;
  /// A width x height image filled with one colour.
  Texture(int width, int height, const Vec4& fill = Vec4(1.0f), std::string name = {});

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<Rgba8>& pixels() const { return pixels_; }
  std::vector<Rgba8>& pixels() { return pixels_; }

  /// Out-of-range coordinates are ignored on write and read as transparent black.
  Rgba8 pixel(int x, int y) const;
  void setPixel(int x, int y, const Rgba8& c);
  /// Replaces the image; a size that does not match the pixel count is logged and ignored.
  bool setPixels(int width, int height, std::vector<Rgba8> pixels);
  void apply() { ++revision_; }
  uint64_t revision() const { return revision_; }

  /// This image with its resolution halved `steps` times (2x2 box filter per step, never below
  /// 1 x 1): what the global texture limit uploads.
  Texture downsampled(int steps) const;

  static std::shared_ptr<Texture> solid(const Vec4& colour);
  /// Two-colour checkerboard of cells x cells squares.
  static std::shared_ptr<Texture> checker(int size, int cells, const Vec4& a, const Vec4& b);

 private:
  std::string name_;
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgba8> pixels_;
  uint64_t revision_ = 0;
};

}  // namespace stomp
