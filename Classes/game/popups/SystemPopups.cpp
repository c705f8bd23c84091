/*
 * Puts up small screens built on InteractiveScreen. A LoadContent override runs the base load
 * first, then the layouts, and calls RevealScreen last; laying out calls back into
 * CreateCustomObject, which turns layout entries into buttons. Handlers are picked by substrings
 * of the frame name, and a click ends in ExitScreen. State that outlives a popup sits elsewhere:
 * session flags in GameUtil, the stored user defaults and the replaceable functions in
 * SystemPopupSeams.
 */
#include "game/popups/SystemPopups.h"

#include "engine/Log.h"
#include "framework/QNDUserDefaults.h"
#include "framework/ZPGenericUtils.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/startup/StartupLights.h"
#include "game/widgets/Button.h"
#include "publisher/social/ZPFacebookAdapter.h"

namespace gvb {

namespace {

// Case-sensitive match anywhere in the string: "Later" is found in "RateUsPopup/LaterBtn" but not
// in "later".
bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

// The one instance is built on the first call with both functions empty. Callers get a mutable
// reference, so an assigned function stays in force until it is replaced or cleared.
SystemPopupSeams& SystemPopupSeams::Get() {
  static SystemPopupSeams seams;
  return seams;
}

// ---- Rate us

void RateUsPopup::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  LayoutScreen("PopupBgBlue", 1);
  LayoutScreen("RateUsPopup", 1);
  GameUtil::GetInstance()->setShowRateUs(false);
  RevealScreen();
}

quandor::QNDBasicObject* RateUsPopup::CreateCustomObject(const std::string& frameName,
                                                         const std::string& type, int x, int y, int, int) {
  if (type != "Button") return nullptr;
  engine::VoidHandler handler = nullptr;
  if (contains(frameName, "Yes"))
    handler = ENGINE_VOID_HANDLER(RateUsPopup::OnRateUsClick);
  else if (contains(frameName, "Later"))
    handler = ENGINE_VOID_HANDLER(RateUsPopup::OnLaterClicked);
  else
    return nullptr;
  auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
  AddToInteractiveList(button);
  addDisplayChild(button);
  return button;
}

// Nothing after ExitScreen reads a member, so opening the page and storing the flag do not depend
// on the popup's state once it is leaving.
void RateUsPopup::OnRateUsClick() {
  ExitScreen();
  quandor::ZPGenericUtils::GetInstance()->OpenURL(QND_RATE_US_URL);
  // setBool counts the one change.
  quandor::QNDUserDefaults::standardUserDefaults()->setBool(true, "isRateUsClicked");
}

// ---- Like us

LikeUsPopup::LikeUsPopup() { GameUtil::GetInstance()->setShowLikeUs(false); }

void LikeUsPopup::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  LayoutScreen("PopupBgBlue", 1);
  LayoutScreen("LikeUsPopup", 1);
  // Must follow the "LikeUsPopup" layout, because that pass fills holder_ through
  // CreateCustomObject; earlier, the like button would get the default point.
  const auto& show = SystemPopupSeams::Get().showLikeButton;
  if (show)
    show(QND_BRAND_PAGE_URL, static_cast<int>(holder_.x), static_cast<int>(holder_.y));
  else
    zephrin::ZPFacebookAdapter::GetInstance()->ShowFBLikeButton(QND_BRAND_PAGE_URL, holder_.x, holder_.y);
  RevealScreen();
}

quandor::QNDBasicObject* LikeUsPopup::CreateCustomObject(const std::string& frameName,
                                                         const std::string& type, int x, int y, int, int) {
  // The holder yields no object, just a position: the native button is placed there later by
  // LoadContent.
  if (type == "Holder") {
    holder_ = engine::Point(static_cast<float>(x), static_cast<float>(y));
    return nullptr;
  }
  if (type != "Button") return nullptr;
  auto* button = ShowLayoutFrame(new Button(this, ENGINE_VOID_HANDLER(LikeUsPopup::OnCloseClicked), false),
                                 frameName, x, y);
  AddToInteractiveList(button);
  addDisplayChild(button);
  return button;
}

void LikeUsPopup::OnCloseClicked() {
  // Makes the same choice as LoadContent, so a button shown through a seam needs the matching hide
  // seam set as well.
  if (SystemPopupSeams::Get().hideLikeButton)
    SystemPopupSeams::Get().hideLikeButton();
  else
    zephrin::ZPFacebookAdapter::GetInstance()->HideFBLikeButton();
  ExitScreen();
}

// ---- Game interrupted

GameInterruptedScreen::~GameInterruptedScreen() {
  engine::safeRelease(ok_);
  engine::safeRelease(close_);
}

void GameInterruptedScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  LayoutScreen("Popup", 1);
  LayoutScreen("WelcomePopup", 1);
  // With no player record the save is skipped and the popup still opens.
  if (GVBUserData* record = GVBUserData::GetInstance()) record->SaveUserDataToServer();
  RevealScreen();
}

quandor::QNDBasicObject* GameInterruptedScreen::CreateCustomObject(const std::string& frameName,
                                                                   const std::string& type, int x, int y, int,
                                                                   int) {
  if (type != "Button") return nullptr;
  // slot points at the member that will own the new button, so the code below serves both buttons.
  // "Ok" is tested first and wins in a name holding both words.
  Button** slot = nullptr;
  engine::VoidHandler handler = nullptr;
  if (contains(frameName, "Ok")) {
    slot = &ok_;
    handler = ENGINE_VOID_HANDLER(GameInterruptedScreen::OnOkClick);
  } else if (contains(frameName, "Close")) {
    slot = &close_;
    handler = ENGINE_VOID_HANDLER(GameInterruptedScreen::OnCloseClick);
  } else {
    return nullptr;
  }
  auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
  AddToInteractiveList(button);
  engine::safeRelease(*slot);
  *slot = button;
  return button;
}

// These buttons are not handed to addDisplayChild, so they are drawn here, after the base screen
// and therefore over it.
void GameInterruptedScreen::Draw() {
  InteractiveScreen::Draw();
  if (ok_) ok_->Draw();
  if (close_) close_->Draw();
}

// ---- Launching screen

void LaunchingScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  LayoutScreen("Main_Background", 1);
  LayoutScreen("LaunchingScreen", 1);
  RevealScreen();
}

}  // namespace gvb
