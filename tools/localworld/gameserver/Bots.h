// The game server's bots: players with ids beginning "_bot" and an avatar of
// 1 to 8 that hold one or two cards, daub on the server and claim each card
// at the number after the one that completed a line of it, so a real player
// daubing the same number has the first chance.
#pragma once

#include <json/value.h>

#include <vector>

#include "gameserver/GameState.h"

namespace localworld::game {

// How many bots a room of this category gets: the timing's "bots" when it is
// 0 or more, else the category's "minBots"; at most 50.
int botsFor(const GameTiming& timing, const Json::Value& category);
// count new bots with their cards; ids and user ids come from the counters.
std::vector<Player> makeBots(int count, Dealer& dealer, int& nextBot, int& nextUserId);
// After a number is called: marks the bots' cards that the called numbers
// now complete.
void noteCompletedLines(Room& room);
// The bots' unclaimed cards completed before the latest number: they claim now.
std::vector<std::pair<Player*, int>> dueClaims(Room& room);
// True while a bot's card is complete and unclaimed.
bool claimsPending(const Room& room);

}  // namespace localworld::game
