/*
 * Shows other games as a row of tappable cells, three to a page, with a light for each page. The
 * layout pass only records frames and positions in CreateCustomObject; arrange then builds the
 * cells and lights from them, so it must run after the layouts. A swipe starts a tween through
 * MovePage, whose steps change the shared offset_ that Draw and the touch test both apply to the
 * cells. Each cell opens its game's URL and keeps trying to load its picture while a loading
 * animation plays.
 */
#include "game/inventory/CrossPromoScreen.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/MatrixStack.h"
#include "framework/EngineUtils.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDTextureCache.h"
#include "framework/TweenValue.h"
#include "framework/Tweener.h"
#include "framework/ZPGenericUtils.h"
#include "game/inventory/InventoryList.h"
#include "game/rooms/CustomAssetsManager.h"
#include "game/session/CrossPromoVO.h"
#include "game/session/GameUtil.h"
#include "game/startup/StartupLights.h"
#include "publisher/gamedata/ZPGameDataManager.h"

namespace gvb {

namespace {

quandor::QNDBasicObject* frameObject(const std::string& frame, float x, float y) {
  quandor::QNDBasicObject* o = NewInventoryFrameObject(frame);
  o->SetCenter(x, y);
  return o;
}

}  // namespace

// Rounds up to whole pages of three: 3 cells give (3 + 2) / 3 = 1 page, and 4 cells give 6 / 3 =
// 2.
int CrossPromoPageCount(int cells) { return cells <= 0 ? 0 : (cells + 2) / 3; }

// Centres the row of lights on lightOnX. With lightOnX 100 and spacing 20, 3 pages start at 100 -
// 20 = 80 and give 80, 100, 120; 4 pages start at 100 - 10 - 20 = 70 and give 70, 90, 110, 130.
float CrossPromoLightX(int index, int pages, float lightOnX, float spacing) {
  const float start = pages % 2 == 1 ? lightOnX - static_cast<float>(pages / 2) * spacing
                                     : lightOnX - spacing / 2 - static_cast<float>(pages / 2 - 1) * spacing;
  return start + static_cast<float>(index) * spacing;
}

// ---- Cell.

CrossPromoCell::CrossPromoCell(CrossPromoVO* record, float divisionFactor)
    : Button(nullptr, nullptr, true), divisionFactor_(divisionFactor) {
  SetCallback(this, ENGINE_VOID_HANDLER(CrossPromoCell::OnDownloadTap));
  setPromoVO(record);
}

CrossPromoCell::~CrossPromoCell() {
  // The hold on the picture file exists only after SetImage succeeded, which is what loaded_
  // records.
  if (loaded_) ReleaseInventoryPicture(picturePath_);
  engine::safeRelease(picture_);
  engine::safeRelease(loading_);
  engine::safeRelease(record_);
}

void CrossPromoCell::setPromoVO(CrossPromoVO* record) {
  // Retaining before releasing keeps the record alive when the same one is set again.
  engine::safeRetain(record);
  engine::safeRelease(record_);
  record_ = record;
}

void CrossPromoCell::SetLoadingAnimation(const std::string& name, const engine::Point& at) {
  engine::safeRelease(loading_);
  loading_ = new quandor::QNDBasicObject();
  loading_->PlayAnimationWithName(name, 0.2f);
  loading_->SetTexture(quandor::QNDTextureCache::GetTextureWithName(loading_->GetTextureName()));
  loading_->SetCenter(at.x, at.y);
}

// Does nothing once the picture is loaded, so it may be called repeatedly. A disabled asset, an
// empty image name or a failed load leaves loaded_ false, and Draw tries again later.
void CrossPromoCell::SetImage() {
  if (loaded_ || !record_) return;
  CustomAssetsManager* assets = CustomAssetsManager::GetInstance();
  if (!assets->IsAssetEnabled(record_->getId()) || record_->getImageName().empty()) return;
  const std::string path = assets->GetAssetFullPath(record_->getImageName());
  if (!ReplaceInventoryPicture(picture_, picturePath_, path)) return;
  // LoadInventoryPicture halves the pixel size; this picture is divided by
  // the division factor instead.
  picture_->SetScaleX(2 / divisionFactor_);
  // On an HD display the factor is 2 and the scale 1, which keeps the halved size; otherwise the
  // scale is 2, which brings back the full pixel size.
  picture_->SetScaleY(2 / divisionFactor_);
  picture_->SetCenter(picturePos_.x, picturePos_.y);
  loaded_ = true;
}

void CrossPromoCell::OnDownloadTap() {
  if (record_ && !record_->getAndroidURL().empty())
    quandor::ZPGenericUtils::GetInstance()->OpenURL(record_->getAndroidURL());
}

void CrossPromoCell::Draw() {
  Button::Draw();
  if (loaded_ && picture_) {
    picture_->Draw();
    return;
  }
  if (loading_) loading_->Draw();
  // Counts draws, not time: after a failed try the next one comes 300 draws later, so the asset
  // lookup does not run on every frame.
  if (--retry_ <= 0) {
    retry_ = 300;
    SetImage();
  }
}

// ---- Screen.

CrossPromoScreen::CrossPromoScreen() : cells_(engine::Array::createRetained()) {
  // The setters retain these arrays, which create() returns autoreleased; cells_ already owns its
  // reference.
  setIndicatorOnList(engine::Array::create());
  setIndicatorOffList(engine::Array::create());
}

CrossPromoScreen::~CrossPromoScreen() {
  // Tweens call back into this screen, so they must be gone before its members are released.
  quandor::Tweener::RemoveTweensInAScreen(this);
  cells_->release();
  engine::safeRelease(lightsOn_);
  engine::safeRelease(lightsOff_);
}

void CrossPromoScreen::setIndicatorOnList(engine::Array* lights) {
  engine::safeRetain(lights);
  engine::safeRelease(lightsOn_);
  lightsOn_ = lights;
}

void CrossPromoScreen::setIndicatorOffList(engine::Array* lights) {
  engine::safeRetain(lights);
  engine::safeRelease(lightsOff_);
  lightsOff_ = lights;
}

void CrossPromoScreen::LoadContent() {
  InteractiveScreen::LoadContent();
  EnableScreenFader();
  EnableSwipeUpdate();
  scaleFactor_ = InventoryScaleFactor();
  // Must be set before the layouts run, because CreateCustomObject divides the mask and light
  // sizes by it.
  divisionFactor_ = quandor::EngineUtils::GetInstance()->getIsHDDisplay() ? 2 : 1;
  LayoutScreen("Popup", 1);
  LayoutScreen("CrossPromoPopup", 1);
  arrange();
  // Only the first page's light starts visible; PageTweenStep later fades the lights by their
  // alpha.
  for (std::size_t i = 0; i < lightsOn_->count(); ++i)
    static_cast<quandor::QNDBasicObject*>(lightsOn_->objectAtIndex(i))->SetAlpha(i == 0 ? 1 : 0);
  RevealScreen();
}

void CrossPromoScreen::UnloadContent() { quandor::Tweener::RemoveTweensInAScreen(this); }

void CrossPromoScreen::arrange() {
  engine::Array* records =
      zephrin::ZPGameDataManager::GetInstance()->GetVOArray<CrossPromoVO>("crossPromoGames");
  int k = 0;
  float cellWidth = 0;
  for (engine::Object* o : *records) {
    auto* record = static_cast<CrossPromoVO*>(o);
    // A record without a URL is skipped without raising k, so it leaves no gap in the row and does
    // not count towards the pages.
    if (record->getAndroidURL().empty()) continue;
    auto* cell = new CrossPromoCell(record, divisionFactor_);
    if (!cellFrame_.empty()) ShowLayoutFrameOn(cell, cellFrame_, 0, 0);
    cellWidth = cell->GetWidth();
    // Cell, picture and loading animation all shift by the same dx, so they stay aligned. With a
    // cell width of 180 and a scale factor of 1, the cells start 0, 182 and 364 to the right of
    // the first.
    const float dx = static_cast<float>(k) * (cellWidth + 2 * scaleFactor_);
    cell->SetCenter(firstCell_.x + dx, firstCell_.y);
    cell->SetPicturePosition(engine::Point(picturePos_.x + dx, picturePos_.y));
    if (!animName_.empty()) cell->SetLoadingAnimation(animName_, engine::Point(animPos_.x + dx, animPos_.y));
    cell->SetImage();
    cells_->addObject(cell);
    AddToInteractiveList(cell);
    // The cell list and the interactive list hold the cell from here on, so the creation reference
    // is given up.
    cell->release();
    ++k;
  }
  pages_ = CrossPromoPageCount(k);
  for (int i = 0; i < pages_; ++i) {
    const float x = CrossPromoLightX(i, pages_, lightOnPos_.x, spacing_);
    if (!lightOffFrame_.empty()) {
      quandor::QNDBasicObject* off = frameObject(lightOffFrame_, x, lightOffPos_.y);
      lightsOff_->addObject(off);
      off->release();
    }
    if (!lightOnFrame_.empty()) {
      quandor::QNDBasicObject* on = frameObject(lightOnFrame_, x, lightOnPos_.y);
      lightsOn_->addObject(on);
      on->release();
    }
  }
  pageWidth_ = (cellWidth + 2 * scaleFactor_) * 3 * scaleFactor_;
}

void CrossPromoScreen::Draw() {
  InteractiveScreen::Draw();
  for (engine::Object* o : *lightsOn_) static_cast<quandor::QNDBasicObject*>(o)->Draw();
  for (engine::Object* o : *lightsOff_) static_cast<quandor::QNDBasicObject*>(o)->Draw();
  // The lights are drawn before clipping and translation start, so they stay in place while the
  // cells slide inside the mask. Push and pop keep the offset from leaking into later drawing.
  GameUtil::EnableClippingInRect(clip_.origin.x, clip_.origin.y, clip_.size.width, clip_.size.height);
  engine::matrix::push();
  engine::matrix::translate(static_cast<float>(offset_), 0, 0);
  for (engine::Object* o : *cells_) static_cast<CrossPromoCell*>(o)->Draw();
  engine::matrix::pop();
  GameUtil::DisableClipping();
}

// Only "Close" becomes a real object. The other entries are templates whose frame, position or
// size is stored for arrange and Draw, so they return null.
quandor::QNDBasicObject* CrossPromoScreen::CreateCustomObject(const std::string& frameName,
                                                              const std::string& type, int x, int y, int w,
                                                              int h) {
  const std::string name = LayoutObjectName(frameName);
  const engine::Point at(static_cast<float>(x), static_cast<float>(y));
  if (type == "Button" && name == "Close") {
    auto* button = ShowLayoutFrame(
        new Button(this, ENGINE_VOID_HANDLER(CrossPromoScreen::OnCloseClicked), false), frameName, x, y);
    AddToInteractiveList(button);
    addDisplayChild(button);
    return button;
  }
  if (type == "Button" && name == "Frame") {
    cellFrame_ = frameName;
    firstCell_ = at;
  } else if (type == "Image") {
    picturePos_ = at;
  } else if (type == "Anim") {
    animName_ = frameName;
    animPos_ = at;
  } else if (type == "Indicator" && name == "LightOff") {
    lightOffFrame_ = frameName;
    lightOffPos_ = at;
  } else if (type == "Indicator" && name == "LightOn") {
    lightOnFrame_ = frameName;
    lightOnPos_ = at;
    spacing_ = static_cast<float>(w) / divisionFactor_;
  } else if (type == "Mask" && name == "LineLeft") {
    clip_.origin.x = at.x;
    // The mask's y is its centre, so half the height is taken off to get the top: y 300 and h 200
    // with factor 2 give top 250 and height 100.
    clip_.origin.y = at.y - static_cast<float>(h) / 2 / divisionFactor_;
    clip_.size.height = static_cast<float>(h) / divisionFactor_;
  } else if (type == "Mask" && name == "LineRight") {
    // The width is measured from the left edge, so "LineLeft" must come before "LineRight" in the
    // layout.
    clip_.size.width = at.x - clip_.origin.x;
  }
  return nullptr;
}

// Refuses touches during a swipe or outside the mask, where cells of other pages may lie unseen.
// Draw moves the cells by matrix only, so their centres stay put; they are given the same offset
// here to match touches to what is drawn.
bool CrossPromoScreen::CanEnableTouchAtPoint(int x, int y) {
  if (swiping_ || !InventoryRectContains(clip_, x, y)) return false;
  for (engine::Object* o : *cells_) static_cast<Button*>(o)->SetTranslationX(static_cast<float>(offset_));
  return true;
}

void CrossPromoScreen::UpdateSwipeSpeed(int dx, int) {
  // A move of 14 or more to the right goes back a page, and to the left goes forward; smaller
  // moves do nothing. swiping_ is set even when MovePage refuses at either end, so the drag is not
  // also taken as a tap.
  if (dx >= 14) {
    MovePage(false);
    swiping_ = true;
  } else if (dx <= -14) {
    MovePage(true);
    swiping_ = true;
  }
}

bool CrossPromoScreen::MovePage(bool next) {
  const int target = page_ + (next ? 1 : -1);
  // A move during a tween is refused because the end is computed from the current offset_;
  // starting midway would leave the pages out of line. With no pages every move is refused.
  if (tweening_ || target < 0 || target >= pages_) return false;
  tweening_ = true;
  fromPage_ = page_;
  // page_ changes at once, not when the tween ends, so PageTweenStep already knows which light to
  // brighten.
  page_ = target;
  const double end = offset_ + (next ? -pageWidth_ : pageWidth_);
  quandor::Tweener::AddTween(quandor::kTweenEaseOutBack, static_cast<float>(offset_), static_cast<float>(end),
                             20, this, ENGINE_VOID_HANDLER(CrossPromoScreen::PageTweenDone),
                             ENGINE_OBJECT_HANDLER(CrossPromoScreen::PageTweenStep));
  return true;
}

void CrossPromoScreen::PageTweenStep(engine::Object* value) {
  if (auto* v = dynamic_cast<quandor::TweenValue*>(value)) offset_ = v->getValue();
  // Gives null for an index without a light, as happens when the layout had no "LightOn" frame.
  auto light = [this](int i) -> quandor::QNDBasicObject* {
    return i >= 0 && static_cast<std::size_t>(i) < lightsOn_->count()
               ? static_cast<quandor::QNDBasicObject*>(lightsOn_->objectAtIndex(static_cast<std::size_t>(i)))
               : nullptr;
  };
  // At 0.05 a step, a full fade takes 20 steps; the limits keep alpha between 0 and 1 if more
  // arrive.
  if (quandor::QNDBasicObject* on = light(page_)) on->SetAlpha(std::min(1.0f, on->GetAlpha() + 0.05f));
  if (quandor::QNDBasicObject* off = light(fromPage_)) off->SetAlpha(std::max(0.0f, off->GetAlpha() - 0.05f));
}

// Lets MovePage accept the next swipe.
void CrossPromoScreen::PageTweenDone() { tweening_ = false; }

}  // namespace gvb
