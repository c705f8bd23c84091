// Shared set-up of the session-state tests: a fresh documents folder and
// settings store, a moved clock, game data from JSON text, a player record in
// the user-data manager, a known server time, a fresh session state with its
// links cleared and a fresh recording audio backend; watches on the loading
// stub's and the framework loading screen's screen changes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestAssetServer.h"
#include "TestSupport.h"
#include "engine/Audio.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDLoadingScreen.h"
#include "framework/QNDUserDefaults.h"
#include "game/lobby/RoomSelectionScreen.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/startup/ZPLoadingStub.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace sessiontest {

// The loading stub's loading screens while alive: each time LoadGame /
// ReloadWith shows one it notes whether the launching screen is a room
// carousel and the player id the stub has stored then ("USER_ID_KEY"), and
// shows nothing. The stub is reset before and after.
class LoadingStubWatch {
 public:
  struct Showing {
    bool carousel;
    std::string storedUserId;
  };
  LoadingStubWatch() {
    stub()->ResetForTesting();
    zephrin::ZPLoadingStub::SetLoadingScreenMaker([this]() -> quandor::QNDGameScreen* {
      showings_.push_back(
          {dynamic_cast<gvb::RoomSelectionScreen*>(stub()->getLaunchingScreen()) != nullptr,
           quandor::QNDUserDefaults::standardUserDefaults()->getString(zephrin::ZPLoadingStub::kUserIdKey)});
      return nullptr;
    });
  }
  ~LoadingStubWatch() {
    zephrin::ZPLoadingStub::SetLoadingScreenMaker(nullptr);
    stub()->ResetForTesting();
  }
  LoadingStubWatch(const LoadingStubWatch&) = delete;
  LoadingStubWatch& operator=(const LoadingStubWatch&) = delete;

  const std::vector<Showing>& showings() const { return showings_; }
  static zephrin::ZPLoadingStub* stub() { return zephrin::ZPLoadingStub::GetInstance(); }

 private:
  std::vector<Showing> showings_;
};

// The changes the framework loading screen was asked for with a screen of
// class Screen since the object was made: each ask is taken as the change's
// next screen or, while an earlier change still waits to push its screen,
// refused with a line in log (refusals are counted whatever the screen). Look
// after each step that may ask: two asks taken between two looks count once.
template <class Screen>
class LoadingScreenAsks {
 public:
  explicit LoadingScreenAsks(const testsupport::LogCapture& log)
      : log_(log), last_(quandor::QNDLoadingScreen::GetInstance()->GetNextScreen()), refused_(-refusals()) {}
  int count() {
    quandor::QNDGameScreen* next = quandor::QNDLoadingScreen::GetInstance()->GetNextScreen();
    if (next != last_) {
      last_ = next;
      if (dynamic_cast<Screen*>(next)) ++taken_;
    }
    return taken_ + refused_ + refusals();
  }

 private:
  int refusals() const {
    int n = 0;
    for (const std::string& line : log_.lines())
      n += line.find("[QNDLoadingScreen] A screen change is already running") != std::string::npos;
    return n;
  }

  const testsupport::LogCapture& log_;
  const quandor::QNDGameScreen* last_;
  int taken_ = 0;
  int refused_;
};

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
