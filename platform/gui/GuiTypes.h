#pragma once
// Shared vocabulary of the GUI pass and the widgets: screen rectangles (pixels, origin at the
// top left, y down), anchors, text alignment, images and the painter that draws them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace stomp {

/// A screen rectangle in pixels, origin at the top left, y down.
struct Rect {
  /// Top-left corner and size.
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  /// The top-left corner.
  Vec2 min() const { return {x, y}; }
  /// The bottom-right corner.
  Vec2 max() const { return {x + width, y + height}; }
  /// The middle.
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  /// p lies inside (right and bottom edges excluded).
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

/// Where on the screen a widget is pinned; the widget's own matching corner sits there.
enum class Anchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
/// Fraction of the screen (and of the widget) the anchor stands for: (0,0) top left, (1,1) bottom right.
Vec2 anchorFraction(Anchor a);

/// Where text sits in its rectangle.
enum class TextAlign {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

/// RGBA8 pixels, rows top to bottom.
struct Image {
  /// Width in pixels.
  int width = 0;
  /// Height in pixels.
  int height = 0;
  /// 4 bytes per pixel.
  std::vector<uint8_t> rgba;
  /// Has a size and exactly 4 bytes for each pixel.
  bool valid() const { return width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * height * 4; }
};

/// How a painter draws a text.
struct TextStyle {
  /// The font's name.
  std::string font = "DejaVu Sans";
  /// Size in pixels.
  float size = 16.0f;
  /// Colour.
  Vec4 color{1.0f};
  /// Where it sits in the rectangle.
  TextAlign align = TextAlign::UpperLeft;
  /// Breaks into lines at the rectangle's width.
  bool wordWrap = false;
};

/// Drawing commands of a GUI frame. Windowed this is an ImGui draw list; headless nothing is
/// drawn, and tests use a recording painter to see what a widget draws.
class Painter {
 public:
  virtual ~Painter() = default;
  /// Fills `r` with `color`, corners rounded by `rounding` pixels.
  virtual void fillRect(const Rect& r, const Vec4& color, float rounding = 0.0f) = 0;
  /// Outlines `r`.
  virtual void strokeRect(const Rect& r, const Vec4& color, float thickness = 1.0f) = 0;
  /// Fills a circle.
  virtual void fillCircle(Vec2 center, float radius, const Vec4& color) = 0;
  /// Image (or plain colour when image is null) cropped to the uv rectangle (0..1).
  virtual void image(const Rect& r, const Image* image, const Vec4& tint, const Rect& uv) = 0;
  /// A clockwise pie from twelve o'clock covering `fraction` of the full turn, image or colour.
  virtual void radialFill(const Rect& r, const Image* image, const Vec4& tint, float fraction) = 0;
  /// Draws `text` in `r`.
  virtual void text(const Rect& r, std::string_view text, const TextStyle& style) = 0;
  /// Clips drawing to `r` (within the current clip) until popClip.
  virtual void pushClip(const Rect& r) = 0;
  /// Ends the clip pushed last.
  virtual void popClip() = 0;
};

/// Width and height of a line of text (or wrapped text when wrapWidth > 0) in a font size.
Vec2 measureText(std::string_view text, float size, float wrapWidth = 0.0f);

}  // namespace stomp
