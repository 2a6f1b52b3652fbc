#pragma once
// Small helpers for building interface objects in scene builders.
#include <string>

#include "platform/core/Runtime.h"
#include "platform/gui/Widgets.h"

namespace stomp {

Label* addLabel(Runtime& rt, GameObject* parent, const std::string& name, const std::string& text, Anchor anchor,
                Vec2 offset, Vec2 size, float fontSize = 24.0f);
Sprite* addSprite(Runtime& rt, GameObject* parent, const std::string& name, Vec4 color, Anchor anchor, Vec2 offset,
                  Vec2 size);
// A button whose click calls `operation` of `component` on `target`.
Button* addButton(Runtime& rt, GameObject* parent, const std::string& name, const std::string& text, Anchor anchor,
                  Vec2 offset, Vec2 size, GameObject* target, const std::string& component,
                  const std::string& operation, Args args = {});

}  // namespace stomp
