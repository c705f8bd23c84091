// The 960 x 640 headless view the drawing benchmarks run in, with the
// engine-wide state of an HD phone (480 x 320 design points) and the log
// silenced. False (reported on standard error) when no headless GL context
// can be made. Main thread, once, before anything draws.
#pragma once

#include <cstdio>
#include <string>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Thread.h"
#include "framework/EngineUtils.h"

namespace benchsupport {

inline bool makeHeadlessDesignView() {
  engine::markMainThread();
  engine::setLogSink([](const std::string&) {});
  engine::GLView* view = engine::HeadlessGLView::create(960, 640);
  if (!view) {
    std::fprintf(stderr, "no headless GL context\n");
    return false;
  }
  engine::Director::instance().setOpenGLView(view);
  quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  e->windowWidth = 960;
  e->windowHeight = 640;
  e->designWidth = 480;
  e->designHeight = 320;
  e->setIsHDDisplay(true);
  return true;
}

}  // namespace benchsupport
