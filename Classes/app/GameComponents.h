// Puts the game's upper-layer components in place before the launch: the
// framework's application entry cannot name them, so whoever starts the
// library (the desktop host; the device's start-up) calls this once, on the
// main thread, before the application launches.
//  - the loading stub's loading screen and the application hooks (launch,
//    splash, background, foreground), the session state's links to the
//    start-up screens;
//  - the error-report queue, so reports from every layer are queued (and
//    stored) from the start, and it initialises itself when the player's id
//    is announced.
// Calling it again changes nothing.
#pragma once

namespace gvb {

void InstallGameComponents();

}  // namespace gvb
