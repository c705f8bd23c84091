// The game server's control routes, under "/control/game/" on the local
// world's HTTP port: read its state, set its timing, and script the negative
// scenarios (refused purchases, maintenance, kicks, dropped sockets, missing
// PONGs, held-back logins, chat echoes, early starts, extra numbers and
// states, a second round in the same room, and raw bytes sent to a player).
// Replies are JSON; a malformed request gets 400 with {"error": reason}.
// See README.md for the routes.
#pragma once

#include <httplib.h>

#include "gameserver/GameServer.h"

namespace localworld {

// Adds the routes to the server; call before it serves. The game server must
// outlive the HTTP server's serving.
void installGameControl(httplib::Server& http, GameServer& game);

}  // namespace localworld
