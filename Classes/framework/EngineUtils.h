// The framework's engine-wide state: one process-wide object holding the root
// layer, the screen manager and the screen it pushes next, the window and
// design sizes, the letterbox offsets and resolution scale, the device-class
// flags, the camera and zoom, the object being dragged and the launch callback.
//
// A plain class (not reference counted), created by the first GetInstance()
// and never freed. Main thread only; no field is locked.
//
// The properties below have virtual get/set pairs, declared in a fixed order.
// The sizes, the root layer, the screen manager, the next screen, the clear
// flag and the drag fields are public fields, read and written directly; only
// the root layer's enter step writes the window and design sizes, the scale,
// the offsets and the device flags.
#pragma once

#include <cstdint>

#include "engine/Object.h"
#include "engine/String.h"

namespace quandor {

class QNDGameLayer;
class QNDScreenManager;
class QNDGameScreen;
class QNDBasicObject;

// Orientation code; nothing in this system changes it from 0.
enum QNDUIInterfaceOrientation : int { kQNDOrientationDefault = 0 };
// Platform code; 1 is the platform whose tablets have 1024 or 2048 pixel wide
// windows. Nothing in this system changes it from 0.
enum QNDPlatform : int { kQNDPlatformDefault = 0, kQNDPlatformIOS = 1 };

class EngineUtils {
 public:
  // The one instance. The first call makes it: camera, drag fields, next
  // screen and clear flag zeroed; world size = the window size (0 x 0 then);
  // zoom max 2, min 1, current 1; 32 points per metre; platform, orientation 0;
  // no version; device flags false; volumes 1; the screen manager made;
  // resolution scale 1; offsets 0;
  // no launch callback; automatic non-retina textures off. It also installs
  // the display-facts reader that QNDUtils' file-name rules use.
  static EngineUtils* GetInstance();

  virtual ~EngineUtils();
  EngineUtils(const EngineUtils&) = delete;
  EngineUtils& operator=(const EngineUtils&) = delete;

  virtual QNDUIInterfaceOrientation getQNDUIInterfaceOrientation() const;
  virtual void setQNDUIInterfaceOrientation(QNDUIInterfaceOrientation orientation);
  virtual QNDPlatform getCurrentPlatform() const;
  virtual void setCurrentPlatform(QNDPlatform platform);
  // Camera scroll in design points, applied to display objects of a layer.
  virtual float getCameraX() const;
  virtual void setCameraX(float x);
  virtual float getCameraY() const;
  virtual void setCameraY(float y);
  virtual bool getIsHDIpad() const;
  virtual void setIsHDIpad(bool flag);
  virtual bool getIsIPad() const;
  virtual void setIsIPad(bool flag);
  virtual bool getIsIPhone5() const;
  virtual void setIsIPhone5(bool flag);
  // HD display: design points are doubled once more into window pixels.
  virtual bool getIsHDDisplay() const;
  virtual void setIsHDDisplay(bool flag);
  virtual float getWorldWidth() const;
  virtual void setWorldWidth(float width);
  virtual float getWorldHeight() const;
  virtual void setWorldHeight(float height);
  virtual float getMaxZoomFactor() const;
  virtual void setMaxZoomFactor(float zoom);
  virtual float getMinZoomFactor() const;
  virtual void setMinZoomFactor(float zoom);
  virtual float getScreenZoomFactor() const;
  virtual void setScreenZoomFactor(float zoom);
  virtual float getPtmRatio() const;
  virtual void setPtmRatio(float ratio);
  // The version text (retained; null until set). The setter retains the new
  // string and releases the old one; the same object changes nothing.
  virtual engine::String* getVersionNumber() const;
  virtual void setVersionNumber(engine::String* version);
  // Design point to window pixel factor (before the HD doubling).
  virtual float getResolutionHandler() const;
  virtual void setResolutionHandler(float scale);
  // Letterbox margins in window pixels.
  virtual int32_t getscreenWidthOffset() const;
  virtual void setscreenWidthOffset(int32_t offset);
  virtual int32_t getscreenHeightOffset() const;
  virtual void setscreenHeightOffset(int32_t offset);
  virtual bool getAutoNonRetinaTextureSupport() const;
  virtual void setAutoNonRetinaTextureSupport(bool on);

  // Stored volumes; nothing reads them.
  float getSoundVolume() const { return soundVolume_; }
  void setSoundVolume(float volume) { soundVolume_ = volume; }
  float getMusicVolume() const { return musicVolume_; }
  void setMusicVolume(float volume) { musicVolume_ = volume; }

  // Stores the launch callback (target not retained) and marks it set.
  void SetLaunchFunc(engine::Object* target, engine::VoidHandler function);
  // Runs the launch callback; nothing when none was set.
  void Launch();
  // Zoom 1, camera (0, 0).
  void ResetScreenToOriginalSize();
  // target when |target − current| < 2, else current + (target − current) / divisor.
  static float FollowValue(float current, float target, float divisor);
  // True only with platform 1 and a window 1024 or 2048 pixels wide.
  bool iPadMode() const;

  // Public fields.
  QNDGameLayer* rootLayer = nullptr;          // set by the scene right after creating it
  QNDScreenManager* screenManager = nullptr;  // owned; made by the first GetInstance()
  QNDGameScreen* nextScreen = nullptr;        // pushed by the screen manager's next update
  bool clearStackOnNextUpdate = false;        // read and cleared by that update
  QNDBasicObject* draggedObject = nullptr;    // the object following the finger (not retained)
  int32_t dragReturnX = 0, dragReturnY = 0;   // its centre when the drag began
  int32_t windowWidth = 0, windowHeight = 0;  // pixels
  int32_t designWidth = 0, designHeight = 0;  // points, halved on HD displays

 private:
  EngineUtils();

  float soundVolume_ = 1.0f, musicVolume_ = 1.0f;
  QNDUIInterfaceOrientation orientation_ = kQNDOrientationDefault;
  QNDPlatform platform_ = kQNDPlatformDefault;
  float cameraX_ = 0, cameraY_ = 0;
  bool isHDIpad_ = false, isIPad_ = false, isIPhone5_ = false, isHDDisplay_ = false;
  float worldWidth_ = 0, worldHeight_ = 0;
  float maxZoom_ = 2.0f, minZoom_ = 1.0f, screenZoom_ = 1.0f;
  float ptmRatio_ = 32.0f;
  engine::String* version_ = nullptr;
  float resolutionScale_ = 1.0f;
  int32_t widthOffset_ = 0, heightOffset_ = 0;
  bool autoNonRetina_ = false;
  engine::Object* launchTarget_ = nullptr;
  engine::VoidHandler launchFunction_ = nullptr;
  bool launchSet_ = false;
};

}  // namespace quandor
