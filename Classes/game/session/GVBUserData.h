// The game's player record: about fifty typed members under the keys of the
// player's blob on the backend, the blob-version migration, the save rules
// and the player's level manager. Owned by the user-data manager; screens read
// and change its members directly and then ask it to save.
//
// Loading (SetDefaultVariables, from ZPUserData::InitWithDictionary): blobs of
// version 0..23 get the defaults of each later version written into the
// stored values, from the first "userDefaults" game-data record; then every
// member is read and the version becomes 24 and is saved at once. A new
// player's whole blob is sent; for an existing player the changed fields go
// together with every key the migration wrote, so the defaults reach the
// backend too. Changes kept in the local copy that the backend never
// confirmed (see ZPUserDataManager::SaveUserDataToLocal) are put back into
// the members of the same player after loading, so the next save sends them;
// so are the unsent changes and counter offsets of a record that is loaded
// again in the same run (a reload) for the same player.
//
// Saves (SaveUserDataToServer): at most one "User.setData" per 8 seconds of
// the whole-second clock. A save asked for sooner sends nothing but is
// scheduled: when the 8 seconds are over a timer makes the save, unless a
// later save made it first. Coins, experience and energy never travel as
// changed fields, only as offsets from the stored values.
//
// Settings keys: "isFreshUser", "LEVELUP_CORRECTION", "USER_LOCAL_DATA_KEY"
// (the local copy, read at construction).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "framework/QNDTimer.h"
#include "game/round/RoundNotifications.h"
#include "game/session/LevelManager.h"
#include "publisher/userdata/ZPUserData.h"

namespace gvb {

class DefaultUserVO;

class GVBUserData : public zephrin::ZPUserData {
 public:
  static constexpr int kCurrentBlobVersion = 24;
  static constexpr int kSaveIntervalSeconds = 8;
  static constexpr const char* kPlayerDataUpdate = RoundNotifications::kPlayerDataUpdate;

  // Reads the local copy when the settings hold one.
  GVBUserData();
  ~GVBUserData() override;

  // The user-data manager's record, or null.
  static GVBUserData* GetInstance();

  void SetDefaultVariables(engine::Dictionary* dictionary) override;
  void SetUserDataVariables(engine::Dictionary* dictionary) override;
  void SetUserDataDictionary(engine::Dictionary* dictionary) override;
  void UpdateOffsetUserDataDictionary(engine::Dictionary* dictionary) override;
  engine::Dictionary* GetModifiedUserDataDictionary() override;
  engine::Dictionary* GetOffsetUserDataDictionary() override;
  // Coins, energy and experience, truncated toward zero.
  int64_t GetPrimaryCurrency() override;
  int64_t GetSecondaryCurrency() override;
  int64_t GetXp() override;

  // experience = xp, then the level manager's update with its integer part.
  void SetXp(double xp);
  LevelManager* GetLevelmanager() const { return levelManager_; }
  // Replaces the level manager by a new, empty one.
  void ResetLevelManager();

  // The sum of "powerItem1".."powerItem8" in "powerUps" (absent counts 0);
  // one count by number.
  int GetPowerUps() const;
  int GetPowerUpCount(int n) const;
  int GetPowerUp1Count() const { return GetPowerUpCount(1); }
  int GetPowerUp2Count() const { return GetPowerUpCount(2); }
  int GetPowerUp3Count() const { return GetPowerUpCount(3); }
  int GetPowerUp4Count() const { return GetPowerUpCount(4); }
  int GetPowerUp5Count() const { return GetPowerUpCount(5); }
  int GetPowerUp6Count() const { return GetPowerUpCount(6); }
  int GetPowerUp7Count() const { return GetPowerUpCount(7); }
  int GetPowerUp8Count() const { return GetPowerUpCount(8); }

  // The throttled save of the changed fields (see the class note); nothing
  // until the record was loaded.
  void SaveUserDataToServer();
  // "User.updateOffSetData" with the changed fields and the offsets, outside
  // the 8-second rule; the accepted offsets are added to the stored values.
  void UpdateOffsetData();
  // A new player's starting balance, once ("isFreshUser"): coins, highest
  // coins and energy from the default record, the session state's new-player
  // flag set, and "QNDGVBGamePlayEventsOnPlayerDataUpdate" posted. Otherwise
  // posts "ZPLoadingEvents::SaveOffsetDataCallCompleted" with true.
  void AddDefaultCoinsAndEnergy();
  // The one-time level correction, once the quests hold "o_9" (after the
  // quest manager was initialised): "LEVELUP_CORRECTION" is written true, and
  // when the count under "o_9" differs from the current level and no level-up
  // popup is queued, "o_9" is broadcast with the level minus the count.
  // Nothing while the settings hold the flag true or "o_9" has no entry.
  void LevelUPCorrection();
  // Every member to the local copy, and the settings file written.
  void SaveUserDataToLocal();
  // The scheduled save, when one is due.
  void TriggerSetDataCall();
  // Clears the new-player flag and "isFreshUser".
  void ResetUserForSync();
  // Fills each null container member from the default record.
  void SetDefaults();

  // The throttle state, held by the session state for the whole process: the
  // whole-second time of the last "User.setData" and whether a save waits for
  // the end of the window.
  double getLastSetDataTime() const;
  void setLastSetDataTime(double t);
  bool getScheduleSetData() const;

  bool getNewPlayer() const { return newPlayer_; }
  bool getDefaultsApplied() const { return defaultsApplied_; }

  // The members, under their blob keys.
  int blobVersion = 0;                                   // "blobVersion"
  std::string firstName;                                 // "firstName"
  std::string lastName;                                  // "lastName"
  engine::Array* machinePreferences = nullptr;           // "machinePreferences"
  engine::Dictionary* installStatus = nullptr;           // "installStatus"
  engine::Dictionary* quests = nullptr;                  // "quests"
  engine::Dictionary* achievements = nullptr;            // "achievements"
  float monetizationFactor = 0;                          // "monetization_factor"
  float viralityFactor = 0;                              // "virality_factor"
  float activityFactor = 0;                              // "activity_factor"
  int monetizationCount = 0;                             // "monetization_count"
  int viralityCount = 0;                                 // "virality_count"
  int activityCount = 0;                                 // "activity_count"
  int avatar = 0;                                        // "avatar"
  double joiningDate = 0;                                // "joiningDate", ms
  double xp = 0;                                         // "xp" (change through SetXp)
  engine::Array* giftReceivers = nullptr;                // "giftReceivers"
  double lastLogin = 0;                                  // "lastLogin", ms
  int sessionsToday = 0;                                 // "sessionsToday"
  double lastEnergyBonusTime = 0;                        // "lastEnergyBonusTime"
  double lastCoinBonusTime = 0;                          // "lastCoinBonusTime"
  bool requestedFriendsForEnergy = false;                // "requestedFriendsForEnergy"
  int energy = 0;                                        // "energy"
  int bingosWon = 0;                                     // "bingosWon"
  bool givenOutCoinsWhenNotPurchasing = false;           // "givenOutCoinsWhenNotPurchasing"
  double coins = 0;                                      // "coins"
  double gamesStarted = 0;                               // "gamesStarted"
  double gamesFinished = 0;                              // "gamesFinished"
  double dailyBonusTime = 0;                             // "dailyBonusTime", ms
  engine::Dictionary* powerUps = nullptr;                // "powerUps"
  bool requestedCoinsFromFriends = false;                // "requestedCoinsFromFriends"
  double highestCoins = 0;                               // "highestCoins"
  bool pageLike = false;                                 // "pageLike"
  engine::Dictionary* collectibles = nullptr;            // "collectibles"
  bool collectiblesRewardsEarned = false;                // "collectiblesRewardsEarned"
  bool firstCollectibleGained = false;                   // "firstCollectibleGained"
  engine::Array* giftCollectiblePool = nullptr;          // "giftCollectiblePool"
  std::string todaysGiftCollectible;                     // "todaysGiftCollectible"
  int currentRank = 0;                                   // "currentRank"
  int loginStreak = 0;                                   // "loginStreak"
  int dailyBonusStreak = 0;                              // "dailyBonusStreak"
  engine::Array* daubSymbols = nullptr;                  // "daubSymbols"
  engine::Dictionary* currentDaubSymbol = nullptr;       // "currentDaubSymbol"
  engine::Array* eventId = nullptr;                      // "eventId"
  bool tutorialStarted = false;                          // "tutorialStarted"
  bool tutorial1Completed = false;                       // "tutorial1Completed"
  bool tutorial2Completed = false;                       // "tutorial2Completed"
  std::string queryParams;                               // "queryParams"
  std::string ktObj;                                     // "ktObj"
  bool tutorialSkipped = false;                          // "tutorialSkipped"
  engine::Dictionary* collectibleSetComplete = nullptr;  // "collectibleSetComplete"

 protected:
  void DefaultWritten(const std::string& key) override;
  void WillReload() override;

 private:
  void setDefaultObject(const std::string& key, engine::Object* value);
  void applyMigrationStep(int step, DefaultUserVO* defaults, double serverMs);
  void applyPendingLocalChanges();
  void applyUnsentChanges();
  // Overlays fields (not the version or the counters) on the members.
  void applyChanges(engine::Dictionary* fields);
  void scheduleTimer(double seconds);
  void cancelTimer();

  bool newPlayer_ = false;
  bool defaultsApplied_ = false;
  LevelManager* levelManager_ = nullptr;    // owned
  quandor::QNDTimer* saveTimer_ = nullptr;  // retained
  bool migrating_ = false;
  std::vector<std::string> migratedKeys_;
  std::string loadedFor_;                        // the player id of the last load
  engine::Dictionary* unsentFields_ = nullptr;   // retained during a reload
  engine::Dictionary* unsentOffsets_ = nullptr;  // retained during a reload
};

}  // namespace gvb
