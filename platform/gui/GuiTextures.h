#pragma once
// Images known by name to the GUI (sprites naming a texture, drawTexture by name). Content
// registers them when it builds; the names are the game's own texture names.
#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/GuiTypes.h"

namespace stomp {

/// The images the GUI knows by name.
class GuiTextures {
 public:
  /// Registers `image` under `name`; an empty or malformed image is logged and not added.
  static void add(std::string name, std::shared_ptr<const Image> image);
  /// Null (and one logged error per name) when the name is unknown.
  static const Image* find(std::string_view name);
  /// Forgets the image of that name.
  static void remove(std::string_view name);
};

}  // namespace stomp
