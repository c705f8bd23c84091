/*
 * Shows live round counters over a layout file and reacts to round notifications. LoadContent lays
 * out the file, which creates the labels, chat button and pattern art through CreateCustomObject,
 * and then registers the handlers listed in kObserved. From there room updates rewrite the label
 * texts from the round data, and the round-end notification sets roundCompleted_, which freezes
 * the bingos-left counter at zero. Widgets missing from the layout stay null, so the handlers and
 * Draw test them before use.
 */
#include "game/powerups/GamePlayHudView.h"

#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDTextureCache.h"
#include "game/hud/QuitPopup.h"
#include "game/powerups/InRoundHuds.h"
#include "game/round/BingoGameData.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/round/RoundNotifications.h"
#include "game/roundscreen/GamePlayScreen.h"
#include "game/roundscreen/RoundScreenNotifications.h"
#include "game/session/GameUtil.h"
#include "game/widgets/Button.h"

namespace gvb {

namespace {

constexpr const char* kFont = "tahomaBD_56";

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The frame or animation must be loaded first, since that is what gives the object the texture
// name looked up here.
void withTexture(quandor::QNDBasicObject* o) {
  o->SetTexture(quandor::QNDTextureCache::GetTextureWithName(o->GetTextureName()));
}

struct Observed {
  const char* name;
  engine::ObjectHandler handler;
};
// Registration and removal both walk this table, so a row added here is observed and cleaned up
// without further changes.
const Observed kObserved[] = {
    {RoundNotifications::kRoomDataUpdate, ENGINE_OBJECT_HANDLER(GamePlayHudView::GamePlayHudUpdate)},
    {RoundScreenNotifications::kDaubSuccessClassic,
     ENGINE_OBJECT_HANDLER(GamePlayHudView::GamePlayDaubSound)},
    {RoundNotifications::kRoundCompleted, ENGINE_OBJECT_HANDLER(GamePlayHudView::SetRoundCompleted)},
};

}  // namespace

GamePlayHudView::GamePlayHudView(GamePlayScreen* owner, QNDGVBGameManager* session)
    : owner_(owner), session_(session) {}

// Observers go first, so no notification can reach a view whose labels are already released. The
// flag skips removal for a view that was never loaded.
GamePlayHudView::~GamePlayHudView() {
  if (observing_)
    for (const Observed& o : kObserved) centre()->removeObserver(this, o.name);
  engine::safeRelease(players_);
  engine::safeRelease(totalCards_);
  engine::safeRelease(bingosLeft_);
  engine::safeRelease(yourCards_);
  engine::safeRelease(chatButton_);
  engine::safeRelease(pattern_);
  engine::safeRelease(patternBall_);
}

// Resolved on each call, so with no session passed in the view follows the process-wide one rather
// than a pointer saved at construction.
QNDGVBGameManager* GamePlayHudView::session() const {
  return session_ ? session_ : QNDGVBGameManager::GetInstance();
}

void GamePlayHudView::LoadContent() {
  InteractiveScreen::LoadContent();
  loaded_ = true;
  const std::string path =
      quandor::QNDFileSaverAdapter::GetFilePathInDocuments("Assets/BingoMachines/GamePlayHudView");
  engine::log("_commonfilepath %s", path.c_str());
  LayoutScreen(path, true);
  for (const char* name : {"Classic_Icon", "GamePlayStatus", "ChatButtonBase", "BingoLeftStatusBox"})
    GetLayoutObjectByName(name);
  // Guards against a second LoadContent registering the handlers twice, which would repeat the
  // sounds for one notification.
  if (!observing_) {
    for (const Observed& o : kObserved) centre()->addObserver(this, o.handler, o.name);
    observing_ = true;
  }
}

// Returns null for every entry: what it makes is kept in members. Those slots are released before
// being refilled, so a repeated layout pass replaces the old widgets.
quandor::QNDBasicObject* GamePlayHudView::CreateCustomObject(const std::string& name, const std::string& type,
                                                             int x, int y, int, int) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (type == "Text") {
    BingoGameData* round = session()->GetBingoGameData();
    // slot is a reference to the member, so the lambda swaps the label in place. dy nudges the
    // origin: "YourCards" at y 200 lands at 201, the others stay at 200.
    auto make = [&](quandor::QNDBMFontLabel*& slot, float width, float scaling, int dy, int value) {
      engine::safeRelease(slot);
      slot = new quandor::QNDBMFontLabel(kFont, width, quandor::QNDBMFontLabel::kAlignCenter);
      slot->SetScalingFactor(scaling);
      slot->SetOrigin(engine::Point(fx, fy + static_cast<float>(dy)));
      slot->SetText(std::to_string(value));
    };
    if (contains(name, "Players"))
      make(players_, 256, 0.6f, 0, round->GetPlayerCount());
    else if (contains(name, "TotalCards"))
      make(totalCards_, 100, 0.6f, 0, round->GetTotalCards());
    else if (contains(name, "BingoLeftStatus"))
      make(bingosLeft_, 100, 1.3f, 0, round->GetRemainingBingos());
    else if (contains(name, "YourCards"))
      make(yourCards_, 100, 0.6f, 1, owner_->GetNumberOfCards());
  } else if (type == "Button" && contains(name, "WRSmilyAnimation0001")) {
    engine::log("name %s", name.c_str());
    engine::safeRelease(chatButton_);
    chatButton_ = new Button(this, ENGINE_VOID_HANDLER(GamePlayHudView::OnChatButtonClicked), false);
    chatButton_->PlayAnimationWithName(name, 0.5f);
    withTexture(chatButton_);
    // Raised by 4 from the layout position, so y 100 becomes 96.
    chatButton_->SetCenter(fx, fy - 4);
    chatButton_->SetObjectName(name);
    owner_->AddToInteractiveList(chatButton_);
  } else if (type == "Anim") {
    if (contains(name, "GamePlayHudBingoPattern")) {
      engine::safeRelease(pattern_);
      pattern_ = new quandor::QNDBasicObject();
      pattern_->LoadFrameWithName(name);
      withTexture(pattern_);
      pattern_->SetCenter(fx, fy);
      // Adds a reference beyond the one from new, so the member keeps its own after the object
      // goes to addDisplayChild. The destructor releases it.
      pattern_->retain();
      addDisplayChild(pattern_);
    } else if (contains(name, "WRBingoPatternBall")) {
      engine::safeRelease(patternBall_);
      patternBall_ = new quandor::QNDBasicObject();
      patternBall_->PlayAnimationWithName(name, 0.1f);
      withTexture(patternBall_);
      // The ball sits on the pattern's centre if the pattern came earlier in the layout; otherwise
      // it falls back to its own position.
      patternBall_->SetCenter(pattern_ ? pattern_->GetCenterX() : fx, pattern_ ? pattern_->GetCenterY() : fy);
      patternBall_->retain();
      addDisplayChild(patternBall_);
    }
  }
  return nullptr;
}

// Player and card totals keep updating after the round ends; the early return protects just the
// bingos-left label and its warning sound. With 6 left an update is silent, with 5 it plays the
// bump, and it does so again on every further update at or below 5.
void GamePlayHudView::GamePlayHudUpdate(engine::Object*) {
  BingoGameData* round = session()->GetBingoGameData();
  if (players_) players_->SetText(std::to_string(round->GetPlayerCount()));
  if (totalCards_) totalCards_->SetText(std::to_string(round->GetTotalCards()));
  if (roundCompleted_) return;
  if (bingosLeft_) bingosLeft_->SetText(std::to_string(round->GetRemainingBingos()));
  if (round->GetRemainingBingos() <= 5) GameUtil::GetInstance()->PlayAudioEffects("bump.mp3", false);
}

void GamePlayHudView::GamePlayDaubSound(engine::Object*) {
  GameUtil::GetInstance()->PlayAudioEffects("coinCount1.mp3", false);
}

// The flag is set even without a label, because it also silences the warning in GamePlayHudUpdate.
void GamePlayHudView::SetRoundCompleted(engine::Object*) {
  roundCompleted_ = true;
  if (bingosLeft_) bingosLeft_->SetText("0");
}

void GamePlayHudView::OnChatButtonClicked() {
  GameUtil::GetInstance()->setShowChatNotification(false);
  // With no chat opener installed, a click just clears the notification flag.
  if (const auto& open = InRoundHuds::Seams().openChat) open();
}

void GamePlayHudView::onHomeButtonClicked() {
  if (quandor::QNDScreenManager* screens = quandor::EngineUtils::GetInstance()->screenManager)
    screens->AddScreen(new QuitPopup());
}

// The base screen is drawn first, so the chat button and then the counters land on top of it.
void GamePlayHudView::Draw() {
  if (!loaded_) return;
  InteractiveScreen::Draw();
  if (chatButton_) chatButton_->Draw();
  for (quandor::QNDBMFontLabel* l : {players_, totalCards_, yourCards_, bingosLeft_})
    if (l) l->Draw();
}

}  // namespace gvb
