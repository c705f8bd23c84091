// The lobby's room carousel: one tile per room of type "normal", 400 units
// apart, stepped by the arrows, a swipe or a tap on a side tile; a tap on the
// centred tile enters its room once the room's bundle is ready (a lobby room
// opens its vacation lobby). Loading it connects the game-server session;
// once the player is logged in it credits a new player's starting balance,
// reveals itself, pushes the news popup "GVBFinalUpdate" when the session
// state's UpdatePopupShown is not yet set (then sets it: once a run) and runs
// the daily-bonus check a second later, whose view stacks over the news
// popup. Offline at load, or when the connection fails before a login, it
// reveals itself without one.
//
// Tiles: tile i shows the i-th room of the room manager's list in server
// order and is enabled when that room has "enableUnlock", or the player's
// level reaches its "levelRequired" and it is not a lobby.
//
// Ownership: the screen owns its tiles and room list; the HUD (the session
// state's top HUD) is borrowed. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/Array.h"
#include "engine/Geometry.h"
#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDTimer;
}

namespace gvb {

class BingoMachines;
class Button;
class RoomButton;

// The lobby interstitial networks allowed now ("adcolonyInterstitial",
// "applovin", in that order), by the session state's placement tests and
// whether each was shown this run.
std::vector<std::string> LobbyInterstitialCandidates(bool adColonyShown, bool appLovinShown);
// The candidate that random picks (random modulo the count), or "" when there
// is none.
std::string ChooseLobbyInterstitial(const std::vector<std::string>& candidates, long random);

// Where a ready room leads: a full-screen change to card selection for the
// room the session state selected.
void EnterCardSelection(BingoMachines* room);

class RoomSelectionScreen : public InteractiveScreen {
 public:
  static constexpr float kTileSpacing = 400;
  static constexpr int kScrollFrames = 30;
  static constexpr const char* kMusic = "franks-place_fyEhBer_.mp3";
  static constexpr const char* kPlayEffect = "play.mp3";

  RoomSelectionScreen();
  ~RoomSelectionScreen() override;

  void LoadContent() override;
  void UnloadContent() override;
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  // Above 5 steps left, below -5 steps right.
  void UpdateSwipeSpeed(int dx, int dy) override;
  void UpdateSwipeEndSpeed(int dx, int dy) override {}
  void HandlePlayButton() {}
  void HandleScrollButton() {}
  void OnHomeButtonClicked() {}

  // Tile callbacks.
  void RoomTap();
  void OnLeftArrowTap();
  void OnRightArrowTap();
  void OnFBSyncBtnClicked();
  // The special-offer button: popup type 2 or 6 pushes the offer popup for
  // the current event; 3 or 4 opens the coin store and 5 the energy store in
  // offer mode.
  void OnSpecialOfferClicked();

  // Notification handlers.
  void ConnectionsEstablished(engine::Object* object);
  void EnterToRoom(engine::Object* room);
  void LoadDailyBonusScreen();
  // "LTEventManagerEvents::EventEnabled": shows the special offer when the
  // current event's offer is available, its icon resource exists and neither
  // a round, a waiting room nor loading is up (then opens it once per run
  // while OpenLtemPopupOnLaunch is set). "...EventDisabled": hides it.
  void EnableSpecialOffer(engine::Object* event);
  void DisableSpecialOffer(engine::Object* event);
  bool IsSpecialOfferShown() const { return specialOfferShown_; }
  Button* GetSpecialOfferButton() const { return specialOfferButton_; }
  // A connection that failed or dropped before the login: reveals the screen
  // (once), so what the connection loss shows is not hidden behind the fade.
  void ConnectionLost(engine::Object* object);

  // Tweens.
  void UpdateXPosition(engine::Object* value);
  void RoomScrollingCompleted();

  // Binds tile i to room i of the manager's list and locks or unlocks it.
  void SetMachineVoToRooms();
  // Shows the room's downloaded icon on tile i, when the icon exists.
  void SetImageFromAssets(BingoMachines* room, int index);
  // Puts every tile at its place around the centred one.
  void SetDefaultRoomPositions();

  int GetCentredIndex() const { return centredIndex_; }
  int GetTileCount() const { return tileCount_; }
  bool IsScrolling() const { return scrolling_; }
  RoomButton* GetTile(int index) const;
  engine::Array* GetRoomList() const { return roomList_; }
  const engine::Point& GetCarouselCentre() const { return centre_; }
  bool IsSocialSyncEnabled() const { return socialSync_; }
  bool IsDailyBonusCheckEnabled() const { return dailyBonusCheck_; }

 private:
  void scrollBy(float distance);
  void runLobbyInterstitial();
  // Invalidates and drops the pending daily-bonus timer, if any.
  void stopDailyBonusTimer();
  void loadCustomBackground();
  void drawTile(RoomButton* tile, float z);
  // Lays out the current event's icon resource and shows the special offer;
  // false when there is no available event with an icon resource.
  bool showSpecialOffer();
  static bool customBackgroundInUse();

  engine::Array* tiles_;
  int tileCount_ = 0;
  int centredIndex_ = 0;
  std::vector<engine::Point> basePositions_;
  engine::Point centre_{240, 160};
  double tilt_ = 0;
  bool scrolling_ = false;
  bool socialSync_ = false;
  bool dailyBonusCheck_ = false;
  bool specialOfferShown_ = false;
  Button* specialOfferButton_ = nullptr;  // retained
  // The daily-bonus check a second after the latest login; retained, and
  // invalidated before the screen goes (the timer does not keep its target).
  quandor::QNDTimer* dailyBonusTimer_ = nullptr;
  quandor::QNDBasicObject* character_ = nullptr;
  engine::Array* roomList_;
  std::string animationName_ = "Preloader";
  int heightOffset_ = 0;
};

}  // namespace gvb
