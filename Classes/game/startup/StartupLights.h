// Pieces the start-up screens share: the two swinging lights of the loading
// and login screens (the left light swings between about -7 and 22 degrees,
// slowing down before it turns, and the right light mirrors it), and the
// making of their layout objects. Main thread only.
#pragma once

#include <string>

#include "framework/QNDBasicObject.h"

namespace gvb {

// The object's name in a layout frame name: "LoginScreen_00/PlayAsGuestBtn.png"
// gives "PlayAsGuestBtn".
std::string LayoutObjectName(const std::string& frameName);
// Shows the sheet frame frameName on object (with its sheet's texture),
// centred at (x, y) and named frameName; returns object.
void ShowLayoutFrameOn(quandor::QNDBasicObject* object, const std::string& frameName, int x, int y);
template <typename T>
T* ShowLayoutFrame(T* object, const std::string& frameName, int x, int y) {
  ShowLayoutFrameOn(object, frameName, x, y);
  return object;
}

struct StartupLights {
  bool direction = false;
  float speed = 0.4f;
  float amplitude = 0.4f;

  // One frame of swing; either light may be null (then only the other turns,
  // and with no left light nothing changes).
  void Swing(quandor::QNDBasicObject* left, quandor::QNDBasicObject* right);
  // Rotation centre at (half the width, the full height) of the object.
  static void PlaceRotationCentre(quandor::QNDBasicObject* light, int width, int height);
};

}  // namespace gvb
