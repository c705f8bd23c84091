// The platform store's side of the local world: it signs the payments of the
// desktop store stand-in and keeps the validated purchases.
//
// The signing key is a setting (ServerOptions::storeKey, "--store-key";
// kDefaultStoreKey when not given); it is never logged. A signature is the
// lower-case hex HMAC-SHA256 of the purchase data text under that key.
//
// Purchases: one row per transaction id with the player it was credited to
// and the answer given, so a repeated transaction is answered as the first
// time and credited once. Calls on the table need the world's lock, writes a
// transaction.
#pragma once

#include <json/value.h>

#include <string>

#include "core/Database.h"

namespace localworld {

inline constexpr const char* kDefaultStoreKey = "harlowtide-local-store-signing-key";

// HMAC-SHA256(key, data) as 64 lower-case hex digits.
std::string storeSignature(const std::string& key, const std::string& data);
// True when signature is the signature of data (compared in constant time).
bool storeSignatureValid(const std::string& key, const std::string& data, const std::string& signature);
// Standard base64 (with or without padding); false for other text.
bool decodeBase64(const std::string& text, std::string& out);

class Purchases {
 public:
  explicit Purchases(Database& db) : db_(db) {}

  struct Row {
    bool exists = false;
    std::string player;
    Json::Value answer;
  };
  Row find(const std::string& transactionId);
  void add(const std::string& transactionId, const std::string& player, const std::string& product,
           const Json::Value& answer);
  // [{transactionId, player, product}], oldest first.
  Json::Value all();

 private:
  Database& db_;
};

}  // namespace localworld
