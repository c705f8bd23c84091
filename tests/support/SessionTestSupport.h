// Shared set-up of the session-state tests: a fresh documents folder and
// settings store, a moved clock, game data from JSON text, a player record in
// the user-data manager, a known server time, a fresh session state with its
// links cleared and a fresh recording audio backend.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "TestAssetServer.h"
#include "TestSupport.h"
#include "engine/Audio.h"
#include "framework/QNDJSONParser.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace sessiontest {

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::AudioEngine::instance().setBackend(nullptr);
    gvb::GameUtil::links() = gvb::GameUtil::Links();
    gvb::GameUtil::discardForTesting();
    zephrin::ZPUserDataManager::GetInstance()->ResetForTesting();
    zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(nullptr);
    setGameData("{}");
  }
  void TearDown() override {
    testsupport::deliver();
    gvb::GameUtil::discardForTesting();
    gvb::GameUtil::links() = gvb::GameUtil::Links();
    zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(nullptr);
    zephrin::ZPGameDataManager::GetInstance()->setGameData(nullptr);
    engine::AudioEngine::instance().setBackend(nullptr);
    testsupport::deliver();
  }

  static void setGameData(const std::string& json) {
    auto* data = dynamic_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(json));
    ASSERT_NE(data, nullptr) << json;
    zephrin::ZPGameDataManager::GetInstance()->setGameData(data);
  }
  // A new player record held by the user-data manager.
  static gvb::GVBUserData* installRecord() {
    auto* record = new gvb::GVBUserData();
    zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(record);
    record->release();
    return record;
  }
  // A dictionary parsed from JSON, retained for a record member.
  static engine::Dictionary* retainedDictionary(const std::string& json) {
    auto* d = dynamic_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(json));
    if (d) d->retain();
    return d;
  }
  // The server time as a "User.getServerTime" reply would set it.
  static void setServerTime(long long seconds) {
    zephrin::ZPUserDataManager::GetInstance()->GetServerTimeSuccess(
        quandor::QNDJSONParser::ParseData("{\"data\":{\"time\":\"" + std::to_string(seconds) + "\"}}"));
  }
  static std::vector<std::string> audioCalls() {
    return engine::AudioEngine::instance().recording()->callTexts();
  }

  testdata::Documents docs;
  testsupport::ClockScope clock;
};

}  // namespace sessiontest
