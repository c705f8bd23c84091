/*
 * Pays out a finished round and then replays the payment as an animation. The banner's timer ends
 * in OnClose, which creates the results view, and that view's constructor does all the crediting
 * before anything is drawn. The amounts stay behind in gains_ and the treasure members, and Update
 * counts them up in this order: round figures, chest, chest winnings, buttons. No step of the
 * animation changes the player record, so leaving before it ends loses nothing.
 */
#include "game/results/RoundCompleteView.h"

#include "framework/QNDLoadingScreen.h"
#include "game/analytics/AnalyticManager.h"
#include "game/cards/CardSelectionScreen.h"

#include <cstdlib>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDString.h"
#include "framework/QNDTimer.h"
#include "framework/QNDUtils.h"
#include "framework/Tweener.h"
#include "game/quests/QuestManager.h"
#include "game/quests/QuestTags.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/session/CollectibleVO.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/session/PowerUpsVO.h"
#include "game/session/RewardVO.h"
#include "game/session/TournamentVO.h"
#include "game/startup/StartupLights.h"
#include "game/widgets/Button.h"
#include "publisher/gamedata/ZPGameDataManager.h"

namespace gvb {

namespace {

constexpr const char* kFont = "tahomaBD_56";

// The function-local static is built on first use and handed out by reference, so the setter and
// leave() share one opener for the whole process.
std::function<void()>& cardSelectionOpener() {
  static std::function<void()> open;
  return open;
}
RandomSource& randomSource() {
  static RandomSource random = [] { return lrand48(); };
  return random;
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
// Gives the text after the last slash, so "a/b/Close" becomes "Close". A name without a slash
// comes back whole, and one that ends in a slash gives an empty string.
std::string lastComponent(const std::string& s) {
  const std::size_t slash = s.rfind('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

// A missing reward record counts as zero coins and energy, so callers can pass the result of a
// failed lookup straight in.
RewardAmount amountOf(const RewardVO* r) {
  return r ? RewardAmount{r->getCoins(), r->getEnergy()} : RewardAmount{};
}
RewardAmount rewardById(const std::string& id) {
  engine::Dictionary* rewards = GameUtil::GetInstance()->getRewards();
  return amountOf(rewards ? dynamic_cast<RewardVO*>(rewards->objectForKey(id)) : nullptr);
}

// Adds n to the number string under key (absent counts 0).
void addCount(engine::Dictionary* d, const std::string& key, int n) {
  // Without a dictionary the win is not counted, and the caller goes on.
  if (!d) return;
  int now = 0;
  if (auto* s = dynamic_cast<quandor::QNDString*>(d->objectForKey(key))) now = s->intValue();
  d->setObject(quandor::QNDString::createWithInt(now + n), key);
}

// Entries that are not number strings are skipped, so the result can be shorter than the array.
std::vector<int> placesOf(engine::Array* myPlaces) {
  std::vector<int> out;
  if (!myPlaces) return out;
  for (engine::Object* o : *myPlaces)
    if (auto* s = dynamic_cast<quandor::QNDString*>(o)) out.push_back(s->intValue());
  return out;
}

}  // namespace

void RoundCompleteView::SetCardSelectionOpener(std::function<void()> open) {
  cardSelectionOpener() = std::move(open);
}
void RoundCompleteView::SetRandomSource(RandomSource random) {
  // An empty function brings back lrand48. Storing it as it is would make the next chest roll
  // throw, because calling an empty std::function does.
  randomSource() = random ? std::move(random) : RandomSource([] { return lrand48(); });
}

RoundCompleteView::RoundCompleteView() {
  setPowerUpsArray(zephrin::ZPGameDataManager::GetInstance()->GetVOArray<PowerUpsVO>("powerUps"));
  GameUtil* session = GameUtil::GetInstance();
  BingoGameData* round = QNDGVBGameManager::GetInstance()->GetBingoGameData();
  // The claim decides whether this view may pay. On refusal the constructor stops before any gain
  // is set: all figures stay 0, and Update still runs through to enabling the buttons.
  paid_ = round->ClaimRoundPayout();
  if (!paid_) {
    engine::log("round results already paid: nothing credited again");
    for (int& s : steps_) s = 1;
    return;
  }
  bingosCalled_ = round->GetBingosCalled();
  std::vector<int> places;
  GVBUserData* record = GVBUserData::GetInstance();
  if (round->GetPlaceResult() == 1) {
    placedMode_ = kPlaced;
    if (session->getFacebookLoggingIn()) shareActive_ = shareToggle_ = true;
    places = placesOf(round->GetMyPlaces());
    // Rank 0 stands for no rank yet, and a lower number is better. With a first place of 3, a rank
    // of 0 or 5 becomes 3 while a rank of 2 stays. The first entry of the list is compared, not
    // the smallest.
    if (record && !places.empty() && (record->currentRank == 0 || record->currentRank > places.front()))
      record->currentRank = places.front();
  }
  const PlaceRewards rewards{amountOf(session->GetRewardWinner1()), amountOf(session->GetRewardWinner2()),
                             amountOf(session->GetRewardWinner3()), amountOf(session->GetRewardWinnerRest())};
  // Bingos are passed as 0 unless the player placed, so an unplaced round yields no bingo tags.
  // bingosCalled_ itself keeps the real count, which finishCountUp uses to choose the closing
  // voice.
  const RoundGains g =
      ComputeRoundGains(round->GetDaubedCoins(), round->GetDaubedXp(), round->GetCoinsDoubled(),
                        round->GetXpDoubled(), places, placedMode_ == kPlaced ? bingosCalled_ : 0, rewards);
  gains_[kCoinsFigure] = g.coins;
  gains_[kEnergyFigure] = g.energy;
  gains_[kXpFigure] = g.xp;
  questTags_ = g.questTags;
  // A tag name for which QuestTags has no id is not broadcast, though it stays in questTags_.
  for (const std::string& tag : questTags_)
    if (const char* id = QuestTags::IdForName(tag.c_str())) QuestManager::GetInstance()->BroadCastTag(id, 1);
  for (int i = 0; i < kFigures; ++i) steps_[i] = CountUpStep(gains_[i]);
  placesText_ = round->GetPlacesText();

  engine::Array* collectibles = engine::Array::create();
  TournamentVO* room = session->getSelectedTournamentVO();
  engine::Array* treasures =
      zephrin::ZPGameDataManager::GetInstance()->GetVOArray<CollectibleVO>("treasures");
  // Narrows the treasures to those whose world equals the selected room's collectible set. Without
  // a selected room the list stays empty, and chest rolls that would give a collectible give coins
  // instead.
  for (engine::Object* o : *treasures) {
    auto* c = dynamic_cast<CollectibleVO*>(o);
    if (c && room && c->getWorld() == room->getCollectibleSet()) collectibles->addObject(c);
  }
  // Must follow the filling of gains_, because the call adds those figures to the chest winnings
  // to form the totals it credits.
  SaveDataToServer(round->GetTreasureBoxes(), collectibles);
}

RoundCompleteView::~RoundCompleteView() {
  // The box tween calls back into this view when it ends, so it has to go before the members are
  // released.
  quandor::Tweener::RemoveTweensInAScreen(this);
  engine::safeRelease(powerUps_);
  for (auto*& l : labels_) engine::safeRelease(l);
  engine::safeRelease(closeButton_);
  engine::safeRelease(playAgainButton_);
  engine::safeRelease(pigBox_);
  engine::safeRelease(chestBox_);
}

void RoundCompleteView::setPowerUpsArray(engine::Array* a) {
  // Retaining first matters when the array passed in is the one already held: releasing first
  // could destroy it before it is stored again.
  if (a) a->retain();
  engine::safeRelease(powerUps_);
  powerUps_ = a;
}

// Rolls the chests, credits round and chest winnings together, and reports them. The chest part is
// also kept in members of its own, so that the count-up can show it separately after the chest has
// opened. Without a player record the server update and the notification still go out.
void RoundCompleteView::SaveDataToServer(int boxes, engine::Array* roomCollectibles) {
  std::vector<int> weights;
  // The position in weights is the index that the draw returns, so the order of powerUps_ decides
  // which item a chest gives.
  if (powerUps_)
    for (engine::Object* o : *powerUps_)
      if (auto* p = dynamic_cast<PowerUpsVO*>(o)) weights.push_back(p->getProbability());
  // OpenTreasureChests takes just the coins of the first reward and the energy of the second. An
  // id that is not found makes those chests worth 0.
  const ChestResults chests =
      OpenTreasureChests(boxes, static_cast<int>(roomCollectibles->count()), rewardById("r_59"),
                         rewardById("r_60"), weights, randomSource());
  chestOpened_ = boxes > 0;
  treasureCoins_ = chests.coins;
  treasureEnergy_ = chests.energy;
  powerUpsWon_ = static_cast<int>(chests.powerUps.size());
  collectiblesWon_ = static_cast<int>(chests.collectibles.size());
  GVBUserData* record = GVBUserData::GetInstance();
  if (record) {
    // Draw indices start at 0 but the record's keys start at 1, so index 2 adds one to
    // "powerItem3". An index drawn twice is counted twice.
    for (int i : chests.powerUps) addCount(record->powerUps, "powerItem" + std::to_string(i + 1), 1);
    // The indices refer to roomCollectibles, the same array whose count limited the draw, so the
    // array must not change between the roll and this loop.
    for (int i : chests.collectibles)
      if (auto* c =
              dynamic_cast<CollectibleVO*>(roomCollectibles->objectAtIndex(static_cast<std::size_t>(i)))) {
        addCount(record->collectibles, c->getId(), 1);
        AnalyticManager::LogCollectibleOnTreasureBox(c->getName());
      }
  }
  const int totalCoins = gains_[kCoinsFigure] + treasureCoins_;
  const int totalEnergy = gains_[kEnergyFigure] + treasureEnergy_;
  if (record) {
    record->coins += totalCoins;
    record->energy += totalEnergy;
    record->xp += gains_[kXpFigure];
  }
  const bool won = placedMode_ == kPlaced;
  // Round and chest winnings are logged as separate sources, and amounts of 0 are left out. With
  // 300 coins from the round and 100 from chests, the log gets 300 and 100 while the server gets
  // 400.
  if (gains_[kEnergyFigure] > 0)
    AnalyticManager::LogEnergySource(won ? "bingo_win_chips" : "bingo_chips", gains_[kEnergyFigure], 0, "");
  if (gains_[kCoinsFigure] > 0)
    AnalyticManager::LogCoinSource(won ? "bingo_win_coins" : "bingo_coins", gains_[kCoinsFigure], 0, "");
  if (treasureEnergy_ > 0) AnalyticManager::LogEnergySource("treasure_chips", treasureEnergy_, 0, "");
  if (treasureCoins_ > 0) AnalyticManager::LogCoinSource("treasure_coins", treasureCoins_, 0, "");
  // The order is coins, XP, energy, which differs from the logging above. All three are plain
  // ints, so the compiler would not notice a swap.
  QNDGVBGameManager::GetInstance()->DoUpdatePlayer(totalCoins, gains_[kXpFigure], totalEnergy);
  if (record) record->SaveUserDataToServer();
  // Posted after the record has been changed, so a listener that reads it finds the new totals.
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
      RoundNotifications::kPlayerDataUpdate, nullptr);
}

void RoundCompleteView::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  LayoutScreen("RoundCompleteView", 1);
  // The share object can be looked up only once the layout has been built. It stays hidden unless
  // the player placed while the Facebook login flag was set.
  if (quandor::QNDBasicObject* share = GetLayoutObjectByName("ShareWithFriends"))
    share->SetVisible(shareActive_);
  RevealScreen();
  // From here on Update counts. Until this call it returns at once.
  setIncrementDelay(true);
  GameUtil* session = GameUtil::GetInstance();
  // The music is silenced for the length of the count-up, and finishCountUp brings it back at a
  // low volume.
  if (session->getPlayAudioBg()) engine::AudioEngine::instance().setBackgroundMusicVolume(0);
  session->PlayAudioVoice("round over bg.mp3", false);
}

quandor::QNDBasicObject* RoundCompleteView::CreateCustomObject(const std::string& frameName,
                                                               const std::string& type, int x, int y, int,
                                                               int) {
  if (type == "Button") {
    const std::string name = lastComponent(frameName);
    // Any button other than these two gets no slot and is not created.
    Button** slot = name == "Close" ? &closeButton_ : name == "PlayagainBtn" ? &playAgainButton_ : nullptr;
    if (!slot) return nullptr;
    engine::VoidHandler handler = slot == &closeButton_
                                      ? ENGINE_VOID_HANDLER(RoundCompleteView::OnCloseClicked)
                                      : ENGINE_VOID_HANDLER(RoundCompleteView::OnPlayAgainClicked);
    auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
    // Both buttons stay disabled until finishCountUp enables them.
    button->DisableButton();
    AddToInteractiveList(button);
    // If the layout creates the same button again, the earlier one is given up here rather than
    // leaked.
    engine::safeRelease(*slot);
    *slot = button;
    // The slot keeps a reference of its own, which the destructor releases.
    button->retain();
    addDisplayChild(button);
    return button;
  }
  if (type == "Text") {
    // The order must match the Figure enum, because the index of the matching name is used as the
    // figure's index in labels_, gains_ and shown_.
    static const char* const kNames[kFigures] = {"XpText", "CoinText", "PowerupText", "EnergyText",
                                                 "CollectiblesText"};
    for (int i = 0; i < kFigures; ++i) {
      if (!contains(frameName, kNames[i])) continue;
      auto* label = new quandor::QNDBMFontLabel(kFont, "0", 256, quandor::QNDBMFontLabel::kAlignCenter);
      label->SetScalingFactor(0.6f);
      label->SetOrigin(engine::Point(static_cast<float>(x), static_cast<float>(y)));
      engine::safeRelease(labels_[i]);
      // Unlike the buttons, the label is not added as a display child; Draw paints it from this
      // slot.
      labels_[i] = label;
      return label;
    }
    return nullptr;
  }
  if (type == "Box" && contains(frameName, "PigBox")) {
    auto* box = ShowLayoutFrame(new quandor::QNDBasicObject(), frameName, x, y);
    engine::safeRelease(pigBox_);
    pigBox_ = box;
    return box;
  }
  if (type == "Anim" && contains(frameName, "ChestBox")) {
    auto* box = new quandor::QNDBasicObject();
    box->PlayAnimationWithName(frameName, 0.5f, 1);
    box->SetCenter(static_cast<float>(x), static_cast<float>(y));
    // Hidden until IncrementTreasureBoxReward swaps it with the pig box.
    box->SetVisible(false);
    engine::safeRelease(chestBox_);
    chestBox_ = box;
    return box;
  }
  return nullptr;
}

void RoundCompleteView::Update(long long) {
  // Despite its name, a true increment delay means that counting is running. The chest animation
  // pauses it through boxAnimating_.
  if (!getIncrementDelay() || boxAnimating_) return;
  if (++counter_ % 4 != 0) return;
  // Advances the first figure still below its gain and returns, so the figures count one after
  // another in enum order. A gain of 130 with step 6 takes 22 steps, or 88 updates; the last step
  // is cut from 132 to 130.
  for (int i = 0; i < kFigures; ++i) {
    if (shown_[i] >= gains_[i]) continue;
    shown_[i] = std::min(gains_[i], shown_[i] + steps_[i]);
    if (labels_[i]) labels_[i]->SetText(quandor::QNDUtils::FormatNumberWithComma(shown_[i]));
    // Holds just on the step that reaches the final number, so the voice plays once.
    if (i == kCollectiblesFigure && shown_[i] > 0 && shown_[i] == gains_[i])
      GameUtil::GetInstance()->PlayAudioVoice("earnCollectible.mp3", false);
    return;
  }
  // Reached when all figures have caught up. The chest winnings are added in one go, after which
  // the loop above finds new gaps to count.
  if (!treasureDone_) {
    IncrementTreasureBoxReward();
    return;
  }
  finishCountUp();
}

// Must run once per view, since it adds to gains_. Either treasureDone_ is set right here, or
// boxAnimating_ blocks Update until the tween's end sets it. With 100 coins shown and 60 from
// chests, the gain becomes 160 and the step 8, so counting goes on from 100 and takes 8 more
// steps.
void RoundCompleteView::IncrementTreasureBoxReward() {
  gains_[kCoinsFigure] += treasureCoins_;
  gains_[kEnergyFigure] += treasureEnergy_;
  gains_[kPowerUpsFigure] = powerUpsWon_;
  gains_[kCollectiblesFigure] = collectiblesWon_;
  for (int i = 0; i < kFigures; ++i) steps_[i] = CountUpStep(gains_[i]);
  if (chestOpened_) {
    if (pigBox_) pigBox_->SetVisible(false);
    if (chestBox_) chestBox_->SetVisible(true);
    PlayBoxAnimation();
  } else {
    treasureDone_ = true;
  }
}

void RoundCompleteView::PlayBoxAnimation() {
  boxAnimating_ = true;
  // OnBoxAnimationEnd is what lets Update go on; until it is called the count-up stands still.
  quandor::Tweener::AddTween(quandor::kTweenEaseInSine, 0, 10, 50, this,
                             ENGINE_VOID_HANDLER(RoundCompleteView::OnBoxAnimationEnd), nullptr);
}

void RoundCompleteView::OnBoxAnimationEnd() {
  boxAnimating_ = false;
  treasureDone_ = true;
}

void RoundCompleteView::finishCountUp() {
  // Stops Update, so the voice and the enabling below happen once.
  setIncrementDelay(false);
  GameUtil* session = GameUtil::GetInstance();
  session->PlayAudioVoice(bingosCalled_ > 0 ? "round over congrats.mp3" : "round over.mp3", false);
  if (session->getPlayAudioBg()) engine::AudioEngine::instance().setBackgroundMusicVolume(0.1f);
  if (closeButton_) closeButton_->EnableButton();
  if (playAgainButton_) playAgainButton_->EnableButton();
}

// Labels and boxes are painted after the base class, and thus over what it draws. A layout that
// lacks one of them leaves its pointer null.
void RoundCompleteView::Draw() {
  InteractiveScreen::Draw();
  for (auto* l : labels_)
    if (l) l->Draw();
  if (pigBox_ && pigBox_->IsVisible()) pigBox_->Draw();
  if (chestBox_ && chestBox_->IsVisible()) chestBox_->Draw();
}

void RoundCompleteView::leave() {
  if (GVBUserData* record = GVBUserData::GetInstance())
    engine::log("RoundCompleteView: leaving with coins %.0f xp %.0f energy %d", record->coins, record->xp,
                record->energy);
  ExitScreen();
  // With no opener installed, the view loads card selection itself through the loading screen.
  if (cardSelectionOpener()) {
    cardSelectionOpener()();
  } else {
    quandor::QNDLoadingScreen::GetInstance()->LoadScreen(new CardSelectionScreen());
  }
}

void RoundCompleteView::OnCloseClicked() { leave(); }
void RoundCompleteView::OnPlayAgainClicked() { leave(); }
void RoundCompleteView::OnShareClicked() {
  // The choice can be flipped only while sharing is active.
  if (shareActive_) shareToggle_ = !shareToggle_;
}

// ---- The places banner.

RoundCompleteRankView::RoundCompleteRankView()
    : resultText_(QNDGVBGameManager::GetInstance()->GetBingoGameData()->GetOtherPlacesText()) {
  timer_ = quandor::QNDTimer::setTimerWithDurationInMainThread(
      5.0, this, ENGINE_VOID_HANDLER(RoundCompleteRankView::OnClose), false);
  // Keeps the timer alive for the destructor, which still has to invalidate it.
  timer_->retain();
}

RoundCompleteRankView::~RoundCompleteRankView() {
  // Stops the timer from calling OnClose on a banner that no longer exists.
  timer_->invalidate();
  engine::safeRelease(timer_);
  engine::safeRelease(resultLabel_);
}

void RoundCompleteRankView::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  engine::Array* places = QNDGVBGameManager::GetInstance()->GetBingoGameData()->GetMyPlaces();
  auto* first =
      places && places->count() ? dynamic_cast<quandor::QNDString*>(places->objectAtIndex(0)) : nullptr;
  // Place 0 stands for an empty list or an entry that is not a number string. It takes the layout
  // for later ranks and the general congratulation voice.
  const int place = first ? first->intValue() : 0;
  GameUtil* session = GameUtil::GetInstance();
  if (place == 1) {
    // Set before the layout is built, because CreateCustomObject reads the scale when it makes the
    // label.
    textScaling_ = 1.0f;
    firstRank_ = true;
    LayoutScreen("RoundCompleteViewFirst", 1);
    session->PlayAudioVoice("First Place Bingo.mp3", false);
  } else {
    textScaling_ = 1.3f;
    LayoutScreen("RoundCompleteViewRanks", 1);
    session->PlayAudioVoice(place == 2   ? "Second Place Bingo.mp3"
                            : place == 3 ? "Third Place Bingo.mp3"
                                         : "congatulations.mp3",
                            false);
  }
  RevealScreen();
}

quandor::QNDBasicObject* RoundCompleteRankView::CreateCustomObject(const std::string& frameName,
                                                                   const std::string& type, int x, int y, int,
                                                                   int) {
  if (type != "Text" || !contains(frameName, "ResultText")) return nullptr;
  auto* label = new quandor::QNDBMFontLabel(kFont, resultText_, 256, quandor::QNDBMFontLabel::kAlignCenter);
  label->SetScalingFactor(textScaling_);
  label->SetOrigin(engine::Point(static_cast<float>(x), static_cast<float>(y)));
  engine::safeRelease(resultLabel_);
  resultLabel_ = label;
  return label;
}

void RoundCompleteRankView::Draw() {
  InteractiveScreen::Draw();
  if (resultLabel_) resultLabel_->Draw();
}

void RoundCompleteRankView::OnClose() {
  // A second call must not push another results view on top of the first.
  if (closed_) return;
  closed_ = true;
  // Creating the results view is what pays the round, so the payment happens here, before the
  // banner exits.
  quandor::EngineUtils::GetInstance()->screenManager->AddScreen(new RoundCompleteView());
  ExitScreen();
}

}  // namespace gvb
