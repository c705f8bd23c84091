// Bingo cards and numbers for the game server: the dealer (cards by the
// column rule, shuffled number pools, other draws, all from one seeded
// generator) and the twelve lines a card wins with.
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace localworld::game {

class Dealer {
 public:
  explicit Dealer(uint32_t seed) { reseed(seed); }
  // From now on draws as a fresh dealer of that seed would.
  void reseed(uint32_t seed);
  uint32_t seed() const { return seed_; }
  // 25 numbers row by row: column k holds five distinct numbers of
  // 15k+1..15k+15; cell 12 (the free centre) is 0.
  std::vector<int32_t> card();
  // 1..75 in a random order.
  std::vector<int> pool();
  // A number of 0..n-1 (n > 0).
  int below(int n);

 private:
  std::mt19937 random_;
  uint32_t seed_ = 0;
};

// The rows, columns, diagonals, and four corners with the centre, as cell indexes.
const std::vector<std::vector<int>>& bingoLines();
// True when the called numbers complete a line of cells (the centre's 0 counts).
bool lineComplete(const std::vector<int32_t>& cells, const std::set<int>& called);

}  // namespace localworld::game
