/*
 * Shows one set of collectibles as a scrolling two-column grid beside a details panel, lets the
 * player buy the selected one, and pays out a reward for the set. Layout loading fills the
 * positions, then LoadContent builds the panel and the buttons, which point at each other: a tap
 * sends the button's collectible to the panel, and a purchase goes from the popup to the panel and
 * back to the button that was tapped. Pictures may still be downloading, so Update keeps retrying
 * those not yet shown. Ownership counts are read from the user record, while each button and the
 * panel cache a locked flag that purchases and claims must refresh.
 */
#include "game/inventory/InventoryCollectablesDetailsScreen.h"

#include <cctype>

#include "engine/Log.h"
#include "engine/MatrixStack.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDUtils.h"
#include "game/analytics/AnalyticManager.h"
#include "game/inventory/CollectibleSet.h"
#include "game/inventory/InventoryCollectablesScreen.h"
#include "game/rooms/CollectibleDownloadManager.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/round/RoundNotifications.h"
#include "game/session/CollectibleVO.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/session/RewardVO.h"
#include "game/startup/StartupLights.h"
#include "game/store/GVBInGamePurchases.h"
#include "game/store/StoreEntrances.h"
#include "game/store/StoreNotifications.h"
#include "game/store/ValidatePurchaseScreen.h"
#include "publisher/analytics/ZephrinAnalyticsManager.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

namespace {

// Stands in for a collectible's picture in both the details panel and the purchase popup while its
// file cannot be loaded.
constexpr const char* kBoxFrame = "InventoryCollectiblesDetails_00/CollectiablesBox";

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}
quandor::QNDScreenManager* screens() { return quandor::EngineUtils::GetInstance()->screenManager; }

quandor::QNDBMFontLabel* makeLabel(const char* font, float width, float scale) {
  auto* l = new quandor::QNDBMFontLabel(font, width, quandor::QNDBMFontLabel::kAlignCenter);
  l->SetScaleFromCenter(scale);
  return l;
}

// Locked pictures are darkened to 0.4 of their colour and unlocked ones get full colour back, so
// one call serves both directions. Null is accepted because a grid button may not have its picture
// yet.
void grey(quandor::QNDBasicObject* o, bool locked) {
  if (!o) return;
  const float v = locked ? 0.4f : 1.0f;
  o->SetColor(v, v, v, 1);
}

// Without a collectible or a user record the count is 0, which callers treat as locked.
int owned(CollectibleVO* c) {
  GVBUserData* record = GVBUserData::GetInstance();
  return c && record ? CollectibleSet::OwnedCount(record->collectibles, c->getId()) : 0;
}

}  // namespace

// The remainder picks the column and the quotient the row. With a button height of 60, index 3
// lies 65 to the right of the origin and 65 below it, as the row pitch is the height plus a gap of
// 5.
engine::Point CollectibleGridPosition(int index, const engine::Point& origin, float buttonHeight) {
  return engine::Point(origin.x + 65.0f * static_cast<float>(index % 2),
                       origin.y - (buttonHeight + 5) * static_cast<float>(index / 2));
}

// Uses the same row pitch as CollectibleGridPosition, so a change to the gap has to be made in
// both. The division is whole: 8 buttons of height 55 give 60 * 4 = 240.
float CollectibleGridExtent(int buttons, float buttonHeight) {
  return (buttonHeight + 5) * static_cast<float>(buttons / 2);
}

// ---- Grid button.

InventoryCollectablesButton::InventoryCollectablesButton(CollectibleVO* collectible,
                                                         CollectibleDetails* panel, bool locked)
    : Button(nullptr, nullptr, true), collectible_(collectible), panel_(panel), locked_(locked) {
  SetCallback(this, ENGINE_VOID_HANDLER(InventoryCollectablesButton::OnIconSelected));
  engine::safeRetain(collectible_);
}

InventoryCollectablesButton::~InventoryCollectablesButton() {
  if (picture_) {
    ReleaseInventoryPicture(picturePath_);
    picture_->release();
  }
  engine::safeRelease(collectible_);
}

// A false result leaves placing and tinting undone. A new picture starts without the locked look,
// so tint() has to follow each successful replacement.
void InventoryCollectablesButton::SetButtonImage(const std::string& path) {
  if (!ReplaceInventoryPicture(picture_, picturePath_, path)) return;
  picture_->SetCenter(GetCenterX(), GetCenterY());
  picture_->SetScaleFromCenter(0.6f);
  tint();
}

// Called by the screen on each update. It retries until a picture exists, which is how an image
// that finishes downloading after the screen opened still appears; after that it costs one check.
void InventoryCollectablesButton::Update() {
  if (!picture_ && collectible_)
    SetButtonImage(InventoryPicturePath("Collectibles", collectible_->getFeedImageURL()));
}

// Passes itself along so that the panel can later unlock exactly this button after a purchase.
void InventoryCollectablesButton::OnIconSelected() {
  if (panel_) panel_->SetDetails(collectible_, this, locked_);
}

// Compares ids instead of pointers, because the purchased record may be another object for the
// same collectible. A button already unlocked is left alone.
void InventoryCollectablesButton::CollectiblePurchased(CollectibleVO* collectible) {
  if (locked_ && collectible && collectible_ && collectible->getId() == collectible_->getId()) {
    locked_ = false;
    tint();
  }
}

// Reads the count again after a claim. A count of 0 locks the button, while 1 or more leaves its
// state unchanged; this method never unlocks.
void InventoryCollectablesButton::OnCollectibleSetComplete() {
  if (owned(collectible_) < 1) {
    locked_ = true;
    tint();
  }
}

void InventoryCollectablesButton::tint() { grey(picture_, locked_); }

// The picture is a separate object and does not follow the button by itself, so it is centred on
// the button again before each draw.
void InventoryCollectablesButton::Draw() {
  Button::Draw();
  if (picture_) {
    picture_->SetCenter(GetCenterX(), GetCenterY());
    picture_->Draw();
  }
}

// ---- Details panel.

CollectibleDetails::CollectibleDetails(CollectibleVO* collectible, const Positions& at, bool locked)
    : nameLabel_(makeLabel("tahomaBD_56", 80, 0.6f)),
      descriptionLabel_(makeLabel("tahoma_56", 150, 0.4f)),
      countLabel_(makeLabel("tahomaBD_56", 50, 0.4f)),
      priceLabel_(makeLabel("tahomaBD_56", 50, 0.5f)),
      countIcon_(new quandor::QNDBasicObject()),
      locked_(locked),
      at_(at),
      buy_(new Button(this, ENGINE_VOID_HANDLER(CollectibleDetails::OnBuyButtonClicked), false)) {
  ShowInventoryFrame(this, "InventoryCollectiblesDetails_00/Base1");
  SetCenter(at.panel.x, at.panel.y);
  nameLabel_->SetColor(1, 1, 0, 0.7f);
  ShowInventoryFrame(countIcon_, "InventoryCollectiblesDetails_00/CollectiblesNumber");
  countIcon_->SetCenter(at.count.x, at.count.y);
  ShowInventoryFrame(buy_, "InventoryCollectiblesDetails_00/Customize");
  buy_->SetCenter(at.buy.x, at.buy.y);
  buy_->SetTouchExtraOffsetX(10);
  buy_->SetTouchExtraOffsetY(10);
  nameLabel_->SetOrigin(at.name);
  descriptionLabel_->SetOrigin(at.description);
  countLabel_->SetOrigin(at.count);
  priceLabel_->SetOrigin(at.price);
  SetDetails(collectible, nullptr, locked);
}

CollectibleDetails::~CollectibleDetails() {
  // The path is given back only after a successful load. A panel showing the box frame has a
  // picture object but no loaded file to release.
  if (pictureLoaded_) ReleaseInventoryPicture(picturePath_);
  engine::safeRelease(picture_);
  for (quandor::QNDBMFontLabel* l : {nameLabel_, descriptionLabel_, countLabel_, priceLabel_}) l->release();
  countIcon_->release();
  buy_->release();
  engine::safeRelease(collectible_);
}

// The new collectible is retained before the old one is released, because OnPurchaseSuccess and
// ClaimReward pass the one already shown and might otherwise free it. The button is a plain
// pointer and may be null. The picture and the count are refreshed after collectible_ and locked_
// are set, since both read the members.
void CollectibleDetails::SetDetails(CollectibleVO* collectible, InventoryCollectablesButton* button,
                                    bool locked) {
  engine::safeRetain(collectible);
  engine::safeRelease(collectible_);
  collectible_ = collectible;
  button_ = button;
  locked_ = locked;
  SetCollectibleImage();
  nameLabel_->SetText(collectible_ ? collectible_->getName() : "");
  descriptionLabel_->SetText(collectible_ ? collectible_->getDescription() : "");
  countLabel_->SetText(std::to_string(GetCollectibleCount()));
  priceLabel_->SetText(collectible_ ? quandor::QNDUtils::FormatNumberWithComma(collectible_->getValue())
                                    : "");
}

// Always makes a new picture object, releasing the old file under the old path before picturePath_
// is overwritten. A loaded picture is scaled to 0.8 and the box frame keeps its own size. The
// screen calls this again while the real picture is missing.
void CollectibleDetails::SetCollectibleImage() {
  if (pictureLoaded_) ReleaseInventoryPicture(picturePath_);
  engine::safeRelease(picture_);
  picture_ = new quandor::QNDBasicObject();
  picturePath_ = collectible_ ? InventoryPicturePath("Collectibles", collectible_->getFeedImageURL()) : "";
  pictureLoaded_ = LoadInventoryPicture(picture_, picturePath_);
  if (pictureLoaded_) {
    picture_->SetCenter(at_.picture.x, at_.picture.y);
    picture_->SetScaleFromCenter(0.8f);
  } else {
    ShowInventoryFrame(picture_, kBoxFrame);
    picture_->SetCenter(at_.picture.x, at_.picture.y);
  }
  grey(picture_, locked_);
}

int CollectibleDetails::GetCollectibleCount() const { return owned(collectible_); }

// The popup gets this panel as its way to report success, through OnPurchaseSuccess. Without a
// collectible no popup opens.
void CollectibleDetails::OnBuyButtonClicked() {
  if (collectible_ && screens()) screens()->AddScreen(new CollectiblePurchaseScreen(collectible_, this));
}

// Unlocks the panel and the linked button, then runs SetDetails on the same collectible to reload
// the picture in full colour and read the new count. The button checks the id itself.
void CollectibleDetails::OnPurchaseSuccess(CollectibleVO* collectible) {
  locked_ = false;
  if (button_) button_->CollectiblePurchased(collectible);
  SetDetails(collectible_, button_, false);
}

void CollectibleDetails::Draw() {
  quandor::QNDBasicObject::Draw();
  if (picture_) picture_->Draw();
  countIcon_->Draw();
  countLabel_->Draw();
  nameLabel_->Draw();
  descriptionLabel_->Draw();
  buy_->Draw();
  priceLabel_->Draw();
}

// ---- Details screen.

InventoryCollectablesDetailsScreen::InventoryCollectablesDetailsScreen(engine::Array* set)
    : buttons_(engine::Array::createRetained()) {
  setTreasuresInRoom(set ? set : engine::Array::create());
  setReward(CollectibleSet::FindReward(CollectibleSet::kSetRewardId));
  GVBUserData* record = GVBUserData::GetInstance();
  claimed_ = record && CollectibleSet::IsClaimed(set_, record->collectibleSetComplete);
  setHdFactor();
}

// Drops the grid buttons before the panel they point to. The claim button and the two reward
// labels are released here because they are never added as display children.
InventoryCollectablesDetailsScreen::~InventoryCollectablesDetailsScreen() {
  buttons_->release();
  engine::safeRelease(panel_);
  engine::safeRelease(claimButton_);
  engine::safeRelease(dailyChips_);
  engine::safeRelease(rewardLabel_);
  engine::safeRelease(set_);
  engine::safeRelease(reward_);
}

void InventoryCollectablesDetailsScreen::setTreasuresInRoom(engine::Array* set) {
  engine::safeRetain(set);
  engine::safeRelease(set_);
  set_ = set;
}

void InventoryCollectablesDetailsScreen::setReward(RewardVO* reward) {
  engine::safeRetain(reward);
  engine::safeRelease(reward_);
  reward_ = reward;
}

// Queues the pictures of the whole "treasures" sheet, not just this set. The folder is created
// before anything is queued, and each file goes to the same path plus ".png" that the buttons and
// the panel load from. A record without a picture path is skipped, and a size of 0 or less is
// passed as kAnySize.
void InventoryCollectablesDetailsScreen::DownloadButtonImages() {
  quandor::QNDFileSaverAdapter::CreateFolderInPath(
      quandor::QNDFileSaverAdapter::GetFilePathInDocuments("Assets/Collectibles"));
  CollectibleDownloadManager* queue = CollectibleDownloadManager::GetInstance();
  engine::Array* all = zephrin::ZPGameDataManager::GetInstance()->GetVOArray<CollectibleVO>("treasures");
  for (engine::Object* o : *all) {
    auto* c = static_cast<CollectibleVO*>(o);
    const std::string path = InventoryPicturePath("Collectibles", c->getFeedImageURL());
    if (path.empty()) continue;
    const unsigned long size =
        c->getFileSize() > 0 ? static_cast<unsigned long>(c->getFileSize()) : DownloadHolder::kAnySize;
    queue->AddFilesToDownload(GameUtil::AssetServerBase() + c->getFeedImageURL(), path + ".png", size);
  }
  queue->StartDownload();
}

void InventoryCollectablesDetailsScreen::LoadContent() {
  DownloadButtonImages();
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  EnableSwipeUpdate();
  LayoutScreen("InventoryBg", 1);
  LayoutScreen("InventoryCollectiblesDetails", 1);
  rewards_ = GetLayoutObjectByName("Rewards");
  energyIcon_ = GetLayoutObjectByName("EnergyIcon");
  task_ = GetLayoutObjectByName("Task");
  quandor::QNDBasicObject* top = GetLayoutObjectByName("Yellowlinetop");
  quandor::QNDBasicObject* bottom = GetLayoutObjectByName("Yellowlinebottom");
  RevealScreen();

  // The grid: one button per collectible name, two per row.
  engine::Dictionary* byName = engine::Dictionary::create();
  int index = 0;
  for (engine::Object* o : *set_) {
    auto* c = dynamic_cast<CollectibleVO*>(o);
    // A name already in the grid is skipped, so duplicates in the set share one button. index
    // grows only for accepted collectibles, which keeps the grid free of holes.
    if (!c || byName->objectForKey(c->getName())) continue;
    const bool locked = owned(c) < 1;
    // The panel is made from the first usable collectible, after the layout has filled positions_.
    // An empty set therefore has neither panel nor buttons.
    if (!panel_) panel_ = new CollectibleDetails(c, positions_, locked);
    auto* button = new InventoryCollectablesButton(c, panel_, locked);
    if (!gridFrame_.empty()) ShowInventoryFrame(button, gridFrame_);
    const engine::Point at = CollectibleGridPosition(index++, gridOrigin_, buttonHeight_);
    button->SetCenter(at.x, at.y);
    button->SetButtonImage(InventoryPicturePath("Collectibles", c->getFeedImageURL()));
    buttons_->addObject(button);
    AddToInteractiveList(button);
    byName->setObject(button, c->getName());
    button->release();
  }
  // A panel exists only if at least one button was made, so index 0 is valid here. Selecting that
  // button links it to the panel, which was built without one.
  if (panel_) {
    static_cast<InventoryCollectablesButton*>(buttons_->objectAtIndex(0))->OnIconSelected();
    AddToInteractiveList(panel_->GetBuyButton());
  }
  if (top && bottom)
    clip_ = engine::Rect(startX_, bottom->GetCenterY(), endX_ - startX_,
                         top->GetCenterY() - bottom->GetCenterY());
  // The limit is the part of the grid that does not fit, with 10 units of slack, times the scale
  // factor. A grid extent of 240 in a clip height of 200 at scale 1 gives 240 - 190 = 50.
  scroll_.limit =
      (CollectibleGridExtent(index, buttonHeight_) - (clip_.size.height - 10)) * scroll_.scaleFactor;
  refreshClaimButton();
}

// Hides the button as well as disabling it, since it stays in the interactive list even when Draw
// leaves it out. Does nothing if the layout supplied no claim button.
void InventoryCollectablesDetailsScreen::refreshClaimButton() {
  if (!claimButton_) return;
  GVBUserData* record = GVBUserData::GetInstance();
  const bool claimable = !claimed_ && CollectibleSet::CanClaim(set_, record, reward_);
  if (claimable) {
    claimButton_->EnableButton();
  } else {
    claimButton_->DisableButton();
  }
  claimButton_->SetVisible(claimable);
}

// Checking the claim on each update means that a purchase completing the set brings up the claim
// button without any signal from the panel.
void InventoryCollectablesDetailsScreen::Update(long long) {
  for (engine::Object* o : *buttons_) static_cast<InventoryCollectablesButton*>(o)->Update();
  // Only a panel still without its picture reloads it: reloading a shown one
  // every frame would read the file again each time.
  if (panel_ && panel_->GetCollectible() && !panel_->HasPicture()) panel_->SetCollectibleImage();
  refreshClaimButton();
}

void InventoryCollectablesDetailsScreen::Draw() {
  InteractiveScreen::Draw();
  if (panel_) panel_->Draw();
  if (claimButton_ && claimButton_->IsVisible()) claimButton_->Draw();
  // The reward texts and the claimed mark exclude each other: once claimed_ is set the mark
  // replaces them. With no reward record and no claim, neither is shown.
  const bool showReward = !claimed_ && reward_;
  if (claimedImage_) claimedImage_->SetVisible(claimed_);
  for (quandor::QNDBasicObject* o : {task_, energyIcon_, rewards_})
    if (o) o->SetVisible(showReward);
  if (claimed_) {
    if (claimedImage_) claimedImage_->Draw();
  } else if (showReward) {
    if (dailyChips_) dailyChips_->Draw();
    if (rewardLabel_) rewardLabel_->Draw();
  }
  GameUtil::EnableClippingInRect(clip_.origin.x, clip_.origin.y, clip_.size.width, clip_.size.height);
  scroll_.Step();
  engine::matrix::push();
  // Moves only the drawing. The buttons keep their unscrolled centres, and CanEnableTouchAtPoint
  // gives them the same offset for touches.
  engine::matrix::translate(0, scroll_.offset, 0);
  for (engine::Object* o : *buttons_) static_cast<InventoryCollectablesButton*>(o)->Draw();
  engine::matrix::pop();
  GameUtil::DisableClipping();
}

quandor::QNDBasicObject* InventoryCollectablesDetailsScreen::CreateCustomObject(const std::string& frameName,
                                                                                const std::string& type,
                                                                                int x, int y, int w, int h) {
  const std::string name = LayoutObjectName(frameName);
  const engine::Point at(static_cast<float>(x), static_cast<float>(y));
  if (type == "Button") {
    engine::VoidHandler handler = nullptr;
    if (name == "CloseBtn") handler = ENGINE_VOID_HANDLER(InventoryCollectablesDetailsScreen::OnCloseClicked);
    if (name == "CustomizeBtn")
      handler = ENGINE_VOID_HANDLER(InventoryCollectablesDetailsScreen::OnCustomiseClicked);
    if (name == "AchievementsBtn")
      handler = ENGINE_VOID_HANDLER(InventoryCollectablesDetailsScreen::OnAchievementsClicked);
    if (name == "OverViewBtn")
      handler = ENGINE_VOID_HANDLER(InventoryCollectablesDetailsScreen::OnOverviewClicked);
    if (name == "BackArrow")
      handler = ENGINE_VOID_HANDLER(InventoryCollectablesDetailsScreen::OnBackToSummaryClicked);
    // Only the place of the buy button is taken from the layout. The details panel creates and
    // draws the button itself, so nothing is returned.
    if (name == "Customize") {
      positions_.buy = at;
      return nullptr;
    }
    // The claim button starts disabled and hidden until refreshClaimButton finds the set
    // claimable. It is kept out of the display children because Draw paints it after the panel.
    if (name == "Climrewarded") {
      engine::safeRelease(claimButton_);
      claimButton_ = ShowLayoutFrame(
          new Button(this, ENGINE_VOID_HANDLER(InventoryCollectablesDetailsScreen::ClaimReward), false),
          frameName, x, y);
      AddToInteractiveList(claimButton_);
      claimButton_->DisableButton();
      claimButton_->SetVisible(false);
      return nullptr;
    }
    if (!handler) return nullptr;
    auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
    AddToInteractiveList(button);
    addDisplayChild(button);
    return button;
  }
  if (type == "Text") {
    if (name == "DescriptionArea") positions_.description = at;
    if (name == "CollectialesName") positions_.name = at;
    if (name == "Coin") positions_.price = at;
    if (name == "CollectionTitle") {
      // Capitalises the first letter, so "plinda" gives "Plinda Collectibles". The empty check
      // guards world[0], and the cast to unsigned char is needed because toupper is undefined for
      // negative char values.
      std::string world = CollectibleSet::WorldOf(set_);
      if (!world.empty()) world[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(world[0])));
      auto* title =
          new quandor::QNDBMFontLabel("tahomaBDoutlined_56", 150, quandor::QNDBMFontLabel::kAlignLeft);
      title->SetText(world + " Collectibles");
      title->SetScaleFromCenter(0.5f);
      title->SetColor(1, 1, 1, 1);
      // Moves the title left by a quarter of the box width in whole units: with x 200 and w 150
      // the shift is 37 and the title starts at 163.
      title->SetOrigin(engine::Point(at.x - static_cast<float>(w / 4), at.y));
      addDisplayChild(title);
      return title;
    }
    // Kept as a member and not added as a display child, because Draw shows it only while the
    // reward is unclaimed. The text comes from reward_, which the constructor has already looked
    // up.
    if (name == "RewardItem1") {
      engine::safeRelease(rewardLabel_);
      rewardLabel_ = makeLabel("tahomaBD_56", 80, 1);
      rewardLabel_->SetScalingFactor(0.6f);
      rewardLabel_->SetText(reward_ ? quandor::QNDUtils::FormatNumberWithComma(reward_->getEnergy()) : "");
      rewardLabel_->SetColor(0, 0, 0, 1);
      rewardLabel_->SetOrigin(at);
    }
    // Only the "plinda" set gets this extra line. For other sets dailyChips_ stays null and Draw
    // skips it.
    if (name == "RewardItem3" && CollectibleSet::WorldOf(set_) == "plinda") {
      engine::safeRelease(dailyChips_);
      dailyChips_ = makeLabel("tahomaBD_56", 70, 1);
      dailyChips_->SetScalingFactor(0.4f);
      dailyChips_->SetText("+5 Daily Chips");
      dailyChips_->SetColor(0, 0, 0, 1);
      dailyChips_->SetOrigin(at);
    }
    return nullptr;
  }
  // The holder supplies the first button's position, the frame for all buttons, and with its
  // height the row pitch. A height of 60 puts the rows 65 apart.
  if (type == "Holder" && name == "CollectibleShader") {
    gridOrigin_ = at;
    buttonHeight_ = static_cast<float>(h);
    gridFrame_ = frameName;
  } else if (type == "Holder" && name == "CollectiablesBox") {
    positions_.picture = at;
  } else if (type == "CollectibleCount" && name == "CollectiblesNumber") {
    positions_.count = at;
  } else if (type == "Limit" && name == "StartLine") {
    startX_ = at.x;
  } else if (type == "Limit" && name == "EndLine") {
    endX_ = at.x;
  } else if (type == "Base" && name == "Base1") {
    positions_.panel = at;
  } else if (type == "Claimed" && name == "RewardsClaimed") {
    claimedImage_ = ShowLayoutFrame(new quandor::QNDBasicObject(), frameName, x, y);
    claimedImage_->SetVisible(false);
    addDisplayChild(claimedImage_);
    return claimedImage_;
  }
  return nullptr;
}

// Checks the claim again at the moment of the tap, because the state may have changed since the
// button was last refreshed; a refused claim only updates the button. After a successful one,
// claimed_ is set at once so that a second tap is refused. The buttons are updated before the
// panel, then the record is saved and listeners are told.
void InventoryCollectablesDetailsScreen::ClaimReward() {
  GVBUserData* record = GVBUserData::GetInstance();
  if (claimed_ || !CollectibleSet::CanClaim(set_, record, reward_)) {
    engine::log("Inventory: the set cannot be claimed now");
    refreshClaimButton();
    return;
  }
  const std::string world = CollectibleSet::WorldOf(set_);
  const int energy = CollectibleSet::Claim(set_, record, reward_);
  claimed_ = true;
  QNDGVBGameManager::GetInstance()->DoAddEnergy(energy);
  refreshClaimButton();
  for (engine::Object* o : *buttons_)
    static_cast<InventoryCollectablesButton*>(o)->OnCollectibleSetComplete();
  // Finds the button of the shown collectible by pointer, which works because the panel received
  // that pointer from a button. Its freshly updated locked flag goes to the panel; if no button
  // matches, the panel is shown as locked.
  if (panel_ && panel_->GetCollectible()) {
    InventoryCollectablesButton* shown = nullptr;
    for (engine::Object* o : *buttons_) {
      auto* b = static_cast<InventoryCollectablesButton*>(o);
      if (b->GetCollectible() == panel_->GetCollectible()) shown = b;
    }
    panel_->SetDetails(panel_->GetCollectible(), shown, shown ? shown->IsLocked() : true);
  }
  // The claim mark must outlive a save that never arrives, or the next start
  // would offer the reward again; the local copy carries it.
  zephrin::ZPUserDataManager::GetInstance()->SaveUserDataToLocal();
  record->SaveUserDataToServer();
  centre()->postNotification(RoundNotifications::kPlayerDataUpdate, nullptr);
  AnalyticManager::LogCollectibleSetComplete(world);
  AnalyticManager::LogEnergySource("coll_set_complete_" + world, energy, zephrin::SourceTypeFree, "");
}

// The flag is set before the new tab opens, so repeated taps during the exit open nothing more.
// The back arrow uses this path too and returns to the collectibles tab.
void InventoryCollectablesDetailsScreen::tab(InventoryTab t) {
  if (leaving_) return;
  leaving_ = true;
  OpenInventoryTab(t);
  ExitScreen();
}

void InventoryCollectablesDetailsScreen::OnBackToSummaryClicked() { tab(InventoryTab::Collectibles); }
void InventoryCollectablesDetailsScreen::OnCloseClicked() {
  leaving_ = true;
  ExitScreen();
}
void InventoryCollectablesDetailsScreen::OnCustomiseClicked() { tab(InventoryTab::Customize); }
void InventoryCollectablesDetailsScreen::OnAchievementsClicked() { tab(InventoryTab::Achievements); }
void InventoryCollectablesDetailsScreen::OnOverviewClicked() { tab(InventoryTab::Overview); }

bool InventoryCollectablesDetailsScreen::CanSwipeAtPoint(int x, int y) {
  return InventoryRectContains(clip_, x, y);
}

// Hands the current scroll offset to each button before a touch is tested, because scrolling
// otherwise exists only in the draw matrix. Without it a tap would hit the button that stood there
// before scrolling. Outside the clip rectangle it returns false and leaves the offsets as they
// are.
bool InventoryCollectablesDetailsScreen::CanEnableTouchAtPoint(int x, int y) {
  if (!InventoryRectContains(clip_, x, y)) return false;
  for (engine::Object* o : *buttons_) static_cast<Button*>(o)->SetTranslationY(scroll_.offset);
  return true;
}

// Only vertical movement scrolls the grid; the horizontal part is ignored.
void InventoryCollectablesDetailsScreen::UpdateSwipeSpeed(int, int dy) { scroll_.Swipe(dy); }

// ---- Purchase popup.

CollectiblePurchaseScreen::CollectiblePurchaseScreen(CollectibleVO* collectible, CollectibleDetails* panel)
    : panel_(panel) {
  setSelectedCollectible(collectible);
}

// Observing stops first, so that the notification centre keeps no pointer to a destroyed popup
// when a purchase is still pending. The picture object belongs to the display children, so just
// its loaded file is given back here.
CollectiblePurchaseScreen::~CollectiblePurchaseScreen() {
  stopObserving();
  if (pictureLoaded_) ReleaseInventoryPicture(picturePath_);
  engine::safeRelease(priceLabel_);
  engine::safeRelease(coinsLabel_);
  engine::safeRelease(collectible_);
}

void CollectiblePurchaseScreen::setSelectedCollectible(CollectibleVO* collectible) {
  engine::safeRetain(collectible);
  engine::safeRelease(collectible_);
  collectible_ = collectible;
}

// May be called repeatedly: the flag ensures that an observer is removed only if one was added.
// Closing, success and destruction all come through here.
void CollectiblePurchaseScreen::stopObserving() {
  if (observing_) centre()->removeObserver(this, StoreNotifications::kInGamePurchaseSuccess);
  observing_ = false;
}

void CollectiblePurchaseScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  LayoutScreen("Popup", 1);
  // This layout creates priceLabel_ through CreateCustomObject and supplies the holder that the
  // picture is centred on, so both are used only afterwards.
  LayoutScreen("CustomDaubPurchaseScreen", 1);
  if (quandor::QNDBasicObject* holder = GetLayoutObjectByName("DaubHolder")) {
    picture_ = new quandor::QNDBasicObject();
    picturePath_ = collectible_ ? InventoryPicturePath("Collectibles", collectible_->getFeedImageURL()) : "";
    pictureLoaded_ = LoadInventoryPicture(picture_, picturePath_);
    if (!pictureLoaded_) ShowInventoryFrame(picture_, kBoxFrame);
    picture_->SetCenter(holder->GetCenterX(), holder->GetCenterY());
    if (pictureLoaded_) picture_->SetScaleFromCenter(0.85f);
    addDisplayChild(picture_);
  }
  coinsLabel_ = makeLabel("tahomaBD_56", 145, 1);
  coinsLabel_->SetText("coins");
  // The word "coins" sits 30 units below the price. Without a price text in the layout it has no
  // place and stays hidden.
  if (priceLabel_)
    coinsLabel_->SetOrigin(engine::Point(priceLabel_->GetCenterX(), priceLabel_->GetCenterY() - 30));
  coinsLabel_->SetVisible(priceLabel_ != nullptr);
  if (priceLabel_) {
    // The label is referenced twice, by the display children and by this member. The extra retain
    // covers the second, which the destructor releases; the same applies to coinsLabel_.
    priceLabel_->retain();
    addDisplayChild(priceLabel_);
  }
  coinsLabel_->retain();
  addDisplayChild(coinsLabel_);
  RevealScreen();
}

quandor::QNDBasicObject* CollectiblePurchaseScreen::CreateCustomObject(const std::string& frameName,
                                                                       const std::string& type, int x, int y,
                                                                       int, int) {
  const std::string name = LayoutObjectName(frameName);
  // Any text element is taken as the price, whatever its name, and a later one replaces an earlier
  // one. It is raised by 8 units and not returned, because LoadContent adds it as a display child
  // itself.
  if (type == "Text") {
    engine::safeRelease(priceLabel_);
    priceLabel_ = makeLabel("tahomaBD_56", 145, 1);
    priceLabel_->SetText(collectible_ ? quandor::QNDUtils::FormatNumberWithComma(collectible_->getValue())
                                      : "");
    priceLabel_->SetOrigin(engine::Point(static_cast<float>(x), static_cast<float>(y + 8)));
    return nullptr;
  }
  if (type != "Button") return nullptr;
  engine::VoidHandler handler = nullptr;
  if (name == "CloseBtn") handler = ENGINE_VOID_HANDLER(CollectiblePurchaseScreen::OnCloseClicked);
  if (name == "BuyBtn") handler = ENGINE_VOID_HANDLER(CollectiblePurchaseScreen::OnBuyClicked);
  if (!handler) return nullptr;
  auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
  AddToInteractiveList(button);
  addDisplayChild(button);
  return button;
}

void CollectiblePurchaseScreen::OnBuyClicked() {
  GVBUserData* record = GVBUserData::GetInstance();
  // observing_ also means that a purchase is under way, so a second tap before the result arrives
  // does not start another.
  if (!collectible_ || !record || observing_) return;
  if (record->coins < static_cast<double>(collectible_->getValue())) ExitScreen();
  BuyWithCoins(static_cast<double>(collectible_->getValue()), [this] {
    // The observer is registered before the purchase starts, because a success posted during the
    // PurchaseCollectible call would otherwise be missed.
    centre()->addObserver(this, ENGINE_OBJECT_HANDLER(CollectiblePurchaseScreen::OnPurchaseSuccess),
                          StoreNotifications::kInGamePurchaseSuccess);
    observing_ = true;
    GVBInGamePurchases::GetInstance()->PurchaseCollectible(collectible_);
  });
}

// Once closed, the popup no longer passes a later success on to the panel.
void CollectiblePurchaseScreen::OnCloseClicked() {
  stopObserving();
  ExitScreen();
}

// The notification carries the purchased item, which may be of another kind or another
// collectible; the cast and the id check filter those out and leave the popup waiting. On a match
// the panel is updated before the popup exits.
void CollectiblePurchaseScreen::OnPurchaseSuccess(engine::Object* item) {
  auto* bought = dynamic_cast<CollectibleVO*>(item);
  if (!bought || !collectible_ || bought->getId() != collectible_->getId()) return;
  stopObserving();
  if (panel_) panel_->OnPurchaseSuccess(bought);
  ExitScreen();
}

}  // namespace gvb
