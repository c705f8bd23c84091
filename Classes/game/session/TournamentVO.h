// One room category: buy-in, card prices (card1..card4: the energy price of one to four cards), rewards by
// placement (winner1..winnerRest: reward ids) and unlock rules. One record of the game-data sheet
// "tournamentCategoriesMobile" (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class TournamentVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  int getId() const { return id_; }
  int getBuyIn() const { return buyIn_; }
  int getNumberOfPlayers() const { return numberOfPlayers_; }
  const std::string& getName() const { return name_; }
  const std::string& getDescription() const { return description_; }
  int getRoomCount() const { return roomCount_; }
  int getXpNeeded() const { return xpNeeded_; }
  int getRake() const { return rake_; }
  int getMinWinRatio() const { return minWinRatio_; }
  int getBiasPercentage() const { return biasPercentage_; }
  int getPowerup() const { return powerup_; }
  const std::string& getLinkage() const { return linkage_; }
  const std::string& getBg() const { return bg_; }
  int getLocked() const { return locked_; }
  int getCard1() const { return card1_; }
  int getCard2() const { return card2_; }
  int getCard3() const { return card3_; }
  int getCard4() const { return card4_; }
  int getXpIncrement() const { return xpIncrement_; }
  int getCoinIncrement() const { return coinIncrement_; }
  const std::string& getWinner1() const { return winner1_; }
  const std::string& getWinner2() const { return winner2_; }
  const std::string& getWinner3() const { return winner3_; }
  const std::string& getWinnerRest() const { return winnerRest_; }
  int getMaxRealUsers() const { return maxRealUsers_; }
  int getMinBots() const { return minBots_; }
  const std::string& getPlatform() const { return platform_; }
  int getBingoPatterns() const { return bingoPatterns_; }
  int getLevelRequiredToUnlock() const { return levelRequiredToUnlock_; }
  const std::string& getType() const { return type_; }
  const std::string& getCollectibleSet() const { return collectibleSet_; }

 private:
  int id_ = 0;
  int buyIn_ = 0;
  int numberOfPlayers_ = 0;
  std::string name_;
  std::string description_;
  int roomCount_ = 0;
  int xpNeeded_ = 0;
  int rake_ = 0;
  int minWinRatio_ = 0;
  int biasPercentage_ = 0;
  int powerup_ = 0;
  std::string linkage_;
  std::string bg_;
  int locked_ = 0;
  int card1_ = 0;
  int card2_ = 0;
  int card3_ = 0;
  int card4_ = 0;
  int xpIncrement_ = 0;
  int coinIncrement_ = 0;
  std::string winner1_;
  std::string winner2_;
  std::string winner3_;
  std::string winnerRest_;
  int maxRealUsers_ = 0;
  int minBots_ = 0;
  std::string platform_;
  int bingoPatterns_ = 0;
  int levelRequiredToUnlock_ = 0;
  std::string type_;
  std::string collectibleSet_;
};

}  // namespace gvb
