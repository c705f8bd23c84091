// The flight from the vacation lobby into a destination's card selection: a
// cloud crosses the screen from left to right over 190 frames while the card
// selection below it is revealed up to the cloud (its mask follows the
// cloud's x); the lobby's "Transition" sound plays and the layout's
// transition elements play their motions once. Once the cloud is across and
// no element still moves, the lobby and then this screen exit, leaving card
// selection on top, which is told the flight ended when this screen goes
// (unless it has left the stack already).
//
// Layout: the lobby bundle's "Assets/BingoMachines/<prefix>TransitionScreen"
// in the documents folder ("Cloud" and "TransitionElement" objects).
// Ownership: the screen retains the next screen and the owner lobby until it
// is destroyed, so the end of the flight never reaches a screen already
// freed. Main thread only.
#pragma once

#include <string>

#include "engine/Array.h"
#include "game/widgets/InteractiveScreen.h"

namespace gvb {

class BingoMachines;
class MaskTweenerInterFace;

// Where a ready destination leads: the music of the lobby room and of room
// stops, a new card selection is pushed on the screen stack (not through the
// loading screen) and a flight from lobby into it on top.
void FlyToCardSelection(BingoMachines* room, quandor::QNDGameScreen* lobby);

class FlightTransitionScreen : public InteractiveScreen {
 public:
  // The cloud starts this far left of the screen and ends as far right of it.
  static constexpr float kCloudHalfWidth = 166.5f;
  static constexpr int kFlightFrames = 190;
  static constexpr float kCloudLead = 55;
  static constexpr float kElementSpeed = 0.4f;

  // next: the screen revealed behind the cloud (card selection), told
  // TweenUpdate(0, 0, 0, 0) at once; owner: the screen the flight leaves (the
  // lobby). Both retained. Stops the selected room's music.
  FlightTransitionScreen(InteractiveScreen* next, quandor::QNDGameScreen* owner);
  ~FlightTransitionScreen() override;

  void LoadContent() override;
  void Update(long long milliseconds) override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;

  void UpdateCloud(engine::Object* value);
  void FlightFinished();

  bool IsFinished() const { return finished_; }
  quandor::QNDBasicObject* GetCloud() const { return cloud_; }
  engine::Array* GetElements() const { return elements_; }

 private:
  bool finished_ = false;
  bool flying_ = false;
  bool left_ = false;
  engine::Array* elements_;
  double xOffset_ = 0;
  InteractiveScreen* nextScreen_;
  MaskTweenerInterFace* next_;
  quandor::QNDGameScreen* owner_;
  quandor::QNDBasicObject* cloud_ = nullptr;  // a layout object of the screen's own list
  std::string prefix_;
};

}  // namespace gvb
