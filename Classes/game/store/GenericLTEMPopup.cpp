/*
 * Shows a limited-time offer from its downloaded layout and, in a second popup, the thanks after
 * it was bought. For the offer, LoadContent resolves the pack first and then runs the layout,
 * whose objects come from CreateCustomObject; Update then drives the countdown from the offer's
 * remaining time. Buying only starts the purchase, and the popup stays until the validation
 * notification arrives or time runs out. Those two ways of closing share one flag, so only the
 * first of them exits the screen.
 */
#include "game/store/GenericLTEMPopup.h"

#include "framework/EngineUtils.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDDate.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDString.h"
#include "framework/QNDTextureCache.h"
#include "game/session/GVBUserData.h"
#include "game/startup/StartupLights.h"
#include "game/store/GVBInAppManager.h"
#include "game/store/StoreLayout.h"
#include "game/widgets/Button.h"
#include "publisher/events/InAppOfferVO.h"
#include "publisher/events/LTEMEventVO.h"
#include "publisher/events/LTEventManager.h"
#include "publisher/inapp/InAppNotifications.h"
#include "publisher/inapp/ZPInAppManager.h"

namespace gvb {

namespace {

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

}  // namespace

// Observes from construction on, so a purchase validated before the content is loaded also closes
// the popup. The retained event keeps the offer taken from it usable for the popup's lifetime.
GenericLTEMPopup::GenericLTEMPopup(zephrin::LTEMEventVO* event) : event_(event) {
  engine::safeRetain(event_);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(GenericLTEMPopup::PurchaseValidated),
                        zephrin::InAppNotifications::kPurchaseValidatingCompleted);
}

GenericLTEMPopup::~GenericLTEMPopup() {
  centre()->removeObserver(this, zephrin::InAppNotifications::kPurchaseValidatingCompleted);
  engine::safeRelease(event_);
}

// 3725 seconds give "01:02:05". 90000 seconds, a day and an hour, give "01:00:00".
std::string GenericLTEMPopup::FormatCountdown(long long seconds) {
  return quandor::QNDDate::StringWithFormat(static_cast<long>(seconds), "%T");
}

void GenericLTEMPopup::LoadContent() {
  InteractiveScreen::LoadContent();
  // Offer and pack must be known before the layout runs: CreateCustomObject makes countdown
  // objects only if the offer is set. Without an offer the layout is passed over and Update does
  // no countdown.
  offer_ = event_ ? event_->getInAppOfferVO() : nullptr;
  if (offer_) {
    zephrin::ZPInAppManager* store = zephrin::ZPInAppManager::GetInstance();
    productId_ = store->GetPackage(offer_->getPackName());
    pack_ = store->GetInAppVOWithOutPackName(offer_->getPackName());
  }
  EnableScreenFader();
  if (offer_) LayoutScreen(zephrin::LTEventManager::ResourceFullPath(offer_->getResourceName()), 1);
  // Has to follow the layout, which is what sets the buy button. The button is both hidden and
  // disabled, so that it neither shows nor takes a touch.
  if (buyButton_ && !pack_) {
    // No such pack in the store: nothing to buy.
    buyButton_->SetVisible(false);
    buyButton_->DisableButton();
  }
  RevealScreen();
}

void GenericLTEMPopup::UnloadContent() {
  // Stops listening as soon as the content goes, which may be before the popup is deleted; the
  // destructor covers a popup that was never unloaded.
  centre()->removeObserver(this, zephrin::InAppNotifications::kPurchaseValidatingCompleted);
}

quandor::QNDBasicObject* GenericLTEMPopup::CreateCustomObject(const std::string& frameName,
                                                              const std::string& type, int x, int y, int,
                                                              int) {
  if (type == "Button") {
    engine::VoidHandler handler = nullptr;
    // The handler is chosen by a part of the frame name, with "BuyNow" tested first. A button with
    // neither name returns here, before anything is allocated.
    if (storelayout::Contains(frameName, "BuyNow"))
      handler = ENGINE_VOID_HANDLER(GenericLTEMPopup::OnBuyNow);
    else if (storelayout::Contains(frameName, "NoThanks"))
      handler = ENGINE_VOID_HANDLER(GenericLTEMPopup::OnNoThanks);
    else
      return nullptr;
    auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
    button->SetObjectName(quandor::QNDString::getLastPathComponent(frameName));
    AddToInteractiveList(button);
    addDisplayChild(button);
    // Kept without a retain, for LoadContent to hide when the pack is missing; the display list
    // holds the button.
    if (storelayout::Contains(frameName, "BuyNow")) buyButton_ = button;
    return button;
  }
  // The same test on the availability type is made in Update, so an offer without an end gets
  // neither countdown objects nor a timed close.
  if (type == "Countdown" && offer_ && offer_->GetAvailabilityType() != 0) {
    if (storelayout::Contains(frameName, "CountdownBg")) {
      auto* object = ShowLayoutFrame(new quandor::QNDBasicObject(), frameName, x, y);
      object->SetObjectName(quandor::QNDString::getLastPathComponent(frameName));
      addDisplayChild(object);
      return object;
    }
    if (storelayout::Contains(frameName, "CountdownTextBox")) {
      auto* label = new quandor::QNDBMFontLabel("tahomaBD_56", 120, quandor::QNDBMFontLabel::kAlignCenter);
      label->SetOrigin(engine::Point(static_cast<float>(x), static_cast<float>(y)));
      label->SetScaleFromCenter(0.7f);
      label->SetObjectName(quandor::QNDString::getLastPathComponent(frameName));
      addDisplayChild(label);
      // The label gets its text from Update, which rewrites it on each pass while time remains.
      countdown_ = label;
      return label;
    }
  }
  return nullptr;
}

void GenericLTEMPopup::Update(long long milliseconds) {
  InteractiveScreen::Update(milliseconds);
  if (!offer_ || closing_) return;
  // Read before the type check, so GetRemaining() is current for offers without an end too.
  remaining_ = offer_->GetRemainingTime();
  if (offer_->GetAvailabilityType() == 0) return;
  if (remaining_ > 0) {
    if (countdown_) countdown_->SetText(FormatCountdown(remaining_));
  } else {
    // Set before leaving, so later updates return early and a purchase validated meanwhile does
    // not exit the screen again.
    closing_ = true;
    ExitScreen();
  }
}

void GenericLTEMPopup::Draw() { InteractiveScreen::Draw(); }

void GenericLTEMPopup::OnBuyNow() {
  // The offer goes along with the pack to tie the purchase to it. The popup is not closed here, so
  // a cancelled purchase leaves the player where they were.
  if (pack_) GVBInAppManager::GetInstance()->BuyProduct(pack_, offer_);
}

void GenericLTEMPopup::OnNoThanks() { ExitScreen(); }

// The validated pack is ignored, so a purchase started elsewhere closes the popup as well.
void GenericLTEMPopup::PurchaseValidated(engine::Object*) {
  if (closing_) return;
  closing_ = true;
  ExitScreen();
}

void GenericAfterPurchasePopup::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  LayoutScreen(zephrin::LTEventManager::ResourceFullPath(layoutName_), 1);
  RevealScreen();
  // Runs once the popup is up; without a record the save is skipped and the popup still shows.
  if (GVBUserData* record = GVBUserData::GetInstance()) record->SaveUserDataToServer();
}

quandor::QNDBasicObject* GenericAfterPurchasePopup::CreateCustomObject(const std::string& frameName,
                                                                       const std::string& type, int x, int y,
                                                                       int, int) {
  // The three names share one handler, so "BuyNow" buys nothing here and just closes. Other
  // objects of the layout get no custom object.
  if (type != "Button" ||
      !(storelayout::Contains(frameName, "BuyNow") || storelayout::Contains(frameName, "Continue") ||
        storelayout::Contains(frameName, "Close")))
    return nullptr;
  auto* button = ShowLayoutFrame(
      new Button(this, ENGINE_VOID_HANDLER(GenericAfterPurchasePopup::Close), false), frameName, x, y);
  button->SetObjectName(quandor::QNDString::getLastPathComponent(frameName));
  AddToInteractiveList(button);
  addDisplayChild(button);
  return button;
}

}  // namespace gvb
