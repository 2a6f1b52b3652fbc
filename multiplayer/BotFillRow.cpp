/*
 * Merges the player's stored choice with the settings file into one fill number, and draws the two
 * buttons that change that choice. The drawing asks the same function, so green marks what a new
 * room would get.
 */
#include "multiplayer/BotFillRow.h"

#include "platform/store/PrefsStore.h"
#include "platform/store/Settings.h"
#include "vocabulary/GameSettings.h"
#include "vocabulary/StoreKeys.h"

namespace stomp {

int roomBotFill(const PrefsStore& store, const Settings& settings) {
  const int fromFile = GameSettings::from(settings).roomBots;
  if (!store.HasKey(keys::roomBots)) return fromFile;
  const int chosen = store.GetInt(keys::roomBots);
  // Other stored values mean FILL: a file count of 6 gives 6, and a file count of 0 gives -1.
  if (chosen == 0) return 0;
  // FILL keeps a count the settings file gives; otherwise the mode's own fill.
  return fromFile != 0 ? fromFile : -1;
}

void drawBotFillRow(Gui& gui, PrefsStore& store, const Settings& settings, const char* label, float labelWidth,
                    float buttonHeight) {
  const bool fill = roomBotFill(store, settings) != 0;
  const Vec4 green(0, 1, 0, 1), was = gui.color;
  gui.beginHorizontal();
  gui.label(label, LayoutOpts{labelWidth});
  gui.color = fill ? green : Vec4(1);
  if (gui.button("FILL", LayoutOpts{90, buttonHeight})) store.SetInt(keys::roomBots, -1);
  gui.color = fill ? Vec4(1) : green;
  if (gui.button("NONE", LayoutOpts{90, buttonHeight})) store.SetInt(keys::roomBots, 0);
  gui.color = was;
  if (labelWidth >= 0.0f) gui.flexibleSpace();
  gui.endHorizontal();
}

}  // namespace stomp
