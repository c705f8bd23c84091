/*
 * Serves the rewards club's data as compact JSON; the value is taken under the world's lock and
 * turned into text after the lock is released.
 */
#include "http/RewardsClubFront.h"

#include <json/writer.h>

namespace localworld {

void installRewardsClubRoutes(httplib::Server& server, World& world) {
  server.Get("/control/rewards", [&world](const httplib::Request&, httplib::Response& res) {
    const Json::Value out = world.withLock([](World& w) { return w.rewardsClub().all(); });
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    res.status = 200;
    res.set_content(Json::writeString(writer, out), "application/json");
  });
}

}  // namespace localworld
