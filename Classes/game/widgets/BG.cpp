/*
 * Draws up to two centred frames, the second over the first, inside an optional clip rectangle.
 * SetObject fills or replaces either slot and Draw skips an empty one, so the calls may come in
 * any order.
 */
#include "game/widgets/BG.h"

#include "framework/GLUtils.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDTextureCache.h"

namespace gvb {

namespace {

quandor::QNDBasicObject* makeObject(const std::string& frameName, float x, float y) {
  auto* object = new quandor::QNDBasicObject();
  object->LoadFrameWithName(frameName);
  object->SetTexture(quandor::QNDTextureCache::GetTextureWithName(object->GetTextureName()));
  object->SetCenter(x, y);
  return object;
}

}  // namespace

BG::BG(float r, float g, float b) : red_(r), green_(g), blue_(b) {}

BG::~BG() {
  engine::safeRelease(background_);
  engine::safeRelease(sunburst_);
}

void BG::SetObject(const std::string& frameName, float x, float y) {
  // "bg" is tested first, so a name containing both keys becomes the background, and a name with
  // neither is ignored. The slot's previous object is released before its replacement is stored.
  if (frameName.find("bg") != std::string::npos) {
    engine::safeRelease(background_);
    background_ = makeObject(frameName, x, y);
    background_->SetColorWith(red_, green_, blue_);
  } else if (frameName.find("sunburst") != std::string::npos) {
    engine::safeRelease(sunburst_);
    sunburst_ = makeObject(frameName, x, y);
  }
}

void BG::SetClipping(const quandor::QNDRectangle& rect) {
  clipRect_.CopyFromRectangle(&rect);
  clipping_ = true;
}

void BG::Draw() {
  if (clipping_) quandor::GLUtils::EnableClippingInRect(clipRect_);
  if (background_) background_->Draw();
  if (sunburst_) sunburst_->Draw();
  if (clipping_) quandor::GLUtils::DisableClipping();
}

}  // namespace gvb
