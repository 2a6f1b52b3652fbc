#pragma once
// The BOTS row of the lobby and the room browser's form: FILL (the settings file's
// `roomBots`, or the mode's own fill) or NONE, kept in the store under "roomBots" so the next
// room is made the same way; a room takes it as its "BotFill".
#include "platform/gui/Gui.h"

namespace stomp {

class PrefsStore;
class Settings;

// The fill a room made now asks for: the store's choice, else the settings file's.
int roomBotFill(const PrefsStore& store, const Settings& settings);
// The label and the two buttons, the chosen one green; a press is stored at once. A label of
// a fixed width keeps the buttons beside it; one of no width pushes them right, as the
// browser form's rows do.
void drawBotFillRow(Gui& gui, PrefsStore& store, const Settings& settings, const char* label, float labelWidth,
                    float buttonHeight);

}  // namespace stomp
