/*
 * Loads one room category from its sheet record, pairing every member with a key string. A
 * misspelled key raises no error here: the member just reads as 0 or "".
 */
#include "game/session/TournamentVO.h"

namespace gvb {

void TournamentVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&buyIn_, "buyIn");
  SetVOVariable(&numberOfPlayers_, "numberOfPlayers");
  SetVOVariable(&name_, "name");
  SetVOVariable(&description_, "description");
  SetVOVariable(&roomCount_, "roomCount");
  SetVOVariable(&xpNeeded_, "xpNeeded");
  SetVOVariable(&rake_, "rake");
  SetVOVariable(&minWinRatio_, "minWinRatio");
  SetVOVariable(&biasPercentage_, "biasPercentage");
  SetVOVariable(&powerup_, "powerup");
  SetVOVariable(&linkage_, "linkage");
  SetVOVariable(&bg_, "bg");
  // Read as an int, so callers get the sheet's number rather than a bool.
  SetVOVariable(&locked_, "locked");
  SetVOVariable(&card1_, "card1");
  SetVOVariable(&card2_, "card2");
  SetVOVariable(&card3_, "card3");
  SetVOVariable(&card4_, "card4");
  SetVOVariable(&xpIncrement_, "xpIncrement");
  SetVOVariable(&coinIncrement_, "coinIncrement");
  // The four winner values are strings because they hold reward ids, to be looked up among the
  // RewardVO records, not amounts.
  SetVOVariable(&winner1_, "winner1");
  SetVOVariable(&winner2_, "winner2");
  SetVOVariable(&winner3_, "winner3");
  SetVOVariable(&winnerRest_, "winnerRest");
  SetVOVariable(&maxRealUsers_, "maxRealUsers");
  SetVOVariable(&minBots_, "minBots");
  SetVOVariable(&platform_, "platform");
  SetVOVariable(&bingoPatterns_, "bingoPatterns");
  SetVOVariable(&levelRequiredToUnlock_, "levelRequiredToUnlock");
  SetVOVariable(&type_, "type");
  SetVOVariable(&collectibleSet_, "collectibleSet");
}

}  // namespace gvb
