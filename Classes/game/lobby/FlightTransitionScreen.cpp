/*
 * Pushes card selection with the flight above it, then runs the flight from a single tween. Update
 * starts that tween on its first call; the tween feeds UpdateCloud with the cloud's x and ends in
 * FlightFinished, and later updates wait for the element motions before both screens exit. The
 * flags finished_, flying_ and left_ carry this sequence, so each stage is entered once. The
 * destructor ends the flight for the next screen, so the references taken in the constructor must
 * last until then.
 */
#include "game/lobby/FlightTransitionScreen.h"

#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDMotionTween.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDSpriteFrameCache.h"
#include "framework/QNDTextureCache.h"
#include "framework/TweenValue.h"
#include "framework/Tweener.h"
#include "game/cards/CardSelectionScreen.h"
#include "game/lobby/MaskTweenerInterFace.h"
#include "game/rooms/BingoMachines.h"
#include "game/session/GameUtil.h"

namespace gvb {

namespace {

std::string bundleFile(const std::string& prefix, const std::string& name) {
  return quandor::QNDFileSaverAdapter::GetFilePathInDocuments("Assets/BingoMachines/" + prefix + name);
}

// Compares addresses only and never calls into the screen. Without a screen manager the answer is
// false, and the destructor then skips TweenComplete.
bool onStack(const quandor::QNDGameScreen* screen) {
  const quandor::QNDScreenManager* screens = quandor::EngineUtils::GetInstance()->screenManager;
  for (std::size_t i = 0; screens && i < screens->GetScreenCount(); ++i)
    if (screens->GetScreenAtIndex(i) == screen) return true;
  return false;
}

std::string lastPathComponent(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void FlyToCardSelection(BingoMachines* room, quandor::QNDGameScreen* lobby) {
  engine::log("FlightTransitionScreen: card selection for %s (category %d)", room->GetName().c_str(),
              room->GetCategory());
  GameUtil* session = GameUtil::GetInstance();
  if (BingoMachines* lobbyRoom = session->getCurrentLobbyBingoMachine()) lobbyRoom->StopBGM();
  room->StopBGM();
  quandor::QNDScreenManager* screens = quandor::EngineUtils::GetInstance()->screenManager;
  auto* cards = new CardSelectionScreen();
  // Card selection goes on first, so that the flight pushed after it lies on top and can uncover
  // it.
  screens->AddScreen(cards);  // the stack takes it over
  screens->AddScreen(new FlightTransitionScreen(cards, lobby));
}

FlightTransitionScreen::FlightTransitionScreen(InteractiveScreen* next, quandor::QNDGameScreen* owner)
    : elements_(new engine::Array()),
      nextScreen_(next),
      next_(dynamic_cast<MaskTweenerInterFace*>(next)),
      owner_(owner) {
  if (nextScreen_) nextScreen_->retain();
  if (owner_) owner_->retain();
  if (BingoMachines* room = GameUtil::GetInstance()->getSelectedBingoMachine()) room->StopBGM();
  if (next_) next_->TweenUpdate(0, 0, 0, 0);
}

FlightTransitionScreen::~FlightTransitionScreen() {
  // A stack emptied under the flight (a full-screen change) took the next
  // screen too: it is not told, so it starts no music of its own.
  if (next_ && onStack(nextScreen_)) next_->TweenComplete();
  // Drops a tween that is still running, which would otherwise call UpdateCloud or FlightFinished
  // on a destroyed screen.
  quandor::Tweener::RemoveTweensInAScreen(this);
  elements_->release();
  engine::safeRelease(nextScreen_);
  engine::safeRelease(owner_);
}

void FlightTransitionScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  GameUtil* session = GameUtil::GetInstance();
  // Must be set before LayoutScreen, because CreateCustomObject builds the motion path of each
  // transition element from it.
  prefix_ = session->getActiveLobbyPrefix();
  LayoutScreen(bundleFile(prefix_, "TransitionScreen"), 1);
  cloud_ = GetLayoutObjectByName("Cloud");
  // Stays hidden until UpdateCloud has an x for it.
  if (cloud_) cloud_->SetVisible(false);
  if (BingoMachines* lobbyRoom = session->getCurrentLobbyBingoMachine()) lobbyRoom->PlayBGM("Transition");
  const quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  // An offset of 80 with a resolution factor of 2 gives 40, halved to 20 on an HD display.
  // UpdateCloud subtracts the result from the cloud's x.
  xOffset_ = e->getscreenWidthOffset() / e->getResolutionHandler();
  if (e->getIsHDDisplay()) xOffset_ /= 2;
  RevealScreen();
}

quandor::QNDBasicObject* FlightTransitionScreen::CreateCustomObject(const std::string& frameName,
                                                                    const std::string& type, int x, int y,
                                                                    int width, int height) {
  if (type != "TransitionElement")
    return InteractiveScreen::CreateCustomObject(frameName, type, x, y, width, height);
  // The motion is named after the last part of the frame name: frame "Sheet/plane" with prefix "X"
  // looks for "Xplane" in the bundle folder. A motion that does not load is only logged, and the
  // element is still made.
  const std::string motion = bundleFile(prefix_, lastPathComponent(frameName));
  if (!quandor::QNDMotionTweenCache::GetInstance()->LoadMotionTween(motion))
    engine::log("FlightTransitionScreen: no motion %s.xml", motion.c_str());
  auto* element = new quandor::QNDBasicObject();
  // A name known to the sprite-frame cache is shown as a still frame; any other name is played as
  // an animation.
  if (quandor::QNDSpriteFrameCache::GetInstance()->ContainsSpriteFramesWithName(frameName))
    element->LoadFrameWithName(frameName);
  else
    element->PlayAnimationWithName(frameName, kElementSpeed);
  element->SetTexture(quandor::QNDTextureCache::GetTextureWithName(element->GetTextureName()));
  element->SetCenter(static_cast<float>(x), static_cast<float>(y));
  element->SetObjectName(lastPathComponent(frameName));
  element->PlayMotionTweenWithName(motion, 1, true);
  elements_->addObject(element);
  addDisplayChild(element);  // the display list keeps the reference made here
  return element;
}

void FlightTransitionScreen::Update(long long milliseconds) {
  InteractiveScreen::Update(milliseconds);
  if (left_) return;
  if (!finished_) {
    if (!flying_) {
      flying_ = true;
      const float width = static_cast<float>(quandor::EngineUtils::GetInstance()->designWidth);
      quandor::Tweener::AddTween(quandor::kTweenEaseNone, -kCloudHalfWidth, width + kCloudHalfWidth,
                                 kFlightFrames, this,
                                 ENGINE_VOID_HANDLER(FlightTransitionScreen::FlightFinished),
                                 ENGINE_OBJECT_HANDLER(FlightTransitionScreen::UpdateCloud));
    }
    return;
  }
  // An element's motion may last longer than the cloud's crossing, so both exits wait until none
  // is tweening.
  for (engine::Object* o : *elements_)
    if (static_cast<quandor::QNDBasicObject*>(o)->IsMotionTweening()) return;
  // Set before the exits, so that a further Update cannot exit the two screens again.
  left_ = true;
  if (owner_) owner_->ExitScreen();
  ExitScreen();
}

void FlightTransitionScreen::UpdateCloud(engine::Object* value) {
  const float x = static_cast<float>(static_cast<quandor::TweenValue*>(value)->getValue());
  if (cloud_) {
    cloud_->SetVisible(true);
    // With x 100 and an offset of 20 the cloud's centre goes to 135, while the next screen gets
    // the plain 100 for its mask.
    cloud_->SetCenter(static_cast<float>(x + kCloudLead - xOffset_), cloud_->GetCenterY());
  }
  if (next_) next_->TweenUpdate(x, 0, 0, 0);
}

void FlightTransitionScreen::FlightFinished() {
  // Must be set together with flying_: with flying_ false and finished_ still false, Update would
  // start a second tween.
  finished_ = true;
  flying_ = false;
}

}  // namespace gvb
