/*
 * Copies a store pack's record into members and answers how many of a numbered power-up the pack
 * holds.
 */
#include "game/session/PowerUpPackVO.h"

#include <string>

namespace gvb {

void PowerUpPackVO::SetVOVariables() {
  SetVOVariable(&id_, "id");
  SetVOVariable(&name_, "name");
  SetVOVariable(&type_, "type");
  SetVOVariable(&value_, "value");
  SetVOVariable(&symbol_, "symbol");
  SetVOVariable(&quantity_, "quantity");
  SetVOVariable(&feedImageURL_, "feedImageURL");
  SetVOVariable(&powerups_, "powerups");
}

int PowerUpPackVO::GetPowerItem(int number) const {
  // Without a "powerups" dictionary every count is 0; GetPowerItem(3) looks up "powerItem3",
  // GetPowerItem(9) gives 0.
  if (!powerups_ || number < 1 || number > 8) return 0;
  return IntValue(powerups_->objectForKey("powerItem" + std::to_string(number)));
}

}  // namespace gvb
