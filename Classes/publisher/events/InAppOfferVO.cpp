/*
 * Turns an offer's availability settings into enabled and disabled notifications for the event
 * that owns it. SetVOVariables ties the members to their parameter names; InitAndEnable then picks
 * a path by availabilityType_, announces the offer if it is open and sets a timer for the next
 * change. The timer calls OfferEnabled or OfferDissabled, which announce that change. For type 1,
 * InitAndEnable must run before CheckAvailablity or GetRemainingTime mean anything, because
 * expiry_ is 0 until then.
 */
#include "publisher/events/InAppOfferVO.h"

#include "engine/Log.h"
#include "framework/QNDDate.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDTimer.h"
#include "framework/QNDUserDefaults.h"
#include "publisher/events/LTEMEventVO.h"
#include "publisher/events/LTEventManager.h"
#include "publisher/events/LTEventNotifications.h"

namespace zephrin {

InAppOfferVO::~InAppOfferVO() { stopTimer(); }

// The eventID_ filled here comes from the offer's data and is separate from eventId_, which
// InitAndEnable sets and post uses to find the event.
void InAppOfferVO::SetVOVariables() {
  SetVOVariable(&packName_, "packName");
  SetVOVariable(&coins_, "coins");
  SetVOVariable(&energy_, "energy");
  SetVOVariable(&powerup_, "powerup");
  SetVOVariable(&price_, "price");
  SetVOVariable(&oldPrice_, "oldPrice");
  SetVOVariable(&resourceName_, "resourceName");
  SetVOVariable(&successPopup_, "successPopup");
  SetVOVariable(&eventID_, "eventID");
  SetVOVariable(&isOneTime_, "isOneTime");
  SetVOVariable(&offerType_, "offerType");
  SetVOVariable(&offerIcon_, "offerIcon");
  SetVOVariable(&popupType_, "popupType");
  SetVOVariable(&strikeSaleType_, "strikeSaleType");
  SetVOVariable(&showSpecialOfferIcon_, "showSpecialOfferIcon");
  SetVOVariable(&offerDuration_, "offerDuration");
  SetVOVariable(&availabilityType_, "availabilityType");
  SetVOVariable(&startTime_, "startTime");
  SetVOVariable(&endTime_, "endTime");
  SetVOVariable(&powerups_, "powerups");
}

void InAppOfferVO::setOfferTimer(quandor::QNDTimer* timer) { engine::assignRetained(timer_, timer); }

// Valid n runs from 1 to 8, so 3 reads "powerItem3" while 0 and 9 return 0.
int InAppOfferVO::GetPowerItem(int n) const {
  if (!powerups_ || n < 1 || n > 8) return 0;
  return IntValue(powerups_->objectForKey("powerItem" + std::to_string(n)));
}

long long InAppOfferVO::Now() { return quandor::QNDDate::date()->getTime(); }

// Adds the zone offset in seconds: Unix time 1000000 at two hours ahead of GMT gives 1007200.
// Compare the result with startTime_ and endTime_, not with expiry_, which is plain Unix time.
long long InAppOfferVO::LocalNow() {
  quandor::QNDDate* now = quandor::QNDDate::date();
  return static_cast<long long>(now->getTime()) + static_cast<long long>(now->getOffsetGMT());
}

void InAppOfferVO::post(const char* name) {
  LTEMEventVO* event = LTEventManager::GetInstance()->GetEventData(eventId_);
  if (!event) return;
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(name, event);
}

// Invalidates first, because setOfferTimer(nullptr) alone gives up the reference without stopping
// the timer.
void InAppOfferVO::stopTimer() {
  if (timer_) timer_->invalidate();
  setOfferTimer(nullptr);
}

// Stops any pending timer first, so an offer has at most one. The callback is cast to the engine's
// handler type, which works because it is called on this same object.
void InAppOfferVO::startTimer(long long seconds, void (InAppOfferVO::*callback)()) {
  stopTimer();
  setOfferTimer(quandor::QNDTimer::setTimerWithDurationInMainThread(
      static_cast<double>(seconds), this, static_cast<engine::VoidHandler>(callback), false));
}

void InAppOfferVO::InitAndEnable(const std::string& eventId) {
  eventId_ = eventId;
  switch (availabilityType_) {
    case 0:
      post(LTEventNotifications::kEventEnabled);
      return;
    case 1: {
      const long long now = Now();
      LTEMEventVO* event = LTEventManager::GetInstance()->GetEventData(eventId);
      // Checked before the settings are touched, so no expiry is recorded for an event that post
      // could not announce.
      if (!event || !event->getInAppOfferVO() || event->getInAppOfferVO()->GetAvailabilityType() != 1) return;
      quandor::QNDUserDefaults* settings = quandor::QNDUserDefaults::standardUserDefaults();
      auto* entries = dynamic_cast<engine::Dictionary*>(settings->getObject(kShortTermKey));
      if (!entries) {
        entries = engine::Dictionary::create();
        settings->setObject(entries, kShortTermKey);
      }
      auto* entry = dynamic_cast<engine::Dictionary*>(entries->objectForKey(eventId));
      // First sight of this event: with now 1000 and a duration of 3600, "4600" is stored and the
      // timer runs 3600 seconds.
      if (!entry) {
        auto* fresh = engine::Dictionary::create();
        fresh->setObject(quandor::QNDString::createWithLongLong(now + offerDuration_), "expiryTime");
        entries->setObject(fresh, eventId);
        settings->setObject(entries, kShortTermKey);
        stopTimer();
        post(LTEventNotifications::kEventEnabled);
        startTimer(offerDuration_, &InAppOfferVO::OfferDissabled);
        settings->synchronize();
        expiry_ = now + offerDuration_;
        return;
      }
      const long long expiryTime = LongLongValue(entry->objectForKey("expiryTime"));
      // An expiry equal to now still counts as running.
      if (expiryTime < now) {
        // Ended for good: its own entry stays so that it is not offered again;
        // the other events' running expiries are kept.
        engine::log("InAppOfferVO: offer %s expired", eventId.c_str());
        return;
      }
      post(LTEventNotifications::kEventEnabled);
      // From here on the duration is what remains: a stored 4600 seen at 2000 gives 2600, and the
      // expiry computed from it is 4600 again.
      offerDuration_ = expiryTime - now;
      startTimer(offerDuration_, &InAppOfferVO::OfferDissabled);
      expiry_ = now + offerDuration_;
      return;
    }
    case 2: {
      const long long local = LocalNow();
      // Both ends belong to the window. With start 100 and end 400, local time 100 enables at once
      // and ends after 300 seconds, 40 waits 60 seconds for OfferEnabled, and 401 does nothing.
      if (local >= startTime_ && local <= endTime_) {
        post(LTEventNotifications::kEventEnabled);
        startTimer(endTime_ - local, &InAppOfferVO::OfferDissabled);
      } else if (local < startTime_) {
        startTimer(startTime_ - local, &InAppOfferVO::OfferEnabled);
      }
      return;
    }
    default:
      return;
  }
}

bool InAppOfferVO::CheckAvailablity() const {
  switch (availabilityType_) {
    case 0:
      return true;
    case 1:
      return expiry_ >= Now();
    case 2: {
      const long long local = LocalNow();
      return startTime_ <= local && local <= endTime_;
    }
    default:
      return false;
  }
}

// Can be negative once the offer has ended. For type 2 it counts to the end even before the start:
// with a window of 100 to 400, local time 50 gives 350.
long long InAppOfferVO::GetRemainingTime() const {
  switch (availabilityType_) {
    case 1:
      return expiry_ - Now();
    case 2:
      return endTime_ - LocalNow();
    default:
      return availabilityType_;
  }
}

void InAppOfferVO::OfferEnabled() {
  stopTimer();
  post(LTEventNotifications::kEventEnabled);
  // The time is read afresh, so a late timer does not lengthen the offer: with the end at 400 and
  // a call at 110, the closing timer runs 290 seconds.
  const long long local = LocalNow();
  if (local < endTime_) startTimer(endTime_ - local, &InAppOfferVO::OfferDissabled);
}

// Leaves the stored expiry of a type 1 offer in place, which is how a later InitAndEnable knows
// that it has ended.
void InAppOfferVO::OfferDissabled() {
  stopTimer();
  post(LTEventNotifications::kEventDisabled);
}

}  // namespace zephrin
