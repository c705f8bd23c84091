// A lobby room's own screen: the rooms whose "type" is the lobby's name as a
// row of destination tiles that scrolls sideways and springs back at its
// ends. The first visit of a run stamps the tiles in one by one; every visit
// then fades in each tile's ticket (unlocked) or lock and level, after which
// the unlocked tiles and their tickets can be tapped: a ready room flies into
// its card selection (FlightTransitionScreen), one that needs its bundle
// starts fetching it. The back key and the home button go back to the room
// carousel.
//
// Layout: the lobby bundle's "Assets/BingoMachines/<prefix>LobbyScreen" in the
// documents folder. Ownership: the screen owns its tiles and room list; the
// HUD is borrowed. Main thread only.
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Geometry.h"
#include "game/lobby/VacationRoom.h"
#include "game/widgets/InteractiveScreen.h"

namespace gvb {

class VacationLobby : public InteractiveScreen, public VacationRoomInterface {
 public:
  VacationLobby();
  ~VacationLobby() override;

  virtual bool getIsInitialAnimation() const { return initialAnimation_; }
  virtual void setIsInitialAnimation(bool on) { initialAnimation_ = on; }
  virtual bool getIsStampAnimation() const { return stampAnimation_; }
  virtual void setIsStampAnimation(bool on) { stampAnimation_ = on; }
  // The current tile's lock or ticket faded in: the next one follows.
  void LockUnlockTweenCompleted() override;

  void LoadContent() override;
  void Update(long long milliseconds) override;
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;
  void UpdateSwipeSpeed(int dx, int dy) override;
  void UpdateSwipeEndSpeed(int dx, int dy) override;
  // Moves the tiles to where they are drawn; false while dragging.
  bool CanEnableTouchAtPoint(int x, int y) override;
  void HandleBackButton() override;
  void onHomeClicked();
  void BackNavigationButtonAction();

  void UpdateStampTween(engine::Object* value);
  void EndStampTween();
  void SetImageFromAssets(BingoMachines* room, int index);
  void ArrangeLockandTicket();

  int GetRoomCount() const { return roomCount_; }
  int GetStampedCount() const { return stampedCount_; }
  int GetScrollOffset() const { return offset_; }
  int GetMinimumOffset() const { return minOffset_; }
  int GetVelocity() const { return velocity_; }
  VacationRoom* GetTile(int index) const;

 private:
  void ShowObjectsUsingAnimation();
  void startLockSequence();
  void showAllTiles();
  void backToCarousel();

  int velocity_ = 0;
  int offset_ = 0;
  int appliedOffset_ = 0;
  int minOffset_ = 0;
  int roomCount_ = 0;
  int stampedCount_ = 0;
  int lockIndex_ = 0;
  bool lockSequence_ = false;
  bool dragging_ = false;
  bool bounceRight_ = false;
  bool bounceLeft_ = false;
  bool initialAnimation_ = false;
  bool stampAnimation_ = false;
  bool stampTweenRunning_ = false;
  bool lockTweenRunning_ = false;
  bool firstVisit_ = false;
  engine::Rect textBox_;
  engine::Point ticketPoint_, unlockPoint_, lockPoint_, anchor_;
  float hdFactor_ = 1;
  engine::Array* tiles_;
  engine::Array* rooms_;
  std::string ticketFrame_, lockFrame_, unlockFrame_;
  std::string animationName_ = "Preloader";
  std::string prefix_;
};

}  // namespace gvb
