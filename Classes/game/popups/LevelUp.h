// The level-up popup: pays the coin and energy rewards of the levels just
// reached (the session's skipped level count of them, the oldest first, all
// in one popup), tells the game server and the backend, and congratulates
// the player, with a share switch for players logged in to the social
// network.
//
// Paying happens once, when loading: the record's coins and energy go up,
// the game server is told to add the same amounts, and the record is saved.
// With the game server connected, the amounts it adds are the credit that
// the shared balance gets; they count as confirmed in the record, so the
// record's later offsets do not carry them to the backend a second time.
// Without a connection nothing reaches the game server and the offsets carry
// them once. Only level records that exist are paid (the count is bounded
// by the level table). Main thread only.
#pragma once

#include <string>

#include "game/widgets/InteractiveScreen.h"

namespace quandor {
class QNDBMFontLabel;
}

namespace gvb {

class ProfilePicLoader;
class Switch;

class LevelUp : public InteractiveScreen {
 public:
  LevelUp();
  // Level-up popup no longer active.
  ~LevelUp() override;

  void LoadContent() override;
  void Draw() override;
  quandor::QNDBasicObject* CreateCustomObject(const std::string& frameName, const std::string& type, int x,
                                              int y, int width, int height) override;

  // With share on: logged in, the feed road; not logged in, the login. Exits.
  void OnCollectClick();
  void OnCloseClick() { ExitScreen(); }
  void OnShareClicked() { shareOn_ = !shareOn_; }

  int GetCoinsPaid() const { return coinsPaid_; }
  int GetEnergyPaid() const { return energyPaid_; }
  bool IsShareOn() const { return shareOn_; }
  Button* GetCollectButton() const { return collect_; }
  Button* GetCloseButton() const { return close_; }
  Switch* GetShareSwitch() const { return share_; }
  quandor::QNDBMFontLabel* GetCoinLabel() const { return coinLabel_; }
  quandor::QNDBMFontLabel* GetEnergyLabel() const { return energyLabel_; }
  quandor::QNDBMFontLabel* GetLevelNumberLabel() const { return levelNumberLabel_; }
  quandor::QNDBMFontLabel* GetLevelTextLabel() const { return levelTextLabel_; }

  // The voice-over chooser ("levelup_1.mp3" or "levelup_2.mp3"); tests fix it.
  static void SetVoiceChoiceForTesting(int choice);

 private:
  void pay();

  Button* collect_ = nullptr;
  Button* close_ = nullptr;
  Switch* share_ = nullptr;
  quandor::QNDBMFontLabel* energyLabel_ = nullptr;
  quandor::QNDBMFontLabel* coinLabel_ = nullptr;
  quandor::QNDBMFontLabel* levelTextLabel_ = nullptr;
  quandor::QNDBMFontLabel* levelNumberLabel_ = nullptr;
  quandor::QNDBasicObject* icons_ = nullptr;
  quandor::QNDBasicObject* round_ = nullptr;
  quandor::QNDBasicObject* fbIcon_ = nullptr;
  ProfilePicLoader* picture_ = nullptr;
  bool shareOn_;
  int coinsPaid_ = 0;
  int energyPaid_ = 0;
};

}  // namespace gvb
