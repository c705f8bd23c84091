/*
 * Connects the engine's layer events to the framework's screens. Entering the stage stores the
 * window geometry and then runs the launch callback, and each drawn frame advances notifications,
 * tweens and the screen stack in that order. Touches are kept in a list whose length decides
 * between single-touch and pinch handling. Sizes, scale and the screen manager live in the shared
 * EngineUtils instance, so the touch code depends on the window height having been stored first.
 */
#include "framework/QNDGameLayer.h"

#include <cmath>

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/TextureCache.h"
#include "framework/EngineUtils.h"
#include "framework/FrameworkNotifications.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDTextureCache.h"
#include "framework/QNDTweener.h"
#include "framework/Tweener.h"

namespace quandor {

namespace {
using FrameworkNotifications::kResetShader;

// Looked up afresh at each use and possibly null, so callers test it before forwarding.
QNDScreenManager* screens() { return EngineUtils::GetInstance()->screenManager; }
}  // namespace

QNDGameLayer::QNDGameLayer() {
  // The destructor must remove this observer under the same name, or the centre would go on
  // notifying a destroyed layer.
  QNDNotificationCenter::sharedNotificationCenter()->addObserver(
      this, ENGINE_OBJECT_HANDLER(QNDGameLayer::ResetShader), kResetShader);
  init();
  setKeypadEnabled(true);
}

QNDGameLayer::~QNDGameLayer() {
  engine::safeRelease(activeTouches_);
  QNDNotificationCenter::sharedNotificationCenter()->removeObserver(this, kResetShader);
}

engine::Size QNDGameLayer::IdentifyDeviceWithFrame(engine::Size windowSize) {
  EngineUtils* e = EngineUtils::GetInstance();
  // A 1024 x 768 window gives the same float as 1.3333334f, so it counts as a tablet. A window
  // taller than it is wide also falls in that group.
  const float r = windowSize.width / windowSize.height;
  e->setIsHDDisplay(true);
  e->setIsIPad(r <= 1.3333334f);
  e->setIsIPhone5(r > 1.5f);
  if (r > 1.5f) return engine::Size(1136, 640);
  return engine::Size(960, 640);
}

void QNDGameLayer::StoreWindowSize(engine::Size windowSize) {
  EngineUtils* e = EngineUtils::GetInstance();
  // Has to run first, because it sets the HD flag that decides the halving below.
  const engine::Size design = IdentifyDeviceWithFrame(windowSize);
  const float W = windowSize.width, H = windowSize.height;
  e->windowWidth = static_cast<int32_t>(W);
  e->windowHeight = static_cast<int32_t>(H);
  const float halve = e->getIsHDDisplay() ? 2.0f : 1.0f;
  e->designWidth = static_cast<int32_t>(design.width / halve);
  e->designHeight = static_cast<int32_t>(design.height / halve);
  // The scale is taken from the full design size, not the halved one, and the smaller ratio makes
  // the whole design fit. A 1920 x 1080 window gets design 1136 x 640, stored as 568 x 320, and
  // scale 1.6875. The design then covers 1917 pixels, so the width offset is 1.5 cut to 1 and the
  // height offset is 0.
  const float byWidth = W / design.width, byHeight = H / design.height;
  const float scale = byWidth > byHeight ? byHeight : byWidth;
  e->setResolutionHandler(scale);
  e->setscreenWidthOffset(static_cast<int32_t>((W - scale * design.width) / 2));
  e->setscreenHeightOffset(static_cast<int32_t>((H - scale * design.height) / 2));
}

void QNDGameLayer::SetUpDisplay() {
  engine::Layer::SetUpDisplay();
  engine::TextureCache::instance().dumpCachedTextureInfo();
  setTouchEnabled(true);
  // Kept if the layer enters the stage again, so the array is created only once.
  if (!activeTouches_) activeTouches_ = engine::Array::createRetained();
  pinchCentre_ = engine::Point();
  // Stored before Launch, so code run from the callback already finds the sizes and scale.
  StoreWindowSize(engine::Director::instance().winSizeInPixels());
  EngineUtils::GetInstance()->Launch();
}

void QNDGameLayer::DrawFrame() {
  if (shouldResetShader_) {
    // Cleared first, so one request leads to one reset.
    shouldResetShader_ = false;
    QNDTextureCache::ResetShader();
  }
  // Notifications and tweens run before the screens, so Update and Draw see the values of this
  // frame and not those of the previous one.
  QNDNotificationCenter::sharedNotificationCenter()->ProcessFiredNotifications();
  Tweener::UpdateTweens();
  QNDTweener::UpdateTweens();
  if (QNDScreenManager* manager = screens()) {
    manager->Update(getAbsoluteTime());
    manager->Draw();
  }
}

long long QNDGameLayer::getAbsoluteTime() {
  const engine::TimeOfDay now = engine::clock().timeOfDay();
  // The LL constant makes the product 64 bits wide, where seconds times a million would overflow
  // 32. The division drops the remainder: 2 s and 3500 µs give 2003.
  return static_cast<long long>((now.seconds * 1000000LL + now.microseconds) / 1000);
}

void QNDGameLayer::ResetShader(engine::Object*) { QNDTextureCache::ResetShader(); }

engine::Point QNDGameLayer::flipped(engine::Touch* touch) const {
  const engine::Point p = touch->locationInView();
  const int height = EngineUtils::GetInstance()->windowHeight;
  // Both coordinates are cut to whole pixels after the flip: with height 1080, a y of 100.4
  // becomes 979.6 and then 979.
  return engine::Point(static_cast<float>(static_cast<int>(p.x)),
                       static_cast<float>(static_cast<int>(height - p.y)));
}

// Needs at least two active touches, which both callers make sure of. The two that began first are
// used, and further fingers are ignored.
void QNDGameLayer::measurePinch() {
  auto* a = static_cast<engine::Touch*>(activeTouches_->objectAtIndex(0));
  auto* b = static_cast<engine::Touch*>(activeTouches_->objectAtIndex(1));
  const engine::Point pa = a->locationInView(), pb = b->locationInView();
  const float height = static_cast<float>(EngineUtils::GetInstance()->windowHeight);
  pinchCentre_ = engine::Point((pa.x + pb.x) / 2, height - (pa.y + pb.y) / 2);
  const float dx = pa.x - pb.x, dy = pa.y - pb.y;
  pinchDistance_ = std::sqrt(dx * dx + dy * dy);
}

void QNDGameLayer::OnTouchesBegan(engine::Array* touches) {
  if (!touches) return;
  if (!activeTouches_) activeTouches_ = engine::Array::createRetained();
  // Added before the count is tested, so a second finger switches to the pinch path at once and is
  // not sent as a touch of its own.
  for (engine::Object* t : *touches) activeTouches_->addObject(t);
  if (activeTouches_->count() < 2) {
    QNDScreenManager* manager = screens();
    for (engine::Object* t : *touches) {
      const engine::Point p = flipped(static_cast<engine::Touch*>(t));
      if (manager) manager->HandleTouchAtX(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    return;
  }
  // Records the starting distance, so the first move is compared with this pinch and not with an
  // earlier one.
  measurePinch();
}

void QNDGameLayer::OnTouchesMoved(engine::Array* touches) {
  if (!touches || !activeTouches_) return;
  QNDScreenManager* manager = screens();
  bool pinch = activeTouches_->count() > 1;
  // One touch that is not in the active list is enough to treat the whole event as ordinary moves.
  for (engine::Object* t : *touches) pinch = pinch && activeTouches_->containsObject(t);
  if (pinch) {
    const float last = pinchDistance_;
    measurePinch();
    // The change in distance is added to the current zoom: fingers going from 200 to 240 pixels
    // apart add 0.1, and moving closer subtracts.
    const float zoom = EngineUtils::GetInstance()->getScreenZoomFactor() + (pinchDistance_ - last) / 400;
    if (manager) manager->HandlePinchZoom(zoom, pinchCentre_, 1);
    return;
  }
  for (engine::Object* t : *touches) {
    const engine::Point p = flipped(static_cast<engine::Touch*>(t));
    if (manager) manager->HandleTouchMoveAtX(static_cast<int>(p.x), static_cast<int>(p.y));
  }
}

// Serves both ended and cancelled touches, so a screen cannot tell them apart. Fingers of a pinch
// get an end call too, even those whose start was never forwarded.
void QNDGameLayer::endTouches(engine::Array* touches) {
  if (!touches) return;
  QNDScreenManager* manager = screens();
  for (engine::Object* t : *touches) {
    const engine::Point p = flipped(static_cast<engine::Touch*>(t));
    if (manager) manager->HandleTouchEndAtX(static_cast<int>(p.x), static_cast<int>(p.y));
    if (activeTouches_) activeTouches_->removeObject(t);
  }
}

void QNDGameLayer::OnTouchesEnded(engine::Array* touches) { endTouches(touches); }

void QNDGameLayer::OnTouchesCancelled(engine::Array* touches) { endTouches(touches); }

void QNDGameLayer::OnBackKey() {
  if (QNDScreenManager* manager = screens()) manager->HandleBackButton();
}

QNDGameScene::QNDGameScene(QNDGameLayer* layer) : layer_(layer) {
  // Recorded on construction, so the root layer can be found before init attaches it to the scene.
  EngineUtils::GetInstance()->rootLayer = layer;
}

bool QNDGameScene::init() {
  addChild(layer_);
  return true;
}

}  // namespace quandor
