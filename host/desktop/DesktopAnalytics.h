// The desktop stand-ins of the Java shell's analytics SDK managers (Flurry,
// Adjust, Kontagent): every method the native side calls is registered on
// the in-process Java registry, which records each call; the stand-in also
// logs it ("desktop analytics: <class>.<method> <arguments>"). Text results
// are "". Main thread (registration); the handlers may run on any thread.
#pragma once

namespace desktop {

void registerDesktopAnalytics();
void unregisterDesktopAnalytics();

}  // namespace desktop
