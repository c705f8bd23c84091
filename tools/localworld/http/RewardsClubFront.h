// The rewards club's control route: GET /control/rewards gives
// {"members": [...], "purchases": [...]} (core/RewardsClub.h), for tests.
// Nothing here logs a member's data.
#pragma once

#include <httplib.h>

#include "core/World.h"

namespace localworld {

void installRewardsClubRoutes(httplib::Server& server, World& world);

}  // namespace localworld
