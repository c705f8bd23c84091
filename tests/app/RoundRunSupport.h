// What the host runs of a round against the local world share: the seed's
// deal as the game server makes it, where the sample rooms' round screen puts
// the cells and BINGO buttons in window pixels, the one (not bot) player of
// the ledger and the room, and the hook that calls a number whenever the host
// writes the screenshot of a call's frame.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HostRunner.h"
#include "LocalWorld.h"
#include "gameserver/Bots.h"
#include "gameserver/Cards.h"

namespace roundrun {

// The deal of a seed as the game server makes it for the first room: its
// call order, then the bots' cards, then the player's two cards.
struct Deal {
  std::vector<int> calls;
  std::vector<std::vector<int32_t>> botCards;
  std::vector<int32_t> cards[2];
};

inline Deal dealOf(uint32_t seed, int bots) {
  localworld::game::Dealer dealer(seed);
  Deal d;
  const std::vector<int> pool = dealer.pool();
  d.calls.assign(pool.rbegin(), pool.rend());  // numbers are called from the back of the pool
  int nextBot = 0, nextUserId = 0;
  for (const auto& bot : localworld::game::makeBots(bots, dealer, nextBot, nextUserId))
    for (const auto& c : bot.cards) d.botCards.push_back(c.cells);
  d.cards[0] = dealer.card();
  d.cards[1] = dealer.card();
  return d;
}

// How many numbers are called when a line of the card is first complete.
inline int lineAfter(const std::vector<int32_t>& cells, const std::vector<int>& calls) {
  std::set<int> called;
  for (std::size_t k = 0; k < calls.size(); ++k) {
    called.insert(calls[k]);
    if (localworld::game::lineComplete(cells, called)) return static_cast<int>(k + 1);
  }
  return static_cast<int>(calls.size()) + 1;
}

// The window is 960 x 640 pixels (y down) over 480 x 320 design points (y
// up). The cards' row sits above the power-up HUD's 44-point bar: cells 33.5
// x 35.5 points apart from (148, 243), the second card 175 points right, the
// BINGO buttons at y 64 under each card's centre.
inline std::string windowPoint(double x, double y) {
  std::ostringstream s;
  s << static_cast<int>(2 * x) << "," << static_cast<int>(640 - 2 * y);
  return s.str();
}
inline std::string cellAt(int card, int cell) {
  return windowPoint(148 + 175 * card + 33.5 * (cell % 5), 243 - 35.5 * (cell / 5));
}
inline std::string bingoButton(int card) { return windowPoint(215 + 175 * card, 64); }

struct Player {
  std::string id;
  Json::Value balance;  // {"player", "coins", "xp", "energy"}
};

// The ledger's one player who is not a bot; an empty id when there is not
// exactly one.
inline Player theOnePlayer(testsupport::LocalWorld& world) {
  Player out;
  int players = 0;
  const Json::Value ledger = world.control("GET", "/control/ledger");
  for (const Json::Value& b : ledger["balances"]) {
    if (b["player"].asString().rfind("_bot", 0) == 0) continue;
    ++players;
    out = {b["player"].asString(), b};
  }
  return players == 1 ? out : Player{};
}

// The room the one (not bot) player is in; "" when none.
inline std::string roomOfThePlayer(testsupport::LocalWorld& world) {
  const Json::Value state = world.control("GET", "/control/game/state");
  for (const Json::Value& room : state["rooms"])
    for (const Json::Value& p : room["players"])
      if (!p["bot"].asBool()) return room["name"].asString();
  return "";
}

// A record value as the backend answers it ({"N": "160.000000"}, "160" or 160).
inline int numberOf(const Json::Value& v) {
  if (v.isMember("N")) return std::stoi(v["N"].asString());
  if (v.isString()) return std::stoi(v.asString());
  return v.asInt();
}

// Calls the next number in the player's room each time the host reports
// writing the screenshot of one of the frames: add a "--screenshot-at" of
// each frame to the run, and this as its onLine. Counts the calls made and
// collects the failures.
struct CallsOnFrames {
  testsupport::LocalWorld* world;
  std::map<long long, int> frames;  // frame -> the call's number (1-based), for messages
  int called = 0;
  std::string failures;

  bool operator()(const std::string& line) {
    const std::size_t at = line.find("desktop: frame ");
    if (at == std::string::npos || line.find(" written to ") == std::string::npos) return true;
    const auto it = frames.find(std::atoll(line.c_str() + at + 15));
    if (it == frames.end()) return true;
    try {
      Json::Value body;
      body["room"] = roomOfThePlayer(*world);
      world->control("POST", "/control/game/call", body);
      ++called;
    } catch (const std::exception& e) {
      failures += "call " + std::to_string(it->second) + ": " + e.what() + "\n";
    }
    return true;
  }
};

}  // namespace roundrun
