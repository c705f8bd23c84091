// The card and cell views of the round screen and the daub flow.
//
// A Card shows one dealt BingoCard: a background, 25 cells (Box), a bingo
// button and two result images. A tapped cell asks the session about its
// number: not called toggles a reminder mark; called and unmarked daubs it
// (instant-bingo claim, treasure chest, XP, golden-cell coins, the rising
// reward texts unless silent, the daub notification); called with a reminder
// mark only hides the mark; already daubed does nothing.
//
// A card claims once: HitBingo returns at once when it already ran, so an
// instant-bingo daub and a BINGO tap delivered in the same frame send one
// "VERIFY_BINGO".
//
// Ownership: a card and its cells retain their model. Main thread only.
#pragma once

#include <array>
#include <string>

#include "engine/Array.h"
#include "engine/Primitives.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDBasicObject.h"

namespace gvb {

class BingoCard;
class Button;
class QNDGVBGameManager;

// A rising, fading reward image and text.
class GamePlayAnimations : public engine::Object {
 public:
  GamePlayAnimations();
  ~GamePlayAnimations() override;
  void InitAnimation(const std::string& frame, float x, float y);
  void InitTween(float y);
  void UpdateAnimPosition(engine::Object* value);
  void InitTextAnim(const std::string& text, float x, float y);
  void DrawAnimations();
  void ResetAnim();
  quandor::QNDBasicObject* GetImage() const { return image_; }
  bool IsImageShown() const { return imageShown_; }
  bool IsLabelShown() const { return labelShown_; }

 private:
  quandor::QNDBasicObject* image_;
  quandor::QNDBMFontLabel* label_;
  bool imageShown_ = false, labelShown_ = false;
};

class Box : public engine::Object {
 public:
  // The answers of the session's CheckDoubCardNumber.
  enum Answer { kNotCalled = 0, kCalled = 1, kDaubed = 2 };
  // What a tap does for an answer and the reminder mark (the daub table).
  enum class TapEffect { None, ToggleMark, HideMark, Daub };
  static TapEffect EffectOf(int answer, bool markShown);

  Box(BingoCard* model, int cell);  // model retained
  ~Box() override;

  // The cell button (running Daub) in the first layer, silent, no tint.
  void SetButton();
  void SetNumber(int n);
  void SetTreasureBingo();
  void SetInstantBingo();
  // The cell button's action.
  void Daub();
  void Draw();

  // The session the daubs go through (the process-wide one unless set).
  void SetSession(QNDGVBGameManager* s) { session_ = s; }
  int GetCell() const { return cell_; }
  int GetNumber() const { return number_; }
  Button* GetButton() const { return button_; }
  bool IsMarkShown() const;
  bool IsGolden() const;
  bool IsTreasure() const { return treasure_; }
  bool IsInstantBingo() const { return instantBingo_; }
  bool IsAutoDaubed() const { return autoDaubed_; }
  float GetChestFadeStep() const { return chestFadeStep_; }
  void SetSilent(bool s) { silent_ = s; }
  GamePlayAnimations* GetXpAnimation() const { return xpAnim_; }
  GamePlayAnimations* GetCoinAnimation() const { return coinAnim_; }

  // Parts laid out by the card (each retained; null: not in the layout).
  void SetGoldenMarker(quandor::QNDBasicObject* o);
  void SetCentreMarker(quandor::QNDBasicObject* o);
  void SetDaubIcon(quandor::QNDBasicObject* o);
  void SetNumberSprite(quandor::QNDBasicObject* o);
  void SetDaubMark(quandor::QNDBasicObject* o);
  quandor::QNDBasicObject* GetGoldenMarker() const { return golden_; }
  quandor::QNDBasicObject* GetDaubMark() const { return mark_; }
  quandor::QNDBasicObject* GetDaubIcon() const { return daubIcon_; }
  quandor::QNDBasicObject* GetNumberSprite() const { return numberSprite_; }
  // The power-up daub's look: mark and icon shown, number hidden, button off.
  void ShowAutoDaub();

 private:
  QNDGVBGameManager* session() const;

  int cell_;
  BingoCard* model_;
  Button* button_ = nullptr;
  quandor::QNDBasicObject* golden_ = nullptr;
  quandor::QNDBasicObject* centre_ = nullptr;
  quandor::QNDBasicObject* numberSprite_ = nullptr;
  quandor::QNDBasicObject* mark_ = nullptr;
  quandor::QNDBasicObject* daubIcon_ = nullptr;
  quandor::QNDBasicObject* instantAnim_;
  quandor::QNDBasicObject* chest_;
  int number_ = 0;
  float chestFadeStep_ = 0;
  bool autoDaubed_ = false, instantBingo_ = false, treasure_ = false, silent_ = false;
  engine::Color4F daubColour_;
  GamePlayAnimations* xpAnim_;
  GamePlayAnimations* coinAnim_;
  QNDGVBGameManager* session_ = nullptr;
};

class Card : public engine::Object {
 public:
  explicit Card(BingoCard* model);  // model retained
  ~Card() override;

  void SetObject(const std::string& type, const std::string& name, int x, int y);
  // Every cell button in cell order, then the bingo button (a new array; the
  // caller releases it).
  engine::Array* GetButtons() const;
  // The claim; runs once per card.
  void HitBingo();
  void OnInstantBingoDaubed(engine::Object* model);
  bool GetBingoHitStatus() const { return hit_; }
  void SetBingoButtonState(bool enabled);
  void SetAsGoldenBox(int cell);
  int ActivateTreasureBingo();
  int ActivateInstantBingo();
  int GenerateAutoDaub();
  // Silent daub of the cell holding number.
  void DaubNumber(int number);
  engine::Point GetCardPosition() const;
  void Draw();
  void Update() {}

  void SetSession(QNDGVBGameManager* s);
  BingoCard* GetModel() const { return model_; }
  Box* GetBox(int cell) const;
  Button* GetBingoButton() const { return bingoButton_; }
  quandor::QNDBasicObject* GetBingoResult() const { return bingoResult_; }
  quandor::QNDBasicObject* GetNoBingoResult() const { return noBingoResult_; }
  // The voice-over of a good claim by the count of good claims so far.
  static const char* ClaimVoiceFor(int bingosCalled);

 private:
  QNDGVBGameManager* session() const;

  BingoCard* model_;
  std::array<Box*, 25> boxes_{};
  quandor::QNDBasicObject* background_ = nullptr;
  quandor::QNDBasicObject* bingoResult_ = nullptr;
  quandor::QNDBasicObject* noBingoResult_ = nullptr;
  Button* bingoButton_ = nullptr;
  bool hit_ = false;
  std::string dauberName_;
  QNDGVBGameManager* session_ = nullptr;
};

}  // namespace gvb
