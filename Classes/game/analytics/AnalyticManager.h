// The game's analytics facade: static functions through which screens and
// managers log what the player does. Each gathers the event's texts (the
// selected room, card counts, prices, and the player's coins, XP and energy
// at the moment of the call) and calls the analytics hub, always as the
// bingo hub (zephrin::ZPBingoAnalyticsManager::GetInstance), and in a few
// places the social network's app events (zephrin::ZPSocialAppEvents).
//
// Initialize(mode) at launch creates the hub's four sinks: the in-house
// tracker, Flurry, Adjust and the social network's app events. The Kontagent
// events built here reach no service unless a Kontagent sink is created.
//
// A validated purchase and each level gained reach the social network twice:
// once from the hub's own tracker (called by the publisher's in-app manager or
// by LogLevelUp through the hub) and once from the facade itself.
//
// Coins and XP are truncated toward zero, energy is the whole count, all as
// decimal text; "" without a player record. Price texts become doubles by
// the C library's leading-number parse (0 when none).
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace gvb {

class AnalyticManager {
 public:
  static constexpr const char* kSocialNetworkAppId = "318046227712944";
  static constexpr const char* kFlurryApiKey = "HTB4K2Q9ZR7M1XW5N8PD";
  static constexpr const char* kAdjustAppToken = "q3v8k1m5x9za";

  // SetInGameCurrencyNames("coins", "chips"), then the in-house tracker (the
  // build's tracker address), Flurry, Adjust (with mode) and the social sink.
  static void Initialize(int mode);
  // The address Initialize gives the in-house tracker: the build's tracker
  // address unless set before (a desktop run against a local world).
  static void SetTrackerURL(const std::string& url);

  static std::string GetCoinsAsString();
  static std::string GetXpAsString();
  static std::string GetEnergyAsString();
  static std::string IntToString(int value);
  // The selected room's name ("" when none) and the round's card count.
  static std::string RoomName();
  static int CardCount();

  static void LogLoadingStart();
  static void LogLoadingEnd();
  static void LogCoinPurchaseValidationStart(const std::string&, const std::string&, const std::string&) {}
  static void LogEnergyPurchaseValidationStart(const std::string&, const std::string&, const std::string&) {}
  static void LogPowerupPurchaseValidationStart(const std::string&, const std::string&, const std::string&) {}
  static void LogCoinPurchaseSuccess(const std::string& productId, const std::string& price,
                                     const std::string& unused, int creditedAmount);
  static void LogEnergyPurchaseSuccess(const std::string& productId, const std::string& price,
                                       const std::string& unused, int creditedAmount);
  static void LogPowerupPurchaseSuccess(const std::string& productId, const std::string& price,
                                        const std::string& unused, int creditedAmount,
                                        const std::string& itemName);
  static void LogAchievementEarned(const std::string& achievement);
  static void StartSession();
  static void StopSession();
  static void LogOutOfCoinsGUIEvent(const std::string& button);
  static void LogOutOfEnergyGUIEvent(const std::string& button);
  static void LogCardSelection(const std::string& room, int cardCount, int cardPrice);
  static void LogRoomSelection(const std::string& room);
  static void LogCollectibleSetComplete(const std::string& setName);
  static void LogCollectibleOnTreasureBox(const std::string& name);
  static void LogPowerupActivated(const std::string& name);
  static void LogLevelUp(int level, int previousLevel);
  static void LogGameSessionStart(const std::string& room);
  static void LogGameSessionEnd(const std::string& room);
  static void LogGameSessionQuit(const std::string& room);
  static void LogBingoWonEvent();
  static void LogCoinSink(const std::string& item, int amount, const std::string& where);
  static void LogEnergySink(const std::string& item, int amount, const std::string& where);
  static void LogCoinSource(const std::string& item, int amount, int sourceType, const std::string& where);
  static void LogEnergySource(const std::string& item, int amount, int sourceType, const std::string& where);
  static void LogCoinPurchaseFail(const std::string& productId, const std::string& reason,
                                  const std::string& price);
  static void LogEnergyPurchaseFail(const std::string& productId, const std::string& reason,
                                    const std::string& price);
  static void LogPowerupPurchaseFail(const std::string& productId, const std::string& reason,
                                     const std::string& price);
  static void LogCoinPurchaseCancel(const std::string& productId, const std::string& price);
  static void LogEnergyPurchaseCancel(const std::string& productId, const std::string& price);
  static void LogPowerupPurchaseCancel(const std::string& productId, const std::string& price);
  static void LogcollectiblePurchaseWIthCoins(const std::string& name, int price);
  static void LogPowerupPurchaseWIthCoins(const std::string& name, int price);

  static int GetPlatform() { return _platform; }
  static int GetAnalyticsMode() { return _analyticsMode; }

 private:
  static void purchaseSuccess(const std::string& productId, const std::string& price, int creditedAmount);
  static void purchaseFail(const char* type, const std::string& productId, const std::string& reason,
                           const std::string& price);
  static void purchaseCancel(const char* type, const std::string& productId, const std::string& price);

  static int _platform;
  static int _analyticsMode;
  static int64_t loadingStart_;
  static std::string& trackerUrl();
};

}  // namespace gvb
