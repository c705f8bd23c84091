// The offer a limited-time event carries: the store pack it sells, what it
// shows, how its popup looks, and when it is available.
//
// Availability ("availabilityType"):
//  0  always: InitAndEnable posts "LTEventManagerEvents::EventEnabled" at once.
//  1  per player: the first sight stores an expiry of now + "offerDuration"
//     in the settings entry "SHORT_TERM_TIME" ({eventId: {"expiryTime":
//     "<seconds since 1970>"}}), written to the settings file at once; a later
//     launch before the expiry enables it for the remainder; after the expiry
//     it is never enabled again. Other events' entries are left as they are.
//  2  fixed window: enabled while startTime <= local wall-clock seconds <=
//     endTime (the Unix time plus the zone's GMT offset), with a timer to the
//     start when fetched early; nothing when fetched after the end.
// Enabling posts "LTEventManagerEvents::EventEnabled", the end of the offer
// "LTEventManagerEvents::EventDisabled"; both carry the enabled event that
// LTEventManager::GetEventData(eventId) returns (nothing is posted when the
// manager holds no such event). Times are 64-bit; the wall clock and the zone
// offset are read through the engine's clock (QNDDate::date()).
//
// The offer retains its one-shot main-thread timer and stops it when it goes.
// Main thread only (construction autoreleases, see ZPBasicVO).
#pragma once

#include <string>

#include "engine/Dictionary.h"
#include "publisher/gamedata/ZPBasicVO.h"

namespace quandor {
class QNDTimer;
}

namespace zephrin {

class InAppOfferVO : public ZPBasicVO {
 public:
  static constexpr const char* kShortTermKey = "SHORT_TERM_TIME";

  ~InAppOfferVO() override;

  void SetVOVariables() override;
  void SetVODictionary() override {}

  virtual quandor::QNDTimer* getOfferTimer() const { return timer_; }
  // Retains the new timer and releases the old one (it is not stopped).
  virtual void setOfferTimer(quandor::QNDTimer* timer);

  const std::string& getPackName() const { return packName_; }
  int getCoins() const { return coins_; }
  int getEnergy() const { return energy_; }
  int getPowerup() const { return powerup_; }
  float getPrice() const { return price_; }
  float getOldPrice() const { return oldPrice_; }
  const std::string& getResourceName() const { return resourceName_; }
  const std::string& getSuccessPopup() const { return successPopup_; }
  const std::string& getEventID() const { return eventID_; }
  bool getIsOneTime() const { return isOneTime_; }
  const std::string& getOfferIcon() const { return offerIcon_; }
  int getShowSpecialOfferIcon() const { return showSpecialOfferIcon_; }
  long long getOfferDuration() const { return offerDuration_; }
  long long getStartTime() const { return startTime_; }
  long long getEndTime() const { return endTime_; }
  // The id of the enabled event that owns the offer (set by InitAndEnable).
  const std::string& getEventId() const { return eventId_; }
  // The per-player end, seconds since 1970 (availability 1, once enabled).
  long long getExpiry() const { return expiry_; }

  int GetOfferType() const { return offerType_; }
  int GetPopupType() const { return popupType_; }
  int GetAvailabilityType() const { return availabilityType_; }
  int GetStrikeSaleType() const { return strikeSaleType_; }
  // "powerItem1".."powerItem8" of "powerups"; 0 when missing.
  int GetPowerItem(int n) const;
  int GetPowerItem1() const { return GetPowerItem(1); }
  int GetPowerItem2() const { return GetPowerItem(2); }
  int GetPowerItem3() const { return GetPowerItem(3); }
  int GetPowerItem4() const { return GetPowerItem(4); }
  int GetPowerItem5() const { return GetPowerItem(5); }
  int GetPowerItem6() const { return GetPowerItem(6); }
  int GetPowerItem7() const { return GetPowerItem(7); }
  int GetPowerItem8() const { return GetPowerItem(8); }

  // Applies the availability for the enabled event eventId (see above).
  void InitAndEnable(const std::string& eventId);
  // Available now: type 0 always, 1 while expiry >= now, 2 inside the window.
  bool CheckAvailablity() const;
  // Seconds left: type 1 expiry - now; type 2 endTime - local seconds;
  // another type its own type number (0 for type 0).
  long long GetRemainingTime() const;

  // Timer callbacks: the window opens; the offer ends.
  void OfferEnabled();
  void OfferDissabled();

  // The current Unix time and local wall-clock seconds, through the engine's clock.
  static long long Now();
  static long long LocalNow();

 private:
  void post(const char* name);
  void stopTimer();
  void startTimer(long long seconds, void (InAppOfferVO::*callback)());

  std::string packName_;
  int coins_ = 0;
  int energy_ = 0;
  int powerup_ = 0;
  float price_ = 0;
  float oldPrice_ = 0;
  std::string resourceName_;
  std::string successPopup_;
  std::string eventID_;
  bool isOneTime_ = false;
  int offerType_ = 0;
  std::string offerIcon_;
  int popupType_ = 0;
  int strikeSaleType_ = 0;
  int showSpecialOfferIcon_ = 0;
  long long offerDuration_ = 0;
  int availabilityType_ = 0;
  long long startTime_ = 0;
  long long endTime_ = 0;
  engine::Dictionary* powerups_ = nullptr;  // points into the parameters

  std::string eventId_;
  long long expiry_ = 0;
  quandor::QNDTimer* timer_ = nullptr;  // retained
};

}  // namespace zephrin
