#include "publisher/startup/ZPNetworkManager.h"

#include "engine/Clock.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/ZPGenericUtils.h"

namespace zephrin {

namespace {
// Shared by every caller of CheckNetworkWithDelay; main thread only.
int gPollCounter = 0;
}  // namespace

ZPNetworkManager::ZPNetworkManager() : creationTime_(static_cast<int>(engine::clock().unixTime())) {}

ZPNetworkManager* ZPNetworkManager::GetInstance() {
  static ZPNetworkManager* instance = new ZPNetworkManager();
  return instance;
}

bool ZPNetworkManager::UpdateNetworkStatus() {
  // One answer decides both the announcement and the flag, so the flag always
  // agrees with what was announced.
  const bool online = quandor::ZPGenericUtils::GetInstance()->IsConnectedToNetwork();
  if (online != connected_) {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
        connected_ ? kConnectionLost : kConnectionGain);
    connected_ = online;
  }
  return connected_;
}

void ZPNetworkManager::CheckNetworkWithDelay(int /*delay*/) {
  ++gPollCounter;
  const int interval = connected_ ? kOnlinePollInterval : kOfflinePollInterval;
  if (gPollCounter > interval) {
    UpdateNetworkStatus();
    gPollCounter = 0;
  }
}

}  // namespace zephrin
