// The store service's routes.
//
// POST /store/sign with {"data": text}: {"signature": the store's signature
// of the text} (core/Store.h); 400 for another body. The desktop store
// stand-in signs each payment it makes here, as a real store signs its
// receipts. GET /control/purchases: {"purchases": [{transactionId, player,
// product}]}, the validated purchases, oldest first. Neither logs the data,
// the signature or the key.
#pragma once

#include <httplib.h>

#include "core/World.h"

namespace localworld {

void installStoreRoutes(httplib::Server& server, World& world);

}  // namespace localworld
