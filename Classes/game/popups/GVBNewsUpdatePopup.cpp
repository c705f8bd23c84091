/*
 * Shows a caller-chosen layout as a popup and gives its buttons their action by name. LoadContent
 * lays out the sheet, CreateCustomObject supplies the buttons, and both handlers end in
 * ExitScreen.
 */
#include "game/popups/GVBNewsUpdatePopup.h"

#include "framework/ZPGenericUtils.h"
#include "game/startup/StartupLights.h"
#include "game/widgets/Button.h"

namespace gvb {

void GVBNewsUpdatePopup::LoadContent() {
  EnableScreenFader();
  LayoutScreen(layout_, 1);
  RevealScreen();
}

quandor::QNDBasicObject* GVBNewsUpdatePopup::CreateCustomObject(const std::string& frameName,
                                                                const std::string& type, int x, int y, int,
                                                                int) {
  if (type != "Button") return nullptr;
  engine::VoidHandler handler = nullptr;
  // The closing names are tested first, so a name containing both "Close" and "Download" only
  // closes the popup.
  if (frameName.find("Continue") != std::string::npos || frameName.find("Close") != std::string::npos)
    handler = ENGINE_VOID_HANDLER(GVBNewsUpdatePopup::OnContinueClick);
  else if (frameName.find("Download") != std::string::npos)
    handler = ENGINE_VOID_HANDLER(GVBNewsUpdatePopup::DownloadButtonClicked);
  else
    return nullptr;
  auto* button = ShowLayoutFrame(new Button(this, handler, false), frameName, x, y);
  AddToInteractiveList(button);
  addDisplayChild(button);  // the display list takes the creation reference
  return button;
}

// The popup closes whatever comes of opening the page, as no result is looked at.
void GVBNewsUpdatePopup::DownloadButtonClicked() {
  quandor::ZPGenericUtils::GetInstance()->OpenURL(QND_SIBLING_GAME_URL);
  ExitScreen();
}

}  // namespace gvb
