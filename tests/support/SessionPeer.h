// Test helpers for the game-server session: a scripted game server that
// answers login, join, room select, card select and ping like the real one
// (with switches for refusals and a missing PONG, and chat relayed to the
// other connections), and a session's frames (its notifications recorded with NotificationRecorder.h).
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "FramePump.h"
#include "NotificationRecorder.h"
#include "ScriptedServer.h"
#include "engine/Array.h"
#include "engine/AutoreleasePool.h"
#include "engine/Dictionary.h"
#include "engine/String.h"
#include "framework/QNDNotificationCenter.h"
#include "game/round/QNDGVBGameManager.h"

namespace bingotest {

namespace codec = mp::codec;

inline codec::ServerEvent ext(const mp::DataObjectPtr& params) {
  codec::ServerEvent ev;
  ev.type = mp::EventType::EXTENSION_RESPONSE;
  ev.cmd = "gildvane";
  ev.params = params;
  return ev;
}

inline mp::DataObjectPtr cmd(const std::string& name) {
  auto p = mp::DataObject::Create();
  p->PutUtfString("cmd", name);
  return p;
}

// A card by the column rule: column k holds 15k + 1 + row, the centre 0.
inline std::vector<int32_t> columnCard(int offset = 0) {
  std::vector<int32_t> cells(25);
  for (int c = 0; c < 25; ++c) cells[c] = c == 12 ? 0 : 15 * (c % 5) + (c / 5 + offset) % 15 + 1;
  return cells;
}

// A room variable in its array form.
inline mp::DataArrayPtr roomVar(const std::string& name, const mp::DataObjectPtr& value) {
  return mp::RoomVariable(name, mp::DataValue::Object(value)).ToArray();
}

inline mp::DataObjectPtr gameStateUpdate(int state, int timer = 0) {
  auto p = cmd("update");
  auto vars = mp::DataArray::Create();
  auto gs = mp::DataObject::Create();
  gs->PutInt("gameState", state);
  gs->PutInt("timer", timer);
  vars->AddDataArray(roomVar("gameState", gs));
  p->PutDataArray("gameState", vars);
  return p;
}

class Peer : public mptest::ScriptedServer {
 public:
  std::atomic<bool> refuseCards{false};
  std::atomic<bool> answerPong{true};

  Peer() {
    setScript([this](ScriptedServer& s, Conn& c, const codec::ClientOp& op) { answer(s, c, op); });
  }

 private:
  void answer(ScriptedServer& s, Conn& c, const codec::ClientOp& op) {
    using K = codec::ClientOp::Kind;
    codec::ServerEvent ev;
    if (op.kind == K::Login) {
      ev.type = mp::EventType::LOGIN;
      ev.user = boost::make_shared<mp::User>(c.id, op.user);
      ev.zone = op.zone;
      names_[c.id] = op.user;
      loggedIn_[c.id] = &c;
      s.send(c, ev);
      return;
    }
    if (op.kind == K::Join) {
      ev.type = mp::EventType::ROOM_JOIN;
      ev.room = boost::make_shared<mp::Room>(7, op.roomName, "bingo");
      s.send(c, ev);
      return;
    }
    if (op.kind != K::Extension || !op.params) return;
    const std::string name = op.params->GetUtfString("cmd").value_or("");
    if (name == "ROOMSELECT") {
      auto p = cmd("ROOMSELECTRESPONSE");
      p->PutUtfString("roomName", "Room_" + std::to_string(op.params->GetInt("category").value_or(0)));
      s.send(c, ext(p));
    } else if (name == "CARDSELECT") {
      auto p = cmd("CARDSELECTRESPONSE");
      if (refuseCards) {
        p->PutUtfString("result", "FAIL");
        p->PutUtfString("details", "Not enough energy");
      } else {
        p->PutUtfString("result", "OK");
        auto cards = mp::DataObject::Create();
        for (int i = 0; i < op.params->GetInt("count").value_or(0); ++i)
          cards->PutIntArray(std::to_string(i), columnCard(i));
        p->PutDataObject("playerCards", cards);
      }
      s.send(c, ext(p));
    } else if ((name == "PING" || name == "PINGG") && answerPong) {
      s.send(c, ext(cmd("PONG")));
    } else if (name == "CHAT") {
      auto chat = mp::DataObject::Create();
      chat->PutUtfString("id", names_[c.id]);
      chat->PutUtfString("name", op.params->GetUtfString("name").value_or(""));
      chat->PutUtfString("message", op.params->GetUtfString("message").value_or(""));
      auto p = cmd("CHAT_MESSAGE");
      p->PutDataObject("chat", chat);
      for (auto& [id, other] : loggedIn_)
        if (id != c.id) s.send(*other, ext(p));
    }
  }

  // Server thread only. Chat relays assume no connection drops meanwhile.
  std::map<int, std::string> names_;
  std::map<int, Conn*> loggedIn_;
};

// One pump of a session: 31 frames, then the notification delivery.
inline void frames(gvb::QNDGVBGameManager& s) {
  for (int i = 0; i < 31; ++i) s.UpdateEvent();
  testsupport::deliver();
}

}  // namespace bingotest
