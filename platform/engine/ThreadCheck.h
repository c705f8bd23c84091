// The main-thread rule, checked. QND_ASSERT_MAIN_THREAD() stands at the top of
// every call that belongs to the main thread (the thread engine/Thread.h
// names). In a checked build (QND_THREAD_CHECKS=1: Debug and sanitizer builds)
// a call from any other thread writes "<function> called off the main thread"
// to standard error and aborts. In other builds the macro is empty and the
// call behaves as it would without it.
#pragma once

#include "engine/Thread.h"

#ifndef QND_THREAD_CHECKS
#define QND_THREAD_CHECKS 0
#endif

namespace engine {

// True when this build checks the main-thread rule.
inline constexpr bool kThreadChecks = QND_THREAD_CHECKS != 0;

// Returns on the main thread; elsewhere writes function's name and aborts.
// Any thread; compiled in every build, so tests may call it directly.
void assertMainThread(const char* function);

}  // namespace engine

#if QND_THREAD_CHECKS
#define QND_ASSERT_MAIN_THREAD() ::engine::assertMainThread(__PRETTY_FUNCTION__)
#else
#define QND_ASSERT_MAIN_THREAD() static_cast<void>(0)
#endif
