// Draws the game's icon, a green dinosaur in profile on a round sunset badge, at one size:
//   make_icon SIZE OUT.png
// Shapes are described on a 256-unit canvas and sampled 4x4 per pixel, so every size is
// drawn from the same outline rather than scaled from a bitmap.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Channels run 0 to 1, and colour is not multiplied by alpha; main does that while summing.
struct Rgba {
  float r, g, b, a;
};

// The point is turned into the ellipse's own axes and scaled to a unit circle. As y grows
// downward, a negative turn raises the right end.
bool inEllipse(float x, float y, float cx, float cy, float rx, float ry, float turn = 0.0f) {
  const float c = std::cos(turn), s = std::sin(turn);
  const float dx = x - cx, dy = y - cy;
  const float u = (dx * c + dy * s) / rx, v = (-dx * s + dy * c) / ry;
  return u * u + v * v <= 1.0f;
}

// Even-odd test against a closed polygon.
bool inPolygon(float x, float y, const std::vector<float>& p) {
  bool in = false;
  const size_t n = p.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
    // An edge counts only when its ends lie on different sides of y, so a horizontal edge never
    // reaches the division.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

bool body(float x, float y) {
  // The outlines are static because body runs for many samples per pixel; each list holds x, y
  // pairs and closes from last to first.
  static const std::vector<float> tail = {30, 150, 105, 118, 120, 160, 70, 168};
  static const std::vector<float> neck = {140, 120, 170, 70, 196, 78, 172, 140};
  static const std::vector<float> legBack = {92, 150, 124, 150, 120, 206, 100, 206};
  static const std::vector<float> legFront = {150, 150, 176, 150, 170, 204, 150, 204};
  static const std::vector<float> arm = {170, 120, 200, 136, 196, 144, 168, 132};
  return inEllipse(x, y, 135, 140, 55, 32, -0.15f) || inPolygon(x, y, tail) || inPolygon(x, y, neck) ||
         inEllipse(x, y, 196, 72, 30, 18, 0.15f) || inPolygon(x, y, legBack) || inPolygon(x, y, legFront) ||
         inPolygon(x, y, arm) || inEllipse(x, y, 110, 206, 18, 6) || inEllipse(x, y, 163, 204, 18, 6);
}

bool spines(float x, float y) {
  for (int k = 0; k < 5; ++k) {
    // Each spine sits 16 right of and 3 above the one before, from (95, 116) to (159, 104).
    const float bx = 95.0f + k * 16.0f, by = 116.0f - k * 3.0f;
    const std::vector<float> tri = {bx - 7, by + 6, bx, by - 14, bx + 7, by + 6};
    if (inPolygon(x, y, tri)) return true;
  }
  return false;
}

// Tests run front to back and the first hit wins, so the pupil must precede the eye, and the body
// hides the spines' bases.
Rgba sample(float x, float y) {
  const bool badge = inEllipse(x, y, 128, 128, 124, 124);
  if (!badge) return {0, 0, 0, 0};
  if (inEllipse(x, y, 205, 68, 2.5f, 2.5f)) return {0.05f, 0.05f, 0.05f, 1};  // pupil
  if (inEllipse(x, y, 203, 68, 5, 5)) return {1, 1, 1, 1};                     // eye
  // A thin band rising to the right: at x = 216 its centre is y = 82 - 2.4 = 79.6.
  if (x > 196 && x < 224 && std::fabs(y - 82.0f + (x - 196) * 0.12f) < 1.2f) return {0.05f, 0.2f, 0.05f, 1};  // mouth
  if (body(x, y)) {
    // Brightness falls from 1 at the top of the canvas to 0.75 at the bottom.
    const float shade = 0.75f + 0.25f * (1.0f - y / 256.0f);
    const bool belly = inEllipse(x, y, 140, 156, 40, 14, -0.15f);
    return belly ? Rgba{0.72f * shade, 0.85f * shade, 0.35f * shade, 1} : Rgba{0.18f * shade, 0.62f * shade, 0.2f * shade, 1};
  }
  if (spines(x, y)) return {0.95f, 0.55f, 0.1f, 1};
  if (!inEllipse(x, y, 128, 128, 116, 116)) return {0.12f, 0.1f, 0.2f, 1};  // rim
  if (y > 205) return {0.45f, 0.35f, 0.25f, 1};                              // ground
  // The ground has already returned for y above 205, so t stays within 1.
  const float t = y / 205.0f;  // sky: evening blue to orange at the horizon
  return {0.25f + 0.7f * t, 0.45f + 0.25f * t, 0.85f - 0.55f * t, 1};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icon SIZE OUT.png\n");
    return 2;
  }
  // Text that is not a number gives 0, which the range check refuses.
  const int size = std::atoi(argv[1]);
  if (size < 8 || size > 1024) {
    std::fprintf(stderr, "make_icon: size %s is not 8 to 1024\n", argv[1]);
    return 2;
  }
  std::vector<unsigned char> px(static_cast<size_t>(size) * size * 4);
  constexpr int kSub = 4;
  for (int py = 0; py < size; ++py)
    for (int pxl = 0; pxl < size; ++pxl) {
      Rgba sum{0, 0, 0, 0};
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          // Samples sit at the centres of a 4x4 grid: at size 256, pixel 0 is sampled at 0.125,
          // 0.375, 0.625 and 0.875.
          const float x = (pxl + (sx + 0.5f) / kSub) * 256.0f / size;
          const float y = (py + (sy + 0.5f) / kSub) * 256.0f / size;
          const Rgba c = sample(x, y);
          // Weighting by alpha keeps transparent samples from darkening the badge's edge.
          sum.r += c.r * c.a, sum.g += c.g * c.a, sum.b += c.b * c.a, sum.a += c.a;
        }
      unsigned char* o = &px[(static_cast<size_t>(py) * size + pxl) * 4];
      const float a = sum.a / (kSub * kSub);
      // Dividing by the summed alpha restores the plain colour. With 4 of 16 samples on the rim,
      // red is 0.48 / 4 = 0.12, stored as 31, and alpha 0.25 is stored as 64. A pixel with no
      // coverage gets 0 instead of a division by zero.
      auto channel = [&](float premultiplied) {
        return static_cast<unsigned char>(std::clamp(sum.a > 0 ? premultiplied / sum.a : 0.0f, 0.0f, 1.0f) * 255.0f + 0.5f);
      };
      o[0] = channel(sum.r), o[1] = channel(sum.g), o[2] = channel(sum.b);
      o[3] = static_cast<unsigned char>(a * 255.0f + 0.5f);
    }
  if (!stbi_write_png(argv[2], size, size, 4, px.data(), size * 4)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
