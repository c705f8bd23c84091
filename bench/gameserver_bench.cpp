// The local game server's rounds per second with 200 clients on loopback that
// play like bots (select a room, buy a card, claim the first line, leave, and
// again), against the same with one client: the ratio shows how well rounds
// in parallel rooms share the server's one thread. Each run is bounded in
// time; the whole program takes about 10 s.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/World.h"
#include "gameserver/GameServer.h"
#include "gameserver/GameState.h"
#include "multiplayer/Client.h"
#include "multiplayer/Requests.h"

namespace {

using mp::DataObject;
using mp::EventPtr;
using mp::EventType;

// One client playing rounds by itself, driven from the benchmark's thread.
class BotClient {
 public:
  // The listeners are registered before Connect, so none can miss an early event. They capture
  // this, so a bot must stay at one address for life; run() holds each one through a unique_ptr
  // for that reason.
  BotClient(int port, std::string name)
      : name_(std::move(name)), client_(mp::Client::Create(getenv("GS_DEBUG") != nullptr)) {
    client_->ThreadSafeMode(true);
    client_->AddEventListener(EventType::CONNECTION, [this](const EventPtr& e) {
      if (e->GetBool("success")) send(mp::RequestPtr(new mp::LoginRequest(name_, "", "HarlowTideBingo")));
    });
    client_->AddEventListener(EventType::LOGIN, [this](const EventPtr&) { selectRoom(); });
    client_->AddEventListener(EventType::ROOM_JOIN, [this](const EventPtr& e) {
      room_ = e->GetRoom("room");
      auto p = DataObject::Create();
      p->PutInt("count", 1);
      ext("CARDSELECT", p);
    });
    // room_ is already empty here, since selectRoom cleared it before asking, so the retry sends
    // no leave request.
    client_->AddEventListener(EventType::ROOM_JOIN_ERROR, [this](const EventPtr&) { selectRoom(); });
    client_->AddEventListener(EventType::EXTENSION_RESPONSE, [this](const EventPtr& e) { onExt(e); });
    client_->Connect("127.0.0.1", port);
  }
  void pump() { client_->ProcessEvents(); }
  // Listeners go first so that the disconnect cannot call back into the bot. run() calls this only
  // after the pumping threads have been joined.
  void stop() {
    client_->RemoveAllEventListeners();
    client_->Disconnect();
  }

 private:
  void send(const mp::RequestPtr& r) { client_->Send(r); }
  // Writes the command into the caller's object. The default argument is evaluated at each call,
  // so calls without parameters never share one.
  void ext(const std::string& cmd, mp::DataObjectPtr p = DataObject::Create()) {
    p->PutUtfString("cmd", cmd);
    // room_ decides the target at the moment of sending: inside a room the request goes to that
    // room's extension, otherwise to the zone's with an empty room.
    send(mp::RequestPtr(new mp::ExtensionRequest(room_ ? "gildvane" : "gildvanezone", p, room_)));
  }
  // Starts the next round from a clean state. The order matters: the leave request needs room_,
  // and ROOMSELECT needs it empty so that ext addresses the zone.
  void selectRoom() {
    if (room_) send(mp::RequestPtr(new mp::LeaveRoomRequest(room_)));
    room_.reset();
    card_.clear();
    claimed_ = false;
    auto p = DataObject::Create();
    p->PutInt("category", 1);
    ext("ROOMSELECT", p);
  }
  void onExt(const EventPtr& e) {
    auto p = e->GetDataObject("params");
    std::string cmd = p->GetUtfString("cmd").value_or("");
    if (cmd == "ROOMSELECTRESPONSE") {
      send(mp::RequestPtr(new mp::JoinRoomRequest(p->GetUtfString("roomName").value_or(""))));
    } else if (cmd == "CARDSELECTRESPONSE") {
      auto cards = p->GetDataObject("playerCards");
      // card_ was cleared when the room was chosen, so a refused purchase or a missing array
      // leaves it empty, and the size test below sends the bot to another room.
      if (p->GetUtfString("result") == "OK" && cards) card_ = cards->GetIntArray("0").value_or(card_);
      if (card_.size() != 25) selectRoom();
    } else if (cmd == "CLIENT_REQUEST_FAILED") {
      selectRoom();  // the round started before the purchase
    } else if (cmd == "bingoNumberUpdate" && !claimed_ && card_.size() == 25) {
      claimIfLine(p);
    } else if (cmd == "update") {
      auto info = p->GetDataObject("roomInfo");
      if (info && info->GetInt("gameState") == 104) selectRoom();
    }
  }
  // Tests the rows only, top to bottom, and claims the first full one. Row r lies at card_[r * 5]
  // to card_[r * 5 + 4], so row 2 is indexes 10 to 14.
  void claimIfLine(const mp::DataObjectPtr& update) {
    std::set<int32_t> called;
    auto list = update->GetDataObject("bingoList");
    for (const auto& key : list->GetKeys()) called.insert(list->GetInt(key).value_or(0));
    for (int r = 0; r < 5; ++r) {
      auto n = DataObject::Create();
      int hits = 0;
      for (int c = 0; c < 5; ++c) {
        int32_t v = card_[r * 5 + c];
        // A zero cell counts as hit without being called. With 7, 31, 52 and 68 called, the row 7,
        // 31, 0, 52, 68 gives five hits.
        hits += v == 0 || called.count(v);
        n->PutInt("number" + std::to_string(c), v);
      }
      if (hits < 5) continue;
      // Blocks further claims from later number updates until selectRoom resets it.
      claimed_ = true;
      auto p = DataObject::Create();
      p->PutInt("card_type", 0);
      p->PutBool("isBingo", true);
      p->PutDataObject("numbers", n);
      ext("VERIFY_BINGO", p);
      return;
    }
  }

  std::string name_;
  mp::ClientPtr client_;
  mp::RoomPtr room_;
  std::vector<int32_t> card_;
  bool claimed_ = false;
};

struct Result {
  long rounds = 0;
  double seconds = 0;
  // A default Result, which run() returns when it cannot make its directory, gives a rate of 0
  // instead of dividing by zero.
  double rate() const { return seconds > 0 ? rounds / seconds : 0; }
};

// The lambda writes to a local by reference, so this relies on run() having finished the call when
// it returns.
long roundsOf(localworld::GameServer& server) {
  long n = 0;
  server.run([&](localworld::GameServer::State& s) { n = s.roundsCompleted; });
  return n;
}

Result run(int clients, double seconds) {
  // The ledger on tmpfs where there is one: the figure is the server's, not the disk's.
  char dir[64];
  // mkdtemp replaces the six X characters in place, so dir then holds the real path. The longer of
  // the two needs 33 bytes with its terminator.
  std::snprintf(dir, sizeof dir, "%s/gameserver_bench_XXXXXX",
                access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  if (!mkdtemp(dir)) return {};
  std::string db = std::string(dir) + "/world.sqlite";
  Result result;
  {
    // The inner block makes the bots, the server and then the world go, in that order, before the
    // database files are deleted below.
    localworld::World world(db, QND_LOCALWORLD_FIXTURES);
    localworld::GameServerOptions options;
    // Port 0 lets the system pick a free port; start() returns the one the bots connect to.
    options.port = 0;
    options.log = getenv("GS_LOG") ? stderr : nullptr;
    // Short pauses let many rounds fit into the few seconds that are counted.
    options.timing.dealDelayMs = 20;
    options.timing.countdownSeconds = 1;
    options.timing.tickMs = 0;
    options.timing.startDelayMs = 0;
    options.timing.callIntervalMs = 1;
    options.timing.bingosPerRound = 1;
    options.timing.bots = 0;
    localworld::GameServer server(world, options);
    int port = server.start();
    std::vector<std::string> names;
    for (int i = 0; i < clients; ++i) names.push_back("bench_" + std::to_string(i));
    // The credit is booked before any bot exists, under the same names they log in with, so it is
    // there for the first purchase.
    world.transact([&](localworld::World& w) {
      for (const auto& n : names) w.ledger().add(n, {0, 0, 1000000}, "bench");
    });
    std::vector<std::unique_ptr<BotClient>> bots;
    for (const auto& n : names) bots.push_back(std::make_unique<BotClient>(port, n));
    // The clients are pumped by a few threads, each its own share, so the
    // figure is the server's and not one pumping thread's.
    std::atomic<bool> done{false};
    std::vector<std::thread> pumps;
    // One client gets one thread and 200 get eight; the lower bound keeps the stride in the loop
    // below above zero.
    const int threads = std::max(1, std::min(clients, 8));
    for (int t = 0; t < threads; ++t)
      pumps.emplace_back([&, t] {
        while (!done) {
          // Thread t takes bots t, t + threads and so on: with 200 bots and eight threads, 25
          // each. No bot is pumped by two threads, and the vector no longer changes.
          for (std::size_t i = t; i < bots.size(); i += threads) bots[i]->pump();
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      });
    // Warm up for a fifth of the time, then count.
    auto ms = [](double s) { return std::chrono::milliseconds(static_cast<long>(s * 1000)); };
    std::this_thread::sleep_for(ms(seconds / 5));
    // Rounds finished during the warm-up are subtracted through this base. The elapsed time is
    // measured, not assumed, because the sleep may overrun.
    long base = roundsOf(server);
    auto counted = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(ms(seconds));
    result.rounds = roundsOf(server) - base;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - counted).count();
    // The threads use bots by reference, so they must end before the bots are stopped.
    done = true;
    for (auto& t : pumps) t.join();
    for (auto& b : bots) b->stop();
    server.stop();
  }
  // SQLite may keep the -wal and -shm files beside the database; rmdir succeeds only once the
  // directory is empty.
  unlink(db.c_str());
  unlink((db + "-wal").c_str());
  unlink((db + "-shm").c_str());
  rmdir(dir);
  return result;
}

}  // namespace

int main() {
  int n = getenv("GS_N") ? atoi(getenv("GS_N")) : 200;
  // The runs follow one another, each with its own world and server, so they do not compete for
  // the processor.
  Result one = run(1, 3);
  Result many = run(n, 4);
  std::printf("game server, 1 client:    %8.1f rounds/s (%ld rounds in %.1f s)\n", one.rate(), one.rounds,
              one.seconds);
  std::printf("game server, 200 clients: %8.1f rounds/s (%ld rounds in %.1f s)\n", many.rate(), many.rounds,
              many.seconds);
  std::printf("ratio 200 clients / 1 client: %.2f\n", one.rate() > 0 ? many.rate() / one.rate() : 0.0);
  return 0;
}
