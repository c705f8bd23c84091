/*
 * Runs the bingo rooms from a client's room request to the end of a round. A player passes through
 * roomSelect, join and cardSelect; the first purchase in an idle room starts a chain of timer
 * steps (startCountdown, countdownTick, startRound, callNext) that schedule() drives until
 * endRound. Claims from clients enter through verify and those of bots through callNumber, and
 * both end in accept, which ranks them and may end the round. Rooms, claims and faults live in the
 * shared state s_, balances in the world's ledger. Room::round ties a pending step to its round,
 * so code that ends or resets a round must bump it.
 */
#include "gameserver/Rounds.h"

#include <algorithm>
#include <set>

#include "core/World.h"
#include "gameserver/Bots.h"
#include "gameserver/Commands.h"

namespace localworld::game {

using mp::DataArray;
using mp::DataObject;
using mp::DataObjectPtr;

namespace {

// Joins with single spaces, for the claim log: {3, 18, 0} gives "3 18 0". A number the client left
// out shows as -1, the value verify puts in its place.
std::string joinedNumbers(const std::vector<int32_t>& v) {
  std::string s;
  for (int32_t n : v) s += (s.empty() ? "" : " ") + std::to_string(n);
  return s;
}

}  // namespace

// A category without a "powerup" entry counts as a classic room, so its claims need a passing
// strictCheck.
bool Room::powerup() const { return config.get("powerup", 0).asInt() != 0; }

// Searches bots as well as real players. The pointer goes into the players vector, so it must not
// be kept across a join, a leave or resetRound, which add or erase elements.
Player* Room::find(const std::string& playerId) {
  for (auto& p : players)
    if (p.id == playerId) return &p;
  return nullptr;
}

std::size_t Room::realPlayers() const {
  return std::count_if(players.begin(), players.end(), [](const Player& p) { return !p.bot; });
}

// Bots take no places: with the default limit, 19 real players and 10 bots still leave room for
// one more.
bool Room::full() const {
  return static_cast<int>(realPlayers()) >= config.get("numberOfPlayers", 20).asInt();
}

// Open for purchases and, in the countdown, with enough of it left that a
// client at the game's pace (a select, a join and a purchase, each answered
// at its next delivery) still buys in time.
bool Rounds::canBuyInto(const Room& room) const {
  if (room.state == kIdle || room.state == kWaiting) return true;
  if (room.state != kCountdown) return false;
  // countdownTick lowers the timer right after pushing it, so this is the least time left, without
  // the rest of the running tick. With tickMs 1000, a room that has just pushed 5 holds 4 and
  // counts as 4000 ms, though nearly 5000 remain.
  long left = static_cast<long>(room.timer) * s_.options.timing.tickMs;
  return left >= s_.options.timing.buyWindowMs;
}

// The command name goes into params itself, so the caller's object is changed. Bots have an empty
// session pointer and drop out at lock(), as do players whose session is gone.
void Rounds::pushRoom(Room& room, const std::string& cmd, DataObjectPtr params, const Session* except) {
  if (!params) params = DataObject::Create();
  params->PutUtfString("cmd", cmd);
  mp::codec::ServerEvent event;
  event.type = mp::EventType::EXTENSION_RESPONSE;
  event.cmd = kRoomExtension;
  event.params = params;
  std::string frame = s_.transport->encode(event, cmd + " for room " + room.name);
  // An empty frame means the event could not be encoded. encode has logged it, and the push is
  // dropped for the whole room.
  if (frame.empty()) return;
  // Strong pointers are gathered before the first write, so room.players is not being walked while
  // frames are queued and the sessions stay alive until the loop ends.
  std::vector<SessionPtr> targets;
  for (auto& p : room.players)
    if (auto session = p.session.lock())
      if (session.get() != except) targets.push_back(session);
  for (auto& t : targets) s_.transport->write(t, frame);
}

// Reads the balance from the ledger at the time of the reply, not from the copy in Player. Looking
// up totalBingos creates a zero entry for a player without one.
DataObjectPtr Rounds::playerInfo(const std::string& player) {
  auto balance = s_.world.withLock([&](World& w) { return w.ledger().balance(player); });
  auto info = DataObject::Create();
  info->PutInt("coins", static_cast<int32_t>(balance.coins));
  info->PutInt("xp", static_cast<int32_t>(balance.xp));
  info->PutInt("energy", static_cast<int32_t>(balance.energy));
  info->PutInt("totalBingos", s_.totalBingos[player]);
  auto params = DataObject::Create();
  params->PutDataObject("playerInfo", info);
  return params;
}

// Updates the copy that pushUpdate sends to the room. It has to run after a ledger change, or the
// next push shows the old amounts.
void Rounds::refreshPlayer(Player& p) {
  if (p.bot) return;
  auto balance = s_.world.withLock([&](World& w) { return w.ledger().balance(p.id); });
  p.coins = static_cast<int64_t>(balance.coins);
  p.energy = balance.energy;
}

void Rounds::balanceCommand(const SessionPtr& session, const std::string& ext, const std::string& cmd,
                            const DataObject& p) {
  Offsets offsets;
  // A trailing G is dropped, so "ACOINSG" is handled as "ACOINS". A command that matches no branch
  // below leaves the offsets at zero and so just returns the current balance.
  std::string base = cmd.back() == 'G' && cmd != "UPDATE_PLAYERDATA" ? cmd.substr(0, cmd.size() - 1) : cmd;
  // An absent key counts as 0, while a key that is present but not an int gives no value and fails
  // the whole command before the ledger is touched.
  auto amount = [&](const char* key) -> std::optional<int32_t> {
    if (!p.ContainsKey(key)) return 0;
    return p.GetInt(key);
  };
  if (base == "UPDATE_PLAYERDATA") {
    auto coin = amount("coin"), xp = amount("xp"), energy = amount("energy");
    if (!coin || !xp || !energy) {
      s_.log("%s: %s with a non-int amount", session->logId().c_str(), printable(cmd).c_str());
      return s_.transport->reply(session, ext, "CLIENT_REQUEST_FAILED");
    }
    offsets.coins = *coin;
    offsets.xp = *xp;
    offsets.energy = *energy;
  } else if (base == "ACOINS" || base == "DCOINS") {
    auto coins = amount("coins");
    if (!coins) return s_.transport->reply(session, ext, "CLIENT_REQUEST_FAILED");
    // The amount becomes a double before the sign is turned, so even the lowest int32 can be
    // negated without overflow. DCOINS with 50 gives an offset of -50.
    offsets.coins = base == "DCOINS" ? -static_cast<double>(*coins) : *coins;
  } else if (base == "AENERGY") {
    auto energy = amount("energy");
    if (!energy) return s_.transport->reply(session, ext, "CLIENT_REQUEST_FAILED");
    offsets.energy = *energy;
  }
  // The amounts are the client's own: logged so tests can check them.
  if (offsets.coins != 0 || offsets.xp != 0 || offsets.energy != 0) {
    s_.log("%s: %s coins %+.0f xp %+.0f energy %+lld", session->logId().c_str(), printable(cmd).c_str(),
           offsets.coins, offsets.xp, static_cast<long long>(offsets.energy));
    s_.world.transact([&](World& w) { w.ledger().add(session->player, offsets, "game:" + base); });
  }
  if (auto it = s_.rooms.find(session->roomId); it != s_.rooms.end())
    if (Player* me = it->second->find(session->player)) refreshPlayer(*me);
  s_.transport->reply(session, ext, "setuserdata", playerInfo(session->player));
}

// The timer has to exist before resetRound, which cancels it. roomSelect checks the category
// first; an unknown one would be added to categories as a null record by the lookup here.
Room& Rounds::openRoom(int category) {
  auto room = std::make_unique<Room>();
  room->id = s_.nextRoomId++;
  room->category = category;
  room->config = s_.categories[category];
  room->name = "Room_" + std::to_string(category) + "_" + std::to_string(room->id);
  room->timerHandle = std::make_unique<boost::asio::steady_timer>(s_.io);
  Room& r = *room;
  s_.rooms[r.id] = std::move(room);
  resetRound(r);
  s_.log("opened room %s", r.name.c_str());
  return r;
}

void Rounds::resetRound(Room& room) {
  // Cancelling the timer is not enough: a wait that has already expired may have its callback
  // queued with no error. The new round number makes schedule's callback drop such a step.
  room.round++;
  room.timerHandle->cancel();
  room.state = kIdle;
  room.timer = 0;
  room.called.clear();
  room.ranks.clear();
  // At least one bingo per round, since accept ends the round when the count reaches 0.
  room.remainingBingo = std::max(1, s_.options.timing.bingosPerRound);
  room.pool = s_.dealer.pool();
  // Last round's bots go before new ones are added, or they would pile up with each reset. Real
  // players keep their seats and lose only their cards.
  room.players.erase(
      std::remove_if(room.players.begin(), room.players.end(), [](const Player& p) { return p.bot; }),
      room.players.end());
  for (auto& p : room.players) p.cards.clear();
  for (auto& bot : makeBots(botsFor(s_.options.timing, room.config), s_.dealer, s_.nextBot, s_.nextUserId))
    room.players.push_back(std::move(bot));
}

void Rounds::roomSelect(const SessionPtr& session, const std::string& ext, const DataObject& p) {
  if (s_.faults.maintenance) return s_.transport->reply(session, ext, "IN_MAINTENANCE");
  auto category = p.GetInt("category");
  if (!category || !s_.categories.count(*category)) {
    s_.log("%s: ROOMSELECT for an unknown category", session->logId().c_str());
    return s_.transport->reply(session, ext, "CLIENT_REQUEST_FAILED");
  }
  // Rooms are tried in id order, so the oldest suitable one fills first. Nothing is reserved: the
  // client still has to join, and join checks state and places again.
  Room* chosen = nullptr;
  for (auto& [id, room] : s_.rooms) {
    (void)id;
    if (room->category != *category) continue;
    if (!canBuyInto(*room) || room->full()) continue;
    chosen = room.get();
    break;
  }
  if (!chosen) chosen = &openRoom(*category);
  auto params = DataObject::Create();
  params->PutUtfString("roomName", chosen->name);
  s_.log("%s: ROOMSELECT %d -> %s", session->logId().c_str(), *category, chosen->name.c_str());
  s_.transport->reply(session, ext, "ROOMSELECTRESPONSE", params);
}

void Rounds::join(const SessionPtr& session, const std::string& name) {
  Room* room = s_.roomNamed(name);
  // The missing room is tested first because the later tests read it. A session already in the
  // room is not refused for fullness, as it holds one of the counted places. Unlike roomSelect, a
  // join is accepted up to the last moment of the countdown.
  const char* refusal = !room                                                  ? "No such room"
                        : room->state == kStarted || room->state == kCompleted ? "The round has started"
                        : session->roomId != room->id && room->full()          ? "The room is full"
                                                                               : nullptr;
  if (refusal) {
    s_.log("%s: cannot join \"%s\": %s", printable(session->player, 128).c_str(), printable(name).c_str(),
           refusal);
    mp::codec::ServerEvent e;
    e.type = mp::EventType::ROOM_JOIN_ERROR;
    e.message = refusal;
    return s_.transport->send(session, e);
  }
  // Joining the room one is already in adds no second Player but still gets the full ROOM_JOIN
  // answer. Otherwise the old room is left first: leaveRoom sets roomId to -1, so it must run
  // before the new id is stored.
  if (session->roomId != room->id) {
    leaveRoom(session);
    Player p;
    p.id = session->player;
    p.userId = session->userId;
    p.session = session;
    refreshPlayer(p);
    room->players.push_back(std::move(p));
    session->roomId = room->id;
  }
  s_.log("%s joined %s", session->logId().c_str(), room->name.c_str());
  mp::codec::ServerEvent e;
  e.type = mp::EventType::ROOM_JOIN;
  e.room = boost::shared_ptr<mp::Room>(new mp::Room(room->id, room->name, std::to_string(room->category)));
  for (auto& p : room->players) e.room->AddUser(boost::shared_ptr<mp::User>(new mp::User(p.userId, p.id)));
  auto state = DataObject::Create();
  state->PutInt("gameState", room->state);
  state->PutInt("timer", room->timer);
  e.room->AddVariable(
      boost::shared_ptr<mp::RoomVariable>(new mp::RoomVariable("gameState", mp::DataValue::Object(state))));
  s_.transport->send(session, e);
}

// Clearing roomId first makes a second call harmless, since ids start at 1 and -1 finds no room.
// The room's name is logged before maybeRemoveRoom, which may destroy the room.
void Rounds::leaveRoom(const SessionPtr& session) {
  int id = session->roomId;
  session->roomId = -1;
  auto it = s_.rooms.find(id);
  if (it == s_.rooms.end()) return;
  removePlayer(*it->second, session->player);
  s_.log("%s left %s", session->logId().c_str(), it->second->name.c_str());
  maybeRemoveRoom(id);
}

// The bot test keeps a bot in place when a login name happens to equal its id.
void Rounds::removePlayer(Room& room, const std::string& playerId) {
  room.players.erase(std::remove_if(room.players.begin(), room.players.end(),
                                    [&](const Player& p) { return !p.bot && p.id == playerId; }),
                     room.players.end());
}

// Bots alone do not keep a room open. References to the room are dead after the erase; a timer
// step still queued looks the room up by id and finds nothing.
void Rounds::maybeRemoveRoom(int roomId) {
  auto it = s_.rooms.find(roomId);
  if (it == s_.rooms.end() || it->second->realPlayers() > 0) return;
  s_.log("closed room %s", it->second->name.c_str());
  it->second->timerHandle->cancel();
  s_.rooms.erase(it);
}

void Rounds::cardSelect(const SessionPtr& session, Room& room, const std::string& ext, const DataObject& p) {
  Player* me = room.find(session->player);
  auto count = p.GetInt("count");
  // One purchase of 1 to 4 cards per round: a player who holds cards must first give them up
  // through userExit. Purchases stay open through the countdown and stop at kStarted.
  if (!me || !count || *count < 1 || *count > 4 || !me->cards.empty() ||
      (room.state != kIdle && room.state != kWaiting && room.state != kCountdown)) {
    s_.log("%s: CARDSELECT refused (count, cards already held, or the round has started)",
           session->logId().c_str());
    return s_.transport->reply(session, ext, "CLIENT_REQUEST_FAILED");
  }
  bool coins = p.GetUtfString("currencyType").value_or("energy") == "coin";
  // The price is for the whole purchase, from the category's "card1" to "card4". Without an entry
  // it equals the count, so 3 cards cost 3.
  int price = room.config.get("card" + std::to_string(*count), *count).asInt();
  auto refuse = [&](const std::string& details) {
    s_.log("%s: CARDSELECT %d refused: %s", session->logId().c_str(), *count, printable(details).c_str());
    auto params = DataObject::Create();
    params->PutUtfString("result", "FAILED");
    params->PutUtfString("details", details);
    s_.transport->reply(session, ext, "CARDSELECTRESPONSE", params);
  };
  // A scripted refusal comes before the ledger transaction, so it costs the player nothing. Each
  // one uses up one of the N.
  if (s_.faults.refuseCards > 0) {
    s_.faults.refuseCards--;
    return refuse(s_.faults.refuseDetails);
  }
  // The balance check and the deduction are one transaction on the shared ledger.
  bool paid = s_.world.transact([&](World& w) {
    Balance b = w.ledger().balance(session->player);
    if (coins ? b.coins < price : b.energy < price) return false;
    Offsets o;
    if (coins)
      o.coins = -price;
    else
      o.energy = -price;
    w.ledger().add(session->player, o, "game:CARDSELECT");
    return true;
  });
  if (!paid) return refuse(coins ? "Not enough coins" : "Not enough energy");
  auto cards = DataObject::Create();
  for (int i = 0; i < *count; ++i) {
    me->cards.push_back(Card{s_.dealer.card()});
    cards->PutIntArray(std::to_string(i), me->cards.back().cells);
  }
  refreshPlayer(*me);
  auto params = DataObject::Create();
  params->PutUtfString("result", "OK");
  params->PutDataObject("playerCards", cards);
  s_.log("%s: CARDSELECT %d in %s for %d %s", session->logId().c_str(), *count, room.name.c_str(), price,
         coins ? "coins" : "energy");
  s_.transport->reply(session, ext, "CARDSELECTRESPONSE", params);
  // The answer is queued before the state changes, so with earlyStart the buyer receives its cards
  // ahead of the "started" push. Later purchases find the room in kWaiting or kCountdown and do
  // not restart the timer.
  if (room.state == kIdle) {
    room.state = kWaiting;
    if (s_.faults.earlyStart)
      startRound(room);
    else
      schedule(room, s_.options.timing.dealDelayMs, &Rounds::startCountdown);
  }
}

// A room has one timer, and setting a new expiry cancels the wait before it, so at most one step
// is pending. The callback holds the id and round number instead of a reference, because the room
// may be erased or reset before it fires.
void Rounds::schedule(Room& room, int ms, void (Rounds::*step)(Room&)) {
  int roomId = room.id, round = room.round;
  room.timerHandle->expires_after(std::chrono::milliseconds(ms));
  room.timerHandle->async_wait([this, roomId, round, step](const boost::system::error_code& ec) {
    if (ec) return;
    auto it = s_.rooms.find(roomId);
    if (it == s_.rooms.end() || it->second->round != round) return;
    (this->*step)(*it->second);
  });
}

void Rounds::startCountdown(Room& room) {
  room.state = kCountdown;
  room.timer = std::max(1, s_.options.timing.countdownSeconds);
  countdownTick(room);
}

// With a countdown of 3, the pushes carry 3, 2 and 1, and the round starts one tick after the 1.
// The push comes before the decrement so that clients see the full starting value.
void Rounds::countdownTick(Room& room) {
  if (room.timer <= 0) return startRound(room);
  pushUpdate(room, kCountdown);
  room.timer--;
  schedule(room, s_.options.timing.tickMs, &Rounds::countdownTick);
}

void Rounds::startRound(Room& room) {
  room.state = kStarted;
  room.timer = 0;
  s_.log("round started in %s", room.name.c_str());
  pushUpdate(room, kStarted);
  schedule(room, s_.options.timing.startDelayMs, &Rounds::callNext);
}

void Rounds::callNext(Room& room) {
  callNumber(room);
  // callNumber may have ended the round. endRound has bumped the round number by then, so a step
  // scheduled now would carry the new number and pass the stale check.
  if (room.state == kStarted) schedule(room, s_.options.timing.callIntervalMs, &Rounds::callNext);
}

void Rounds::callNumber(Room& room) {
  if (room.state != kStarted) return;
  // Bots whose line was complete at the previous number claim now, so a
  // player daubing the same number has the first chance.
  for (auto [bot, card] : dueClaims(room)) {
    // Accepting a bot's claim can use up the last bingo and end the round; the bots still in the
    // list must then not claim.
    if (room.state != kStarted) return;
    bot->cards[card].claimed = true;
    s_.claims.push_back({room.name, bot->id, card, true, true, true, "bot"});
    accept(room, *bot);
  }
  if (room.state != kStarted) return;
  // Reached when the last number had completed a bot's line: the round stayed open for one more
  // call, the bot has claimed above, and now the round ends.
  if (room.pool.empty()) return endRound(room);
  room.called.push_back(room.pool.back());
  room.pool.pop_back();
  noteCompletedLines(room);
  pushNumbers(room);
  if (room.pool.empty() && !claimsPending(room)) endRound(room);
}

// Sends the full list each time, keyed by calling order: after 7 and 42, currentNumber is 42 and
// bingoList holds "0": 7 and "1": 42. accept also uses it, to repeat the current number with the
// lowered remainingBingo.
void Rounds::pushNumbers(Room& room) {
  auto params = DataObject::Create();
  params->PutInt("remainingBingoBalls", static_cast<int32_t>(room.pool.size()));
  params->PutInt("remainingBingo", room.remainingBingo);
  params->PutInt("currentNumber", room.called.empty() ? 0 : room.called.back());
  auto list = DataObject::Create();
  for (std::size_t i = 0; i < room.called.size(); ++i) list->PutInt(std::to_string(i), room.called[i]);
  params->PutDataObject("bingoList", list);
  pushRoom(room, "bingoNumberUpdate", params);
}

void Rounds::pushUpdate(Room& room, int gameState) {
  auto vars = DataArray::Create();
  int cards = 0;
  for (auto& p : room.players) cards += static_cast<int>(p.cards.size());
  vars->AddDataArray(
      mp::RoomVariable("numPlayers", mp::DataValue::Int(static_cast<int32_t>(room.players.size())))
          .ToArray());
  auto state = DataObject::Create();
  state->PutInt("gameState", gameState);
  // Only the countdown carries a time; other states send 0. The state comes from the parameter, so
  // a push can differ from room.state.
  state->PutInt("timer", gameState == kCountdown ? room.timer : 0);
  vars->AddDataArray(mp::RoomVariable("gameState", mp::DataValue::Object(state)).ToArray());
  int index = 0;
  for (auto& p : room.players) {
    auto player = DataObject::Create();
    player->PutUtfString("_id", p.id);
    // The first four characters are the "_bot" prefix: "_bot12" is shown as "Bot 12".
    player->PutUtfString("firstName", p.bot ? "Bot " + p.id.substr(4) : p.id);
    // Balances are 64-bit but the field is an int32, so 3000000000 is sent as 2147483647 instead
    // of wrapping to a negative number.
    player->PutInt("coins", static_cast<int32_t>(std::clamp<int64_t>(p.coins, INT32_MIN, INT32_MAX)));
    player->PutInt("energy", static_cast<int32_t>(std::clamp<int64_t>(p.energy, INT32_MIN, INT32_MAX)));
    player->PutInt("playerState", p.cards.empty() ? 0 : 1);
    player->PutInt("avatar", p.avatar);
    player->PutInt("leaderBoardIndex", index++);
    vars->AddDataArray(mp::RoomVariable(p.id, mp::DataValue::Object(player)).ToArray());
  }
  auto info = DataObject::Create();
  info->PutInt("totalCards", cards);
  info->PutInt("totalBingos", std::max(1, s_.options.timing.bingosPerRound));
  info->PutInt("gameState", gameState);
  auto params = DataObject::Create();
  params->PutDataArray("gameState", vars);
  params->PutDataObject("roomInfo", info);
  pushRoom(room, "update", params);
}

// The five numbers are one line of the card (the free centre as 0) and every
// non-zero one was called.
bool Rounds::strictCheck(const Room& room, const Card& card, const std::vector<int32_t>& numbers) const {
  std::set<int> called(room.called.begin(), room.called.end());
  // A number missing from the claim arrives as -1, which is not a bingo number, so the claim fails
  // here.
  for (int32_t n : numbers)
    if (n != 0 && !called.count(n)) return false;
  // Multisets ignore order but keep repeats: 62 0 47 18 3 matches a line of 3 18 0 47 62, while 3
  // 3 0 47 62 does not.
  std::multiset<int32_t> claimed(numbers.begin(), numbers.end());
  for (const auto& line : bingoLines()) {
    std::multiset<int32_t> cells;
    for (int cell : line) cells.insert(card.cells[cell]);
    if (cells == claimed) return true;
  }
  return false;
}

// Sends the claimant no direct answer: an accepted claim shows in the RANK_LIST push, a refused
// one just in the log and the claims list.
void Rounds::verify(const SessionPtr& session, Room& room, const DataObject& p) {
  Claim claim;
  claim.room = room.name;
  claim.player = session->player;
  claim.card = p.GetInt("card_type").value_or(-1);
  claim.isBingo = p.GetBool("isBingo").value_or(false);
  Player* me = room.find(session->player);
  // record copies the claim as it stands, so accepted and strictOk must be set before it is
  // called.
  auto record = [&](const std::string& reason) {
    claim.reason = reason;
    s_.log("%s: VERIFY_BINGO card %d in %s: %s%s", printable(claim.player, 128).c_str(), claim.card,
           room.name.c_str(), claim.accepted ? "accepted" : "refused",
           reason.empty() ? "" : (" (" + reason + ")").c_str());
    s_.claims.push_back(claim);
  };
  if (room.state != kStarted) return record("the round is not running");
  if (!me || claim.card < 0 || claim.card >= static_cast<int>(me->cards.size()))
    return record("not its card");
  Card& card = me->cards[claim.card];
  if (card.claimed) return record("the card has claimed already");
  // The card is spent before the numbers are looked at, so a wrong claim, or one with isBingo
  // false, cannot be corrected and sent again with the same card.
  card.claimed = true;
  std::vector<int32_t> numbers;
  auto object = p.GetDataObject("numbers");
  for (int i = 0; i < 5; ++i) {
    auto n = object ? object->GetInt("number" + std::to_string(i)) : std::nullopt;
    numbers.push_back(n.value_or(-1));
  }
  claim.strictOk = strictCheck(room, card, numbers);
  if (!claim.isBingo) return record("isBingo is false");
  if (room.powerup()) {
    // Power-ups daub uncalled cells and make instant bingos, so the claim is
    // trusted; a disagreement with the called numbers is only logged.
    claim.accepted = true;
    record(claim.strictOk ? "" : "trusted in a power-up room; numbers disagree: " + joinedNumbers(numbers));
  } else {
    claim.accepted = claim.strictOk;
    record(claim.strictOk ? "" : "not a called line: " + joinedNumbers(numbers));
  }
  if (claim.accepted) accept(room, *me);
}

// Shared by bots and clients. A player who wins with two cards is ranked twice. With
// bingosPerRound 3, the third call brings the count to 0 and ends the round, so callers must check
// room.state before going on.
void Rounds::accept(Room& room, Player& player) {
  room.ranks.push_back(player.id);
  s_.totalBingos[player.id]++;
  room.remainingBingo = std::max(0, room.remainingBingo - 1);
  auto params = DataObject::Create();
  params->PutUtfStringArray("ranks", room.ranks);
  pushRoom(room, "RANK_LIST", params);
  pushNumbers(room);
  if (room.remainingBingo == 0) endRound(room);
}

void Rounds::endRound(Room& room) {
  // A second call does nothing, so the round is counted once. The completed room stays, refusing
  // joins and purchases, until it is reset or its last real player leaves.
  if (room.state == kCompleted) return;
  room.state = kCompleted;
  s_.roundsCompleted++;
  room.round++;  // no further step of this round runs
  room.timerHandle->cancel();
  s_.log("round completed in %s: %zu numbers, ranks %zu", room.name.c_str(), room.called.size(),
         room.ranks.size());
  pushUpdate(room, kCompleted);
}

// The player gives up its cards but keeps its seat and goes on receiving pushes. In a running
// round its later claims fail as "not its card"; before the start it may buy again.
void Rounds::userExit(const SessionPtr& session, Room& room, const std::string& ext) {
  if (Player* me = room.find(session->player)) me->cards.clear();  // no refund
  s_.log("%s: USER_EXIT from %s", session->logId().c_str(), room.name.c_str());
  s_.transport->reply(session, ext, "userdataonexit", playerInfo(session->player));
}

// These cards are free: the ledger is not touched. They are added to any already held, and called
// numbers and ranks stay as they are, so a clean start needs resetRound first. Players dealt to
// here cannot also buy, since cardSelect refuses anyone holding cards.
void Rounds::dealAgain(Room& room) {
  for (auto& p : room.players)
    if (!p.bot) p.cards.push_back(Card{s_.dealer.card()});
  room.state = kWaiting;
  schedule(room, s_.options.timing.dealDelayMs, &Rounds::startCountdown);
}

}  // namespace localworld::game
