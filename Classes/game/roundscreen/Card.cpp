/*
 * Draws dealt bingo cards and turns taps into daubs and claims. SetObject builds the views from
 * layout entries, and the cells' buttons go in before the power-up calls, which take their
 * positions from them. A tap runs Box::Daub, which asks the session about the number, changes
 * model and round state, starts the reward animations and posts a notification. An instant-bingo
 * cell also posts its model, which the owning Card answers with HitBingo. The model and session
 * hold what was daubed; the views keep visibility and animation state, and Draw paints them back
 * to front.
 */
#include "game/roundscreen/Card.h"

#include <string>

#include "engine/Log.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDSpriteFrameCache.h"
#include "framework/QNDTextureCache.h"
#include "framework/TweenValue.h"
#include "framework/Tweener.h"
#include "game/round/BingoCard.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/roundscreen/RoundScreenNotifications.h"
#include "game/session/GameUtil.h"
#include "game/widgets/Button.h"

namespace gvb {

namespace {

constexpr const char* kTreasureSheet = "TreasureBox_00";
constexpr const char* kDaubSheet = "CustomDaubIcon_00";

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Looks the texture up by the name the object currently carries, so it has to follow the frame or
// animation load that sets that name.
void withTexture(quandor::QNDBasicObject* o) {
  o->SetTexture(quandor::QNDTextureCache::GetTextureWithName(o->GetTextureName()));
}

// The caller owns the one reference returned. Callers hand the object to a retaining slot and then
// release their own reference, which leaves the slot as owner.
quandor::QNDBasicObject* frameAt(const std::string& frame, float x, float y) {
  auto* o = new quandor::QNDBasicObject();
  o->LoadFrameWithName(frame);
  withTexture(o);
  o->SetCenter(x, y);
  o->SetObjectLayer(1);
  return o;
}

void drawIfShown(quandor::QNDBasicObject* o) {
  if (o && o->IsVisible()) o->Draw();
}

void set(quandor::QNDBasicObject*& slot, quandor::QNDBasicObject* o) { engine::assignRetained(slot, o); }

TournamentVO* room() { return GameUtil::GetInstance()->getSelectedTournamentVO(); }

}  // namespace

// ---- GamePlayAnimations.

GamePlayAnimations::GamePlayAnimations()
    : image_(new quandor::QNDBasicObject()),
      label_(new quandor::QNDBMFontLabel("tahomaBDoutlined_56", 256, quandor::QNDBMFontLabel::kAlignCenter)) {
  label_->SetScalingFactor(0.5f);
  label_->SetObjectLayer(0);
}

// The running tween calls back into this object, so it is removed before the image and label that
// its callbacks touch are released.
GamePlayAnimations::~GamePlayAnimations() {
  quandor::Tweener::RemoveTweensInAScreen(this);
  image_->release();
  label_->release();
}

// Restores alpha to 1 because an earlier run leaves the image partly faded, then starts the tween
// from the centre just set.
void GamePlayAnimations::InitAnimation(const std::string& frame, float x, float y) {
  image_->LoadFrameWithName(frame);
  withTexture(image_);
  image_->SetCenter(x, y);
  image_->SetAlpha(1);
  image_->SetObjectLayer(1);
  InitTween(image_->GetCenterY());
  imageShown_ = true;
}

// Raises the pair by 70 from the start height; a start at 100 ends at 170. ResetAnim then hides
// both.
void GamePlayAnimations::InitTween(float y) {
  quandor::Tweener::AddTween(quandor::kTweenEaseNone, y, y + 70, 38, this,
                             ENGINE_VOID_HANDLER(GamePlayAnimations::ResetAnim),
                             ENGINE_OBJECT_HANDLER(GamePlayAnimations::UpdateAnimPosition));
}

// Fades the image by 0.01 per update, so 38 updates would leave alpha near 0.62; it disappears
// through ResetAnim and not by fading out. The label keeps its alpha and rides 12 above the image
// centre.
void GamePlayAnimations::UpdateAnimPosition(engine::Object* value) {
  auto* v = dynamic_cast<quandor::TweenValue*>(value);
  if (!v) return;
  const float y = static_cast<float>(v->getValue());
  image_->SetCenterY(y);
  image_->SetAlpha(image_->GetAlpha() - 0.01f);
  label_->SetCenterY(y + 12);
}

// Starts no tween of its own: the text rises and is hidden again through the tween that
// InitAnimation started, so the two are used together.
void GamePlayAnimations::InitTextAnim(const std::string& text, float x, float y) {
  label_->SetOrigin(engine::Point(x, y + 2));
  label_->SetText(text);
  label_->SetColor(1, 1, 0, 1);
  label_->SetObjectLayer(1);
  labelShown_ = true;
}

void GamePlayAnimations::DrawAnimations() {
  if (imageShown_) image_->Draw();
  if (labelShown_) label_->Draw();
}

void GamePlayAnimations::ResetAnim() { imageShown_ = labelShown_ = false; }

// ---- Box.

Box::TapEffect Box::EffectOf(int answer, bool markShown) {
  switch (answer) {
    case kNotCalled:
      return TapEffect::ToggleMark;
    case kCalled:
      return markShown ? TapEffect::HideMark : TapEffect::Daub;
    default:
      return TapEffect::None;
  }
}

// The animation objects are created here with one reference each, which the destructor releases;
// the layout parts stay null until the card supplies them.
Box::Box(BingoCard* model, int cell)
    : cell_(cell),
      model_(model),
      instantAnim_(new quandor::QNDBasicObject()),
      chest_(new quandor::QNDBasicObject()),
      daubColour_(GameUtil::GetInstance()->getCurrentDaubColor()),
      xpAnim_(new GamePlayAnimations()),
      coinAnim_(new GamePlayAnimations()) {
  engine::safeRetain(model_);
}

Box::~Box() {
  // Balances the single texture load that SetTreasureBingo makes per box.
  if (treasure_) quandor::QNDTextureCache::UnloadTexture(kTreasureSheet);
  engine::safeRelease(model_);
  engine::safeRelease(button_);
  for (quandor::QNDBasicObject* o : {golden_, centre_, numberSprite_, mark_, daubIcon_, instantAnim_, chest_})
    engine::safeRelease(o);
  xpAnim_->release();
  coinAnim_->release();
}

// GetInstance creates the process-wide session if there is none, so a test has to call SetSession
// before the first tap or claim.
QNDGVBGameManager* Box::session() const { return session_ ? session_ : QNDGVBGameManager::GetInstance(); }

// Reuses an existing button, so a second layout pass does not replace the one already handed out
// by GetButtons.
void Box::SetButton() {
  if (!button_) button_ = new Button(this, ENGINE_VOID_HANDLER(Box::Daub), false);
  button_->setInFirstLayer(true);
  button_->setButtonSound("");
  button_->setIndicateTouch(false);
}

void Box::SetNumber(int n) {
  number_ = n;
  // Frames count from 0 and numbers from 1: number 1 shows frame 0 and 75 shows frame 74.
  if (numberSprite_) numberSprite_->SetFrame(static_cast<float>(n - 1));
}

void Box::SetGoldenMarker(quandor::QNDBasicObject* o) { set(golden_, o); }
void Box::SetCentreMarker(quandor::QNDBasicObject* o) { set(centre_, o); }
void Box::SetDaubIcon(quandor::QNDBasicObject* o) { set(daubIcon_, o); }
void Box::SetNumberSprite(quandor::QNDBasicObject* o) { set(numberSprite_, o); }
void Box::SetDaubMark(quandor::QNDBasicObject* o) { set(mark_, o); }

bool Box::IsMarkShown() const { return mark_ && mark_->IsVisible(); }
bool Box::IsGolden() const { return golden_ && golden_->IsVisible(); }

void Box::SetTreasureBingo() {
  // The flag doubles as the record that the sheet is loaded; testing it before setting it keeps
  // repeated calls at one load, matching the one unload in the destructor.
  if (!treasure_) {
    quandor::QNDSpriteFrameCache::GetInstance()->LoadSpriteFramesFromFile(kTreasureSheet, false);
    quandor::QNDTextureCache::LoadTexture(kTreasureSheet, false, "png");
  }
  treasure_ = true;
  chest_->PlayAnimationWithName(std::string(kTreasureSheet) + "/TreasureBox", 0);
  withTexture(chest_);
  // The chest takes its place from the button, so the NumberBox layout entry must have been
  // applied first.
  if (button_) chest_->SetCenter(button_->GetCenterX(), button_->GetCenterY());
  chest_->SetAlpha(1);
  chest_->SetObjectLayer(1);
}

// Marks the cell so that its daub triggers the claim. As with the chest, the animation is placed
// on the button and needs it laid out beforehand.
void Box::SetInstantBingo() {
  instantBingo_ = true;
  instantAnim_->PlayAnimationWithName(
      GameUtil::GetInstance()->getRoomPrefix() + "HudPowerUpScreen_00/InstantBingoAnimation", 0.5f, 12, 40,
      -1);
  withTexture(instantAnim_);
  if (button_) instantAnim_->SetCenter(button_->GetCenterX(), button_->GetCenterY());
  instantAnim_->SetAlpha(1);
  instantAnim_->SetObjectLayer(1);
}

void Box::Daub() {
  QNDGVBGameManager* s = session();
  // The session's answer is read before anything changes; once the cell is daubed below, the same
  // question gives 2 and a further tap ends here.
  const TapEffect effect = EffectOf(s->CheckDoubCardNumber(model_, cell_), IsMarkShown());
  if (effect == TapEffect::None) return;
  if (effect == TapEffect::ToggleMark) {
    // A silent call leaves reminder marks alone, so an automatic daub of an uncalled number has no
    // visible effect.
    if (!silent_ && mark_) mark_->SetVisible(!mark_->IsVisible());
    return;
  }
  if (effect == TapEffect::HideMark) {
    if (mark_) mark_->SetVisible(false);
    return;
  }
  GameUtil* state = GameUtil::GetInstance();
  BingoGameData* round = s->GetBingoGameData();
  if (instantBingo_) {
    // The model is flagged before the post, so observers of the notification find the flag set.
    // The model travels as the object because each card listens and must recognise its own.
    model_->SetInstantBingoDaubed(true);
    quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
        RoundScreenNotifications::kInstantBingoDaubed, model_);
  }
  if (treasure_) {
    chest_->PlayAnimationWithName(std::string(kTreasureSheet) + "/TreasureBox", 0.3f, 1);
    withTexture(chest_);
    state->PlayAudioEffects("opening_treasure_chest.mp3", false);
    round->SetTreasureBoxes(round->GetTreasureBoxes() + 1);
    // Starts the fade: Draw subtracts this step per frame, so from alpha 1 the chest is gone after
    // about 334 draws. Until the daub the step is 0 and the chest stays opaque.
    chestFadeStep_ = 0.003f;
  }
  s->DoDoubCardNumber(model_, cell_);
  engine::log("Box: daubed %d%s", number_, silent_ ? " silently" : "");
  TournamentVO* vo = room();
  // With no tournament selected the XP and coin amounts are 0, and the daub itself still goes
  // through.
  const int xp = vo ? vo->getXpIncrement() : 0;
  round->DaubedXp(xp);
  const float cx = button_ ? button_->GetCenterX() : 0, cy = button_ ? button_->GetCenterY() : 0;
  const std::string prefix = state->getRoomPrefix();
  // Coins are credited for silent daubs too; silence suppresses just the rising images and text.
  if (IsGolden()) {
    round->DaubedCoins(vo ? vo->getCoinIncrement() : 0);
    if (!silent_) {
      coinAnim_->InitAnimation(prefix + "GamePlayScreen_00/Daub/CoinFade", cx, cy - 17);
      coinAnim_->GetImage()->SetScalingFactor(1.2f);
    }
  }
  if (!silent_) {
    xpAnim_->InitAnimation(prefix + "GamePlayScreen_00/Daub/XPFade", cx, cy);
    xpAnim_->InitTextAnim(std::to_string(xp), cx, cy + 5);
    xpAnim_->GetImage()->SetScalingFactor(1.4f);
  }
  // A room with a nonzero power-up value posts the power-up variant; a zero value or no selected
  // room posts the classic one.
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
      vo && vo->getPowerup() != 0 ? RoundScreenNotifications::kDaubNumberSucess
                                  : RoundScreenNotifications::kDaubSuccessClassic);
  // The same sprite serves as reminder and as daub mark. After a daub, taps no longer reach the
  // branches that hide it, so it stays.
  if (mark_) mark_->SetVisible(true);
}

// Changes the view alone: no XP, coins or notification, unlike Daub. The model was already updated
// by the AutoDaub call in Card::GenerateAutoDaub.
void Box::ShowAutoDaub() {
  if (mark_) mark_->SetVisible(true);
  if (daubIcon_) {
    daubIcon_->LoadFrameWithName(GameUtil::GetInstance()->getRoomPrefix() + "HudPowerUpScreen_00/DaubIcon");
    withTexture(daubIcon_);
    daubIcon_->SetColor(1, 1, 1, 1);
    daubIcon_->SetVisible(true);
  }
  autoDaubed_ = true;
  if (numberSprite_) numberSprite_->SetVisible(false);
  if (button_) button_->DisableButton();
}

// Later objects cover earlier ones: the number lies over mark and chest, and the reward animations
// lie on top of the cell.
void Box::Draw() {
  drawIfShown(button_);
  drawIfShown(golden_);
  drawIfShown(mark_);
  if (instantBingo_) drawIfShown(instantAnim_);
  // Once alpha reaches 0 the chest is neither drawn nor faded further, so alpha does not keep
  // falling.
  if (treasure_ && chest_->GetAlpha() > 0) {
    drawIfShown(chest_);
    chest_->SetAlpha(chest_->GetAlpha() - chestFadeStep_);
  }
  drawIfShown(numberSprite_);
  drawIfShown(centre_);
  if (autoDaubed_) drawIfShown(daubIcon_);
  xpAnim_->DrawAnimations();
  coinAnim_->DrawAnimations();
}

// ---- Card.

Card::Card(BingoCard* model) : model_(model) {
  engine::safeRetain(model_);
  // A box's index is its cell index in the model, so the two can be addressed with the same
  // number.
  for (int i = 0; i < BingoCard::kCells; ++i) boxes_[i] = new Box(model, i);
  // The name is taken once, so a dauber chosen later does not change this card's marks; the
  // colour, by contrast, is read when the marks are laid out.
  if (CustomDaubVO* dauber = GameUtil::GetInstance()->getCurrentDauber()) dauberName_ = dauber->getName();
  quandor::QNDNotificationCenter::sharedNotificationCenter()->addObserver(
      this, ENGINE_OBJECT_HANDLER(Card::OnInstantBingoDaubed), RoundScreenNotifications::kInstantBingoDaubed);
}

Card::~Card() {
  // Stops the centre from calling into a deleted card when another card's instant bingo is daubed.
  quandor::QNDNotificationCenter::sharedNotificationCenter()->removeObserver(
      this, RoundScreenNotifications::kInstantBingoDaubed);
  for (Box* b : boxes_) b->release();
  for (quandor::QNDBasicObject* o : {background_, bingoResult_, noBingoResult_}) engine::safeRelease(o);
  engine::safeRelease(bingoButton_);
  engine::safeRelease(model_);
}

QNDGVBGameManager* Card::session() const { return session_ ? session_ : QNDGVBGameManager::GetInstance(); }

// Passes the session on because each box keeps its own pointer. It is not retained, so it has to
// outlive the card's use of it; null returns to the process-wide one.
void Card::SetSession(QNDGVBGameManager* s) {
  session_ = s;
  for (Box* b : boxes_) b->SetSession(s);
}

// Returns null outside the grid, which lets DaubNumber and SetAsGoldenBox pass an index on
// unchecked.
Box* Card::GetBox(int cell) const { return cell >= 0 && cell < BingoCard::kCells ? boxes_[cell] : nullptr; }

// A "box" entry describes one part and is applied to all the cells, with x and y as the centre of
// cell 0; other types place a single card-wide part. The part is chosen by a substring of the
// frame name, and names that match nothing are ignored.
void Card::SetObject(const std::string& type, const std::string& name, int x, int y) {
  GameUtil* state = GameUtil::GetInstance();
  if (type == "box") {
    const bool daubSheet = contains(name, "CustomDaub");
    // Loaded ahead of the loop, so the sheet is requested once per layout entry and not once per
    // cell.
    if (daubSheet) {
      quandor::QNDSpriteFrameCache::GetInstance()->LoadSpriteFramesFromFile(kDaubSheet, false);
      quandor::QNDTextureCache::LoadTexture(kDaubSheet, false, "png");
    }
    for (int i = 0; i < BingoCard::kCells; ++i) {
      Box* box = boxes_[i];
      // Cells run row by row, with y falling for each row. From x 100, y 200, cell 7 is column 2,
      // row 1: 100 + 67 = 167 and 200 - 35.5 = 164.5.
      const float px = static_cast<float>(x) + 33.5f * static_cast<float>(i % 5);
      const float py = static_cast<float>(y) - 35.5f * static_cast<float>(i / 5);
      // Sprites sit on whole coordinates, so 164.5 becomes 164, while the button keeps the
      // fractional position.
      const float ix = static_cast<float>(static_cast<int>(px)),
                  iy = static_cast<float>(static_cast<int>(py));
      if (contains(name, "NumberBox")) {
        box->SetButton();
        Button* b = box->GetButton();
        b->LoadFrameWithName(name);
        withTexture(b);
        b->SetCenter(px, py);
        b->SetObjectLayer(1);
        // The centre cell shows the diamond in place of a number and takes no taps.
        if (i == BingoCard::kCentre) b->DisableButton();
      } else if (contains(name, "GoldenBox")) {
        quandor::QNDBasicObject* o = frameAt(name, ix, iy);
        o->SetVisible(false);
        box->SetGoldenMarker(o);
        o->release();
      } else if (contains(name, "Diamond")) {
        quandor::QNDBasicObject* o = frameAt(name, ix, iy);
        o->SetVisible(i == BingoCard::kCentre);
        box->SetCentreMarker(o);
        o->release();
      } else if (contains(name, "DaubIcon")) {
        quandor::QNDBasicObject* o = frameAt(name, ix + 6, iy + 7);
        o->SetVisible(false);
        box->SetDaubIcon(o);
        o->release();
      } else if (contains(name, "NumberText")) {
        const std::string prefix = state->getCommonAssetBundleStatus() ? "" : state->getRoomPrefix();
        auto* o = new quandor::QNDBasicObject();
        o->PlayAnimationWithName(prefix + "GamePlayCommonAssets_00/BallTextField", 0);
        withTexture(o);
        // The number sheet is loaded as an animation whose frames are the numbers; pausing it
        // keeps the chosen frame on screen.
        o->Pause();
        o->SetCenter(ix, iy);
        o->SetObjectLayer(1);
        box->SetNumberSprite(o);
        // The box holds its own reference by now, so the object remains valid for the calls that
        // follow.
        o->release();
        // Must come after SetNumberSprite: SetNumber changes the frame just when a sprite is
        // already there.
        box->SetNumber(model_->GetNumber(i));
        o->SetColorWith(0, 0, 0);
        o->SetVisible(i != BingoCard::kCentre);
      } else if (daubSheet) {
        quandor::QNDBasicObject* o = frameAt(std::string(kDaubSheet) + "/" + dauberName_, ix, iy);
        o->SetVisible(false);
        const engine::Color4F c = state->getCurrentDaubColor();
        o->SetColor(c.r, c.g, c.b, c.a);
        o->SetScalingFactor(0.7f);
        o->MoveX(1);
        box->SetDaubMark(o);
        o->release();
      }
    }
    return;
  }
  // The test for "NoBingoResult" has to precede "BingoResult", because the shorter name is
  // contained in the longer one and would otherwise catch both images.
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (contains(name, "BingoCard")) {
    set(background_, frameAt(name, fx, fy));
    background_->release();
  } else if (contains(name, "NoBingoResult")) {
    set(noBingoResult_, frameAt(name, fx, fy));
    noBingoResult_->release();
    noBingoResult_->SetVisible(false);
  } else if (contains(name, "BingoResult")) {
    set(bingoResult_, frameAt(name, fx, fy));
    bingoResult_->release();
    bingoResult_->SetVisible(false);
  } else if (contains(name, "BingoBtn")) {
    // Created once; a repeated entry reloads the frame and position on the same button.
    if (!bingoButton_) bingoButton_ = new Button(this, ENGINE_VOID_HANDLER(Card::HitBingo), false);
    bingoButton_->LoadFrameWithName(name);
    withTexture(bingoButton_);
    bingoButton_->SetCenter(fx, fy);
    bingoButton_->SetObjectLayer(1);
    bingoButton_->setInFirstLayer(true);
  }
}

engine::Array* Card::GetButtons() const {
  auto* out = new engine::Array();
  for (Box* b : boxes_)
    if (b->GetButton()) out->addObject(b->GetButton());
  if (bingoButton_) out->addObject(bingoButton_);
  return out;
}

const char* Card::ClaimVoiceFor(int bingosCalled) {
  // The count already includes the claim being announced: the first gives 1 and the default voice,
  // the second gives 2 and "anotherbingo.mp3". Counts above 4 fall back to the default as well.
  switch (bingosCalled) {
    case 2:
      return "anotherbingo.mp3";
    case 3:
      return "all the threes.mp3";
    case 4:
      return "all the fours.mp3";
    default:
      return "bingo.mp3";
  }
}

void Card::HitBingo() {
  if (hit_) return;  // one claim per card, however many paths ask
  // Set before the session call and the sounds, so a second request arriving during them is turned
  // away.
  hit_ = true;
  // Ends tapping on this card whatever the claim's result, since nothing in this class enables the
  // cell buttons again.
  for (Box* b : boxes_)
    if (b->GetButton()) b->GetButton()->DisableButton();
  if (bingoButton_) bingoButton_->DisableButton();
  QNDGVBGameManager* s = session();
  GameUtil* state = GameUtil::GetInstance();
  // The session's return value alone picks the voice and the result image; a true claim has been
  // counted by the time the count is read.
  if (s->DoCallBingo(model_)) {
    state->PlayAudioVoice(ClaimVoiceFor(s->GetBingoGameData()->GetBingosCalled()), false);
    if (bingoResult_) bingoResult_->SetVisible(true);
  } else {
    state->PlayAudioVoice("noBingo.mp3", false);
    if (noBingoResult_) noBingoResult_->SetVisible(true);
  }
}

void Card::OnInstantBingoDaubed(engine::Object* model) {
  // Compares identity, so of all the listening cards just the one showing this very model claims.
  if (model == model_) HitBingo();
}

void Card::SetBingoButtonState(bool enabled) {
  if (!bingoButton_) return;
  if (enabled)
    bingoButton_->EnableButton();
  else
    bingoButton_->DisableButton();
}

void Card::SetAsGoldenBox(int cell) {
  Box* b = GetBox(cell);
  if (!b) return;
  // Model and view are both told. Box::Daub decides on coins by the marker's visibility, so a cell
  // without a laid-out marker pays none.
  model_->SetGoldenDaub(cell);
  if (b->GetGoldenMarker()) b->GetGoldenMarker()->SetVisible(true);
}

// The model picks the cell; a negative index means it had none to offer, and then neither model
// nor view changes and the caller gets -1.
int Card::ActivateTreasureBingo() {
  const int cell = model_->SelectRandomIndex();
  if (cell < 0) return -1;
  model_->SetTreasureBingoIndex(cell);
  boxes_[cell]->SetTreasureBingo();
  return cell;
}

int Card::ActivateInstantBingo() {
  const int cell = model_->SelectRandomIndex();
  if (cell < 0) return -1;
  model_->SetInstantBingoIndex(cell);
  boxes_[cell]->SetInstantBingo();
  return cell;
}

int Card::GenerateAutoDaub() {
  // The model chooses and daubs in one call, so the view is changed just when a valid cell comes
  // back.
  const int cell = model_->AutoDaub();
  if (cell < 0) return -1;
  boxes_[cell]->ShowAutoDaub();
  return cell;
}

void Card::DaubNumber(int number) {
  Box* b = GetBox(model_->GetIndexOfNumber(number));
  if (!b) return;
  // Silence lasts for this one call; it is switched off again so that later taps on the cell show
  // their rewards.
  b->SetSilent(true);
  b->Daub();
  b->SetSilent(false);
}

engine::Point Card::GetCardPosition() const {
  // Without a laid-out background there is no position to report, and a default point is returned.
  return background_ ? engine::Point(background_->GetCenterX(), background_->GetCenterY()) : engine::Point();
}

void Card::Draw() {
  drawIfShown(background_);
  for (Box* b : boxes_) b->Draw();
  drawIfShown(bingoButton_);
  // Result images come last so that they cover the cells and the button.
  drawIfShown(bingoResult_);
  drawIfShown(noBingoResult_);
}

}  // namespace gvb
