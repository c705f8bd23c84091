// The game configuration and the game-data sheets from the backend.
//
// Both documents are fetched by loading steps of "ZPLoadingEvents::BasicLoading"
// (GetGameConfig, GetGameData), which report their outcome to the step
// sequencer by that name:
//  - "GameData.getGameConfig" [game version, platform, prefixed user id]
//    replies {"gameConfig": {"forceUpdate": bool, "config": {...}}}. An empty
//    "config" completes the step and stores nothing. Otherwise the switches
//    are kept ("kontagentKey", "isMaintenance", "isLeanplumEnabled",
//    "zrcEnabled" from "config"; "forceUpdate" from beside it). A forced
//    update keeps "forceUpdateUrl" as the application URL, maintenance shows
//    the native alert ("maintenanceTitle", "maintenaceMessage"); either one
//    leaves the step uncompleted, which stops loading. Otherwise the step
//    completes.
//  - "GameData.getGameData" [prefixed user id, platform, game version]
//    replies {"content": {sheet name: [record, ...], ...}}; the content is
//    kept and the step completes.
// A failed call, or a reply without those members or with members of another
// kind, files the error report "GameConfig Read Failed" / "GameData Read
// Failed" with the reply as details (a status text or body as it is, a reply
// object as its JSON text; no owner id) and fails the step, so the sequencer
// retries it; what was kept before stays.
//
// The arguments travel as JSON strings, so versions ("1.10", "2.0") and ids
// arrive as the texts they are.
//
// Sheets are served as arrays of value objects by GetVOArray, built afresh
// from the current game data on each call.
//
// Threads: main thread only.
#pragma once

#include <functional>
#include <string>
#include <type_traits>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "publisher/gamedata/ZPBasicVO.h"
#include "publisher/startup/LoadingNotifications.h"

namespace zephrin {

class ZPGameDataManager : public engine::Object {
 public:
  static constexpr const char* kGetGameConfigMethod = "GameData.getGameConfig";
  static constexpr const char* kGetGameDataMethod = "GameData.getGameData";
  static constexpr const char* kBasicLoading = LoadingSequences::kBasicLoading;
  static constexpr const char* kGameConfigReadFailed = "GameConfig Read Failed";
  static constexpr const char* kGameDataReadFailed = "GameData Read Failed";

  // The process-wide manager, created on the first call and never freed. All
  // flags start false, the texts empty, the dictionaries null.
  static ZPGameDataManager* GetInstance();

  virtual engine::Dictionary* getGameConfig() const { return gameConfig_; }
  // Retains the new dictionary, releases the old.
  virtual void setGameConfig(engine::Dictionary* config);
  virtual engine::Dictionary* getGameData() const { return gameData_; }
  virtual void setGameData(engine::Dictionary* data);

  // Runs when a configuration asks for a forced update (the game shows its
  // update notice there); null: nothing is shown. Main thread.
  static void SetForcedUpdatePresenter(std::function<void()> presenter);

  // Loading steps: start the backend call (see above).
  static void GetGameConfig();
  static void GetGameData();
  void GetGameConfigPrivate();
  void GetGameDataPrivate();

  // The JSON-RPC callbacks: reply is the reply's "result" on success, the
  // client's status text or the raw body on failure.
  void GetGameConfigSuccess(engine::Object* reply);
  void GetGameConfigFailed(engine::Object* reply);
  void GetGameDataSuccess(engine::Object* reply);
  void GetGameDataFailed(engine::Object* reply);
  // Keeps reply["content"] as the game data. False, and nothing kept, when the
  // reply is not a dictionary or its "content" is missing or not a dictionary.
  bool gameDataReadComplete(engine::Object* reply);

  // The sheet array of that name, or null when there is no game data, no such
  // sheet, or the entry is not an array.
  engine::Array* getSheetData(const std::string& name) const;

  // A new autoreleased array of T (a ZPBasicVO), one per record of the sheet
  // in order, each read with InitWithDictionary. The walk stops at the first
  // element that is not a record (JSON null). A missing sheet gives an empty
  // array. The array owns the value objects; the records are shared with the
  // game data.
  template <class T>
  engine::Array* GetVOArray(const std::string& name) const;

  bool isLeanplumEnabled() const { return leanplumEnabled_; }
  bool isZRCEnabled() const { return zrcEnabled_; }
  bool isMaintenance() const { return maintenance_; }
  bool isForceUpdate() const { return forceUpdate_; }
  const std::string& GetKontagentKey() const { return kontagentKey_; }
  const std::string& getAppURL() const { return appURL_; }
  void SetAppURL(const std::string& url) { appURL_ = url; }

 private:
  ZPGameDataManager();
  // Files the error report with the reply as details and fails the loading step.
  void failStep(const char* tag, engine::Object* reply);

  std::string kontagentKey_;
  std::string appURL_;
  bool maintenance_ = false;
  bool forceUpdate_ = false;
  bool zrcEnabled_ = false;
  bool leanplumEnabled_ = false;
  engine::Dictionary* gameConfig_ = nullptr;
  engine::Dictionary* gameData_ = nullptr;
};

template <class T>
engine::Array* ZPGameDataManager::GetVOArray(const std::string& name) const {
  static_assert(std::is_base_of<ZPBasicVO, T>::value, "GetVOArray builds value objects");
  engine::Array* objects = engine::Array::create();
  engine::Array* sheet = getSheetData(name);
  if (!sheet) return objects;
  for (engine::Object* element : *sheet) {
    auto* record = dynamic_cast<engine::Dictionary*>(element);
    if (!record) break;
    T* object = new T();  // autoreleased by its constructor; the array keeps it
    object->InitWithDictionary(record);
    objects->addObject(object);
  }
  return objects;
}

}  // namespace zephrin
