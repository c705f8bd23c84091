/*
 * Adds a reward to the local record, sends it to the game server and, if that was connected, marks
 * it as confirmed.
 */
#include "game/rewards/RewardCredit.h"

#include "engine/Engine.h"
#include "framework/QNDString.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/session/GVBUserData.h"

namespace gvb {

bool CreditCoinsAndEnergy(GVBUserData* record, int coins, int energy) {
  QNDGVBGameManager* server = QNDGVBGameManager::GetInstance();
  // Read before anything is sent, so one answer decides both the confirmation below and the return
  // value.
  const bool told = server->GetConnectionStatus();
  if (record) {
    record->coins += coins;
    record->energy += energy;
  }
  if (coins) server->DoAddCoins(coins);
  if (energy) server->DoAddEnergy(energy);
  // For 50 coins and 0 energy while connected, the confirmed entry holds 50, 0 and 0 xp.
  if (record && told && (coins || energy)) {
    // The game server adds these to the shared balance: they are confirmed.
    auto* added = engine::Dictionary::create();
    added->setObject(quandor::QNDString::createWithInt(coins), "coins");
    added->setObject(quandor::QNDString::createWithInt(energy), "energy");
    added->setObject(quandor::QNDString::createWithInt(0), "xp");
    record->UpdateOffsetUserDataDictionary(added);
  }
  return told;
}

}  // namespace gvb
