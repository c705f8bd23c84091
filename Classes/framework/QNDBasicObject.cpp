/*
 * Keeps the state of one textured quad and draws it. Grid and sheet frames both end in UpdateRect,
 * which fills the draw rectangle that DrawWithMask later turns into window coordinates. A draw
 * applies any motion step first, then places the quad about its pivot, and moves the frame
 * animation on last. Clip has to come after the frame is chosen and before the draw, because a
 * newly loaded frame overwrites the rectangle it cuts. Drag state lives in the EngineUtils
 * singleton, so one object at a time can hold it.
 */
#include "framework/QNDBasicObject.h"

#include <cstdio>
#include <cstdlib>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/MatrixStack.h"
#include "engine/Primitives.h"
#include "framework/EngineUtils.h"
#include "framework/QNDErrorReporter.h"
#include "framework/QNDSpriteFrameCache.h"
#include "framework/QNDTextureCache.h"
#include "framework/QNDUtils.h"

namespace quandor {

namespace {
// Shared by all objects. Names are resolved through it at each start and again at each motion
// step, so replacing it also affects tweens that are already running.
QNDBasicObject::MotionTweenLookup gMotionLookup = nullptr;

const QNDMotionTweenSource* findMotionTween(const std::string& name) {
  return gMotionLookup ? gMotionLookup(name) : nullptr;
}

// The design-to-window factor before the zoom: resolution scale, doubled on
// HD displays.
float hdFactor() { return EngineUtils::GetInstance()->getIsHDDisplay() ? 2.0f : 1.0f; }
}  // namespace

void QNDBasicObject::SetMotionTweenLookup(MotionTweenLookup lookup) { gMotionLookup = lookup; }

QNDBasicObject::QNDBasicObject()
    : position_(new QNDVector2()),
      screenPosition_(new QNDVector2()),
      quadOrigin_(new QNDVector2()),
      size_(new QNDRectangle()),
      textureRect_(new QNDRectangle()),
      rotationCenter_(new QNDVector2()),
      drawRect_(new QNDRectangle()),
      skewParams_(new QNDSkewParams()) {
  timeStamp_ = static_cast<long>(engine::clock().unixTime());
  // Writes through the rectangles and vectors created in the initialiser list, so it can only run
  // once they exist.
  Initialize(0, 0, false, 0, 1, 0, 1);
}

QNDBasicObject::~QNDBasicObject() {
  EngineUtils* e = EngineUtils::GetInstance();
  // The singleton holds a plain pointer. Left in place, it would make the next StartDrag call
  // StopDrag on a destroyed object. The texture, animation and frame pointers are borrowed and so
  // are not released below.
  if (e->draggedObject == this) e->draggedObject = nullptr;
  position_->release();
  screenPosition_->release();
  quadOrigin_->release();
  size_->release();
  textureRect_->release();
  rotationCenter_->release();
  drawRect_->release();
  delete skewParams_;
}

// ---- Set-up

void QNDBasicObject::Initialize(float width, float height, bool animated, int firstFrame, float frameCount,
                                float speed, int columns) {
  // Frame counter, grid base, position, scale and texture are not reset here; a reused object
  // keeps its old ones.
  size_->width = width;
  size_->height = height;
  drawRect_->width = width;
  drawRect_->height = height;
  animated_ = animated;
  firstFrame_ = firstFrame;
  // Despite its name this is the exclusive end of the range, not a length: first frame 4 and
  // frameCount 10 play frames 4 to 9, a span of 6.
  frameCount_ = frameCount;
  animSpeed_ = speed;
  columns_ = columns;
  loopLimit_ = -1;
  frameRotated_ = false;
  SetRotationCenter(width / 2, height / 2);
}

void QNDBasicObject::InitializeSimple(float x, float y, float width, float height, QNDTexture2D* texture) {
  Initialize(width, height, false, 0, 1, 0, 1);
  SetTexture(texture);
  // Initialize sets only the size of the draw rectangle; this adds its origin in the texture. The
  // object's position on screen is not touched by x and y.
  SetRect(x, y, width, height);
}

void QNDBasicObject::InitializeAnimationWithbaseX(float baseX, float baseY, float width, float height,
                                                  int firstFrame, float frameCount, float speed, int columns,
                                                  QNDTexture2D* texture) {
  Initialize(width, height, true, firstFrame, frameCount, speed, columns);
  SetTexture(texture);
  // Comes last because it recomputes the grid cell from the size and column count that Initialize
  // has just stored.
  SetBasePoint(baseX, baseY);
}

void QNDBasicObject::SetTexture(QNDTexture2D* texture) {
  texture_ = texture;
  if (texture && !texture->getTexture()) {
    // Setting a good texture later does not undo this; the object stays hidden until
    // SetVisible(true).
    visible_ = false;
    QNDErrorReporter::Report("Set_Texture_Error", "called with null texture " + texture->getName(),
                             QNDTextureCache::kErrorOwnerId);
  }
}

void QNDBasicObject::SetRect(float x, float y, float width, float height) {
  drawRect_->CreateFrom(x, y, width, height);
  size_->width = width;
  size_->height = height;
}

void QNDBasicObject::SetBasePoint(float x, float y) {
  baseX_ = x;
  baseY_ = y;
  UpdateRect();
}

// ---- Sheet frames and animations

void QNDBasicObject::LoadFrameWithName(const engine::String* name) {
  LoadFrameWithName(name ? name->text() : std::string());
}

void QNDBasicObject::LoadFrameWithName(const std::string& name) {
  QNDSpriteAnimation* animation =
      QNDSpriteFrameCache::GetInstance()->SpriteAnimationByName(GetAnimationNameFromPath(name));
  // Both lookups finish before any field changes, so a failure can return with the object still
  // showing what it did.
  int index = animation ? animation->FrameIndexWithName(GetFrameNameFromPath(name)) : -1;
  if (index < 0) {
    std::printf("\nframe not found %s", name.c_str());
    engine::log("[QND] frame not found %s", name.c_str());
    return;
  }
  currentAnimation_ = animation;
  animated_ = false;
  frameCount_ = 1;
  firstFrame_ = index;
  currentFrame_ = static_cast<float>(index);
  // Forces UpdateRect to load the frame. Without it, the same index in a different animation would
  // look already shown and be skipped.
  lastShownFrame_ = -1;
  UpdateRect();
  // Needs the size that UpdateRect has just taken from the new frame, so the two calls cannot be
  // swapped.
  SetRotationCenter(size_->width / 2, size_->height / 2);
}

void QNDBasicObject::playAnimation(const std::string& name, float speed) {
  QNDSpriteAnimation* animation = QNDSpriteFrameCache::GetInstance()->SpriteAnimationByName(name);
  // Stored even when null: the overloads with a loop limit test currentAnimation_ to learn whether
  // the lookup worked. The texture is not changed here; GetTextureName gives the name of the one
  // the sheet needs.
  currentAnimation_ = animation;
  lastShownFrame_ = -1;
  if (!animation) {
    std::printf("\nanimation not found %s", name.c_str());
    engine::log("[QND] animation not found %s", name.c_str());
    return;
  }
  SetRotationCenter(animation->getSourceWidth() / 2, animation->getSourceHeight() / 2);
  firstFrame_ = 0;
  frameCount_ = static_cast<float>(animation->count());
  animSpeed_ = speed;
  // A single-frame animation counts as still, so NextFrame returns at once for it.
  animated_ = frameCount_ > 1;
  // Wraps against the range, so the range and animated_ must be set before this call.
  SetCurrentFrame(0);
}

void QNDBasicObject::PlayAnimationWithName(const engine::String* name, float speed) {
  playAnimation(name ? name->text() : std::string(), speed);
}

void QNDBasicObject::PlayAnimationWithName(const std::string& name, float speed) {
  playAnimation(name, speed);
}

void QNDBasicObject::PlayAnimationWithName(const std::string& name, float speed, int loopLimit) {
  playAnimation(name, speed);
  if (!currentAnimation_) return;
  loopLimit_ = loopLimit;
  loopsDone_ = 0;
}

void QNDBasicObject::PlayAnimationWithName(const std::string& name, float speed, int first, int end,
                                           int loopLimit) {
  playAnimation(name, speed);
  if (!currentAnimation_) return;
  // Replaces the full range set by playAnimation. The end is exclusive: first 4 and end 7 show
  // frames 4, 5 and 6. The counter is moved to the new start afterwards, since playAnimation left
  // it at 0.
  firstFrame_ = first;
  frameCount_ = static_cast<float>(end);
  loopLimit_ = loopLimit;
  loopsDone_ = 0;
  SetCurrentFrame(static_cast<float>(first));
}

void QNDBasicObject::SetCurrentFrame(float frame) {
  currentFrame_ = frame;
  if (animated_) {
    // One correction by the span, not a modulo. With the range 0 to 8, 9.5 becomes 1.5 and -1
    // becomes 7, but 20 becomes 12 and is still outside.
    const float span = frameCount_ - static_cast<float>(firstFrame_);
    if (currentFrame_ >= frameCount_) currentFrame_ -= span;
    if (currentFrame_ < static_cast<float>(firstFrame_)) currentFrame_ += span;
  }
  UpdateRect();
}

void QNDBasicObject::SetFrame(float index) {
  if (currentAnimation_) {
    SetCurrentFrame(index);
    return;
  }
  // Without a sheet animation the index is stored as given, with no wrap even when the object is
  // animated.
  currentFrame_ = index;
  UpdateRect();
}

void QNDBasicObject::UpdateRect() {
  if (currentAnimation_) {
    const int i = static_cast<int>(currentFrame_);
    // The counter is fractional, so at speed 0.25 the same index comes up four draws in a row and
    // the work is skipped. Code that swaps the animation must reset lastShownFrame_ to -1.
    if (i == lastShownFrame_) return;
    QNDSpriteFrame* frame = currentAnimation_->FrameAtIndex(i);
    if (!frame) return;  // a range past the animation's end keeps what is shown
    lastShownFrame_ = i;
    currentSpriteFrame_ = frame;
    drawRect_->CopyFromRectangle(frame->getRect());
    frameRotated_ = frame->isRotated();
    size_->width = frame->getSourceSize().width;
    size_->height = frame->getSourceSize().height;
    quadOffset_ = frame->getOffset();
    // A flip mirrors the trimmed frame inside its source size. With a source width of 100, a frame
    // width of 60 and an offset of 10, the new offset is 100 - (60 + 10) = 30. The flags are read
    // only when a frame is loaded, so set them before choosing it.
    if (flipVertical_) quadOffset_.y = size_->height - (drawRect_->height + quadOffset_.y);
    if (flipHorizontal_) quadOffset_.x = size_->width - (drawRect_->width + quadOffset_.x);
    return;
  }
  // Guards the remainder and division below against a column count of zero.
  const int columns = columns_ > 0 ? columns_ : 1;
  const int n = firstFrame_ + static_cast<int>(currentFrame_);
  // The cell index is split into column and row, and the inner cast drops fractions so that the
  // cell starts on a whole number. With 4 columns, 32 x 48 cells, base (10, 20) and first frame 0,
  // a counter of 5.5 gives cell 5: column 1, row 1, origin (42, 68).
  drawRect_->x =
      static_cast<float>(static_cast<int>(static_cast<float>(n % columns) * size_->width + baseX_));
  drawRect_->y =
      static_cast<float>(static_cast<int>(static_cast<float>(n / columns) * size_->height + baseY_));
}

engine::String* QNDBasicObject::GetTextureName() const {
  return currentAnimation_ ? currentAnimation_->getTextureName() : nullptr;
}

// ---- Overridable operations

float QNDBasicObject::getCurrentFrame() const { return currentFrame_; }

void QNDBasicObject::SetMaskRect(float x, float y, float width, float height) {
  maskLeft_ = x;
  maskTop_ = y;
  maskRight_ = x + width;
  maskBottom_ = y + height;
}

void QNDBasicObject::Clip() {
  QNDSpriteFrame* frame = currentSpriteFrame_;
  QNDSpriteFrame* temporary = nullptr;
  // Without a sheet frame, the current draw rectangle is wrapped in a temporary one so that the
  // code below handles both cases alike.
  if (!frame) {
    temporary = new QNDSpriteFrame();
    temporary->InitializeSpriteFrameWithRect(*drawRect_, engine::Size(drawRect_->width, drawRect_->height),
                                             engine::Point(0, 0), false);
    temporary->setName("temp");
    frame = temporary;
  }
  // A local copy, so the cuts never reach the rectangle of the cached frame.
  QNDRectangle r(frame->getRect()->x, frame->getRect()->y, frame->getRect()->width, frame->getRect()->height);
  frameRotated_ = frame->isRotated();
  size_->width = frame->getSourceSize().width;
  size_->height = frame->getSourceSize().height;
  quadOffset_ = frame->getOffset();

  // Rotated frames run along the other texture axis.
  float& extentX = frameRotated_ ? r.height : r.width;
  // These references alias the fields of r, so each cut below edits r along the axis that matches
  // the screen direction.
  float& extentY = frameRotated_ ? r.width : r.height;
  float& sourceX = frameRotated_ ? r.y : r.x;
  float& sourceY = frameRotated_ ? r.x : r.y;
  const float x0 = position_->x + quadOffset_.x;
  const float y0 = position_->y + quadOffset_.y;
  // Right and bottom are trimmed before left and top. With a mask from 100 to 200, x0 at 80 and an
  // extent of 150, the right cut leaves 120; the left cut of 20 then leaves 100 and moves both
  // source and offset by 20. A quad wholly outside ends with extent 0.
  if (x0 >= maskRight_) {
    extentX = 0;
  } else if (x0 + extentX > maskRight_) {
    extentX -= x0 + extentX - maskRight_;
  }
  if (y0 >= maskBottom_) {
    extentY = 0;
  } else if (y0 + extentY > maskBottom_) {
    extentY -= y0 + extentY - maskBottom_;
  }
  if (x0 + extentX <= maskLeft_) {
    extentX = 0;
  } else if (x0 < maskLeft_) {
    const float cut = maskLeft_ - x0;
    sourceX += cut;
    quadOffset_.x += cut;
    extentX -= cut;
  }
  if (y0 + extentY <= maskTop_) {
    extentY = 0;
  } else if (y0 < maskTop_) {
    const float cut = maskTop_ - y0;
    sourceY += cut;
    quadOffset_.y += cut;
    extentY -= cut;
  }
  drawRect_->CopyFromRectangle(&r);
  engine::safeRelease(temporary);
}

void QNDBasicObject::PreDraw() {}
void QNDBasicObject::PostDraw() {}

void QNDBasicObject::Draw() { DrawWithMask(0); }

void QNDBasicObject::DrawWithMask(GLuint maskName) {
  // Runs first because it changes the position, scale, rotation and alpha used below. It also runs
  // for a hidden object, so a tween can bring alpha back up from 0.
  if (motionTweening_) ApplyMotionTween();
  EngineUtils* e = EngineUtils::GetInstance();
  float zoom = 1, cameraX = 0, cameraY = 0;
  // Layer 0 skips camera and zoom, which also avoids dividing by zero. On layer 2 a camera x of
  // 100 shifts the object by 50.
  if (objectLayer_ != 0) {
    zoom = e->getScreenZoomFactor();
    cameraX = e->getCameraX() / objectLayer_;
    cameraY = e->getCameraY() / objectLayer_;
  }
  const float scale = e->getResolutionHandler();
  const float k = zoom * scale;
  cameraX *= scale;
  cameraY *= scale;
  // Only the HD doubling; the resolution scale is already part of k.
  const float d = hdFactor();

  // The pivot is scaled, so the object grows from its position corner. Position 100, rotation
  // centre 20 and scale 1.5 put the pivot at 130; the quad then starts at -20 * 1.5 = -30 from it,
  // back at 100.
  const float pivotX = rotationCenter_->x * scaleX_ + position_->x;
  const float pivotY = rotationCenter_->y * scaleY_ + position_->y;
  textureRect_->CreateFrom(drawRect_->x * d, drawRect_->y * d, drawRect_->width * d, drawRect_->height * d);
  screenPosition_->x = (pivotX * k - cameraX) * d;
  screenPosition_->y = (pivotY * k - cameraY) * d;
  // Premultiplied alpha: red 0.8 at alpha 0.5 is passed as 0.4.
  const engine::Color4F colour(red_ * alpha_, green_ * alpha_, blue_ * alpha_, alpha_);

  engine::matrix::push();
  engine::matrix::translate(screenPosition_->x + static_cast<float>(e->getscreenWidthOffset()),
                            screenPosition_->y + static_cast<float>(e->getscreenHeightOffset()),
                            static_cast<float>(layerDepth_));
  engine::matrix::rotate(rotation_, 0, 0, 1);
  // Relative to the translated and rotated origin, and set before PreDraw so that an override can
  // use it.
  quadOrigin_->x = (quadOffset_.x - rotationCenter_->x) * k * d * scaleX_;
  quadOrigin_->y = (quadOffset_.y - rotationCenter_->y) * k * d * scaleY_;
  PreDraw();
  if (visible_ && alpha_ > 0) {
    QNDCCTexture2D* texture = texture_ ? texture_->getTexture() : nullptr;
    if (texture && maskName != 0) {
      texture->drawStretchedTextureAtPositionWithMask(*textureRect_, *quadOrigin_, k * scaleX_, k * scaleY_,
                                                      flipHorizontal_, flipVertical_, alpha_, skew_,
                                                      *skewParams_, frameRotated_, colour, maskName);
    } else if (texture) {
      texture->drawStretchedTextureAtPosition(*textureRect_, *quadOrigin_, k * scaleX_, k * scaleY_,
                                              flipHorizontal_, flipVertical_, alpha_, skew_, *skewParams_,
                                              frameRotated_, colour);
    }
    PostDraw();
    engine::matrix::pop();
    // Advances after drawing, so the frame set by the caller is seen before the counter moves. A
    // hidden or fully transparent object takes the other branch and its animation stands still.
    // Both branches pop, to balance the push above.
    NextFrame();
  } else {
    PostDraw();
    engine::matrix::pop();
  }
}

void QNDBasicObject::SpecDraw() {
  EngineUtils* e = EngineUtils::GetInstance();
  // Camera, zoom, rotation and quad offset are left out, so the overlay matches the quad only
  // where those have no effect.
  const float k = e->getResolutionHandler() * hdFactor();
  const float x0 = position_->x * k + static_cast<float>(e->getscreenWidthOffset());
  const float y0 = position_->y * k + static_cast<float>(e->getscreenHeightOffset());
  const float x1 = x0 + GetDrawRectWidth() * k, y1 = y0 + GetDrawRectHeight() * k;
  const engine::Point corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  // Gives 0 to 0.254, picked anew at each call, so the overlay flickers in dark tones.
  auto channel = [] { return static_cast<float>(random() % 255) / 1000.0f; };
  const float r = channel(), g = channel(), b = channel();
  engine::drawSolidPoly(corners, 4, engine::Color4F(r, g, b, 0.1f));
}

void QNDBasicObject::NextFrame() {
  if (!animated_ || animPaused_) return;
  const float first = static_cast<float>(firstFrame_);
  const float span = frameCount_ - first;
  // Reverse play subtracts the speed, so it leaves the range at the low end; the second check
  // below wraps it and counts the loop.
  currentFrame_ += playReverse_ ? -animSpeed_ : animSpeed_;
  if (currentFrame_ >= frameCount_) {
    currentFrame_ -= span;
    ++loopsDone_;
  }
  if (currentFrame_ < first) {
    currentFrame_ += span;
    ++loopsDone_;
  }
  // The limit counts repeats after the first pass: limit 0 plays the range once and limit 2 plays
  // it three times. The stop then holds the frame before the range end.
  if (loopLimit_ != -1 && loopsDone_ > loopLimit_) {
    animated_ = false;
    loopsDone_ = 0;
    currentFrame_ = frameCount_ - 1;
  }
  UpdateRect();
}

bool QNDBasicObject::ContainsPoint(float x, float y) {
  const float width = drawRect_->width * scaleX_ + 2 * touchExtra_.x;
  const float height = drawRect_->height * scaleY_ + 2 * touchExtra_.y;
  if (rotation_ == 0) {
    const float left = position_->x - touchExtra_.x + quadOffset_.x;
    const float bottom = position_->y - touchExtra_.y + quadOffset_.y;
    return left <= x && x <= left + width && bottom <= y && y <= bottom + height;
  }
  // The rotated case turns one corner and the midpoints of its two adjacent edges, then expresses
  // the point in those two half-edge vectors.
  const engine::Point p0(position_->x + quadOffset_.x, position_->y + quadOffset_.y);
  const engine::Point c(rotationCenter_->x + position_->x, rotationCenter_->y + position_->y);
  const float angle = rotation_ * 3.14159265f / 180.0f;
  const engine::Point a = QNDUtils::RotatePoint(p0, c, angle);
  const engine::Point b = QNDUtils::RotatePoint(engine::Point(p0.x, p0.y + height / 2), c, angle);
  const engine::Point dd = QNDUtils::RotatePoint(engine::Point(p0.x + width / 2, p0.y), c, angle);
  const float e0x = dd.x - a.x, e0y = dd.y - a.y;
  const float e1x = b.x - a.x, e1y = b.y - a.y;
  const float e2x = x - a.x, e2y = y - a.y;
  const float d00 = e0x * e0x + e0y * e0y, d01 = e0x * e1x + e0y * e1y, d02 = e0x * e2x + e0y * e2y;
  const float d11 = e1x * e1x + e1y * e1y, d12 = e1x * e2x + e1y * e2y;
  // Solves the two-by-two system by its determinant. A zero width or height makes this infinite
  // and u or v not a number, so the comparisons below fail and the point counts as outside.
  const float inv = 1.0f / (d00 * d11 - d01 * d01);
  const float u = (d11 * d02 - d01 * d12) * inv;
  const float v = (d00 * d12 - d01 * d02) * inv;
  // The vectors are half edges, so the full box runs from 0 to 2. In a 40 x 20 box, a point 30
  // along and 5 up has u = 1.5 and v = 0.5, which is inside.
  return u >= 0 && u <= 2 && v >= 0 && v <= 2 && u + v < 4;
}

void QNDBasicObject::SetCenter(float cx, float cy) {
  SetCenterX(cx);
  SetCenterY(cy);
}

void QNDBasicObject::SetCenterX(float cx) {
  // The inverse of GetCenterX, using the current scale: centre 160, width 100 and scale 2 give
  // position 60. A later change of scale moves the centre.
  position_->x =
      static_cast<float>(static_cast<double>(cx) - static_cast<double>(size_->width) * scaleX_ / 2.0);
}

void QNDBasicObject::SetCenterY(float cy) {
  position_->y =
      static_cast<float>(static_cast<double>(cy) - static_cast<double>(size_->height) * scaleY_ / 2.0);
}

void QNDBasicObject::SetScalingFactor(float scale) {
  scaleX_ = scale;
  scaleY_ = scale;
}

void QNDBasicObject::SetScaleX(float scale) { scaleX_ = scale; }
void QNDBasicObject::SetScaleY(float scale) { scaleY_ = scale; }

void QNDBasicObject::SetScaleFromCenter(float scale) {
  // Read before scaling, since the centre is derived from the scale and would already have shifted
  // afterwards.
  const float cx = GetCenterX(), cy = GetCenterY();
  SetScalingFactor(scale);
  SetCenter(cx, cy);
}

void QNDBasicObject::SetVisible(bool visible) { visible_ = visible; }
bool QNDBasicObject::IsVisible() const { return visible_; }

// ---- Geometry

void QNDBasicObject::SetPosition(float x, float y) {
  position_->x = x;
  position_->y = y;
}
void QNDBasicObject::SetX(float x) { position_->x = x; }
void QNDBasicObject::SetY(float y) { position_->y = y; }
void QNDBasicObject::MoveX(float dx) { position_->x += dx; }
void QNDBasicObject::MoveY(float dy) { position_->y += dy; }
void QNDBasicObject::MovePosition(float dx, float dy) {
  position_->x += dx;
  position_->y += dy;
}
float QNDBasicObject::GetX() const { return position_->x; }
float QNDBasicObject::GetY() const { return position_->y; }
float QNDBasicObject::GetWidth() const { return size_->width; }
float QNDBasicObject::GetHeight() const { return size_->height; }
float QNDBasicObject::GetDrawRectWidth() const { return drawRect_->width * scaleX_; }
float QNDBasicObject::GetDrawRectHeight() const { return drawRect_->height * scaleY_; }
float QNDBasicObject::GetScale() const { return (scaleX_ + scaleY_) / 2; }

void QNDBasicObject::SetRotationCenter(float x, float y) {
  rotationCenter_->x = x;
  rotationCenter_->y = y;
  quadOrigin_->x = -x;
  quadOrigin_->y = -y;
}

void QNDBasicObject::SetRotationCenter(QNDVector2* centre) {
  if (!centre) return;
  // The vector is shared with the caller, not copied. Later calls that set the centre by numbers,
  // including those made by Initialize and playAnimation, write into the same vector.
  engine::assignRetained(rotationCenter_, centre);
  quadOrigin_->x = -centre->x;
  quadOrigin_->y = -centre->y;
}

void QNDBasicObject::SetObjectLocation(QNDVector2* position) {
  // Objects given the same vector move together, because SetX and the other movers write into it.
  // Ignoring null keeps position_ valid for the methods that use it unchecked.
  if (position) engine::assignRetained(position_, position);
}

void QNDBasicObject::SetDrawRect(QNDRectangle* rect) {
  // The rectangle is shared too: UpdateRect, SetRect and Clip write their results into it.
  if (rect) engine::assignRetained(drawRect_, rect);
}

void QNDBasicObject::SetQuadOffset(float x, float y) {
  quadOffset_.x = x;
  quadOffset_.y = y;
}

float QNDBasicObject::GetCenterX() const {
  return static_cast<float>(static_cast<double>(position_->x) +
                            static_cast<double>(size_->width) * scaleX_ / 2.0);
}

float QNDBasicObject::GetCenterY() const {
  return static_cast<float>(static_cast<double>(position_->y) +
                            static_cast<double>(size_->height) * scaleY_ / 2.0);
}

void QNDBasicObject::SetColorWith(float r, float g, float b) {
  red_ = r;
  green_ = g;
  blue_ = b;
}

void QNDBasicObject::SetColor(float r, float g, float b, float a) {
  SetColorWith(r, g, b);
  alpha_ = a;
}

bool QNDBasicObject::IsRectangleOutsideScreen(float x, float y, float w, float h) {
  // Touching an edge still counts as on screen: x = -50 with w = 50 gives 0, which is not below 0.
  return x > 320 || x + w < 0 || y > 480 || y + h < 0;
}

// ---- Motion tweens

bool QNDBasicObject::startMotionTween(const std::string& name, int loopLimit,
                                      const QNDMotionTweenSource** tween) {
  *tween = findMotionTween(name);
  if (!*tween) return false;
  // Keyframe rotations are added to this. Starting again in the middle of a tween takes the
  // rotation reached so far as the new base.
  motionBaseRotation_ = rotation_;
  motionTweening_ = true;
  motionFrame_ = 0;
  motionTweenName_ = name;
  SetRotationCenter(size_->width / 2, size_->height / 2);
  motionLoopLimit_ = loopLimit;
  motionLoopsDone_ = 0;
  motionPaused_ = false;
  return true;
}

void QNDBasicObject::PlayMotionTweenWithName(const std::string& name, int loopLimit) {
  const QNDMotionTweenSource* tween = nullptr;
  startMotionTween(name, loopLimit, &tween);
}

void QNDBasicObject::PlayMotionTweenWithName(const std::string& name, int loopLimit, float x, float y) {
  const QNDMotionTweenSource* tween = nullptr;
  // A tween without frames has already been marked as running here; the next ApplyMotionTween
  // switches it off.
  if (!startMotionTween(name, loopLimit, &tween) || tween->GetMotionFrameCount() <= 0) return;
  const QNDMotionKeyframe first = tween->GetMotionKeyframe(0);
  // With keyframe 0 at x 50 and a wanted centre of 160 the offset is 110, so a later keyframe at
  // 60 puts the centre at 170.
  motionOffsetX_ = x - first.x;
  motionOffsetY_ = y - first.y;
}

void QNDBasicObject::PlayMotionTweenWithName(const std::string& name, int loopLimit, bool /*flag*/) {
  PlayMotionTweenWithName(name, loopLimit, GetCenterX(), GetCenterY());
}

void QNDBasicObject::ApplyMotionTween() {
  if (motionPaused_) return;
  // Looked up by name at each step rather than kept as a pointer, so a tween that has gone ends
  // the motion instead of being read.
  const QNDMotionTweenSource* tween = findMotionTween(motionTweenName_);
  const int count = tween ? tween->GetMotionFrameCount() : 0;
  if (count <= 0) {  // the tween left the cache, or holds no frames
    motionTweening_ = false;
    return;
  }
  timeStamp_ = static_cast<long>(engine::clock().unixTime());
  // Counts before reading, so the first step after a start applies keyframe 1; keyframe 0 appears
  // after a wrap.
  ++motionFrame_;
  if (motionFrame_ >= count) {
    ++motionLoopsDone_;
    // Here the limit is the number of passes, unlike in NextFrame: 10 frames with limit 2 stop at
    // the second overrun. Returning before any setter leaves the object at keyframe 9.
    if (motionLoopLimit_ != -1 && motionLoopsDone_ >= motionLoopLimit_) {
      motionTweening_ = false;
      return;
    }
    motionFrame_ -= count;
  }
  const QNDMotionKeyframe k = tween->GetMotionKeyframe(motionFrame_);
  // Scales go before centres, because SetCenterX and SetCenterY work out the position from the
  // current scale.
  SetScaleX(k.scaleX);
  SetScaleY(k.scaleY);
  SetCenterX(motionOffsetX_ + k.x);
  SetCenterY(motionOffsetY_ + k.y);
  SetRotation(motionBaseRotation_ + k.rotation);
  SetAlpha(k.alpha);
}

// ---- Drag

void QNDBasicObject::StartDrag() {
  EngineUtils* e = EngineUtils::GetInstance();
  // The other object must stop before the return point is overwritten, since its StopDrag still
  // reads its own return point from the singleton.
  if (e->draggedObject && e->draggedObject != this) e->draggedObject->StopDrag();
  e->draggedObject = this;
  // The cast drops the fraction, so a centre of 100.7 returns to 100. Calling StartDrag again on
  // the same object moves the return point to its present centre.
  e->dragReturnX = static_cast<int32_t>(GetCenterX());
  e->dragReturnY = static_cast<int32_t>(GetCenterY());
}

void QNDBasicObject::StopDrag() {
  EngineUtils* e = EngineUtils::GetInstance();
  // An object that does not hold the drag must not clear another's state or tween to its return
  // point.
  if (e->draggedObject != this) return;
  QNDTweener::AddTween(this, static_cast<float>(e->dragReturnX), static_cast<float>(e->dragReturnY), 10,
                       nullptr, nullptr, nullptr, false);
  e->draggedObject = nullptr;
  e->dragReturnX = 0;
  e->dragReturnY = 0;
}

}  // namespace quandor
