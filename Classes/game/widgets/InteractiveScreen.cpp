/*
 * Routes touches to the HUD, then to the registered buttons, then to swipe tracking. Only a
 * touch-down taken by the HUD stops there; moves and ends go on to the buttons as well. Buttons
 * are visited through a retained snapshot, since their callbacks may change the list. It also
 * offers helpers for subclasses, and opens the quit popup on the back key.
 */
#include "game/widgets/InteractiveScreen.h"

#include <vector>

#include "engine/Log.h"
#include "engine/MatrixStack.h"
#include "framework/EngineUtils.h"
#include "framework/QNDScreenManager.h"
#include "framework/ScreenFader.h"
#include "game/session/GameUtil.h"
#include "game/widgets/BingoHUD.h"
#include "game/widgets/Button.h"
#include "game/widgets/ExitGamePopup.h"

namespace gvb {

namespace {

// The buttons as they are now, each held for the length of one routing pass,
// so that a callback that changes the list never leaves the pass on a freed
// button.
class ButtonPass {
 public:
  // Works on a copy of the list, so buttons added or removed by a callback do not shift the
  // indices of the pass. The retain here is matched by the release in the destructor.
  explicit ButtonPass(engine::Array* list) : buttons_(list->snapshot()) {
    for (engine::Object* b : buttons_) b->retain();
  }
  ~ButtonPass() {
    for (engine::Object* b : buttons_) b->release();
  }
  // Not copyable, because a copy would release the same buttons again without having retained
  // them.
  ButtonPass(const ButtonPass&) = delete;
  ButtonPass& operator=(const ButtonPass&) = delete;
  std::size_t size() const { return buttons_.size(); }
  Button* at(std::size_t i) const { return static_cast<Button*>(buttons_[i]); }

 private:
  std::vector<engine::Object*> buttons_;
};

}  // namespace

InteractiveScreen::InteractiveScreen()
    : heightOffset_(static_cast<float>(quandor::EngineUtils::GetInstance()->getscreenHeightOffset())),
      interactiveList_(engine::Array::createRetained()) {}

InteractiveScreen::~InteractiveScreen() { interactiveList_->release(); }

void InteractiveScreen::AddToInteractiveList(Button* button) { interactiveList_->addObject(button); }

void InteractiveScreen::UpdateSwipeSpeed(int dx, int dy) {
  engine::log("InteractiveScreen::UpdateSwipeSpeed %d %d", dx, dy);
}

int InteractiveScreen::HUDY(int y) const {
  const float scale = quandor::EngineUtils::GetInstance()->getResolutionHandler();
  // With a height offset of 80 and scale 2, y = 100 becomes 100 - 80 / 4 = 80. The result is
  // truncated to an int.
  return static_cast<int>(y - heightOffset_ / (2 * scale));
}

void InteractiveScreen::HandleTouchAtX(int x, int y) {
  if (hud_ && hud_->HUDTouchAtX(x, HUDY(y))) return;
  const bool touchRectAllowed = CanEnableTouchAtPoint(x, y);
  ButtonPass pass(interactiveList_);
  // Walks from the last added button to the first, so where buttons overlap the newest takes the
  // touch and ends the loop.
  for (std::size_t i = pass.size(); i-- > 0;) {
    Button* button = pass.at(i);
    if (button->getEnableTouchRect() && !touchRectAllowed) continue;
    if (button->getInFirstLayer()) {
      button->HandleTouchAtX(static_cast<int>(ScreenToWorldX(static_cast<float>(x))),
                             static_cast<int>(ScreenToWorldY(static_cast<float>(y))));
      // Continues whatever the result, so a first-layer button may be held together with one
      // ordinary button.
      continue;
    }
    if (button->HandleTouchAtX(x, y)) break;
  }
  // A new touch forgets the old swipe; its first move then sets the starting point.
  if (swipeTracking_) swipeStarted_ = false;
}

void InteractiveScreen::HandleTouchMoveAtX(int x, int y) {
  if (hud_) hud_->HUDTouchMoveAtX(x, HUDY(y));
  ButtonPass pass(interactiveList_);
  // No early exit here: each button sees the move, so that a held one can release itself when the
  // touch leaves it.
  for (std::size_t i = 0; i < pass.size(); ++i) {
    Button* button = pass.at(i);
    if (button->getInFirstLayer())
      button->HandleTouchMoveAtX(static_cast<int>(ScreenToWorldX(static_cast<float>(x))),
                                 static_cast<int>(ScreenToWorldY(static_cast<float>(y))));
    else
      button->HandleTouchMoveAtX(x, y);
  }
  if (!swipeTracking_) return;
  // The first move only records a point, and later ones report the difference: moves to (100, 50)
  // and then (110, 50) give a speed of (10, 0). While CanSwipeAtPoint refuses, the last point is
  // kept, so the next accepted move covers the whole distance since then.
  if (swipeStarted_) {
    if (CanSwipeAtPoint(x, y)) {
      UpdateSwipeSpeed(static_cast<int>(x - lastSwipePoint_.x), static_cast<int>(y - lastSwipePoint_.y));
      lastSwipePoint_ = engine::Point(static_cast<float>(x), static_cast<float>(y));
    }
  } else {
    lastSwipePoint_ = engine::Point(static_cast<float>(x), static_cast<float>(y));
    swipeStarted_ = true;
  }
}

void InteractiveScreen::HandleTouchEndAtX(int x, int y) {
  if (hud_) hud_->HUDTouchEndAtX(x, HUDY(y));
  ButtonPass pass(interactiveList_);
  for (std::size_t i = pass.size(); i-- > 0;) {
    Button* button = pass.at(i);
    if (button->getInFirstLayer()) {
      button->HandleTouchEndAtX(static_cast<int>(ScreenToWorldX(static_cast<float>(x))),
                                static_cast<int>(ScreenToWorldY(static_cast<float>(y))));
      continue;
    }
    // Stops at the first button that reports a click. One that was held but released outside
    // returns false, and the loop goes on.
    if (button->HandleTouchEndAtX(x, y)) break;
  }
  // Needs at least one earlier move, so a plain tap reports no end speed. The swipe ends even
  // where CanSwipeAtPoint refuses the point.
  if (swipeTracking_ && swipeStarted_) {
    if (CanSwipeAtPoint(x, y))
      UpdateSwipeEndSpeed(static_cast<int>(x - lastSwipePoint_.x), static_cast<int>(y - lastSwipePoint_.y));
    swipeStarted_ = false;
  }
}

void InteractiveScreen::HandleBackButton() {
  const GameUtil* session = GameUtil::GetInstance();
  // The popup's constructor sets the first of these flags, so a second back press does nothing
  // while it exists.
  if (session->getExitPopupActive() || session->getPurchaseInProgress() || session->getLoadingInProgress())
    return;
  quandor::QNDScreenManager* manager = quandor::EngineUtils::GetInstance()->screenManager;
  if (manager) manager->AddScreen(new ExitGamePopup());
}

void InteractiveScreen::HUDDraw() {
  if (!hud_) return;
  // The push and pop confine the height offset to the HUD's own drawing.
  engine::matrix::push();
  engine::matrix::translate(0, heightOffset_, 0);
  hud_->HUDDraw();
  engine::matrix::pop();
}

void InteractiveScreen::EnableScreenFader() {
  auto* fader = new quandor::ScreenFader();
  fader->setAlpha(0.7f);
  addDisplayChild(fader);
}

Button* InteractiveScreen::GetButtonByName(const std::string& name) const {
  // Matched as a substring, so "Ok" also finds an object named "_00/OkBig". The earliest added
  // match wins, and callers must expect null.
  const std::string key = "_00/" + name;
  for (engine::Object* o : *interactiveList_) {
    auto* button = static_cast<Button*>(o);
    if (button->GetObjectName().find(key) != std::string::npos) return button;
  }
  engine::log("ERROR: Could not find Button Object by name %s", name.c_str());
  return nullptr;
}

// Shifts by half the screen's width offset, so an offset of 100 moves the object by -50. A null
// object is ignored.
void InteractiveScreen::MoveToLeftOffset(quandor::QNDBasicObject* object) {
  if (object)
    object->MoveX(static_cast<float>(-(quandor::EngineUtils::GetInstance()->getscreenWidthOffset() / 2)));
}

void InteractiveScreen::MoveToRightOffset(quandor::QNDBasicObject* object) {
  if (object)
    object->MoveX(static_cast<float>(quandor::EngineUtils::GetInstance()->getscreenWidthOffset() / 2));
}

}  // namespace gvb
