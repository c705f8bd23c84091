/*
 * Draws one room's tile with its download bar and runs the busy message as a small state machine,
 * stepped once per drawn frame. ProcessButton starts the message by setting busyShown_;
 * DownloadInProgressDisplay then raises fadeLevel_, holds it, lowers it and resets the state. The
 * bars and the message keep positions of their own, so a move of the tile must be followed by
 * InitializePosition.
 */
#include "game/lobby/RoomButton.h"

#include <algorithm>

#include "framework/QNDBMFontLabel.h"
#include "framework/QNDSpriteFrameCache.h"
#include "framework/QNDTextureCache.h"
#include "game/rooms/BingoMachineManager.h"
#include "game/rooms/BingoMachines.h"
#include "game/widgets/MeterObject.h"

namespace gvb {

namespace {

constexpr const char* kBarSheet = "MagicLoadingBar_00";
RoomButton* tapped = nullptr;

template <class T>
T* barObject(T* object, const std::string& frame) {
  object->LoadFrameWithName(frame);
  object->SetTexture(quandor::QNDTextureCache::GetTextureWithName(object->GetTextureName()));
  object->SetVisible(false);
  return object;
}

}  // namespace

RoomButton::RoomButton(engine::Object* target, engine::VoidHandler function, int index)
    : Button(target, function, false), index_(index) {
  // The frames and the texture must be loaded before barObject looks them up by name. The
  // destructor gives the texture count back.
  quandor::QNDSpriteFrameCache::GetInstance()->LoadSpriteFramesFromFile(kBarSheet, false);
  quandor::QNDTextureCache::LoadTexture(kBarSheet, false, "png");
  meter_ = barObject(new MeterObject(), std::string(kBarSheet) + "/loadingbar");
  barBack_ = barObject(new quandor::QNDBasicObject(), std::string(kBarSheet) + "/loadingbarback");
  barGlass_ = barObject(new quandor::QNDBasicObject(), std::string(kBarSheet) + "/loadingbarglass");
  busyLabel_ = new quandor::QNDBMFontLabel("tahomaBDoutlined_56", kBusyText, 150,
                                           quandor::QNDBMFontLabel::kAlignCenter);
  busyLabel_->SetScaleFromCenter(0.5f);
  busyLabel_->SetColorRGB(255, 255, 255);
  busyLabel_->SetVisible(false);
}

RoomButton::~RoomButton() {
  quandor::QNDTextureCache::UnloadTexture(kBarSheet);
  engine::safeRelease(meter_);
  engine::safeRelease(barBack_);
  engine::safeRelease(barGlass_);
  engine::safeRelease(busyLabel_);
  engine::safeRelease(room_);
}

void RoomButton::setGVBingoRoom(BingoMachines* room) {
  if (room == room_) return;
  if (room) room->retain();
  engine::safeRelease(room_);
  room_ = room;
}

void RoomButton::InitializePosition() {
  const float x = GetCenterX(), y = GetCenterY() - 50;
  meter_->SetCenter(x, y);
  barBack_->SetCenter(x, y);
  barGlass_->SetCenter(x, y);
  busyLabel_->SetOrigin(engine::Point(GetCenterX(), GetCenterY()));
}

void RoomButton::LoadRoom() {
  if (room_) room_->UpdateProgress();
}

RoomButton* RoomButton::TileBeingTapped() { return tapped; }

void RoomButton::ProcessButton() {
  retain();  // the callback may take the tile off its screen
  tapped = this;
  Button::ProcessButton();
  tapped = nullptr;
  // Checked after the callback, since that may have changed the room's status. A message already
  // on show is not started again.
  if (room_ && BingoMachineManager::GetInstance()->getBusy() &&
      room_->getMachineStatus() == BingoMachines::kNeedsBundle && !busyShown_) {
    busyShown_ = true;
    busyFadingOut_ = false;
    holdCounter_ = 0;
    fadeLevel_ = 0;
    busyLabel_->SetVisible(true);
  }
  release();
}

void RoomButton::setBarsVisible(bool visible) {
  meter_->SetVisible(visible);
  barBack_->SetVisible(visible);
  barGlass_->SetVisible(visible);
}

void RoomButton::Draw() {
  Button::Draw();
  if (room_) {
    const int state = room_->getMachineStatus();
    // Either state ends the progress display, which stays off until the screen calls
    // SetProgressShown again.
    if (state == BingoMachines::kVerified || state == BingoMachines::kFailed) {
      setBarsVisible(false);
      progressShown_ = false;
    }
    if (progressShown_) {
      // The progression is a percentage: 40 sets the meter to 0.4.
      meter_->SetMeterTo(room_->GetProgression() / 100.0f, 1);
      setBarsVisible(true);
    }
  }
  barBack_->Draw();
  meter_->Draw();
  barGlass_->Draw();
  DownloadInProgressDisplay();
}

void RoomButton::DownloadInProgressDisplay() {
  if (!busyShown_) return;
  // Checked on every frame, so a download that ends while the level is 10 lets the message fade
  // out in 10 frames.
  if (!BingoMachineManager::GetInstance()->getBusy()) busyFadingOut_ = true;
  if (busyFadingOut_) {
    fadeLevel_ = std::max(0.0f, fadeLevel_ - 1);
  } else if (fadeLevel_ < kFadeFrames) {
    fadeLevel_ += 1;
  } else if (++holdCounter_ >= kHoldFrames) {
    busyFadingOut_ = true;
  }
  if (busyFadingOut_ && fadeLevel_ <= 0) {
    busyShown_ = false;
    busyFadingOut_ = false;
    holdCounter_ = 0;
    busyLabel_->SetVisible(false);
    SetAlpha(1);
    return;
  }
  // At level 15 the tile's alpha is 0.5 and the message's 127 of 255. Draw has already painted the
  // tile by now, so its new alpha shows from the next frame.
  SetAlpha(1 - fadeLevel_ / kFadeFrames);
  busyLabel_->SetAlpha(static_cast<int>(fadeLevel_ / kFadeFrames * 255));
  busyLabel_->Draw();
}

}  // namespace gvb
