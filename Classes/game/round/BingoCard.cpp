/*
 * Keeps one card's numbers and marks and decides whether they form a bingo. The line tests all go
 * through checkCells(), which records the winning numbers and raises the bingo flag, so a test
 * that succeeds also changes the card. AutoDaub() joins the parts: it picks a free cell with the
 * help of the round's called numbers, marks it and runs the bingo test. Nothing here clears the
 * bingo flag once it is set.
 */
#include "game/round/BingoCard.h"

#include <cstdlib>

#include "engine/Log.h"
#include "game/round/BingoGameData.h"

namespace gvb {

BingoCard::BingoCard(int cardIndex, const BingoGameData* round) : cardIndex_(cardIndex), round_(round) {
  treasureCells_.fill(-1);
  daubed_[kCentre] = true;
}

int BingoCard::GetNumber(int cell) const { return validCell(cell) ? numbers_[cell] : 0; }

void BingoCard::SetNumber(int cell, int number) {
  if (validCell(cell)) numbers_[cell] = number;
}

void BingoCard::SetNumbers(const std::vector<int>& numbers) {
  // A list shorter than the card leaves the remaining cells as they were, and values past the 25th
  // are ignored.
  for (int cell = 0; cell < kCells && cell < static_cast<int>(numbers.size()); ++cell)
    numbers_[cell] = numbers[cell];
}

bool BingoCard::IsDaubed(int cell) const { return validCell(cell) && daubed_[cell]; }

void BingoCard::SetDaubed(int cell, bool daubed) {
  if (validCell(cell)) daubed_[cell] = daubed;
}

void BingoCard::SetBingoNumber(const std::array<int, kLineLength>& numbers) {
  bingoNumbers_ = numbers;
  hasBingo_ = true;
}

void BingoCard::SetGoldenDaub(int cell) {
  if (validCell(cell) && goldenCount_ < kGoldenCells) goldenCells_[goldenCount_++] = cell;
}

int BingoCard::GetGoldenCell(int i) const { return i >= 0 && i < goldenCount_ ? goldenCells_[i] : -1; }

// An index outside the card removes the instant-bingo cell instead of leaving the old one.
void BingoCard::SetInstantBingoIndex(int cell) { instantBingoCell_ = validCell(cell) ? cell : -1; }

void BingoCard::SetTreasureBingoIndex(int cell) {
  if (validCell(cell) && treasureCount_ < kCells) treasureCells_[treasureCount_++] = cell;
}

int BingoCard::GetTreasureCell(int i) const { return i >= 0 && i < treasureCount_ ? treasureCells_[i] : -1; }

bool BingoCard::IsSpecialCell(int cell) const {
  if (cell == instantBingoCell_) return true;
  // Only the filled entries may be compared: unused golden entries hold 0 and would make cell 0
  // look special.
  for (int i = 0; i < goldenCount_; ++i)
    if (goldenCells_[i] == cell) return true;
  for (int i = 0; i < treasureCount_; ++i)
    if (treasureCells_[i] == cell) return true;
  return false;
}

int BingoCard::GetIndexOfNumber(int number) const {
  for (int cell = 0; cell < kCells; ++cell)
    if (numbers_[cell] == number) return cell;
  return -1;
}

bool BingoCard::checkCells(const std::array<int, kLineLength>& cells) {
  // All five marks are tested before anything is written, so a failed line leaves the earlier
  // bingo numbers alone. IsDaubed() also rejects cells outside the card, which guards the direct
  // array reads below.
  for (int cell : cells)
    if (!IsDaubed(cell)) return false;
  std::array<int, kLineLength> numbers{};
  for (int k = 0; k < kLineLength; ++k) numbers[k] = numbers_[cells[k]];
  SetBingoNumber(numbers);
  return true;
}

bool BingoCard::CheckDiagonal(int start, int step) {
  std::array<int, kLineLength> cells{};
  // Start 0 with step 1 gives 0, 6, 12, 18, 24; start 4 with step -1 gives 4, 8, 12, 16, 20.
  for (int k = 0; k < kLineLength; ++k) cells[k] = start + k * (5 + step);
  return checkCells(cells);
}

bool BingoCard::CheckCorners() { return checkCells({0, 4, 12, 20, 24}); }

bool BingoCard::CheckRow(int firstCell) {
  // A start such as 3 would cover cells 3 to 7 and so span two rows.
  if (firstCell % 5 != 0) return false;
  return checkCells({firstCell, firstCell + 1, firstCell + 2, firstCell + 3, firstCell + 4});
}

bool BingoCard::CheckColumn(int column) {
  if (column < 0 || column > 4) return false;
  return checkCells({column, column + 5, column + 10, column + 15, column + 20});
}

bool BingoCard::CheckForBingo(int cell) {
  if (CheckDiagonal(0, 1) || CheckDiagonal(4, -1) || CheckCorners()) return true;
  if (instantBingoDaubed_) {
    // Sets only the flag: no line was completed, so the bingo numbers keep their former values.
    // Testing the diagonals and corners first lets those record their numbers.
    hasBingo_ = true;
    return true;
  }
  if (!validCell(cell)) return false;
  // For cell 13 the row starts at 5 * (13 / 5) = 10 and the column is 13 % 5 = 3.
  return CheckRow(5 * (cell / 5)) || CheckColumn(cell % 5);
}

int BingoCard::SelectRandomIndex() const {
  std::vector<int> candidates;
  for (int cell = 0; cell < kCells; ++cell) {
    if (cell == kCentre || daubed_[cell] || IsSpecialCell(cell)) continue;
    if (round_ && round_->IsNumberCalled(numbers_[cell])) continue;
    candidates.push_back(cell);
  }
  if (candidates.empty()) {
    engine::log("NO MORE BOX TO DAUB");
    return -1;
  }
  return candidates[static_cast<std::size_t>(lrand48()) % candidates.size()];
}

int BingoCard::AutoDaub() {
  const int cell = SelectRandomIndex();
  if (cell < 0) return -1;
  // The mark must be set before the test, which reads it. The caller learns of a bingo through
  // GetHasBingo(), as only the cell is returned.
  daubed_[cell] = true;
  CheckForBingo(cell);
  return cell;
}

}  // namespace gvb
