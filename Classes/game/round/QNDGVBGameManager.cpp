/*
 * Runs the client side of a bingo session on one mp::Client: connect, log in, select and join a
 * room, get cards, play and leave. Requests go out as data objects with a "cmd" key, and the
 * server's answers come back through OnExtensionResponse, which updates round_ and posts
 * notifications to the rest of the program. Events are delivered while UpdateEvent runs, so it has
 * to be called regularly, and Initialize has to supply host, zone and player id before DoConnect.
 * The shared state is connected_, currentRoom_ and entering_: they decide whether a request is
 * sent, to which extension, and whether a refusal still matters.
 */
#include "game/round/QNDGVBGameManager.h"

#include <atomic>
#include <boost/make_shared.hpp>
#include <exception>

#include "engine/Dictionary.h"
#include "engine/Log.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "game/round/BingoCard.h"
#include "game/round/PlayingUserInfo.h"
#include "game/round/RoundNotifications.h"
#include "game/session/GVBChatData.h"
#include "publisher/startup/NetworkNotifications.h"

namespace gvb {

namespace {

constexpr const char* kNotConnected = "QNDGVBGameManager SMARTFOX NOT CONNECTED";

constexpr const char* kPlayerLoggedIn = RoundNotifications::kPlayerLoggedIn;
constexpr const char* kConnectionLostGame = RoundNotifications::kConnectionLost;
constexpr const char* kInMaintenance = RoundNotifications::kInMaintenance;
constexpr const char* kRoundStart = RoundNotifications::kRoundStart;
constexpr const char* kNotifyRoundStart = RoundNotifications::kNotifyRoundStart;
constexpr const char* kRoundCompleted = RoundNotifications::kRoundCompleted;
constexpr const char* kLeaderBoardUpdate = RoundNotifications::kLeaderBoardUpdate;
constexpr const char* kRoomDataUpdate = RoundNotifications::kRoomDataUpdate;
constexpr const char* kBingoNumber = RoundNotifications::kBingoNumber;
constexpr const char* kCardSelectionSuccess = RoundNotifications::kCardSelectionSuccess;
constexpr const char* kCardSelectionFail = RoundNotifications::kCardSelectionFail;
constexpr const char* kUserRankUpdate = RoundNotifications::kUserRankUpdate;
constexpr const char* kPlayerRankUpdate = RoundNotifications::kPlayerRankUpdate;
constexpr const char* kPlayerDataUpdate = RoundNotifications::kPlayerDataUpdate;
constexpr const char* kChatUpdate = RoundNotifications::kChatUpdate;
constexpr const char* kKickedOut = RoundNotifications::kKickedOut;
constexpr const char* kExitGame = RoundNotifications::kExitGame;
// A wait announced with kConnecting is ended with kConnectionComplete once login, card selection,
// a refused entry or the exit has settled it.
constexpr const char* kConnecting = zephrin::NetworkNotifications::kConnectingToServer;
constexpr const char* kConnectionComplete = zephrin::NetworkNotifications::kConnectionComplete;
// Tells the player of a loss, while kConnectionLostGame is posted by connectionLostPath whenever
// the client is replaced, planned or not.
constexpr const char* kNetworkConnectionLost = zephrin::NetworkNotifications::kConnectionLost;

mp::DataObjectPtr command(const char* cmd) {
  mp::DataObjectPtr params = mp::DataObject::Create();
  params->PutUtfString("cmd", cmd);
  return params;
}

// rfind with position 0 can match at the start only, so the rest of the text is not searched.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The slot owns one reference to its timer. The new timer is retained before the old one is
// released, and null empties the slot. Nothing is invalidated here, so a caller that wants the old
// timer stopped does that first.
void retainTimer(quandor::QNDTimer*& slot, quandor::QNDTimer* timer) {
  if (slot == timer) return;
  if (timer) timer->retain();
  if (slot) slot->release();
  slot = timer;
}

}  // namespace

namespace {
// Lets Existing() look for the session without creating it. It is set after the constructor
// returns, so Existing() gives null until then.
std::atomic<QNDGVBGameManager*> made{nullptr};
}  // namespace

// The static local is initialised once, on the first call, even when several threads arrive
// together.
QNDGVBGameManager* QNDGVBGameManager::GetInstance() {
  static QNDGVBGameManager* instance = [] {
    auto* session = new QNDGVBGameManager();
    made.store(session);
    return session;
  }();
  return instance;
}

QNDGVBGameManager* QNDGVBGameManager::Existing() { return made.load(); }

QNDGVBGameManager::QNDGVBGameManager() { init(); }

// The listeners and timers point back at this object, so they are cut off first. Emptying the
// slots then gives up only this object's references to the timers.
QNDGVBGameManager::~QNDGVBGameManager() {
  if (client_) client_->RemoveAllEventListeners();
  for (quandor::QNDTimer* timer : {pingTimer_, connectTimeout_})
    if (timer) timer->invalidate();
  setPingToServer(nullptr);
  setNetworkReconnect(nullptr);
}

void QNDGVBGameManager::setPingToServer(quandor::QNDTimer* timer) { retainTimer(pingTimer_, timer); }
void QNDGVBGameManager::setNetworkReconnect(quandor::QNDTimer* timer) { retainTimer(connectTimeout_, timer); }

// Only stores the settings; DoConnect uses host and port, and OnConnection logs in with the player
// id. Clearing logoutSent_ lets DoLogout send once more for the new session.
void QNDGVBGameManager::Initialize(const std::string& host, int port, const std::string& zone,
                                   const std::string& roomCommand, const std::string& zoneCommand,
                                   const std::string& playerId, BingoCurrency currency) {
  host_ = host;
  port_ = port;
  zone_ = zone;
  roomCommand_ = roomCommand;
  zoneCommand_ = zoneCommand;
  playerId_ = playerId;
  currency_ = currency;
  logoutSent_ = false;
  blueBox_ = false;
}

// Builds a fresh client with its listeners and clears the state tied to the old connection. It
// serves the constructor and connectionLostPath. round_ is left alone, so the round's data
// outlives a lost connection until a reset.
void QNDGVBGameManager::init() {
  currentRoom_.reset();
  client_ = mp::Client::Create(false);
  client_->ThreadSafeMode(true);
  client_->UseBlueBox(blueBox_);
  client_->Debug(false);
  // A ping left open on the old connection would otherwise make the first ping on the new one look
  // unanswered and close it.
  pingOutstanding_ = false;
  entering_ = false;
  disconnectRequested_ = false;
  using T = mp::EventType;
  using Handler = void (QNDGVBGameManager::*)(const mp::EventPtr&);
  // Wraps a member function as a client callback. The callback holds a plain pointer to this
  // object, which is why listeners are removed before the client is replaced or the manager is
  // destroyed.
  auto listen = [this](T type, Handler handler) {
    client_->AddEventListener(type, [this, handler](const mp::EventPtr& e) { (this->*handler)(e); });
  };
  auto logOnly = [this](T type, const char* line) {
    client_->AddEventListener(type, [line](const mp::EventPtr&) { engine::log("%s", line); });
  };
  listen(T::CONNECTION, &QNDGVBGameManager::OnConnection);
  listen(T::CONNECTION_LOST, &QNDGVBGameManager::OnConnectionLost);
  listen(T::SFS_SOCKET_ERROR, &QNDGVBGameManager::OnSocketError);
  listen(T::LOGIN, &QNDGVBGameManager::OnLogin);
  listen(T::LOGIN_ERROR, &QNDGVBGameManager::OnLoginError);
  logOnly(T::LOGOUT, "QNDGVBGameManager::OnLogout");
  listen(T::EXTENSION_RESPONSE, &QNDGVBGameManager::OnExtensionResponse);
  logOnly(T::ROOM_CREATION_ERROR, "QNDGVBGameManager::OnRoomCreationError");
  listen(T::ROOM_JOIN, &QNDGVBGameManager::OnJoinRoom);
  listen(T::ROOM_REMOVE, &QNDGVBGameManager::OnRoomLeave);
  listen(T::ROOM_JOIN_ERROR, &QNDGVBGameManager::OnJoinRoomError);
  // Only logged: room variables are taken from the "update" extension command, handled in
  // OnRoomVariableUpdate.
  logOnly(T::ROOM_VARIABLES_UPDATE, "QNDGVBGameManager::OnRoomVariablesUpdate");
  listen(T::PRIVATE_MESSAGE, &QNDGVBGameManager::OnChatMessageReceived);
}

void QNDGVBGameManager::EnableBlueBox() {
  if (blueBox_) return;
  // Kept as a flag too, so that init() passes the setting on to a replacement client.
  blueBox_ = true;
  if (client_) client_->UseBlueBox(true);
}

// Asks the client itself and not connected_, and also answers true when there is no client.
bool QNDGVBGameManager::CheckSmartFoxConnection() const { return !client_ || client_->IsConnected(); }

void QNDGVBGameManager::UpdateEvent() {
  // Events are handled on one call in 31: the counter climbs from 0 to 30 over thirty calls, and
  // the next call resets it and processes. At 60 calls a second that is about twice a second.
  if (frameCounter_ <= 29) {
    ++frameCounter_;
    return;
  }
  frameCounter_ = 0;
  // A handler may replace client_ (after a loss); the local reference keeps
  // the client that is delivering alive until it returns.
  const mp::ClientPtr client = client_;
  if (client) client->ProcessEvents();
  // Reads client_ again, because a handler may have replaced it. The loss is posted on each
  // processing pass for as long as connected_ stays true while the client is down.
  if (client_ && !client_->IsConnected() && connected_) post(kNetworkConnectionLost);
}

void QNDGVBGameManager::post(const char* name, engine::Object* object) {
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(name, object);
}

// The reference from new is given up after posting, so an observer that keeps the string has to
// retain it.
void QNDGVBGameManager::postText(const char* name, const std::string& text) {
  auto* string = new quandor::QNDString(text);
  post(name, string);
  string->release();
}

// ---- Connection.

void QNDGVBGameManager::DoConnect() {
  // Keeps a live connection from being opened twice; DoReconnect gets past this because
  // connectionLostPath clears connected_ first.
  if (connected_) return;
  try {
    client_->Connect(host_, port_);
  } catch (const std::exception& e) {
    // The failure is only logged, since the timeout started below leads to DoReconnect and so to
    // another attempt.
    engine::log("QNDGVBGameManager::DoConnect %s", e.what());
  }
  // Without this, the timer of an earlier attempt could still fire and throw away the client of
  // the new attempt.
  if (connectTimeout_) connectTimeout_->invalidate();
  setNetworkReconnect(quandor::QNDTimer::setTimerWithDurationInMainThread(
      kConnectTimeoutSeconds, this, ENGINE_VOID_HANDLER(QNDGVBGameManager::DoReconnect), false));
  post(kConnecting);
}

// Gives up the current attempt and starts over with a new client. It runs when the connect timeout
// fires and when a room is selected without a connection. The wait is ended first because
// DoConnect announces a new one.
void QNDGVBGameManager::DoReconnect() {
  post(kConnectionComplete);
  setNetworkReconnect(nullptr);
  connectionLostPath();
  DoConnect();
}

// The old client loses its listeners before init() replaces it, so its late events can't change
// the new state. The notification goes out last, when a fresh client is already in place for an
// observer that connects at once.
void QNDGVBGameManager::connectionLostPath() {
  connected_ = false;
  if (client_) client_->RemoveAllEventListeners();
  init();
  post(kConnectionLostGame);
}

void QNDGVBGameManager::DoDisconnect() {
  if (!connected_) return;
  try {
    client_->Disconnect();
  } catch (const std::exception& e) {
    engine::log("QNDGVBGameManager::DoDisconnect %s", e.what());
  }
  // Read by OnConnectionLost to tell this close from a real loss. connected_ stays true until that
  // event has been handled.
  disconnectRequested_ = true;
  pingOutstanding_ = false;
}

// Logs in by id with an empty password. OnConnection sets connected_ before calling this, or the
// request would be dropped here.
void QNDGVBGameManager::DoLogin(const std::string& id) {
  if (!connected_) {
    engine::log("%s", kNotConnected);
    return;
  }
  client_->Send(boost::make_shared<mp::LoginRequest>(id, "", zone_));
}

void QNDGVBGameManager::DoLogout() {
  // At most one logout is sent for each Initialize, and the same log line covers both reasons for
  // not sending.
  if (!connected_ || logoutSent_) {
    engine::log("%s", kNotConnected);
    return;
  }
  client_->Send(boost::make_shared<mp::LogoutRequest>());
  logoutSent_ = true;
}

// Stops the pings but keeps client and room, so that NotifyConnectionGain can decide whether the
// connection survived.
void QNDGVBGameManager::NotifyConnectionLost() {
  connected_ = false;
  if (pingTimer_) pingTimer_->invalidate();
}

void QNDGVBGameManager::NotifyConnectionGain() {
  if (client_ && client_->IsConnected()) {
    // Set before leaving the room, because DoLeaveCurrentRoom sends nothing and keeps the room
    // while this is false.
    connected_ = true;
    DoLeaveCurrentRoom();
    // The login stands, so nothing else would start the pings again.
    startPing();
  } else {
    // The client did not survive, so it is replaced; this path does not connect by itself.
    connectionLostPath();
  }
}

void QNDGVBGameManager::startPing() {
  // The ping timer repeats, so an old one left running would ping alongside the new one and find
  // its ping still open.
  if (pingTimer_) pingTimer_->invalidate();
  setPingToServer(quandor::QNDTimer::setTimerWithDurationInMainThread(
      kPingSeconds, this, ENGINE_VOID_HANDLER(QNDGVBGameManager::DoPingToServer), true));
}

void QNDGVBGameManager::OnConnection(const mp::EventPtr& e) {
  // The attempt now has an answer, good or bad, so the timeout must no longer start a reconnect.
  if (connectTimeout_) connectTimeout_->invalidate();
  setNetworkReconnect(nullptr);
  if (e->GetBool("success")) {
    engine::log("QNDGVBGameManager::OnConnection YES");
    connected_ = true;
    DoLogin(playerId_);
  } else {
    connected_ = false;
    engine::log("QNDGVBGameManager::OnConnection NOT Connected");
    post(kNetworkConnectionLost);
  }
}

void QNDGVBGameManager::OnConnectionLost(const mp::EventPtr&) {
  engine::log("QNDGVBGameManager::OnConnectionLost");
  // Copied before connectionLostPath, whose init() clears the flag as well.
  const bool planned = disconnectRequested_;
  disconnectRequested_ = false;
  connectionLostPath();
  // A connection that the server or the network closed is a loss the player
  // is shown; one closed by DoDisconnect (a new player id) is not.
  if (!planned) post(kNetworkConnectionLost);
}

// Only announces the error; client_ and connected_ keep their values.
void QNDGVBGameManager::OnSocketError(const mp::EventPtr&) {
  engine::log("QNDGVBGameManager::OnSocketError");
  post(kNetworkConnectionLost);
}

// Pings start at login and not at connection, because they travel as extension requests of the
// logged-in zone or room.
void QNDGVBGameManager::OnLogin(const mp::EventPtr&) {
  engine::log("QNDGVBGameManager::OnLogin YES");
  startPing();
  post(kPlayerLoggedIn);
  post(kConnectionComplete);
}

void QNDGVBGameManager::OnLoginError(const mp::EventPtr&) {
  engine::log("QNDGVBGameManager::OnLoginError");
  post(kNetworkConnectionLost);
}

// ---- Requests.

void QNDGVBGameManager::DoExtensionRequest(const mp::DataObjectPtr& params) {
  if (!connected_) {
    engine::log("%s", kNotConnected);
    return;
  }
  // currentRoom_ picks the target: the room's extension when a room is joined, the zone's
  // otherwise. Callers must therefore set or clear it before they send.
  if (currentRoom_)
    client_->Send(boost::make_shared<mp::ExtensionRequest>(roomCommand_, params, currentRoom_));
  else
    client_->Send(boost::make_shared<mp::ExtensionRequest>(zoneCommand_, params));
}

// Starts the entry chain: ROOMSELECT, ROOMSELECTRESPONSE, DoJoinRoom, OnJoinRoom, DoCardSelect,
// CARDSELECTRESPONSE. Without a connection it only reconnects, and the selection is not stored, so
// it has to be made again.
void QNDGVBGameManager::DoRoomSelect(int categoryId, int cardCount) {
  if (!connected_) {
    engine::log("%s", kNotConnected);
    DoReconnect();
    return;
  }
  cardCount_ = cardCount;
  // Cleared first so that ROOMSELECT goes to the zone extension and not to a room joined earlier.
  currentRoom_.reset();
  // Stays true until the cards are answered or the entry is refused, and lets RoomEntryRefused
  // act.
  entering_ = true;
  mp::DataObjectPtr params = command("ROOMSELECT");
  params->PutInt("category", categoryId);
  DoExtensionRequest(params);
  post(kConnecting);
}

void QNDGVBGameManager::DoJoinRoom(const std::string& roomName) {
  if (!connected_) {
    engine::log("%s", kNotConnected);
    return;
  }
  client_->Send(boost::make_shared<mp::JoinRoomRequest>(roomName));
}

// Uses the card count stored by DoRoomSelect and the currency from Initialize. For a currency
// other than coin or energy the currencyType key is left out.
void QNDGVBGameManager::DoCardSelect() {
  mp::DataObjectPtr params = command("CARDSELECT");
  params->PutInt("count", cardCount_);
  if (currency_ == BingoCurrencyCoin) {
    engine::log("currencyType coin");
    params->PutUtfString("currencyType", "coin");
  } else if (currency_ == BingoCurrencyEnergy) {
    engine::log("currencyType energy");
    params->PutUtfString("currencyType", "energy");
  }
  DoExtensionRequest(params);
}

// Sends the card's claim and returns true only for a first claim with a bingo. A claim without one
// is sent too, with isBingo false, but does not mark the card, so the card can claim again later.
bool QNDGVBGameManager::DoCallBingo(BingoCard* card) {
  if (!card) return false;
  if (card->GetClaimSent()) {
    engine::log("QNDGVBGameManager::DoCallBingo card %d already claimed", card->GetCardIndex());
    return false;
  }
  mp::DataObjectPtr params = command("VERIFY_BINGO");
  params->PutInt("card_type", card->GetCardIndex());
  params->PutBool("isBingo", card->GetHasBingo());
  mp::DataObjectPtr numbers = mp::DataObject::Create();
  // The line goes out under the keys number0, number1 and so on, in line order.
  for (int k = 0; k < BingoCard::kLineLength; ++k)
    numbers->PutInt("number" + std::to_string(k), card->GetBingoNumbers()[k]);
  params->PutDataObject("numbers", numbers);
  DoExtensionRequest(params);
  if (!card->GetHasBingo()) return false;
  card->SetClaimSent();
  round_.SetBingosCalled(round_.GetBingosCalled() + 1);
  return true;
}

// In a room the exit waits for the server: USER_EXIT is answered with "userdataonexit", which
// delivers the player's data and then posts kExitGame. Without a connection or a room no such
// answer is due, so kExitGame is posted at once.
void QNDGVBGameManager::DoLeaveCurrentGame() {
  if (!connected_) {
    engine::log("%s", kNotConnected);
    post(kExitGame);
  } else if (currentRoom_) {
    DoExtensionRequest(command("USER_EXIT"));
    post(kConnecting);
  } else {
    post(kExitGame);
  }
}

void QNDGVBGameManager::DoLeaveCurrentRoom() {
  if (!connected_) {
    engine::log("%s", kNotConnected);
    return;
  }
  if (!currentRoom_) return;
  client_->Send(boost::make_shared<mp::LeaveRoomRequest>(currentRoom_));
  // Dropped after the request, which needs the room. Resetting the round with it keeps old cards
  // and called numbers out of the next room.
  currentRoom_.reset();
  round_.Reset();
}

void QNDGVBGameManager::DoUpdatePlayer(int coins, int xp, int energy) {
  engine::log("coins : %d, energy : %d, xp: %d", coins, energy, xp);
  mp::DataObjectPtr params = command("UPDATE_PLAYERDATA");
  // The key is "coin" here, unlike the "coins" of DoAddCoins and DoDeductCoins.
  params->PutInt("coin", coins);
  params->PutInt("xp", xp);
  params->PutInt("energy", energy);
  DoExtensionRequest(params);
}

void QNDGVBGameManager::RefreshServerData() {
  // The commands ending in G are used inside a room. They are chosen by the same currentRoom_ test
  // as the target in DoExtensionRequest, so command and extension match; the coin, energy and ping
  // requests do likewise.
  DoExtensionRequest(command(currentRoom_ ? "SYNCOINSG" : "SYNCOINS"));
}

void QNDGVBGameManager::DoAddCoins(int coins) {
  engine::log("coins : %d", coins);
  mp::DataObjectPtr params = command(currentRoom_ ? "ACOINSG" : "ACOINS");
  params->PutInt("coins", coins);
  DoExtensionRequest(params);
}

void QNDGVBGameManager::DoAddEnergy(int energy) {
  engine::log("energy : %d", energy);
  mp::DataObjectPtr params = command(currentRoom_ ? "AENERGYG" : "AENERGY");
  params->PutInt("energy", energy);
  DoExtensionRequest(params);
}

void QNDGVBGameManager::DoDeductCoins(int coins) {
  mp::DataObjectPtr params = command(currentRoom_ ? "DCOINSG" : "DCOINS");
  params->PutInt("coins", coins);
  DoExtensionRequest(params);
}

// Called by the repeating timer. One tick sends a ping and marks it open, PONG clears the mark,
// and the next tick either pings again or, with the mark still set, closes the connection. While
// disconnected, a tick tries to connect instead.
void QNDGVBGameManager::DoPingToServer() {
  if (!connected_) {
    DoConnect();
    engine::log("%s", kNotConnected);
    return;
  }
  if (pingOutstanding_) {
    // No PONG for a whole ping period: the connection is dead even though the
    // socket still looks open. Closing it runs the usual loss path.
    engine::log("QNDGVBGameManager::DoPingToServer no PONG, closing the connection");
    pingOutstanding_ = false;
    // disconnectRequested_ is not set here, so OnConnectionLost treats this as a loss and tells
    // the player.
    client_->Disconnect();
    return;
  }
  DoSendHeartBeat();
}

void QNDGVBGameManager::DoSendHeartBeat() {
  pingOutstanding_ = true;
  DoExtensionRequest(command(currentRoom_ ? "PINGG" : "PING"));
}

void QNDGVBGameManager::DoSendChatMessage(const std::string& name, const std::string& message) {
  // A guest's name is built from the id and the passed name is ignored: ZP_42 is sent as Guest_42.
  const std::string sentName = startsWith(playerId_, "ZP_") ? PlayingUserInfo::GuestName(playerId_) : name;
  engine::log("chatmsg : %s, %s", sentName.c_str(), playerId_.c_str());
  mp::DataObjectPtr params = command("CHAT");
  params->PutUtfString("message", message);
  params->PutUtfString("name", sentName);
  params->PutUtfString("id", playerId_);
  DoExtensionRequest(params);
}

// Returns 0 when there is no card or the cell's number has not been called, 1 when it can be
// daubed, and 2 when it is daubed already.
int QNDGVBGameManager::CheckDoubCardNumber(BingoCard* card, int cell) {
  if (!card) return 0;
  const int number = card->GetNumber(cell);
  engine::log("number : %d", number);
  if (!round_.IsNumberCalled(number)) return 0;
  return card->IsDaubed(cell) ? 2 : 1;
}

// Does not test whether the number was called; CheckDoubCardNumber answers that. The cell is
// daubed first so that the bingo check counts it.
bool QNDGVBGameManager::DoDoubCardNumber(BingoCard* card, int cell) {
  if (!card) return false;
  card->SetDaubed(cell);
  return card->CheckForBingo(cell);
}

// ---- Server events.

void QNDGVBGameManager::OnJoinRoom(const mp::EventPtr& e) {
  mp::RoomPtr room = e->GetRoom("room");
  if (!room) return;
  // Set before DoCardSelect, so that CARDSELECT goes to the room's extension.
  currentRoom_ = room;
  DoCardSelect();
}

void QNDGVBGameManager::OnJoinRoomError(const mp::EventPtr& e) {
  engine::log("QNDGVBGameManager::OnJoinRoomError %s", e->GetText("errorMessage").c_str());
  RoomEntryRefused();
}

void QNDGVBGameManager::RoomEntryRefused() {
  // CLIENT_REQUEST_FAILED can arrive at other times as well; without this test it would take a
  // player out of a running round. If the join itself failed there is no room to leave, and only
  // the wait is ended.
  if (!entering_) return;
  entering_ = false;
  DoLeaveCurrentRoom();
  post(kConnectionComplete);
}

// Forgets the room without a leave request. round_ is not reset here.
void QNDGVBGameManager::OnRoomLeave(const mp::EventPtr&) {
  engine::log("QNDGVBGameManager::OnRoomLeave");
  currentRoom_.reset();
}

void QNDGVBGameManager::OnChatMessageReceived(const mp::EventPtr& e) {
  mp::UserPtr sender = e->GetUser("sender");
  // The player's own message coming back is dropped.
  if (sender && sender->IsItMe()) return;
  mp::DataObjectPtr data = e->GetDataObject("data");
  std::string name, message;
  if (data) {
    name = data->GetUtfString("senderName").value_or("");
    message = data->GetUtfString("message").value_or("");
  }
  auto* chat = new GVBChatData("", name, message);
  post(kChatUpdate, chat);
  chat->release();
}

void QNDGVBGameManager::OnExtensionResponse(const mp::EventPtr& e) {
  engine::log("QNDGVBGameManager::OnExtensionResponse %s", e->GetText("cmd").c_str());
  mp::DataObjectPtr params = e->GetDataObject("params");
  if (!params) return;
  // The command is read from the "cmd" key inside the params; the event's own cmd is only logged.
  const std::string cmd = params->GetUtfString("cmd").value_or("");
  engine::log("QNDGVBGameManager::OnExtensionResponse command %s", cmd.c_str());
  if (cmd == "IN_MAINTENANCE") {
    post(kInMaintenance);
  } else if (cmd == "update") {
    // Goes before the room info, which stores a game state without announcing it. In the other
    // order the state would already look unchanged here, and the start or end of a round would not
    // be posted.
    if (mp::DataArrayPtr variables = params->GetDataArray("gameState")) OnRoomVariableUpdate(variables);
    if (mp::DataObjectPtr info = params->GetDataObject("roomInfo")) OnRoomInfoUpdate(info);
  } else if (cmd == "setuserdata") {
    OnPlayerDataUpdate(params->GetDataObject("playerInfo"));
  } else if (cmd == "CARDSELECTRESPONSE") {
    OnCardSelectResponse(params);
  } else if (cmd == "bingoNumberUpdate") {
    OnBingoNumberUpdate(params);
  } else if (cmd == "PLAYER_KICKED_OUT") {
    post(kKickedOut);
  } else if (cmd == "CHAT_MESSAGE") {
    OnChatMessage(params->GetDataObject("chat"));
  } else if (cmd == "RANK_LIST") {
    OnRankUpdate(params);
  } else if (cmd == "ROOMSELECTRESPONSE") {
    if (auto roomName = params->GetUtfString("roomName")) DoJoinRoom(*roomName);
  } else if (cmd == "PONG") {
    pingOutstanding_ = false;
  } else if (cmd == "userdataonexit") {
    // The order matters to observers: they get the final player data, then the exit while round_
    // is still filled, and only then is the room left and the round reset.
    OnPlayerDataUpdate(params->GetDataObject("playerInfo"));
    post(kExitGame);
    DoLeaveCurrentRoom();
    post(kConnectionComplete);
  } else if (cmd == "CLIENT_REQUEST_FAILED") {
    RoomEntryRefused();
  }
  // Unknown commands change nothing.
}

// Each element is one room variable in array form. "gameState" drives the round, names beginning
// "update" are skipped, and any other variable holding an object with an "_id" is taken as a
// player. Elements that can't be read are passed over.
void QNDGVBGameManager::OnRoomVariableUpdate(const mp::DataArrayPtr& variables) {
  for (std::size_t i = 0; i < variables->Size(); ++i) {
    mp::DataArrayPtr element = variables->GetDataArray(i);
    mp::RoomVariablePtr variable = element ? mp::RoomVariable::FromArray(*element) : mp::RoomVariablePtr();
    if (!variable) continue;
    const std::string& name = variable->GetName();
    engine::log("roomVar %s", name.c_str());
    mp::DataObjectPtr value = variable->GetDataObject();
    if (name == "numPlayers") continue;
    if (name == "gameState") {
      std::optional<int> state = value ? value->GetInt("gameState") : std::nullopt;
      if (!state) continue;
      const int previous = round_.GetGameState();
      round_.SetGameState(*state);
      engine::log("roomVar %s %d", name.c_str(), round_.GetGameState());
      // Maintenance, start and completion are posted only on a change: 102 followed by 104 and 104
      // again posts kRoundCompleted once. The countdown is posted every time, because its timer
      // value moves on.
      const bool changed = previous != *state;
      if (changed && *state == BingoGameData::kStateMaintenance) {
        post(kInMaintenance);
      } else if (changed && *state == BingoGameData::kStateRoundStarted) {
        post(kRoundStart);
      } else if (changed && *state == BingoGameData::kStateRoundCompleted) {
        // Done before the notification, so that observers find the places and texts ready.
        round_.CalculateRankFor(playerId_);
        post(kRoundCompleted);
      } else if (*state == BingoGameData::kStateCountdown) {
        postText(kNotifyRoundStart, std::to_string(value->GetInt("timer").value_or(0)));
      }
      continue;
    }
    if (startsWith(name, "update") || !value) continue;
    std::optional<std::string> id = value->GetUtfString("_id");
    if (!id) continue;
    engine::log("playerId %s", id->c_str());
    engine::Dictionary* players = round_.GetPlayers();
    // A known player's object is updated in place, so whoever holds it sees the new values.
    auto* player = dynamic_cast<PlayingUserInfo*>(players->objectForKey(*id));
    if (player) {
      player->updateUserData(value);
    } else {
      player = new PlayingUserInfo();
      player->updateUserData(value);
      players->setObject(player, *id);
      // The dictionary holds its own reference, which keeps the player valid for the post below.
      player->release();
    }
    round_.SetPlayerCount(static_cast<int>(players->count()));
    post(kLeaderBoardUpdate, player);
  }
}

// Stores the game state silently; only OnRoomVariableUpdate announces state changes.
// kRoomDataUpdate is posted even when no key was present.
void QNDGVBGameManager::OnRoomInfoUpdate(const mp::DataObjectPtr& info) {
  if (auto v = info->GetInt("totalCards")) round_.SetTotalCards(*v);
  if (auto v = info->GetInt("totalBingos")) round_.SetTotalBingos(*v);
  if (auto v = info->GetInt("gameState")) round_.SetGameState(*v);
  post(kRoomDataUpdate);
}

// The posted dictionary has all four keys, with 0 for one the server left out, so a 0 can also
// mean "not sent". round_ takes totalBingos only when it is present.
void QNDGVBGameManager::OnPlayerDataUpdate(const mp::DataObjectPtr& info) {
  if (!info) return;
  auto* data = new engine::Dictionary();
  for (const char* key : {"coins", "xp", "energy", "totalBingos"})
    data->setObject(quandor::QNDString::createWithInt(info->GetInt(key).value_or(0)), key);
  if (auto totalBingos = info->GetInt("totalBingos")) {
    round_.SetTotalBingos(*totalBingos);
    engine::log("*playerData->GetInt %d", *totalBingos);
  }
  post(kPlayerDataUpdate, data);
  data->release();
}

void QNDGVBGameManager::OnCardSelectResponse(const mp::DataObjectPtr& params) {
  // The entry is settled either way, so a later CLIENT_REQUEST_FAILED no longer leaves the room.
  entering_ = false;
  const std::string result = params->GetUtfString("result").value_or("");
  engine::log("CARDSELECTRESPONSE result %s", result.c_str());
  if (result != "OK") {
    const std::string details = params->GetUtfString("details").value_or("");
    engine::log("CARDSELECTRESPONSE fail %s", details.c_str());
    postText(kCardSelectionFail, details);
    post(kConnectionComplete);
    DoLeaveCurrentRoom();
    return;
  }
  // Clears the previous round's cards, called numbers and ranks before dealing, and makes
  // ClaimRoundPayout available again.
  round_.Reset();
  engine::Array* cards = round_.GetCards();
  if (mp::DataObjectPtr dealt = params->GetDataObject("playerCards")) {
    for (std::size_t i = 0; i < dealt->Size(); ++i) {
      // Cards are keyed "0", "1" and so on. One without exactly BingoCard::kCells numbers is left
      // out and the rest are still dealt.
      std::optional<std::vector<int32_t>> numbers = dealt->GetIntArray(std::to_string(i));
      if (!numbers || numbers->size() != BingoCard::kCells) {
        engine::log("CARDSELECTRESPONSE card %zu is not 25 numbers, left out", i);
        continue;
      }
      if (cards->count() >= kMaxCards) {
        engine::log("CARDSELECTRESPONSE more than %d cards, the rest left out", kMaxCards);
        break;
      }
      // The card gets its server key as index, which DoCallBingo sends back as card_type. A
      // left-out card "1" therefore doesn't renumber card "2".
      auto* card = new BingoCard(static_cast<int>(i), &round_);
      card->SetNumbers(std::vector<int>(numbers->begin(), numbers->end()));
      cards->addObject(card);
      card->release();
    }
  }
  post(kCardSelectionSuccess, cards);
  post(kConnectionComplete);
}

void QNDGVBGameManager::OnBingoNumberUpdate(const mp::DataObjectPtr& params) {
  if (auto v = params->GetInt("remainingBingoBalls")) round_.SetRemainingBalls(*v);
  if (auto v = params->GetInt("remainingBingo")) {
    const bool changed = *v != round_.GetRemainingBingos();
    round_.SetRemainingBingos(*v);
    // Posted only when the count differs, so repeated updates cause no needless refresh.
    if (changed) post(kRoomDataUpdate);
  }
  // Only logged; the numbers that count are those in bingoList.
  if (auto v = params->GetInt("currentNumber")) engine::log("currBingoNumber %d", *v);
  mp::DataObjectPtr list = params->GetDataObject("bingoList");
  if (!list) return;
  for (std::size_t i = 0; i < list->Size(); ++i) {
    std::optional<int32_t> number = list->GetInt(std::to_string(i));
    // The list may repeat earlier numbers. With 5 and 12 already called, a list of 5, 12 and 40
    // posts 40 alone.
    if (!number || round_.IsNumberCalled(*number)) continue;
    if (!round_.SetNumberCalled(*number)) {
      engine::log("bingoNumber %d is outside 1 to 75, ignored", *number);
      continue;
    }
    engine::log("bingoNumber %d", *number);
    postText(kBingoNumber, std::to_string(*number));
  }
}

void QNDGVBGameManager::OnRankUpdate(const mp::DataObjectPtr& params) {
  std::optional<std::vector<std::string>> ranks = params->GetUtfStringArray("ranks");
  if (!ranks) return;
  engine::Array* held = round_.GetRanks();
  bool mine = false;
  // The list is taken as a growing one whose start is already held: with 2 entries held and 3
  // received, only index 2 is added. A list that is no longer than the held one adds nothing.
  for (std::size_t i = held->count(); i < ranks->size(); ++i) {
    const std::string& id = (*ranks)[i];
    auto* entry = new quandor::QNDString(id);
    held->addObject(entry);
    entry->release();
    engine::log("rank[%zu] = %s", i, id.c_str());
    if (id == playerId_) mine = true;
  }
  // kUserRankUpdate means the player is among the entries added by this call; places held from
  // before don't count. The notification is posted even when nothing was added.
  post(mine ? kUserRankUpdate : kPlayerRankUpdate, held);
}

// Missing texts become empty. A message without an id is passed on, since there is nothing to
// compare with the player's own id.
void QNDGVBGameManager::OnChatMessage(const mp::DataObjectPtr& chat) {
  if (!chat) return;
  const std::string id = chat->GetUtfString("id").value_or("");
  const std::string name = chat->GetUtfString("name").value_or("");
  const std::string message = chat->GetUtfString("message").value_or("");
  engine::log(" id %s , name %s \n %s", id.c_str(), name.c_str(), message.c_str());
  // A server that echoes the player's own line back would show it twice: it
  // is already shown, in the player's colour, when sent.
  if (!id.empty() && id == playerId_) return;
  auto* data = new GVBChatData(id, name, message);
  post(kChatUpdate, data);
  data->release();
}

}  // namespace gvb
