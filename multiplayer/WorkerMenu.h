#pragma once
// The lobby panel over the menu: the nick and city name, JOIN RANDOM, CREATE CITY, the room
// list with its JOIN buttons, error texts shown for 4 s, the online line, and the "Not
// connected" state with "Try Again". The menu's connect step and BackMP drive `show`/`play2`.
#include <array>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/gui/Gui.h"
#include "platform/net/NetSession.h"

namespace stomp {

class WorkerMenu : public Component, public NetListener {
  STOMP_COMPONENT(WorkerMenu)
 public:
  static void registerOperations(OperationBuilder<WorkerMenu>& ops);
  static void registerFields(FieldBuilder<WorkerMenu>& fields);

  ObjectRef loadinglabel;
  std::string roomName = "CITY ";
  bool connectFailed = false;
  std::string errorDialog;
  double timeToClearDialog = 0.0;
  std::array<std::string, 6> poleNAzvuLevelu{"Hra", "Hra 2", "Hra 3", "Hra 4", "Hra 5", "Hra 6"};
  int indexCheckboxu = 0;
  std::vector<net::RoomInfo> allRooms;
  bool play2 = false;
  bool show = false;
  float cas2 = 38.0f;  // the menu's choose-room countdown, pushed by the menu

  void awake() override;
  void onDestroy() override;
  void update() override;
  void onGUI() override;

  void setShow(bool on) { show = on; }
  void setPlay2(bool on);
  void setIndexCheckboxu(int i) { indexCheckboxu = i; }
  void setCas2(float left) { cas2 = left; }
  void refreshRooms() { allRooms = net().roomList(); }
  // The room browser's button: this lobby's "0.9" connection ends and the browser opens.
  void openRoomBrowser();
  void a1() { select(0); }
  void a2() { select(1); }
  void a3() { select(2); }
  void a4() { select(3); }
  void a5() { select(4); }
  void a6() { select(5); }
  void a7() { select(6); }
  void a8() { select(7); }

  const std::string& ErrorDialog() const { return errorDialog; }
  void setErrorDialog(std::string text);
  // The town a created city loads: the selectors a7/a8 name no town, so the index is clamped.
  const std::string& chosenTown() const;
  // "1 users are online in 0 cities." by language; empty outside 0 … 3.
  static std::string onlineLine(int language, int players, int rooms);
  // Names typed by players are capped; the server caps again.
  static constexpr int kMaxNameLength = 20;
  static constexpr int kMaxRoomsForCreate = 20;
  static constexpr float kErrorSeconds = 4.0f;

  // NetListener.
  void onCreatedRoom() override;
  void onJoinedRoom() override;
  void onCreateRoomFailed(int code, const std::string& message) override;
  void onJoinRoomFailed(int code, const std::string& message) override;
  void onJoinRandomFailed(int code, const std::string& message) override;
  void onConnectionLost() override;
  void onConnectFailed(const std::string& cause) override;

 private:
  void select(int i) { indexCheckboxu = i; }
  void loading(bool on);
  void drawNotConnected(Gui& gui);
  void drawLobby(Gui& gui);
  NetSession& net();
  double nextTry_ = 0.0;
  bool listening_ = false;
  bool named_ = false;
  bool opening_ = false;
  GuiSkin skin_;
  GuiStyle warning_;
};

// The reconnection back-off of the lobbies: the first try at once, then one every 1 … 3 s.
double nextReconnectDelay(Random& r);
// A lobby's reconnection loop: while the client is neither connected nor on its way, one try
// at `nextTry` with `version`, then the next 1 … 3 s later (never every frame).
void reconnectWhenDue(NetSession& n, double now, double& nextTry, Random& r, const char* version);

}  // namespace stomp
