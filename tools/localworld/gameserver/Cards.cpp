/*
 * Deals bingo cards, number pools and other draws from one seeded generator, and tests cards
 * against a fixed table of lines. Each draw advances the same generator, so a seed repeats a game
 * only when the draws come in the same order.
 */
#include "gameserver/Cards.h"

#include <algorithm>

namespace localworld::game {

void Dealer::reseed(uint32_t seed) {
  seed_ = seed;
  random_.seed(seed);
}

std::vector<int32_t> Dealer::card() {
  std::vector<int32_t> cells(25, 0);
  for (int col = 0; col < 5; ++col) {
    std::vector<int32_t> column(15);
    for (int i = 0; i < 15; ++i) column[i] = col * 15 + i + 1;
    std::shuffle(column.begin(), column.end(), random_);
    // Taking the first five of a shuffled column keeps them distinct: column 2 shuffles 31 to 45,
    // and its row 3 lands in cell 17.
    for (int row = 0; row < 5; ++row) cells[row * 5 + col] = column[row];
  }
  cells[12] = 0;
  return cells;
}

std::vector<int> Dealer::pool() {
  std::vector<int> pool(75);
  for (int i = 0; i < 75; ++i) pool[i] = i + 1;
  std::shuffle(pool.begin(), pool.end(), random_);
  return pool;
}

int Dealer::below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

const std::vector<std::vector<int>>& bingoLines() {
  static const std::vector<std::vector<int>> lines = [] {
    std::vector<std::vector<int>> l;
    for (int r = 0; r < 5; ++r) l.push_back({r * 5, r * 5 + 1, r * 5 + 2, r * 5 + 3, r * 5 + 4});
    for (int c = 0; c < 5; ++c) l.push_back({c, c + 5, c + 10, c + 15, c + 20});
    l.push_back({0, 6, 12, 18, 24});
    l.push_back({4, 8, 12, 16, 20});
    l.push_back({0, 4, 12, 20, 24});
    return l;
  }();
  return lines;
}

// A 0 cell passes without being called, so the middle row, cells 10 to 14, needs only four called
// numbers.
bool lineComplete(const std::vector<int32_t>& cells, const std::set<int>& called) {
  for (const auto& line : bingoLines())
    if (std::all_of(line.begin(), line.end(),
                    [&](int cell) { return cells[cell] == 0 || called.count(cells[cell]); }))
      return true;
  return false;
}

}  // namespace localworld::game
