// The offer wall's side of the local world: one balance of offer-wall points
// (the desktop's single device), kept in the database, which the desktop
// offer-wall stand-in reads and spends.
//
//   GET  /offerwall/balance          {"points": n}
//   POST /offerwall/spend {"points"} {"spent": s, "points": left}: spends what
//                                    the balance holds, up to the points asked,
//                                    in one transaction, so points are spent once
//   POST /control/offerwall {"points"}  adds points (negative takes them away,
//                                    never below 0); {"points": the balance}
// A body that is not such an object gets 400.
#pragma once

#include <httplib.h>

#include "core/World.h"

namespace localworld {

void installOfferWallRoutes(httplib::Server& server, World& world);

}  // namespace localworld
