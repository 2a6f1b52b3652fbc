#pragma once
// The GUI's font atlas: DejaVu Sans with Latin and Cyrillic glyphs, built once per process on
// the CPU (headless layout measures text with it too) and shared by every ImGui context.
#include <string_view>

struct ImFont;
struct ImFontAtlas;

namespace stomp {

inline constexpr float kFontBakeSize = 32.0f;  ///< atlas size; drawn sizes scale from it
/// The font every GUI text is drawn in (Latin and Cyrillic).
inline constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// The font atlas every GUI shares, built on first use.
ImFontAtlas& guiFontAtlas();
/// The face for a style's font name. "CartoonFont", "ruskyFont", "DejaVu Sans" and an empty
/// name are all DejaVu Sans; other names warn once and fall back to it.
ImFont* guiFont(std::string_view name = {});
/// False when DejaVu Sans was missing and ImGui's built-in Latin-only face stands in.
bool guiFontIsDejaVu();

}  // namespace stomp
