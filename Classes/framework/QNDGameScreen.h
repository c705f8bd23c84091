// The base of every screen and popup: lifecycle and touch hooks called by the
// screen manager, layout loading from "<path>_layout_<device>.json" with its
// sprite sheets, a camera with optional pinch zoom and drag scrolling, and
// thin sound operations.
//
// Lifecycle, as the screen manager drives it: LoadContent once when pushed;
// Update(ms) and Draw every frame while stacked; the touch hooks,
// HandleBackButton and HandleHomeButton while on top; ScreenRevealed when the
// loading screen has faded in after this screen called RevealScreen;
// UnloadContent when it leaves the stack, then the stack's release.
//
// Layout files. The top level is an object: "screenName" (the base name of the
// sheets and frame names) and "objects", an array of objects with "name",
// "type", "x", "y" (centre, design points), "w" and "h". Sheet i of a layout
// is "<folder of path>/<screenName>_<ii>"; its frames are named
// "<screenName>_<ii>/<name>". Type "bo" makes a plain display object here;
// any other type goes to CreateCustomObject.
//
// Bad layouts never stop a screen: a file that is missing, not JSON, not an
// object with "screenName" and "objects", or that lists more objects than a
// screen holds (kMaxLayoutObjects) is refused with an "ERROR: Layout ..." log
// line and lays out nothing; an object that cannot be made is skipped with
// "ERROR: Layout Object <name> could not be found."; a sheet image that does
// not load is logged and its objects stay hidden.
//
// Coordinates are design points, y up. Main thread only.
#pragma once

#include <cstddef>
#include <string>

#include "engine/Array.h"
#include "engine/Geometry.h"
#include "engine/Scene.h"
#include "framework/DisplayContainer.h"

namespace quandor {

class QNDBasicObject;
class QNDTexture2D;

class QNDGameScreen : public DisplayContainer {
 public:
  static constexpr std::size_t kMaxLayoutObjects = 100;
  static constexpr std::size_t kMaxPreloadedTextures = 100;

  QNDGameScreen();
  // Gives back one texture-cache count per sheet the layouts loaded, then
  // frees the sheets nobody holds any more.
  ~QNDGameScreen() override;

  // ---- Hooks, in this order.
  // Turns zoom off.
  virtual void LoadContent();
  virtual void UnloadContent() {}
  // The loading screen has finished fading in to this screen.
  virtual void ScreenRevealed() {}
  virtual void Update(long long milliseconds) {}
  // Draws the display children.
  virtual void Draw();
  // Touches in design points.
  virtual void HandleTouchAtX(int x, int y) {}
  // Calls HandleScreenScrolling(x, y).
  virtual void HandleTouchMoveAtX(int x, int y);
  // Resets the drag-scroll point and move count.
  virtual void HandleTouchEndAtX(int x, int y);
  virtual void HandleObjectDrop(engine::Object* object, int x, int y) {}
  // With zoom enabled: sets the engine-wide zoom to zoom (not clamped) and
  // moves the camera toward zoom · centre, then clamps it.
  virtual void HandlePinchZoom(float zoom, engine::Point centre, int touches);
  // With scrolling enabled: the third and later moves after a touch end move
  // the camera against the finger; the first two only record the point.
  virtual void HandleScreenScrolling(float x, float y);
  // Names of textures for the loading screen to preload (borrowed), or null.
  virtual engine::Array* GetTextureNames() { return nullptr; }
  virtual void HandleBackButton() {}
  // Pauses all sound effects and the background music.
  virtual void HandleHomeButton();
  // Makes the layout object of that frame name, type, centre and size; the
  // result is the screen's to keep (as a display child or otherwise); the
  // layout table holds a reference of its own. Null: the object is skipped.
  virtual QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                             int y, int width, int height) {
    return nullptr;
  }

  // ---- Lifecycle helpers.
  // Logs "[QNDGameScreen] Screen Revealed ....", tells the loading screen that
  // this screen is ready (it fades in only when this is the screen it changes
  // to) and marks the screen revealed.
  void RevealScreen();
  // Asks to leave the stack: the screen manager unloads and removes the
  // screen on its next update.
  void ExitScreen() { exitRequested_ = true; }
  bool IsExitRequested() const { return exitRequested_; }
  void SetExitRequested(bool exit) { exitRequested_ = exit; }
  // True while the screen is the top of the stack (set by the screen manager).
  bool IsActive() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  bool IsRevealed() const { return revealed_; }

  void EnableZoom();
  void DisableZoom() { zoomEnabled_ = false; }
  void EnableScreenScroll() { scrollEnabled_ = true; }
  void DisableScreenScroll() { scrollEnabled_ = false; }
  bool IsZoomEnabled() const { return zoomEnabled_; }
  bool IsScrollEnabled() const { return scrollEnabled_; }

  // ---- Layouts.
  // Lays out "<path>_layout_<device>.json" with sheetCount sheets, as above.
  // The layout table is emptied first; the sheets loaded are kept (and given
  // back in the destructor) across calls.
  void LayoutScreen(const std::string& path, int sheetCount);
  // The first layout object whose object name equals name, or null (logged
  // "ERROR: Could not find Layout Object by name <name>").
  QNDBasicObject* GetLayoutObjectByName(const std::string& name) const;
  std::size_t GetLayoutObjectCount() const;
  QNDBasicObject* GetLayoutObjectAtIndex(std::size_t index) const;
  // The sheet names the layouts loaded, in loading order (borrowed).
  engine::Array* GetLayoutTextures() const { return layoutTextures_; }
  // The device part of layout file names: "iPad" (tablet flag), "iPhone5"
  // (tall-phone flag) or "iPhone4".
  static std::string GetDeviceName();
  // "<path>_layout_<device>.json".
  static std::string GetLayoutFileName(const std::string& path);

  // A display object showing the sheet frame (or, when animated, playing the
  // sheet animation at speed 0.5 endlessly) of that name with the cached
  // texture, centred at (x, y), named after the name's last path component
  // and added as a display child (the screen owns it; the result is borrowed).
  QNDBasicObject* CreateBasicObject(const std::string& name, float x, float y, bool animated);

  // ---- Preloaded textures: slots the loading screen fills by index.
  // False (nothing stored) when index is not below kMaxPreloadedTextures.
  bool SetPreloadedTexture(std::size_t index, QNDTexture2D* texture);
  QNDTexture2D* GetPreloadedTexture(std::size_t index) const;

  // ---- Camera (design points).
  float ScreenToWorldX(float x) const;
  float ScreenToWorldY(float y) const;
  float WorldToScreenX(float x) const;
  float WorldToScreenY(float y) const;
  static float Clamp(float value, float low, float high);
  // Keeps the camera inside the world at the current zoom (a world size of 0
  // keeps it at 0).
  void ClampCamera();

  // ---- Sound: one call to the audio engine each.
  void PlayBackgroundMusic(const std::string& file, bool loop);
  unsigned PlaySoundEffectSimple(const std::string& file, bool loop);
  void StopSoundEffectWithID(unsigned id);
  void StopAllSoundEffects();
  void StopBackgroundMusic();
  void PauseBackgroundMusic();
  void ResumeBackgroundMusic();
  bool IsBackgroundMusicPlaying() const;
  void PauseAllSoundEffects();
  void ResumeAllSoundEffects();

  // ---- Object helpers.
  // object->SetScaleFromCenter(scale).
  void ApplyObjectScaleFromCenter(QNDBasicObject* object, float scale);
  // x · 1.2 and y · 1.0666666666666667.
  void TranslateObjectForiPad(QNDBasicObject* object);

  // ---- Raw view points (touches normally arrive converted through the
  // screen manager; these are kept for touch objects given directly).
  // A view point turned into a portrait design point.
  static engine::Point convertViewPointToOpenGL(const engine::Point& point);
  void TouchBegan(engine::Touch* touch);
  void TouchMoved(engine::Touch* touch);
  void TouchEnded(engine::Touch* touch);
  virtual void DragOver() {}
  virtual void CallBack() {}
  virtual void HandleAcceleroMeter(float x, float y, float z) {}

 private:
  bool refuseLayout(const std::string& file, const std::string& why);
  QNDBasicObject* layOutObject(const std::string& screenName, const std::string& name,
                               const std::string& type, int x, int y, int w, int h, int sheetCount);

  QNDTexture2D* preloaded_[kMaxPreloadedTextures] = {};
  bool exitRequested_ = false;
  bool active_ = false;
  bool zoomEnabled_ = false;
  bool scrollEnabled_ = false;
  float lastScrollX_ = 0, lastScrollY_ = 0;
  int scrollMoveCount_ = 0;
  engine::Array* layoutTextures_;
  bool revealed_ = false;
  // The layout table (held, in layout order).
  engine::Array* layoutObjects_;
};

}  // namespace quandor
