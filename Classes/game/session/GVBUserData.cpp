/*
 * Holds the player's record as typed members and moves it between the stored values, the local
 * settings and the server. On a load, SetDefaultVariables migrates an older record, reads the
 * members, and lays unsent changes back on top; WillReload has to run before the stored values are
 * replaced, so that those changes are kept. Ordinary fields are sent when they differ from the
 * stored values, whereas coins, xp and energy travel as offsets. Saves are limited to one per time
 * window, whose state lives in GameUtil and so is shared by successive records.
 */
#include "game/session/GVBUserData.h"

#include <cmath>
#include <cstdlib>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/String.h"
#include "engine/ThreadCheck.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "game/quests/QuestManager.h"
#include "game/quests/QuestTags.h"
#include "game/session/DefaultUserVO.h"
#include "game/session/GameUtil.h"
#include "publisher/gamedata/ZPBasicVO.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/userdata/ZPDynamoDBParser.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

using quandor::QNDString;
using quandor::QNDUserDefaults;
using zephrin::ZPUserDataManager;

namespace {

// Measures the save window with the engine clock, not the server time; the last-save time is taken
// from here too, so the two can be subtracted.
double nowSeconds() { return static_cast<double>(engine::clock().wholeSeconds()); }

// The session state's default player record (the first record of
// "userDefaults", loaded on first use), or an empty one when the sheet has none.
DefaultUserVO* defaultRecord() {
  GameUtil* session = GameUtil::GetInstance();
  session->InitDefaultUser();
  if (DefaultUserVO* defaults = session->getDefaultUserData()) return defaults;
  auto* empty = new DefaultUserVO();  // autoreleased by its constructor
  // An empty dictionary leaves numbers at 0 and containers null, so a fresh player would then open
  // with no coins or energy.
  empty->InitWithDictionary(engine::Dictionary::create());
  return empty;
}

// A missing setting, or one that is not a string object, reads as false, because the cast then
// gives null.
bool settingsFlag(const std::string& key) {
  auto* s = dynamic_cast<engine::String*>(QNDUserDefaults::standardUserDefaults()->getObject(key));
  return s && s->boolValue();
}

}  // namespace

// Starts from the copy that SaveUserDataToLocal wrote, when there is one, so the members have
// values before the server record is applied. The level manager must exist before that read,
// because SetUserDataVariables calls SetXp, which uses it.
GVBUserData::GVBUserData() {
  joiningDate = static_cast<double>(engine::clock().unixTime());
  levelManager_ = new LevelManager();
  auto* local = dynamic_cast<engine::Dictionary*>(
      QNDUserDefaults::standardUserDefaults()->getObject(ZPUserDataManager::kLocalDataKey));
  if (local) SetUserDataVariables(local);
}

GVBUserData::~GVBUserData() {
  // A save waiting for the end of its window goes with this record's timer,
  // so the next record must not find it scheduled.
  if (saveTimer_) GameUtil::GetInstance()->setScheduleSetData(false);
  // Invalidating the timer keeps it from calling TriggerSetDataCall on a destroyed record.
  cancelTimer();
  engine::safeRelease(unsentFields_);
  engine::safeRelease(unsentOffsets_);
  engine::safeRelease(levelManager_);
  // A new container member has to be added to one of these two lists, or its reference is never
  // given up.
  for (engine::Array** a :
       {&machinePreferences, &giftReceivers, &giftCollectiblePool, &daubSymbols, &eventId})
    ReleaseMember(a);
  for (engine::Dictionary** d : {&installStatus, &quests, &achievements, &powerUps, &collectibles,
                                 &currentDaubSymbol, &collectibleSetComplete})
    ReleaseMember(d);
}

// Returns null when there is no user object or it is of another type, so callers must test the
// result.
GVBUserData* GVBUserData::GetInstance() {
  QND_ASSERT_MAIN_THREAD();
  return dynamic_cast<GVBUserData*>(ZPUserDataManager::GetInstance()->getZPUserObject());
}

// ---- Migration

void GVBUserData::DefaultWritten(const std::string& key) {
  // Keys are noted just while the migration steps run; SetDefaultVariables later uses the list to
  // send defaults that a comparison with the stored values would not show as changed.
  if (migrating_) migratedKeys_.push_back(key);
}

void GVBUserData::setDefaultObject(const std::string& key, engine::Object* value) {
  // The typed null selects the object form and names no member to fill. The container member gets
  // its value when SetUserDataVariables reads the stored values after the last step.
  SetDefaultUserDataVariable(static_cast<engine::Object* const*>(nullptr), key, value);
}

// Step n takes a record from version n to n + 1. SetDefaultVariables runs the steps in order from
// the stored version, so a record at 20 gets 20, 21 and so on, but not 0 to 19. Existing steps
// must keep their numbers, and a new field needs a new step plus a higher kCurrentBlobVersion;
// adding it to an old step would miss players already past that version.
void GVBUserData::applyMigrationStep(int step, DefaultUserVO* d, double serverMs) {
  switch (step) {
    case 0:
      // A record at version 0 is taken as a new player, which later makes SetDefaultVariables send
      // the full record and set the fresh-user flag.
      newPlayer_ = true;
      SetDefaultUserDataVariable(&firstName, "firstName", d->getFirstName());
      SetDefaultUserDataVariable(&lastName, "lastName", d->getLastName());
      setDefaultObject("machinePreferences", d->getMachinePreferences());
      setDefaultObject("installStatus", d->getInstallStatus());
      setDefaultObject("quests", d->getQuests());
      setDefaultObject("achievements", d->getAchievements());
      SetDefaultUserDataVariable(&monetizationFactor, "monetization_factor", d->getMonetizationFactor());
      SetDefaultUserDataVariable(&viralityFactor, "virality_factor", d->getViralityFactor());
      SetDefaultUserDataVariable(&activityFactor, "activity_factor", d->getActivityFactor());
      SetDefaultUserDataVariable(&monetizationCount, "monetization_count", d->getMonetizationCount());
      SetDefaultUserDataVariable(&viralityCount, "virality_count", d->getViralityCount());
      SetDefaultUserDataVariable(&activityCount, "activity_count", d->getActivityCount());
      SetDefaultUserDataVariable(&avatar, "avatar", d->getAvatar());
      SetDefaultUserDataVariable(&joiningDate, "joiningDate", serverMs);
      break;
    case 1:
      SetDefaultUserDataVariable(&xp, "xp", d->getXp());
      setDefaultObject("giftReceivers", d->getGiftReceivers());
      // The time of migration is used here, not the default record's lastLogin.
      SetDefaultUserDataVariable(&lastLogin, "lastLogin", serverMs);
      SetDefaultUserDataVariable(&sessionsToday, "sessionsToday", d->getSessionsToday());
      break;
    case 2:
      SetDefaultUserDataVariable(&lastEnergyBonusTime, "lastEnergyBonusTime", d->getLastEnergyBonusTime());
      break;
    case 3:
      SetDefaultUserDataVariable(&lastCoinBonusTime, "lastCoinBonusTime", d->getLastCoinBonusTime());
      break;
    case 4:
      SetDefaultUserDataVariable(&requestedFriendsForEnergy, "requestedFriendsForEnergy",
                                 d->getRequestedFriendsForEnergy());
      break;
    case 5:
      // The opening energy is not stored here. AddDefaultCoinsAndEnergy sets it on the member
      // afterwards, so it differs from the stored 0 and can go out as an offset; step 8 does the
      // same for coins.
      SetDefaultUserDataVariable(&energy, "energy", 0);
      break;
    case 6:
      SetDefaultUserDataVariable(&bingosWon, "bingosWon", d->getBingosWon());
      break;
    case 7:
      SetDefaultUserDataVariable(&givenOutCoinsWhenNotPurchasing, "givenOutCoinsWhenNotPurchasing",
                                 d->getGivenOutCoinsWhenNotPurchasing());
      break;
    case 8:
      SetDefaultUserDataVariable(&coins, "coins", 0.0);
      break;
    case 9:
      SetDefaultUserDataVariable(&gamesStarted, "gamesStarted", d->getGamesStarted());
      SetDefaultUserDataVariable(&gamesFinished, "gamesFinished", d->getGamesFinished());
      break;
    case 10:
      SetDefaultUserDataVariable(&dailyBonusTime, "dailyBonusTime", d->getDailyBonusTime());
      break;
    case 11:
      setDefaultObject("powerUps", d->getPowerUps());
      break;
    case 12:
      SetDefaultUserDataVariable(&requestedCoinsFromFriends, "requestedCoinsFromFriends",
                                 d->getRequestedCoinsFromFriends());
      SetDefaultUserDataVariable(&highestCoins, "highestCoins", d->getHighestCoins());
      break;
    case 13:
      SetDefaultUserDataVariable(&pageLike, "pageLike", d->getPageLike());
      break;
    case 14:
      setDefaultObject("collectibles", d->getCollectibles());
      SetDefaultUserDataVariable(&collectiblesRewardsEarned, "collectiblesRewardsEarned",
                                 d->getCollectiblesRewardsEarned());
      break;
    case 15:
      SetDefaultUserDataVariable(&firstCollectibleGained, "firstCollectibleGained",
                                 d->getFirstCollectibleGained());
      break;
    case 16:
      setDefaultObject("giftCollectiblePool", d->getGiftCollectiblePool());
      SetDefaultUserDataVariable(&todaysGiftCollectible, "todaysGiftCollectible",
                                 d->getTodaysGiftCollectible());
      break;
    case 17:
      SetDefaultUserDataVariable(&currentRank, "currentRank", d->getCurrentRank());
      break;
    case 18:
      SetDefaultUserDataVariable(&loginStreak, "loginStreak", d->getLoginStreak());
      SetDefaultUserDataVariable(&dailyBonusStreak, "dailyBonusStreak", d->getDailyBonusStreak());
      break;
    case 19:
      setDefaultObject("daubSymbols", d->getDaubSymbols());
      setDefaultObject("currentDaubSymbol", d->getCurrentDaubSymbol());
      break;
    case 20:
      // The fields from this step on have no counterpart in DefaultUserVO, so their defaults are
      // written out here.
      setDefaultObject("eventId", engine::Array::create());
      SetDefaultUserDataVariable(&tutorialStarted, "tutorialStarted", false);
      SetDefaultUserDataVariable(&tutorial1Completed, "tutorial1Completed", false);
      SetDefaultUserDataVariable(&tutorial2Completed, "tutorial2Completed", false);
      break;
    case 21:
      // The explicit std::string gives the default the type of text members; a bare literal would
      // be passed as a character pointer.
      SetDefaultUserDataVariable(&queryParams, "queryParams", std::string("()"));
      SetDefaultUserDataVariable(&ktObj, "ktObj", std::string("()"));
      break;
    case 22:
      SetDefaultUserDataVariable(&tutorialSkipped, "tutorialSkipped", false);
      break;
    case 23:
      setDefaultObject("collectibleSetComplete", engine::Dictionary::create());
      break;
    default:
      break;
  }
}

// Runs after a record has been loaded. The order matters: the steps write defaults into the stored
// values, the members are read from those, then the pending local changes and the unsent ones go
// on top. Reading the members later would wipe out both sets of changes.
void GVBUserData::SetDefaultVariables(engine::Dictionary* dictionary) {
  DefaultUserVO* defaults = defaultRecord();
  // Missing or non-numeric text converts to 0, so such a record goes through the migration from
  // step 0.
  blobVersion = static_cast<int>(std::strtol(StoredText("blobVersion").c_str(), nullptr, 10));
  const int stored = blobVersion;
  newPlayer_ = false;
  migratedKeys_.clear();
  // A negative version runs no step, yet it still passes the test further down and is raised to
  // the current version.
  if (stored >= 0 && stored < kCurrentBlobVersion) {
    double serverMs = ZPUserDataManager::GetInstance()->GetCurrentServerTime() * 1000.0;
    migrating_ = true;
    for (int step = stored; step < kCurrentBlobVersion; ++step) applyMigrationStep(step, defaults, serverMs);
    migrating_ = false;
  }
  defaultsApplied_ = true;
  SetUserDataVariables(getParameters());
  applyPendingLocalChanges();
  applyUnsentChanges();
  // Remembers whose data the members now hold; WillReload compares it with the current user before
  // keeping changes.
  loadedFor_ = ZPUserDataManager::GetInstance()->GetUserIdWithPrefix();
  if (stored >= kCurrentBlobVersion) return;

  // Set after the reads above, since SetUserDataVariables puts the stored, older version back into
  // this member.
  blobVersion = kCurrentBlobVersion;
  ZPUserDataManager* manager = ZPUserDataManager::GetInstance();
  if (newPlayer_) {
    QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
    // Written to the settings before the send, so the opening balance is still due if the app
    // stops before AddDefaultCoinsAndEnergy runs.
    settings->setBool(true, "isFreshUser");
    settings->synchronize();
    newPlayer_ = false;
    // A new player's record goes out whole, not as differences, and that includes joiningDate and
    // the zero balances.
    getModifiedDict()->removeAllObjects();
    SetUserDataDictionary(getModifiedDict());
    manager->SaveUserDataToServer(getModifiedDict());
  } else {
    // The defaults went into the stored values only; send them with the rest.
    engine::Dictionary* changed = GetModifiedUserDataDictionary();
    // A full snapshot in its own dictionary, from which the migrated keys are looked up. For a
    // record at version 22 this adds tutorialSkipped and collectibleSetComplete, where their
    // defaults were written, to the fields that differ anyway.
    engine::Dictionary* all = engine::Dictionary::create();
    SetUserDataDictionary(all);
    for (const std::string& key : migratedKeys_)
      if (engine::Object* value = all->objectForKey(key)) changed->setObject(value, key);
    manager->SaveUserDataToServer(changed);
  }
  // This send opens a new save window, so a save requested right after it is delayed.
  setLastSetDataTime(nowSeconds());
  migratedKeys_.clear();
}

// Lays the given fields over a snapshot of all current members and reads the result back. Reading
// the few fields alone would not do: without an "xp" key, SetUserDataVariables would pass 0 to
// SetXp. Null or empty input changes nothing.
void GVBUserData::applyChanges(engine::Dictionary* fields) {
  if (!fields || fields->count() == 0) return;
  engine::Dictionary* all = engine::Dictionary::create();
  SetUserDataDictionary(all);
  // Balances are skipped because they are carried as offsets; an old absolute amount would
  // overwrite the loaded one. The version stays that of the record just loaded.
  for (const auto& [key, value] : *fields)
    if (key != "blobVersion" && key != "coins" && key != "xp" && key != "energy") all->setObject(value, key);
  SetUserDataVariables(all);
}

// Keeps what has changed since the last load while the old stored values are still there to
// compare with. SetDefaultVariables puts it back through applyUnsentChanges after the new values
// are read.
void GVBUserData::WillReload() {
  engine::safeRelease(unsentFields_);
  engine::safeRelease(unsentOffsets_);
  unsentFields_ = unsentOffsets_ = nullptr;
  // Nothing is kept before the first load or after a change of user; otherwise one player's
  // changes and balance offsets would be applied to another's record.
  if (!defaultsApplied_ || loadedFor_ != ZPUserDataManager::GetInstance()->GetUserIdWithPrefix()) return;
  unsentFields_ = engine::Dictionary::createRetained();
  // Copied, because GetModifiedUserDataDictionary returns one shared dictionary that it empties at
  // each call.
  UpdateDictionary(GetModifiedUserDataDictionary(), unsentFields_);
  unsentOffsets_ = engine::Dictionary::createRetained();
  UpdateDictionary(GetOffsetUserDataDictionary(), unsentOffsets_);
}

void GVBUserData::applyUnsentChanges() {
  // WillReload creates both dictionaries together, so testing one covers the other.
  if (!unsentFields_) return;
  applyChanges(unsentFields_);
  // A missing offset counts as 0 and leaves that balance as loaded.
  auto offset = [this](const char* key) {
    auto* s = dynamic_cast<engine::String*>(unsentOffsets_->objectForKey(key));
    return s ? s->doubleValue() : 0.0;
  };
  // The offset is added, not assigned: with 500 coins loaded and an unsent -20, the player has
  // 480, and coins credited on the server meanwhile are kept.
  coins += offset("coins");
  // Goes through SetXp so that the level manager sees the new total.
  SetXp(xp + offset("xp"));
  energy += static_cast<int>(offset("energy"));
  // Dropped once applied, or the next load would add the same offsets again.
  engine::safeRelease(unsentFields_);
  engine::safeRelease(unsentOffsets_);
  unsentFields_ = unsentOffsets_ = nullptr;
}

// Applies fields that an earlier session left in the local settings with the id of the player they
// belong to. They go through applyChanges, so a pending balance or version is ignored.
void GVBUserData::applyPendingLocalChanges() {
  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  auto* local = dynamic_cast<engine::Dictionary*>(settings->getObject(ZPUserDataManager::kLocalDataKey));
  if (!local) return;
  auto* pending =
      dynamic_cast<engine::Dictionary*>(local->objectForKey(ZPUserDataManager::kPendingFieldsKey));
  auto* owner = dynamic_cast<engine::String*>(local->objectForKey(ZPUserDataManager::kPendingOwnerKey));
  // Without an owner, or with another player's id, the fields are not applied.
  bool same = owner && owner->text() == ZPUserDataManager::GetInstance()->GetUserIdWithPrefix();
  if (pending && same) applyChanges(pending);
  // The entries are removed even when the owner did not match, so a set of pending fields is
  // looked at once and cannot overwrite newer values at a later load.
  if (pending || owner) {
    local->removeObjectForKey(ZPUserDataManager::kPendingFieldsKey);
    local->removeObjectForKey(ZPUserDataManager::kPendingOwnerKey);
    settings->synchronize();
  }
}

// ---- Members in and out

void GVBUserData::SetUserDataVariables(engine::Dictionary* d) {
  // A new field needs a line here and in SetUserDataDictionary, with the same key, or it is read
  // but not written. It also needs one in GetModifiedUserDataDictionary to be sent when it
  // changes, unless it travels as an offset like coins, xp and energy.
  SetUserDataVariable(&blobVersion, "blobVersion", d);
  SetUserDataVariable(&firstName, "firstName", d);
  SetUserDataVariable(&lastName, "lastName", d);
  SetUserDataVariable(&machinePreferences, "machinePreferences", d);
  SetUserDataVariable(&installStatus, "installStatus", d);
  SetUserDataVariable(&quests, "quests", d);
  SetUserDataVariable(&achievements, "achievements", d);
  SetUserDataVariable(&monetizationFactor, "monetization_factor", d);
  SetUserDataVariable(&viralityFactor, "virality_factor", d);
  SetUserDataVariable(&activityFactor, "activity_factor", d);
  SetUserDataVariable(&monetizationCount, "monetization_count", d);
  SetUserDataVariable(&viralityCount, "virality_count", d);
  SetUserDataVariable(&activityCount, "activity_count", d);
  SetUserDataVariable(&avatar, "avatar", d);
  // Read into a local first, because xp has to be set through SetXp to keep the level manager in
  // step. The 0 stands if nothing is read.
  double readXp = 0;
  SetUserDataVariable(&readXp, "xp", d);
  SetXp(readXp);
  SetUserDataVariable(&joiningDate, "joiningDate", d);
  SetUserDataVariable(&giftReceivers, "giftReceivers", d);
  SetUserDataVariable(&lastLogin, "lastLogin", d);
  SetUserDataVariable(&sessionsToday, "sessionsToday", d);
  SetUserDataVariable(&lastEnergyBonusTime, "lastEnergyBonusTime", d);
  SetUserDataVariable(&lastCoinBonusTime, "lastCoinBonusTime", d);
  SetUserDataVariable(&requestedFriendsForEnergy, "requestedFriendsForEnergy", d);
  SetUserDataVariable(&energy, "energy", d);
  SetUserDataVariable(&bingosWon, "bingosWon", d);
  SetUserDataVariable(&givenOutCoinsWhenNotPurchasing, "givenOutCoinsWhenNotPurchasing", d);
  SetUserDataVariable(&coins, "coins", d);
  SetUserDataVariable(&gamesStarted, "gamesStarted", d);
  SetUserDataVariable(&gamesFinished, "gamesFinished", d);
  SetUserDataVariable(&dailyBonusTime, "dailyBonusTime", d);
  SetUserDataVariable(&powerUps, "powerUps", d);
  SetUserDataVariable(&requestedCoinsFromFriends, "requestedCoinsFromFriends", d);
  SetUserDataVariable(&highestCoins, "highestCoins", d);
  SetUserDataVariable(&pageLike, "pageLike", d);
  SetUserDataVariable(&collectibles, "collectibles", d);
  SetUserDataVariable(&collectiblesRewardsEarned, "collectiblesRewardsEarned", d);
  SetUserDataVariable(&firstCollectibleGained, "firstCollectibleGained", d);
  SetUserDataVariable(&giftCollectiblePool, "giftCollectiblePool", d);
  SetUserDataVariable(&todaysGiftCollectible, "todaysGiftCollectible", d);
  SetUserDataVariable(&currentRank, "currentRank", d);
  SetUserDataVariable(&loginStreak, "loginStreak", d);
  SetUserDataVariable(&dailyBonusStreak, "dailyBonusStreak", d);
  SetUserDataVariable(&daubSymbols, "daubSymbols", d);
  SetUserDataVariable(&currentDaubSymbol, "currentDaubSymbol", d);
  SetUserDataVariable(&eventId, "eventId", d);
  SetUserDataVariable(&tutorialStarted, "tutorialStarted", d);
  SetUserDataVariable(&tutorial1Completed, "tutorial1Completed", d);
  SetUserDataVariable(&tutorial2Completed, "tutorial2Completed", d);
  SetUserDataVariable(&queryParams, "queryParams", d);
  SetUserDataVariable(&ktObj, "ktObj", d);
  SetUserDataVariable(&tutorialSkipped, "tutorialSkipped", d);
  SetUserDataVariable(&collectibleSetComplete, "collectibleSetComplete", d);
}

void GVBUserData::SetUserDataDictionary(engine::Dictionary* d) {
  SetUserDataDict(firstName, "firstName", d);
  SetUserDataDict(lastName, "lastName", d);
  SetUserDataDict(blobVersion, "blobVersion", d);
  SetUserDataDict(machinePreferences, "machinePreferences", d);
  SetUserDataDict(installStatus, "installStatus", d);
  SetUserDataDict(quests, "quests", d);
  SetUserDataDict(achievements, "achievements", d);
  SetUserDataDict(monetizationFactor, "monetization_factor", d);
  SetUserDataDict(viralityFactor, "virality_factor", d);
  SetUserDataDict(activityFactor, "activity_factor", d);
  SetUserDataDict(monetizationCount, "monetization_count", d);
  SetUserDataDict(viralityCount, "virality_count", d);
  SetUserDataDict(activityCount, "activity_count", d);
  SetUserDataDict(avatar, "avatar", d);
  SetUserDataDict(xp, "xp", d);
  SetUserDataDict(joiningDate, "joiningDate", d);
  SetUserDataDict(giftReceivers, "giftReceivers", d);
  SetUserDataDict(lastLogin, "lastLogin", d);
  SetUserDataDict(sessionsToday, "sessionsToday", d);
  SetUserDataDict(lastEnergyBonusTime, "lastEnergyBonusTime", d);
  SetUserDataDict(lastCoinBonusTime, "lastCoinBonusTime", d);
  SetUserDataDict(requestedFriendsForEnergy, "requestedFriendsForEnergy", d);
  SetUserDataDict(energy, "energy", d);
  SetUserDataDict(bingosWon, "bingosWon", d);
  SetUserDataDict(givenOutCoinsWhenNotPurchasing, "givenOutCoinsWhenNotPurchasing", d);
  SetUserDataDict(coins, "coins", d);
  SetUserDataDict(gamesStarted, "gamesStarted", d);
  SetUserDataDict(gamesFinished, "gamesFinished", d);
  SetUserDataDict(dailyBonusTime, "dailyBonusTime", d);
  SetUserDataDict(powerUps, "powerUps", d);
  SetUserDataDict(requestedCoinsFromFriends, "requestedCoinsFromFriends", d);
  SetUserDataDict(highestCoins, "highestCoins", d);
  SetUserDataDict(pageLike, "pageLike", d);
  SetUserDataDict(collectibles, "collectibles", d);
  SetUserDataDict(collectiblesRewardsEarned, "collectiblesRewardsEarned", d);
  SetUserDataDict(firstCollectibleGained, "firstCollectibleGained", d);
  SetUserDataDict(giftCollectiblePool, "giftCollectiblePool", d);
  SetUserDataDict(todaysGiftCollectible, "todaysGiftCollectible", d);
  SetUserDataDict(currentRank, "currentRank", d);
  SetUserDataDict(loginStreak, "loginStreak", d);
  SetUserDataDict(dailyBonusStreak, "dailyBonusStreak", d);
  SetUserDataDict(daubSymbols, "daubSymbols", d);
  SetUserDataDict(currentDaubSymbol, "currentDaubSymbol", d);
  SetUserDataDict(eventId, "eventId", d);
  SetUserDataDict(tutorialStarted, "tutorialStarted", d);
  SetUserDataDict(tutorial1Completed, "tutorial1Completed", d);
  SetUserDataDict(tutorial2Completed, "tutorial2Completed", d);
  SetUserDataDict(queryParams, "queryParams", d);
  SetUserDataDict(ktObj, "ktObj", d);
  SetUserDataDict(tutorialSkipped, "tutorialSkipped", d);
  SetUserDataDict(collectibleSetComplete, "collectibleSetComplete", d);
  // None of the lines above writes "id"; this drops one that the caller's dictionary already had,
  // so it is not saved as a player field.
  d->removeObjectForKey("id");
}

// Rebuilds the shared dictionary of changed fields and returns it, so a result is valid until the
// next call; copy it to keep it longer. Coins, xp and energy are left out because
// GetOffsetUserDataDictionary reports them, and joiningDate goes out with a new player's full
// record instead.
engine::Dictionary* GVBUserData::GetModifiedUserDataDictionary() {
  getModifiedDict()->removeAllObjects();
  CheckAndSetModifiedDictionary(blobVersion, "blobVersion");
  CheckAndSetModifiedDictionary(firstName, "firstName");
  CheckAndSetModifiedDictionary(lastName, "lastName");
  CheckAndSetModifiedDictionary(machinePreferences, "machinePreferences");
  CheckAndSetModifiedDictionary(installStatus, "installStatus");
  CheckAndSetModifiedDictionary(quests, "quests");
  CheckAndSetModifiedDictionary(achievements, "achievements");
  CheckAndSetModifiedDictionary(monetizationFactor, "monetization_factor");
  CheckAndSetModifiedDictionary(viralityFactor, "virality_factor");
  CheckAndSetModifiedDictionary(activityFactor, "activity_factor");
  CheckAndSetModifiedDictionary(monetizationCount, "monetization_count");
  CheckAndSetModifiedDictionary(viralityCount, "virality_count");
  CheckAndSetModifiedDictionary(activityCount, "activity_count");
  CheckAndSetModifiedDictionary(avatar, "avatar");
  CheckAndSetModifiedDictionary(giftReceivers, "giftReceivers");
  CheckAndSetModifiedDictionary(lastLogin, "lastLogin");
  CheckAndSetModifiedDictionary(sessionsToday, "sessionsToday");
  CheckAndSetModifiedDictionary(lastEnergyBonusTime, "lastEnergyBonusTime");
  CheckAndSetModifiedDictionary(lastCoinBonusTime, "lastCoinBonusTime");
  CheckAndSetModifiedDictionary(requestedFriendsForEnergy, "requestedFriendsForEnergy");
  CheckAndSetModifiedDictionary(bingosWon, "bingosWon");
  CheckAndSetModifiedDictionary(givenOutCoinsWhenNotPurchasing, "givenOutCoinsWhenNotPurchasing");
  CheckAndSetModifiedDictionary(gamesStarted, "gamesStarted");
  CheckAndSetModifiedDictionary(gamesFinished, "gamesFinished");
  CheckAndSetModifiedDictionary(dailyBonusTime, "dailyBonusTime");
  CheckAndSetModifiedDictionary(powerUps, "powerUps");
  CheckAndSetModifiedDictionary(requestedCoinsFromFriends, "requestedCoinsFromFriends");
  CheckAndSetModifiedDictionary(highestCoins, "highestCoins");
  CheckAndSetModifiedDictionary(pageLike, "pageLike");
  CheckAndSetModifiedDictionary(collectibles, "collectibles");
  CheckAndSetModifiedDictionary(collectiblesRewardsEarned, "collectiblesRewardsEarned");
  CheckAndSetModifiedDictionary(firstCollectibleGained, "firstCollectibleGained");
  CheckAndSetModifiedDictionary(giftCollectiblePool, "giftCollectiblePool");
  CheckAndSetModifiedDictionary(todaysGiftCollectible, "todaysGiftCollectible");
  CheckAndSetModifiedDictionary(currentRank, "currentRank");
  CheckAndSetModifiedDictionary(loginStreak, "loginStreak");
  CheckAndSetModifiedDictionary(dailyBonusStreak, "dailyBonusStreak");
  CheckAndSetModifiedDictionary(daubSymbols, "daubSymbols");
  CheckAndSetModifiedDictionary(currentDaubSymbol, "currentDaubSymbol");
  CheckAndSetModifiedDictionary(eventId, "eventId");
  CheckAndSetModifiedDictionary(tutorialStarted, "tutorialStarted");
  CheckAndSetModifiedDictionary(tutorial1Completed, "tutorial1Completed");
  CheckAndSetModifiedDictionary(tutorial2Completed, "tutorial2Completed");
  CheckAndSetModifiedDictionary(queryParams, "queryParams");
  CheckAndSetModifiedDictionary(ktObj, "ktObj");
  CheckAndSetModifiedDictionary(tutorialSkipped, "tutorialSkipped");
  CheckAndSetModifiedDictionary(collectibleSetComplete, "collectibleSetComplete");
  return getModifiedDict();
}

// Reports the balances as differences, which lets a reload or another credit change the base
// without being overwritten. Like the dictionary of changed fields, the result is shared and
// refilled at each call.
engine::Dictionary* GVBUserData::GetOffsetUserDataDictionary() {
  engine::Dictionary* offsets = getOffsetDict();
  offsets->removeAllObjects();
  SetOffsetUserDataDict(coins, "coins", offsets);
  SetOffsetUserDataDict(xp, "xp", offsets);
  SetOffsetUserDataDict(energy, "energy", offsets);
  return offsets;
}

// Has to name the same three keys as GetOffsetUserDataDictionary, each with its member's address
// so that the value can be adjusted.
void GVBUserData::UpdateOffsetUserDataDictionary(engine::Dictionary* echo) {
  UpdateOffsetUserDataDict(&coins, "coins", echo);
  UpdateOffsetUserDataDict(&xp, "xp", echo);
  UpdateOffsetUserDataDict(&energy, "energy", echo);
}

// Drops the fraction toward zero: 12.9 coins are reported as 12, while the member keeps 12.9.
int64_t GVBUserData::GetPrimaryCurrency() { return static_cast<int64_t>(std::trunc(coins)); }
int64_t GVBUserData::GetSecondaryCurrency() { return energy; }
int64_t GVBUserData::GetXp() { return static_cast<int64_t>(std::trunc(xp)); }

// Assign xp through here when the level should follow. The member keeps the fraction; the level
// manager gets the whole part.
void GVBUserData::SetXp(double value) {
  xp = value;
  levelManager_->UpdateXp(static_cast<int>(value));
}

// The new manager is not given the current xp here; it learns the total at the next SetXp.
void GVBUserData::ResetLevelManager() {
  engine::safeRelease(levelManager_);
  levelManager_ = new LevelManager();
}

// Counts are stored as text under "powerItem" plus the number, so n = 3 reads "powerItem3". A
// missing dictionary, key or string counts as 0.
int GVBUserData::GetPowerUpCount(int n) const {
  if (!powerUps) return 0;
  auto* s = dynamic_cast<engine::String*>(powerUps->objectForKey("powerItem" + std::to_string(n)));
  return s ? s->intValue() : 0;
}

int GVBUserData::GetPowerUps() const {
  int sum = 0;
  // Covers powerItem1 to powerItem8; a ninth kind would need a higher limit here.
  for (int n = 1; n <= 8; ++n) sum += GetPowerUpCount(n);
  return sum;
}

// ---- Saves

void GVBUserData::SaveUserDataToServer() {
  // Before a load has completed, the members may be just defaults or the local copy, and sending
  // them could overwrite the player's real record.
  if (!defaultsApplied_) return;
  engine::log("saveuserdatatoserver called");
  double now = nowSeconds();
  double elapsed = now - getLastSetDataTime();
  // Strictly greater, which is why the timers below are set one second past the interval.
  if (elapsed > kSaveIntervalSeconds) {
    engine::log("saveuserdatatoserver call success");
    engine::Dictionary* changed = GetModifiedUserDataDictionary();
    // With nothing changed no request is made and the window is not restarted, so the next real
    // change can go out at once.
    if (changed->count() == 0) return;
    ZPUserDataManager::GetInstance()->SaveUserDataToServer(changed);
    setLastSetDataTime(now);
    // This send carries every change made so far, so a delayed save is no longer needed.
    GameUtil::GetInstance()->setScheduleSetData(false);
    cancelTimer();
    return;
  }
  // One delayed save is enough: the changed fields are collected when it fires, so changes made in
  // the meantime are included.
  if (getScheduleSetData()) return;
  engine::log("saveuserdatatoserver scheduled");
  GameUtil::GetInstance()->setScheduleSetData(true);
  // The changes wait for the end of the window, not for a later save.
  scheduleTimer(kSaveIntervalSeconds + 1 - elapsed);
}

void GVBUserData::TriggerSetDataCall() {
  // The flag was cleared by a save or a destroyed record, so there is nothing left to send.
  if (!getScheduleSetData()) return;
  double elapsed = nowSeconds() - getLastSetDataTime();
  // Another send may have restarted the window since the timer was set. If 10 seconds have passed,
  // the new wait is the interval + 1 - 10, which ends just after the window.
  if (elapsed <= kSaveIntervalSeconds) {
    scheduleTimer(kSaveIntervalSeconds + 1 - elapsed);
    return;
  }
  engine::log("saveuserdatatoserver TriggerSetDataCall");
  // Cleared before the save: that call returns early when nothing has changed, and a flag left set
  // would then stop later saves from being scheduled.
  GameUtil::GetInstance()->setScheduleSetData(false);
  SaveUserDataToServer();
}

void GVBUserData::scheduleTimer(double seconds) {
  // Keeps at most one timer per record; a newer wait replaces the older one.
  cancelTimer();
  saveTimer_ = quandor::QNDTimer::setTimerWithDurationInMainThread(
      seconds, this, ENGINE_VOID_HANDLER(GVBUserData::TriggerSetDataCall), false);
  // This reference is given back in cancelTimer.
  engine::safeRetain(saveTimer_);
}

void GVBUserData::cancelTimer() {
  if (!saveTimer_) return;
  // Invalidated before the release, as someone else may still hold the timer and let it fire.
  // Clearing the pointer makes a second call harmless.
  saveTimer_->invalidate();
  saveTimer_->release();
  saveTimer_ = nullptr;
}

// Sends the balance offsets together with the changed fields, outside the save window. The two
// dictionaries are separate shared objects, so building the second leaves the first intact.
void GVBUserData::UpdateOffsetData() {
  engine::Dictionary* offsets = GetOffsetUserDataDictionary();
  engine::Dictionary* changed = GetModifiedUserDataDictionary();
  // The callback looks the record up again instead of capturing this one, which may have been
  // replaced by then; with no record it does nothing. Otherwise it rebuilds both dictionaries from
  // the values of that moment.
  ZPUserDataManager::GetInstance()->UpdateOffsetDataToServer(changed, offsets, [] {
    if (GVBUserData* record = GVBUserData::GetInstance()) record->UpdateOffsetData();
  });
}

void GVBUserData::AddDefaultCoinsAndEnergy() {
  quandor::QNDNotificationCenter* centre = quandor::QNDNotificationCenter::sharedNotificationCenter();
  // A returning player gets no opening balance, but the completion notice is still posted, so that
  // observers waiting for it can go on.
  if (!settingsFlag("isFreshUser")) {
    centre->postNotification(ZPUserDataManager::kSaveOffsetDataCallCompleted,
                             QNDString::createWithBool(true));
    return;
  }
  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  // Cleared and written out before the balance is set, so a second call or a restart cannot grant
  // it twice.
  settings->setBool(false, "isFreshUser");
  settings->synchronize();
  DefaultUserVO* defaults = defaultRecord();
  // Assigned, not added. With 1000 starting coins over a stored 0, the next offset for coins is
  // 1000.
  coins = defaults->getCoins();
  highestCoins = defaults->getCoins();
  energy = defaults->getEnergy();
  // The settings flag is already cleared, so the session keeps its own note that this player is
  // new.
  GameUtil::GetInstance()->setIsFreshUser(true);
  centre->postNotification(kPlayerDataUpdate);
}

void GVBUserData::LevelUPCorrection() {
  if (settingsFlag("LEVELUP_CORRECTION")) return;
  // Returns before the flag is set, so the correction is tried again once the quests contain this
  // tag.
  if (!quests || !quests->hasKey(QuestTags::LEVEL_UP)) return;
  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  settings->setBool(true, "LEVELUP_CORRECTION");
  settings->synchronize();
  // The levels counted under the tag catch up with the level the player has.
  const int counted = zephrin::ZPBasicVO::IntValue(quests->objectForKey(QuestTags::LEVEL_UP));
  const int level = levelManager_ ? levelManager_->GetCurrentLevel() : 0;
  // Broadcasts the difference, not the level: 3 counted at level 5 sends 2. A count above the
  // level gives a negative number. A queued level-up popup suppresses the broadcast.
  if (counted != level && !GameUtil::GetInstance()->getQueueLevelUpPopup())
    QuestManager::GetInstance()->BroadCastTag(QuestTags::LEVEL_UP, level - counted);
}

// Writes all the members, not just the changed ones, since the constructor rebuilds a record from
// this copy. The new dictionary replaces everything previously stored under the key.
void GVBUserData::SaveUserDataToLocal() {
  engine::Dictionary* local = engine::Dictionary::create();
  SetUserDataDictionary(local);
  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  settings->setObject(local, ZPUserDataManager::kLocalDataKey);
  settings->synchronize();
}

// The save time and the scheduled flag are kept in GameUtil, so a record created by a reload
// continues the running window instead of starting its own.
double GVBUserData::getLastSetDataTime() const { return GameUtil::GetInstance()->getLastSetDataTime(); }
void GVBUserData::setLastSetDataTime(double t) { GameUtil::GetInstance()->setLastSetDataTime(t); }
bool GVBUserData::getScheduleSetData() const { return GameUtil::GetInstance()->getScheduleSetData(); }

// Clears both marks of a new player, so that AddDefaultCoinsAndEnergy does not replace an existing
// balance with the opening one.
void GVBUserData::ResetUserForSync() {
  newPlayer_ = false;
  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  settings->setBool(false, "isFreshUser");
  settings->synchronize();
}

// Fills containers that are still null and leaves existing ones alone, even when they are empty.
// Members for which DefaultUserVO has no container, such as eventId, are not touched.
void GVBUserData::SetDefaults() {
  DefaultUserVO* d = defaultRecord();
  auto fillArray = [](engine::Array** member, engine::Array* source) {
    // A default that is itself null leaves the member null, so readers such as GetPowerUpCount
    // still test for it.
    if (*member || !source) return;
    *member = engine::Array::createRetained();
    // The player gets a container of their own; sharing the default's pointer would let changes to
    // the player alter the defaults, and the destructor would release a container it does not own.
    UpdateArray(source, *member);
  };
  auto fillDict = [](engine::Dictionary** member, engine::Dictionary* source) {
    if (*member || !source) return;
    *member = engine::Dictionary::createRetained();
    UpdateDictionary(source, *member);
  };
  fillArray(&machinePreferences, d->getMachinePreferences());
  fillDict(&installStatus, d->getInstallStatus());
  fillDict(&quests, d->getQuests());
  fillDict(&achievements, d->getAchievements());
  fillArray(&giftReceivers, d->getGiftReceivers());
  fillDict(&powerUps, d->getPowerUps());
  fillDict(&collectibles, d->getCollectibles());
  fillArray(&giftCollectiblePool, d->getGiftCollectiblePool());
  fillArray(&daubSymbols, d->getDaubSymbols());
  fillDict(&currentDaubSymbol, d->getCurrentDaubSymbol());
}

}  // namespace gvb
