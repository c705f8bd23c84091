// Puts the game's upper-layer components in place before the launch: the
// framework's application entry cannot name them, so whoever starts the
// library (the desktop host; the device's start-up) calls this once, on the
// main thread, before the application launches.
//  - the loading stub's loading screen and the application hooks (launch,
//    splash, background, foreground), the session state's links to the
//    start-up screens;
//  - the round screen's HUDs, whose chat buttons open the chat over the round;
//  - the error-report queue, made first thing at launch (its stored reports
//    live in the settings, which can be read only once the documents folder
//    is known); reports made before it wait in the framework's reporter. It
//    posts to trackerAddress ("" keeps the build's address) and
//    initialises itself when the player's id is announced.
// Calling it again changes nothing.
#pragma once

#include <string>

namespace gvb {

void InstallGameComponents(const std::string& trackerAddress = "");

}  // namespace gvb
