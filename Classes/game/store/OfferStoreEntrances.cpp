/*
 * Keeps one replaceable callback for the coin store and one for the energy store, so callers can
 * open either without depending on its screen. Opening passes the event on, or logs and returns
 * false while the callback is empty.
 */
#include "game/store/OfferStoreEntrances.h"

#include "engine/Log.h"

namespace gvb {
namespace OfferStoreEntrances {

namespace {
// Function-local, so it exists by the time of its first use, however early.
Opener& coinStore() {
  static Opener opener;
  return opener;
}
Opener& energyStore() {
  static Opener opener;
  return opener;
}
bool run(const Opener& opener, zephrin::LTEMEventVO* event, const char* which) {
  if (!opener) {
    engine::log("OfferStoreEntrances: no %s store installed", which);
    return false;
  }
  opener(event);
  return true;
}
}  // namespace

void SetCoinStoreOpener(Opener opener) { coinStore() = std::move(opener); }
void SetEnergyStoreOpener(Opener opener) { energyStore() = std::move(opener); }
bool OpenCoinStore(zephrin::LTEMEventVO* event) { return run(coinStore(), event, "coin"); }
bool OpenEnergyStore(zephrin::LTEMEventVO* event) { return run(energyStore(), event, "energy"); }

}  // namespace OfferStoreEntrances
}  // namespace gvb
