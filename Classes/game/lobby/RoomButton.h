// A carousel tile: a button bound to one room, with the room's download
// progress bar under it and a busy message shown when the player taps a room
// that needs its bundle while another bundle is on its way.
//
// The busy message fades in over 30 frames, holds 180 frames and fades out
// over 30 (it starts fading out early once no bundle is on its way any more);
// meanwhile the tile's alpha is 1 - level / 30 and the message's level / 30.
//
// Ownership: the tile retains its room, owns its bars and message; the click
// target is not retained. Main thread only.
#pragma once

#include <string>

#include "game/widgets/Button.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

class BingoMachines;
class MeterObject;

class RoomButton : public Button {
 public:
  static constexpr const char* kBusyText =
      "Ooh!! Patience.. There is another download in progress. Please try again later";
  static constexpr int kFadeFrames = 30;
  static constexpr int kHoldFrames = 180;

  // Loads the "MagicLoadingBar_00" sheet and texture and builds the hidden
  // bars and the busy message. target's function is the click callback.
  RoomButton(engine::Object* target, engine::VoidHandler function, int index);
  ~RoomButton() override;

  virtual BingoMachines* getGVBingoRoom() const { return room_; }
  virtual void setGVBingoRoom(BingoMachines* room);  // retaining

  // Runs the click callback, then starts the busy message when the room
  // manager is busy and this tile's room still needs its bundle.
  void ProcessButton() override;
  // The tile, its bars (progress shown while the display is on) and the busy
  // message.
  void Draw() override;

  // The bars 50 units below the tile's centre, the message on the centre.
  void InitializePosition();
  // One step of the bound room's bundle (BingoMachines::UpdateProgress).
  void LoadRoom();
  int getRoomID() const { return index_; }
  // The tile whose click callback is running, else null (the callback itself
  // takes no argument).
  static RoomButton* TileBeingTapped();
  // One frame of the busy message's fade.
  void DownloadInProgressDisplay();

  void SetProgressShown(bool shown) { progressShown_ = shown; }
  bool IsProgressShown() const { return progressShown_; }
  void SetIconShown(bool shown) { iconShown_ = shown; }
  bool IsIconShown() const { return iconShown_; }
  bool IsBusyMessageShown() const { return busyShown_; }
  float GetFadeLevel() const { return fadeLevel_; }
  MeterObject* GetMeter() const { return meter_; }
  quandor::QNDBMFontLabel* GetBusyLabel() const { return busyLabel_; }
  const std::string& GetAnimationName() const { return animationName_; }

 private:
  void setBarsVisible(bool visible);

  bool busyShown_ = false;
  bool busyFadingOut_ = false;
  int holdCounter_ = 0;
  float fadeLevel_ = 0;
  int index_;
  std::string animationName_ = "Preloader";
  bool progressShown_ = false;
  bool iconShown_ = false;
  MeterObject* meter_ = nullptr;
  quandor::QNDBasicObject* barBack_ = nullptr;
  quandor::QNDBasicObject* barGlass_ = nullptr;
  quandor::QNDBMFontLabel* busyLabel_ = nullptr;
  BingoMachines* room_ = nullptr;
};

}  // namespace gvb
