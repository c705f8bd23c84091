// The store screens' stage: the HUD tests' stage (sample package, documents
// folder, a loaded record) with the local world's sample store packs and
// power packs loaded as the game's data, and a level table whose ids are the
// level numbers. Main thread only.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "../hud/HudTestSupport.h"
#include "framework/InAppHelper.h"
#include "game/session/LevelVO.h"
#include "game/session/PowerUpPackVO.h"
#include "game/store/GVBInAppManager.h"
#include "game/store/StoreEntrances.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/inapp/ZPCoinPackageVO.h"
#include "publisher/inapp/ZPInAppManager.h"

namespace storetest {

inline engine::Object* sheet(const std::string& name) {
  std::ifstream in(std::string(QND_FIXTURE_SHEETS) + "/" + name + ".json");
  std::stringstream text;
  text << in.rdbuf();
  return quandor::QNDJSONParser::ParseData(text.str());
}

// Levels 1..6 (ids = level numbers): coins 100 · id, energy id.
inline engine::Object* levelSheet() {
  std::string json = "[";
  for (int id = 1; id <= 6; ++id)
    json += (id > 1 ? "," : "") + std::string("{\"id\":") + std::to_string(id) +
            ",\"xpRequired\":" + std::to_string((id - 1) * 100) +
            ",\"coinReward\":" + std::to_string(id * 100) + ",\"energyReward\":" + std::to_string(id) + "}";
  return quandor::QNDJSONParser::ParseData(json + "]");
}

class StoreStage : public hudtest::HudStage {
 protected:
  void SetUp() override {
    HudStage::SetUp();
    auto* data = engine::Dictionary::create();
    data->setObject(sheet("inAppPurchase"), "inAppPurchase");
    data->setObject(sheet("powerUpPacksCanvas"), "powerUpPacksCanvas");
    data->setObject(levelSheet(), "levels");
    zephrin::ZPGameDataManager::GetInstance()->setGameData(data);
    quandor::InAppHelper::GetInstance()->ResetForTesting();
    inApp()->ResetForTesting();
    inApp()->Initialize(zephrin::PlatFormAndroid, "com.corvessa.harlowtidebingo", zephrin::kInAppModeLive,
                        zephrin::kKontagentModeLive);
    inApp()->LoadProducts();
    engine::Array* packs =
        zephrin::ZPGameDataManager::GetInstance()->GetVOArray<gvb::PowerUpPackVO>("powerUpPacksCanvas");
    for (engine::Object* o : *packs)
      session()->getPowerUpVOs()->setObject(o, static_cast<gvb::PowerUpPackVO*>(o)->getId());
    gvb::GVBInAppManager::GetInstance()->setCurrentInAppVO(nullptr);
    gvb::StoreSeams::Get() = gvb::StoreSeams();
  }
  void TearDown() override {
    HudStage::TearDown();
    gvb::StoreSeams::Get() = gvb::StoreSeams();
    gvb::GVBInAppManager::GetInstance()->setCurrentInAppVO(nullptr);
    inApp()->ResetForTesting();
    quandor::InAppHelper::GetInstance()->ResetForTesting();
    zephrin::ZPGameDataManager::GetInstance()->setGameData(nullptr);
  }
  static zephrin::ZPInAppManager* inApp() { return zephrin::ZPInAppManager::GetInstance(); }
  static zephrin::ZPCoinPackageVO* pack(const std::string& id) {
    return inApp()->GetInAppVOWithOutPackName(id);
  }
  // The pack the game's in-app manager was last asked to buy, or "".
  static std::string bought() {
    zephrin::ZPCoinPackageVO* p = gvb::GVBInAppManager::GetInstance()->getCurrentInAppVO();
    return p ? p->getId() : "";
  }
  // Pushes screen and lays it out.
  template <class S>
  static S* show(S* screen) {
    screentest::manager()->AddScreen(screen);
    screentest::frame();
    return screen;
  }
  template <class S>
  static S* topAs() {
    return dynamic_cast<S*>(screentest::manager()->GetTopScreen());
  }
  // A fresh stack for the next case.
  void reset() {
    screentest::settle();
    gvb::GVBInAppManager::GetInstance()->setCurrentInAppVO(nullptr);
  }
};

}  // namespace storetest
