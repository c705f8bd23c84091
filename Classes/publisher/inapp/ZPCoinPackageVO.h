// One store pack: a record of the game-data sheet "inAppPurchase".
//
// Read members follow the record's keys (a missing key reads as 0, false or
// ""). After a validated purchase the publisher's in-app manager sets what
// the backend granted (the result bundle), the balances it confirmed and the
// purchase's transaction id; these are retained and live with the pack.
// Main thread (construction autoreleases, see ZPBasicVO).
#pragma once

#include <string>

#include "engine/Dictionary.h"
#include "publisher/gamedata/ZPBasicVO.h"

namespace zephrin {

class ZPCoinPackageVO : public ZPBasicVO {
 public:
  ~ZPCoinPackageVO() override;

  void SetVOVariables() override;
  void SetVODictionary() override {}

  const std::string& getId() const { return id_; }
  const std::string& getTitle() const { return title_; }
  float getPrice() const { return price_; }
  int getValue() const { return value_; }
  float getTier(int n) const { return n >= 0 && n < 5 ? tiers_[n] : 0.0f; }
  bool getIsOffer() const { return isOffer_; }
  const std::string& getAnalyticsPrice() const { return analyticsPrice_; }
  const std::string& getBonusOfferId() const { return bonusOfferId_; }
  const std::string& getAnalyticsName() const { return analyticsName_; }
  const std::string& getCategory() const { return category_; }
  // The record's "bundle" dictionary, or null.
  engine::Dictionary* getBundle() const { return bundle_; }

  // What the backend granted ("bundle" of its answer), or null.
  virtual engine::Dictionary* getResultBundle() const { return resultBundle_; }
  virtual void setResultBundle(engine::Dictionary* bundle);
  // The player's balances after the grant, as the backend confirmed them
  // ("coins", "energy", "xp" and, when it holds them, "powerUps"), or null.
  // For a transaction the backend had seen before, also "repeated" (true)
  // and "now", the balances at the time of this answer.
  engine::Dictionary* getConfirmedBalances() const { return balances_; }
  void setConfirmedBalances(engine::Dictionary* balances);
  const std::string& getTransactionIdentifier() const { return transactionId_; }
  void setTransactionIdentifier(const std::string& id) { transactionId_ = id; }

 private:
  std::string id_;
  std::string title_;
  float price_ = 0;
  float tiers_[5] = {0, 0, 0, 0, 0};
  int value_ = 0;
  bool isOffer_ = false;
  std::string analyticsPrice_;
  std::string bonusOfferId_;
  std::string analyticsName_;
  std::string category_;
  engine::Dictionary* bundle_ = nullptr;        // points into the record
  engine::Dictionary* resultBundle_ = nullptr;  // retained
  engine::Dictionary* balances_ = nullptr;      // retained
  std::string transactionId_;
};

}  // namespace zephrin
