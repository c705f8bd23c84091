// Store purchases and coin-priced purchases.
//
// Receipt validation, one method per store platform, each with the player and
// the client's field dictionary. Every receipt must carry the store service's
// signature over the store's own purchase data, name the "transactionID" as
// its order and the pack "itemId" (of the fixture sheet "inAppPurchase") as
// its product:
//  - "InappPurchase.validateGPInAppPurchase": "responseData" is base64 of
//    the purchase data ({"orderId", "productId", ...}), "signature" its
//    signature;
//  - "InappPurchase.validateAmazonInAppPurchase": "purchaseToken" is the
//    receipt ({"receiptId", "productId", "userId"}), "responseData" base64 of
//    its signature; the receipt's "userId" must be the "amazonUserId";
//  - "InappPurchase.validateInAppPurchase": "receipt" is base64 of
//    {"purchase": purchase data ({"transactionId", "productId"}),
//    "signature": its signature}.
// What is granted comes from the sheets alone (the client's "bundle" and
// "isLive" are not read): "coins" packs give "value" coins, "chips" packs
// "value" energy, "power" packs the power-ups of the power pack sold for real
// money ("powerPackItem4" of "powerUpPacksCanvas") and no coins are taken for
// it, "limitted" packs (a limited-time offer's) what the pack's "offer" names
// ("coins", "energy", "powerups" counts by item). The grant goes into the ledger and the purchase row in one
// transaction; the answer states the new balances. A transaction id seen
// before is answered as the first time, with "repeated": true and the
// player's balances as they are now ("balancesNow") beside "data", and grants
// nothing; for another player it is refused. Refusals are final ("final":
// true): the receipt can never pass.
//
// "InGamePurchase.updatePowerUps" (player, pack id), "updateDaub" (player,
// dauber id, count), "updateCollectibles" (player, collectible id, count):
// the item's price ("value" in "powerUpPacksCanvas", "CustomDaub",
// "treasures") is taken from the ledger's coins and the holding is written
// into the player's record, in one transaction; too few coins or an unknown
// item is refused ("status": "failed").
#include <json/reader.h>
#include <json/writer.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "backend/Backend.h"
#include "core/Store.h"
#include "core/TypedForm.h"

namespace localworld {

namespace {

Json::Value refusal(const std::string& reason) {
  Json::Value result;
  result["data"]["status"] = "failed";
  result["data"]["final"] = true;
  result["data"]["reason"] = reason;
  return result;
}

const Json::Value* sheetRecord(World& world, const char* sheet, const std::string& id) {
  const Json::Value& records = world.fixtures().sheets()[sheet];
  if (!records.isArray()) return nullptr;
  for (const Json::Value& r : records)
    if (r.isObject() && r["id"].isString() && r["id"].asString() == id) return &r;
  return nullptr;
}

bool parseJson(const std::string& text, Json::Value& out) {
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(text.data(), text.data() + text.size(), &out, &errors);
}

std::string compact(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, value);
}

// A count held as a JSON number or a text of digits (the client writes texts).
Json::Int64 countOf(const Json::Value& v) {
  if (v.isIntegral()) return v.asInt64();
  if (v.isDouble()) return static_cast<Json::Int64>(v.asDouble());
  if (v.isString()) return std::strtoll(v.asCString(), nullptr, 10);
  return 0;
}

std::string fieldText(const Json::Value& fields, const char* key) {
  const Json::Value& v = fields[key];
  return v.isString() ? v.asString() : std::string();
}

// The record's container entry key + "_" ({"S": JSON text}), parsed; def when absent.
Json::Value recordContainer(World& world, const std::string& player, const std::string& key,
                            Json::Value def) {
  Json::Value record = world.records().read(player);
  const Json::Value& entry = record[key + "_"];
  Json::Value out;
  if (entry.isObject() && entry["S"].isString() && parseJson(entry["S"].asString(), out) &&
      out.type() == def.type())
    return out;
  return def;
}

void putContainer(World& world, const std::string& player, const std::string& key, const Json::Value& value) {
  world.records().put(player, key + "_", TypedEntry{"S", Json::Value(compact(value))});
}

// The power pack a real-money "power" pack grants.
const char* const kPaidPowerPack = "powerPackItem4";

Json::Value balancesOf(World& world, const std::string& player) {
  Balance b = world.ledger().balance(player);
  Json::Value out;
  out["coins"] = static_cast<Json::Int64>(std::llround(b.coins));
  out["xp"] = static_cast<Json::Int64>(std::llround(b.xp));
  out["energy"] = static_cast<Json::Int64>(b.energy);
  return out;
}

// What a receipt says once its form and signature are checked.
struct Receipt {
  std::string transactionId;  // the store's order id
  std::string product;        // the full store product id
};

// The pack of a receipt: the product must be the pack "itemId" of the sheet.
const Json::Value* packOf(World& world, const Receipt& r, const std::string& itemId, std::string& why) {
  const std::size_t dot = r.product.rfind('.');
  if (dot == std::string::npos || r.product.substr(dot + 1) != itemId) {
    why = "item does not match the receipt";
    return nullptr;
  }
  const Json::Value* pack = sheetRecord(world, "inAppPurchase", itemId);
  if (!pack) why = "unknown item";
  return pack;
}

// Adds the power-up counts by item (an object; anything else adds none) to
// the player's record; returns the record's counts, and how many were added
// into *added.
Json::Value addPowerUps(World& w, const std::string& player, const Json::Value& add,
                        Json::Int64* added = nullptr) {
  Json::Value counts = recordContainer(w, player, "powerUps", Json::Value(Json::objectValue));
  Json::Int64 total = 0;
  if (add.isObject())
    for (const std::string& key : add.getMemberNames()) {
      counts[key] = countOf(counts[key]) + countOf(add[key]);
      total += countOf(add[key]);
    }
  putContainer(w, player, "powerUps", counts);
  if (added) *added = total;
  return counts;
}

// Grants a checked receipt once per transaction id (see the top).
Json::Value grantOnce(World& world, const char* method, const std::string& player, const Receipt& receipt,
                      const Json::Value& pack) {
  return world.transact([&](World& w) -> Json::Value {
    Purchases::Row seen = w.purchases().find(receipt.transactionId);
    if (seen.exists) {
      if (seen.player != player) return refusal("transaction belongs to another player");
      Json::Value again = seen.answer;
      again["repeated"] = true;
      again["balancesNow"] = balancesOf(w, player);
      return again;
    }
    const std::string category = pack["category"].asString();
    const Json::Int64 value = pack["value"].isNumeric() ? pack["value"].asInt64() : 0;
    Json::Value bundle(Json::objectValue);
    Offsets grant;
    if (category == "coins") {
      grant.coins = static_cast<double>(value);
      bundle["coins"] = std::to_string(value);
    } else if (category == "chips") {
      grant.energy = value;
      bundle["energy"] = std::to_string(value);
    }
    // A limited-time offer's pack: what its sheet's "offer" names.
    const Json::Value& offer = pack["offer"];
    const bool isOffer = category == "limitted" && offer.isObject();
    if (isOffer) {
      grant.coins = static_cast<double>(countOf(offer["coins"]));
      grant.energy = countOf(offer["energy"]);
      if (grant.coins != 0) bundle["coins"] = std::to_string(countOf(offer["coins"]));
      if (grant.energy != 0) bundle["energy"] = std::to_string(grant.energy);
    }
    Json::Value result;
    Json::Value& data = result["data"];
    if (grant.coins != 0 || grant.energy != 0) w.ledger().add(player, grant, method);
    data["balances"] = balancesOf(w, player);
    const Json::Value* powerPack = sheetRecord(w, "powerUpPacksCanvas", kPaidPowerPack);
    if (category == "power" && powerPack && (*powerPack)["powerups"].isObject()) {
      data["balances"]["powerUps"] = addPowerUps(w, player, (*powerPack)["powerups"]);
      bundle["powerup"] = std::to_string(value);
    }
    if (isOffer && offer["powerups"].isObject() && !offer["powerups"].empty()) {
      Json::Int64 added = 0;
      data["balances"]["powerUps"] = addPowerUps(w, player, offer["powerups"], &added);
      bundle["powerup"] = std::to_string(added);
    }
    data["status"] = "success";
    data["amount"] = pack["price"];
    data["analyticsValue"] = static_cast<Json::Int64>(value);
    data["bundle"] = bundle;
    w.purchases().add(receipt.transactionId, player, receipt.product, result);
    return result;
  });
}

// The signed purchase data's order (under orderKey, which must be the
// client's "transactionID") and product; the refusal's reason, or empty.
std::string readPurchase(const std::string& data, const char* orderKey, const Json::Value& fields,
                         Receipt& out, Json::Value* whole = nullptr) {
  Json::Value purchase;
  if (!parseJson(data, purchase) || !purchase.isObject()) return "receipt is not a purchase";
  out.transactionId = purchase[orderKey].isString() ? purchase[orderKey].asString() : "";
  out.product = purchase["productId"].isString() ? purchase["productId"].asString() : "";
  if (whole) *whole = purchase;
  if (out.transactionId.empty() || out.transactionId != fieldText(fields, "transactionID"))
    return "transaction id does not match the receipt";
  return "";
}

// The checked receipt's pack (the client's "itemId"), then its grant.
Json::Value grantPack(World& world, const char* method, const std::string& player, const Json::Value& fields,
                      const Receipt& receipt) {
  std::string why;
  const Json::Value* pack = packOf(world, receipt, fieldText(fields, "itemId"), why);
  if (!pack) return refusal(why);
  return grantOnce(world, method, player, receipt, *pack);
}

Json::Value validateGooglePlay(World& world, const Json::Value& params) {
  static constexpr const char* kMethod = "InappPurchase.validateGPInAppPurchase";
  const std::string player = textParam(params, 0, "player", false);
  const Json::Value& fields = objectParam(params, 1, "fields");
  std::string purchaseData;
  if (!decodeBase64(fieldText(fields, "responseData"), purchaseData)) return refusal("receipt is not base64");
  if (!storeSignatureValid(world.storeKey(), purchaseData, fieldText(fields, "signature")))
    return refusal("signature does not match");
  Receipt receipt;
  if (const std::string why = readPurchase(purchaseData, "orderId", fields, receipt); !why.empty())
    return refusal(why);
  return grantPack(world, kMethod, player, fields, receipt);
}

Json::Value validateAmazon(World& world, const Json::Value& params) {
  static constexpr const char* kMethod = "InappPurchase.validateAmazonInAppPurchase";
  const std::string player = textParam(params, 0, "player", false);
  const Json::Value& fields = objectParam(params, 1, "fields");
  const std::string token = fieldText(fields, "purchaseToken");
  std::string signature;
  if (!decodeBase64(fieldText(fields, "responseData"), signature)) return refusal("signature is not base64");
  if (!storeSignatureValid(world.storeKey(), token, signature)) return refusal("signature does not match");
  Receipt receipt;
  Json::Value whole;
  if (const std::string why = readPurchase(token, "receiptId", fields, receipt, &whole); !why.empty())
    return refusal(why);
  const std::string user = whole["userId"].isString() ? whole["userId"].asString() : "";
  if (user.empty() || user != fieldText(fields, "amazonUserId"))
    return refusal("store user does not match the receipt");
  return grantPack(world, kMethod, player, fields, receipt);
}

Json::Value validateIOS(World& world, const Json::Value& params) {
  static constexpr const char* kMethod = "InappPurchase.validateInAppPurchase";
  const std::string player = textParam(params, 0, "player", false);
  const Json::Value& fields = objectParam(params, 1, "fields");
  std::string text;
  Json::Value wrapped;
  if (!decodeBase64(fieldText(fields, "receipt"), text) || !parseJson(text, wrapped) || !wrapped.isObject() ||
      !wrapped["purchase"].isString() || !wrapped["signature"].isString())
    return refusal("receipt is not a signed purchase");
  const std::string data = wrapped["purchase"].asString();
  if (!storeSignatureValid(world.storeKey(), data, wrapped["signature"].asString()))
    return refusal("signature does not match");
  Receipt receipt;
  if (const std::string why = readPurchase(data, "transactionId", fields, receipt); !why.empty())
    return refusal(why);
  return grantPack(world, kMethod, player, fields, receipt);
}

// Coin-priced purchases: price from the sheet, coins from the ledger.
Json::Value coinPriced(World& world, const Json::Value& params, const char* method, const char* sheet,
                       const std::function<void(World&, const std::string& player, const std::string& id,
                                                const Json::Value& item, Json::Value& result)>& hold) {
  const std::string player = textParam(params, 0, "player", false);
  const std::string id = textParam(params, 1, "item", false);
  Json::Value failed;
  failed["status"] = "failed";
  const Json::Value* item = sheetRecord(world, sheet, id);
  if (!item) return failed;
  const double price = (*item)["value"].isNumeric() ? (*item)["value"].asDouble() : 0;
  return world.transact([&](World& w) -> Json::Value {
    Balance b = w.ledger().balance(player);
    if (!b.exists || b.coins < price) return failed;
    Offsets spend;
    spend.coins = -price;
    w.ledger().add(player, spend, method);
    Json::Value result;
    result["status"] = "success";
    hold(w, player, id, *item, result);
    result["coinBalance"] = std::to_string(std::llround(w.ledger().balance(player).coins));
    return result;
  });
}

}  // namespace

void addPurchaseMethods(MethodTable& table) {
  table["InappPurchase.validateGPInAppPurchase"] = {0, validateGooglePlay};
  table["InappPurchase.validateAmazonInAppPurchase"] = {0, validateAmazon};
  table["InappPurchase.validateInAppPurchase"] = {0, validateIOS};
  table["InGamePurchase.updatePowerUps"] = {
      0, [](World& world, const Json::Value& params) {
        return coinPriced(
            world, params, "InGamePurchase.updatePowerUps", "powerUpPacksCanvas",
            [](World& w, const std::string& player, const std::string&, const Json::Value& item,
               Json::Value& result) { result["powerUps_"] = addPowerUps(w, player, item["powerups"]); });
      }};
  table["InGamePurchase.updateDaub"] = {
      0, [](World& world, const Json::Value& params) {
        return coinPriced(world, params, "InGamePurchase.updateDaub", "CustomDaub",
                          [](World& w, const std::string& player, const std::string& id, const Json::Value&,
                             Json::Value& result) {
                            Json::Value owned =
                                recordContainer(w, player, "daubSymbols", Json::Value(Json::arrayValue));
                            bool has = false;
                            for (const Json::Value& o : owned)
                              has = has || (o.isString() && o.asString() == id);
                            if (!has) owned.append(id);
                            putContainer(w, player, "daubSymbols", owned);
                            result["daubSymbols_"] = owned;
                          });
      }};
  table["InGamePurchase.updateCollectibles"] = {
      0, [](World& world, const Json::Value& params) {
        return coinPriced(world, params, "InGamePurchase.updateCollectibles", "treasures",
                          [](World& w, const std::string& player, const std::string& id, const Json::Value&,
                             Json::Value& result) {
                            Json::Value held =
                                recordContainer(w, player, "collectibles", Json::Value(Json::objectValue));
                            held[id] = countOf(held[id]) + 1;
                            putContainer(w, player, "collectibles", held);
                            result["collectibles"] = held;
                          });
      }};
}

}  // namespace localworld
