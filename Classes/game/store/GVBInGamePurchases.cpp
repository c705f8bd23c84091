/*
 * Buys power-up packs, dauber styles and collectibles for coins through JSON-RPC calls and books
 * the answers into the player record. A public purchase method hands its item to start(), which
 * parks it in the slot of its kind and sends the call. The matching success handler checks the
 * answer with accepted(), copies the holdings, adjusts the coins and ends in succeed(); a bad
 * answer is passed on to the failed handler and fail(). The slot links the two halves: it names
 * the item being paid for and blocks a second purchase of that kind until succeed() or fail()
 * empties it.
 */
#include "game/store/GVBInGamePurchases.h"

#include <json/value.h>
#include <json/writer.h>

#include <cstdlib>

#include "engine/Log.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "game/analytics/AnalyticManager.h"
#include "game/round/RoundNotifications.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/store/StoreNotifications.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

namespace {

using quandor::QNDString;
using zephrin::ZPBasicVO;

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

std::string quotedUserId() {
  return Json::valueToQuotedString(zephrin::ZPUserDataManager::GetInstance()->GetUserIdWithPrefix().c_str());
}

// A whole number written in decimal digits (an optional minus first).
bool wholeNumber(const engine::Object* value, long long* out) {
  // A missing key arrives here as a null value; the cast then gives null and the answer counts as
  // having no number.
  auto* s = dynamic_cast<const engine::String*>(value);
  if (!s || s->text().empty()) return false;
  const std::string& t = s->text();
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  // No digits were read, as with "abc". What follows the digits may be a single point directly
  // after them and zeros: "1200" and "1200.000000" both give 1200, while "1200.5" and "1200 coins"
  // are refused. The output is written only on success.
  if (end == t.c_str()) return false;
  // "1200.000000" (a real the parser wrote) is whole too.
  for (const char* p = end; *p; ++p)
    if (!(*p == '.' && p == end) && *p != '0') return false;
  *out = v;
  return true;
}

}  // namespace

GVBInGamePurchases* GVBInGamePurchases::GetInstance() {
  // Created on the first call and never deleted, so the object handed to the RPC client as the
  // handlers' target outlives any pending call.
  static GVBInGamePurchases* instance = new GVBInGamePurchases();
  return instance;
}

// Shared first half of the three purchases. A null item is refused silently; a busy slot is
// refused with the failure notification, and the item already in the slot stays there untouched.
bool GVBInGamePurchases::start(engine::Object*& slot, engine::Object* item, const char* method,
                               engine::ObjectHandler success, engine::ObjectHandler failure,
                               const std::string& itemId, bool withCount) {
  if (!item) return false;
  if (slot) {
    engine::log("GVBInGamePurchases: %s already under way; refused", method);
    centre()->postNotification(StoreNotifications::kInGamePurchaseFailed);
    return false;
  }
  // Filled and retained before the call goes out, so the answer's handler finds its item even if
  // the caller has let go of it.
  slot = item;
  slot->retain();
  const std::string id = Json::valueToQuotedString(itemId.c_str());
  // Daub and collectible calls carry an extra "1" between the item id and the closing "__null__";
  // power-up calls go without it.
  if (withCount)
    quandor::JSONRPCClient::CallServerMethodWithParams(this, success, this, failure, method, quotedUserId(),
                                                       id, "1", "__null__");
  else
    quandor::JSONRPCClient::CallServerMethodWithParams(this, success, this, failure, method, quotedUserId(),
                                                       id, "__null__");
  return true;
}

bool GVBInGamePurchases::PurchasePowerUp(PowerUpPackVO* pack) {
  // The id argument is worked out before start() can test the item for null, hence the null check
  // here as well.
  return start(
      powerPack_, pack, kPowerUpsMethod, ENGINE_OBJECT_HANDLER(GVBInGamePurchases::PurchasePowerUpSuccess),
      ENGINE_OBJECT_HANDLER(GVBInGamePurchases::PurchasePowerUpFailed), pack ? pack->getId() : "", false);
}

bool GVBInGamePurchases::PurchaseCustomDaub(CustomDaubVO* dauber) {
  return start(dauber_, dauber, kDaubMethod,
               ENGINE_OBJECT_HANDLER(GVBInGamePurchases::PurchaseCustomDaubSuccess),
               ENGINE_OBJECT_HANDLER(GVBInGamePurchases::PurchaseCustomDaubFailed),
               dauber ? dauber->getId() : "", true);
}

bool GVBInGamePurchases::PurchaseCollectible(CollectibleVO* collectible) {
  return start(collectible_, collectible, kCollectiblesMethod,
               ENGINE_OBJECT_HANDLER(GVBInGamePurchases::PurchaseCollectibleSuccess),
               ENGINE_OBJECT_HANDLER(GVBInGamePurchases::PurchaseCollectibleFailed),
               collectible ? collectible->getId() : "", true);
}

// Checks run from the outside in: a dictionary, then the status text compared exactly and
// case-sensitively, then the balance. A null return tells the handler to take the failure path,
// and nothing in the record has been touched by then.
engine::Dictionary* GVBInGamePurchases::accepted(engine::Object* reply, long long* coinBalance) {
  auto* result = dynamic_cast<engine::Dictionary*>(reply);
  if (!result) return nullptr;
  auto* status = dynamic_cast<engine::String*>(result->objectForKey("status"));
  if (!status || status->text() != "success") return nullptr;
  if (!wholeNumber(result->objectForKey("coinBalance"), coinBalance)) return nullptr;
  return result;
}

// Takes two different figures: the running coins drop by the price, while the stored coins are
// overwritten with the server's balance. With coins 1700, stored 1500, price 300 and balance 1200,
// the result is 1400 and 1200, so the difference of 200 survives. The caller must already have
// checked that the record exists.
void GVBInGamePurchases::confirmCoins(double price, long long coinBalance) {
  GVBUserData* record = GVBUserData::GetInstance();
  record->coins -= price;
  record->getParameters()->setObject(QNDString::createWithLongLong(coinBalance), "coins");
}

void GVBInGamePurchases::succeed(engine::Object*& slot) {
  engine::Object* item = slot;
  // Emptied before the posts, so an observer may start the next purchase of this kind at once. The
  // local pointer still carries the slot's reference, which keeps the item alive through both
  // posts and is given up last.
  slot = nullptr;
  centre()->postNotification(StoreNotifications::kInGamePurchaseSuccess, item);
  centre()->postNotification(RoundNotifications::kPlayerDataUpdate);
  engine::safeRelease(item);
}

void GVBInGamePurchases::fail(engine::Object*& slot) {
  engine::safeRelease(slot);
  // Emptied before the post, so a retry made from inside the notification is not refused as
  // already under way.
  slot = nullptr;
  centre()->postNotification(StoreNotifications::kInGamePurchaseFailed);
}

void GVBInGamePurchases::PurchasePowerUpSuccess(engine::Object* reply) {
  long long balance = 0;
  engine::Dictionary* result = accepted(reply, &balance);
  auto* pack = dynamic_cast<PowerUpPackVO*>(powerPack_);
  GVBUserData* record = GVBUserData::GetInstance();
  // Tested before anything is written, so a rejected answer leaves holdings and coins as they
  // were.
  if (!result || !pack || !record) return PurchasePowerUpFailed(reply);
  // Merges by key: counts named in the answer replace the record's, others stay. Values pass
  // through IntValue and are stored anew as whole numbers. An answer without this dictionary still
  // has its coins booked.
  if (auto* counts = dynamic_cast<engine::Dictionary*>(result->objectForKey("powerUps_"));
      counts && record->powerUps)
    for (const auto& entry : *counts)
      record->powerUps->setObject(QNDString::createWithInt(ZPBasicVO::IntValue(entry.second)), entry.first);
  confirmCoins(pack->getValue(), balance);
  if (pack->getType() == "coins") {
    AnalyticManager::LogCoinSink("powerup_pack_purchase", static_cast<int>(pack->getValue()),
                                 pack->getName());
    AnalyticManager::LogPowerupPurchaseWIthCoins(pack->getName(), static_cast<int>(pack->getValue()));
  }
  // Set before succeed(), so observers of the success notification can already read it.
  GameUtil::GetInstance()->setIsPowerupPurchaseWithCoins(true);
  succeed(powerPack_);
}

void GVBInGamePurchases::PurchasePowerUpFailed(engine::Object*) { fail(powerPack_); }

void GVBInGamePurchases::PurchaseCustomDaubSuccess(engine::Object* reply) {
  long long balance = 0;
  engine::Dictionary* result = accepted(reply, &balance);
  auto* dauber = dynamic_cast<CustomDaubVO*>(dauber_);
  GVBUserData* record = GVBUserData::GetInstance();
  if (!result || !dauber || !record) return PurchaseCustomDaubFailed(reply);
  if (auto* owned = dynamic_cast<engine::Array*>(result->objectForKey("daubSymbols_"));
      owned && record->daubSymbols) {
    // Unlike the other two kinds, the list is replaced and not merged, so the answer must hold the
    // full set: an empty list leaves the player with no daubers.
    record->daubSymbols->removeAllObjects();
    for (engine::Object* o : *owned) record->daubSymbols->addObject(o);
  }
  confirmCoins(dauber->getValue(), balance);
  AnalyticManager::LogCoinSink("custom_daub_purchase", dauber->getValue(), dauber->getId());
  succeed(dauber_);
}

void GVBInGamePurchases::PurchaseCustomDaubFailed(engine::Object*) { fail(dauber_); }

void GVBInGamePurchases::PurchaseCollectibleSuccess(engine::Object* reply) {
  long long balance = 0;
  engine::Dictionary* result = accepted(reply, &balance);
  auto* collectible = dynamic_cast<CollectibleVO*>(collectible_);
  GVBUserData* record = GVBUserData::GetInstance();
  if (!result || !collectible || !record) return PurchaseCollectibleFailed(reply);
  // Merged by key like the power-ups, but the values are stored as they came, without conversion.
  if (auto* held = dynamic_cast<engine::Dictionary*>(result->objectForKey("collectibles"));
      held && record->collectibles)
    for (const auto& entry : *held) record->collectibles->setObject(entry.second, entry.first);
  confirmCoins(static_cast<double>(collectible->getValue()), balance);
  // The sink name is built from the id, so an item with id "cat" is logged as "purchase_cat".
  AnalyticManager::LogCoinSink("purchase_" + collectible->getId(), static_cast<int>(collectible->getValue()),
                               collectible->getName());
  AnalyticManager::LogcollectiblePurchaseWIthCoins(collectible->getName(),
                                                   static_cast<int>(collectible->getValue()));
  succeed(collectible_);
}

void GVBInGamePurchases::PurchaseCollectibleFailed(engine::Object*) { fail(collectible_); }

}  // namespace gvb
