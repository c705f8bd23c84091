// The stage of the card selection and waiting room tests: the HUD stage (the
// sample package, a fresh documents folder, session state and player record)
// with the first sample room's art ("R2_", from the package's staging folder)
// in the documents folder's "Assets/BingoMachines", that room selected with
// its card prices and first-place reward, and the device online or offline as
// the test sets it. Main thread only.
#pragma once

#include <filesystem>
#include <string>

#include "../hud/HudTestSupport.h"
#include "framework/ZPGenericUtils.h"
#include "game/session/RewardVO.h"
#include "game/session/TournamentVO.h"
#include "shell/JavaBridge.h"

namespace cardstest {

inline constexpr const char* kPrefix = "R2_";
inline constexpr int kRoomId = 2;
inline constexpr int kPrices[4] = {2, 4, 6, 8};

class CardsStage : public hudtest::HudStage {
 protected:
  void SetUp() override {
    HudStage::SetUp();
    namespace fs = std::filesystem;
    const fs::path machines = fs::path(docs_.path()) / "Assets" / "BingoMachines";
    fs::create_directories(machines);
    const fs::path bundle = fs::path(QND_ROOMS_STAGE) / "bundles" / "lighthouse_v1";
    ASSERT_TRUE(fs::is_directory(bundle)) << bundle;
    for (const auto& f : fs::directory_iterator(bundle))
      fs::copy_file(f.path(), machines / f.path().filename(), fs::copy_options::overwrite_existing);

    shell::useJavaRegistry();
    shell::JavaRegistry::add(quandor::ZPGenericUtils::kJavaClass, "IsConnectedToNetwork", "()Z",
                             [this](const shell::JavaArgs&) { return shell::JavaValue(online_); });
    shell::JavaRegistry::add(quandor::ZPGenericUtils::kJavaClass, "SetAutomaticSleepModeDisable", "(Z)V",
                             [](const shell::JavaArgs&) { return shell::JavaValue(); });

    auto* rewards = engine::Dictionary::create();
    auto* first = new gvb::RewardVO();
    first->InitWithDictionary(dict(R"({"id":"r_1","coins":1500,"energy":5})"));
    rewards->setObject(first, "r_1");
    session()->setRewards(rewards);
    session()->setRoomPrefix(kPrefix);
    auto* room = new gvb::TournamentVO();
    room->InitWithDictionary(dict(R"({"id":")" + std::to_string(kRoomId) +
                                  R"(","name":"lighthouse","type":"normal","card1":"2","card2":"4",)"
                                  R"("card3":"6","card4":"8","winner1":"r_1"})"));
    session()->setSelectedTournamentVO(room);
  }
  void TearDown() override {
    HudStage::TearDown();
    shell::JavaRegistry::remove(quandor::ZPGenericUtils::kJavaClass, "IsConnectedToNetwork", "()Z");
    shell::JavaRegistry::remove(quandor::ZPGenericUtils::kJavaClass, "SetAutomaticSleepModeDisable", "(Z)V");
  }
  static engine::Dictionary* dict(const std::string& json) {
    return static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(json));
  }

  bool online_ = true;
};

}  // namespace cardstest
