// test-labels: gl
// The rate-us, like-us and round-interrupted popups: which button does what,
// the review flags they clear, and the back key.
#include <gtest/gtest.h>

#include "StoreStage.h"
#include "framework/QNDUserDefaults.h"
#include "game/popups/GVBNewsUpdatePopup.h"
#include "game/popups/SystemPopups.h"
#include "game/widgets/ExitGamePopup.h"
#include "shell/JavaRegistry.h"

namespace {

using namespace screentest;

// Runs on the store stage and adds popup seams that return to their defaults after each test, and
// a count of the web pages opened through the Java bridge.
class SystemPopups : public storetest::StoreStage {
 protected:
  void TearDown() override {
    // A test may put lambdas here that capture its own locals by reference, and those locals are
    // gone by now. The defaults go in before the base tears down, so a popup that leaves during
    // teardown cannot call into them.
    gvb::SystemPopupSeams::Get() = gvb::SystemPopupSeams();
    StoreStage::TearDown();
  }
  static std::size_t urlsOpened() {
    // The number covers the calls recorded so far, so a test reads it before an action and
    // compares the difference.
    return shell::JavaRegistry::callsOf("com/quandor/qndjavalib/ZPGenericUtils", "OpenURL").size();
  }
};

TEST_F(SystemPopups, RateUsClearsItsFlagAndYesWinsOverLater) {
  session()->setShowRateUs(true);
  auto* popup = show(new gvb::RateUsPopup());
  EXPECT_FALSE(session()->getShowRateUs());
  // A button whose name holds both keys is the "Yes" button.
  auto* both = static_cast<gvb::Button*>(
      popup->CreateCustomObject("RateUsPopup_00/YesLater", "Button", 240, 60, 80, 30));
  ASSERT_NE(both, nullptr);
  const std::size_t before = urlsOpened();
  // Runs the button's action directly, with no touch, so what follows shows how the name was read.
  both->ProcessButton();
  EXPECT_EQ(urlsOpened(), before + 1);
  EXPECT_EQ(quandor::QNDUserDefaults::standardUserDefaults()->getString("isRateUsClicked"), "1");
  EXPECT_TRUE(popup->IsExitRequested());
  reset();

  auto* later = show(new gvb::RateUsPopup());
  later->HandleBackButton();
  EXPECT_TRUE(later->IsExitRequested());
  // Still one more than at the start, which is the page the "Yes" button opened: leaving by the
  // back key opens none.
  EXPECT_EQ(urlsOpened(), before + 1);
}

TEST_F(SystemPopups, LikeUsShowsTheLikeButtonAtItsHolderAndHidesItBeforeLeaving) {
  std::vector<std::string> calls;
  // Both seams are replaced before the popup is made and write to one list, so the final
  // comparison checks the order as well as the number of calls: one show, then one hide.
  gvb::SystemPopupSeams::Get().showLikeButton = [&](const std::string& page, int x, int y) {
    calls.push_back("show " + std::to_string(x) + "," + std::to_string(y));
    EXPECT_NE(page.find("fref=ts"), std::string::npos);
  };
  gvb::SystemPopupSeams::Get().hideLikeButton = [&] { calls.push_back("hide"); };
  session()->setShowLikeUs(true);
  auto* popup = new gvb::LikeUsPopup();
  EXPECT_FALSE(session()->getShowLikeUs()) << "cleared when made";
  show(popup);
  popup->HandleBackButton();
  EXPECT_TRUE(popup->IsExitRequested());
  EXPECT_EQ(calls, (std::vector<std::string>{"show 240,170", "hide"}));
}

TEST_F(SystemPopups, TheInterruptedNoticeClosesByItsButtonsAndNotByTheBackKey) {
  auto* notice = show(new gvb::GameInterruptedScreen());
  ASSERT_NE(notice->GetOkButton(), nullptr);
  ASSERT_NE(notice->GetCloseButton(), nullptr);
  tapButton(notice->GetOkButton());
  EXPECT_TRUE(notice->IsExitRequested());
  reset();
  auto* again = show(new gvb::GameInterruptedScreen());
  // The back key leads to the exit popup instead. The frame lets that popup reach the top of the
  // stack before it is looked up.
  again->HandleBackButton();
  frame();
  EXPECT_NE(topAs<gvb::ExitGamePopup>(), nullptr);
}

TEST_F(SystemPopups, AForcedUpdateShowsTheUpdateNoticeThatOnlyItsButtonLeaves) {
  // Must be in place before the config arrives, since handling a config with forceUpdate set is
  // what calls it.
  zephrin::ZPGameDataManager::SetForcedUpdatePresenter(
      [] { manager()->AddScreen(new gvb::GVBNewsUpdatePopup("GVNews")); });
  zephrin::ZPGameDataManager::GetInstance()->GetGameConfigSuccess(quandor::QNDJSONParser::ParseData(
      R"({"gameConfig":{"forceUpdate":true,"config":{"forceUpdateUrl":"http://127.0.0.1/app"}}})"));
  // The presenter is static state, so it is cleared once it has served, or it would carry over
  // into later tests.
  zephrin::ZPGameDataManager::SetForcedUpdatePresenter(nullptr);
  frame();
  auto* notice = topAs<gvb::GVBNewsUpdatePopup>();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->GetLayoutName(), "GVNews");
  notice->HandleBackButton();
  frame();
  // Comparing with the same pointer rules out a second notice on top as well as a closed one.
  EXPECT_EQ(topAs<gvb::GVBNewsUpdatePopup>(), notice) << "the back key leaves it up";
  const std::size_t before = urlsOpened();
  ASSERT_TRUE(screentest::tap(notice, "GVNews_00/DownloadBtn"));
  EXPECT_EQ(urlsOpened(), before + 1);
  EXPECT_TRUE(notice->IsExitRequested());
}

}  // namespace
