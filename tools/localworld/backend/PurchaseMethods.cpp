// Store purchases and coin-priced purchases.
//
// "InappPurchase.validateGPInAppPurchase" (player, fields): the receipt
// ("responseData": base64 of the store's purchase data, "signature") must
// carry the store service's signature, its "orderId" must be the
// "transactionID" and its product the pack named by "itemId" in the fixture
// sheet "inAppPurchase". What is granted comes from that sheet alone (the
// client's "bundle" and "isLive" are not read): "coins" packs give "value"
// coins, "chips" packs "value" energy, "power" packs the power-ups of their
// record's "bundle"/"powerups". The grant goes into the ledger and the
// purchase row in one transaction; the answer states the new balances. A
// transaction id seen before is answered as the first time, with
// "repeated": true and the player's balances as they are now ("balancesNow")
// beside "data", and grants nothing; for another player it is refused. Refusals are final ("final": true):
// the receipt can never pass.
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

Json::Value balancesOf(World& world, const std::string& player) {
  Balance b = world.ledger().balance(player);
  Json::Value out;
  out["coins"] = static_cast<Json::Int64>(std::llround(b.coins));
  out["xp"] = static_cast<Json::Int64>(std::llround(b.xp));
  out["energy"] = static_cast<Json::Int64>(b.energy);
  return out;
}

Json::Value validateGooglePlay(World& world, const Json::Value& params) {
  const std::string player = textParam(params, 0, "player", false);
  const Json::Value& fields = objectParam(params, 1, "fields");
  const std::string transactionId = fieldText(fields, "transactionID");
  const std::string itemId = fieldText(fields, "itemId");
  std::string purchaseData;
  if (!decodeBase64(fieldText(fields, "responseData"), purchaseData)) return refusal("receipt is not base64");
  if (!storeSignatureValid(world.storeKey(), purchaseData, fieldText(fields, "signature")))
    return refusal("signature does not match");
  Json::Value purchase;
  if (!parseJson(purchaseData, purchase) || !purchase.isObject()) return refusal("receipt is not a purchase");
  const std::string orderId = purchase["orderId"].isString() ? purchase["orderId"].asString() : "";
  const std::string product = purchase["productId"].isString() ? purchase["productId"].asString() : "";
  if (orderId.empty() || orderId != transactionId)
    return refusal("transaction id does not match the receipt");
  const std::size_t dot = product.rfind('.');
  if (dot == std::string::npos || product.substr(dot + 1) != itemId)
    return refusal("item does not match the receipt");
  const Json::Value* pack = sheetRecord(world, "inAppPurchase", itemId);
  if (!pack) return refusal("unknown item");

  return world.transact([&](World& w) -> Json::Value {
    Purchases::Row seen = w.purchases().find(transactionId);
    if (seen.exists) {
      if (seen.player != player) return refusal("transaction belongs to another player");
      Json::Value again = seen.answer;
      again["repeated"] = true;
      again["balancesNow"] = balancesOf(w, player);
      return again;
    }
    const std::string category = (*pack)["category"].asString();
    const Json::Int64 value = (*pack)["value"].isNumeric() ? (*pack)["value"].asInt64() : 0;
    Json::Value bundle(Json::objectValue);
    Offsets grant;
    if (category == "coins") {
      grant.coins = static_cast<double>(value);
      bundle["coins"] = std::to_string(value);
    } else if (category == "chips") {
      grant.energy = value;
      bundle["energy"] = std::to_string(value);
    }
    Json::Value result;
    Json::Value& data = result["data"];
    if (grant.coins != 0 || grant.energy != 0)
      w.ledger().add(player, grant, "InappPurchase.validateGPInAppPurchase");
    data["balances"] = balancesOf(w, player);
    const Json::Value& powerups = (*pack)["bundle"]["powerups"];
    if (category == "power" && powerups.isObject()) {
      Json::Value counts = recordContainer(w, player, "powerUps", Json::Value(Json::objectValue));
      for (const std::string& key : powerups.getMemberNames())
        counts[key] = countOf(counts[key]) + countOf(powerups[key]);
      putContainer(w, player, "powerUps", counts);
      data["balances"]["powerUps"] = counts;
      bundle["powerup"] = std::to_string(value);
    }
    data["status"] = "success";
    data["amount"] = (*pack)["price"];
    data["analyticsValue"] = static_cast<Json::Int64>(value);
    data["bundle"] = bundle;
    w.purchases().add(transactionId, player, product, result);
    return result;
  });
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
  table["InGamePurchase.updatePowerUps"] = {
      0, [](World& world, const Json::Value& params) {
        return coinPriced(world, params, "InGamePurchase.updatePowerUps", "powerUpPacksCanvas",
                          [](World& w, const std::string& player, const std::string&, const Json::Value& item,
                             Json::Value& result) {
                            Json::Value counts =
                                recordContainer(w, player, "powerUps", Json::Value(Json::objectValue));
                            const Json::Value& add = item["powerups"];
                            if (add.isObject())
                              for (const std::string& key : add.getMemberNames())
                                counts[key] = countOf(counts[key]) + countOf(add[key]);
                            putContainer(w, player, "powerUps", counts);
                            result["powerUps_"] = counts;
                          });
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
