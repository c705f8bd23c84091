// The stack of screens (at most kMaxScreens, bottom first). Every frame it
// updates and draws the stacked screens, and it routes touches, pinches and
// the back and home keys to the top screen, or to the loading screen while a
// full-screen change runs.
//
// Ownership: the stack holds one reference to each stacked screen, the one its
// creator handed to AddScreen.
//
// Threads: main thread only. The back and home keys may be reported on any
// thread: HandleBackButton always, and HandleHomeButton when called off the
// main thread, only post a notification, which the manager handles at the
// next delivery on the main thread. A checked build aborts on any other call
// from another thread (engine/ThreadCheck.h).
#pragma once

#include <cstddef>

#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/Scene.h"

namespace quandor {

class QNDGameScreen;

class QNDScreenManager : public engine::Object {
 public:
  static constexpr std::size_t kMaxScreens = 10;

  // Observes the back-key and home-key notifications; the stack is empty.
  QNDScreenManager();
  ~QNDScreenManager() override;

  // Pushes screen, taking over the caller's reference: the old top stops
  // being active, the screen's exit flag is cleared, its LoadContent runs and
  // it becomes the active top. A full stack refuses it: logged, and the
  // screen is released. Null is ignored.
  void AddScreen(QNDGameScreen* screen);
  // UnloadContent and release of every screen, bottom to top; empty stack.
  void RemoveAllScreens();

  // Once per frame:
  //  1. with the engine-wide clear flag set and a top that asked to exit,
  //     every screen is removed, the flag cleared and the engine-wide next
  //     screen pushed;
  //  2. the lowest screen that asked to exit is unloaded and removed (one per
  //     frame), the screens above move down, the new top becomes active and
  //     the engine-wide next screen is pushed; no screen is updated then;
  //  3. otherwise the loading screen alone while a change runs, else every
  //     stacked screen bottom to top (a screen pushed meanwhile included).
  void Update(long long milliseconds);
  // Every stacked screen bottom to top, then the loading screen's fade while
  // a change runs.
  void Draw();

  // Touches in window pixels, y from the bottom, converted to design points:
  // integer((p − letterbox offset) / resolution scale), halved before the
  // truncation on HD displays. The loading screen takes them while a change
  // runs; otherwise nothing happens with an empty stack.
  void HandleTouchAtX(int x, int y);
  void HandleTouchMoveAtX(int x, int y);
  void HandleTouchEndAtX(int x, int y);
  // Window-pixel values, unchanged, to the top screen (also during a change).
  void HandlePinchZoom(float zoom, engine::Point centre, int touches);
  // The design point of a window pixel, as the touch hooks convert it.
  static engine::Point ConvertToDesignPoint(int x, int y);

  // Any thread: queues the back key as a notification.
  void HandleBackButton();
  // The back-key notification's observer: the loading screen's
  // HandleBackButton while a change runs, else the top screen's.
  void HandleBackButtonNotification(engine::Object* object);
  // The home key: on the main thread routed at once like the back key; from
  // another thread queued as a notification.
  void HandleHomeButton();
  void HandleHomeButtonNotification(engine::Object* object);
  void HandleAcceleroMeter(float x, float y, float z);
  // Touch objects for the screens' own entry points (loading screen while a
  // change runs, else the top).
  void TouchBegan(engine::Touch* touch);
  void TouchMoved(engine::Touch* touch);
  void TouchEnded(engine::Touch* touch);

  // A filled opaque black rectangle in window pixels.
  static void DrawFilledPoly(float x, float y, float w, float h);
  // Covers the four letterbox margins.
  void DrawBlackFrame();

  std::size_t GetScreenCount() const { return count_; }
  // The screen at index (0 is the bottom), or null.
  QNDGameScreen* GetScreenAtIndex(std::size_t index) const;
  // The top screen, or null.
  QNDGameScreen* GetTopScreen() const;

 private:
  // Who gets input now: the loading screen during a change, else the top.
  QNDGameScreen* inputTarget() const;
  void routeTouch(void (QNDGameScreen::*hook)(int, int), int x, int y);

  QNDGameScreen* stack_[kMaxScreens] = {};
  std::size_t count_ = 0;
};

}  // namespace quandor
