/*
 * Keeps a stack of game screens, updates and draws them from the bottom up, and passes input on to
 * one of them. A screen leaves by having its exit flag set; Update notices it, takes the screen
 * off, and adds the successor left in EngineUtils::nextScreen. While something is loading, the
 * loading screen receives touches and keys in place of the top screen, and the stack's own updates
 * pause. Hooks may change the stack while they run, so the code puts the stack in order before
 * calling them or holds the screen across the call.
 */
#include "framework/QNDScreenManager.h"

#include "engine/Log.h"
#include "engine/Primitives.h"
#include "engine/Thread.h"
#include "engine/ThreadCheck.h"
#include "framework/EngineUtils.h"
#include "framework/QNDActivityNatives.h"
#include "framework/QNDGameScreen.h"
#include "framework/QNDLoadingScreen.h"
#include "framework/QNDNotificationCenter.h"

namespace quandor {

namespace {

// Keeps a screen alive across one of its hooks, which may change the stack.
class Hold {
 public:
  // o must not be null.
  explicit Hold(engine::Object* o) : o_(o) { o_->retain(); }
  ~Hold() { o_->release(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  engine::Object* o_;
};

}  // namespace

QNDScreenManager::QNDScreenManager() {
  QND_ASSERT_MAIN_THREAD();
  QNDNotificationCenter* centre = QNDNotificationCenter::sharedNotificationCenter();
  centre->addObserver(this, ENGINE_OBJECT_HANDLER(QNDScreenManager::HandleBackButtonNotification),
                      kBackButtonNotification);
  centre->addObserver(this, ENGINE_OBJECT_HANDLER(QNDScreenManager::HandleHomeButtonNotification),
                      kHomeButtonNotification);
}

QNDScreenManager::~QNDScreenManager() {
  QND_ASSERT_MAIN_THREAD();
  QNDNotificationCenter* centre = QNDNotificationCenter::sharedNotificationCenter();
  // Unregistering comes first, so a key notification posted while the screens unload no longer
  // reaches this object.
  centre->removeObserver(this, kBackButtonNotification);
  centre->removeObserver(this, kHomeButtonNotification);
  RemoveAllScreens();
}

// Takes over the caller's reference: there is no retain for the stack, a refused screen is
// released here, and a stacked one is released on removal.
void QNDScreenManager::AddScreen(QNDGameScreen* screen) {
  QND_ASSERT_MAIN_THREAD();
  if (!screen) return;
  if (count_ >= kMaxScreens) {
    engine::log("[QNDScreenManager] The stack already holds %zu screens; the new screen is refused.",
                kMaxScreens);
    screen->release();
    return;
  }
  if (QNDGameScreen* top = GetTopScreen()) top->SetActive(false);
  // Counted before LoadContent, so that the stack is whole whatever the
  // screen does while loading.
  stack_[count_++] = screen;
  // A flag left over from earlier use would make the next Update remove the screen again.
  screen->SetExitRequested(false);
  Hold hold(screen);
  screen->LoadContent();
  // LoadContent may have put another screen on top or emptied the stack; this screen must then
  // stay inactive.
  if (GetTopScreen() == screen) screen->SetActive(true);
}

void QNDScreenManager::RemoveAllScreens() {
  QND_ASSERT_MAIN_THREAD();
  // The stack is emptied before any hook runs. A screen that UnloadContent adds therefore lands in
  // a clean stack and is not released by the loop below, which walks the local copies.
  QNDGameScreen* removed[kMaxScreens];
  const std::size_t n = count_;
  for (std::size_t i = 0; i < n; ++i) {
    removed[i] = stack_[i];
    stack_[i] = nullptr;
  }
  count_ = 0;
  for (std::size_t i = 0; i < n; ++i) {
    removed[i]->UnloadContent();
    removed[i]->release();
  }
}

QNDGameScreen* QNDScreenManager::GetScreenAtIndex(std::size_t index) const {
  QND_ASSERT_MAIN_THREAD();
  return index < count_ ? stack_[index] : nullptr;
}

QNDGameScreen* QNDScreenManager::GetTopScreen() const {
  QND_ASSERT_MAIN_THREAD();
  return count_ ? stack_[count_ - 1] : nullptr;
}

void QNDScreenManager::Update(long long milliseconds) {
  QND_ASSERT_MAIN_THREAD();
  EngineUtils* e = EngineUtils::GetInstance();
  QNDGameScreen* top = GetTopScreen();
  // The request to clear waits until the top screen itself asks to exit; until then the flag stays
  // set.
  if (e->clearStackOnNextUpdate && top && top->IsExitRequested()) {
    RemoveAllScreens();
    e->clearStackOnNextUpdate = false;
    if (QNDGameScreen* next = e->nextScreen) {
      // Cleared before AddScreen, so that a successor named during LoadContent is not overwritten
      // afterwards.
      e->nextScreen = nullptr;
      AddScreen(next);
    }
  }

  // Removes the lowest leaving screen and returns, so a second one waits for the next call and no
  // screen is updated in this one.
  for (std::size_t i = 0; i < count_; ++i) {
    QNDGameScreen* leaving = stack_[i];
    if (!leaving->IsExitRequested()) continue;
    // Closes the gap. With A, B, C and B leaving, C moves to index 1 and is made inactive, then is
    // activated again below as the top.
    for (std::size_t j = i; j + 1 < count_; ++j) {
      stack_[j] = stack_[j + 1];
      stack_[j]->SetActive(false);
    }
    stack_[--count_] = nullptr;
    leaving->UnloadContent();
    leaving->release();
    // If a successor follows, AddScreen deactivates this screen again straight away.
    if (QNDGameScreen* newTop = GetTopScreen()) newTop->SetActive(true);
    if (QNDGameScreen* next = e->nextScreen) {
      e->nextScreen = nullptr;
      AddScreen(next);
    }
    return;
  }

  QNDLoadingScreen* loading = QNDLoadingScreen::GetInstance();
  // The stacked screens stand still during loading, though Draw still draws them beneath the
  // loading screen.
  if (loading->IsLoadingSomething()) {
    loading->Update(milliseconds);
    return;
  }
  // count_ is read again on each turn, so a screen added by an Update hook is updated in this same
  // pass, and the loop ends early if the stack is emptied.
  for (std::size_t i = 0; i < count_; ++i) {
    QNDGameScreen* screen = stack_[i];
    Hold hold(screen);
    screen->Update(milliseconds);
  }
}

void QNDScreenManager::Draw() {
  QND_ASSERT_MAIN_THREAD();
  for (std::size_t i = 0; i < count_; ++i) {
    QNDGameScreen* screen = stack_[i];
    Hold hold(screen);
    screen->Draw();
  }
  QNDLoadingScreen* loading = QNDLoadingScreen::GetInstance();
  if (loading->IsLoadingSomething()) loading->Draw();
}

// With offset 30 and scale 2, x = 351 gives 160.5, so 160; on an HD display 80.25, so 80.
// Truncation goes towards zero: x = 29 gives -0.5, so 0.
engine::Point QNDScreenManager::ConvertToDesignPoint(int x, int y) {
  EngineUtils* e = EngineUtils::GetInstance();
  const float scale = e->getResolutionHandler();
  // Single-precision quotients, truncated (not rounded), as the device does.
  float px = static_cast<float>(x - e->getscreenWidthOffset()) / scale;
  float py = static_cast<float>(y - e->getscreenHeightOffset()) / scale;
  if (e->getIsHDDisplay()) {
    px /= 2.0f;
    py /= 2.0f;
  }
  return engine::Point(static_cast<float>(static_cast<int>(px)), static_cast<float>(static_cast<int>(py)));
}

// May return null: nothing is loading and the stack is empty.
QNDGameScreen* QNDScreenManager::inputTarget() const {
  QNDLoadingScreen* loading = QNDLoadingScreen::GetInstance();
  if (loading->IsLoadingSomething()) return loading;
  return GetTopScreen();
}

void QNDScreenManager::routeTouch(void (QNDGameScreen::*hook)(int, int), int x, int y) {
  QNDGameScreen* target = inputTarget();
  if (!target) return;
  engine::Point p = ConvertToDesignPoint(x, y);
  Hold hold(target);
  (target->*hook)(static_cast<int>(p.x), static_cast<int>(p.y));
}

void QNDScreenManager::HandleTouchAtX(int x, int y) {
  QND_ASSERT_MAIN_THREAD();
  routeTouch(&QNDGameScreen::HandleTouchAtX, x, y);
}

void QNDScreenManager::HandleTouchMoveAtX(int x, int y) {
  QND_ASSERT_MAIN_THREAD();
  routeTouch(&QNDGameScreen::HandleTouchMoveAtX, x, y);
}

void QNDScreenManager::HandleTouchEndAtX(int x, int y) {
  QND_ASSERT_MAIN_THREAD();
  routeTouch(&QNDGameScreen::HandleTouchEndAtX, x, y);
}

// Unlike touches, a pinch goes to the top screen even during loading, and centre is passed on
// unconverted.
void QNDScreenManager::HandlePinchZoom(float zoom, engine::Point centre, int touches) {
  QND_ASSERT_MAIN_THREAD();
  QNDGameScreen* top = GetTopScreen();
  if (!top) return;
  Hold hold(top);
  top->HandlePinchZoom(zoom, centre, touches);
}

// Only posts, without touching the stack; HandleBackButtonNotification does the work and must run
// on the main thread.
void QNDScreenManager::HandleBackButton() {
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(kBackButtonNotification);
}

void QNDScreenManager::HandleBackButtonNotification(engine::Object*) {
  QND_ASSERT_MAIN_THREAD();
  QNDGameScreen* target = inputTarget();
  if (!target) return;
  Hold hold(target);
  target->HandleBackButton();
}

void QNDScreenManager::HandleHomeButton() {
  if (!engine::isMainThread()) {
    // The stack belongs to the main thread; let it handle the key there.
    QNDNotificationCenter::sharedNotificationCenter()->postNotification(kHomeButtonNotification);
    return;
  }
  // On the main thread the key is handled before this returns; the handler ignores its argument,
  // so null will do.
  HandleHomeButtonNotification(nullptr);
}

void QNDScreenManager::HandleHomeButtonNotification(engine::Object*) {
  QND_ASSERT_MAIN_THREAD();
  QNDGameScreen* target = inputTarget();
  if (!target) return;
  Hold hold(target);
  target->HandleHomeButton();
}

void QNDScreenManager::HandleAcceleroMeter(float x, float y, float z) {
  QND_ASSERT_MAIN_THREAD();
  if (QNDGameScreen* top = GetTopScreen()) top->HandleAcceleroMeter(x, y, z);
}

// The engine's touch object is passed on as it is, without the conversion to design points that
// routeTouch makes.
void QNDScreenManager::TouchBegan(engine::Touch* touch) {
  QND_ASSERT_MAIN_THREAD();
  if (QNDGameScreen* target = inputTarget()) target->TouchBegan(touch);
}

void QNDScreenManager::TouchMoved(engine::Touch* touch) {
  QND_ASSERT_MAIN_THREAD();
  if (QNDGameScreen* target = inputTarget()) target->TouchMoved(touch);
}

void QNDScreenManager::TouchEnded(engine::Touch* touch) {
  QND_ASSERT_MAIN_THREAD();
  if (QNDGameScreen* target = inputTarget()) target->TouchEnded(touch);
}

void QNDScreenManager::DrawFilledPoly(float x, float y, float w, float h) {
  // The centre comes first, then the corners in turn, with the first repeated to close the shape.
  // For 10 by 4 at the origin: (5,2), (0,0), (0,4), (10,4), (10,0), (0,0).
  const engine::Point fan[6] = {
      engine::Point(x + w / 2, y + h / 2), engine::Point(x, y),     engine::Point(x, y + h),
      engine::Point(x + w, y + h),         engine::Point(x + w, y), engine::Point(x, y)};
  engine::drawSolidPoly(fan, 6, engine::Color4F(0, 0, 0, 1));
}

void QNDScreenManager::DrawBlackFrame() {
  QND_ASSERT_MAIN_THREAD();
  EngineUtils* e = EngineUtils::GetInstance();
  const float w = static_cast<float>(e->windowWidth), h = static_cast<float>(e->windowHeight);
  // Up to 88 design units of each side margin stay uncovered. An offset of 200 at scale 2 leaves
  // bars of 200 - 176 = 24; an offset of 100 gives -76, so none are drawn.
  const float bar = e->getscreenWidthOffset() - 88 * e->getResolutionHandler();
  const float band = static_cast<float>(e->getscreenHeightOffset());
  if (bar > 0) {
    DrawFilledPoly(0, 0, bar, h);
    DrawFilledPoly(w - bar, 0, bar, h);
  }
  // The bands span the full width and may overlap the bars in the corners, which does not show
  // because both are opaque black.
  if (band > 0) {
    DrawFilledPoly(0, 0, w, band);
    DrawFilledPoly(0, h - band, w, band);
  }
}

}  // namespace quandor
