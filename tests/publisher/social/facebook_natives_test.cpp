// test-labels: threading
// The social network's natives as the Java side calls them, from threads of
// its own: the id framings, the lists they keep (a reader on the main thread
// gets copies, the gifted list is never posted live), the app requests in
// arrival order, and every notification with its object.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "FramePump.h"
#include "NotificationRecorder.h"
#include "engine/Dictionary.h"
#include "engine/String.h"
#include "engine/Thread.h"
#include "framework/QNDNotificationCenter.h"
#include "publisher/social/ZPFacebookAdapter.h"
#include "publisher/social/ZPFacebookNatives.h"

namespace {

using zephrin::FacebookNotifications;
using zephrin::ZPFacebookAdapter;

// The cast is unchecked, so the array may hold nothing but String objects. An empty array gives an
// empty vector.
std::vector<std::string> texts(engine::Array* a) {
  std::vector<std::string> out;
  for (engine::Object* o : *a) out.push_back(static_cast<engine::String*>(o)->text());
  return out;
}

// The natives write into lists held by the one adapter instance, so those lists would carry over
// from test to test. The fixture resets them on both sides of a test and lets pending
// notifications run out.
class FacebookNatives : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    ZPFacebookAdapter::GetInstance()->ResetForTesting();
    testsupport::deliverFrames(2);
  }
  // Pending posts are delivered before the reset. The observers declared in a test body are
  // already gone by then, so these late deliveries reach none of them.
  void TearDown() override {
    testsupport::deliverFrames(2);
    ZPFacebookAdapter::GetInstance()->ResetForTesting();
  }
  // Joining at once means the natives have returned before the test goes on; what can still be
  // outstanding is the delivery of their notifications on the main thread.
  static void onJavaThread(const std::function<void()>& fn) { std::thread(fn).join(); }
};

TEST_F(FacebookNatives, IdListsFollowTheirFramings) {
  struct Case {
    const char* text;
    // An invited id is ended by a comma, so text after the last comma is dropped: "A,B,C" gives A
    // and B. A gifted id is preceded by a comma and the list is read from its end, so text before
    // the first comma is dropped: the same "A,B,C" gives C, then B. A comma at the open end yields
    // an empty id, and a text without commas yields none.
    std::vector<std::string> invited, gifted;
  } cases[] = {
      {"A,B,C,", {"A", "B", "C"}, {"", "C", "B"}},
      {"A,B,C", {"A", "B"}, {"C", "B"}},
      {",A,B", {"", "A"}, {"B", "A"}},
      {"", {}, {}},
      {"lonely", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(zephrin::SplitInvitedIds(c.text), c.invited);
    EXPECT_EQ(zephrin::SplitGiftedIds(c.text), c.gifted);
  }
}

// Keeps the ids of every array posted under a name, read at its delivery.
struct IdLists : engine::Object {
  // Registration lasts exactly as long as the object, which lets a test keep it as a local. Only
  // the pointer to the name is stored, so the name must outlive the observer, as the destructor
  // needs it again.
  explicit IdLists(const char* name) : name_(name) {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->addObserver(
        this, ENGINE_OBJECT_HANDLER(IdLists::heard), name_);
  }
  ~IdLists() override {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->removeObserver(this, name_);
  }
  // The ids are copied out during the delivery, so later changes to the array cannot alter the
  // record. A null or another type leaves a marker text, which fails the comparison instead of
  // crashing the test.
  void heard(engine::Object* o) {
    auto* a = dynamic_cast<engine::Array*>(o);
    lists.push_back(a ? texts(a) : std::vector<std::string>{"<not an array>"});
  }
  const char* name_;
  std::vector<std::vector<std::string>> lists;
};

TEST_F(FacebookNatives, InvitesAndGiftsKeepTheirListsAndPostCopies) {
  IdLists invites(FacebookNotifications::kInviteSuccess), gifts(FacebookNotifications::kAppRequestSuccess);
  onJavaThread([] {
    // A null Java string counts as an empty text: the invite is still posted, with an empty list.
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeInvitedCallBack(nullptr, nullptr, nullptr);  // ""
    zephrin::FacebookNativeInvited("A,B,C");
    zephrin::FacebookNativeGifted(",A,B");
    zephrin::FacebookNativeGifted(",C");
    // This text adds no id but still posts, which is why three gifted lists are expected and the
    // last two are equal.
    zephrin::FacebookNativeGifted("no comma");
  });
  testsupport::deliver();
  // Each gifted list posted is a copy as it was then: later gifts, made
  // before the delivery, did not change it.
  ASSERT_EQ(gifts.lists.size(), 3u);
  // If the live list were posted, this first entry would read B, A, C like the others, because the
  // three gifts were made before any delivery.
  EXPECT_EQ(gifts.lists[0], (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(gifts.lists[1], (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(gifts.lists[2], (std::vector<std::string>{"B", "A", "C"}));
  ASSERT_EQ(invites.lists.size(), 2u);
  EXPECT_TRUE(invites.lists[0].empty());
  // The C of "A,B,C" is missing because no comma ends it.
  EXPECT_EQ(invites.lists[1], (std::vector<std::string>{"A", "B"}));

  EXPECT_EQ(texts(ZPFacebookAdapter::GetInstance()->getGiftedFriends()),
            (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(texts(ZPFacebookAdapter::GetInstance()->getInvitedFriends()),
            (std::vector<std::string>{"A", "B"}));
}

TEST_F(FacebookNatives, AppRequestsArriveInOrderAndAreReadWhileTheJavaSideAddsMore) {
  testsupport::NotificationRecorder loaded(
      std::vector<std::string>{FacebookNotifications::kAppRequestsLoaded});
  onJavaThread([] {
    // This request must not survive: the response callback on the next line empties the list
    // before a new batch, so three requests are counted below and not four.
    zephrin::FacebookNativeRequest("stale", "0", "", "r0");
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeGetRequestResponseCallBack(nullptr, nullptr);
    for (int i = 1; i <= 3; ++i)
      zephrin::FacebookNativeRequest("Ann" + std::to_string(i), std::to_string(i), "gift",
                                     "r" + std::to_string(i));
    // This callback closes the batch and posts the notice the main thread waits for, so it has to
    // come after the last request.
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeGotRequestsCallBack(nullptr, nullptr);
  });
  ASSERT_TRUE(testsupport::pumpUntil([&] { return loaded.entries().size() == 1; }));
  engine::Array* requests = ZPFacebookAdapter::GetInstance()->getAppRequests();
  ASSERT_EQ(requests->count(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    auto* d = static_cast<engine::Dictionary*>(requests->objectAtIndex(i));
    EXPECT_EQ(static_cast<engine::String*>(d->objectForKey("name"))->text(), "Ann" + std::to_string(i + 1));
    EXPECT_EQ(static_cast<engine::String*>(d->objectForKey("request_id"))->text(),
              "r" + std::to_string(i + 1));
  }

  // A reader on the main thread while the Java side keeps adding: every copy
  // is whole (sizes only grow, entries complete).
  std::atomic<bool> done{false};
  std::thread java([&] {
    for (int i = 0; i < 300; ++i) {
      zephrin::FacebookNativeRequest("n", std::to_string(i), "m", "q");
      zephrin::FacebookNativeGifted(",g" + std::to_string(i));
    }
    // The flag is set after the last addition, so the reading loop overlaps the additions and then
    // ends. If this thread finishes first, the loop may not run at all.
    done = true;
  });
  std::size_t last = 0;
  while (!done) {
    engine::Array* copy = ZPFacebookAdapter::GetInstance()->getAppRequests();
    // Requests are only added during this phase, so a copy smaller than the one before would mean
    // that a read caught the list half changed.
    EXPECT_GE(copy->count(), last);
    last = copy->count();
    // The result is not needed; the call makes the gifted list be read while the other thread is
    // adding to it.
    ZPFacebookAdapter::GetInstance()->getGiftedFriends();
    testsupport::deliver();
  }
  // The join comes before the final count, which is the 3 requests of the first batch plus the 300
  // added here.
  java.join();
  EXPECT_EQ(ZPFacebookAdapter::GetInstance()->getAppRequests()->count(), 303u);
}

TEST_F(FacebookNatives, EveryCallbackPostsItsNotification) {
  const std::vector<std::string> names = {
      FacebookNotifications::kLoginSuccess,       FacebookNotifications::kLoginFail,
      FacebookNotifications::kUserData,           FacebookNotifications::kFriends,
      FacebookNotifications::kNonPlayingFriends,  FacebookNotifications::kFeedPublished,
      FacebookNotifications::kUserImage,          FacebookNotifications::kClearAppRequest,
      FacebookNotifications::kUserLikes,          FacebookNotifications::kUserPermissions,
      FacebookNotifications::kInterstitialLoaded, FacebookNotifications::kInterstitialClicked,
      FacebookNotifications::kInterstitialClosed, FacebookNotifications::kInterstitialFailed,
      FacebookNotifications::kBannerLoaded,       FacebookNotifications::kBannerClicked,
      FacebookNotifications::kBannerFailed};
  // The recorder has to listen before the thread starts. The names stand in the order of the calls
  // below, since the comparison at the end checks order as well as content.
  testsupport::NotificationRecorder posts(names);
  onJavaThread([] {
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeLogInSuccessCallBack(nullptr, nullptr);
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeSessionStateOpenedCallBack(nullptr, nullptr);
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeLogInFailCallBack(nullptr, nullptr);
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeUserDetailsCallBack(nullptr, nullptr);
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeFriendsCallBack(nullptr, nullptr);
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeNonPlayingFriendsCallBack(nullptr, nullptr);
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativePublishedCallBack(nullptr, nullptr);
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeImageCallBack(nullptr, nullptr, nullptr);
    // The call before this one passed a null path and posts too, so two image notices are
    // expected; the path kept is that of this later call.
    zephrin::FacebookNativeImage("/pictures/me.png");
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeClearAppRequestCallBack(nullptr, nullptr, nullptr);
    // Null texts still make an entry in the request list, and this call adds no notice under the
    // names being recorded.
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeGetRequestCallBack(nullptr, nullptr, nullptr, nullptr,
                                                                           nullptr, nullptr);
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeGetUserLikesRequestCallBack(nullptr, nullptr);
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeGetUserPermisionRequestCallBack(nullptr, nullptr);
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeInterstitialAdLoadedCallBack(nullptr, nullptr);
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeInterstitialAdClickedCallBack(nullptr, nullptr);
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeInterstitialAdClosedCallBack(nullptr, nullptr);
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeInterstitialAdFailedCallBack(nullptr, nullptr);
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeBannerLoadedCallBack(nullptr, nullptr);
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeBannerAdClickedCallBack(nullptr, nullptr);
    Java_com_quandor_qndjavalib_ZPFacebookManager_nativeBannerAdFailedCallBack(nullptr, nullptr);
  });
  testsupport::deliver();
  std::vector<std::string> expected = names;
  expected.insert(expected.begin(), FacebookNotifications::kLoginSuccess);  // both success callbacks post
  // The position counts the login entry just inserted: the first image notice is then at index 7,
  // so the second goes in at 8, ahead of the cleared request. Swapping the two insertions would
  // misplace it. The 17 names become 19 expected posts.
  expected.insert(expected.begin() + 8, FacebookNotifications::kUserImage);
  EXPECT_EQ(posts.names(), expected);
  EXPECT_EQ(posts.texts(FacebookNotifications::kLoginSuccess), (std::vector<std::string>{"true", "true"}));
  EXPECT_EQ(posts.texts(FacebookNotifications::kLoginFail), (std::vector<std::string>{"false"}));
  EXPECT_EQ(zephrin::ZPGetImagePathJni(), "/pictures/me.png");
  EXPECT_EQ(ZPFacebookAdapter::GetInstance()->getAppRequests()->count(), 1u);  // the empty one
  // The natives ran on another thread, so this shows that their posts are handed over to the main
  // thread and not delivered where they were made.
  for (const auto& e : posts.entries()) EXPECT_TRUE(e.onMainThread);
}

}  // namespace
