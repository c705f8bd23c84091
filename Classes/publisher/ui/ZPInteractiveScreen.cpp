/*
 * Fans a screen's touches and its enable and disable calls out to the buttons registered with it,
 * walking a copy of the list so that a button may alter the list while it is being called. Lookup
 * by name calls no button handlers and walks the list itself. The array holds plain engine objects
 * that are cast back unchecked, so only a ZPButton may be put into it, also through GetButtons.
 */
#include "publisher/ui/ZPInteractiveScreen.h"

#include "engine/Log.h"
#include "publisher/ui/ZPButton.h"
#include "publisher/ui/ZPScreenFader.h"

namespace zephrin {

namespace {

// Each button of the list, in order, from a snapshot: a callback may change
// the list.
template <class Fn>
void eachButton(const engine::Array* buttons, Fn fn) {
  for (engine::Object* o : buttons->snapshot()) fn(static_cast<ZPButton*>(o));
}

}  // namespace

// The array lives as long as the screen, so no method here tests it for null.
ZPInteractiveScreen::ZPInteractiveScreen() : buttons_(engine::Array::createRetained()) {}

ZPInteractiveScreen::~ZPInteractiveScreen() { buttons_->release(); }

void ZPInteractiveScreen::HandleTouchAtX(int x, int y) {
  eachButton(buttons_, [&](ZPButton* b) { b->HandleTouchAtX(static_cast<float>(x), static_cast<float>(y)); });
}

void ZPInteractiveScreen::HandleTouchMoveAtX(int x, int y) {
  eachButton(buttons_,
             [&](ZPButton* b) { b->HandleTouchMoveAtX(static_cast<float>(x), static_cast<float>(y)); });
}

void ZPInteractiveScreen::HandleTouchEndAtX(int x, int y) {
  eachButton(buttons_,
             [&](ZPButton* b) { b->HandleTouchEndAtX(static_cast<float>(x), static_cast<float>(y)); });
}

void ZPInteractiveScreen::AddToInteractiveList(ZPButton* button) {
  if (button) buttons_->addObject(button);
}

void ZPInteractiveScreen::DisableAllButtons() { DisableAllButtonsExcept(nullptr); }

void ZPInteractiveScreen::EnableAllButtons() { EnableAllButtonsExcept(nullptr); }

// DisableAllButtons arrives here with a null except, so an override of this method changes both.
void ZPInteractiveScreen::DisableAllButtonsExcept(const engine::Array* except) {
  eachButton(buttons_, [&](ZPButton* b) {
    if (!except || !except->containsObject(b)) b->DisableButton();
  });
}

void ZPInteractiveScreen::EnableAllButtonsExcept(const engine::Array* except) {
  eachButton(buttons_, [&](ZPButton* b) {
    if (!except || !except->containsObject(b)) b->EnableButton();
  });
}

ZPButton* ZPInteractiveScreen::GetButtonByName(const std::string& name) const {
  for (engine::Object* o : *buttons_) {
    auto* b = static_cast<ZPButton*>(o);
    // A partial match counts: asking for Play also finds AutoPlay when that button was added
    // earlier.
    if (b->GetObjectName().find(name) != std::string::npos) return b;
  }
  engine::log("ERROR: Could not find Button Object by name %s", name.c_str());
  return nullptr;
}

void ZPInteractiveScreen::AddScreenFaderWithAlpha(float alpha) {
  addDisplayChild(new quandor::ZPScreenFader(alpha));
}

}  // namespace zephrin
