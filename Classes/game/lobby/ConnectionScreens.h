// The two modal popups shown while the game server is out of reach.
//
// ConnectingToSerever covers a connection attempt: it closes when the session
// reports "ZPNetworkEventsConnectionComplete" (then asks the game server for
// the player's balances with a zero player update), or by itself on its
// 2400th draw, connected or not.
//
// ConnectionLostScreen says the connection is lost. Try again closes it when
// the device is online, else disables the button for 200 updates; Close is
// never enabled. It also closes when the device network comes back
// ("ZPNetworkEventsNetworkConnectionGain": offsets saved, zero player
// update). Either way it closes because the connection should be back, and
// asks the session to connect (nothing when it still is). Its destruction
// re-runs a loading step that waited for the network.
//
// One of each at a time: Showing() is the live popup that has not asked to
// leave yet, which the session state checks before it pushes another.
//
// Main thread only. The screen manager owns a pushed popup.
#pragma once

#include <string>

#include "game/widgets/InteractiveScreen.h"

namespace gvb {

class Button;

// Notifications of the game-server session that these popups answer.
constexpr const char* kConnectingToServer = "ZPNetworkEventsConnectingToServer";
constexpr const char* kConnectionComplete = "ZPNetworkEventsConnectionComplete";

class ConnectingToSerever : public InteractiveScreen {
 public:
  static constexpr int kTimeoutFrames = 2400;

  ConnectingToSerever();
  ~ConnectingToSerever() override;

  // The live popup that has not asked to leave, or null.
  static ConnectingToSerever* Showing();

  void LoadContent() override;
  void Update(long long) override {}
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;

  // The connection completed: zero player update, then the popup exits.
  void ExitConnectingToServer(engine::Object* object);

  int GetFrameCounter() const { return counter_; }
  quandor::QNDBasicObject* GetLoadingAnimation() const { return animation_; }

 private:
  quandor::QNDBasicObject* animation_ = nullptr;  // a display child
  int counter_ = 0;
};

class ConnectionLostScreen : public InteractiveScreen {
 public:
  static constexpr int kRetryDelay = 200;

  ConnectionLostScreen();
  ~ConnectionLostScreen() override;

  // The live popup that has not asked to leave, or null.
  static ConnectionLostScreen* Showing();

  void LoadContent() override;
  void Update(long long) override;
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;

  void OnTryAgainClick();
  void OnCloseClick() {}
  // The device is online again: offsets saved, zero player update, exit.
  void SetNetworkStatus(engine::Object* object);

  Button* GetTryAgainButton() const { return tryAgainButton_; }
  Button* GetCloseButton() const { return closeButton_; }
  bool IsWaiting() const { return waiting_; }

 private:
  Button* makeButton(const std::string& frameName, engine::VoidHandler handler, int x, int y);
  // The connection should be back: the popup leaves and the session connects.
  void leaveAndReconnect();

  Button* tryAgainButton_ = nullptr;  // retained
  Button* closeButton_ = nullptr;     // retained
  bool waiting_ = false;
  int countdown_ = kRetryDelay;
  bool online_ = false;
};

}  // namespace gvb
