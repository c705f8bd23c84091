/*
 * Builds the popups shown after a purchase on one common frame. LoadContent lays out two sheets,
 * and CreateCustomObject turns their buttons and texts into widgets by asking the concrete popup
 * for a handler (ButtonHandler) or a label (MakeText); null from either leaves the object out.
 * Each popup takes its pack, balance or quantity in its constructor, so these are fixed before any
 * label is made. AfterLayout then hides what does not apply.
 */
#include "game/store/PurchaseSuccessScreens.h"

#include <cstdio>

#include "framework/QNDBMFontLabel.h"
#include "framework/QNDString.h"
#include "framework/QNDUtils.h"
#include "framework/ZPGenericUtils.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/startup/StartupLights.h"
#include "game/store/GVBInAppManager.h"
#include "game/store/StoreLayout.h"
#include "game/widgets/Button.h"
#include "publisher/inapp/ZPInAppManager.h"

namespace gvb {

namespace {

// An empty id gives null without asking the store, so callers have a single "no pack" case to
// handle.
zephrin::ZPCoinPackageVO* packWithId(const std::string& id) {
  return id.empty() ? nullptr : zephrin::ZPInAppManager::GetInstance()->GetInAppVOWithOutPackName(id);
}

}  // namespace

// ---- The shared frame.

void PurchaseSuccessScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  // The common sheet goes first and the popup's own second. AfterLayout has to follow both,
  // because it looks up objects they created, and it comes before RevealScreen so that those
  // objects are already hidden when the popup appears.
  LayoutScreen("Popup", 1);
  LayoutScreen(layout_, 1);
  AfterLayout();
  RevealScreen();
  if (GVBUserData* record = GVBUserData::GetInstance()) record->SaveUserDataToServer();
}

// Overrides test their own names first and fall back to this one, which is how "Close" works in
// each popup. A null handler makes CreateCustomObject skip the button.
engine::VoidHandler PurchaseSuccessScreen::ButtonHandler(const std::string& name) {
  return name == "Close" ? ENGINE_VOID_HANDLER(PurchaseSuccessScreen::Close) : nullptr;
}

quandor::QNDBMFontLabel* PurchaseSuccessScreen::Label(const std::string& text, int alignment, float scale,
                                                      float x, float y) {
  auto* label = new quandor::QNDBMFontLabel("tahomaBD_56", text, 0, alignment);
  label->SetScaleFromCenter(scale);
  label->SetOrigin(engine::Point(x, y));
  return label;
}

quandor::QNDBasicObject* PurchaseSuccessScreen::CreateCustomObject(const std::string& frameName,
                                                                   const std::string& type, int x, int y,
                                                                   int width, int) {
  if (type == "Button") {
    // Only the last path component counts, so a frame "a/b/Close" is handled as "Close".
    const std::string name = quandor::QNDString::getLastPathComponent(frameName);
    engine::VoidHandler handler = ButtonHandler(name);
    // Tested before the button is created, so an unknown name allocates nothing.
    if (!handler) return nullptr;
    auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
    // Buttons carry the short name because GetNamedButton compares for equality; texts below keep
    // their whole frame name because GetLabel searches inside it.
    button->SetObjectName(name);
    if (name == "Close") {
      button->SetTouchExtraOffsetX(15);
      button->SetTouchExtraOffsetY(15);
    }
    // GetNamedButton searches the interactive list and GetLabel the display children, so a button
    // missing from this list could not be found by AfterLayout.
    AddToInteractiveList(button);
    addDisplayChild(button);
    return button;
  }
  if (type == "Text") {
    quandor::QNDBMFontLabel* label = MakeText(frameName, x, y, width);
    if (!label) return nullptr;
    label->SetObjectName(frameName);
    addDisplayChild(label);
    return label;
  }
  return nullptr;
}

Button* PurchaseSuccessScreen::GetNamedButton(const std::string& name) const {
  for (engine::Object* o : *GetInteractiveList())
    if (auto* button = dynamic_cast<Button*>(o); button && button->GetObjectName() == name) return button;
  return nullptr;
}

quandor::QNDBMFontLabel* PurchaseSuccessScreen::GetLabel(const std::string& part) const {
  // The first match wins: "BonusItem" would return whichever of the count and price labels was
  // added first, so pass a part that fits one name.
  for (engine::Object* o : *getDisplayChildren())
    if (auto* label = dynamic_cast<quandor::QNDBMFontLabel*>(o);
        label && storelayout::Contains(label->GetObjectName(), part.c_str()))
      return label;
  return nullptr;
}

// ---- Coins and energy: the next pack offered.

PurchaseSuccessCoinScreen::PurchaseSuccessCoinScreen(const std::string& offeredPackId)
    : PurchaseSuccessCoinScreen("PurchaseSuccessCoinScreen", offeredPackId, false) {}

// The coin and energy popups both end up here and differ in layout and price format. The pack is
// looked up once, and pack_ stays null when the id is empty or the lookup finds nothing.
PurchaseSuccessCoinScreen::PurchaseSuccessCoinScreen(const std::string& layout,
                                                     const std::string& offeredPackId, bool energy)
    : PurchaseSuccessScreen(layout), pack_(packWithId(offeredPackId)), energy_(energy) {}

std::string PurchaseSuccessCoinScreen::PriceText() const {
  char text[64];
  // A price of 4.99 gives "For $  4.99 " for coins and "For $ 4.99 " for energy. Without a pack
  // the price reads 0.00, but MakeText makes no label in that case.
  std::snprintf(text, sizeof text, energy_ ? "For $ %.2f " : "For $  %.2f ", pack_ ? pack_->getPrice() : 0.0);
  return text;
}

engine::VoidHandler PurchaseSuccessCoinScreen::ButtonHandler(const std::string& name) {
  if (name == "BuyNow") return ENGINE_VOID_HANDLER(PurchaseSuccessCoinScreen::OnBuyNow);
  return PurchaseSuccessScreen::ButtonHandler(name);
}

quandor::QNDBMFontLabel* PurchaseSuccessCoinScreen::MakeText(const std::string& name, int x, int y,
                                                             int width) {
  if (!pack_) return nullptr;  // nothing to show without the offered pack
  // The purchased and bonus counts both show this one amount, at different scales and alignments.
  const std::string amount = quandor::QNDUtils::FormatNumberWithComma(pack_->getValue());
  const float fx = static_cast<float>(x), fy = static_cast<float>(y), w = static_cast<float>(width);
  if (storelayout::Contains(name, "PurchasedItemCount"))
    return Label(amount, quandor::QNDBMFontLabel::kAlignCenter, 1.5f, fx, fy);
  // The bonus texts are shifted a quarter of their frame's width from x: with x 100 and width 80,
  // the count is right-aligned at 120 and the price left-aligned at 80.
  if (storelayout::Contains(name, "BonusItemCount"))
    return Label(amount, quandor::QNDBMFontLabel::kAlignRight, 0.6f, fx + w / 4, fy);
  if (storelayout::Contains(name, "BonusItemPrice"))
    return Label(PriceText(), quandor::QNDBMFontLabel::kAlignLeft, 0.5f, fx - w / 4, fy);
  return nullptr;
}

void PurchaseSuccessCoinScreen::AfterLayout() {
  // ButtonHandler accepts "BuyNow" whether or not there is a pack, so the button exists by now and
  // has to be both hidden and disabled here.
  if (pack_) return;
  if (Button* buy = GetNamedButton("BuyNow")) {
    buy->SetVisible(false);
    buy->DisableButton();
  }
}

void PurchaseSuccessCoinScreen::OnBuyNow() {
  // The popup leaves before the purchase starts. Without a pack this only closes it.
  ExitScreen();
  if (pack_) GVBInAppManager::GetInstance()->BuyProduct(pack_);
}

// ---- The bonus popup: the new balance.

BonusPurchaseSuccessScreen::BonusPurchaseSuccessScreen(const std::string& boughtPackId)
    : PurchaseSuccessScreen("BonusPurchaseSuccessScreen") {
  zephrin::ZPCoinPackageVO* pack = packWithId(boughtPackId);
  GVBUserData* record = GVBUserData::GetInstance();
  // Without a pack or a record kind_ stays kNone and the balance empty, so the text label is blank
  // and AfterLayout hides neither icon.
  if (!pack || !record) return;
  if (pack->getCategory() == "coins") {
    kind_ = kCoins;
    const long long coins = static_cast<long long>(record->coins);
    // The limit is exclusive: 1,000,000 is still written with commas, while 1,000,001 goes through
    // CoinFormatter. The balance is read once here, so later changes to the record do not reach an
    // open popup.
    balance_ = coins > 1000000 ? GameUtil::GetInstance()->CoinFormatter(static_cast<long>(coins))
                               : quandor::QNDUtils::FormatNumberWithComma(coins);
  } else if (pack->getCategory() == "chips") {
    kind_ = kEnergy;
    balance_ = quandor::QNDUtils::FormatNumberWithComma(record->energy);
  }
}

engine::VoidHandler BonusPurchaseSuccessScreen::ButtonHandler(const std::string& name) {
  if (name == "Continue") return ENGINE_VOID_HANDLER(PurchaseSuccessScreen::Close);
  return PurchaseSuccessScreen::ButtonHandler(name);
}

quandor::QNDBMFontLabel* BonusPurchaseSuccessScreen::MakeText(const std::string& name, int x, int y, int) {
  // The icon names also contain "BonusPurchase", but MakeText is asked only about objects of type
  // "Text".
  if (!storelayout::Contains(name, "BonusPurchase")) return nullptr;
  return Label(balance_, quandor::QNDBMFontLabel::kAlignCenter, 1.5f, static_cast<float>(x),
               static_cast<float>(y));
}

void BonusPurchaseSuccessScreen::AfterLayout() {
  quandor::QNDBasicObject* coinIcon = GetLayoutObjectByName("BonusPurchaseCoinIcon");
  quandor::QNDBasicObject* energyIcon = GetLayoutObjectByName("BonusPurchaseEnergyIcon");
  // Each kind hides the other's icon. The null checks allow for a layout that lacks one of them.
  if (kind_ == kCoins && energyIcon) energyIcon->SetVisible(false);
  if (kind_ == kEnergy && coinIcon) coinIcon->SetVisible(false);
}

// ---- Power-ups.

engine::VoidHandler PurchaseSuccessPowerUpScreen::ButtonHandler(const std::string& name) {
  if (name == "Continue") return ENGINE_VOID_HANDLER(PurchaseSuccessScreen::Close);
  if (name == "RateUs") return ENGINE_VOID_HANDLER(PurchaseSuccessPowerUpScreen::OnRateUs);
  return PurchaseSuccessScreen::ButtonHandler(name);
}

quandor::QNDBMFontLabel* PurchaseSuccessPowerUpScreen::MakeText(const std::string& name, int x, int y, int) {
  if (!storelayout::Contains(name, "PowerUpCollected")) return nullptr;
  // Written without commas, unlike the coin counts: 1500 appears as "1500".
  return Label(std::to_string(quantity_), quandor::QNDBMFontLabel::kAlignCenter, 1.5f, static_cast<float>(x),
               static_cast<float>(y));
}

void PurchaseSuccessPowerUpScreen::OnRateUs() {
  quandor::ZPGenericUtils::GetInstance()->OpenURL(kStorePage);
  ExitScreen();
}

}  // namespace gvb
