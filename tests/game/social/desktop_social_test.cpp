// test-labels: net threading
// The desktop social network against the local world's social service, as
// the bridge drives it: a first sign-on with the login UI and permissions,
// one login notice, the profile and friends, an invitation and a feed post
// that the world records, and a later start that finds the session and signs
// on without the login UI.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DesktopSocial.h"
#include "FramePump.h"
#include "LocalWorld.h"
#include "NotificationRecorder.h"
#include "engine/AutoreleasePool.h"
#include "engine/Dictionary.h"
#include "engine/String.h"
#include "engine/Thread.h"
#include "publisher/social/ZPFacebookAdapter.h"
#include "publisher/social/ZPFacebookNatives.h"
#include "shell/JavaBridge.h"
#include "shell/JavaRegistry.h"

namespace {

using zephrin::FacebookNotifications;
using zephrin::ZPFacebookAdapter;

// Each test gets its own world, a host that talks to it and a recorder of the five notifications
// listed in SetUp. The adapter is a shared instance that the tests drive directly, checking its
// state against the recorded notifications.
class DesktopSocial : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    shell::useJavaRegistry();
    world_ = std::make_unique<testsupport::LocalWorld>();
    social_ = std::make_unique<host::DesktopSocial>(world_->baseUrl());
    posts_ = std::make_unique<testsupport::NotificationRecorder>(
        std::vector<std::string>{FacebookNotifications::kLoginSuccess, FacebookNotifications::kUserData,
                                 FacebookNotifications::kFriends, FacebookNotifications::kInviteSuccess,
                                 FacebookNotifications::kFeedPublished});
  }
  void TearDown() override {
    // Takes things down in the reverse order of SetUp, so the host stops before the world it talks
    // to.
    posts_.reset();
    social_.reset();
    world_.reset();
    engine::AutoreleasePool::instance().drain();
  }
  static ZPFacebookAdapter* fb() { return ZPFacebookAdapter::GetInstance(); }
  // Counts since the recorder was made, not since the last wait; the comparison adds 1 for a
  // matching entry and 0 otherwise.
  int count(const char* name) const {
    int n = 0;
    for (const auto& e : posts_->entries()) n += e.name == name;
    return n;
  }
  // n is a total for the whole test, so waiting for a repeated notification needs a higher number.
  // A timeout is a fatal failure, but it leaves only this helper; the test body runs on.
  void waitFor(const char* name, int n = 1) {
    ASSERT_TRUE(testsupport::pumpUntil([&] { return count(name) >= n; })) << name;
  }

  std::unique_ptr<testsupport::LocalWorld> world_;
  std::unique_ptr<host::DesktopSocial> social_;
  std::unique_ptr<testsupport::NotificationRecorder> posts_;
};

TEST_F(DesktopSocial, ASignOnLoadsTheProfileAndFriendsAndTheWorldRecordsInvitesAndPosts) {
  EXPECT_FALSE(fb()->IsLoggedIn());
  EXPECT_TRUE(fb()->DoSingleSignOn());
  ASSERT_EQ(shell::JavaRegistry::callsOf(ZPFacebookAdapter::kJavaClass, "SetPermissions").size(), 1u);
  waitFor(FacebookNotifications::kLoginSuccess);
  // Waiting until the host is idle and delivering two more frames gives a second login notice time
  // to arrive; counting at once could miss it.
  EXPECT_TRUE(social_->waitIdle());
  testsupport::deliverFrames(2);
  EXPECT_EQ(count(FacebookNotifications::kLoginSuccess), 1);  // one notice per login
  EXPECT_TRUE(fb()->IsLoggedIn());

  fb()->PopulateUserDetails();
  waitFor(FacebookNotifications::kUserData);
  EXPECT_EQ(fb()->GetUserID(), "100001");
  EXPECT_EQ(fb()->GetFirstName(), "Ada");
  EXPECT_EQ(fb()->GetEmail(), "ada@example.test");
  EXPECT_TRUE(fb()->HasGranted("email"));

  fb()->PopulateFriendsDetails();
  waitFor(FacebookNotifications::kFriends);
  EXPECT_EQ(fb()->GetFriendsData(), (std::vector<std::string>{"100002", "100003"}));
  EXPECT_EQ(fb()->GetFriendsCount(), 2);

  fb()->InviteFriends("Come and play");
  waitFor(FacebookNotifications::kInviteSuccess);
  EXPECT_EQ(posts_->texts(FacebookNotifications::kInviteSuccess), (std::vector<std::string>{"#2"}));
  engine::Dictionary* feed = engine::Dictionary::create();
  feed->setObject(engine::String::create("Level 5!"), "name");
  fb()->PublishToFeedInBackground(feed);
  waitFor(FacebookNotifications::kFeedPublished);

  const Json::Value social = world_->control("GET", "/control/social");
  // Fatal, because the checks that follow index the first entry.
  ASSERT_EQ(social["invites"].size(), 1u);
  EXPECT_EQ(social["invites"][0]["from"], "100001");
  EXPECT_EQ(social["invites"][0]["to"].size(), 2u);
  EXPECT_EQ(social["invites"][0]["message"], "Come and play");
  ASSERT_EQ(social["feeds"].size(), 1u);
  EXPECT_EQ(social["feeds"][0]["post"]["name"], "Level 5!");
  EXPECT_TRUE(social["session"]["loggedIn"].asBool());
}

TEST_F(DesktopSocial, ALaterStartFindsTheSessionAndSignsOnWithoutTheLoginUI) {
  fb()->OpenSessionWithAllowLoginUI(true);
  waitFor(FacebookNotifications::kLoginSuccess);
  // The old host is gone before the new one is built, while the world stays up and keeps the
  // session that the second start finds.
  social_.reset();  // the host stops
  // Drops the calls of the first sign-on, so the emptiness check below covers only the second
  // start.
  shell::JavaRegistry::clearCalls();
  social_ = std::make_unique<host::DesktopSocial>(world_->baseUrl());
  EXPECT_TRUE(fb()->IsLoggedIn());
  EXPECT_TRUE(fb()->IsCachedTokenLoaded());
  EXPECT_TRUE(fb()->DoSingleSignOn());
  EXPECT_TRUE(shell::JavaRegistry::callsOf(ZPFacebookAdapter::kJavaClass, "SetPermissions").empty());
  // The recorder still holds the first login, so only a count of 2 proves a notice from this
  // start.
  waitFor(FacebookNotifications::kLoginSuccess, 2);
  fb()->PopulateUserDetails();
  waitFor(FacebookNotifications::kUserData);
  EXPECT_EQ(fb()->GetUserID(), "100001");  // the same player
}

}  // namespace
