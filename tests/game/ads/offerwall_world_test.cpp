// test-labels: gl net threading
// The offer wall end to end on the desktop: the host's offer-wall stand-in
// reads and spends the local world's balance from its own thread; earned
// points become coins once, also on a second carousel load and after a
// restart of the stand-in, and the world's balance is spent once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../hud/HudTestSupport.h"
#include "DesktopOfferWall.h"
#include "FramePump.h"
#include "LocalWorld.h"
#include "NotificationRecorder.h"
#include "game/ads/AdAdapters.h"
#include "game/ads/AdNatives.h"
#include "game/ads/TapjoyAward.h"
#include "game/ads/TapjoyAwardPopup.h"

namespace {

class OfferWallWorld : public hudtest::HudStage {
 protected:
  void SetUp() override {
    HudStage::SetUp();
    gvb::TapjoyAward::GetInstance()->ResetForTesting();
    world_ = std::make_unique<testsupport::LocalWorld>();
    wall_ = std::make_unique<host::DesktopOfferWall>(world_->baseUrl());
    reports_ = std::make_unique<testsupport::NotificationRecorder>(
        std::vector<std::string>{gvb::kTapjoyResponseReceived});
  }
  void TearDown() override {
    reports_.reset();
    wall_.reset();
    world_.reset();
    gvb::TapjoyAward::GetInstance()->ResetForTesting();
    HudStage::TearDown();
  }
  void earn(int points) {
    Json::Value body;
    body["points"] = points;
    world_->control("POST", "/control/offerwall", body);
  }
  long long worldBalance() { return world_->control("GET", "/offerwall/balance")["points"].asInt64(); }
  // The carousel asks for the points; the report goes to the award as the top
  // HUD hands it on; frames until the wall has answered everything.
  void carouselLoad() {
    const std::size_t before = reports_->entries().size();
    gvb::TapjoyAdapter::GetInstance()->getTapPoints();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return reports_->entries().size() > before; }));
    gvb::TapjoyAward::GetInstance()->OnPointsReported(
        std::stoi(reports_->texts(gvb::kTapjoyResponseReceived).back()));
    ASSERT_TRUE(wall_->waitIdle());
    screentest::frames(3);
  }
  int popupsSeen() {
    auto* p = dynamic_cast<gvb::TapjoyAwardPopup*>(screentest::top());
    if (!p) return 0;
    p->HandleBackButton();
    screentest::frames(2);
    return 1;
  }

  std::unique_ptr<testsupport::LocalWorld> world_;
  std::unique_ptr<host::DesktopOfferWall> wall_;
  std::unique_ptr<testsupport::NotificationRecorder> reports_;
};

TEST_F(OfferWallWorld, EarnedPointsBecomeCoinsOnceAcrossLoadsAndARestart) {
  earn(1500);
  carouselLoad();
  EXPECT_EQ(record_->coins, 2500);
  EXPECT_EQ(popupsSeen(), 1);
  EXPECT_EQ(worldBalance(), 0);

  carouselLoad();  // a second carousel load: nothing left on the wall
  EXPECT_EQ(record_->coins, 2500);
  EXPECT_EQ(popupsSeen(), 0);

  // The stand-in starts again (a restart); points earned meanwhile come once.
  wall_.reset();
  gvb::TapjoyAward::GetInstance()->ResetForTesting();
  wall_ = std::make_unique<host::DesktopOfferWall>(world_->baseUrl());
  earn(200);
  carouselLoad();
  carouselLoad();
  EXPECT_EQ(record_->coins, 2700);
  EXPECT_EQ(worldBalance(), 0);
}

TEST_F(OfferWallWorld, TheWallShowsNothingAndReportsItsClose) {
  testsupport::NotificationRecorder closes(std::vector<std::string>{gvb::kTapjoyViewClosed});
  gvb::TapjoyAdapter::GetInstance()->ShowOffers();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return closes.entries().size() == 1; }));
  gvb::AdColonyAdapter::DisplayAd();
  gvb::AppLovinAdapter::DisplayInterstitial();
  EXPECT_TRUE(wall_->waitIdle());
}

}  // namespace
