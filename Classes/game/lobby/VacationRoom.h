// A destination tile of a vacation lobby: a button bound to one room, with a
// ticket (tappable when the room is unlocked), lock and unlock-level art, a
// level label, the download bars and the busy message of the carousel tiles.
//
// Ownership: the tile retains its room and owns its decorations; the lobby
// (its interface) is borrowed. Main thread only.
#pragma once

#include <string>

#include "engine/Geometry.h"
#include "game/widgets/Button.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

class BingoMachines;
class InteractiveScreen;
class MeterObject;

class VacationRoomInterface {
 public:
  virtual ~VacationRoomInterface() = default;
  // The tile's lock or ticket has faded in.
  virtual void LockUnlockTweenCompleted() = 0;
};

class VacationRoom : public Button {
 public:
  VacationRoom(VacationRoomInterface* lobby, int index);
  ~VacationRoom() override;

  virtual BingoMachines* getWorldTourRoom() const { return room_; }
  virtual void setWorldTourRoom(BingoMachines* room);  // retaining

  // The tile's (and the ticket's) click: see the lobby's header.
  void VacationTap();
  // Unlocked by "enableUnlock" or the player's level; makes the ticket, lock,
  // unlock art and the empty level label once, all hidden.
  void SetRoomLockandTicket(const std::string& ticketFrame, const std::string& lockFrame,
                            const std::string& unlockFrame);
  // Puts the decorations under the tile at x; the label shows "levelRequired".
  void PositionRooms(float x, const engine::Point& ticket, const engine::Point& lock,
                     const engine::Point& unlock, const engine::Rect& textBox);
  // Fades in the ticket (unlocked) or the lock, unlock art and label over 15
  // frames, then tells the lobby.
  void DoLockUnlockTween();
  void UpdateLockTween(engine::Object* value);
  void EndLockTween();
  // Once: an unlocked tile's ticket and the tile itself join screen's touch
  // list.
  void EnableStampsAndTicketsButton(InteractiveScreen* screen);
  void ShowLockandTicketWithoutAnimation();
  void DownloadInProgressDisplay();
  void Draw() override;
  // Moves the tile and its decorations by dx.
  void Translate(float dx);

  bool IsUnlocked() const { return unlocked_; }
  bool IsTappable() const { return tappable_; }
  bool IsIconShown() const { return iconShown_; }
  void SetIconShown(bool shown) { iconShown_ = shown; }
  bool IsBusyMessageShown() const { return busyShown_; }
  Button* GetTicket() const { return ticket_; }
  quandor::QNDBasicObject* GetLock() const { return lock_; }
  quandor::QNDBMFontLabel* GetLevelLabel() const { return levelLabel_; }
  int GetIndex() const { return index_; }
  void PlaceBars();

 private:
  void setDecorationAlpha(float alpha);

  bool tappable_ = false;
  bool busyShown_ = false;
  bool busyFadingOut_ = false;
  int holdCounter_ = 0;
  float fadeLevel_ = 0;
  float ticketY_ = 0, lockY_ = 0, unlockY_ = 0, textY_ = 0, x_ = 0;
  VacationRoomInterface* lobby_;
  MeterObject* meter_ = nullptr;
  quandor::QNDBasicObject* barBack_ = nullptr;
  quandor::QNDBasicObject* barGlass_ = nullptr;
  quandor::QNDBMFontLabel* busyLabel_ = nullptr;
  Button* ticket_ = nullptr;
  quandor::QNDBasicObject* lock_ = nullptr;
  quandor::QNDBasicObject* unlockArt_ = nullptr;
  quandor::QNDBMFontLabel* levelLabel_ = nullptr;
  bool iconShown_ = false;
  bool unlocked_ = false;
  int index_;
  BingoMachines* room_ = nullptr;
};

}  // namespace gvb
