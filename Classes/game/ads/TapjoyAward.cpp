/*
 * Turns offer-wall points into coins in two steps joined by pending_. OnPointsReported sets the
 * flag and asks for the spend; SpendConfirmed clears it, credits the confirmed number, logs it and
 * opens the popup.
 */
#include "game/ads/TapjoyAward.h"

#include <cstdlib>

#include "engine/String.h"
#include "framework/EngineUtils.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDScreenManager.h"
#include "game/ads/AdAdapters.h"
#include "game/ads/AdNatives.h"
#include "game/ads/TapjoyAwardPopup.h"
#include "game/analytics/AnalyticManager.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/round/RoundNotifications.h"
#include "game/session/GVBUserData.h"

namespace gvb {

TapjoyAward* TapjoyAward::GetInstance() {
  static TapjoyAward* instance = new TapjoyAward();
  return instance;
}

TapjoyAward::TapjoyAward() {
  quandor::QNDNotificationCenter::sharedNotificationCenter()->addObserver(
      this, ENGINE_OBJECT_HANDLER(TapjoyAward::SpendConfirmed), kTapjoySpendConfirmed);
}

void TapjoyAward::OnPointsReported(int points) {
  // If 50 points are reported twice before the confirmation, the second report stops here, so one
  // spend is requested.
  if (points <= 0 || pending_) return;
  pending_ = true;
  TapjoyAdapter::GetInstance()->spendTapPoints(points);
}

void TapjoyAward::SpendConfirmed(engine::Object* object) {
  // Cleared before the payload is checked, so a confirmation without a usable number still lets
  // the next report through.
  pending_ = false;
  auto* text = dynamic_cast<engine::String*>(object);
  const long spent = text ? std::strtol(text->text().c_str(), nullptr, 10) : 0;
  // Text without a leading number parses as 0 and is dropped. The upper bound keeps the cast to
  // int exact where long has 64 bits.
  if (spent <= 0 || spent > 0x7fffffffL) return;
  const int coins = static_cast<int>(spent);
  if (GVBUserData* record = GVBUserData::GetInstance()) {
    record->coins += coins;
    QNDGVBGameManager::GetInstance()->DoAddCoins(coins);
    record->SaveUserDataToServer();
  }
  // Comes after the credit because LogCoinSource also sends the record's current coin balance.
  AnalyticManager::LogCoinSource("tapjoy_coin", coins, 0, "");
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
      RoundNotifications::kPlayerDataUpdate, nullptr);
  if (quandor::QNDScreenManager* screens = quandor::EngineUtils::GetInstance()->screenManager)
    screens->AddScreen(new TapjoyAwardPopup(coins));
}

}  // namespace gvb
