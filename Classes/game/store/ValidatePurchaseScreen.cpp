/*
 * Shows a modal while a purchase is pending and closes it on whichever comes first, an outcome
 * notification or its own timer. The constructor subscribes, sets the session's purchase flag and
 * starts the timer, so the wait is counted from construction, not from LoadContent. Both endings
 * go through ExitScreen, and the destructor undoes the constructor's work, so the flag stays set
 * until the object is destroyed.
 */
#include "game/store/ValidatePurchaseScreen.h"

#include "engine/Log.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDTextureCache.h"
#include "framework/QNDTimer.h"
#include "game/session/GameUtil.h"
#include "game/store/StoreNotifications.h"
#include "publisher/inapp/InAppNotifications.h"

namespace gvb {

namespace {

// Returned by reference so that the setter can assign to it. The constructor reads it when
// starting its timer, so a new value affects only screens made afterwards.
int& timeoutSeconds() {
  static int seconds = ValidatePurchaseScreen::kTimeoutSeconds;
  return seconds;
}

// The constructor and destructor both walk this table, so a name added here is subscribed and
// unsubscribed together.
const char* const kClosingNames[] = {
    zephrin::InAppNotifications::kPurchaseValidatingCompleted,
    zephrin::InAppNotifications::kPurchaseValidatingFailed, zephrin::InAppNotifications::kPurchaseCancelled,
    StoreNotifications::kInGamePurchaseSuccess, StoreNotifications::kInGamePurchaseFailed};

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

}  // namespace

int ValidatePurchaseScreen::TimeoutSeconds() { return timeoutSeconds(); }
void ValidatePurchaseScreen::SetTimeoutSecondsForTesting(int seconds) { timeoutSeconds() = seconds; }

ValidatePurchaseScreen::ValidatePurchaseScreen() {
  for (const char* name : kClosingNames)
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(ValidatePurchaseScreen::Close), name);
  GameUtil::GetInstance()->setPurchaseInProgress(true);
  timer_ = quandor::QNDTimer::setTimerWithDurationInMainThread(
      timeoutSeconds(), this, ENGINE_VOID_HANDLER(ValidatePurchaseScreen::TimedOut), false);
  engine::safeRetain(timer_);
}

ValidatePurchaseScreen::~ValidatePurchaseScreen() {
  // Invalidated before the release, because the timer holds a callback into this object. After a
  // time-out the pointer is already null and this is skipped.
  if (timer_) timer_->invalidate();
  engine::safeRelease(timer_);
  GameUtil::GetInstance()->setPurchaseInProgress(false);
  for (const char* name : kClosingNames) centre()->removeObserver(this, name);
}

void ValidatePurchaseScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  LayoutScreen("ConnectingToServerScreen", 1);
  if (quandor::QNDBasicObject* text = GetLayoutObjectByName("ConnectingToServerText")) {
    text->SetVisible(false);
    auto* label = new quandor::QNDBMFontLabel("tahomaBD_56", "VALIDATING PURCHASE", 400,
                                              quandor::QNDBMFontLabel::kAlignCenter);
    // The float divisors matter: 234 / 255 in integers would be 0, while here it gives about
    // 0.918.
    label->SetColor(234 / 255.0f, 117 / 255.0f, 234 / 255.0f, 1.0f);
    label->SetCenter(text->GetCenterX(), text->GetCenterY());
    label->SetVisible(true);
    addDisplayChild(label);
  }
  RevealScreen();
}

quandor::QNDBasicObject* ValidatePurchaseScreen::CreateCustomObject(const std::string& frameName,
                                                                    const std::string& type, int x, int y,
                                                                    int, int) {
  if (type != "Anim" || frameName.find("LoadingAnimation") == std::string::npos) return nullptr;
  auto* object = new quandor::QNDBasicObject();
  object->PlayAnimationWithName(frameName, 0.5f);
  object->SetTexture(quandor::QNDTextureCache::GetTextureWithName(object->GetTextureName()));
  // Placed 70 below the layout's position, so y = 200 gives a centre at 270.
  object->SetCenter(static_cast<float>(x), static_cast<float>(y + 70));
  object->SetObjectName(frameName);
  animation_ = object;
  addDisplayChild(object);
  return object;
}

void ValidatePurchaseScreen::Draw() { InteractiveScreen::Draw(); }

// The notification's object is ignored, since success, failure and cancellation all just close the
// modal.
void ValidatePurchaseScreen::Close(engine::Object*) { ExitScreen(); }

void ValidatePurchaseScreen::TimedOut() {
  // Drops the reference and clears the pointer, so the destructor neither invalidates nor releases
  // this timer a second time.
  engine::safeRelease(timer_);
  timer_ = nullptr;
  engine::log("ValidatePurchaseScreen: no purchase outcome in %d s; closing", timeoutSeconds());
  ExitScreen();
}

}  // namespace gvb
