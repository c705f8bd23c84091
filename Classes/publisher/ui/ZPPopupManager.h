// The publisher kit's popup queue: popups are shown one after another, each
// after the one before has left the screen stack; overlays are shown at once
// on top of whatever is up.
//
// Ownership: AddPopup takes over the caller's reference to the popup. A popup
// shown at once hands it to the screen stack; a waiting popup keeps it in the
// queue until it is shown, or until RemoveAllPopupsFromQueue releases it. The
// queue holds a reference of its own to every queued popup until the popup
// leaves the stack or the queue is emptied. So every popup is freed exactly
// once, shown or not.
//
// The next popup is shown on the notification
// "ZPPopupManager::ShowNextPopupAfterAnUpdateCycle", posted when the last
// shown popup leaves, so that it arrives after the stack's current update.
// Main thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/Object.h"

namespace zephrin {

class ZPPopupScreen;

class ZPPopupManager : public engine::Object {
 public:
  static constexpr char kShowNextPopupAfterAnUpdateCycle[] =
      "ZPPopupManager::ShowNextPopupAfterAnUpdateCycle";

  // The one manager, made at first use (observing the notification above)
  // and never destroyed.
  static ZPPopupManager* GetInstance();

  // Queues popup (null ignored). A popup not yet an overlay takes overlay as
  // its flag. An overlay, or a popup that is now the only queued one, is
  // pushed on the screen stack now; the others wait.
  void AddPopup(ZPPopupScreen* popup, bool overlay);
  // Called by a popup leaving the stack: a queued popup is counted off and
  // dropped from the queue; when no queued popup is shown any more the
  // notification is posted. A popup not queued changes nothing.
  void RemovePopup(ZPPopupScreen* popup);
  // Pushes the first queued popup that waits, when no queued popup is shown.
  void ShowNextPopupAfterAnUpdateCycle(engine::Object* unused);
  std::size_t GetPopupQueueSize() const { return queue_.size(); }
  // How many queued popups are on the screen stack.
  int GetShownCount() const { return shown_; }
  // Shown popups are asked to leave the stack (which releases them); waiting
  // ones are released here. The queue is then empty and none counts shown.
  void RemoveAllPopupsFromQueue();

 private:
  ZPPopupManager();
  struct Entry {
    ZPPopupScreen* popup;  // the queue's own reference
    bool shown;
  };
  void show(Entry& entry);

  std::vector<Entry> queue_;
  int shown_ = 0;
};

}  // namespace zephrin
