// One dealt bingo card: 25 numbers row by row (row r holds cells 5r to 5r+4,
// column k holds cells k, k+5, ..., k+20; cell 12 is the free centre), the
// daub marks, the special cells the round screen places on it and the bingo
// test.
//
// Every cell index and count is checked: a cell outside 0 to 24 is ignored
// by the setters and fails the tests, a third golden cell or a 26th treasure
// cell is dropped.
//
// The card reads the called numbers of the round it belongs to (given at
// construction, not owned; it must outlive the card or be null, which counts
// every number as not called). Main thread only.
#pragma once

#include <array>
#include <vector>

#include "engine/Object.h"

namespace gvb {

class BingoGameData;

class BingoCard : public engine::Object {
 public:
  static constexpr int kCells = 25;
  static constexpr int kCentre = 12;
  static constexpr int kGoldenCells = 2;
  static constexpr int kLineLength = 5;

  // A card with its index in the deal; all numbers 0, only the centre daubed.
  explicit BingoCard(int cardIndex, const BingoGameData* round = nullptr);

  int GetCardIndex() const { return cardIndex_; }
  // The number of a cell (0 for a cell outside the card).
  int GetNumber(int cell) const;
  void SetNumber(int cell, int number);
  // Fills the cells from the first 25 values (row by row); missing values stay 0.
  void SetNumbers(const std::vector<int>& numbers);
  bool IsDaubed(int cell) const;
  void SetDaubed(int cell, bool daubed = true);

  bool GetHasBingo() const { return hasBingo_; }
  const std::array<int, kLineLength>& GetBingoNumbers() const { return bingoNumbers_; }
  // Copies the five numbers into the bingo numbers and sets the bingo flag.
  void SetBingoNumber(const std::array<int, kLineLength>& numbers);

  // Special cells. A golden cell pays coins when daubed (room for two); the
  // instant-bingo cell gives a bingo once daubed (-1: none); treasure cells
  // hold chests (room for 25).
  void SetGoldenDaub(int cell);
  int GetGoldenCount() const { return goldenCount_; }
  int GetGoldenCell(int i) const;
  void SetInstantBingoIndex(int cell);
  int GetInstantBingoIndex() const { return instantBingoCell_; }
  void SetTreasureBingoIndex(int cell);
  int GetTreasureCount() const { return treasureCount_; }
  int GetTreasureCell(int i) const;
  bool GetInstantBingoDaubed() const { return instantBingoDaubed_; }
  void SetInstantBingoDaubed(bool daubed) { instantBingoDaubed_ = daubed; }
  // True when the cell is golden, a treasure or the instant-bingo cell.
  bool IsSpecialCell(int cell) const;

  // The first cell holding the number, -1 when none.
  int GetIndexOfNumber(int number) const;

  // Line tests: true when all five cells are daubed; then the five numbers,
  // in the order tested, become the bingo numbers.
  bool CheckDiagonal(int start, int step);  // cells start + k * (5 + step)
  bool CheckCorners();                      // 0, 4, 12, 20, 24
  bool CheckRow(int firstCell);             // firstCell .. firstCell + 4
  bool CheckColumn(int column);             // column, column + 5, ..., column + 20
  // The bingo test after a daub of cell: both diagonals, the corners, a
  // daubed instant-bingo cell, then the cell's row and column. First success wins.
  bool CheckForBingo(int cell);

  // A random cell for a power-up: not the centre, not daubed, number not
  // called, not special; -1 (and a log line) when there is none. Uses lrand48().
  int SelectRandomIndex() const;
  // Daubs such a cell and runs the bingo test on it; returns the cell or -1.
  int AutoDaub();

  // Set once a true bingo claim of this card went to the server.
  bool GetClaimSent() const { return claimSent_; }
  void SetClaimSent() { claimSent_ = true; }

 private:
  static bool validCell(int cell) { return cell >= 0 && cell < kCells; }
  bool checkCells(const std::array<int, kLineLength>& cells);

  int goldenCount_ = 0;
  int treasureCount_ = 0;
  int cardIndex_;
  std::array<int, kCells> numbers_{};
  std::array<bool, kCells> daubed_{};
  bool hasBingo_ = false;
  std::array<int, kLineLength> bingoNumbers_{};
  std::array<int, kGoldenCells> goldenCells_{};
  int instantBingoCell_ = -1;
  std::array<int, kCells> treasureCells_;
  bool instantBingoDaubed_ = false;
  bool claimSent_ = false;
  const BingoGameData* round_;
};

}  // namespace gvb
