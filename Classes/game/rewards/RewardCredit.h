#pragma once

namespace gvb {

class GVBUserData;

// Credits `coins` and `energy` to `record` (may be null: then only the game
// server is told) exactly once towards the shared balance. Each non-zero
// amount goes to the game server (`DoAddCoins`, `DoAddEnergy`). While the game
// server is connected it adds them to the shared balance itself, so the record
// takes them as already confirmed and its next offsets do not carry them to
// the backend a second time; without the game server the record's offsets
// carry them once. Returns true when the game server made the credit.
// Main thread only.
bool CreditCoinsAndEnergy(GVBUserData* record, int coins, int energy);

}  // namespace gvb
