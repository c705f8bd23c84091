#include "publisher/ui/ZPPopupManager.h"

#include "framework/EngineUtils.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "publisher/ui/ZPPopupScreen.h"

namespace zephrin {

ZPPopupManager* ZPPopupManager::GetInstance() {
  static ZPPopupManager* instance = new ZPPopupManager();
  return instance;
}

ZPPopupManager::ZPPopupManager() {
  quandor::QNDNotificationCenter::sharedNotificationCenter()->addObserver(
      this, ENGINE_OBJECT_HANDLER(ZPPopupManager::ShowNextPopupAfterAnUpdateCycle),
      kShowNextPopupAfterAnUpdateCycle);
}

void ZPPopupManager::show(Entry& entry) {
  entry.shown = true;
  ++shown_;
  // The stack takes over the reference AddPopup took over from the caller.
  quandor::EngineUtils::GetInstance()->screenManager->AddScreen(entry.popup);
}

void ZPPopupManager::AddPopup(ZPPopupScreen* popup, bool overlay) {
  if (!popup) return;
  if (!popup->getOverlayPopUp()) popup->setOverlayPopUp(overlay);
  popup->retain();
  queue_.push_back(Entry{popup, false});
  if (popup->getOverlayPopUp() || queue_.size() == 1) show(queue_.back());
}

void ZPPopupManager::RemovePopup(ZPPopupScreen* popup) {
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->popup != popup) continue;
    if (it->shown) --shown_;
    queue_.erase(it);
    popup->release();
    if (shown_ <= 0) {
      shown_ = 0;
      quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
          kShowNextPopupAfterAnUpdateCycle);
    }
    return;
  }
}

void ZPPopupManager::ShowNextPopupAfterAnUpdateCycle(engine::Object*) {
  // A second notification (two popups left in one frame) finds one shown.
  if (shown_ > 0 || queue_.empty() || queue_.front().shown) return;
  show(queue_.front());
}

void ZPPopupManager::RemoveAllPopupsFromQueue() {
  // The popups leave the stack later (the screen manager's next update), when
  // the queue no longer knows them.
  std::vector<Entry> queue;
  queue.swap(queue_);
  shown_ = 0;
  for (Entry& e : queue) {
    if (e.shown)
      e.popup->ExitScreen();
    else
      e.popup->release();  // the reference that would have gone to the stack
    e.popup->release();    // the queue's own
  }
}

}  // namespace zephrin
