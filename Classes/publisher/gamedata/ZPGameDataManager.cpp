/*
 * Fetches the game configuration and the sheet data by JSON-RPC and turns each answer into a
 * completed, failed or held loading step. The two request methods name the callbacks that receive
 * the reply. Those callbacks check the reply's shape before they store anything, and bad replies
 * and failed calls both end in failStep. The stored flags and dictionaries live in one shared
 * instance, so sheets can be read only after a game-data reply has been accepted.
 */
#include "publisher/gamedata/ZPGameDataManager.h"

#include <json/json.h>

#include "engine/Log.h"
#include "engine/String.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDErrorReporter.h"
#include "framework/QNDJSONParser.h"
#include "framework/ZPGenericUtils.h"
#include "publisher/analytics/ZephrinAnalyticsManager.h"
#include "publisher/startup/ZPSequenceController.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace zephrin {

namespace {

// An argument that the JSON-RPC client sends as a JSON string whatever its
// text looks like: a version "1.10" or an all-digit id stays a text.
std::string quoted(const std::string& text) { return Json::valueToQuotedString(text.c_str()); }

// Null passes straight through, because dynamic_cast of a null pointer gives null. Lookups can
// therefore be chained without a check between them, as GetGameConfigSuccess does with
// "gameConfig" and then "config". A value of another kind, such as a string, also gives null.
engine::Dictionary* dictionaryAt(engine::Object* object, const std::string& key) {
  auto* dictionary = dynamic_cast<engine::Dictionary*>(object);
  return dictionary ? dynamic_cast<engine::Dictionary*>(dictionary->objectForKey(key)) : nullptr;
}

// The reply as report details: a status text or body as it is, a container as
// its JSON text.
std::string detailsOf(engine::Object* reply) {
  if (auto* text = dynamic_cast<engine::String*>(reply)) return text->text();
  return quandor::QNDJSONParser::GetJsonString(reply);
}

std::string prefixedUserId() { return ZPUserDataManager::GetInstance()->GetUserIdWithPrefix(); }

}  // namespace

ZPGameDataManager::ZPGameDataManager() = default;

ZPGameDataManager* ZPGameDataManager::GetInstance() {
  static ZPGameDataManager* instance = new ZPGameDataManager();
  return instance;
}

void ZPGameDataManager::setGameConfig(engine::Dictionary* config) {
  engine::assignRetained(gameConfig_, config);
}

void ZPGameDataManager::setGameData(engine::Dictionary* data) { engine::assignRetained(gameData_, data); }

void ZPGameDataManager::GetGameConfig() { GetInstance()->GetGameConfigPrivate(); }

void ZPGameDataManager::GetGameData() { GetInstance()->GetGameDataPrivate(); }

// The backend takes the arguments by position, and the order here is the reverse of the one in
// GetGameDataPrivate: version, platform, user against user, platform, version.
void ZPGameDataManager::GetGameConfigPrivate() {
  quandor::ZPGenericUtils* device = quandor::ZPGenericUtils::GetInstance();
  quandor::JSONRPCClient::CallServerMethodWithParams(
      this, ENGINE_OBJECT_HANDLER(ZPGameDataManager::GetGameConfigSuccess), this,
      ENGINE_OBJECT_HANDLER(ZPGameDataManager::GetGameConfigFailed), kGetGameConfigMethod,
      quoted(device->GetGameVersion()), quoted(device->GetPlatform()), quoted(prefixedUserId()), "__null__");
}

void ZPGameDataManager::GetGameDataPrivate() {
  quandor::ZPGenericUtils* device = quandor::ZPGenericUtils::GetInstance();
  quandor::JSONRPCClient::CallServerMethodWithParams(
      this, ENGINE_OBJECT_HANDLER(ZPGameDataManager::GetGameDataSuccess), this,
      ENGINE_OBJECT_HANDLER(ZPGameDataManager::GetGameDataFailed), kGetGameDataMethod,
      quoted(prefixedUserId()), quoted(device->GetPlatform()), quoted(device->GetGameVersion()), "__null__");
}

// Touches none of the stored fields, so an earlier configuration or set of sheets stays readable
// after a failed attempt. The report is filed before the sequencer is told, as that call may start
// the step again.
void ZPGameDataManager::failStep(const char* tag, engine::Object* reply) {
  quandor::QNDErrorReporter::Report(tag, detailsOf(reply));
  quandor::ZPSequenceController::GetInstance()->ProcessFailed(kBasicLoading);
}

namespace {
// A static inside a function is built on first use, so a presenter can be set before the manager
// exists and whatever the order of static initialisation.
std::function<void()>& forcedUpdatePresenter() {
  static std::function<void()> presenter;
  return presenter;
}
}  // namespace

void ZPGameDataManager::SetForcedUpdatePresenter(std::function<void()> presenter) {
  forcedUpdatePresenter() = std::move(presenter);
}

void ZPGameDataManager::GetGameConfigSuccess(engine::Object* reply) {
  engine::Dictionary* outer = dictionaryAt(reply, "gameConfig");
  engine::Dictionary* config = dictionaryAt(outer, "config");
  if (!config) {
    // No "gameConfig" object holding a "config" object: not a configuration.
    failStep(kGameConfigReadFailed, reply);
    return;
  }
  quandor::ZPSequenceController* sequencer = quandor::ZPSequenceController::GetInstance();
  // An empty "config" is a valid answer, unlike a missing one. Flags from an earlier reply keep
  // their values.
  if (config->count() == 0) {
    sequencer->ProcessCompleted(kBasicLoading);
    return;
  }
  setGameConfig(config);
  kontagentKey_ = ZPBasicVO::TextValue(config->objectForKey("kontagentKey"));
  // Comes before the update and maintenance checks, so analytics gets its key even when loading is
  // held below.
  ZephrinAnalyticsManager::GetInstance()->ReinitializeKontagent(kontagentKey_, 0);
  maintenance_ = ZPBasicVO::BoolValue(config->objectForKey("isMaintenance"));
  // The forced-update switch sits beside "config", not inside it.
  forceUpdate_ = ZPBasicVO::BoolValue(outer->objectForKey("forceUpdate"));
  leanplumEnabled_ = ZPBasicVO::BoolValue(config->objectForKey("isLeanplumEnabled"));
  zrcEnabled_ = ZPBasicVO::BoolValue(config->objectForKey("zrcEnabled"));

  if (forceUpdate_) {
    // Stored before the presenter runs, so that the presenter can read it through getAppURL.
    // Without a forced update the previous URL stays.
    appURL_ = ZPBasicVO::TextValue(config->objectForKey("forceUpdateUrl"));
    engine::log("[ZPGameDataManager] forced update: %s", appURL_.c_str());
    // Calling an empty std::function throws, hence the test first.
    if (forcedUpdatePresenter()) forcedUpdatePresenter()();
  }
  // Not an alternative to the forced update: with both flags set, the presenter runs and this
  // alert is shown too.
  if (maintenance_) {
    quandor::ZPGenericUtils::GetInstance()->ShowNativeMaintenanceModeAlert(
        ZPBasicVO::TextValue(config->objectForKey("maintenanceTitle")),
        ZPBasicVO::TextValue(config->objectForKey("maintenaceMessage")));
    return;
  }
  // With forceUpdate true and isMaintenance false the code gets here and does nothing, which
  // leaves the step open and holds loading.
  if (!forceUpdate_) sequencer->ProcessCompleted(kBasicLoading);
}

void ZPGameDataManager::GetGameConfigFailed(engine::Object* reply) { failStep(kGameConfigReadFailed, reply); }

// An empty "content" dictionary is accepted and replaces the earlier sheets; only a missing one or
// one of another kind is refused.
bool ZPGameDataManager::gameDataReadComplete(engine::Object* reply) {
  engine::Dictionary* content = dictionaryAt(reply, "content");
  if (!content) return false;
  setGameData(content);
  return true;
}

void ZPGameDataManager::GetGameDataSuccess(engine::Object* reply) {
  if (!gameDataReadComplete(reply)) {
    failStep(kGameDataReadFailed, reply);
    return;
  }
  ZephrinAnalyticsManager::GetInstance()->TrackGameDataLoading();
  // Completed only after the sheets are stored, since later steps may read them at once.
  quandor::ZPSequenceController::GetInstance()->ProcessCompleted(kBasicLoading);
}

void ZPGameDataManager::GetGameDataFailed(engine::Object* reply) { failStep(kGameDataReadFailed, reply); }

// The array still belongs to the game data. A later setGameData releases that data, so a caller
// that keeps the array longer has to retain it.
engine::Array* ZPGameDataManager::getSheetData(const std::string& name) const {
  return gameData_ ? dynamic_cast<engine::Array*>(gameData_->objectForKey(name)) : nullptr;
}

}  // namespace zephrin
