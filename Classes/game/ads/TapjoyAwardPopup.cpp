/*
 * Shows a fixed amount of coins with one button to close it. LoadContent lays out two layouts, and
 * CreateCustomObject supplies the button and the label for the elements it recognises by type and
 * name. The popup keeps its own reference to both until it is destroyed; the button and the back
 * key both end in ExitScreen.
 */
#include "game/ads/TapjoyAwardPopup.h"

#include "framework/QNDBMFontLabel.h"
#include "framework/QNDUtils.h"
#include "game/startup/StartupLights.h"
#include "game/widgets/Button.h"

namespace gvb {

TapjoyAwardPopup::TapjoyAwardPopup(int points) : points_(points) {}

TapjoyAwardPopup::~TapjoyAwardPopup() {
  // Gives back the references taken by retain() in CreateCustomObject; the display list's
  // references are separate.
  engine::safeRelease(collectButton_);
  engine::safeRelease(amountLabel_);
}

std::string TapjoyAwardPopup::GetAmountText() const {
  return quandor::QNDUtils::FormatNumberWithComma(points_);
}

void TapjoyAwardPopup::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  LayoutScreen("Popup", 1);
  LayoutScreen("TapJoyEarnedPopup", 1);
}

void TapjoyAwardPopup::HandleBackButton() { ExitScreen(); }

void TapjoyAwardPopup::OnCollectClick() { ExitScreen(); }

quandor::QNDBasicObject* TapjoyAwardPopup::CreateCustomObject(const std::string& frameName,
                                                              const std::string& type, int x, int y, int,
                                                              int) {
  // The type must match exactly, but the name may hold the marker anywhere, so prefixes and
  // suffixes in the layout's frame names do not matter.
  if (type == "Button" && frameName.find("CollectNowBtn") != std::string::npos) {
    auto* button = ShowLayoutFrame(
        new Button(this, ENGINE_VOID_HANDLER(TapjoyAwardPopup::OnCollectClick), false), frameName, x, y);
    AddToInteractiveList(button);
    button->retain();  // this popup's own; the display list takes the creation reference
    addDisplayChild(button);
    // Should a layout hold a second matching element, the button kept before is released here
    // before the pointer moves on.
    engine::safeRelease(collectButton_);
    collectButton_ = button;
    return button;
  }
  if (type == "Text" && frameName.find("CoinAmt") != std::string::npos) {
    auto* label = new quandor::QNDBMFontLabel("tahomaBDoutlined_56", GetAmountText(), 100,
                                              quandor::QNDBMFontLabel::kAlignCenter);
    label->SetScalingFactor(1.9f);
    label->SetOrigin(engine::Point(static_cast<float>(x), static_cast<float>(y)));
    label->retain();
    addDisplayChild(label);
    engine::safeRelease(amountLabel_);
    amountLabel_ = label;
    return label;
  }
  // Null for each element that is neither the Collect button nor the amount.
  return nullptr;
}

}  // namespace gvb
