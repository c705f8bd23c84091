/*
 * Builds the engine-wide state on first use and keeps it for the rest of the process. Most methods
 * only store or return a value, so callers keep related values consistent themselves. The launch
 * callback is registered first and run later through Launch, and the display flags reach QNDUtils
 * through a reader function installed during creation.
 */
#include "framework/EngineUtils.h"

#include <cmath>

#include "framework/QNDScreenManager.h"
#include "framework/QNDUtils.h"

namespace quandor {

namespace {
EngineUtils* gInstance = nullptr;

// Reads the flags at each call, so a change made after start-up shows in the next result.
QNDDisplayFacts readDisplayFacts() {
  EngineUtils* e = EngineUtils::GetInstance();
  QNDDisplayFacts facts;
  facts.hdDisplay = e->getIsHDDisplay();
  facts.autoNonRetinaTextures = e->getAutoNonRetinaTextureSupport();
  return facts;
}
}  // namespace

EngineUtils* EngineUtils::GetInstance() {
  if (!gInstance) {
    // The pointer is set before the steps below, so a GetInstance call made while they run gets
    // this object instead of starting a second creation.
    gInstance = new EngineUtils();
    // Copied once: a later write to windowWidth or windowHeight leaves the world size alone until
    // its setters are called.
    gInstance->worldWidth_ = static_cast<float>(gInstance->windowWidth);
    gInstance->worldHeight_ = static_cast<float>(gInstance->windowHeight);
    gInstance->screenManager = new QNDScreenManager();
    gInstance->setAutoNonRetinaTextureSupport(false);
    QNDUtils::SetDisplayFactsReader(&readDisplayFacts);
  }
  return gInstance;
}

EngineUtils::EngineUtils() = default;

// Gives back the reference that setVersionNumber took.
EngineUtils::~EngineUtils() { engine::safeRelease(version_); }

QNDUIInterfaceOrientation EngineUtils::getQNDUIInterfaceOrientation() const { return orientation_; }
void EngineUtils::setQNDUIInterfaceOrientation(QNDUIInterfaceOrientation orientation) {
  orientation_ = orientation;
}
QNDPlatform EngineUtils::getCurrentPlatform() const { return platform_; }
void EngineUtils::setCurrentPlatform(QNDPlatform platform) { platform_ = platform; }
float EngineUtils::getCameraX() const { return cameraX_; }
void EngineUtils::setCameraX(float x) { cameraX_ = x; }
float EngineUtils::getCameraY() const { return cameraY_; }
void EngineUtils::setCameraY(float y) { cameraY_ = y; }
bool EngineUtils::getIsHDIpad() const { return isHDIpad_; }
void EngineUtils::setIsHDIpad(bool flag) { isHDIpad_ = flag; }
bool EngineUtils::getIsIPad() const { return isIPad_; }
void EngineUtils::setIsIPad(bool flag) { isIPad_ = flag; }
bool EngineUtils::getIsIPhone5() const { return isIPhone5_; }
void EngineUtils::setIsIPhone5(bool flag) { isIPhone5_ = flag; }
bool EngineUtils::getIsHDDisplay() const { return isHDDisplay_; }
void EngineUtils::setIsHDDisplay(bool flag) { isHDDisplay_ = flag; }
float EngineUtils::getWorldWidth() const { return worldWidth_; }
void EngineUtils::setWorldWidth(float width) { worldWidth_ = width; }
float EngineUtils::getWorldHeight() const { return worldHeight_; }
void EngineUtils::setWorldHeight(float height) { worldHeight_ = height; }
float EngineUtils::getMaxZoomFactor() const { return maxZoom_; }
void EngineUtils::setMaxZoomFactor(float zoom) { maxZoom_ = zoom; }
float EngineUtils::getMinZoomFactor() const { return minZoom_; }
void EngineUtils::setMinZoomFactor(float zoom) { minZoom_ = zoom; }
float EngineUtils::getScreenZoomFactor() const { return screenZoom_; }
// Stored as given, without clamping to minZoom_ and maxZoom_; the caller keeps the range.
void EngineUtils::setScreenZoomFactor(float zoom) { screenZoom_ = zoom; }
float EngineUtils::getPtmRatio() const { return ptmRatio_; }
void EngineUtils::setPtmRatio(float ratio) { ptmRatio_ = ratio; }
engine::String* EngineUtils::getVersionNumber() const { return version_; }
void EngineUtils::setVersionNumber(engine::String* version) { engine::assignRetained(version_, version); }
float EngineUtils::getResolutionHandler() const { return resolutionScale_; }
void EngineUtils::setResolutionHandler(float scale) { resolutionScale_ = scale; }
int32_t EngineUtils::getscreenWidthOffset() const { return widthOffset_; }
void EngineUtils::setscreenWidthOffset(int32_t offset) { widthOffset_ = offset; }
int32_t EngineUtils::getscreenHeightOffset() const { return heightOffset_; }
void EngineUtils::setscreenHeightOffset(int32_t offset) { heightOffset_ = offset; }
bool EngineUtils::getAutoNonRetinaTextureSupport() const { return autoNonRetina_; }
void EngineUtils::setAutoNonRetinaTextureSupport(bool on) { autoNonRetina_ = on; }

// The target is not retained, so its owner must clear the callback before releasing it, as
// GameApplication's destructor does by passing two nulls.
void EngineUtils::SetLaunchFunc(engine::Object* target, engine::VoidHandler function) {
  launchTarget_ = target;
  launchFunction_ = function;
  launchSet_ = true;
}

void EngineUtils::Launch() {
  // Clearing with nulls leaves launchSet_ true, so the pointers are tested as well.
  if (!launchSet_ || !launchTarget_ || !launchFunction_) return;
  (launchTarget_->*launchFunction_)();
}

// The zoom limits and the world size stay as they are.
void EngineUtils::ResetScreenToOriginalSize() {
  screenZoom_ = 1.0f;
  cameraX_ = 0;
  cameraY_ = 0;
}

float EngineUtils::FollowValue(float current, float target, float divisor) {
  // Without this snap the value would keep creeping towards the target in ever smaller steps. With
  // target 100 and divisor 4, 0 gives 25, then 43.75, while 98.5 gives 100 at once. A gap of
  // exactly 2 still eases. The divisor must not be zero.
  if (std::fabs(target - current) < 2) return target;
  return current + (target - current) / divisor;
}

bool EngineUtils::iPadMode() const {
  // Tests the platform code and the exact pixel width, not isIPad_, so a window 768 wide and 1024
  // high gives false.
  return platform_ == kQNDPlatformIOS && (windowWidth == 1024 || windowWidth == 2048);
}

}  // namespace quandor
