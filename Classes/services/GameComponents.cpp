/*
 * Sets up the application's loading hooks and the in-house error tracker once; later calls return
 * at once.
 */
#include "services/GameComponents.h"

#include "data/ZPLoadingStub.h"
#include "services/ZPInhouseErrorTracker.h"

namespace gvb {

void InstallGameComponents() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  zephrin::ZPLoadingStub::InstallApplicationHooks();
  zephrin::ZPInhouseErrorTracker::GetInstance();
}

}  // namespace gvb
