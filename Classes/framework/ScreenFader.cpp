/*
 * Keeps file-wide counters by which faders agree which one of them darkens the window.
 * Construction raises the live count and takes it as number; destruction lowers it and notifies
 * the survivors, which only set a flag and take their new numbers in their next Draw.
 */
#include "framework/ScreenFader.h"

#include "engine/NotificationCenter.h"
#include "engine/Primitives.h"
#include "framework/EngineUtils.h"
#include "framework/FrameworkNotifications.h"

namespace quandor {

namespace {
using FrameworkNotifications::kFaderRemoved;
int gLiveCount = 0;
int gRenumberCounter = 0;
}  // namespace

ScreenFader::ScreenFader() {
  EngineUtils* e = EngineUtils::GetInstance();
  const float w = static_cast<float>(e->windowWidth), h = static_cast<float>(e->windowHeight);
  quad_[0] = engine::Point(0, 0);
  quad_[1] = engine::Point(w, 0);
  quad_[2] = engine::Point(w, h);
  quad_[3] = engine::Point(0, h);
  number_ = ++gLiveCount;
  engine::NotificationCenter::instance().addObserver(
      this, ENGINE_OBJECT_HANDLER(ScreenFader::NotifyRemoveScreenFader), kFaderRemoved);
}

ScreenFader::~ScreenFader() {
  // Restarts the numbering before the survivors are told. With three faders and one gone, the two
  // left take 1 and 2 as they draw, and 2 matches the live count.
  gRenumberCounter = 0;
  engine::NotificationCenter::instance().removeObserver(this, kFaderRemoved);
  if (gLiveCount > 0) {
    --gLiveCount;
    engine::NotificationCenter::instance().postNotification(kFaderRemoved);
  }
}

int ScreenFader::GetLiveCount() { return gLiveCount; }

void ScreenFader::NotifyRemoveScreenFader(engine::Object*) { renumber_ = true; }

void ScreenFader::Draw() {
  if (renumber_) {
    renumber_ = false;
    number_ = ++gRenumberCounter;
  }
  if (number_ != gLiveCount) return;
  engine::drawSolidPoly(quad_, 4, engine::Color4F(0, 0, 0, faderAlpha_));
}

}  // namespace quandor
