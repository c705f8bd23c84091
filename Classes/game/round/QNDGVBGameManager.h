// The game's one multiplayer session: owns the multiplayer client, connects
// and logs the player in to the game server, selects and joins bingo rooms,
// sends every game command as an extension request and turns every reply and
// push into changes of the round state (BingoGameData) and notifications on
// the notification centre. It pings the server every 90 s after login and
// rebuilds its client after every loss.
//
// Threads: main thread only, no lock. The client queues its events on its own
// network thread; UpdateEvent (run every frame by the game's root layer once the
// session exists) delivers them on the main thread every 31 frames. Timer
// callbacks run on the main thread during notification delivery.
//
// Lifetime: GetInstance() makes the process-wide session on first use and
// never destroys it. Tests may make and delete sessions of their own; a
// deleted session removes its listeners and invalidates its timers.
//
// Server data is never trusted: a message with a missing key or a value of
// the wrong type is ignored (or the part of it that is sound is used), called
// numbers outside 1 to 75 are ignored, a dealt card must hold exactly 25 ints
// and at most four cards are kept.
#pragma once

#include <string>

#include "engine/Object.h"
#include "framework/QNDTimer.h"
#include "game/round/BingoGameData.h"
#include "multiplayer/Client.h"

namespace gvb {

class BingoCard;

// The currency cards are bought with.
enum BingoCurrency : int { BingoCurrencyCoin = 1, BingoCurrencyEnergy = 2 };

class QNDGVBGameManager : public engine::Object {
 public:
  static constexpr int kMaxCards = 4;
  static constexpr double kPingSeconds = 90;
  static constexpr double kConnectTimeoutSeconds = 20;

  // The process-wide session (round state made, then the client built) on
  // first use. Main thread.
  static QNDGVBGameManager* GetInstance();
  // The process-wide session if GetInstance() has made it, else null (the
  // game's root layer pumps it each frame once it exists). Any thread.
  static QNDGVBGameManager* Existing();

  // A session of its own (tests); the game uses GetInstance().
  QNDGVBGameManager();
  ~QNDGVBGameManager() override;

  // The ping timer and the connect time-out: each setter retains the new
  // timer and releases the old one (the same timer again changes nothing).
  virtual quandor::QNDTimer* getPingToServer() const { return pingTimer_; }
  virtual void setPingToServer(quandor::QNDTimer* timer);
  virtual quandor::QNDTimer* getNetworkReconnect() const { return connectTimeout_; }
  virtual void setNetworkReconnect(quandor::QNDTimer* timer);

  // ---- Set-up and state.
  // Stores the settings, clears the logout-sent and tunnelling flags. Once,
  // before any connection.
  void Initialize(const std::string& host, int port, const std::string& zone, const std::string& roomCommand,
                  const std::string& zoneCommand, const std::string& playerId, BingoCurrency currency);
  void SetUserId(const std::string& id) { playerId_ = id; }
  // Builds a new client (thread-safe mode, listeners) in place of the old
  // one and forgets the current room; the round state and timers stay.
  void init();
  // The first call switches the client, and clients made later, to HTTP tunnelling.
  void EnableBlueBox();
  bool GetConnectionStatus() const { return connected_; }
  // The client's IsConnected (true without a client).
  bool CheckSmartFoxConnection() const;
  int GetCardCount() const { return cardCount_; }
  BingoGameData* GetBingoGameData() { return &round_; }
  std::string GetUserId() const { return playerId_; }
  int GetGameState() const { return round_.GetGameState(); }
  // The client in use (replaced after every loss); the joined room or null.
  const mp::ClientPtr& GetClient() const { return client_; }
  const mp::RoomPtr& GetCurrentRoom() const { return currentRoom_; }
  bool GetPingOutstanding() const { return pingOutstanding_; }

  // The per-frame pump: the first call and then every 31st delivers the
  // client's queued events; a client found disconnected while the session
  // thinks it is connected posts "ZPNetworkEventsNetworkConnectionLost".
  void UpdateEvent();

  // ---- Connection.
  // Connects unless connected; a failing Connect is logged. Either way a
  // 20 s connect time-out (DoReconnect) replaces any earlier one, and
  // "ZPNetworkEventsConnectingToServer" is posted.
  void DoConnect();
  // The connect time-out: closes the connecting modal, rebuilds the client
  // and connects again.
  void DoReconnect();
  // Disconnects when connected (the CONNECTION_LOST event follows, and is
  // not reported as a loss). Any other close of an established connection
  // posts "ZPNetworkEventsNetworkConnectionLost" after the client is rebuilt.
  void DoDisconnect();
  void DoLogin(const std::string& id);
  void DoLogout();
  // The device lost its network: not connected, ping timer invalidated.
  void NotifyConnectionLost();
  // The device regained its network: a still connected client abandons the
  // room and pings again; otherwise the client is rebuilt.
  void NotifyConnectionGain();

  // ---- Rooms and game commands. Each is dropped with a log line while not
  // connected, unless told otherwise.
  // Not connected: reconnects instead, the count is not stored. Until the
  // purchase's reply, a refusal of the selection, the join or the purchase
  // ("CLIENT_REQUEST_FAILED" or ROOM_JOIN_ERROR) leaves any joined room and
  // posts "ZPNetworkEventsConnectionComplete", closing the connecting modal.
  void DoRoomSelect(int categoryId, int cardCount);
  void DoJoinRoom(const std::string& roomName);
  void DoCardSelect();
  // Sends the card's claim and returns its bingo flag; a true claim is
  // counted. A card whose true claim was already sent sends nothing again
  // and returns false.
  bool DoCallBingo(BingoCard* card);
  void DoLeaveCurrentGame();
  void DoLeaveCurrentRoom();
  void DoUpdatePlayer(int coins, int xp, int energy);
  void RefreshServerData();
  void DoAddCoins(int coins);
  void DoAddEnergy(int energy);
  void DoDeductCoins(int coins);
  // Ping timer tick. Not connected: connects. A ping still unanswered at
  // the next tick means a dead connection: the client is disconnected, so
  // the loss path and the reconnection follow.
  void DoPingToServer();
  void DoSendHeartBeat();
  // "CHAT" with the message, the name (a guest's id with "ZP" shown as
  // "Guest" in place of name) and the player id. The server relays it to the
  // room's other players as "CHAT_MESSAGE"; one that comes back under the
  // player's own id is not posted again.
  void DoSendChatMessage(const std::string& name, const std::string& message);

  // 0: the cell's number was not called; 2: the cell is already daubed; else 1.
  int CheckDoubCardNumber(BingoCard* card, int cell);
  // Daubs the cell and runs the card's bingo test on it.
  bool DoDoubCardNumber(BingoCard* card, int cell);

 private:
  void DoExtensionRequest(const mp::DataObjectPtr& params);
  void connectionLostPath();
  void startPing();  // a new repeating ping timer replaces the one held
  void post(const char* name, engine::Object* object = nullptr);
  void postText(const char* name, const std::string& text);

  void OnConnection(const mp::EventPtr& e);
  void OnConnectionLost(const mp::EventPtr& e);
  void OnSocketError(const mp::EventPtr& e);
  void OnLogin(const mp::EventPtr& e);
  void OnLoginError(const mp::EventPtr& e);
  void OnExtensionResponse(const mp::EventPtr& e);
  void OnJoinRoom(const mp::EventPtr& e);
  void OnJoinRoomError(const mp::EventPtr& e);
  void RoomEntryRefused();
  void OnRoomLeave(const mp::EventPtr& e);
  void OnChatMessageReceived(const mp::EventPtr& e);

  void OnRoomVariableUpdate(const mp::DataArrayPtr& variables);
  void OnRoomInfoUpdate(const mp::DataObjectPtr& info);
  void OnPlayerDataUpdate(const mp::DataObjectPtr& info);
  void OnCardSelectResponse(const mp::DataObjectPtr& params);
  void OnBingoNumberUpdate(const mp::DataObjectPtr& params);
  void OnRankUpdate(const mp::DataObjectPtr& params);
  void OnChatMessage(const mp::DataObjectPtr& params);

  int frameCounter_ = 30;
  bool connected_ = false;
  bool pingOutstanding_ = false;
  bool disconnectRequested_ = false;  // DoDisconnect closed the connection on purpose
  bool logoutSent_ = false;
  bool entering_ = false;  // from a room selection to its purchase's reply
  int cardCount_ = 0;
  int port_ = 0;
  bool blueBox_ = false;
  BingoCurrency currency_ = BingoCurrencyEnergy;
  std::string host_;
  std::string zone_;
  std::string roomCommand_;
  std::string zoneCommand_;
  std::string playerId_;
  BingoGameData round_;
  mp::ClientPtr client_;
  mp::RoomPtr currentRoom_;
  quandor::QNDTimer* pingTimer_ = nullptr;
  quandor::QNDTimer* connectTimeout_ = nullptr;
};

}  // namespace gvb
