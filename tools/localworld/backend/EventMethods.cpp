// The limited-time events: "TimeEventData.getEvents" answers the sample
// events, whose resource zips the asset server serves under "/assets/offers/"
// with the MD5s the build wrote into DIR/offers.json ({zip name: md5}).
//   weekend_1  a fixed window (availabilityType 2) from two days before the
//              answer to three days after it, so it is open in every zone;
//              popup type 6, "chippack01".
//   spring_1   per player (availabilityType 1) for a day; popup type 2,
//              "coinpack1", with a thank-you popup.
// Version and id texts go out as JSON strings, times as 64-bit numbers.
// Whether the samples are served is a switch (program flag and control
// interface); off, the answer holds no events.
#include <json/reader.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "backend/Backend.h"
#include "core/Time.h"

namespace localworld {

namespace {

std::atomic<bool>& served() {
  static std::atomic<bool> on{true};
  return on;
}

Json::Value checksums(const World& world) {
  Json::Value sums(Json::objectValue);
  if (world.assets().dir().empty()) return sums;
  std::ifstream in(world.assets().dir() + "/offers.json");
  if (!in) return sums;
  Json::CharReaderBuilder builder;
  std::string errors;
  Json::Value parsed;
  if (Json::parseFromStream(builder, in, &parsed, &errors) && parsed.isObject()) sums = parsed;
  return sums;
}

Json::Value event(const std::string& id, const std::string& zip, const Json::Value& sums,
                  const Json::Value& data) {
  Json::Value e(Json::objectValue);
  e["eventId"] = id;
  e["type"] = "popup";
  e["userType"] = "all";
  e["tags"] = "";
  e["assetUrl"] = "/offers/" + zip;
  e["checksum"] = sums.get(zip, "").asString();
  e["remainingTime"] = Json::Int64(0);
  e["data"] = data;
  e["data"]["eventID"] = id;
  return e;
}

// [type, player, platform, version] -> {"events": [event records]}
Json::Value getEvents(World& world, const Json::Value& params) {
  const std::string type = textParam(params, 0, "event type", true);
  textParam(params, 1, "player id", true);
  textParam(params, 2, "platform", true);
  textParam(params, 3, "version", true);
  Json::Value result(Json::objectValue);
  result["events"] = Json::Value(Json::arrayValue);
  if (!served() || type != "popup") return result;
  const Json::Value sums = checksums(world);
  const Json::Int64 now = unixWholeSecondsNow();

  Json::Value weekend(Json::objectValue);
  weekend["packName"] = "chippack01";
  weekend["energy"] = 20;
  weekend["price"] = 1.99;
  weekend["oldPrice"] = 2.99;
  weekend["resourceName"] = "WeekendOfferPopup";
  weekend["successPopup"] = "";
  weekend["offerType"] = 2;
  weekend["offerIcon"] = "WeekendOfferIcon";
  weekend["popupType"] = 6;
  weekend["strikeSaleType"] = 1;
  weekend["showSpecialOfferIcon"] = 1;
  weekend["availabilityType"] = 2;
  weekend["startTime"] = now - 2 * 86400;
  weekend["endTime"] = now + 3 * 86400;
  result["events"].append(event("weekend_1", "weekend_offer.zip", sums, weekend));

  Json::Value spring(Json::objectValue);
  spring["packName"] = "coinpack1";
  spring["coins"] = 2000;
  spring["price"] = 1.99;
  spring["oldPrice"] = 3.99;
  spring["resourceName"] = "SpringOfferPopup";
  spring["successPopup"] = "SpringOfferThanks";
  spring["isOneTime"] = true;
  spring["offerType"] = 1;
  spring["offerIcon"] = "SpringOfferIcon";
  spring["popupType"] = 2;
  spring["strikeSaleType"] = 2;
  spring["showSpecialOfferIcon"] = 1;
  spring["offerDuration"] = Json::Int64(86400);
  spring["availabilityType"] = 1;
  result["events"].append(event("spring_1", "spring_offer.zip", sums, spring));
  return result;
}

}  // namespace

void setSampleEventsServed(bool on) { served() = on; }
bool sampleEventsServed() { return served(); }

void addEventMethods(MethodTable& table) { table["TimeEventData.getEvents"] = {1, getEvents}; }

}  // namespace localworld
