#pragma once
// Painter for tests: remembers every drawing command as a line and its rectangle.
#include <string>
#include <vector>

#include "platform/gui/GuiTypes.h"

namespace stomp::testing {

struct PaintCall {
  std::string op;  // "fill", "stroke", "circle", "image", "radial", "text"
  Rect rect;
  float amount = 0.0f;  // radial fraction, or the uv width of an image
  std::string text;
  bool hasImage = false;
};

class RecordingPainter : public Painter {
 public:
  std::vector<PaintCall> calls;
  void add(std::string op, Rect r, float amount = 0.0f, std::string text = {}, bool hasImage = false) {
    calls.push_back(PaintCall{std::move(op), r, amount, std::move(text), hasImage});
  }
  void fillRect(const Rect& r, const Vec4&, float) override { add("fill", r); }
  void strokeRect(const Rect& r, const Vec4&, float) override { add("stroke", r); }
  void fillCircle(Vec2 c, float radius, const Vec4&) override {
    add("circle", {c.x - radius, c.y - radius, radius * 2, radius * 2});
  }
  void image(const Rect& r, const Image* img, const Vec4&, const Rect& uv) override {
    add("image", r, uv.width, {}, img != nullptr);
  }
  void radialFill(const Rect& r, const Image* img, const Vec4&, float fraction) override {
    add("radial", r, fraction, {}, img != nullptr);
  }
  void text(const Rect& r, std::string_view t, const TextStyle&) override { add("text", r, 0, std::string(t)); }
  void pushClip(const Rect&) override {}
  void popClip() override {}
};

}  // namespace stomp::testing
