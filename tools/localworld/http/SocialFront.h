// The social network's side of the local world, behind the desktop host's
// social-network stand-in: a few sample players with pictures and friends,
// the desktop's login, and the invitations and feed posts made.
//
//   GET  /social/session                 {"loggedIn": bool, "id": player or ""}
//   POST /social/login {"id"?}           logs the desktop in (default the first
//                                        sample player); {"id"}
//   POST /social/logout                  {"loggedIn": false}
//   GET  /social/profile?id=ID           {"id","name","firstName","lastName","email","gender"}; 404 unknown
//   GET  /social/friends?id=ID           {"friends": [{"id","name"}]}
//   GET  /social/ID/picture              the player's picture (PNG); 404 unknown
//   POST /social/invite {"from","message","to":[ids]}   {"invited": [ids that are players]}
//   POST /social/feed {"from","keys":[...],"values":[...]}  {"ok": true}
//   GET  /control/social                 {"session", "invites": [...], "feeds": [...]}
// The session, invitations and posts are kept in the database (they survive a
// restart; reset empties them). Bodies that are not such objects get 400.
#pragma once

#include <httplib.h>

#include "core/World.h"

namespace localworld {

void installSocialRoutes(httplib::Server& server, World& world);

}  // namespace localworld
