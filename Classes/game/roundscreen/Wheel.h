// The ball wheel of the round screen and its called-number chart.
//
// Wheel: 16 ball segments around a spinning disc with a needle and a glow.
// StartSpin(n) turns the wheel (EaseOutCirc, 60 frames) until a segment of
// n's column, now showing n, lies under the needle; on landing the ball
// joins a strip of the last four and "GamePlayScreen::OnHistoryChartUpdate"
// is posted. A number arriving while the wheel spins is not shown: both the
// chart update and "GamePlayScreen::OnMissedNumbers" are posted at once.
//
// History: the 75-slot chart (column = the number's letter, B to O; row =
// its place in the column), each slot a ball number with a red dot once called.
//
// Random numbers from lrand48(). Main thread only.
#pragma once

#include <array>
#include <string>

#include "engine/Array.h"
#include "engine/Geometry.h"
#include "framework/QNDBasicObject.h"

namespace gvb {

class Button;

// The number's column 0..4 (B, I, N, G, O).
using SegmentType = int;

// One ball on the wheel: frame = value - 1 of the ball-number animation.
class SegmentValue : public quandor::QNDBasicObject {
 public:
  virtual float getInitialRotation() const { return initialRotation_; }
  virtual void setInitialRotation(float r) { initialRotation_ = r; }
  virtual SegmentType getType() const { return type_; }
  virtual void setType(SegmentType t) { type_ = t; }
  int GetValue() const { return value_; }
  // Shows the number (frame n - 1).
  void SetValue(int n);

 private:
  float initialRotation_ = 0;
  SegmentType type_ = 0;
  int value_ = 0;
};

// A ball of the strip beside the wheel: its letter and number.
class HistoryBall : public engine::Object {
 public:
  // Sprites from the category animation (frame = type) and the number
  // animation (frame = number - 1).
  HistoryBall(int number, int type, const std::string& categoryName, const std::string& numberName);
  ~HistoryBall() override;
  void SetCenter(const engine::Point& p);
  void Move(float dx);
  void Draw();
  int GetNumber() const { return number_; }
  float GetX() const;

 private:
  int number_;
  quandor::QNDBasicObject* category_;
  quandor::QNDBasicObject* number_sprite_;
};

class Wheel : public engine::Object {
 public:
  static constexpr int kSegments = 16;
  static constexpr float kSegmentAngle = 22.5f;
  static constexpr int kSpinFrames = 60;
  static constexpr int kMaxHistoryBalls = 4;

  Wheel();
  ~Wheel() override;

  // The column of segment i (the fixed table 1,3,4,0,2,4,1,3,0,4,2,1,3,4,0,2).
  static SegmentType SegmentTypeAt(int i);
  // The target search: from current + 3 (0 when above 15), the first of up to
  // 16 segments, wrapping, whose column is column; -1 when none.
  static int FindTargetSegment(int current, int column);
  // The turn in degrees for a spin from segment current to target.
  static float TurnFor(int current, int target, int lastJitter, int newJitter);

  // One layout object of type "wheel" (the wheel image first).
  void SetObject(const std::string& name, int x, int y, int width, int height);
  void StartSpin(int number);
  void StopSpin();
  void RotateWheel(engine::Object* value);  // tween update (TweenValue)
  void Update();
  void Draw();

  bool IsSpinning() const { return spinning_; }
  int GetCurrentSegment() const { return currentSegment_; }
  int GetTargetSegment() const { return targetSegment_; }
  int GetCurrentNumber() const { return currentNumber_; }
  float GetRotation() const;
  SegmentValue* GetSegment(int i) const { return segments_[i]; }
  engine::Array* GetHistoryBalls() const { return balls_; }
  quandor::QNDBasicObject* GetWheelImage() const { return wheel_; }

 private:
  void applyRotation(float value);
  void AddCurrentNumberToHistory();
  void MoveHistory(engine::Object* value);
  void HistoryMoved() {}

  quandor::QNDBasicObject* wheel_ = nullptr;
  quandor::QNDBasicObject* needle_ = nullptr;
  quandor::QNDBasicObject* glow_ = nullptr;
  std::string glowName_, ballName_, categoryName_;
  engine::Rect clip_;
  bool clipSet_ = false;
  engine::Point historyAnchor_;
  std::array<SegmentValue*, kSegments> segments_{};
  engine::Array* balls_;
  int currentSegment_ = 0, targetSegment_ = 1, currentNumber_ = 1, lastJitter_ = 0;
  float needleFactor_ = 1, lastWheelRotation_ = 0;
  bool spinning_ = false;
  float lastHistoryValue_ = 0;
};

// One chart slot: a ball number with its red dot.
class HistoryBox : public quandor::QNDBasicObject {
 public:
  ~HistoryBox() override;
  void SetRedDot(quandor::QNDBasicObject* dot);  // retained
  // Red dot shown, slot colour white.
  void SetBingoNumberAsCalled();
  bool IsCalled() const { return redDot_ && redDot_->IsVisible(); }
  void Draw() override;

 private:
  quandor::QNDBasicObject* redDot_ = nullptr;
};

class History : public quandor::QNDBasicObject {
 public:
  static constexpr int kSlots = 75;
  static constexpr int kRows = 15;

  History();
  ~History() override;
  // Slot i's point for a first slot at (x, y) and slots w x h.
  static engine::Point SlotPoint(int i, float x, float y, float w, float h);

  // "HistoryChartSlot": the measuring slot; "HistoryRedDot": the 75 slots.
  void SetObject(const std::string& name, int x, int y);
  void SetNumberFrameName(const std::string& name) { numberFrameName_ = name; }
  const std::string& GetNumberFrameName() const { return numberFrameName_; }
  // Marks number n (1..75; others ignored).
  void SetBingoNumber(int n);
  HistoryBox* GetSlot(int i) const;
  void SetToggleButton(Button* b);  // retained
  Button* GetToggleButton() const { return toggle_; }
  bool GetShown() const { return shown_; }
  void SetShown(bool s) { shown_ = s; }
  void Draw() override;

 private:
  quandor::QNDBasicObject* measure_ = nullptr;
  engine::Array* slots_;
  std::string numberFrameName_;
  Button* toggle_ = nullptr;
  bool shown_ = false;
};

}  // namespace gvb
