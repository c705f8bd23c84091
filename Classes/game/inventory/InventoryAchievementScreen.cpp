/*
 * Builds a scrolling list of achievement rows from a template that the layout supplies. While the
 * layouts load, CreateCustomObject mostly records frame names and positions instead of making
 * objects; ArrangeAchievementList then creates one cell per record from them, so it has to run
 * after the layouts. Each cell gets its positions once, moved down by its row's distance, and
 * keeps them unscrolled. Draw advances the shared scroll state and shifts the whole list with one
 * matrix translation inside the clip rectangle. The tab and close handlers share leaving_, so that
 * a tab is opened at most once.
 */
#include "game/inventory/InventoryAchievementScreen.h"

#include "engine/MatrixStack.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDUtils.h"
#include "game/session/AchievementsVO.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/session/RewardVO.h"
#include "game/startup/StartupLights.h"
#include "game/widgets/Button.h"
#include "publisher/gamedata/ZPBasicVO.h"
#include "publisher/gamedata/ZPGameDataManager.h"

namespace gvb {

namespace {

quandor::QNDBMFontLabel* makeLabel(float width, float scale) {
  auto* l = new quandor::QNDBMFontLabel("tahomaBD_56", width, quandor::QNDBMFontLabel::kAlignCenter);
  l->SetScalingFactor(scale);
  return l;
}

// An empty frame name gives null, so lock_, completed_ and rewardsIcon_ may each be null and need
// a check before use.
quandor::QNDBasicObject* frameObject(const std::string& frame) {
  return frame.empty() ? nullptr : NewInventoryFrameObject(frame);
}

void drawIf(quandor::QNDBasicObject* o) {
  if (o && o->IsVisible()) o->Draw();
}

// A linear search where the first record with the id wins. An empty id returns null at once, so an
// achievement without a reward id cannot match a reward whose own id is empty.
RewardVO* rewardWithId(engine::Array* rewards, const std::string& id) {
  if (!rewards || id.empty()) return nullptr;
  for (engine::Object* o : *rewards)
    if (auto* r = dynamic_cast<RewardVO*>(o); r && r->getId() == id) return r;
  return nullptr;
}

}  // namespace

// The caller keeps ownership of the reward: only its amounts, already formatted as text, and the
// fact that it exists are kept. The closing setAchievementLocked(true) brings the visibility of
// the parts in line with locked_ and reads hasReward_, which the initializer list has set by then.
InventoryAchievementCell::InventoryAchievementCell(RewardVO* reward, const std::string& baseFrame,
                                                   const std::string& lockFrame,
                                                   const std::string& completedFrame,
                                                   const std::string& title, const std::string& description,
                                                   const std::string& rewardsIconFrame)
    : lock_(frameObject(lockFrame)),
      completed_(frameObject(completedFrame)),
      rewardsIcon_(frameObject(rewardsIconFrame)),
      titleLabel_(makeLabel(200, 0.5f)),
      descriptionLabel_(makeLabel(200, 0.38f)),
      coinLabel_(makeLabel(100, 0.4f)),
      energyLabel_(makeLabel(100, 0.4f)),
      hasReward_(reward != nullptr) {
  if (!baseFrame.empty()) ShowInventoryFrame(this, baseFrame);
  titleLabel_->SetText(title);
  titleLabel_->SetColor(0, 1, 0, 1);
  descriptionLabel_->SetText(description);
  coinLabel_->SetText(reward ? quandor::QNDUtils::FormatNumberWithComma(reward->getCoins()) : "");
  energyLabel_->SetText(reward ? quandor::QNDUtils::FormatNumberWithComma(reward->getEnergy()) : "");
  setAchievementLocked(true);
}

// The picture is given back by its path as well as by its object, and only when icon_ exists.
// iconPath_ must therefore still hold the path that icon_ was loaded from.
InventoryAchievementCell::~InventoryAchievementCell() {
  if (icon_) {
    ReleaseInventoryPicture(iconPath_);
    icon_->release();
  }
  for (quandor::QNDBasicObject* o : {lock_, completed_, rewardsIcon_}) engine::safeRelease(o);
  for (quandor::QNDBMFontLabel* l : {titleLabel_, descriptionLabel_, coinLabel_, energyLabel_}) l->release();
}

// Takes the template positions of the first row and subtracts dy from each y, since rows further
// down have a smaller y. With a title at y 400 and dy 160 the title lands at 240. The base frame
// and the icon are not moved here; ArrangeAchievementList places them itself.
void InventoryAchievementCell::UpdatePositions(float dy, const Template& at) {
  titleLabel_->SetOrigin(engine::Point(at.title.x, at.title.y - dy));
  descriptionLabel_->SetOrigin(engine::Point(at.details.x, at.details.y - dy));
  coinLabel_->SetOrigin(engine::Point(at.coin.x, at.coin.y - dy));
  energyLabel_->SetOrigin(engine::Point(at.energy.x, at.energy.y - dy));
  if (lock_) lock_->SetCenter(at.lock.x, at.lock.y - dy);
  if (completed_) completed_->SetCenter(at.completed.x, at.completed.y - dy);
  if (rewardsIcon_) rewardsIcon_->SetCenter(at.rewardsIcon.x, at.rewardsIcon.y - dy);
}

// ReplaceInventoryPicture gets icon_ and iconPath_ to update together. When it reports false, the
// placing and scaling are skipped, as there may be no icon to work on.
void InventoryAchievementCell::SetAchievementIcon(const std::string& path, const engine::Point& point) {
  if (!ReplaceInventoryPicture(icon_, iconPath_, path)) return;
  icon_->SetCenter(point.x, point.y);
  icon_->SetScaleFromCenter(0.55f);
}

// The reward parts need both conditions: a locked row without a reward shows just the lock, and an
// earned row hides its reward even if it has one. Draw relies on the flags set here.
void InventoryAchievementCell::setAchievementLocked(bool locked) {
  locked_ = locked;
  const bool showReward = locked && hasReward_;
  if (lock_) lock_->SetVisible(locked);
  if (rewardsIcon_) rewardsIcon_->SetVisible(showReward);
  coinLabel_->SetVisible(showReward);
  energyLabel_->SetVisible(showReward);
  if (completed_) completed_->SetVisible(!locked);
}

void InventoryAchievementCell::Draw() {
  quandor::QNDBasicObject::Draw();
  titleLabel_->SetColor(0, 1, 0, 1);
  titleLabel_->Draw();
  descriptionLabel_->Draw();
  if (energyLabel_->IsVisible()) energyLabel_->Draw();
  if (coinLabel_->IsVisible()) coinLabel_->Draw();
  // The icon comes before the lock because ArrangeAchievementList centres both on the same point;
  // in the other order the icon would cover the lock.
  if (icon_) icon_->Draw();
  if (locked_) {
    drawIf(lock_);
    drawIf(rewardsIcon_);
  } else {
    drawIf(completed_);
  }
}

// The scale factor has to be set before ArrangeAchievementList, which uses it for the scroll
// limit. The rows themselves wait for LoadContent, because no frames or positions are known yet.
InventoryAchievementScreen::InventoryAchievementScreen() : rows_(engine::Array::createRetained()) {
  setAchievementsArray(zephrin::ZPGameDataManager::GetInstance()->GetVOArray<AchievementsVO>("achievements"));
  setHdFactor();
}

InventoryAchievementScreen::~InventoryAchievementScreen() {
  rows_->release();
  engine::safeRelease(achievements_);
}

// Retains the new array before releasing the old one, so passing the array already held does not
// destroy it in between. Existing rows stay as they are until ArrangeAchievementList runs again.
void InventoryAchievementScreen::setAchievementsArray(engine::Array* achievements) {
  if (achievements) achievements->retain();
  engine::safeRelease(achievements_);
  achievements_ = achievements;
}

void InventoryAchievementScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  EnableSwipeUpdate();
  LayoutScreen("FbIcon", 1);
  quandor::QNDBasicObject* fbIcon = GetLayoutObjectByName("FbIcon");
  LayoutScreen("InventoryBg", 1);
  LayoutScreen("InventoryAchievements", 1);
  quandor::QNDBasicObject* top = GetLayoutObjectByName("GreenlineTop");
  quandor::QNDBasicObject* bottom = GetLayoutObjectByName("GreenlineBottom");
  star_ = GetLayoutObjectByName("star2");
  // The clip rectangle runs from the centre of the bottom line up to the centre of the top line:
  // centres at 60 and 260 give a height of 200. If either line is missing, clip_ keeps its earlier
  // value.
  if (top && bottom)
    clip_ = engine::Rect(bottom->GetX(), bottom->GetCenterY(), bottom->GetWidth(),
                         top->GetCenterY() - bottom->GetCenterY());
  header_.Load(fbIcon);
  ArrangeAchievementList();
  RevealScreen();
}

// Empties rows_ first, so it can be called again after the achievements change. It depends on
// baseFrame_, the other frame names and template_ having been filled by the layout.
void InventoryAchievementScreen::ArrangeAchievementList() {
  rows_->removeAllObjects();
  engine::Array* rewards = zephrin::ZPGameDataManager::GetInstance()->GetVOArray<RewardVO>("rewards");
  GVBUserData* record = GVBUserData::GetInstance();
  float rowHeight = 0;
  int i = 0;
  const int n = achievements_ ? static_cast<int>(achievements_->count()) : 0;
  for (int k = 0; k < n; ++k) {
    auto* a = dynamic_cast<AchievementsVO*>(achievements_->objectAtIndex(static_cast<std::size_t>(k)));
    if (!a) continue;
    RewardVO* reward = rewardWithId(rewards, a->getRewardId());
    auto* row = new InventoryAchievementCell(reward, baseFrame_, lockFrame_, completedFrame_, a->getTitle(),
                                             a->getDescription(), rewardsIconFrame_);
    rowHeight = row->GetHeight();
    // i counts the rows built while k counts the records, so a skipped record leaves no gap. With
    // a row height of 80 the third row gets dy = 160. The height comes from the row itself, which
    // has its base frame since the constructor.
    const float dy = rowHeight * static_cast<float>(i++);
    row->SetCenter(basePos_.x, basePos_.y - dy);
    row->UpdatePositions(dy, template_);
    row->SetAchievementIcon(InventoryPicturePath("achievementIcons", a->getImageURL()),
                            engine::Point(template_.lock.x, template_.lock.y - dy));
    // Without a user record or its achievements dictionary the count is 0, which leaves the row
    // locked.
    const int count = record && record->achievements
                          ? zephrin::ZPBasicVO::IntValue(record->achievements->objectForKey(a->getId()))
                          : 0;
    row->setAchievementLocked(count < 1);
    rows_->addObject(row);
    // The array holds its own reference, so dropping this one makes rows_ the owner, and
    // removeAllObjects can free the rows.
    row->release();
  }
  scroll_.limit = RowListScrollLimit(rowHeight, n, clip_.size.height, scroll_.scaleFactor);
}

// The scroll advances once per drawn frame. Push and pop keep the translation away from whatever
// is drawn next, and clipping is switched off before the star so that it is not cut at the list's
// edges.
void InventoryAchievementScreen::Draw() {
  InteractiveScreen::Draw();
  header_.Draw();
  GameUtil::EnableClippingInRect(clip_.origin.x, clip_.origin.y, clip_.size.width, clip_.size.height);
  scroll_.Step();
  engine::matrix::push();
  engine::matrix::translate(0, scroll_.offset, 0);
  for (engine::Object* o : *rows_) static_cast<InventoryAchievementCell*>(o)->Draw();
  engine::matrix::pop();
  GameUtil::DisableClipping();
  if (star_) star_->Draw();
}

// Buttons become real objects, and one with an unlisted name is dropped. For the row parts just
// the frame and position are stored and null is returned, because each cell makes its own copy.
// Texts containing "LevelTextBox" and whatever else is not recognised go to the player header.
quandor::QNDBasicObject* InventoryAchievementScreen::CreateCustomObject(const std::string& frameName,
                                                                        const std::string& type, int x, int y,
                                                                        int w, int h) {
  const std::string name = LayoutObjectName(frameName);
  const engine::Point at(static_cast<float>(x), static_cast<float>(y));
  if (type == "Button") {
    engine::VoidHandler handler = nullptr;
    if (name == "CloseBtn") handler = ENGINE_VOID_HANDLER(InventoryAchievementScreen::OnCloseClicked);
    if (name == "CustomizeBtn") handler = ENGINE_VOID_HANDLER(InventoryAchievementScreen::OnCustomiseClicked);
    if (name == "CollectiblesBtn")
      handler = ENGINE_VOID_HANDLER(InventoryAchievementScreen::OnCollectablesClicked);
    if (name == "OverViewBtn") handler = ENGINE_VOID_HANDLER(InventoryAchievementScreen::OnOverviewClicked);
    if (!handler) return nullptr;
    auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
    AddToInteractiveList(button);
    addDisplayChild(button);
    return button;
  }
  if (type == "AchievementBase" && name == "AchievementsBase") {
    baseFrame_ = frameName;
    basePos_ = at;
  } else if (type == "Lock" && name == "AchievementsLock01") {
    lockFrame_ = frameName;
    template_.lock = at;
  } else if (type == "Icon" && name == "completed") {
    completedFrame_ = frameName;
    template_.completed = at;
  } else if (type == "Icon" && name == "RewardsIcon") {
    rewardsIconFrame_ = frameName;
    template_.rewardsIcon = at;
  } else if (type == "Text" && frameName.find("LevelTextBox") == std::string::npos) {
    if (frameName.find("CoinCount") != std::string::npos) template_.coin = at;
    if (frameName.find("EnergyCount") != std::string::npos) template_.energy = at;
    if (frameName.find("AchievementTittle") != std::string::npos) template_.title = at;
    if (frameName.find("AchievementDetails") != std::string::npos) template_.details = at;
  } else {
    return header_.Create(frameName, type, x, y, w, h);
  }
  return nullptr;
}

// leaving_ makes a second tap do nothing while the screen is on its way out; otherwise two quick
// taps would open two tabs. Closing sets the same flag, so a tab tap after a close is ignored too.
void InventoryAchievementScreen::tab(InventoryTab t) {
  if (leaving_) return;
  leaving_ = true;
  OpenInventoryTab(t);
  ExitScreen();
}

void InventoryAchievementScreen::OnCloseClicked() {
  leaving_ = true;
  ExitScreen();
}
void InventoryAchievementScreen::OnCustomiseClicked() { tab(InventoryTab::Customize); }
void InventoryAchievementScreen::OnCollectablesClicked() { tab(InventoryTab::Collectibles); }
void InventoryAchievementScreen::OnOverviewClicked() { tab(InventoryTab::Overview); }

bool InventoryAchievementScreen::CanSwipeAtPoint(int x, int y) { return InventoryRectContains(clip_, x, y); }

void InventoryAchievementScreen::UpdateSwipeSpeed(int, int dy) { scroll_.Swipe(dy); }

}  // namespace gvb
