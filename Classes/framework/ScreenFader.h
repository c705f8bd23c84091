// A display object that darkens the whole window behind a popup: a black quad
// over the window at its alpha. However many faders are alive, only the one
// numbered like the live count draws: the newest; after a fader goes away
// the others renumber in drawing order, so the topmost one left draws.
//
// Faders tell each other about a removal through the engine's synchronous
// notification centre ("SCREENFADER_REMOVED"). Main thread only.
#pragma once

#include "engine/Geometry.h"
#include "framework/QNDBasicObject.h"

namespace quandor {

class ScreenFader : public QNDBasicObject {
 public:
  // Covers the engine-wide window size; takes the new live count as number.
  ScreenFader();
  ~ScreenFader() override;

  float getAlpha() const { return faderAlpha_; }
  void setAlpha(float alpha) { faderAlpha_ = alpha; }
  // Renumbers when told to, then draws when its number is the live count.
  void Draw() override;
  // The observer of "SCREENFADER_REMOVED".
  void NotifyRemoveScreenFader(engine::Object* object);

  int GetNumber() const { return number_; }
  static int GetLiveCount();

 private:
  bool renumber_ = false;
  int number_ = 0;
  float faderAlpha_ = 0;
  engine::Point quad_[4];
};

}  // namespace quandor
