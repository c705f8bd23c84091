// The framework's root layer and scene.
//
// QNDGameLayer is an engine layer with touches and the keypad enabled. When it
// enters the stage it chooses the design size from the window's aspect
// ratio, stores the window and design sizes, the resolution scale and the
// letterbox offsets in the engine-wide state, and runs the launch callback.
// Each time the engine draws it, it runs one frame of the framework:
// notifications delivered, both tween engines advanced, the screen stack
// updated (with the absolute time in milliseconds) and drawn. Touches arrive
// in window pixels with y from the top and go to the screen manager with y
// from the bottom; two fingers down make a pinch.
//
// QNDGameScene holds the root layer and records it in the engine-wide state.
// Everything here runs on the main (GL) thread.
#pragma once

#include <functional>

#include "engine/Array.h"
#include "engine/Geometry.h"
#include "engine/Scene.h"

namespace quandor {

class QNDGameLayer : public engine::Layer {
 public:
  // Engine layer set-up, observes "ResetShader", init, keypad enabled.
  QNDGameLayer();
  ~QNDGameLayer() override;

  // ---- Overridable operations, in this order.
  // When set, the next frame gives every cached texture its shader again.
  virtual bool getShouldResetShader() const { return shouldResetShader_; }
  virtual void setShouldResetShader(bool reset) { shouldResetShader_ = reset; }
  // The design size for a window size, setting the device flags: aspect
  // ≤ 1.3333334 → 960 x 640 with the tablet flag; ≤ 1.5 → 960 x 640;
  // otherwise 1136 x 640 with the tall-phone flag; HD display in each case.
  virtual engine::Size IdentifyDeviceWithFrame(engine::Size windowSize);

  // The enter hook: the engine layer's enter step, the texture cache's log,
  // touches on, StoreWindowSize(the director's window size), then the launch
  // callback.
  void SetUpDisplay() override;
  // One frame of the framework (see above).
  void DrawFrame() override;
  void OnTouchesBegan(engine::Array* touches) override;
  void OnTouchesMoved(engine::Array* touches) override;
  void OnTouchesEnded(engine::Array* touches) override;
  void OnTouchesCancelled(engine::Array* touches) override;
  // Queues the back key for the top screen.
  void OnBackKey() override;

  // Stores W x H pixels, the design size (halved on HD displays, as integers),
  // the resolution scale min(W / w, H / h) and the offsets
  // integer((W − scale · w) / 2), integer((H − scale · h) / 2).
  void StoreWindowSize(engine::Size windowSize);
  // (seconds · 1,000,000 + microseconds) / 1000 of the time of day.
  static long long getAbsoluteTime();
  // The observer of "ResetShader".
  void ResetShader(engine::Object* object);

  // The touches now down, in the order they began (borrowed), or null before
  // the layer entered the stage.
  engine::Array* GetActiveTouches() const { return activeTouches_; }
  engine::Point GetPinchCentre() const { return pinchCentre_; }
  float GetPinchDistance() const { return pinchDistance_; }

 private:
  // A touch's window point with y counted from the bottom.
  engine::Point flipped(engine::Touch* touch) const;
  void measurePinch();
  void endTouches(engine::Array* touches);

  engine::Array* activeTouches_ = nullptr;
  engine::Point pinchCentre_;
  float pinchDistance_ = 0;
  bool shouldResetShader_ = false;
};

class QNDGameScene : public engine::Scene {
 public:
  // Records layer (borrowed; the scene's children hold it once init ran) as
  // the engine-wide root layer.
  explicit QNDGameScene(QNDGameLayer* layer);
  // Adds the layer as the scene's only child.
  bool init() override;

 private:
  QNDGameLayer* layer_;
};

}  // namespace quandor
