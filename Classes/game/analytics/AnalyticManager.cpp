/*
 * Translates game events into calls on the shared analytics hub, and for purchases and level-ups
 * also into social app events. Most Log methods build names from room, product or item and send
 * them through two helpers: kt for Kontagent events and ih for in-house ones. Balances are read
 * from the player's record at the moment of the call, so whether a report shows the balance before
 * or after a change depends on when the caller logs it. Initialize hands the hub its settings, and
 * SetTrackerURL has to come before it to have an effect there.
 */
#include "game/analytics/AnalyticManager.h"

#include <cstdlib>

#include "engine/Clock.h"
#include "game/rooms/BingoMachines.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "publisher/analytics/ZPGameAnalyticsManagers.h"
#include "publisher/analytics/ZPSocialAppEvents.h"

// QND_TRACKER_URL is a build setting: the in-house tracker's form endpoint.

namespace gvb {

using zephrin::ZPBingoAnalyticsManager;

int AnalyticManager::_platform = zephrin::PlatFormAndroid;
int AnalyticManager::_analyticsMode = zephrin::AnalyticsSDKModeProduction;
// Clock time of the last LogLoadingStart, from which LogLoadingEnd takes the load time.
int64_t AnalyticManager::loadingStart_ = 0;

namespace {

ZPBingoAnalyticsManager* hub() { return ZPBingoAnalyticsManager::GetInstance(); }

// The level slot is used here for numbers in general: load time, credited amount, balance or
// price, depending on the event.
void kt(const std::string& st1, const std::string& st2, const std::string& st3, const std::string& name,
        const std::string& value, const std::string& level, const std::string& data) {
  hub()->TrackKontagentEvent(st1, st2, st3, name, value, level, data);
}

// Files each event under "player_action" and attaches the coin, xp and energy balances, so callers
// give just the action and its label.
void ih(const std::string& action, const std::string& label) {
  hub()->TrackInHouseEvent("player_action", action, label, "", "", "", AnalyticManager::GetCoinsAsString(),
                           AnalyticManager::GetXpAsString(), AnalyticManager::GetEnergyAsString());
}

std::string pack(const std::string& productId) {
  return zephrin::ZephrinAnalyticsManager::PackName(productId);
}

}  // namespace

// A function-local static is built on first use, so the address is ready whichever caller comes
// first. The reference lets SetTrackerURL replace it in place.
std::string& AnalyticManager::trackerUrl() {
  static std::string url = QND_TRACKER_URL;
  return url;
}

void AnalyticManager::SetTrackerURL(const std::string& url) { trackerUrl() = url; }

void AnalyticManager::Initialize(int mode) {
  hub()->SetInGameCurrencyNames("coins", "chips");
  // Stored before InitializeAdjust below, which reads the field and not the parameter.
  _analyticsMode = mode;
  hub()->InitializeInHouseAnalytics(kSocialNetworkAppId, _platform, trackerUrl());
  hub()->InitializeFlurry(kFlurryApiKey);
  hub()->InitializeAdjust(kAdjustAppToken, _analyticsMode);
  hub()->InitializeFBAnalytics(kSocialNetworkAppId);
}

// The cast selects the integer form of to_string, so the text has no decimals. With no record the
// result is empty, which keeps an unknown balance apart from a balance of "0".
std::string AnalyticManager::GetCoinsAsString() {
  GVBUserData* record = GVBUserData::GetInstance();
  return record ? std::to_string(static_cast<long long>(record->coins)) : "";
}

std::string AnalyticManager::GetXpAsString() {
  GVBUserData* record = GVBUserData::GetInstance();
  return record ? std::to_string(static_cast<long long>(record->xp)) : "";
}

std::string AnalyticManager::GetEnergyAsString() {
  GVBUserData* record = GVBUserData::GetInstance();
  return record ? std::to_string(record->energy) : "";
}

std::string AnalyticManager::IntToString(int value) { return std::to_string(value); }

// Empty when no machine is selected; names built from it then lack their room part.
std::string AnalyticManager::RoomName() {
  BingoMachines* machine = GameUtil::GetInstance()->getSelectedBingoMachine();
  return machine ? machine->GetName() : "";
}

// Existing() may give null, which counts as 0 cards.
int AnalyticManager::CardCount() {
  QNDGVBGameManager* session = QNDGVBGameManager::Existing();
  return session ? session->GetCardCount() : 0;
}

void AnalyticManager::LogLoadingStart() {
  kt("sysops", "loading", "", "started_loading", "", "", "");
  loadingStart_ = engine::clock().unixTime();
}

void AnalyticManager::LogLoadingEnd() {
  kt("sysops", "loading", "", "loading_complete", "", "", "");
  // A start at 1000 and an end at 1012 send "12" in the level slot. LogLoadingStart must have run
  // first: loadingStart_ begins at 0, and the difference would then be the whole clock time.
  kt("sysops", "loading", "", "load_time", "",
     IntToString(static_cast<int>(engine::clock().unixTime() - loadingStart_)), "");
}

void AnalyticManager::purchaseSuccess(const std::string& productId, const std::string& price, int credited) {
  // atof reads a leading number: "4.99" gives 4.99, but a text that starts with a currency sign
  // gives 0. The price must therefore begin with its digits.
  const double amount = std::atof(price.c_str());
  zephrin::ZPSocialAppEvents* social = zephrin::ZPSocialAppEvents::Shared();
  social->FbLogPurchase(amount, "USD", productId);
  social->FbLogEvent("fb_mobile_purchase", amount,
                     {{"fb_num_items", "1"}, {"fb_currency", "USD"}, {"fb_content_id", productId}});
  // The product's pack name starts both event names, and purchaseFail builds its own the same way,
  // so successes and failures of one product line up.
  kt("gui", "purchase_cart", pack(productId) + "_purchase_success", pack(productId) + "_purchased", "",
     IntToString(credited), "");
}

// The unnamed text parameter is not used; coins and energy share one report and differ just by
// product id.
void AnalyticManager::LogCoinPurchaseSuccess(const std::string& productId, const std::string& price,
                                             const std::string&, int credited) {
  purchaseSuccess(productId, price, credited);
}

void AnalyticManager::LogEnergyPurchaseSuccess(const std::string& productId, const std::string& price,
                                               const std::string&, int credited) {
  purchaseSuccess(productId, price, credited);
}

void AnalyticManager::LogPowerupPurchaseSuccess(const std::string& productId, const std::string& price,
                                                const std::string&, int credited,
                                                const std::string& itemName) {
  purchaseSuccess(productId, price, credited);
  // The shared report names the product, so this second event adds which item was bought.
  kt("powerups", "purchase", "", itemName, "", "", "");
}

void AnalyticManager::LogAchievementEarned(const std::string& achievement) {
  hub()->TrackAchievementUnlocked(achievement);
}

void AnalyticManager::StartSession() { hub()->StartSession(); }
void AnalyticManager::StopSession() { hub()->StopSession(); }

void AnalyticManager::LogOutOfCoinsGUIEvent(const std::string& button) {
  kt("gui", "out_of_coins", "coins", button, "", GetCoinsAsString(), "");
}

// Energy goes out as "chips", the same name Initialize registers as the second currency.
void AnalyticManager::LogOutOfEnergyGUIEvent(const std::string& button) {
  kt("gui", "out_of_chips", "chips", button, "", GetEnergyAsString(), "");
}

void AnalyticManager::LogCardSelection(const std::string& room, int cardCount, int cardPrice) {
  const std::string count = IntToString(cardCount);
  hub()->TrackCardSelection(room, count, IntToString(cardPrice));
  ih("card_selected", count);
  // For room "paris" and 4 cards this sends "paris_room", "cards_selected_lobby", "cards_x_4" and
  // the name "paris_cards_selection_lobby".
  kt(room + "_room", "cards_selected_lobby", "cards_x_" + count, room + "_cards_selection_lobby", "", "", "");
}

void AnalyticManager::LogRoomSelection(const std::string& room) {
  hub()->TrackRoomSelection(room, GetCoinsAsString());
  ih("room_selected", room);
  kt("room_selected", room, "", "room_selection", "", "", "");
}

void AnalyticManager::LogCollectibleSetComplete(const std::string& setName) {
  ih("collectible_set_complete", setName);
  kt("collectibles", "treasure_collectibles", "", setName, "", "", "");
}

// Sends the same Kontagent categories as a completed set, so there the name alone tells the two
// apart; in-house the action does.
void AnalyticManager::LogCollectibleOnTreasureBox(const std::string& name) {
  ih("treasure", name);
  kt("collectibles", "treasure_collectibles", "", name, "", "", "");
}

void AnalyticManager::LogPowerupActivated(const std::string& name) {
  ih("powerup_activated", name);
  kt("powerups", "activated", "", name, "", "", "");
}

void AnalyticManager::LogLevelUp(int level, int previousLevel) {
  hub()->TrackLevelUp(level, previousLevel, GetCoinsAsString(), GetXpAsString(), GetEnergyAsString());
  // The level travels as a parameter and the event's own value stays 0. The previous level goes to
  // the hub alone.
  zephrin::ZPSocialAppEvents::Shared()->FbLogEvent("fb_mobile_level_achieved", 0,
                                                   {{"fb_level", IntToString(level)}});
}

void AnalyticManager::LogGameSessionStart(const std::string& room) {
  hub()->TrackGameSessionStart(room, "", GetCoinsAsString(), GetXpAsString(), GetEnergyAsString());
  // Start, end and quit share the first two categories and differ in the third, "started",
  // "completed" or "game_quit", and in the name's ending.
  kt(room + "_room", "gamesessions", "started", room + "_gamesession_started", "", "", "");
}

void AnalyticManager::LogGameSessionEnd(const std::string& room) {
  hub()->TrackGameSessionEnd(room, "", GetCoinsAsString(), GetXpAsString(), GetEnergyAsString());
  kt(room + "_room", "gamesessions", "completed", room + "_gamesession_completed", "", "", "");
}

void AnalyticManager::LogGameSessionQuit(const std::string& room) {
  hub()->TrackGameSessionQuit(room, "", GetCoinsAsString(), GetXpAsString(), GetEnergyAsString());
  kt(room + "_room", "gamesessions", "game_quit", room + "_gamesession_quit", "", "", "");
}

// Takes room and card count from the current game state, so it has to be called while the machine
// is still selected and the session exists. Otherwise it reports "_room" and "cards_x_0".
void AnalyticManager::LogBingoWonEvent() {
  const std::string room = RoomName();
  const std::string count = IntToString(CardCount());
  hub()->TrackBingoWon(room, count, "");
  kt(room + "_room", "bingos_won", "cards_x_" + count, room + "_bingos_won", "", "", "");
}

// Coins are the hub's primary currency and energy its secondary one, here and in the source
// reports below.
void AnalyticManager::LogCoinSink(const std::string& item, int amount, const std::string& where) {
  hub()->TrackPrimarySink(item, amount, where, GetCoinsAsString(), GetXpAsString(), GetEnergyAsString(),
                          zephrin::SinkTypeUnlabelled);
}

void AnalyticManager::LogEnergySink(const std::string& item, int amount, const std::string& where) {
  hub()->TrackSecondarySink(item, amount, where, GetCoinsAsString(), GetXpAsString(), GetEnergyAsString(),
                            zephrin::SinkTypeUnlabelled);
}

// Unlike a sink, which is sent as unlabelled, a source carries the type its caller gives; the
// offer-wall award passes 0.
void AnalyticManager::LogCoinSource(const std::string& item, int amount, int sourceType,
                                    const std::string& where) {
  hub()->TrackPrimarySource(item, amount, sourceType, where, GetCoinsAsString(), GetXpAsString(),
                            GetEnergyAsString());
}

void AnalyticManager::LogEnergySource(const std::string& item, int amount, int sourceType,
                                      const std::string& where) {
  hub()->TrackSecondarySource(item, amount, sourceType, where, GetCoinsAsString(), GetXpAsString(),
                              GetEnergyAsString());
}

void AnalyticManager::purchaseFail(const char* type, const std::string& productId, const std::string& reason,
                                   const std::string& price) {
  hub()->TrackPurchaseFailure(type, productId, price, reason, GetCoinsAsString(), GetXpAsString(),
                              GetEnergyAsString(), "");
  // The reason serves as the event's name here, while the hub call above takes it as a separate
  // argument.
  kt("gui", "purchase_cart", pack(productId) + "_purchase_fail", reason, "", "", "");
}

void AnalyticManager::LogCoinPurchaseFail(const std::string& p, const std::string& r,
                                          const std::string& price) {
  purchaseFail("coins", p, r, price);
}
void AnalyticManager::LogEnergyPurchaseFail(const std::string& p, const std::string& r,
                                            const std::string& price) {
  purchaseFail("chips", p, r, price);
}
void AnalyticManager::LogPowerupPurchaseFail(const std::string& p, const std::string& r,
                                             const std::string& price) {
  purchaseFail("powerup", p, r, price);
}

// Reports to the hub alone: unlike a failure, a cancelled purchase sends no Kontagent event.
void AnalyticManager::purchaseCancel(const char* type, const std::string& productId,
                                     const std::string& price) {
  hub()->TrackPurchaseCancel(type, productId, price, GetCoinsAsString(), GetXpAsString(), GetEnergyAsString(),
                             "");
}

void AnalyticManager::LogCoinPurchaseCancel(const std::string& p, const std::string& price) {
  purchaseCancel("coins", p, price);
}
void AnalyticManager::LogEnergyPurchaseCancel(const std::string& p, const std::string& price) {
  purchaseCancel("chips", p, price);
}
void AnalyticManager::LogPowerupPurchaseCancel(const std::string& p, const std::string& price) {
  purchaseCancel("powerup", p, price);
}

void AnalyticManager::LogcollectiblePurchaseWIthCoins(const std::string& name, int price) {
  ih("collectible_purchased", name);
  // The price goes to Kontagent in the level slot; the in-house event carries the name and the
  // balances but no price.
  kt("collectibles", "purchase", "", name, "", IntToString(price), "");
}

void AnalyticManager::LogPowerupPurchaseWIthCoins(const std::string& name, int price) {
  ih("powerup_purchased", name);
  // Shares its categories with the event in LogPowerupPurchaseSuccess, which leaves the level slot
  // empty; the coin price in that slot marks a purchase made with coins.
  kt("powerups", "purchase", "", name, "", IntToString(price), "");
}

}  // namespace gvb
