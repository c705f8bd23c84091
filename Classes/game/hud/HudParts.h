// Layout pieces the two HUDs share. Main thread only.
#pragma once

#include <string>

#include "game/widgets/SettingsButton.h"

namespace gvb {

class InteractiveScreen;

// Shows the layout frame on button, centred at (x, y), named after the
// frame, with its touch area grown by extra on each axis, and adds it to the
// screen's interactive list (which retains it).
void DressHudButton(InteractiveScreen* screen, Button* button, const std::string& frameName, int x, int y,
                    float extra);
// "Sound", "Voice" and "Music" (the last path component of frameName) dress
// the settings panel's switch of that name, held on its first frame, centred
// at (x, y), in the interactive list. False for any other name.
bool DressHudSwitch(InteractiveScreen* screen, SettingsButton* settings, const std::string& frameName, int x,
                    int y);
// True when (x, y) is on the button and the button is shown.
bool HudHit(Button* button, int x, int y);

}  // namespace gvb
