/*
 * Builds one font atlas on first use and answers font lookups and text measurements from it.
 * Whichever call first reaches state() runs its static initializer, which loads the face or falls
 * back to ImGui's default one, then builds the atlas. guiFont returns the same face for any name,
 * so the name only decides whether a warning is logged. measureText gets its face the same way.
 */
#include "platform/gui/Fonts.h"

#include <imgui.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "platform/core/Log.h"
#include "platform/gui/GuiTypes.h"

namespace stomp {

namespace {
struct FontState {
  ImFontAtlas atlas;
  ImFont* face = nullptr;
  bool dejavu = false;
  std::mutex mutex;
  std::set<std::string, std::less<>> warned;
};

FontState& state() {
  static FontState* s = [] {
    auto* st = new FontState;  // lives for the process: contexts may outlive static teardown order
    std::error_code ec;
    if (std::filesystem::exists(kFontPath, ec)) {
      ImFontConfig cfg;
      cfg.OversampleH = 2;
      cfg.OversampleV = 1;
      // Basic Latin, Latin-1 and Cyrillic: the menus are in English and Russian.
      st->face = st->atlas.AddFontFromFileTTF(kFontPath, kFontBakeSize, &cfg, st->atlas.GetGlyphRangesCyrillic());
      st->dejavu = st->face != nullptr;
    }
    if (!st->face) {
      Log::warning(std::string("GUI font ") + kFontPath + " not found (install fonts-dejavu-core); using the built-in Latin-only font");
      ImFontConfig cfg;
      cfg.SizePixels = kFontBakeSize;
      st->face = st->atlas.AddFontDefault(&cfg);
    }
    st->atlas.Build();
    return st;
  }();
  return *s;
}
}  // namespace

ImFontAtlas& guiFontAtlas() { return state().atlas; }
bool guiFontIsDejaVu() { return state().dejavu; }

ImFont* guiFont(std::string_view name) {
  FontState& s = state();
  if (!(name.empty() || name == "CartoonFont" || name == "ruskyFont" || name == "DejaVu Sans")) {
    std::lock_guard lock(s.mutex);
    // insert().second is true only for a name not seen before, so a style drawn every frame logs
    // one line.
    if (s.warned.insert(std::string(name)).second)
      Log::warning("GUI font \"" + std::string(name) + "\" is unknown; using DejaVu Sans");
  }
  return s.face;
}

Vec2 measureText(std::string_view text, float size, float wrapWidth) {
  // Empty text still takes one line of height, so a control without a caption does not collapse.
  if (text.empty()) return {0.0f, size};
  ImFont* f = guiFont();
  const ImVec2 v = f->CalcTextSizeA(size, 1e9f, wrapWidth, text.data(), text.data() + text.size());
  return {v.x, v.y};
}

}  // namespace stomp
