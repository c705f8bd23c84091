/*
 * Runs a change of screens as a state machine shared by Update, which takes the steps, and Draw,
 * which moves the fade alpha. LoadScreen starts the darkening; once Draw has brought the alpha to
 * 1, Update empties the stack, then loads one listed texture per call for the next screen and
 * pushes it. The display stays black until RevealScreen is called with that same screen, and
 * Update ends the change when the alpha is back at 0. Neither Update nor Draw can complete a
 * change alone.
 */
#include "framework/QNDLoadingScreen.h"

#include "engine/Log.h"
#include "engine/Primitives.h"
#include "engine/String.h"
#include "framework/EngineUtils.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDTextureCache.h"

namespace quandor {

QNDLoadingScreen* QNDLoadingScreen::GetInstance() {
  static QNDLoadingScreen* instance = [] {
    auto* screen = new QNDLoadingScreen();
    screen->LoadContent();
    return screen;
  }();
  return instance;
}

QNDLoadingScreen::QNDLoadingScreen() : textureNames_(engine::Array::createRetained()) { ResetFadeQuad(); }

QNDLoadingScreen::~QNDLoadingScreen() {
  engine::safeRelease(nextScreen_);
  textureNames_->release();
}

void QNDLoadingScreen::ResetFadeQuad() {
  EngineUtils* e = EngineUtils::GetInstance();
  const float w = static_cast<float>(e->windowWidth), h = static_cast<float>(e->windowHeight);
  fadeQuad_[0] = engine::Point(0, 0);
  fadeQuad_[1] = engine::Point(w, 0);
  fadeQuad_[2] = engine::Point(w, h);
  fadeQuad_[3] = engine::Point(0, h);
}

void QNDLoadingScreen::LoadScreen(QNDGameScreen* screen) {
  if (!screen) return;
  if (busy_ && nextScreen_ && !pushed_) {
    // The pending screen is not on the stack yet; replacing it would lose it.
    engine::log("[QNDLoadingScreen] A screen change is already running; the new screen is refused.");
    screen->release();
    return;
  }
  if (engine::Array* names = screen->GetTextureNames()) AddTexturesForNextScreen(names);
  // A screen still held here is past its push step, so only the change's own reference is dropped.
  engine::safeRelease(nextScreen_);
  nextScreen_ = screen;
  pushed_ = false;
  fadeAlpha_ = 0;
  phase_ = kFadingOut;
  busy_ = true;
  revealing_ = false;
  LoadContent();
}

void QNDLoadingScreen::LoadContent() {
  nextTextureIndex_ = 0;
  frameCounter_ = 0;
  waitFrames_ = GetWaitTime();
  // With 25 transition frames the alpha moves by 0.04 per drawn frame, in either direction.
  alphaStep_ = 1.0f / GetTransitionTime();
}

void QNDLoadingScreen::UnloadContent() { RemoveTextureArray(); }

void QNDLoadingScreen::RevealScreen(QNDGameScreen* screen) {
  if (!busy_ || revealing_ || !pushed_ || !screen || screen != nextScreen_) return;
  revealing_ = true;
  fadeAlpha_ = 1.0f;
  phase_ = kFadingIn;
  LoadContent();
}

int QNDLoadingScreen::GetWaitTime() const { return delegate_ ? delegate_->getWaitTime() : 0; }

void QNDLoadingScreen::AddTextureForNextScreen(const std::string& name) {
  // A name already listed keeps its position, which Update later uses as the slot index in the
  // next screen.
  for (engine::Object* o : *textureNames_)
    if (static_cast<engine::String*>(o)->text() == name) return;
  textureNames_->addObject(engine::String::create(name));
}

void QNDLoadingScreen::AddTexturesForNextScreen(engine::Array* names) {
  if (!names) return;
  // Duplicates are kept here: "a", "b", "a" added to an empty list fill slots 0, 1 and 2.
  for (engine::Object* o : *names)
    if (auto* s = dynamic_cast<engine::String*>(o)) textureNames_->addObject(s);
}

void QNDLoadingScreen::RemoveTextureArray() { textureNames_->removeAllObjects(); }

void QNDLoadingScreen::Update(long long) {
  ++frameCounter_;
  QNDScreenManager* manager = EngineUtils::GetInstance()->screenManager;
  if (preloadStep_) {
    if (nextTextureIndex_ < static_cast<int>(textureNames_->count())) {
      auto* name = static_cast<engine::String*>(textureNames_->objectAtIndex(nextTextureIndex_));
      QNDTexture2D* texture = QNDTextureCache::LoadTexture(name->text(), false, "png");
      if (nextScreen_ && !nextScreen_->SetPreloadedTexture(nextTextureIndex_, texture))
        engine::log("[QNDLoadingScreen] Texture %s is loaded but past the screen's %zu slots.",
                    name->getCString(), kMaxPreloadedTextures);
      ++nextTextureIndex_;
    } else if (frameCounter_ >= waitFrames_) {
      preloadStep_ = false;
      // Set before AddScreen, because RevealScreen ignores a screen that is not marked as pushed,
      // even when called during the push.
      pushed_ = true;
      RemoveTextureArray();
      if (nextScreen_ && manager) {
        // The stack takes one reference; the change keeps its own until the
        // screen has been revealed.
        nextScreen_->retain();
        manager->AddScreen(nextScreen_);
      }
    }
  } else if (revealing_ && phase_ == kFadingIn && fadeAlpha_ <= 0) {
    // The state is cleared before ScreenRevealed runs, so that callback can start another change
    // without having its fields overwritten here.
    busy_ = false;
    revealing_ = false;
    QNDGameScreen* shown = nextScreen_;
    nextScreen_ = nullptr;
    pushed_ = false;
    if (shown) {
      shown->ScreenRevealed();
      shown->release();
    }
  } else if (!revealing_ && phase_ == kFadingOut && fadeAlpha_ >= 1) {
    preloadStep_ = true;
    phase_ = kHoldingBlack;
    if (manager) manager->RemoveAllScreens();
  }
}

void QNDLoadingScreen::Draw() {
  if (!revealing_ && phase_ == kFadingOut) {
    fadeAlpha_ += alphaStep_;
    if (delegate_)
      delegate_->DrawFadeOut(fadeAlpha_);
    else
      drawFade();
  } else if (!revealing_ && phase_ == kHoldingBlack) {
    // The alpha is left as the fade out ended, at 1 or more, which keeps the display black.
    if (delegate_)
      delegate_->DrawFadeOut(fadeAlpha_);
    else
      drawFade();
  } else if (revealing_ && phase_ == kFadingIn) {
    fadeAlpha_ -= alphaStep_;
    if (delegate_)
      delegate_->DrawFadeIn(fadeAlpha_);
    else
      drawFade();
  }
}

void QNDLoadingScreen::drawFade() {
  // A step can carry the alpha past 0 or 1; only this copy is clamped, and Update tests the field
  // itself.
  float alpha = fadeAlpha_ < 0 ? 0 : (fadeAlpha_ > 1 ? 1 : fadeAlpha_);
  engine::drawSolidPoly(fadeQuad_, 4, engine::Color4F(0, 0, 0, alpha));
}

}  // namespace quandor
