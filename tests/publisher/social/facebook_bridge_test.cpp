// The social network's bridge: each operation's Java method, signature and
// arguments; defaults when the shell lacks a method; the single sign-on with
// and without a cached token; feed posts and app events as key and value
// arrays; the Open Graph object address with its values percent-encoded; and
// the like button placed in window pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "JavaFake.h"
#include "engine/AutoreleasePool.h"
#include "engine/Dictionary.h"
#include "engine/String.h"
#include "engine/Thread.h"
#include "framework/EngineUtils.h"
#include "publisher/social/ZPFacebookAdapter.h"

namespace {

using shell::JavaArgs;
using shell::JavaValue;
using testsupport::JavaFake;
using zephrin::ZPFacebookAdapter;

using Strings = std::vector<std::string>;

// The tests reach the adapter through a JavaFake that takes the place of its Java class: a test
// registers methods with their signatures and answers, calls the adapter, then reads back the
// arguments Java received. The fixture creates no fake itself, so each test decides which Java
// methods exist.
class FacebookBridge : public ::testing::Test {
 protected:
  void SetUp() override { engine::markMainThread(); }
  // The pool is drained after the test body has ended, when its locals, the fake among them, are
  // already destroyed.
  void TearDown() override { engine::AutoreleasePool::instance().drain(); }
  static ZPFacebookAdapter* fb() { return ZPFacebookAdapter::GetInstance(); }
  // The pairs hold the key first while setObject takes the value first, hence the swap. The feed
  // test also relies on the dictionary giving its keys back in the order they are listed here.
  static engine::Dictionary* dict(const std::vector<std::pair<std::string, std::string>>& entries) {
    engine::Dictionary* d = engine::Dictionary::create();
    for (const auto& e : entries) d->setObject(engine::String::create(e.second), e.first);
    return d;
  }
};

TEST_F(FacebookBridge, EachOperationCallsItsJavaMethod) {
  JavaFake java(ZPFacebookAdapter::kJavaClass);
  struct Case {
    testsupport::JavaMethod method;
    std::function<void()> call;
    JavaArgs args;
  } cases[] = {
      {{"CloseSession", "()V"}, [] { fb()->CloseSession(); }, {}},
      {{"GetUserPermission", "(Ljava/lang/String;Z)V"},
       [] { fb()->GetUserPermission("email", true); },
       {JavaValue("email"), JavaValue(true)}},
      {{"PopulateUserDetails", "()V"}, [] { fb()->PopulateUserDetails(); }, {}},
      {{"PopulateFriendsDetails", "()V"}, [] { fb()->PopulateFriendsDetails(); }, {}},
      {{"PopulatePlayingFriendsDetails", "()V"}, [] { fb()->PopulatePlayingFriendsDetails(); }, {}},
      {{"PopulateNonPlayingFriendsDetails", "()V"}, [] { fb()->PopulateNonPlayingFriendsDetails(); }, {}},
      {{"SaveUserProfilePicture", "()V"}, [] { fb()->SaveUserProfilePicture("me"); }, {}},
      {{"SaveFriendsProfilePicture", "()V"}, [] { fb()->SaveFriendsProfilePicture(); }, {}},
      {{"Invite", "(Ljava/lang/String;)V"}, [] { fb()->InviteFriends("join me"); }, {JavaValue("join me")}},
      {{"SendRequestToSelectedFriends", "(Ljava/lang/String;[Ljava/lang/String;)V"},
       [] {
         // The ids cross as one string array, so the row expects two arguments here, not three.
         fb()->SendRequestToSelectedFriends("hi", {"1", "2"});
       },
       {JavaValue("hi"), JavaValue(Strings{"1", "2"})}},
      {{"SendGiftRequest", "(Ljava/lang/String;Ljava/lang/String;[Ljava/lang/String;)V"},
       [] { fb()->SendGiftRequest("Gift", "energy", {"7"}); },
       {JavaValue("Gift"), JavaValue("energy"), JavaValue(Strings{"7"})}},
      {{"GetAllAppRequests", "()V"}, [] { fb()->GetAllAppRequests(); }, {}},
      {{"GetUserPageLikes", "()V"}, [] { fb()->GetUserPageLikes(); }, {}},
      {{"HideFBLikeButton", "()V"}, [] { fb()->HideFBLikeButton(); }, {}},
      {{"FbLogPurchase", "(DLjava/lang/String;Ljava/lang/String;)V"},
       [] { fb()->FbLogPurchase(4.99, "USD", "coins_1"); },
       {JavaValue(4.99), JavaValue("USD"), JavaValue("coins_1")}},
      {{"InitializeFBAdBanner", "(Ljava/lang/String;Ljava/lang/String;)V"},
       [] { fb()->InitializeFBAdBanner("a", "b"); },
       {JavaValue("a"), JavaValue("b")}},
      {{"InitializeFBInterstitial", "(Ljava/lang/String;Ljava/lang/String;)V"},
       [] { fb()->InitializeFBInterstitial("c", "d"); },
       {JavaValue("c"), JavaValue("d")}},
      {{"ShowFBBanner", "(Z)V"}, [] { fb()->ShowFBBanner(false); }, {JavaValue(false)}},
      {{"HideFBBanner", "()V"}, [] { fb()->HideFBBanner(); }, {}},
      {{"ShowFBInterstitial", "()V"}, [] { fb()->ShowFBInterstitial(); }, {}},
      {{"SendRequestForGift", "(Ljava/lang/String;Ljava/lang/String;)V"},
       [] { zephrin::ZPSendRequestForGiftJNI("x", "y"); },
       {JavaValue("x"), JavaValue("y")}},
      {{"ClearOneGiftRequest", "(Ljava/lang/String;)V"},
       [] { zephrin::ZPClearOneGiftRequestJNI("r1"); },
       {JavaValue("r1")}},
      {{"RemoveImage", "(Ljava/lang/String;)V"},
       [] { zephrin::ZPRemoveImageJni("/p.png"); },
       {JavaValue("/p.png")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method.name);
    java.clearCalls();
    // The rows all name void methods, so registering one needs no answer. Clearing the log first
    // keeps an earlier row's calls out of the count below.
    java.returns(c.method);
    c.call();
    const std::vector<JavaArgs> calls = java.callsOf(c.method.name);
    // This must be an assertion that ends the test: with no recorded call, reading calls[0] would
    // run past an empty vector.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], c.args);
  }
  // The gift request of three texts: its third text, the giftable list, is empty.
  java.returns({"SendGiftRequest", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"});
  // Calls are looked up by name alone, and two signatures now share the name SendGiftRequest, so
  // the count of one below is only meaningful from an empty log.
  java.clearCalls();
  zephrin::ZPSendGiftRequestJNI("t", "m");
  ASSERT_EQ(java.count("SendGiftRequest"), 1u);
  EXPECT_EQ(java.callsOf("SendGiftRequest")[0], (JavaArgs{JavaValue("t"), JavaValue("m"), JavaValue("")}));
}

TEST_F(FacebookBridge, ResultsComeFromJavaAndDefaultWhenAMethodIsMissing) {
  {
    // The inner block ends this fake's life, and its answers with it, before the fake without
    // methods is created further down.
    JavaFake java(ZPFacebookAdapter::kJavaClass);
    java.returns({"IsLoggedIn", "()Z"}, JavaValue(true));
    java.returns({"HasGranted", "(Ljava/lang/String;)Z"}, JavaValue(true));
    java.returns({"GetEmail", "()Ljava/lang/String;"}, JavaValue("ada@example.test"));
    java.returns({"GetNonPlayingFriendsName", "(I)Ljava/lang/String;"}, JavaValue("Bo"));
    java.returns({"GetAppRequestCount", "()I"}, JavaValue(3));
    java.returns({"GetFriendsName", "()[Ljava/lang/String;"}, JavaValue(Strings{"Ann", "Bo"}));
    java.returns({"GetUserLikeStatusOfPage", "(Ljava/lang/String;)Z"}, JavaValue(true));
    EXPECT_TRUE(fb()->IsLoggedIn());
    EXPECT_TRUE(fb()->HasGranted("email"));
    EXPECT_EQ(fb()->GetEmail(), "ada@example.test");
    EXPECT_EQ(fb()->GetNonPlayingFriendsName(2), "Bo");
    // The index reaches Java unchanged, with no shift between counting from zero and from one.
    EXPECT_EQ(java.callsOf("GetNonPlayingFriendsName")[0], (JavaArgs{JavaValue(2)}));
    EXPECT_EQ(fb()->GetAppRequestCount(), 3);
    EXPECT_EQ(fb()->GetFriendsName(), (Strings{"Ann", "Bo"}));
    // No count method is registered, so the 2 has to come from the two names Java returns. A
    // missing method alone would give 0, as the second half shows.
    EXPECT_EQ(fb()->GetFriendsCount(), 2);
    EXPECT_TRUE(fb()->GetUserPageLikeStatus("page"));
  }
  // With no method registered, a boolean falls back to false, a text to "", a number to 0 and a
  // list to an empty one, so callers get a usable value without a Java side.
  JavaFake empty(ZPFacebookAdapter::kJavaClass);
  EXPECT_FALSE(fb()->IsLoggedIn());
  EXPECT_EQ(fb()->GetUserID(), "");
  EXPECT_EQ(fb()->GetNonPlayingFriendsCount(), 0);
  EXPECT_TRUE(fb()->GetFriendsData().empty());
  EXPECT_EQ(fb()->GetFriendsCount(), 0);
}

TEST_F(FacebookBridge, SingleSignOnAsksForPermissionsOnlyWithoutACachedToken) {
  // A new fake for each pass starts the call counts at zero, so the pass with a token cannot see
  // the SetPermissions call of the pass without one.
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached);
    JavaFake java(ZPFacebookAdapter::kJavaClass);
    java.returns({"IsCashedTokenLoaded", "()Z"}, JavaValue(cached));
    java.returns({"SetPermissions", "([Ljava/lang/String;)V"});
    java.returns({"OpenSessionWithAllowLoginUI", "(Z)Z"}, JavaValue(true));
    EXPECT_TRUE(fb()->DoSingleSignOn());
    EXPECT_EQ(java.count("SetPermissions"), cached ? 0u : 1u);
    if (!cached) {
      EXPECT_EQ(java.callsOf("SetPermissions")[0],
                (JavaArgs{JavaValue(Strings{"public_profile", "email", "user_likes"})}));
    }
    // The flag is the opposite of the cached state: without a token the login UI is allowed
    // (true), with one the session is opened without it (false).
    EXPECT_EQ(java.callsOf("OpenSessionWithAllowLoginUI")[0], (JavaArgs{JavaValue(!cached)}));
  }
}

TEST_F(FacebookBridge, FeedsEventsStoriesAndTheLikeButtonAsJavaGetsThem) {
  JavaFake java(ZPFacebookAdapter::kJavaClass);
  java.returns({"PublishToFeedInBackground", "([Ljava/lang/String;[Ljava/lang/String;)V"});
  java.returns({"FbLogEvent", "([Ljava/lang/String;[Ljava/lang/String;Ljava/lang/String;D)V"});
  // The story takes the player's name from Java. This one has spaces and an ampersand so that the
  // encoding shows in the address.
  java.returns({"GetUserName", "()Ljava/lang/String;"}, JavaValue("Ann & Bo"));
  java.returns({"ZPPublishOpenGraphStory", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"});
  java.returns({"ShowFBLikeButton", "(Ljava/lang/String;II)V"});

  fb()->PublishToFeedInBackground(dict({{"name", "Bingo"}, {"link", "http://x"}}));
  EXPECT_EQ(java.callsOf("PublishToFeedInBackground")[0],
            (JavaArgs{JavaValue(Strings{"name", "link"}), JavaValue(Strings{"Bingo", "http://x"})}));
  // The integer 3 arrives as the double 3.0 that the signature's D asks for, and an empty
  // dictionary gives two empty arrays, which still fill their places before the event name.
  fb()->FbLogEvent("level_up", 3, dict({}));
  EXPECT_EQ(java.callsOf("FbLogEvent")[0],
            (JavaArgs{JavaValue(Strings{}), JavaValue(Strings{}), JavaValue("level_up"), JavaValue(3.0)}));

  // The first and fourth texts form "me/bingo:win", and the fourth and fifth form "win_big". Left
  // unencoded, the ampersand in "Ann & Bo" would end the playerName value early; encoded it is
  // %26, and the spaces are %20.
  fb()->PostOpenGraphStoryBoardInFB("bingo", "http://og/", "trophy", "win", "big", "http://img/a b.png");
  EXPECT_EQ(
      java.callsOf("ZPPublishOpenGraphStory")[0],
      (JavaArgs{
          JavaValue("me/bingo:win"), JavaValue("trophy"),
          JavaValue("http://og/action/action.php?playerName=Ann%20%26%20Bo&imageURL=http%3A%2F%2Fimg%2Fa%"
                    "20b.png&actionType=win_big")}));

  // The button's position depends on these shared screen settings, so they are fixed here and the
  // expected pixels do not hang on values set earlier.
  quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  e->setscreenWidthOffset(0);
  e->setscreenHeightOffset(0);
  e->setResolutionHandler(1.0f);
  fb()->ShowFBLikeButton("page", 10.4f, 20.0f);
  // Both coordinates are doubled under these settings and passed as whole numbers. For x, twice
  // 10.4 is 20.8, yet 20 is expected: the fraction is dropped, not rounded up to 21.
  EXPECT_EQ(java.callsOf("ShowFBLikeButton")[0], (JavaArgs{JavaValue("page"), JavaValue(20), JavaValue(40)}));
}

}  // namespace
