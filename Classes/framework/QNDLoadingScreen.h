// The full-screen change: fades the display to black over the stacked screens,
// empties the stack, preloads the textures the next screen names (one per
// frame), pushes the next screen and fades back in once that screen calls
// RevealScreen.
//
// A change without textures runs: 25 drawn frames of darkening while the old
// screens are drawn but not updated; the next update empties the stack; the
// update after that pushes the next screen (its LoadContent runs); black
// until it reveals itself; 25 frames of fading in; then its ScreenRevealed.
// While a change runs the screen manager updates only this screen, draws it
// over the stack and gives it the touches and keys, which it ignores.
//
// A singleton, never on the stack. Main thread only.
#pragma once

#include "engine/Array.h"
#include "engine/Geometry.h"
#include "framework/QNDGameScreen.h"

namespace quandor {

// Custom fade drawing and a wait before the push; nothing in this game
// supplies one.
class QNDLoadingScreenDelegate : public engine::Object {
 public:
  virtual int getWaitTime() const { return waitTime_; }
  // Draws the fade to black / the fade in at alpha.
  virtual void DrawFadeOut(float alpha) = 0;
  virtual void DrawFadeIn(float alpha) = 0;

 protected:
  int waitTime_ = 0;
};

class QNDLoadingScreen : public QNDGameScreen {
 public:
  // The phases of a change.
  enum Phase { kFadingOut = 0, kFadingIn = 1, kHoldingBlack = 2 };

  // The singleton; the first call makes it (its fade quad covers the window
  // size known then) and runs its LoadContent.
  static QNDLoadingScreen* GetInstance();

  // Starts a change to screen, taking over the caller's reference: its
  // GetTextureNames are added to the textures to preload. While another
  // change still waits to push its screen, the new one is refused: logged,
  // released, and the running change goes on.
  void LoadScreen(QNDGameScreen* screen);
  // Resets the texture index and the frame counter, takes the wait frames
  // from the delegate and sets the alpha step to 1 / 25.
  void LoadContent() override;
  // Empties the list of textures to preload.
  void UnloadContent() override;
  // One step of the change (see above).
  void Update(long long milliseconds) override;
  // The fade over the stack.
  void Draw() override;

  // screen is ready to be shown. The fade in starts only when a change runs,
  // its next screen is on the stack and screen is that screen; any other call
  // changes nothing.
  void RevealScreen(QNDGameScreen* screen);

  bool IsLoadingSomething() const { return busy_; }
  static float GetTransitionTime() { return 25.0f; }
  int GetWaitTime() const;

  void AddTextureForNextScreen(const std::string& name);
  void AddTexturesForNextScreen(engine::Array* names);
  void RemoveTextureArray();

  void SetDelegate(QNDLoadingScreenDelegate* delegate) { delegate_ = delegate; }

  // State, for the frame loop and tests.
  int GetPhase() const { return phase_; }
  bool IsRevealing() const { return revealing_; }
  bool IsInPreloadStep() const { return preloadStep_; }
  float GetFadeAlpha() const { return fadeAlpha_; }
  // The screen being changed to (held by the change), or null.
  QNDGameScreen* GetNextScreen() const { return nextScreen_; }
  // The window quad the fade covers, refreshed from the engine-wide window size.
  void ResetFadeQuad();

  static engine::Point PointMake(float x, float y) { return engine::Point(x, y); }

 private:
  QNDLoadingScreen();
  ~QNDLoadingScreen() override;
  void drawFade();

  bool busy_ = false;
  bool revealing_ = false;
  int phase_ = kHoldingBlack;
  bool preloadStep_ = false;
  bool pushed_ = false;
  int frameCounter_ = 0;
  int waitFrames_ = 0;
  int nextTextureIndex_ = 0;
  float fadeAlpha_ = 0;
  float alphaStep_ = 1.0f / 25.0f;
  engine::Array* textureNames_;
  QNDGameScreen* nextScreen_ = nullptr;  // held
  engine::Point fadeQuad_[4];
  QNDLoadingScreenDelegate* delegate_ = nullptr;
};

}  // namespace quandor
