/*
 * Holds an image in memory as rows of 8-bit RGBA pixels, with pixel (x, y) at index y * width + x.
 * Single-pixel access tolerates coordinates outside the image, while replacing the whole image
 * demands an exact pixel count. Smaller copies and simple patterns are built on the same storage.
 */
#include "platform/render/Texture.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace stomp {

Rgba8 toRgba8(const Vec4& c) {
  // Adding 0.5 rounds to nearest instead of truncating: 0.5 gives 127.5, then 128. Clamping first
  // keeps the result within a byte.
  auto q = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

Vec4 toColor(const Rgba8& c) { return Vec4(c.r, c.g, c.b, c.a) / 255.0f; }

// Negative sizes become 0, giving an empty image. The pixel count reads width_ and height_, so the
// class must declare both before pixels_.
Texture::Texture(int width, int height, const Vec4& fill, std::string name)
    : name_(std::move(name)), width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * height_, toRgba8(fill)) {}

Rgba8 Texture::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Texture::setPixel(int x, int y, const Rgba8& c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

bool Texture::setPixels(int width, int height, std::vector<Rgba8> pixels) {
  // Checked before anything is assigned, so a refused call leaves the old image whole. A 2 x 3
  // image needs exactly 6 pixels.
  if (width < 0 || height < 0 || pixels.size() != static_cast<size_t>(width) * height) {
    Log::error("texture " + name_ + ": " + std::to_string(pixels.size()) + " pixels do not make a " +
               std::to_string(width) + " x " + std::to_string(height) + " image");
    return false;
  }
  width_ = width;
  height_ = height;
  pixels_ = std::move(pixels);
  apply();
  return true;
}

Texture Texture::downsampled(int steps) const {
  Texture cur = *this;
  // Each step halves both sides but never below 1, so 4 x 1 becomes 2 x 1, then 1 x 1, where
  // further steps stop early.
  for (int s = 0; s < steps && (cur.width_ > 1 || cur.height_ > 1); ++s) {
    const int w = std::max(cur.width_ / 2, 1), h = std::max(cur.height_ / 2, 1);
    std::vector<Rgba8> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Odd edges fold the last row or column into the previous cell.
        const int x0 = std::min(x * 2, cur.width_ - 1), x1 = std::min(x * 2 + 1, cur.width_ - 1);
        const int y0 = std::min(y * 2, cur.height_ - 1), y1 = std::min(y * 2 + 1, cur.height_ - 1);
        const Rgba8 q[4] = {cur.pixel(x0, y0), cur.pixel(x1, y0), cur.pixel(x0, y1), cur.pixel(x1, y1)};
        auto avg = [&](uint8_t Rgba8::*ch) {
          // The sum is an int, so four bytes cannot overflow; adding 2 rounds to nearest, as 1 + 1
          // + 1 + 0 gives 5 / 4 = 1.
          return static_cast<uint8_t>((q[0].*ch + q[1].*ch + q[2].*ch + q[3].*ch + 2) / 4);
        };
        out[static_cast<size_t>(y) * w + x] = {avg(&Rgba8::r), avg(&Rgba8::g), avg(&Rgba8::b), avg(&Rgba8::a)};
      }
    cur.width_ = w;
    cur.height_ = h;
    cur.pixels_ = std::move(out);
  }
  return cur;
}

std::shared_ptr<Texture> Texture::solid(const Vec4& colour) { return std::make_shared<Texture>(1, 1, colour, "solid"); }

std::shared_ptr<Texture> Texture::checker(int size, int cells, const Vec4& a, const Vec4& b) {
  auto t = std::make_shared<Texture>(size, size, a, "checker");
  cells = std::max(cells, 1);
  const Rgba8 cb = toRgba8(b);
  // Integer division gives the cell index: with size 4 and 2 cells, x = 0 to 3 maps to 0, 0, 1, 1.
  // Cells whose indices sum to an odd number take b.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (((x * cells / std::max(size, 1)) + (y * cells / std::max(size, 1))) % 2) t->setPixel(x, y, cb);
  t->apply();
  return t;
}

}  // namespace stomp
