// test-labels: threading
// The advertising, offer-wall and revenue bridges: each operation's Java
// class, method, signature and arguments; opening and closing the offer wall
// (the waiting room given up, the music muted and brought back only when the
// player has it on, one close observation however often it opens); spending
// nothing for no points; and the offer wall's natives called from a thread of
// the shell's own, delivered on the main thread.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FramePump.h"
#include "JavaFake.h"
#include "NotificationRecorder.h"
#include "engine/Audio.h"
#include "engine/Thread.h"
#include "game/ads/AdAdapters.h"
#include "game/ads/AdNatives.h"
#include "game/round/RoundNotifications.h"
#include "game/session/GameUtil.h"

namespace {

using shell::JavaArgs;
using shell::JavaValue;
using testsupport::JavaFake;

// Each test puts a JavaFake in the place of a Java class, calls a C++ adapter and reads back the
// calls the fake recorded. The other direction is tested by calling the shell's native entry
// points directly; what they post reaches observers and recorders when the test delivers it. The
// GameUtil instance and the music volume are shared by the whole process, so the fixture puts them
// in a known state first.
class AdAdapters : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    gvb::GameUtil::discardForTesting();
    engine::AudioEngine::instance().setBackgroundMusicVolume(1);
    testsupport::deliverFrames(2);
  }
  void TearDown() override {
    // The frames run before GameUtil is discarded, so a post still waiting at the end of a test is
    // delivered while the instance it was made under exists.
    testsupport::deliverFrames(2);
    gvb::GameUtil::discardForTesting();
  }
  static float musicVolume() { return engine::AudioEngine::instance().getBackgroundMusicVolume(); }
};

// The five fakes live side by side, so a call sent to the wrong class misses its row. No two rows
// share a method name, which lets a row expect a count of exactly 1 although the fakes keep the
// calls of earlier rows.
TEST_F(AdAdapters, EachOperationCallsItsJavaMethodWithItsSignatureAndArguments) {
  JavaFake adColony(gvb::kAdColonyClass), appLovin(gvb::kAppLovinClass), tapjoy(gvb::kTapjoyClass),
      adjust(gvb::kAdjustClass), flurry(gvb::kFlurryClass);
  struct Case {
    JavaFake* fake;
    testsupport::JavaMethod method;
    std::function<void()> call;
    // The fractions used (1.5, 2.25, 0.5) are exact in binary, so plain equality holds, also where
    // the float 0.5f is widened to the double of the D signature.
    JavaArgs args;
  } cases[] = {
      {&adColony, {"DisplayAd", "()V"}, [] { gvb::AdColonyAdapter::DisplayAd(); }, {}},
      {&appLovin, {"DisplayInterstitial", "()V"}, [] { gvb::AppLovinAdapter::DisplayInterstitial(); }, {}},
      {&tapjoy, {"GetTapPoints", "()V"}, [] { gvb::TapjoyAdapter::GetInstance()->getTapPoints(); }, {}},
      {&tapjoy,
       {"AwardTapPoints", "(I)V"},
       [] { gvb::TapjoyAdapter::GetInstance()->awardTapPoints(7); },
       {JavaValue(7)}},
      {&tapjoy, {"ShowFullScreenAd", "()V"}, [] { gvb::ShowFullScreenAdJni(); }, {}},
      {&tapjoy, {"SpendTapPoints", "(I)V"}, [] { gvb::spendTapPointsJni(9); }, {JavaValue(9)}},
      {&adjust,
       {"TrackRevenue", "(F)V"},
       [] { gvb::AdjustAdapter::GetInstance()->TrackRevenue(1.5f); },
       {JavaValue(1.5f)}},
      {&adjust, {"StartSession", "()V"}, [] { gvb::AdjustStartSessionJni(); }, {}},
      {&adjust,
       {"TrackRevenueWithEvent", "(FLjava/lang/String;)V"},
       [] { gvb::TrackRevenueWithEventJni(2.25f, "pack_bought"); },
       {JavaValue(2.25f), JavaValue("pack_bought")}},
      {&adjust,
       {"TrackEvent", "(Ljava/lang/String;)V"},
       [] { gvb::TrackEventJni("level_up"); },
       {JavaValue("level_up")}},
      {&flurry,
       {"LogRevenueEvent", "(Ljava/lang/String;D)V"},
       [] { gvb::FlurryAdapter::GetInstance()->LogRevenueEvent("coins", 0.5f); },
       {JavaValue("coins"), JavaValue(0.5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method.name);
    // The method has to be registered before the call, because an unregistered one is skipped and
    // the count would be 0.
    c.fake->returns(c.method);
    c.call();
    const std::vector<JavaArgs> calls = c.fake->callsOf(c.method.name);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], c.args);
  }
  // The operations that do nothing call nothing.
  gvb::AdColonyAdapter::InitializeAdColony();
  gvb::FlurryAdapter::GetInstance()->LogCustomEvent("x");
  // The totals are those of the table alone: one DisplayAd and one LogRevenueEvent.
  EXPECT_EQ(adColony.calls().size(), 1u);
  EXPECT_EQ(flurry.calls().size(), 1u);
}

// Two kinds of absence are covered: Tapjoy has a fake without the method, while AdColony has no
// fake at all.
TEST_F(AdAdapters, AMethodTheShellLacksIsSkipped) {
  JavaFake tapjoy(gvb::kTapjoyClass);  // registers nothing
  gvb::TapjoyAdapter::GetInstance()->getTapPoints();
  gvb::AdColonyAdapter::DisplayAd();
  EXPECT_TRUE(tapjoy.calls().empty());
}

TEST_F(AdAdapters, SpendingNoPointsAsksNothingAndPointsAreSpentByTheShell) {
  JavaFake tapjoy(gvb::kTapjoyClass);
  // Registered first, so the count of 0 below comes from the adapter declining to ask and not from
  // a missing method.
  tapjoy.returns({"SpendTapPoints", "(I)V"});
  for (int none : {0, -5}) gvb::TapjoyAdapter::GetInstance()->spendTapPoints(none);
  EXPECT_EQ(tapjoy.count("SpendTapPoints"), 0u);
  gvb::TapjoyAdapter::GetInstance()->spendTapPoints(150);
  ASSERT_EQ(tapjoy.count("SpendTapPoints"), 1u);
  EXPECT_EQ(tapjoy.callsOf("SpendTapPoints")[0], (JavaArgs{JavaValue(150)}));
}

TEST_F(AdAdapters, TheOfferWallGivesUpTheWaitingRoomMutesAndRestoresTheMusicOnce) {
  JavaFake tapjoy(gvb::kTapjoyClass);
  // Starts at a value that is not a volume, so the check for 0 fails if the launch handler never
  // runs.
  float volumeAtOpen = -1;
  // The volume is read inside the Java call, which proves the music is muted before the wall is
  // launched, not merely afterwards.
  tapjoy.handles({"LaunchOfferWall", "()V"}, [&](const JavaArgs&) {
    volumeAtOpen = musicVolume();
    return JavaValue();
  });
  testsupport::NotificationRecorder posts(
      std::vector<std::string>{gvb::RoundNotifications::kGameInterrupted});
  gvb::GameUtil::GetInstance()->setInWaitingRoom(true);
  gvb::TapjoyAdapter::GetInstance()->ShowOffers();
  gvb::TapjoyAdapter::GetInstance()->ShowOffers();  // a second open before the close
  EXPECT_EQ(volumeAtOpen, 0.0f);
  EXPECT_EQ(tapjoy.count("LaunchOfferWall"), 2u);
  testsupport::deliver();
  // Each open from a waiting room posts its own interruption, so two opens give two.
  EXPECT_EQ(posts.names().size(), 2u);

  gvb::TapjoyNativeViewClosed();
  testsupport::deliver();
  EXPECT_EQ(musicVolume(), 1.0f);
  // Observed once: a second close changes nothing.
  engine::AudioEngine::instance().setBackgroundMusicVolume(0.25f);
  // 0.25 is a volume the close would not set itself: an observer still registered would bring it
  // back to 1.
  gvb::TapjoyNativeViewClosed();
  testsupport::deliver();
  EXPECT_EQ(musicVolume(), 0.25f);

  // Music switched off: the wall's close leaves it at 0; out of a waiting
  // room nothing is interrupted.
  gvb::GameUtil::GetInstance()->setInWaitingRoom(false);
  gvb::GameUtil::GetInstance()->setPlayAudioBg(false);
  gvb::TapjoyAdapter::GetInstance()->ShowOffers();
  gvb::TapjoyNativeViewClosed();
  testsupport::deliver();
  // The open took the volume from 0.25 to 0, and the close did not raise it.
  EXPECT_EQ(musicVolume(), 0.0f);
  EXPECT_EQ(posts.names().size(), 2u);
}

TEST_F(AdAdapters, TheOfferWallNativesPostFromTheShellsThreadForTheMainThread) {
  testsupport::NotificationRecorder posts(
      {gvb::kTapjoyResponseReceived, gvb::kTapjoyViewClosed, gvb::kTapjoySpendConfirmed});
  std::thread shellThread([] {
    Java_com_corvessa_harlowtidebingo_TapjoyManager_nativeEarnedTapPointsCallBack(nullptr, nullptr, nullptr);
    Java_com_corvessa_harlowtidebingo_TapjoyManager_nativeTJViewClosedCallBAck(nullptr, nullptr);
    Java_com_corvessa_harlowtidebingo_TapjoyManager_nativeSpentTapPointsCallBack(nullptr, nullptr, 40);
    gvb::TapjoyNativeEarnedTapPoints("1500");
  });
  // Joining before delivering means all four posts are already waiting, so the order checked below
  // is the order of the calls.
  shellThread.join();
  testsupport::deliver();
  ASSERT_EQ(posts.entries().size(), 4u);
  EXPECT_EQ(posts.names(),
            (std::vector<std::string>{gvb::kTapjoyResponseReceived, gvb::kTapjoyViewClosed,
                                      gvb::kTapjoySpendConfirmed, gvb::kTapjoyResponseReceived}));
  // The null Java string arrives as an empty text; the "1500" comes from the direct C++ call.
  EXPECT_EQ(posts.texts(gvb::kTapjoyResponseReceived), (std::vector<std::string>{"", "1500"}));
  EXPECT_EQ(posts.texts(gvb::kTapjoySpendConfirmed), (std::vector<std::string>{"40"}));
  for (const auto& e : posts.entries()) EXPECT_TRUE(e.onMainThread);
}

}  // namespace
