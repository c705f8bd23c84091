/*
 * Builds the overview tab from layout data, fills a clipped list with statistics rows and passes
 * taps on to the other tabs. LoadContent drives it: the layout calls come back through
 * CreateCustomObject, which makes the buttons and header parts and notes where the first row's
 * base, label and value belong. ArrangeOverviewList needs those notes and the clip rectangle to
 * place the rows and set the scroll limit. A swipe only sets the velocity in scroll_; Draw turns
 * it into movement. The tab buttons leave through tab(), which leaving_ limits to one departure.
 */
#include "game/inventory/InventoryOverviewScreen.h"

#include <cmath>

#include "engine/MatrixStack.h"
#include "framework/QNDBMFontLabel.h"
#include "game/quests/QuestManager.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/startup/StartupLights.h"
#include "game/widgets/Button.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

namespace {

// The label carries the one count from new, so the caller must release it, as the cell's and the
// screen's destructors do.
quandor::QNDBMFontLabel* makeLabel(const char* font, float width, int align, float scale) {
  auto* l = new quandor::QNDBMFontLabel(font, width, align);
  l->SetScalingFactor(scale);
  return l;
}

}  // namespace

InventoryOverviewCell::InventoryOverviewCell(const std::string& label, const std::string& value,
                                             const std::string& baseFrame)
    : label_(makeLabel("tahoma_56", 200, quandor::QNDBMFontLabel::kAlignLeft, 0.6f)),
      value_(makeLabel("tahomaBD_56", 200, quandor::QNDBMFontLabel::kAlignCenter, 0.6f)) {
  // The name is empty when the layout supplied no OverViewBase entry; the cell then gets no frame
  // and consists of its two labels.
  if (!baseFrame.empty()) ShowInventoryFrame(this, baseFrame);
  label_->SetText(label);
  value_->SetText(value);
  label_->SetColor(1, 1, 1, 1);
  value_->SetColor(1, 1, 1, 1);
}

InventoryOverviewCell::~InventoryOverviewCell() {
  label_->release();
  value_->release();
}

// The points are the first row's origins and dy is the distance down from it, so a label at y 300
// in the third row of 40-high rows (dy 80) lands at 220. Moving the cell does not move its labels,
// hence this separate call beside SetCenter.
void InventoryOverviewCell::UpdatePositions(float dy, const engine::Point& label,
                                            const engine::Point& value) {
  label_->SetOrigin(engine::Point(label.x, label.y - dy));
  value_->SetOrigin(engine::Point(value.x, value.y - dy));
}

void InventoryOverviewCell::Draw() {
  // The base frame goes first, or it would cover the two labels.
  quandor::QNDBasicObject::Draw();
  label_->Draw();
  value_->Draw();
}

InventoryOverviewScreen::InventoryOverviewScreen() : rows_(engine::Array::createRetained()) { setHdFactor(); }

InventoryOverviewScreen::~InventoryOverviewScreen() {
  rows_->release();
  engine::safeRelease(nameLabel_);
  engine::safeRelease(userIdLabel_);
}

// Without a record every value taken from it becomes 0, and so does the achievement count when the
// record has no achievements array. The bingo count comes from the quests and does not depend on
// the record.
std::vector<std::pair<std::string, std::string>> InventoryOverviewScreen::StatisticsRows() {
  GVBUserData* record = GVBUserData::GetInstance();
  const int bingos = QuestManager::GetInstance()->GetTagCount("o_2");
  const long games = record ? static_cast<long>(record->gamesStarted) : 0;
  const long high = record ? static_cast<long>(record->highestCoins) : 0;
  const int rank = record ? record->currentRank : 0;
  const std::size_t achievements = record && record->achievements ? record->achievements->count() : 0;
  return {{"Total Bingos Won :", std::to_string(bingos)},
          {"Total Rounds Played :", std::to_string(games)},
          {"High Score :", GameUtil::GetInstance()->CoinFormatter(high)},
          {"High Tournament Rank :", std::to_string(rank)},
          {"Achievements :", std::to_string(achievements)}};
}

void InventoryOverviewScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  EnableSwipeUpdate();
  LayoutScreen("FbIcon", 1);
  quandor::QNDBasicObject* fbIcon = GetLayoutObjectByName("FbIcon");
  LayoutScreen("InventoryBg", 1);
  LayoutScreen("InventoryOverView", 1);
  quandor::QNDBasicObject* top = GetLayoutObjectByName("BluelineTop");
  quandor::QNDBasicObject* bottom = GetLayoutObjectByName("BluelineBottom");
  if (top && bottom) {
    // The window runs between the centres of the two lines: with the bottom line's centre at 100
    // and the top one's at 420 it is 320 high. The bottom line alone gives x and width. If either
    // line is missing, clip_ keeps its initial value.
    clip_ = engine::Rect(bottom->GetX(), bottom->GetCenterY(), bottom->GetWidth(),
                         top->GetCenterY() - bottom->GetCenterY());
  }
  // Comes after all layout calls, because the header's parts are created while the layouts run.
  header_.Load(fbIcon);
  ArrangeOverviewList();
  RevealScreen();
}

void InventoryOverviewScreen::ArrangeOverviewList() {
  // Only updates the record; the bingo row asks QuestManager itself and does not read this field.
  if (GVBUserData* record = GVBUserData::GetInstance())
    record->bingosWon = QuestManager::GetInstance()->GetTagCount("o_2");
  // Emptying the list first lets this method run again without doubling the rows.
  rows_->removeAllObjects();
  float rowHeight = 0;
  int i = 0;
  for (const auto& [label, value] : StatisticsRows()) {
    auto* row = new InventoryOverviewCell(label, value, baseFrame_);
    rowHeight = row->GetHeight();
    // i counts rows already placed, so the first row has dy 0 and sits on basePos_, the second one
    // row height lower. After the loop i is the row count that the scroll limit needs.
    const float dy = rowHeight * static_cast<float>(i++);
    row->SetCenter(basePos_.x, basePos_.y - dy);
    row->UpdatePositions(dy, labelPos_, valuePos_);
    rows_->addObject(row);
    // The list holds its own count by now; giving back the one from new leaves the list as the
    // row's sole owner.
    row->release();
  }
  // Five rows of 60 in a clip 200 high at scale 1 give 60 × 4 − (200 − 60) = 100, exactly the part
  // that does not fit.
  scroll_.limit = RowListScrollLimit(rowHeight, i, clip_.size.height, scroll_.scaleFactor);
}

void InventoryOverviewScreen::Draw() {
  InteractiveScreen::Draw();
  // Header and name labels are drawn before clipping starts, so the list window does not cut them
  // and scrolling does not move them.
  header_.Draw();
  if (nameLabel_) nameLabel_->Draw();
  if (userIdLabel_) userIdLabel_->Draw();
  GameUtil::EnableClippingInRect(clip_.origin.x, clip_.origin.y, clip_.size.width, clip_.size.height);
  // Motion advances once per draw, ahead of the translate, so this frame already shows the new
  // offset.
  scroll_.Step();
  engine::matrix::push();
  engine::matrix::translate(0, scroll_.offset, 0);
  for (engine::Object* o : *rows_) static_cast<InventoryOverviewCell*>(o)->Draw();
  // The translation and the clipping must both end here, or whatever is drawn next would be
  // shifted and cut.
  engine::matrix::pop();
  GameUtil::DisableClipping();
}

quandor::QNDBasicObject* InventoryOverviewScreen::CreateCustomObject(const std::string& frameName,
                                                                     const std::string& type, int x, int y,
                                                                     int w, int h) {
  const std::string name = LayoutObjectName(frameName);
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (type == "Button") {
    engine::VoidHandler handler = nullptr;
    if (name == "CloseBtn") handler = ENGINE_VOID_HANDLER(InventoryOverviewScreen::OnCloseClicked);
    if (name == "CustomizeBtn") handler = ENGINE_VOID_HANDLER(InventoryOverviewScreen::OnCustomiseClicked);
    if (name == "CollectiblesBtn")
      handler = ENGINE_VOID_HANDLER(InventoryOverviewScreen::OnCollectablesClicked);
    if (name == "AchievementsBtn")
      handler = ENGINE_VOID_HANDLER(InventoryOverviewScreen::OnAchievementsClicked);
    // A button name not listed above gets no object at all, so a new layout button needs its own
    // line here.
    if (!handler) return nullptr;
    auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
    AddToInteractiveList(button);
    addDisplayChild(button);
    return button;
  }
  if (type == "OverViewBase" && name == "OverViewBase") {
    // The base is only a template: its frame and position are stored for the rows, and nothing is
    // created for the layout.
    baseFrame_ = frameName;
    basePos_ = engine::Point(fx, fy);
    return nullptr;
  }
  if (quandor::QNDBasicObject* made = header_.Create(frameName, type, x, y, w, h)) return made;
  if (type != "Text") return nullptr;
  // Integer division comes first: a width of 250 gives 62, not 62.5.
  const float quarter = static_cast<float>(w / 4);
  GVBUserData* record = GVBUserData::GetInstance();
  if (frameName.find("PlayerNameText") != std::string::npos) {
    // Giving back an earlier label keeps a repeated layout from leaking it. The label is not
    // handed to the layout, so Draw has to draw it.
    engine::safeRelease(nameLabel_);
    nameLabel_ = makeLabel("tahomaBDoutlined_56", 256, quandor::QNDBMFontLabel::kAlignLeft, 0.8f);
    nameLabel_->SetText(record ? record->firstName : "");
    nameLabel_->SetOrigin(engine::Point(fx - quarter, fy));
  } else if (frameName.find("TextBox") != std::string::npos &&
             frameName.find("LevelTextBox") == std::string::npos) {
    valuePos_ = engine::Point(fx, fy);
  } else if (frameName.find("OverViewTitle") != std::string::npos) {
    labelPos_ = engine::Point(fx - quarter, fy);
  } else if (frameName.find("UserId") != std::string::npos) {
    engine::safeRelease(userIdLabel_);
    userIdLabel_ = makeLabel("tahomaBDoutlined_56", 256, quandor::QNDBMFontLabel::kAlignLeft, 0.3f);
    userIdLabel_->SetText("User ID: " + zephrin::ZPUserDataManager::GetInstance()->GetUserIdWithPrefix());
    userIdLabel_->SetOrigin(engine::Point(fx - quarter, fy));
  }
  return nullptr;
}

void InventoryOverviewScreen::tab(InventoryTab t) {
  // A second tap while the screen is on its way out must not push another tab.
  if (leaving_) return;
  leaving_ = true;
  OpenInventoryTab(t);
  ExitScreen();
}

void InventoryOverviewScreen::OnCloseClicked() {
  // Set here too, so that a tab button tapped after Close opens nothing.
  leaving_ = true;
  ExitScreen();
}
void InventoryOverviewScreen::OnCustomiseClicked() { tab(InventoryTab::Customize); }
void InventoryOverviewScreen::OnCollectablesClicked() { tab(InventoryTab::Collectibles); }
void InventoryOverviewScreen::OnAchievementsClicked() { tab(InventoryTab::Achievements); }

bool InventoryOverviewScreen::CanSwipeAtPoint(int x, int y) { return InventoryRectContains(clip_, x, y); }

// Horizontal movement is ignored. A dy of 12 at scale 2 sets the velocity to 24, which the next
// Draw applies.
void InventoryOverviewScreen::UpdateSwipeSpeed(int, int dy) { scroll_.Swipe(dy); }

}  // namespace gvb
