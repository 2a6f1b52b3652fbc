/*
 * Builds the menu scene in one pass: first the 3D backdrop and a camera with two recorded moves,
 * then the GUI pages, the carousel holders and the loading cover. The menuskript component on the
 * Menu object is the hub. The builder stores the labels, pages and holders it makes in that
 * component's fields, and the page buttons call back to the Menu object by method name. Its lists
 * are addressed by position, so the order in which sections, lobby holders and species are added
 * must stay. Species models after the first are left to a callback the menu keeps.
 */
#include <array>
#include <cmath>

#include "content/Content.h"
#include "content/DifficultyRow.h"
#include "content/PromoContent.h"
#include "content/SpeciesModels.h"
#include "content/TownLife.h"
#include "content/TownDressing.h"
#include "content/Widgets.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/rewards/RewardPanel.h"
#include "platform/store/Settings.h"
#include "vocabulary/GameSettings.h"
#include "shell/GetMemory.h"
#include "vocabulary/Roster.h"
#include "shell/menuskript.h"

namespace stomp {

namespace {

// Where the two camera stops are: the main page looks at a little town, the species page at
// the pedestal with the carousel model.
const Vec3 kMainView(0.0f, 6.0f, -22.0f);
const Vec3 kMainAngles(12.0f, 0.0f, 0.0f);
// Far enough to the side to stand clear of the little town, whose outermost trees are at x = 21.
const Vec3 kPedestal(40.0f, 0.0f, 0.0f);
const Vec3 kSpeciesView(40.0f, 3.2f, -8.5f);
const Vec3 kSpeciesAngles(10.0f, 0.0f, 0.0f);

// Position and angles are local to the parent. The backdrop's parent is left at the origin, so
// there they equal world coordinates.
GameObject* part(Runtime& rt, GameObject* parent, const char* name, std::shared_ptr<Mesh> mesh,
                 const std::shared_ptr<Material>& mat, Vec3 pos, Vec3 angles = Vec3(0.0f)) {
  GameObject* o = rt.createObject(name, parent);
  o->transform().setLocalPosition(pos);
  o->transform().setLocalEulerAngles(angles);
  o->addComponent<MeshRenderer>(std::move(mesh), mat);
  return o;
}

// Converts hue, saturation and value, each 0 to 1, to an opaque colour. For h = 0 the fractions
// are 0, 2/3 and 1/3, which become 2, 0 and 0 before the clamp and so give pure red; s then blends
// from white towards that colour and v darkens it.
Vec4 hue(float h, float s, float v) {
  const Vec3 k = glm::clamp(glm::abs(glm::fract(Vec3(h) + Vec3(1.0f, 2.0f / 3.0f, 1.0f / 3.0f)) * 6.0f - 3.0f) - 1.0f,
                            0.0f, 1.0f);
  return Vec4(v * glm::mix(Vec3(1.0f), k, s), 1.0f);
}

// The carousel shows each species as the towns build it, on the pedestal, turned to the camera.
// The holder stands empty until the carousel first shows it (menuskript::buildDinosaur).
GameObject* speciesHolder(Runtime& rt, GameObject* parent, int i) {
  // The index picks both the name and the scale, so it has to be the same roster index the model
  // is later built with. A species with a town scale of 1.5 gets a holder scale of 0.6 / 1.5 =
  // 0.4.
  GameObject* root = rt.createObject(std::string(kMenuNames[static_cast<size_t>(i)]) + "_model", parent);
  // The lift of 0.6 is the top of the pedestal, which menuWorld makes 0.6 high and centres at 0.3.
  root->transform().setLocalPosition(kPedestal + Vec3(0.0f, 0.6f, 0.0f));
  root->transform().setLocalEulerAngles(Vec3(0.0f, 215.0f, 0.0f));
  // Every species fills the pedestal alike, whatever its size in town.
  root->transform().setLocalScale(Vec3(0.6f / speciesScale(i)));
  return root;
}

// The backdrop the camera shows: grass, a road, houses, trees and the species pedestal.
void menuWorld(Runtime& rt) {
  GameObject* world = rt.createObject("MenuWorld");
  applyTownAtmosphere(rt, 0);
  auto grass = Material::make("grass", Vec4(0.36f, 0.62f, 0.27f, 1));
  auto road = Material::make("road", Vec4(0.3f, 0.3f, 0.32f, 1));
  auto trunk = Material::make("trunk", Vec4(0.45f, 0.3f, 0.18f, 1));
  auto leaves = Material::make("leaves", Vec4(0.2f, 0.5f, 0.2f, 1));
  auto stone = Material::make("stone", Vec4(0.7f, 0.68f, 0.62f, 1));
  part(rt, world, "Ground", Mesh::plane(Vec2(240.0f), 4), grass, Vec3(0));
  // The box reaches from z = -30 to 90 and its top lies at 0.03 + 0.025 = 0.055. The road dressing
  // below is given the same width, height and ends, so change them together.
  part(rt, world, "Road", Mesh::box(Vec3(8, 0.05f, 120)), road, Vec3(0, 0.03f, 30));
  // Pavements, kerbs and a dashed line as the towns have them; the lamps start past the houses'
  // first pair, clear of the menu's buttons.
  dressStraightRoad(rt, world, 0, 8.0f, 0.055f, -30.0f, 90.0f, 26.0f, 12.0f);
  // Houses come in pairs, even numbers left and odd ones right, each pair 9 units further on.
  // House 5 stands on the right at z = 4 + 9 * 2 = 22 and is 3 + 25 % 4 = 4 high. At x = 9 and 6
  // wide, its near wall stays 2 units off the road's edge.
  for (int h = 0; h < 8; ++h) {
    const float side = h % 2 == 0 ? -1.0f : 1.0f;
    const float z = 4.0f + 9.0f * static_cast<float>(h / 2);
    const float height = 3.0f + static_cast<float>((h * 5) % 4);
    // Each house has a material of its own because dressHouse sets a wall colour on the material
    // it finds. With h % 6 as the town, houses 6 and 7 take the styles of towns 0 and 1 again.
    auto wall = Material::make("wall" + std::to_string(h), hue(0.05f + 0.11f * static_cast<float>(h), 0.35f, 0.9f));
    // Dressed like the towns' houses, one town's style after another.
    dressHouse(rt, part(rt, world, "House", Mesh::box(Vec3(6, height, 6)), wall, Vec3(side * 9.0f, height * 0.5f, z)),
               Vec3(6, height, 6), h % 6, h);
  }
  // Trees alternate sides too, in three distances from the road: tree 5 stands at x = 15 + 2 * 3 =
  // 21, z = 31. The crown's underside is at 3.4 - 1.6 = 1.8, below the trunk's top at 2.4, so no
  // gap shows between them.
  for (int t = 0; t < 10; ++t) {
    const float x = (t % 2 == 0 ? -1.0f : 1.0f) * (15.0f + static_cast<float>(t % 3) * 3.0f);
    const float z = -4.0f + 7.0f * static_cast<float>(t);
    part(rt, world, "Trunk", Mesh::cylinder(0.3f, 2.4f, 8), trunk, Vec3(x, 1.2f, z));
    part(rt, world, "Crown", Mesh::sphere(1.6f, 10, 6), leaves, Vec3(x, 3.4f, z));
  }
  part(rt, world, "Pedestal", Mesh::cylinder(3.2f, 0.6f, 24), stone, kPedestal + Vec3(0, 0.3f, 0));
}

// The main camera with its two page moves.
GameObject* menuCamera(Runtime& rt) {
  GameObject* camObj = rt.createObject("Main Camera");
  camObj->setTag("MainCamera");
  // The resting pose equals the first keys of the move to the species page, so that move starts
  // without a jump.
  camObj->transform().setLocalPosition(kMainView);
  camObj->transform().setLocalEulerAngles(kMainAngles);
  auto* cam = camObj->addComponent<Camera>();
  cam->fieldOfView = 55.0f;
  cam->farClipPlane = 400.0f;
  auto* anim = camObj->addComponent<LegacyAnimation>();
  // Up and over the houses, then down to the pedestal, in the 2 s the page buttons wait.
  const Vec3 over = (kMainView + kSpeciesView) * 0.5f + Vec3(0.0f, 5.0f, 0.0f);
  // The midpoint works out at (20, 9.6, -15.25), higher than both ends. Only the position has a
  // key there; the angles run straight from the first stop's to the second's.
  LegacyClip toSpecies;
  toSpecies.name = "MenuKamera";
  toSpecies.position("", 0.0f, kMainView).position("", 1.0f, over).position("", 2.0f, kSpeciesView);
  toSpecies.eulerAngles("", 0.0f, kMainAngles).eulerAngles("", 2.0f, kSpeciesAngles);
  // The same path backwards. Each clip ends where the other begins, so a changed camera stop has
  // to reach both, which the shared constants see to.
  LegacyClip toMain;
  toMain.name = "MenuKamera2";
  toMain.position("", 0.0f, kSpeciesView).position("", 1.0f, over).position("", 2.0f, kMainView);
  toMain.eulerAngles("", 0.0f, kSpeciesAngles).eulerAngles("", 2.0f, kMainAngles);
  anim->addClip(std::move(toSpecies));
  anim->addClip(std::move(toMain));
  return camObj;
}

// Hands the same button back so that further settings can be chained onto the call.
Button* styled(Button* b, Vec4 color) {
  b->color = color;
  b->fontSize = 22.0f;
  return b;
}

}  // namespace

// Build index 1, "menuNovy": the main page, the species page, the lobby panel and the town load.
void buildMenuScene(Runtime& rt) {
  // Measured before the menu starts, so the menu's first start already knows the machine.
  GameObject* memory = rt.createObject("MemoryCheck");
  memory->addComponent<GetMemory>();
  {
    auto* l = memory->addComponent<Label>();
    l->anchor = Anchor::Bottom;
    l->offset = Vec2(0, -52);
    l->size = Vec2(900, 28);
    l->fontSize = 18.0f;
    l->color = Vec4(1.0f, 0.55f, 0.4f, 1.0f);
    l->alignment = TextAlign::MiddleCenter;
    // Only the label is switched off, not the object, because GetMemory sits on the same one.
    l->setEnabled(false);
  }

  menuWorld(rt);
  buildMenuAmbient(rt, menuCamera(rt));

  GameObject* menuObj = rt.createObject("Menu");
  auto* menu = menuObj->addComponent<menuskript>();
  // This puts the WorkerMenu component beside menuskript on one object, which lets buttons reach
  // either of them through the handle of menuObj.
  buildLobby(rt, menuObj);
  menu->amazon = GameSettings::from(rt.settings()).alternativeStore;
  GameObject* canvas = rt.createObject("MenuCanvas");
  const Vec4 green(0.55f, 0.85f, 0.35f, 1), orange(0.98f, 0.7f, 0.25f, 1), grey(0.8f, 0.82f, 0.85f, 1);
  // The operation travels as text together with the component's name, so the compiler doesn't
  // check it: renaming a menuskript method means changing the string passed here as well.
  auto call = [&](GameObject* parent, const char* name, const char* text, Anchor a, Vec2 at, Vec2 size, const char* op) {
    return addButton(rt, parent, name, text, a, at, size, menuObj, "menuskript", op);
  };

  // Always on screen: level and experience.
  GameObject* hud = rt.createObject("Hud", canvas);
  menu->levelLabel = addLabel(rt, hud, "LevelLabel", "LEVEL: 3", Anchor::TopLeft, Vec2(20, 16), Vec2(240, 32), 26.0f);
  {
    auto* xp = rt.createObject("ExperienceBar", hud)->addComponent<Slider>();
    xp->anchor = Anchor::TopLeft;
    xp->offset = Vec2(20, 54);
    xp->size = Vec2(240, 16);
    // Shows progress only; the player can't drag it.
    xp->interactable = false;
    menu->slider = xp;
  }

  // Section 0: the main page.
  GameObject* main = rt.createObject("Section0", canvas);
  addLabel(rt, main, "Title", "STOMPTOWN", Anchor::Top, Vec2(0, 40), Vec2(700, 90), 64.0f);
  // The menu is given this holder, while the text itself sits in the child BestScoreText.
  GameObject* best = rt.createObject("BestScore", main);
  addLabel(rt, best, "BestScoreText", "", Anchor::Top, Vec2(0, 135), Vec2(600, 40), 28.0f);
  menu->bestskore = best;
  styled(call(main, "SinglePlayer", "SINGLE PLAYER", Anchor::Center, Vec2(0, -40), Vec2(300, 60), "Play"), green);
  styled(call(main, "Multiplayer", "MULTIPLAYER", Anchor::Center, Vec2(0, 35), Vec2(300, 60), "playMP"), orange);
  // Kept in a variable because the banner panel is built with this button's object.
  Button* freeXp = call(main, "FreeXp", "FREE XP", Anchor::Center, Vec2(0, 105), Vec2(200, 44), "reklamaReward");
  buildBannerPanel(rt, main, &freeXp->gameObject());
  buildAdvertHolder(rt);
  call(main, "Exit", "EXIT", Anchor::TopRight, Vec2(-20, 16), Vec2(120, 44), "exit");
  call(main, "Viewer", "VIEWER", Anchor::TopRight, Vec2(-20, 68), Vec2(120, 36), "viewer")->fontSize = 18.0f;
  static const std::array<std::pair<const char*, const char*>, 5> links = {
      {{"MORE GAMES", "moregames"}, {"RATE", "rate"}, {"FACEBOOK", "facebook"}, {"YOUTUBE", "youtube"},
       {"GOOGLE", "google"}}};
  // The row grows leftwards from the corner: offsets -20, -170, -320 and so on. With buttons 140
  // wide, a step of 150 leaves a gap of 10.
  for (size_t i = 0; i < links.size(); ++i)
    call(main, links[i].first, links[i].first, Anchor::BottomRight, Vec2(-20.0f - 150.0f * static_cast<float>(i), -20),
         Vec2(140, 40), links[i].second)
        ->color = grey;
  addLabel(rt, main, "QualityTitle", "GRAPHICS QUALITY", Anchor::BottomLeft, Vec2(20, -78), Vec2(280, 30), 20.0f);
  {
    auto* q = rt.createObject("QualitySlider", main)->addComponent<Slider>();
    q->anchor = Anchor::BottomLeft;
    q->offset = Vec2(20, -48);
    q->size = Vec2(280, 24);
    q->numberOfSteps = 5;
    q->onValueChanged.push_back(WidgetBinding{menuObj->handle(), "menuskript", "QualityLevelSlider", {}});
    menu->SetQualityLevelSlider = q;
  }
  // Stacked over the quality slider at -48 and its title at -78; the row's own caption goes
  // another 30 up, to -150.
  buildDifficultyRow(rt, main, Anchor::BottomLeft, Vec2(20, -120));
  menu->daily = &RewardPanel::build(rt, canvas, Anchor::Right, Vec2(-20, 30))->gameObject();

  GameObject* warning = rt.createObject("MemoryWarning", canvas);
  addLabel(rt, warning, "MemoryWarningText", "", Anchor::Bottom, Vec2(0, -90), Vec2(900, 30), 20.0f)->color =
      Vec4(1.0f, 0.35f, 0.3f, 1.0f);
  warning->setActive(false);
  menu->pamet = warning;

  // The species page. The four holders are what the lobby panel covers; the sections inside
  // them switch on their own.
  GameObject* species = rt.createObject("SpeciesPage", canvas);
  // These become entries 0 to 3 of MPObjekty, and the lobby panel is appended further down as
  // entry 4, so nothing else may be added in between.
  GameObject* holders[4];
  for (int i = 0; i < 4; ++i) {
    holders[i] = rt.createObject("MPObjekt" + std::to_string(i), species);
    menu->MPObjekty.emplace_back(holders[i]);
  }
  GameObject* s1 = rt.createObject("Section1", holders[0]);
  call(s1, "Prev", "<", Anchor::Center, Vec2(-330, 0), Vec2(80, 80), "prev")->fontSize = 36.0f;
  call(s1, "Next", ">", Anchor::Center, Vec2(330, 0), Vec2(80, 80), "next")->fontSize = 36.0f;
  menu->nazevDino = addLabel(rt, s1, "SpeciesName", "CARNOTAURUS", Anchor::Top, Vec2(0, 100), Vec2(700, 56), 44.0f);
  GameObject* req = rt.createObject("LevelReq", s1);
  addLabel(rt, req, "LevelReqText", "", Anchor::Center, Vec2(0, 150), Vec2(400, 44), 32.0f)->color =
      Vec4(1.0f, 0.4f, 0.3f, 1.0f);
  req->setActive(false);
  menu->levelReqq = req;
  GameObject* s2 = rt.createObject("Section2", holders[1]);
  call(s2, "Back", "BACK", Anchor::TopLeft, Vec2(20, 90), Vec2(150, 50), "back");
  GameObject* s3 = rt.createObject("Section3", holders[2]);
  addLabel(rt, s3, "SpeciesTitle", "CHOOSE YOUR DINOSAUR", Anchor::Top, Vec2(0, 40), Vec2(700, 50), 34.0f);
  // Sections 4 and 6 hang directly on the species page, outside the four holders, so switching a
  // holder doesn't touch them.
  GameObject* s4 = rt.createObject("Section4", species);
  addSprite(rt, s4, "TownStrip", Vec4(0.05f, 0.05f, 0.1f, 0.6f), Anchor::Bottom, Vec2(0, -10), Vec2(1000, 130));
  GameObject* s5 = rt.createObject("Section5", holders[3]);
  // Order 1 lifts the title and the town buttons above the dark strip of section 4, which keeps
  // the default order.
  addLabel(rt, s5, "TownTitle", "CHOOSE A TOWN", Anchor::Bottom, Vec2(0, -92), Vec2(400, 36), 24.0f)->order = 1;
  // The buttons pass no town number, so each town has a method of its own, listed here in town
  // order.
  static const std::array<const char*, 6> townOps = {"nacistHru",  "nacistHru2", "nacistHru3",
                                                      "nacistHru4", "nacistHru5", "nacistHru6"};
  // Offsets run from -400 to 400 in steps of 160, which centres the row. Six buttons of 150 span
  // 950 and fit the strip's 1000.
  for (int i = 0; i < 6; ++i) {
    auto* b = call(s5, ("Town" + std::to_string(i + 1)).c_str(), ("TOWN " + std::to_string(i + 1)).c_str(),
                   Anchor::Bottom, Vec2(-400.0f + 160.0f * static_cast<float>(i), -26), Vec2(150, 56),
                   townOps[static_cast<size_t>(i)]);
    styled(b, green)->order = 1;
  }
  GameObject* s6 = rt.createObject("Section6", species);
  addLabel(rt, s6, "BeatIt", "BEAT YOUR BEST SCORE!", Anchor::Bottom, Vec2(0, -150), Vec2(500, 36), 26.0f)->color =
      orange;
  // The position in this list is the section's number, with the main page as 0, so the order must
  // match the names Section0 to Section6.
  menu->sekce = {ObjectRef(main), ObjectRef(s1), ObjectRef(s2), ObjectRef(s3), ObjectRef(s4), ObjectRef(s5),
                 ObjectRef(s6)};
  // The main page is left out because it is the one on show when the scene opens.
  for (GameObject* s : {s1, s2, s3, s4, s5, s6}) s->setActive(false);

  // The lobby's frame and its way back; the lobby itself is drawn in the GUI pass.
  GameObject* lobby = rt.createObject("LobbyPanel", canvas);
  addSprite(rt, lobby, "LobbyBack", Vec4(0.08f, 0.08f, 0.12f, 0.9f), Anchor::Top, Vec2(0, 10), Vec2(620, 110));
  addLabel(rt, lobby, "LobbyTitle", "MULTIPLAYER", Anchor::Top, Vec2(0, 20), Vec2(500, 44), 34.0f)->order = 1;
  menu->lobbyTimeLabel =
      addLabel(rt, lobby, "LobbyTime", "TIME TO CHOOSE ROOM: 38", Anchor::Top, Vec2(0, 70), Vec2(500, 32), 22.0f);
  menu->lobbyTimeLabel->order = 1;
  call(lobby, "LeaveLobby", "LEAVE LOBBY", Anchor::TopLeft, Vec2(20, 90), Vec2(220, 50), "BackMP")->order = 1;
  // Built without the call helper, since that one is fixed to menuskript and this button addresses
  // WorkerMenu.
  addButton(rt, lobby, "RoomBrowser", "ROOM BROWSER", Anchor::TopRight, Vec2(-20, 90), Vec2(220, 50), menuObj,
            "WorkerMenu", "openRoomBrowser")
      ->order = 1;
  lobby->setActive(false);
  menu->MPObjekty.emplace_back(lobby);

  // The carousel models, index 0 built and shown; the others are built when first shown.
  GameObject* models = rt.createObject("SpeciesModels");
  // Must be set before the loop, which already uses it for species 0. The callback holds the
  // runtime by reference, so the runtime has to outlive the menu.
  menu->buildDinosaur = [&rt](GameObject& holder, int i) { buildSpeciesModel(rt, &holder, i); };
  for (int i = 0; i < kRosterSize; ++i) {
    GameObject* m = speciesHolder(rt, models, i);
    if (i == 0) menu->buildDinosaur(*m, 0);
    else m->setActive(false);
    // Empty holders are added as well, so that a position in dinosauri is also the roster index
    // handed to buildDinosaur.
    menu->dinosauri.emplace_back(m);
  }

  // The cover uses orders 10 and 11 to lie above the pages, whose widgets here use at most 1. Its
  // size of 4096 from the top left corner is meant to exceed the screen, and it would leave a
  // margin on a larger one.
  GameObject* loadingObj = rt.createObject("LoadingObject", canvas);
  addSprite(rt, loadingObj, "LoadingBack", Vec4(0.05f, 0.05f, 0.08f, 1.0f), Anchor::TopLeft, Vec2(0, 0),
            Vec2(4096, 4096))
      ->order = 10;
  addLabel(rt, loadingObj, "LoadingText", "LOADING", Anchor::Bottom, Vec2(0, -100), Vec2(400, 40), 28.0f)->order = 11;
  Sprite* bar = addSprite(rt, loadingObj, "LoadingBar", Vec4(0.95f, 0.6f, 0.1f, 1.0f), Anchor::Bottom,
                          Vec2(0, -60), Vec2(600, 24));
  // The bar starts empty; the menu keeps the sprite itself, apart from the cover object, so it can
  // fill the bar while the cover is shown.
  bar->fillAmount = 0.0f;
  bar->order = 11;
  loadingObj->setActive(false);
  menu->loadingobject = loadingObj;
  menu->loadingUI = bar;
}

}  // namespace stomp
