// The game server's commands: login to zone "HarlowTideBingo" (the login
// name keys the player; one connection per player), logout, joining and
// leaving rooms, and the extension commands routed by level to the round
// rules; PING answered "PONG", CHAT relayed to the others in the room under
// the sender's login (a guest's "ZP" shown as "Guest"; the id and name the
// client sends are ignored), anything else "CLIENT_REQUEST_FAILED". Nothing
// but a login is served before one.
//
// The transport's handler; network thread only.
#pragma once

#include "gameserver/GameState.h"

namespace localworld::game {

extern const char* const kZone;           // "HarlowTideBingo"
extern const char* const kRoomExtension;  // "gildvane"
extern const char* const kZoneExtension;  // "gildvanezone"

class Commands : public Transport::Handler {
 public:
  explicit Commands(GameServer::State& state) : s_(state) {}
  void onOp(const SessionPtr& session, const mp::codec::ClientOp& op) override;
  void onClose(const SessionPtr& session) override;

 private:
  void login(const SessionPtr& session, const mp::codec::ClientOp& op);
  void extension(const SessionPtr& session, const mp::codec::ClientOp& op);
  void chat(const SessionPtr& session, Room& room, const mp::DataObject& p);
  static std::string chatName(const std::string& login);

  GameServer::State& s_;
};

}  // namespace localworld::game
