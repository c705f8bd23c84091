// The rewards club's side of the local world: its members by e-mail, their
// points, and the purchases reported to it.
//
// Writes are signed by the client: the MD5 digest, in 32 lower-case hex
// digits, of the write's fields joined by "|" and ended by the signing salt.
// The salt is a setting ("--zrc-salt" or the environment's QND_ZRC_SALT; none
// by default, and then every signed write is refused); it is never logged.
// Calls on the tables need the world's lock, writes a transaction.
#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "core/Database.h"

namespace localworld {

// MD5 of text as 32 lower-case hex digits.
std::string md5Hex(const std::string& text);
// True when signature is md5Hex(fields joined by "|" + "|" + salt), compared
// in constant time; always false for an empty salt.
bool rewardsSignatureValid(const std::vector<std::string>& fields, const std::string& salt,
                           const std::string& signature);

class RewardsClub {
 public:
  explicit RewardsClub(Database& db) : db_(db) {}

  struct Member {
    bool exists = false;
    std::string firstName, lastName, gender;
    double points = 0;
    int64_t joiningDate = 0;
  };
  Member find(const std::string& email);
  // Creates the member with these names and points, or for an existing one
  // replaces the names and adds the points.
  void enrol(const std::string& email, const std::string& firstName, const std::string& lastName,
             const std::string& gender, double points);
  // Adds points to an existing member; false when there is none.
  bool addPoints(const std::string& email, double points);
  void addPurchase(const std::string& email, const std::string& appId, const std::string& item,
                   const std::string& amount, const std::string& platform);
  // {"members": [{email, firstName, lastName, gender, points}], "purchases":
  // [{email, appid, item, amount, platform}]}, oldest first.
  Json::Value all();

 private:
  Database& db_;
};

}  // namespace localworld
