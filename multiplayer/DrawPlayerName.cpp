/*
 * Draws a remote player's name over its object during the GUI pass. start settles whether the copy
 * is remote and prepares the style, update copies the object's current name, and onGUI projects
 * the anchor through the main camera and places the label with nameLabelRect.
 */
#include "multiplayer/DrawPlayerName.h"

#include <algorithm>

#include "multiplayer/PlayerDamage.h"
#include "multiplayer/Replication.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetSession.h"
#include "platform/net/NetworkedObject.h"
#include "platform/render/Camera.h"

namespace stomp {

// For a point at (400, 300) and depth 10 the lift is 5 + 30, giving a rectangle at (300, 265);
// from a depth of about 16.7 the lift stays at 55.
Rect nameLabelRect(const Vec3& p) {
  return Rect{p.x - 100.0f, p.y - 5.0f - std::min(3.0f * p.z, 50.0f), 200.0f, 30.0f};
}

void DrawPlayerName::registerFields(FieldBuilder<DrawPlayerName>& f) {
  f.add("playerName", &DrawPlayerName::playerName).add("positionDisplay", &DrawPlayerName::positionDisplay);
}

void DrawPlayerName::start() {
  pd = gameObject().getComponent<PlayerDamage>();
  if (!positionDisplay.get()) positionDisplay = &gameObject();
  remote_ = !ownedHere(gameObject());
  if (const auto* view = gameObject().getComponent<NetworkedObject>())
    if (const NetPlayer* owner = runtime().service<NetSession>().player(view->owner)) gameObject().setName(owner->nick);
  const GuiStyle& label = GuiSkin::builtIn().find("label") ? *GuiSkin::builtIn().find("label") : hpStyle;
  hpStyle.font = label.font;
  hpStyle.fontSize = label.fontSize;
  hpStyle.textColor = Vec4(1.0f);
  hpStyle.alignment = TextAlign::MiddleCenter;
  playerName = gameObject().name();
}

// Read again each frame because PlayerNetworkController renames the object when a streamed name
// arrives.
void DrawPlayerName::update() { playerName = gameObject().name(); }

void DrawPlayerName::onGUI() {
  if (!remote_) return;
  Runtime& rt = runtime();
  Gui& gui = Gui::of(rt);
  if (!gui.inPass()) return;
  const Camera* cam = Camera::main(rt);
  const GameObject* anchor = positionDisplay.get();
  if (!cam || !anchor) return;
  const Vec3 p = cam->worldToScreenPoint(anchor->transform().position(), gui.screenSize());
  // Drops anchors behind the camera; written as a negation, it also drops a depth that is not a
  // number.
  if (!(p.z > 0.0f)) return;
  gui.depth = 2;
  gui.color = Vec4(0.1f, 0.9f, 0.5f, 1.0f);
  hpStyle.fontSize = 25.0f;
  gui.label(nameLabelRect(p), playerName, hpStyle);
  hpStyle.fontSize = 15.0f;
  // The colour belongs to the shared Gui, so white is put back for whatever draws next.
  gui.color = Vec4(1.0f);
}

}  // namespace stomp
