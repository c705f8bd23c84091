// A player of the local world's game server for tests: the real multiplayer
// client in queued mode, pumped by the waits below on the test's thread, and
// the local world program it plays against (a child process, fast timing).
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/reader.h>
#include <json/writer.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LocalWorld.h"
#include "multiplayer/Client.h"
#include "multiplayer/Requests.h"

namespace gstest {

using mp::DataObject;
using mp::DataObjectPtr;
using mp::EventPtr;
using mp::EventType;

// A few milliseconds per step, so a whole round takes well under a second.
inline Json::Value fastTiming(int bots = 0, int bingos = 1) {
  Json::Value t(Json::objectValue);
  t["dealDelayMs"] = 30;
  t["countdownSeconds"] = 4;
  t["tickMs"] = 20;
  t["startDelayMs"] = 30;
  t["callIntervalMs"] = 15;
  t["bots"] = bots;
  t["bingosPerRound"] = bingos;
  return t;
}

inline std::string cmdOf(const EventPtr& e) {
  if (!e || e->GetType() != EventType::EXTENSION_RESPONSE) return "";
  auto p = e->GetDataObject("params");
  return p ? p->GetUtfString("cmd").value_or("") : "";
}

class Player {
 public:
  Player(int port, std::string name) : name_(std::move(name)), client_(mp::Client::Create()) {
    client_->ThreadSafeMode(true);
    for (int t = 0; t < mp::kEventTypeCount; ++t)
      client_->AddEventListener(static_cast<EventType>(t),
                                [this](const EventPtr& e) { events_.push_back(e); });
    client_->Connect("127.0.0.1", port);
    auto c = waitFor(EventType::CONNECTION);
    EXPECT_TRUE(c && c->GetBool("success")) << name_;
  }
  ~Player() {
    client_->RemoveAllEventListeners();
    client_->Disconnect();
  }

  const std::string& name() const { return name_; }
  mp::Client& client() { return *client_; }
  mp::RoomPtr room() const { return room_; }
  std::deque<EventPtr>& events() { return events_; }

  // Pumps until an event matching pred is queued; returns it (removed from
  // the queue, earlier events stay) or null after timeoutMs.
  EventPtr waitFor(const std::function<bool(const EventPtr&)>& pred, int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
      client_->ProcessEvents();
      for (auto it = events_.begin(); it != events_.end(); ++it)
        if (pred(*it)) {
          EventPtr e = *it;
          events_.erase(it);
          return e;
        }
      if (std::chrono::steady_clock::now() > deadline) return EventPtr();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  EventPtr waitFor(EventType type, int timeoutMs = 5000) {
    return waitFor([type](const EventPtr& e) { return e->GetType() == type; }, timeoutMs);
  }
  // The next extension response with that inner command; its params.
  DataObjectPtr waitExt(const std::string& cmd, int timeoutMs = 5000) {
    auto e = waitFor([&](const EventPtr& ev) { return cmdOf(ev) == cmd; }, timeoutMs);
    return e ? e->GetDataObject("params") : DataObjectPtr();
  }
  // True when no extension response with that command arrives within ms.
  bool noExt(const std::string& cmd, int ms) { return !waitExt(cmd, ms); }
  // Every extension response with that command queued so far (pumping once).
  std::vector<DataObjectPtr> drainExt(const std::string& cmd) {
    client_->ProcessEvents();
    std::vector<DataObjectPtr> out;
    for (auto it = events_.begin(); it != events_.end();)
      if (cmdOf(*it) == cmd) {
        out.push_back((*it)->GetDataObject("params"));
        it = events_.erase(it);
      } else {
        ++it;
      }
    return out;
  }

  void send(const mp::RequestPtr& r) { client_->Send(r); }
  // A game command, zone-level without a room and room-level with one.
  void ext(const std::string& cmd, DataObjectPtr params = DataObject::Create()) {
    params->PutUtfString("cmd", cmd);
    send(mp::RequestPtr(new mp::ExtensionRequest(room_ ? "gildvane" : "gildvanezone", params, room_)));
  }

  bool login() {
    send(mp::RequestPtr(new mp::LoginRequest(name_, "", "HarlowTideBingo")));
    return static_cast<bool>(waitFor(EventType::LOGIN));
  }
  std::string selectRoom(int category) {
    auto p = DataObject::Create();
    p->PutInt("category", category);
    ext("ROOMSELECT", p);
    auto r = waitExt("ROOMSELECTRESPONSE");
    return r ? r->GetUtfString("roomName").value_or("") : "";
  }
  bool join(const std::string& roomName) {
    send(mp::RequestPtr(new mp::JoinRoomRequest(roomName)));
    auto e = waitFor(EventType::ROOM_JOIN);
    if (e) room_ = e->GetRoom("room");
    return static_cast<bool>(room_);
  }
  void leave() {
    send(mp::RequestPtr(new mp::LeaveRoomRequest(room_)));
    room_.reset();
  }
  // CARDSELECT; the reply's params.
  DataObjectPtr buy(int count) {
    auto p = DataObject::Create();
    p->PutInt("count", count);
    p->PutUtfString("currencyType", "energy");
    ext("CARDSELECT", p);
    return waitExt("CARDSELECTRESPONSE");
  }
  // Login, room select, join and a purchase of count cards; the cards.
  std::vector<std::vector<int32_t>> enter(int category, int count) {
    EXPECT_TRUE(login()) << name_;
    std::string roomName = selectRoom(category);
    EXPECT_TRUE(join(roomName)) << name_;
    auto reply = buy(count);
    std::vector<std::vector<int32_t>> cards;
    if (!reply) return cards;
    EXPECT_EQ(reply->GetUtfString("result").value_or(""), "OK")
        << reply->GetUtfString("details").value_or("");
    auto pc = reply->GetDataObject("playerCards");
    for (int i = 0; pc && i < static_cast<int>(pc->Size()); ++i)
      cards.push_back(pc->GetIntArray(std::to_string(i)).value_or(std::vector<int32_t>()));
    return cards;
  }
  void claim(int card, bool isBingo, const std::vector<int32_t>& numbers) {
    auto p = DataObject::Create();
    p->PutInt("card_type", card);
    p->PutBool("isBingo", isBingo);
    auto n = DataObject::Create();
    for (std::size_t i = 0; i < numbers.size(); ++i) n->PutInt("number" + std::to_string(i), numbers[i]);
    p->PutDataObject("numbers", n);
    ext("VERIFY_BINGO", p);
  }

 private:
  std::string name_;
  mp::ClientPtr client_;
  mp::RoomPtr room_;
  std::deque<EventPtr> events_;
};

// The numbers of a "bingoList" object, in order.
inline std::vector<int32_t> bingoList(const DataObjectPtr& update) {
  std::vector<int32_t> out;
  auto list = update ? update->GetDataObject("bingoList") : DataObjectPtr();
  for (std::size_t i = 0; list && i < list->Size(); ++i)
    out.push_back(list->GetInt(std::to_string(i)).value_or(-1));
  return out;
}

// The game states of an "update" push: {"gameState" var's int, "timer"}.
inline std::pair<int, int> updateState(const DataObjectPtr& update) {
  auto vars = update ? update->GetDataArray("gameState") : mp::DataArrayPtr();
  for (std::size_t i = 0; vars && i < vars->Size(); ++i) {
    auto arr = vars->GetDataArray(i);
    auto v = arr ? mp::RoomVariable::FromArray(*arr) : mp::RoomVariablePtr();
    if (v && v->GetName() == "gameState" && v->GetDataObject())
      return {v->GetDataObject()->GetInt("gameState").value_or(-1),
              v->GetDataObject()->GetInt("timer").value_or(-1)};
  }
  return {-1, -1};
}

// The 12 lines a card wins with, as cell indexes.
inline std::vector<std::vector<int>> lines() {
  std::vector<std::vector<int>> l;
  for (int r = 0; r < 5; ++r) l.push_back({r * 5, r * 5 + 1, r * 5 + 2, r * 5 + 3, r * 5 + 4});
  for (int c = 0; c < 5; ++c) l.push_back({c, c + 5, c + 10, c + 15, c + 20});
  l.push_back({0, 6, 12, 18, 24});
  l.push_back({4, 8, 12, 16, 20});
  l.push_back({0, 4, 12, 20, 24});
  return l;
}

// The numbers of the first line of card that the called numbers complete, or empty.
inline std::vector<int32_t> completedLine(const std::vector<int32_t>& card,
                                          const std::vector<int32_t>& called) {
  std::set<int32_t> c(called.begin(), called.end());
  for (const auto& line : lines()) {
    std::vector<int32_t> numbers;
    for (int cell : line)
      if (card[cell] == 0 || c.count(card[cell])) numbers.push_back(card[cell]);
    if (numbers.size() == 5) return numbers;
  }
  return {};
}

inline std::string toJson(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  return Json::writeString(b, v);
}

// Adds an offset to a player's balance through the backend, as the game does.
inline void backendOffset(testsupport::LocalWorld& lw, const std::string& player, const char* key,
                          int amount) {
  httplib::Client http("127.0.0.1", lw.port());
  Json::Value req(Json::objectValue);
  req["jsonrpc"] = "2.0";
  req["id"] = 1;
  req["method"] = "User.setOffsetData";
  Json::Value offsets(Json::objectValue);
  offsets[key]["Value"]["N"] = std::to_string(amount);
  req["params"].append(player);
  req["params"].append(offsets);
  req["params"].append(Json::Value());
  auto res = http.Post("/jsonrpc/v1/", toJson(req), "application/json");
  ASSERT_TRUE(res && res->status == 200);
  ASSERT_EQ(res->body.find("\"error\""), std::string::npos) << res->body;
}

// A copy of the world's fixtures with one category's fields changed.
inline std::string fixturesWith(testsupport::TempDir& dir, int category, const Json::Value& fields) {
  namespace fs = std::filesystem;
  std::string out = dir.file("fixtures");
  fs::copy(QND_LOCALWORLD_FIXTURES, out, fs::copy_options::recursive);
  std::string path = out + "/sheets/tournamentCategoriesMobile.json";
  Json::Value sheet;
  Json::CharReaderBuilder b;
  std::string errors, text = testsupport::readFile(path);
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  reader->parse(text.data(), text.data() + text.size(), &sheet, &errors);
  for (auto& c : sheet)
    if (c["id"].asInt() == category)
      for (const auto& k : fields.getMemberNames()) c[k] = fields[k];
  testsupport::writeFile(path, toJson(sheet));
  return out;
}

}  // namespace gstest
