/*
 * Adds computer players to a game room and times their claims. After numbers are called,
 * noteCompletedLines() stamps each newly completed bot card with the count of numbers called so
 * far, and dueClaims() and claimsPending() read that stamp, where 0 means no line yet.
 */
#include "gameserver/Bots.h"

#include <algorithm>

namespace localworld::game {

int botsFor(const GameTiming& timing, const Json::Value& category) {
  // A negative timing.bots means not set, while 0 asks for none. With -1 and a minBots of 60 the
  // result is 50.
  int bots = timing.bots >= 0 ? timing.bots : category.get("minBots", 0).asInt();
  return std::clamp(bots, 0, 50);
}

// Both counters belong to the caller and move on: from nextBot 3, two bots become "_bot3" and
// "_bot4" and leave 5.
std::vector<Player> makeBots(int count, Dealer& dealer, int& nextBot, int& nextUserId) {
  std::vector<Player> bots;
  for (int i = 0; i < count; ++i) {
    Player bot;
    bot.id = "_bot" + std::to_string(nextBot++);
    bot.userId = nextUserId++;
    bot.bot = true;
    bot.avatar = 1 + dealer.below(8);
    bot.coins = 1000;
    bot.energy = 50;
    int cards = 1 + dealer.below(2);
    for (int c = 0; c < cards; ++c) bot.cards.push_back(Card{dealer.card()});
    bots.push_back(std::move(bot));
  }
  return bots;
}

void noteCompletedLines(Room& room) {
  std::set<int> called(room.called.begin(), room.called.end());
  for (auto& p : room.players)
    if (p.bot)
      for (auto& card : p.cards)
        if (!card.claimed && card.readyAt == 0 && lineComplete(card.cells, called))
          card.readyAt = room.called.size();
}

std::vector<std::pair<Player*, int>> dueClaims(Room& room) {
  std::vector<std::pair<Player*, int>> due;
  for (auto& p : room.players) {
    if (!p.bot) continue;
    for (std::size_t i = 0; i < p.cards.size(); ++i) {
      const Card& card = p.cards[i];
      // The strict < delays a claim by one call: a line stamped at 12 is due once 13 numbers are
      // called. The pointers refer into room.players, so use them before that list changes.
      if (!card.claimed && card.readyAt > 0 && card.readyAt < room.called.size())
        due.emplace_back(&p, static_cast<int>(i));
    }
  }
  return due;
}

bool claimsPending(const Room& room) {
  return std::any_of(room.players.begin(), room.players.end(), [](const Player& p) {
    return p.bot &&
           std::any_of(p.cards.begin(), p.cards.end(), [](auto& c) { return !c.claimed && c.readyAt; });
  });
}

}  // namespace localworld::game
