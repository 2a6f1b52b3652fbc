#pragma once
// The room browser: a lobby of its own, with its own game version ("v0.0.1"), so its rooms
// never mix with the menu lobby's. A browser of the listed rooms, a create form (room name,
// 4 / 8 / 12 / 16 players, TDM or DM, the town), "PlayerName", the reconnection loop, and the
// fade into the room's town ("MapName") once a room is joined or created.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/net/NetSession.h"

namespace stomp {

struct Image;
class Gui;
class Random;

struct AllMaps {
  std::string mapName;  // the room's "MapName": a town scene
  std::shared_ptr<const Image> mapPreview;
};

class ConnectMenu : public Component, public NetListener {
  STOMP_COMPONENT(ConnectMenu)
 public:
  static void registerOperations(OperationBuilder<ConnectMenu>& ops);
  static void registerFields(FieldBuilder<ConnectMenu>& fields);

  int roundDuration = 600;
  std::vector<int> maxPlayersOptions;
  std::vector<AllMaps> allMaps;
  std::string newRoomName, playerName;
  int maxPlayers = 12;
  int selectedMap = 0;
  std::string gameMode = "TDM";
  float fadeValue = 0.0f;
  int fadeDir = 0;
  std::vector<net::RoomInfo> allRooms;
  bool createRoom = false;
  bool connectingToRoom = false;

  static constexpr const char* kSceneName = "ConnectMenu";
  static constexpr int kMaxNameLength = 15;
  // A name that is blank once its spaces are gone becomes `fallback` + 111 … 998.
  static std::string cleanName(const std::string& name, const char* fallback, Random& r);
  // The room the form describes, as it is sent: name, players, the three lobby properties.
  RoomOptions formOptions() const;

  void start() override;
  void onDestroy() override;
  void update() override;
  void onGUI() override;

  // The form's buttons, also reachable by name.
  void JoinRoom(std::string name);
  void CreateFromForm();
  void MainMenu();

  // NetListener.
  void onConnected() override;
  void onJoinedLobby() override;
  void onJoinedRoom() override;
  void onLeftRoom() override;
  void onCreateRoomFailed(int code, const std::string& message) override;
  void onJoinRoomFailed(int code, const std::string& message) override;
  void onPlayerJoined(const NetPlayer& p) override;
  void onConnectionLost() override;

 private:
  void cleanNames();
  void drawBrowser(Gui& gui);
  void drawForm(Gui& gui);
  void logRooms() const;
  Sequence loadMap(std::string map);
  NetSession& net();
  double nextTry_ = 0.0;
  bool listening_ = false;
  bool loading_ = false;
  bool leaving_ = false;
};

}  // namespace stomp
