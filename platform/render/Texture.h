#pragma once
// RGBA8 images for materials and particles. Pixels live on the CPU; the renderer keeps a GPU
// copy and refreshes it when revision() changes (call apply() after editing pixels).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace stomp {

/// One 8-bit RGBA pixel.
struct Rgba8 {
  /// Red, green, blue and alpha, 0 … 255.
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba8&) const = default;
};

/// A colour (0 … 1 per channel) as an 8-bit pixel, rounded and clamped.
Rgba8 toRgba8(const Vec4& c);
/// An 8-bit pixel as a colour, 0 … 1 per channel.
Vec4 toColor(const Rgba8& c);

/// An RGBA image in memory, uploaded to the GPU when first drawn and after apply().
class Texture {
 public:
  Texture() = default;
  /// A width x height image filled with one colour.
  Texture(int width, int height, const Vec4& fill = Vec4(1.0f), std::string name = {});

  /// Its name, for logs and dumps.
  const std::string& name() const { return name_; }
  /// Renames it.
  void setName(std::string n) { name_ = std::move(n); }
  /// Width in pixels.
  int width() const { return width_; }
  /// Height in pixels.
  int height() const { return height_; }
  /// Pixels, row by row: pixel (x, y) is at y * width + x.
  const std::vector<Rgba8>& pixels() const { return pixels_; }
  /// Pixels to edit in place; call apply() after.
  std::vector<Rgba8>& pixels() { return pixels_; }

  /// Out-of-range coordinates are ignored on write and read as transparent black.
  Rgba8 pixel(int x, int y) const;
  /// Sets one pixel; out-of-range coordinates are ignored. Call apply() after.
  void setPixel(int x, int y, const Rgba8& c);
  /// Replaces the image; a size that does not match the pixel count is logged and ignored.
  bool setPixels(int width, int height, std::vector<Rgba8> pixels);
  /// Marks the pixels changed so the GPU copy is replaced.
  void apply() { ++revision_; }
  /// Counts apply() calls, so a stale GPU copy is told from a fresh one.
  uint64_t revision() const { return revision_; }

  /// This image with its resolution halved `steps` times (2x2 box filter per step, never below
  /// 1 x 1): what the global texture limit uploads.
  Texture downsampled(int steps) const;

  /// A 1 x 1 texture of one colour.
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
