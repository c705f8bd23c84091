// Coin-priced purchases of power-up packs, dauber styles and collectibles (a
// process-wide singleton). The backend decides each purchase; its answer
// carries the player's new holdings and coin balance.
//
// A purchase succeeds only when the answer's "status" is exactly "success"
// and it states the new "coinBalance" (a whole number). Then the holdings of
// the answer go into the player record, the record's coins go down by the
// item's price and the stored coins become the stated balance (so the coin
// offset is unchanged by the purchase), and "OnPurchaseSuccess" is posted
// with the item, then the player-data update. Anything else (a refusal, a
// failed call, another shape) changes nothing and posts "OnPurchaseFailed".
// The owned daubers are replaced only when the answer holds the list.
//
// One purchase of each kind at a time: a second one while the first is
// unanswered is refused at once (false, "OnPurchaseFailed").
//
// Main thread only. The items are retained until their answer.
#pragma once

#include <string>

#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "game/session/CollectibleVO.h"
#include "game/session/CustomDaubVO.h"
#include "game/session/PowerUpPackVO.h"

namespace gvb {

class GVBInGamePurchases : public engine::Object {
 public:
  static constexpr const char* kPowerUpsMethod = "InGamePurchase.updatePowerUps";
  static constexpr const char* kDaubMethod = "InGamePurchase.updateDaub";
  static constexpr const char* kCollectiblesMethod = "InGamePurchase.updateCollectibles";

  static GVBInGamePurchases* GetInstance();

  // Each sends its call and returns true, or refuses (see above).
  bool PurchasePowerUp(PowerUpPackVO* pack);
  bool PurchaseCustomDaub(CustomDaubVO* dauber);
  bool PurchaseCollectible(CollectibleVO* collectible);

  void PurchasePowerUpSuccess(engine::Object* reply);
  void PurchasePowerUpFailed(engine::Object* reply);
  void PurchaseCustomDaubSuccess(engine::Object* reply);
  void PurchaseCustomDaubFailed(engine::Object* reply);
  void PurchaseCollectibleSuccess(engine::Object* reply);
  void PurchaseCollectibleFailed(engine::Object* reply);

 private:
  GVBInGamePurchases() = default;
  // The answer's dictionary when it is a success with a stated balance.
  static engine::Dictionary* accepted(engine::Object* reply, long long* coinBalance);
  bool start(engine::Object*& slot, engine::Object* item, const char* method, engine::ObjectHandler success,
             engine::ObjectHandler failure, const std::string& itemId, bool withCount);
  static void confirmCoins(double price, long long coinBalance);
  void succeed(engine::Object*& slot);
  void fail(engine::Object*& slot);

  engine::Object* powerPack_ = nullptr;    // retained while in flight
  engine::Object* dauber_ = nullptr;       // retained while in flight
  engine::Object* collectible_ = nullptr;  // retained while in flight
};

}  // namespace gvb
