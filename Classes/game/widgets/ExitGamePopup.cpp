/*
 * Asks whether to quit, and saves the player's state as soon as the question is loaded rather than
 * when Ok is pressed. CreateCustomObject builds the two buttons from layout entries and keeps them
 * in members, which Draw paints and the destructor releases. Close leaves the screen, while Ok
 * calls the Java activity. The constructor and destructor bracket the session flag that keeps the
 * back key from opening a second popup.
 */
#include "game/widgets/ExitGamePopup.h"

#include "engine/Log.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDTextureCache.h"
#include "framework/QNDUserDefaults.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/widgets/Button.h"
#include "shell/JavaBridge.h"

namespace gvb {

const char* const kActivityClass = "com/corvessa/harlowtidebingo/HarlowTideBingo";

int ExitGameJni(engine::Object*) {
  // Starts false, so the result is 1 only if the bridge reports that it found the method.
  bool found = false;
  shell::callStaticMethod(kActivityClass, "QuitGame", "()V", {}, &found);
  return found ? 1 : 0;
}

ExitGamePopup::ExitGamePopup() { GameUtil::GetInstance()->setExitPopupActive(true); }

ExitGamePopup::~ExitGamePopup() {
  GameUtil::GetInstance()->setExitPopupActive(false);
  engine::safeRelease(closeButton_);
  engine::safeRelease(okButton_);
  engine::safeRelease(questionLabel_);
}

bool ExitGamePopup::IsOpen() { return GameUtil::GetInstance()->getExitPopupActive(); }

void ExitGamePopup::LoadContent() {
  EnableScreenFader();
  LayoutScreen("PopupBgRed", 1);
  LayoutScreen("QuitPopup", 1);
  quitPlaceholder_ = GetLayoutObjectByName("Quit01");
  // The placeholder is only hidden, because its centre is still needed to position the question.
  // Without it the label is still made but not centred here.
  if (quitPlaceholder_) quitPlaceholder_->SetVisible(false);
  questionLabel_ = new quandor::QNDBMFontLabel("tahomaBD_56", "Do you wish to exit from game?", 220,
                                               quandor::QNDBMFontLabel::kAlignCenter);
  questionLabel_->SetScalingFactor(0.7f);
  if (quitPlaceholder_)
    questionLabel_->SetCenter(quitPlaceholder_->GetCenterX(), quitPlaceholder_->GetCenterY());
  // Settings are written before the popup is revealed, so they do not depend on which button is
  // pressed.
  quandor::QNDUserDefaults::standardUserDefaults()->synchronize();
  if (GameUtil::GetInstance()->getSaveUserDataToServer()) {
    if (GVBUserData* record = GVBUserData::GetInstance()) record->SaveUserDataToServer();
  }
  RevealScreen();
}

Button* ExitGamePopup::makeButton(const std::string& frameName, engine::VoidHandler function, int x, int y) {
  // The false exempts these buttons from the screen's CanEnableTouchAtPoint test.
  auto* button = new Button(this, function, false);
  button->LoadFrameWithName(frameName);
  button->SetTexture(quandor::QNDTextureCache::GetTextureWithName(button->GetTextureName()));
  button->SetCenter(static_cast<float>(x), static_cast<float>(y));
  button->SetObjectName(frameName);
  AddToInteractiveList(button);
  return button;
}

quandor::QNDBasicObject* ExitGamePopup::CreateCustomObject(const std::string& frameName,
                                                           const std::string& type, int x, int y, int, int) {
  if (type != "Button") return nullptr;
  engine::log("name %s", frameName.c_str());
  // Tested before "Ok", so a name containing both makes a Close button. A repeated match replaces
  // the member after releasing the earlier button.
  if (frameName.find("Close") != std::string::npos) {
    Button* button = makeButton(frameName, ENGINE_VOID_HANDLER(ExitGamePopup::OnCloseClick), x, y);
    engine::safeRelease(closeButton_);
    closeButton_ = button;
  } else if (frameName.find("Ok") != std::string::npos) {
    Button* button = makeButton(frameName, ENGINE_VOID_HANDLER(ExitGamePopup::OnYesClick), x, y);
    engine::safeRelease(okButton_);
    okButton_ = button;
    engine::log("ExitGamePopup::Ok");
  }
  return nullptr;
}

void ExitGamePopup::Draw() {
  DisplayContainer::Draw();
  if (closeButton_) closeButton_->Draw();
  if (okButton_) okButton_->Draw();
  if (questionLabel_) questionLabel_->Draw();
}

void ExitGamePopup::OnCloseClick() { ExitScreen(); }

void ExitGamePopup::OnNoClick() { ExitScreen(); }

// The result is ignored: if the method is not found, nothing happens and the popup stays open.
void ExitGamePopup::OnYesClick() { ExitGameJni(this); }

}  // namespace gvb
