/*
 * Cuts object names out of layout frame names, puts sheet frames on objects, and swings the two
 * start-up lights frame by frame. The swing keeps its direction, speed and amplitude between
 * calls.
 */
#include "game/startup/StartupLights.h"

#include <cstdlib>

#include "framework/QNDTextureCache.h"

namespace gvb {

// Without a slash, npos + 1 wraps to 0 and the whole name is kept.
std::string LayoutObjectName(const std::string& frameName) {
  std::string base = frameName.substr(frameName.find_last_of('/') + 1);
  const std::size_t dot = base.rfind('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

void ShowLayoutFrameOn(quandor::QNDBasicObject* object, const std::string& frameName, int x, int y) {
  object->LoadFrameWithName(frameName);
  object->SetTexture(quandor::QNDTextureCache::GetTextureWithName(object->GetTextureName()));
  object->SetCenter(static_cast<float>(x), static_cast<float>(y));
  object->SetObjectName(frameName);
}

void StartupLights::Swing(quandor::QNDBasicObject* left, quandor::QNDBasicObject* right) {
  if (!left) return;
  if (direction) {
    left->SetRotation(left->GetRotation() - speed);
    // At amplitude 0.4 braking starts below -7 degrees and takes 0.02 off the speed each frame;
    // the turn comes once none is left.
    if (left->GetRotation() < -(15 - 20 * amplitude)) {
      speed -= amplitude / 20;
      if (speed <= 0) {
        direction = false;
        // Redrawn as 0.1 or 0.2, which moves the braking limits to -13 and 28 or to -11 and 26.
        amplitude = 0.1f + static_cast<float>(std::rand() % 2) / 10;
      }
    } else if (amplitude > speed) {
      speed += amplitude / 20;
    }
  } else {
    left->SetRotation(left->GetRotation() + speed);
    if (left->GetRotation() > 30 - 20 * amplitude) {
      speed -= amplitude / 20;
      if (speed <= 0) direction = true;
    } else if (amplitude > speed) {
      speed += amplitude / 20;
    }
  }
  if (right) right->SetRotation(right->GetRotation() + (direction ? speed : -speed));
}

void StartupLights::PlaceRotationCentre(quandor::QNDBasicObject* light, int width, int height) {
  if (light) light->SetRotationCenter(width / 2.0f, static_cast<float>(height));
}

}  // namespace gvb
