// The HUD tests' stage: the screen harness with the sample package, a fresh
// documents folder and session state, and a loaded player record.
#pragma once

#include "ScreenHarness.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDUserDefaults.h"
#include "game/hud/DefaultHUD.h"
#include "game/hud/InGameHUD.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/widgets/Button.h"
#include "publisher/userdata/ZPUserDataManager.h"
#include "shell/ApplicationPackage.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

namespace hudtest {

// A game screen that shows a HUD: a grey window, then the HUD on top.
class HudHost : public gvb::InteractiveScreen {
 public:
  void Draw() override {
    const engine::Point window[4] = {engine::Point(0, 0), engine::Point(960, 0), engine::Point(960, 640),
                                     engine::Point(0, 640)};
    engine::drawSolidPoly(window, 4, engine::Color4F(0.5f, 0.5f, 0.5f, 1));
    InteractiveScreen::Draw();
    HUDDraw();
  }
};

class HudStage : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    shell::setPackagePath(QND_APP_PACKAGE);
    ASSERT_TRUE(shell::registerDesktopFileSaver(docs_.path()));
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    quandor::QNDUserDefaults::discardForTesting();
    shell::JavaRegistry::clearCalls();
    gvb::GameUtil::discardForTesting();
    session()->setLoadingInProgress(false);
    record_ = new gvb::GVBUserData();
    zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(record_);
    record_->release();
    record_->InitWithDictionary(static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(
        R"({"firstName":"Ann","blobVersion":"24","coins":"1000","highestCoins":"1000","energy":"50"})")));
  }
  void TearDown() override {
    ScreenTest::TearDown();
    zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(nullptr);
    gvb::GameUtil::discardForTesting();
    quandor::QNDUserDefaults::discardForTesting();
    shell::unregisterDesktopFileSaver();
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
  }
  static gvb::GameUtil* session() { return gvb::GameUtil::GetInstance(); }
  static gvb::DefaultHUD* topHud() { return session()->getDefaultHUD(); }
  static gvb::InGameHUD* inRoomHud() { return session()->getInGameHUD(); }
  // The top HUD, laid out, on a host screen pushed on the stack.
  HudHost* showTopHud(int currentScreen) {
    topHud()->LoadContent();
    auto* host = new HudHost();
    host->SetHUD(topHud());
    topHud()->SetCurrentScreen(currentScreen);
    screentest::manager()->AddScreen(host);
    screentest::frame();
    return host;
  }
  // A tap at the design point (x, y) through the screen manager (960 x 640, HD).
  static void tap(float x, float y) {
    screentest::manager()->HandleTouchAtX(static_cast<int>(x * 2), static_cast<int>(y * 2));
    screentest::manager()->HandleTouchEndAtX(static_cast<int>(x * 2), static_cast<int>(y * 2));
  }
  static void tapButton(gvb::Button* b) {
    ASSERT_NE(b, nullptr);
    tap(b->GetCenterX(), b->GetCenterY());
  }

  testsupport::TempDir docs_;
  gvb::GVBUserData* record_ = nullptr;
};

}  // namespace hudtest
