/*
 * Creates a named child object for each widget, fills in its fields and returns the component, so
 * a caller can set what the parameters leave out, as the town scene does with the drawing order of
 * its loading screen.
 */
#include "content/Widgets.h"

namespace stomp {

Label* addLabel(Runtime& rt, GameObject* parent, const std::string& name, const std::string& text, Anchor anchor,
                Vec2 offset, Vec2 size, float fontSize) {
  auto* l = rt.createObject(name, parent)->addComponent<Label>();
  l->text = text;
  l->anchor = anchor;
  l->offset = offset;
  l->size = size;
  l->fontSize = fontSize;
  l->alignment = TextAlign::MiddleCenter;
  return l;
}

Sprite* addSprite(Runtime& rt, GameObject* parent, const std::string& name, Vec4 color, Anchor anchor, Vec2 offset,
                  Vec2 size) {
  auto* s = rt.createObject(name, parent)->addComponent<Sprite>();
  s->color = color;
  s->anchor = anchor;
  s->offset = offset;
  s->size = size;
  return s;
}

Button* addButton(Runtime& rt, GameObject* parent, const std::string& name, const std::string& text, Anchor anchor,
                  Vec2 offset, Vec2 size, GameObject* target, const std::string& component,
                  const std::string& operation, Args args) {
  auto* b = rt.createObject(name, parent)->addComponent<Button>();
  b->text = text;
  b->anchor = anchor;
  b->offset = offset;
  b->size = size;
  // The click keeps a handle, not the pointer; a null target gives an empty handle. Bindings form
  // a list, so callers can append more.
  b->onClick.push_back(WidgetBinding{target ? target->handle() : ObjectHandle{}, component, operation, std::move(args)});
  return b;
}

}  // namespace stomp
