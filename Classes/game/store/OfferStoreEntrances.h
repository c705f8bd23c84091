// Where the room carousel's special-offer button leads for offers whose popup
// type opens a store in offer mode: 3 or 4 the coin store, 5 the energy store.
// The stores install their openers here at launch (the app does); until one
// is installed the button does nothing for those types (logged).
// Main thread only.
#pragma once

#include <functional>

namespace zephrin {
class LTEMEventVO;
}

namespace gvb {
namespace OfferStoreEntrances {

using Opener = std::function<void(zephrin::LTEMEventVO* event)>;

void SetCoinStoreOpener(Opener opener);
void SetEnergyStoreOpener(Opener opener);
// Run the installed opener with the event; false when none is installed.
bool OpenCoinStore(zephrin::LTEMEventVO* event);
bool OpenEnergyStore(zephrin::LTEMEventVO* event);

}  // namespace OfferStoreEntrances
}  // namespace gvb
