// The popup that offers another try when a loading step ran out of retries.
// TryAgain restarts the step that ran out (the loading stub's
// RetryToUpdateProcess) and closes the popup; Close only closes it. However
// it goes, its destruction re-runs a connectivity step that was waiting for
// the network. Main thread only.
#pragma once

#include <string>

#include "game/widgets/InteractiveScreen.h"

namespace gvb {

class Button;

class RetryToUpdateProcessPopup : public InteractiveScreen {
 public:
  RetryToUpdateProcessPopup() = default;
  ~RetryToUpdateProcessPopup() override;

  void LoadContent() override;
  void Update(long long) override {}
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;

  void OnTryAgainClick();
  void OnCloseClick();
  // Sends the record's offsets and closes the popup.
  void SetNetworkStatus();

  Button* GetTryAgainButton() const { return tryAgainButton_; }
  Button* GetCloseButton() const { return closeButton_; }

 private:
  Button* makeButton(const std::string& frameName, engine::VoidHandler handler, int x, int y);

  Button* tryAgainButton_ = nullptr;
  Button* closeButton_ = nullptr;
  int status_ = 0, delay_ = 200, attempts_ = 0;
};

}  // namespace gvb
