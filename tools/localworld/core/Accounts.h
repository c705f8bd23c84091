// Who the players are: publisher ids issued per device and social account,
// push registrations, social-network links with their profiles, and the
// rewards-club point totals. Calls must be made with the world's lock held,
// inside a transaction for writes.
#pragma once

#include <json/value.h>

#include <string>

#include "core/Database.h"

namespace localworld {

struct DeviceIds {
  std::string deviceId;
  std::string socialId;  // "" for a guest
  std::string vendorId;
  std::string advertisingId;
};

// The account a player id names. The backend is called with the game's
// prefix and the social id for a social player ("gvb_100001"), the game
// server with the bare social id ("100001"), and both with the publisher id
// for a guest. A social id linked to a publisher id (by "User.getGameId" with
// that social id) names that publisher id's account, so one player has one
// record and one balance, and a guest who signs in on the device keeps the
// guest's. Any other id names an account of its own.
std::string accountOf(Database& db, const std::string& player);

// Moves records and balances kept under a social player's other ids (by a
// world from before accountOf) to the account, where it has none yet.
void mergeSocialAliases(Database& db);

class Accounts {
 public:
  explicit Accounts(Database& db) : db_(db) {}

  // The publisher id for these identifiers: the one already linked to the
  // social id, else the one of the device (its social id is filled in when it
  // had none), else a new one. Ids are "ZP_" followed by eight digits (a
  // guest's id as the game expects it), so they always travel as texts. Identifiers are updated.
  std::string publisherIdFor(const DeviceIds& ids);
  void savePushKey(const std::string& player, const std::string& platform, const std::string& registration);
  void linkSocial(const std::string& publisherId, const std::string& prefixedId, const Json::Value& profile);
  // Adds points and returns the new total.
  double addRewardPoints(const std::string& player, double points);

 private:
  std::string issue(const DeviceIds& ids);
  void touch(const std::string& publisherId, const DeviceIds& ids);
  Database& db_;
};

}  // namespace localworld
