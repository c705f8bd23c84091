/*
 * Spins a 16-segment ball wheel to each called number, keeps a short strip of landed balls and
 * marks called numbers on a 75-slot chart. StartSpin chooses a segment, writes the number on it
 * and starts a tween; RotateWheel applies the tween's values, Update makes the needle follow, and
 * StopSpin settles the wheel, adds the strip ball and posts the chart update. The chart is reached
 * only through that notification, not by a direct call. Layout objects must arrive in order: the
 * wheel image before needle and balls, the measuring slot and number frame name before the chart's
 * red dot.
 */
#include "game/roundscreen/Wheel.h"

#include <cmath>
#include <cstdlib>

#include "engine/Log.h"
#include "framework/GLUtils.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDTextureCache.h"
#include "framework/TweenValue.h"
#include "framework/Tweener.h"
#include "game/roundscreen/RoundScreenNotifications.h"
#include "game/widgets/Button.h"

namespace gvb {

namespace {

// Each column 0..4 occurs at least three times, so the target search finds a segment for any real
// ball number.
constexpr std::array<SegmentType, Wheel::kSegments> kSegmentTypes = {1, 3, 4, 0, 2, 4, 1, 3,
                                                                     0, 4, 2, 1, 3, 4, 0, 2};

// A sprite of the sheet animation name stopped on frame, with its texture.
quandor::QNDBasicObject* makeSprite(quandor::QNDBasicObject* o, const std::string& animation, int frame) {
  // The animation has to start first, because it supplies the texture name looked up next; the
  // pause then holds the chosen frame.
  o->PlayAnimationWithName(animation, 0);
  o->SetTexture(quandor::QNDTextureCache::GetTextureWithName(o->GetTextureName()));
  o->SetFrame(static_cast<float>(frame));
  o->Pause();
  return o;
}

void postNumber(const char* name, int n) {
  quandor::QNDString* s = quandor::QNDString::createWithInt(n);
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(name, s);
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

void SegmentValue::SetValue(int n) {
  value_ = n;
  SetFrame(static_cast<float>(n - 1));
}

// ---- HistoryBall.

HistoryBall::HistoryBall(int number, int type, const std::string& categoryName, const std::string& numberName)
    : number_(number),
      category_(new quandor::QNDBasicObject()),
      number_sprite_(new quandor::QNDBasicObject()) {
  makeSprite(category_, categoryName, type);
  makeSprite(number_sprite_, numberName, number - 1);
  number_sprite_->SetColorWith(0, 0, 0);
}

HistoryBall::~HistoryBall() {
  category_->release();
  number_sprite_->release();
}

void HistoryBall::SetCenter(const engine::Point& p) {
  category_->SetCenter(p.x, p.y);
  number_sprite_->SetCenter(p.x, p.y - 4);
}

void HistoryBall::Move(float dx) {
  category_->MoveX(dx);
  number_sprite_->MoveX(dx);
}

void HistoryBall::Draw() {
  category_->Draw();
  number_sprite_->Draw();
}

float HistoryBall::GetX() const { return category_->GetCenterX(); }

// ---- Wheel.

Wheel::Wheel() : balls_(new engine::Array()) {}

Wheel::~Wheel() {
  // Spin and strip tweens are started with this object as their target, so they go before the
  // members their callbacks use.
  quandor::Tweener::RemoveTweensInAScreen(this);
  engine::safeRelease(wheel_);
  engine::safeRelease(needle_);
  engine::safeRelease(glow_);
  for (SegmentValue* s : segments_) engine::safeRelease(s);
  balls_->release();
}

SegmentType Wheel::SegmentTypeAt(int i) { return i >= 0 && i < kSegments ? kSegmentTypes[i] : -1; }

// Starting three segments ahead avoids stopping on a near neighbour. From segment 0, column 2 is
// searched from 3 and found at 4; from 14 the start would be 17, so it becomes 0.
int Wheel::FindTargetSegment(int current, int column) {
  int s = current + 3;
  if (s > kSegments - 1) s = 0;
  for (int k = 0; k < kSegments; ++k, s = (s + 1) % kSegments)
    if (kSegmentTypes[s] == column) return s;
  return -1;
}

// Adding kSegments keeps the segment difference positive (1..31), and 360 adds a full turn. Taking
// off the last jitter cancels the previous off-centre landing, so errors don't build up. From 0 to
// 4 with jitters 0 and 5: 20 * 22.5 + 360 + 5 = 815 degrees.
float Wheel::TurnFor(int current, int target, int lastJitter, int newJitter) {
  return (target - current + kSegments) * kSegmentAngle + 360.0f - static_cast<float>(lastJitter) +
         static_cast<float>(newJitter);
}

float Wheel::GetRotation() const { return wheel_ ? wheel_->GetRotation() : 0; }

// The name is matched by substring and the first match wins; a name that matches nothing is
// ignored. x and y are the object's centre.
void Wheel::SetObject(const std::string& name, int x, int y, int width, int height) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (contains(name, "SpinWheel")) {
    engine::assignRetained(wheel_, new quandor::QNDBasicObject());
    // assignRetained took its own reference, so the one from new is dropped and the member holds
    // the only one.
    wheel_->release();
    wheel_->LoadFrameWithName(name);
    wheel_->SetTexture(quandor::QNDTextureCache::GetTextureWithName(wheel_->GetTextureName()));
    wheel_->SetCenter(fx, fy);
  } else if (contains(name, "Needle")) {
    engine::assignRetained(needle_, new quandor::QNDBasicObject());
    needle_->release();
    needle_->LoadFrameWithName(name);
    needle_->SetTexture(quandor::QNDTextureCache::GetTextureWithName(needle_->GetTextureName()));
    needle_->SetCenter(fx, fy);
    needle_->SetRotationCenter(needle_->GetWidth() * 0.5f, needle_->GetHeight());
    // Ratio of the wheel's radius to the needle's scaled width, used by Update: a wheel 600 wide
    // and a needle 60 wide give 300 / 50 = 6. Without a wheel image the factor stays 1.
    if (wheel_ && needle_->GetWidth() > 0)
      needleFactor_ = (wheel_->GetWidth() * 0.5f) / (needle_->GetWidth() / 1.2f);
  } else if (contains(name, "SegmentGlow")) {
    glowName_ = name;
    engine::assignRetained(glow_, new quandor::QNDBasicObject());
    glow_->release();
    glow_->PlayAnimationWithName(name, 0.15f);
    glow_->SetTexture(quandor::QNDTextureCache::GetTextureWithName(glow_->GetTextureName()));
    glow_->SetCenter(fx, fy);
    glow_->SetVisible(false);
  } else if (contains(name, "WheelMaskRect")) {
    // The clip is half the layout size around the same centre: x 300 and width 400 give 200 to
    // 400.
    clip_ = engine::Rect(fx - width / 4.0f, fy - height / 4.0f, width / 2.0f, height / 2.0f);
    clipSet_ = true;
  } else if (contains(name, "BallTextField")) {
    ballName_ = name;
    // The balls' pivot is derived from the wheel's centre, so the wheel image must already be
    // loaded.
    const float wheelCentreY = wheel_ ? wheel_->GetCenterY() : fy;
    // All balls share one position and an off-centre pivot; only their 22.5 degree rotation steps
    // spread them into a ring.
    for (int i = 0; i < kSegments; ++i) {
      auto* s = new SegmentValue();
      makeSprite(s, name, 0);
      s->SetScalingFactor(0.7f);
      s->SetCenter(fx, fy);
      s->setInitialRotation(kSegmentAngle * static_cast<float>(i));
      s->setType(kSegmentTypes[i]);
      s->SetColorWith(0, 0, 0);
      // A random number of the segment's own column: type 2 gives 31 to 45.
      s->SetValue(15 * s->getType() + static_cast<int>(lrand48() % 15) + 1);
      s->SetRotationCenter(s->GetWidth() * 0.5f + 6, (wheelCentreY - fy) - 35);
      s->SetRotation(kSegmentAngle * static_cast<float>(i));
      engine::safeRelease(segments_[i]);
      segments_[i] = s;
    }
  } else if (contains(name, "BallHistoryCategory")) {
    categoryName_ = name;
    historyAnchor_ = engine::Point(fx, fy);
  }
}

// For number 40 at segment 0, the column is 39 / 15 = 2 and the target is 4; with jitter 5 the
// wheel turns from 0 to -815, leaving segment 4 at 90 - 815, which equals -5 degrees.
void Wheel::StartSpin(int number) {
  if (spinning_) {
    postNumber(RoundScreenNotifications::kHistoryChartUpdate, number);
    postNumber(RoundScreenNotifications::kMissedNumbers, number);
    return;
  }
  currentNumber_ = number;
  const int column = (number - 1) / 15;
  const int target = FindTargetSegment(currentSegment_, column);
  if (target < 0) return;  // not a ball number: the caller checks 1..75
  targetSegment_ = target;
  // Written before the turn starts, so the ball already carries the number when it arrives.
  if (segments_[target]) segments_[target]->SetValue(number);
  spinning_ = true;
  if (glow_) glow_->SetVisible(false);
  // Jitter is -10..10 degrees, less than half a segment (11.25), so the needle still points into
  // the target segment.
  const int jitter = static_cast<int>(lrand48() % 21) - 10;
  // The target ball comes to rest at -jitter degrees, and the glow is tilted to match it.
  if (glow_) glow_->SetRotation(static_cast<float>(-jitter));
  const float turn = TurnFor(currentSegment_, target, lastJitter_, jitter);
  lastJitter_ = jitter;
  // Set while the wheel is still turning; nothing searches from it before landing, since StartSpin
  // returns early during a spin.
  currentSegment_ = target;
  const float r = GetRotation();
  quandor::Tweener::AddTween(quandor::kTweenEaseOutCirc, r, r - turn, kSpinFrames, this,
                             ENGINE_VOID_HANDLER(Wheel::StopSpin), ENGINE_OBJECT_HANDLER(Wheel::RotateWheel));
}

// Adds each ball's own starting angle, so the balls stay fixed relative to the disc.
void Wheel::applyRotation(float value) {
  if (wheel_) wheel_->SetRotation(value);
  for (SegmentValue* s : segments_)
    if (s) s->SetRotation(s->getInitialRotation() + value);
}

void Wheel::RotateWheel(engine::Object* value) {
  if (auto* v = dynamic_cast<quandor::TweenValue*>(value)) applyRotation(static_cast<float>(v->getValue()));
}

void Wheel::Update() {
  if (spinning_) {
    if (!needle_) return;
    // The wheel's change since the last update, scaled and capped at 15, pushes the needle the
    // other way; passing 40 drops it back to 10, which makes it flick. With factor 6, a wheel step
    // of -10 gives -60, capped to -15, so a needle at 30 goes to 45 and then 10.
    float d = (GetRotation() - lastWheelRotation_) * needleFactor_;
    lastWheelRotation_ = GetRotation();
    if (std::fabs(d) > 15.0f) d = d > 0 ? 15.0f : -15.0f;
    needle_->SetRotation(needle_->GetRotation() - d);
    if (needle_->GetRotation() > 40) needle_->SetRotation(10);
  } else if (glow_ && glow_->IsVisible() && glow_->GetLoopLimit() >= 0 &&
             glow_->GetLoopsDone() >= glow_->GetLoopLimit()) {
    glow_->SetVisible(false);
  }
}

// Runs when the spin tween ends. The guard makes a repeated call harmless: no second ball and no
// second post.
void Wheel::StopSpin() {
  if (!spinning_) return;
  spinning_ = false;
  if (glow_) {
    glow_->SetVisible(true);
    glow_->PlayAnimationWithName(glowName_, 0.15f, 1);
    // Moves the glow's pivot to the wheel's centre height, so the tilt set in StartSpin swings it
    // around the disc.
    const float wheelY = wheel_ ? wheel_->GetCenterY() : glow_->GetCenterY();
    glow_->SetRotationCenter(glow_->GetWidth() * 0.5f,
                             glow_->GetHeight() * 0.5f - (glow_->GetCenterY() - wheelY));
  }
  AddCurrentNumberToHistory();
  // Spins drive the angle ever further below zero; whole turns are added without changing the
  // picture, so -815 becomes 265.
  float r = GetRotation();
  while (r < 0) r += 360;
  applyRotation(r);
  // Must follow the new angle, or the next spin's first Update would take the added turns for
  // wheel movement and kick the needle.
  lastWheelRotation_ = r;
  if (needle_) needle_->SetRotation(0);
  // Posted last, so a handler finds the wheel settled and spinning_ already false.
  postNumber(RoundScreenNotifications::kHistoryChartUpdate, currentNumber_);
}

void Wheel::AddCurrentNumberToHistory() {
  // New balls are appended, so index 0 is the oldest; dropping it keeps the strip at
  // kMaxHistoryBalls.
  if (balls_->count() > kMaxHistoryBalls - 1) balls_->removeObjectAtIndex(0);
  auto* ball = new HistoryBall(currentNumber_, kSegmentTypes[targetSegment_], categoryName_, ballName_);
  ball->SetCenter(historyAnchor_);
  balls_->addObject(ball);
  ball->release();
  lastHistoryValue_ = 0;
  // The tween serves only as a clock: MoveHistory ignores its value and shifts every ball, the new
  // one included, by 2.6 per update, about 39 over 15 updates. This clears the anchor for the next
  // ball.
  quandor::Tweener::AddTween(quandor::kTweenEaseInBack, 0, 15, 15, this,
                             ENGINE_VOID_HANDLER(Wheel::HistoryMoved),
                             ENGINE_OBJECT_HANDLER(Wheel::MoveHistory));
}

void Wheel::MoveHistory(engine::Object*) {
  for (engine::Object* o : *balls_) static_cast<HistoryBall*>(o)->Move(2.6f);
}

void Wheel::Draw() {
  if (clipSet_)
    quandor::GLUtils::EnableClippingInRect(clip_.origin.x, clip_.origin.y, clip_.size.width,
                                           clip_.size.height);
  if (wheel_) wheel_->Draw();
  if (glow_ && glow_->IsVisible()) glow_->Draw();
  if (needle_) needle_->Draw();
  for (SegmentValue* s : segments_)
    if (s) s->Draw();
  // Clipping ends before the strip, which would otherwise be cut by the wheel's mask.
  if (clipSet_) quandor::GLUtils::DisableClipping();
  for (engine::Object* o : *balls_) static_cast<HistoryBall*>(o)->Draw();
}

// ---- Chart.

HistoryBox::~HistoryBox() { engine::safeRelease(redDot_); }

void HistoryBox::SetRedDot(quandor::QNDBasicObject* dot) { engine::assignRetained(redDot_, dot); }

void HistoryBox::SetBingoNumberAsCalled() {
  if (redDot_) redDot_->SetVisible(true);
  SetColorWith(1, 1, 1);
}

void HistoryBox::Draw() {
  // The dot goes first so the number lies on top of it. Its visibility is also the slot's called
  // state, read by IsCalled.
  if (redDot_ && redDot_->IsVisible()) redDot_->Draw();
  if (IsVisible()) QNDBasicObject::Draw();
}

History::History() : slots_(new engine::Array()) {}

History::~History() {
  engine::safeRelease(measure_);
  engine::safeRelease(toggle_);
  slots_->release();
}

// Slots fill column by column, with y falling along a column, and are cut to whole coordinates.
// Number 17 is i = 16, so column 1, row 1: x 100 with w 40.5 gives 140.
engine::Point History::SlotPoint(int i, float x, float y, float w, float h) {
  const int column = i / kRows, row = i % kRows;
  return engine::Point(static_cast<float>(static_cast<int>(x + w * column)),
                       static_cast<float>(static_cast<int>(y - h * row)));
}

void History::SetObject(const std::string& name, int x, int y) {
  if (contains(name, "HistoryChartSlot")) {
    engine::assignRetained(measure_, new quandor::QNDBasicObject());
    measure_->release();
    measure_->LoadFrameWithName(name);
    measure_->SetCenter(static_cast<float>(x), static_cast<float>(y));
  } else if (contains(name, "HistoryRedDot")) {
    // Without the measuring slot both sizes are 0 and all slots would land on one point.
    const float w = measure_ ? measure_->GetDrawRectWidth() : 0,
                h = measure_ ? measure_->GetDrawRectHeight() : 0;
    // A repeated call rebuilds the chart, which loses the marks made so far.
    slots_->removeAllObjects();
    for (int i = 0; i < kSlots; ++i) {
      const engine::Point p = SlotPoint(i, static_cast<float>(x), static_cast<float>(y), w, h);
      auto* dot = new quandor::QNDBasicObject();
      dot->LoadFrameWithName(name);
      dot->SetTexture(quandor::QNDTextureCache::GetTextureWithName(dot->GetTextureName()));
      dot->SetCenter(p.x, p.y);
      dot->SetVisible(false);
      auto* slot = new HistoryBox();
      slot->SetRedDot(dot);
      dot->release();
      slot->PlayAnimationWithName(numberFrameName_, 0.5f, -1);
      slot->SetTexture(quandor::QNDTextureCache::GetTextureWithName(slot->GetTextureName()));
      slot->SetCenter(p.x, p.y);
      slot->SetColorWith(0, 0, 0);
      // Slot i shows number i + 1, the mapping SetBingoNumber relies on.
      slot->SetFrame(static_cast<float>(i));
      slot->Pause();
      slot->SetScalingFactor(0.45f);
      slots_->addObject(slot);
      slot->release();
    }
  }
}

// Gives null for an index out of range and for any index before the slots are built, so
// SetBingoNumber then does nothing.
HistoryBox* History::GetSlot(int i) const {
  if (i < 0 || static_cast<size_t>(i) >= slots_->count()) return nullptr;
  return static_cast<HistoryBox*>(slots_->objectAtIndex(i));
}

void History::SetBingoNumber(int n) {
  if (HistoryBox* slot = GetSlot(n - 1)) slot->SetBingoNumberAsCalled();
}

void History::SetToggleButton(Button* b) { engine::assignRetained(toggle_, b); }

void History::Draw() {
  // Hiding the chart also hides its toggle button; marks made meanwhile are kept in the slots and
  // appear when it is shown.
  if (!shown_) return;
  if (GetTexture()) QNDBasicObject::Draw();
  for (engine::Object* o : *slots_) static_cast<HistoryBox*>(o)->Draw();
  if (toggle_) toggle_->Draw();
}

}  // namespace gvb
