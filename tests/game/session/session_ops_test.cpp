// test-labels: net threading
// The session state's operations: formatting tables, the voice-over table
// over a package, the game-data tables and lookups, feed texts, the review
// prompts on a moved clock, the social-login bookkeeping, and the image
// downloads with names from the game data that must stay in their folders.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "SessionTestSupport.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "game/rooms/CustomAssetsManager.h"
#include "game/rooms/DownloadManager.h"
#include "game/session/CollectibleVO.h"
#include "game/session/GameUtil.h"
#include "game/session/RewardVO.h"
#include "game/session/TournamentVO.h"
#include "game/startup/PlayerLoginScreen.h"

namespace {

using gvb::GameUtil;
using quandor::QNDUserDefaults;
using Strings = std::vector<std::string>;

// Runs the session object's operations against packages, game-data sheets, a movable clock,
// notifications and a test asset server. The fixture discards the download and custom-assets
// managers before and after each test, so no queue passes from one to the next, and puts back the
// asset and picture addresses a test may have replaced. Tests mostly set sheets and a player
// record first, call the operation, then read tables, settings, audio calls or files. Login tests
// post a notification, deliver it and only then check.
class SessionOps : public sessiontest::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    gvb::DownloadManager::discardForTesting();
    gvb::CustomAssetsManager::discardForTesting();
  }
  void TearDown() override {
    // Runs the loop for a moment while the managers still exist, so that late work does not arrive
    // after they are discarded.
    testsupport::pumpFor(50);
    gvb::DownloadManager::discardForTesting();
    gvb::CustomAssetsManager::discardForTesting();
    GameUtil::SetAssetServerBase(QND_ASSET_SERVER_URL);
    GameUtil::SetSocialPictureBase(QND_SOCIAL_PICTURE_URL);
    SessionTest::TearDown();
  }
  static void post(const std::string& name) {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(name);
  }
};

TEST(SessionFormatting, OrdinalsCoinsAndColours) {
  // Endings 11 to 13 take "th" in every hundred tried here, so 111 differs from 101. Zero takes
  // "th" too, while -2 comes back without a suffix.
  const std::vector<std::pair<int, std::string>> ordinals = {
      {1, "1st"},   {2, "2nd"},   {3, "3rd"},     {4, "4th"},     {11, "11th"},   {12, "12th"}, {13, "13th"},
      {21, "21st"}, {22, "22nd"}, {101, "101st"}, {111, "111th"}, {112, "112th"}, {0, "0th"},   {-2, "-2"}};
  for (const auto& [n, text] : ordinals) EXPECT_EQ(GameUtil::ToOrdinal(n), text) << n;

  // Up to and including 10,000 the number is only grouped with commas. Above that, one decimal is
  // kept, cut off rather than rounded, and left out when it is zero: 12045 is 12.045 thousand and
  // gives 12K, and 999999 gives 999.9K, not 1M.
  const std::vector<std::pair<long, std::string>> coins = {
      {0, "0"},           {999, "999"},         {10000, "10,000"},         {10001, "10K"},
      {12345, "12.3K"},   {12045, "12K"},       {999999, "999.9K"},        {1000000, "1M"},
      {1500000, "1.5M"},  {1099999, "1M"},      {999999999, "999.9M"},     {1000000000, "1B"},
      {1099999999, "1B"}, {1500000000, "1.5B"}, {123456789012L, "123.4B"}, {-5000, "-5,000"}};
  for (const auto& [n, text] : coins) EXPECT_EQ(GameUtil::GetInstance()->CoinFormatter(n), text) << n;
  // This test has no fixture to clean up after it, so it drops the object that CoinFormatter was
  // called on.
  GameUtil::discardForTesting();

  EXPECT_EQ(GameUtil::GetColorValue(0x12, 0x34, 0x56), 0x123456);
  EXPECT_EQ(GameUtil::GetColorValue(0x1FF, 0x1FF, 0x1FF), 0xFFFFFF);  // each part masked to its byte
  // The way back divides each byte by 255, red from the high byte, and makes the colour opaque:
  // 0x80 is 128, so green is 128 / 255.
  const engine::Color4F c = GameUtil::GetRGBvalues(0xFF8000);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 128 / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 0.0f);
  EXPECT_FLOAT_EQ(c.a, 1.0f);
}

TEST_F(SessionOps, VoiceOversAreCountedPreloadedAndNamedFromThePackage) {
  // Variant 7_2 is left out so that 7_3 lies beyond a gap, and 75_0 shares the leading 7, so a
  // loose match on the name would count it for 7.
  docs.usePackage({{"7_0.mp3", "a"}, {"7_1.mp3", "b"}, {"7_3.mp3", "gap"}, {"75_0.mp3", "c"}});
  GameUtil* s = GameUtil::GetInstance();
  EXPECT_EQ(s->getVoiceOverVariants(7), 2);  // counting stops at the first missing variant
  EXPECT_EQ(s->getVoiceOverVariants(75), 1);
  EXPECT_EQ(s->getVoiceOverVariants(8), 0);

  EXPECT_EQ(s->GetVoiceOverFileName(7), "7_0.mp3");  // none preloaded yet: variant 0
  // Each call preloads the next variant and returns true; the call that finds none left returns
  // false and sets the done mark. Two variants therefore take three calls.
  EXPECT_TRUE(s->PreLoadVoiceOver(7));
  EXPECT_TRUE(s->PreLoadVoiceOver(7));
  EXPECT_FALSE(s->PreLoadVoiceOver(7));  // all loaded: marked done
  EXPECT_TRUE(s->getVoiceOverDone(7));
  EXPECT_FALSE(s->PreLoadVoiceOver(7));
  EXPECT_EQ(audioCalls(), (Strings{"preloadEffect 7_0.mp3", "preloadEffect 7_1.mp3"}));
  // After preloading, the name is drawn among the loaded variants. With even odds, the chance that
  // 200 draws miss one of two is 2 x 0.5^200, so the check does not fail by bad luck.
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) names.insert(s->GetVoiceOverFileName(7));
  EXPECT_EQ(names, (std::set<std::string>{"7_0.mp3", "7_1.mp3"}));

  EXPECT_FALSE(s->PreLoadVoiceOver(8));  // no variants: done at once
  EXPECT_TRUE(s->getVoiceOverDone(8));
  EXPECT_EQ(s->GetVoiceOverFileName(8), "8_0.mp3");
  // These numbers lie outside the table and give an empty name, unlike 8 above, which is in range
  // and gets its variant 0 name even with no file behind it.
  for (int n : {0, 76, -1}) {
    EXPECT_FALSE(s->PreLoadVoiceOver(n)) << n;
    EXPECT_EQ(s->GetVoiceOverFileName(n), "") << n;
  }

  engine::AudioEngine::instance().setBackend(nullptr);
  // Indices 0 to 17 each preload one effect, in order, so a position in the recorded calls is also
  // the effect's index.
  for (int i = 0; i < 18; ++i) EXPECT_TRUE(s->PreLoadOtherSoundEffects(i)) << i;
  for (int i : {18, 19, -1}) EXPECT_FALSE(s->PreLoadOtherSoundEffects(i)) << i;
  const Strings calls = audioCalls();
  ASSERT_EQ(calls.size(), 18u);
  EXPECT_EQ(calls[5], "preloadEffect First Place Bingo.mp3");
  EXPECT_EQ(calls[17], "preloadEffect round over.mp3");
}

// Sheets shared by several tests. The opening brace must stay the first character, because the
// feed test skips exactly one character to put another sheet in front. Row order matters as well:
// the first chartboost row is the one looked up, and f2 must stay last in feeds, as an unknown id
// falls back on it.
const char* const kGameData = R"({
  "rewards":[{"id":"r_1","coins":100},{"id":"r_2","coins":50},{"id":"r_3","energy":5}],
  "powerUpPacksCanvas":[{"id":"p_1","name":"Pack"}],
  "achievements":[{"id":"a_1","imageURL":"/achievements/a_1.png","fileSize":3},
                  {"id":"a_2","imageURL":"/achievements/..","fileSize":3},
                  {"id":"a_3","imageURL":""}],
  "treasuresRoom":[{"id":"t1","name":"harbour","roomImageURL":"/collectibles/harbour.png","fileSize":0},
                   {"id":"t2","name":"../../evil","roomImageURL":"/collectibles/evil.png","fileSize":4},
                   {"id":"t3","name":"a/b","roomImageURL":"/collectibles/ab.png"}],
  "sdkPlacements":[{"id":1,"SDK":"tapjoyOfferWall","android":true,"monetizing_factor":5},
                   {"id":2,"SDK":"chartboost","android":true,"oncePerSession":true,"monetizing_factor":2},
                   {"id":3,"SDK":"chartboost","android":false},
                   {"id":4,"SDK":"vungle","android":false,"monetizing_factor":9}],
  "CustomDaub":[{"id":"d1","name":"Dot"},{"id":"d2","name":"Star"}],
  "userDefaults":[{"firstName":"Guest","coins":500}],
  "feeds":[{"id":"f1","name":"Level up","link":"http://x/l","picture":"/feed/l.png","caption":"Cap",
            "description":"{player} reached level {0}; {heORshe} said {HisORHer} {position}","actions":"Play"},
           {"id":"f2","name":"Last","link":"http://x/2","description":"{himORher}/{HimORHer}/{hisORher}/{HeORShe}"}]
})";

TEST_F(SessionOps, GameFunctionsFillTheTablesAndTheLookupsReadThem) {
  setGameData(kGameData);
  gvb::GVBUserData* record = installRecord();
  // The key is the dauber's id and the value its colour as a decimal string: 65280 is 0x00FF00,
  // hence green 1 and red 0 below.
  record->currentDaubSymbol = retainedDictionary(R"({"d2":"65280"})");
  record->monetizationFactor = 3;
  record->collectibles = retainedDictionary(R"({"c1":"2","c2":"0","c3":"1","zz":"5"})");
  GameUtil* s = GameUtil::GetInstance();
  // Comes after the sheets and the record are set, since this call fills the tables and picks the
  // dauber from what is there at the time.
  s->InitGameFunctions();

  EXPECT_EQ(s->getRewards()->allKeys(), (Strings{"r_1", "r_2", "r_3"}));
  EXPECT_EQ(s->getPowerUpVOs()->allKeys(), (Strings{"p_1"}));
  EXPECT_EQ(s->getAchievementVOs()->allKeys(), (Strings{"a_1", "a_2", "a_3"}));
  EXPECT_EQ(s->getSdkPlacements()->count(), 4u);
  EXPECT_TRUE(s->getAchievementRewards()->empty());
  ASSERT_NE(s->getCurrentDauber(), nullptr);
  EXPECT_EQ(s->getCurrentDauber()->getId(), "d2");  // the record's dauber with its colour
  EXPECT_FLOAT_EQ(s->getCurrentDaubColor().g, 1.0f);
  EXPECT_FLOAT_EQ(s->getCurrentDaubColor().r, 0.0f);

  // Rewards by placement of the selected category.
  EXPECT_EQ(s->GetRewardWinner1(), nullptr);  // no category yet
  // This sheet has no rewards in it; the winners below are found in the rewards table that
  // InitGameFunctions filled earlier.
  setGameData(
      R"({"tournamentCategoriesMobile":[{"id":1,"winner1":"r_2","winner2":"r_1","winnerRest":"r_9"}]})");
  auto* category =
      static_cast<gvb::TournamentVO*>(zephrin::ZPGameDataManager::GetInstance()
                                          ->GetVOArray<gvb::TournamentVO>("tournamentCategoriesMobile")
                                          ->objectAtIndex(0));
  s->SetTournamentVO(category);
  ASSERT_NE(s->GetRewardWinner1(), nullptr);
  EXPECT_EQ(s->GetRewardWinner1()->getCoins(), 50);
  EXPECT_EQ(s->GetRewardWinner2()->getId(), "r_1");
  EXPECT_EQ(s->GetRewardWinner3(), nullptr);     // absent id
  EXPECT_EQ(s->GetRewardWinnerRest(), nullptr);  // unknown id

  // Placements against the player's monetization factor 3.
  EXPECT_TRUE(s->getTapJoyStatus());
  struct Case {
    const char* sdk;
    bool shown;
    bool expected;
  };
  // A placement is granted when its row is on for Android, its factor is at least the player's,
  // and it is not a once-per-session one already shown. The 9 of vungle would pass against 3, so
  // there the Android flag alone decides.
  const Case placements[] = {
      {"tapjoyOfferWall", true, true},  // 5 >= 3, not once per session
      {"chartboost", false, false},     // the first chartboost record: 2 < 3
      {"vungle", false, false},         // off for Android
      {"unknown", false, false},
  };
  for (const Case& c : placements) EXPECT_EQ(s->GetPlacementStatus(c.sdk, c.shown), c.expected) << c.sdk;
  // The factor is read from the record at each call, so lowering it is enough: chartboost's 2 now
  // passes against 1, and its once-per-session flag becomes what decides.
  record->monetizationFactor = 1;
  EXPECT_TRUE(s->GetPlacementStatus("chartboost", false));
  EXPECT_FALSE(s->GetPlacementStatus("chartboost", true));  // once per session, already shown

  setGameData(R"({"treasures":[{"id":"c1"},{"id":"c2"},{"id":"c3"},{"id":"c4"}]})");
  engine::Array* treasures =
      zephrin::ZPGameDataManager::GetInstance()->GetVOArray<gvb::CollectibleVO>("treasures");
  // Counts owned items, not their quantities: c1 holds 2 but adds one, so c1 and c3 give 2 and not
  // 3.
  EXPECT_EQ(s->GetOwnedItemCountFrom(treasures), 2);  // c1 and c3; c2 has none, zz is no record's id
  EXPECT_EQ(s->GetOwnedItemCountFrom(nullptr), 0);
}

TEST_F(SessionOps, MissingSheetsLeaveEmptyTablesAndSafeLookups) {
  GameUtil* s = GameUtil::GetInstance();
  s->InitGameFunctions();  // no game data sheets, no player record
  EXPECT_EQ(s->getRewards()->count(), 0u);
  EXPECT_EQ(s->getCurrentDauber(), nullptr);
  EXPECT_FALSE(s->getTapJoyStatus());
  EXPECT_FALSE(s->GetPlacementStatus("tapjoyOfferWall", false));
  s->InitDefaultUser();
  EXPECT_EQ(s->getDefaultUserData(), nullptr);
  // Without a feeds sheet the dictionary is still built, with an empty name; the picture is the
  // bare asset address because nothing follows it.
  engine::Dictionary* feed = s->GetFacebookFeedDictionary("f1", "1st");
  EXPECT_EQ(static_cast<engine::String*>(feed->objectForKey("picture"))->text(), GameUtil::AssetServerBase());
  EXPECT_EQ(static_cast<engine::String*>(feed->objectForKey("name"))->text(), "");
  setGameData(kGameData);
  // The sheet is read at the call, so calling again once the data are there fills what the first
  // call left null.
  s->InitDefaultUser();
  ASSERT_NE(s->getDefaultUserData(), nullptr);
  EXPECT_EQ(s->getDefaultUserData()->getCoins(), 500);
}

TEST_F(SessionOps, FeedTextsFillThePlaceholders) {
  // Skipping the shared text's opening brace lets its sheets continue the object begun here, with
  // levels as the first key.
  setGameData(R"({"levels":[{"id":0,"xpRequired":0},{"id":7,"xpRequired":10}],)" +
              std::string(kGameData + 1));
  // Experience of 20 is past the threshold of 10 for id 7, so {0} becomes 7: the level is the
  // row's id, not its position, which is 1.
  installRecord()->SetXp(20);
  GameUtil::SocialFacts facts;
  facts.firstName = "Ann";
  facts.gender = "female";
  // Captured by reference, so the later change of facts.gender reaches the next text without
  // setting the link again.
  GameUtil::links().socialFacts = [&] { return facts; };
  GameUtil* s = GameUtil::GetInstance();
  // This address ends in a slash and the sheet's picture path starts with one; the joined address
  // must hold a single slash.
  GameUtil::SetAssetServerBase("http://assets.test/assets/");

  engine::Dictionary* feed = s->GetFacebookFeedDictionary("f1", "2nd");
  // Holds feed itself by reference, so after feed is assigned again below, the same helper reads
  // the new dictionary.
  auto text = [&](const char* key) { return static_cast<engine::String*>(feed->objectForKey(key))->text(); };
  EXPECT_EQ(feed->allKeys(), (Strings{"name", "link", "picture", "caption", "description", "actions"}));
  EXPECT_EQ(text("picture"), "http://assets.test/assets/feed/l.png");
  EXPECT_EQ(text("description"), "Ann reached level 7; she said Her 2nd");
  EXPECT_EQ(text("actions"), R"({"name":"Play","link":"http://x/l"})");
  EXPECT_TRUE(static_cast<quandor::QNDString*>(feed->objectForKey("name"))->isString());

  facts.gender = "male";
  EXPECT_EQ(s->CreateFacebookFeedString("{himORher}/{HimORHer}/{hisORher}/{HeORShe}/{HisORHer}", ""),
            "him/Him/his/He/His");
  // An unknown id ends on the sheet's last record.
  feed = s->GetFacebookFeedDictionary("nope", "");
  EXPECT_EQ(text("name"), "Last");
  EXPECT_EQ(text("description"), "him/Him/his/He");
}

TEST_F(SessionOps, ReviewPromptsComeEveryThreeDaysByTheServerTime) {
  const long long t0 = 1700000000;
  setServerTime(t0);
  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  GameUtil* s = GameUtil::GetInstance();

  GameUtil::ReviewPopupCheck();  // first start: only the schedule
  // 259200 seconds are 3 x 86400, three days, so the first prompt is due at 1700259200.
  EXPECT_EQ(settings->getString("reviewPopupEnableTime"), std::to_string(t0 + 259200));
  EXPECT_NE(docs.settingsFile().find("reviewPopupEnableTime"), std::string::npos);  // written
  // Stops one second before the due time; the single second added next reaches it exactly, and
  // that already counts as due.
  clock.clock().advanceSeconds(259199);
  GameUtil::ReviewPopupCheck();
  EXPECT_FALSE(s->getShowRateUs() || s->getShowLikeUs());
  clock.clock().advanceSeconds(1);
  GameUtil::ReviewPopupCheck();
  EXPECT_TRUE(s->getShowRateUs());  // not social, rate-us never clicked: always rate-us
  EXPECT_FALSE(s->getShowLikeUs());
  // The next time counts from the prompt, which came exactly at t0 + 259200, and so falls at t0 +
  // 518400.
  EXPECT_EQ(settings->getString("reviewPopupEnableTime"), std::to_string(t0 + 2 * 259200));

  // Rate-us clicked: nothing more unless a social player has not liked the page.
  settings->setBool(true, "isRateUsClicked");
  // Cleared by hand so that a flag seen below can only come from the next check and not from the
  // earlier prompt.
  s->setShowRateUs(false);
  clock.clock().advanceSeconds(259200);
  GameUtil::ReviewPopupCheck();
  EXPECT_FALSE(s->getShowRateUs() || s->getShowLikeUs());
  // The clock stands at this very time, yet with nothing to show the schedule is not moved. The
  // prompt therefore stays due, and the social check that follows needs no further step of the
  // clock.
  EXPECT_EQ(settings->getString("reviewPopupEnableTime"), std::to_string(t0 + 2 * 259200));
  s->setFacebookLoggingIn(true);
  GameUtil::ReviewPopupCheck();
  EXPECT_TRUE(s->getShowLikeUs());  // either draw gives the like-us prompt
  EXPECT_FALSE(s->getShowRateUs());

  s->setShowLikeUs(false);
  GameUtil::links().socialFacts = [] {
    GameUtil::SocialFacts f;
    f.brandPageLiked = true;
    return f;
  };
  // Goes three whole periods on, past the time the like-us prompt may have set, so that the liked
  // page is what holds the prompts back.
  clock.clock().advanceSeconds(3 * 259200);
  GameUtil::ReviewPopupCheck();
  EXPECT_FALSE(s->getShowRateUs() || s->getShowLikeUs());
}

TEST_F(SessionOps, SocialLoginAnswersAreCountedAndObservedOnce) {
  GameUtil* s = GameUtil::GetInstance();
  // The stub takes the social user (stores its id) before it reloads, which
  // shows its loading screen with a room carousel to launch.
  sessiontest::LoadingStubWatch stub;
  zephrin::ZPUserDataManager::GetInstance()->SetFacebookID("fb77");
  // Empty before the login. The showing recorded later already carries fb77, which proves the id
  // was stored before the loading screen came up.
  EXPECT_EQ(QNDUserDefaults::standardUserDefaults()->getString(zephrin::ZPLoadingStub::kUserIdKey), "");
  // Each call adds one to the outstanding count, but the observers are added once; otherwise the
  // single failure below would take the count from 2 to 0.
  s->DoFBLogin();
  s->DoFBLogin();  // observers not added twice
  EXPECT_EQ(s->getOutstandingLogins(), 2);
  // A failure gives back one login only, and observing goes on while the count is above zero, so
  // the success that follows is still heard.
  post("FBSessionLoginFail");
  testsupport::deliver();
  EXPECT_EQ(s->getOutstandingLogins(), 1);  // still observing
  post("FBSessionLoginSuccess");
  testsupport::deliver();
  EXPECT_EQ(s->getOutstandingLogins(), 0);
  ASSERT_EQ(stub.showings().size(), 1u);
  EXPECT_TRUE(stub.showings()[0].carousel);
  EXPECT_EQ(stub.showings()[0].storedUserId, "fb77");
  EXPECT_TRUE(s->getFacebookLoggingIn());
  EXPECT_NE(docs.settingsFile().find("FBLoggedIn"), std::string::npos);
  post("FBSessionLoginSuccess");  // no login outstanding: not observed any more
  post("FBSessionLoginFail");
  testsupport::deliver();
  EXPECT_EQ(stub.showings().size(), 1u);
  EXPECT_EQ(s->getOutstandingLogins(), 0);

  // The next start goes straight to loading (the stub's LoadGame, which takes
  // the stage mode when none was set); a fresh install shows the login screen
  // through the framework loading screen.
  testsupport::LogCapture log;
  sessiontest::LoadingScreenAsks<gvb::PlayerLoginScreen> logins(log);
  EXPECT_EQ(sessiontest::LoadingStubWatch::stub()->GetDeploymentMode(), zephrin::kZPDeploymentMode_NONE);
  // Discarding the session object plays the part of a restart: the new one can know of the login
  // only through the saved FBLoggedIn setting.
  GameUtil::discardForTesting();
  GameUtil::InitLoading();
  EXPECT_TRUE(GameUtil::GetInstance()->getFacebookLoggingIn());
  ASSERT_EQ(stub.showings().size(), 2u);
  EXPECT_TRUE(stub.showings()[1].carousel);
  EXPECT_EQ(sessiontest::LoadingStubWatch::stub()->GetDeploymentMode(), zephrin::kZPDeploymentMode_STAGE);
  EXPECT_EQ(logins.count(), 0);
  // With the setting off, the same start takes the other branch: the login screen is asked for
  // once and the stub's showings stay at 2.
  QNDUserDefaults::standardUserDefaults()->setBool(false, "FBLoggedIn");
  GameUtil::discardForTesting();
  GameUtil::InitLoading();
  EXPECT_FALSE(GameUtil::GetInstance()->getFacebookLoggingIn());
  EXPECT_EQ(logins.count(), 1);
  EXPECT_EQ(stub.showings().size(), 2u);
}

// Two taps before the answer and a login reported again (the loading's own
// login after the reload reports one more): the game reloads once.
TEST_F(SessionOps, ALoginReportedTwiceReloadsOnce) {
  GameUtil* s = GameUtil::GetInstance();
  sessiontest::LoadingStubWatch stub;
  s->DoFBLogin();
  s->DoFBLogin();
  // One success clears both outstanding logins, 2 to 0, whereas a failure takes off just one. The
  // second report then finds nothing outstanding and must not reload.
  post("FBSessionLoginSuccess");
  testsupport::deliver();
  EXPECT_EQ(s->getOutstandingLogins(), 0);
  post("FBSessionLoginSuccess");
  testsupport::deliver();
  EXPECT_EQ(stub.showings().size(), 1u);
  // A later login is observed again.
  s->DoFBLogin();
  post("FBSessionLoginSuccess");
  testsupport::deliver();
  EXPECT_EQ(stub.showings().size(), 2u);
}

TEST_F(SessionOps, InventoryIconsDownloadIntoTheirFoldersAndBadNamesAreSkipped) {
  testdata::TestAssetServer server;
  server.serve("/assets/achievements/a_1.png", "AAA", "image/png");
  server.serve("/assets/collectibles/harbour.png", "HARBOUR", "image/png");
  // The two rooms with bad names are served as well, so a fetch count of zero later means they
  // were never asked for, not that the files were absent.
  server.serve("/assets/collectibles/evil.png", "EVIL", "image/png");
  server.serve("/assets/collectibles/ab.png", "AB", "image/png");
  server.serve("/assets/avatars/av_1.png", "AV", "image/png");
  server.serve("/social/fb42/picture", "JPEG", "image/jpeg");
  GameUtil::SetAssetServerBase(server.base() + "/assets/");
  GameUtil::SetSocialPictureBase(server.base() + "/social");
  // The achievement a_2 is bad in its address, which ends in a step up, and a_3 has no image. For
  // the rooms it is the name that is bad, as the name decides the saved file while their addresses
  // are ordinary.
  setGameData(R"({"achievements":[{"id":"a_1","imageURL":"/achievements/a_1.png","fileSize":3},
                                   {"id":"a_2","imageURL":"/achievements/..","fileSize":3},
                                   {"id":"a_3","imageURL":""}],
                  "treasuresRoom":[{"name":"harbour","roomImageURL":"/collectibles/harbour.png","fileSize":0},
                                   {"name":"../../evil","roomImageURL":"/collectibles/evil.png","fileSize":4},
                                   {"name":"a/b","roomImageURL":"/collectibles/ab.png"}],
                  "pirateAvatar":[{"id":"1","imageURL":"/avatars/av_1.png","fileSize":2}]})");
  GameUtil* s = GameUtil::GetInstance();
  // Made before the first download so that no finish is missed. It counts through the whole test,
  // which is why the waits ask for 1, then 2, then 3.
  testsupport::NotificationRecorder done("DownloadManagerEvent::NoMoreFilesToDownload");
  s->DownloadInventryIcons();  // not socially logged in: no player icon
  ASSERT_TRUE(testsupport::pumpUntil([&] { return done.count() >= 1; }));
  // The body is 3 bytes, matching the sheet's fileSize; harbour.png has 7 bytes against a size of
  // 0.
  EXPECT_EQ(docs.read("Assets/achievementIcons/a_1.png"), "AAA");
  EXPECT_EQ(docs.read("Assets/CollectibleRooms/harbour.png"), "HARBOUR");  // size 0 is not checked
  // Two steps up from Assets/CollectibleRooms is the documents folder itself, where the bad name
  // would lead. The next two checks cover one step further up and one step less.
  EXPECT_FALSE(docs.exists("evil.png"));
  EXPECT_FALSE(docs.exists("../evil.png"));
  EXPECT_FALSE(docs.exists("Assets/evil.png"));
  EXPECT_FALSE(docs.exists("Assets/CollectibleRooms/a"));
  EXPECT_EQ(server.fetchesOf("/assets/collectibles/evil.png"), 0);
  EXPECT_EQ(server.fetchesOf("/assets/collectibles/ab.png"), 0);

  s->DownloadAvatars();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return done.count() >= 2; }));
  EXPECT_EQ(docs.read("Assets/AvatarPic/av_1.png"), "AV");

  // The player's picture, once logged in through the social network.
  GameUtil::SocialFacts facts;
  facts.userId = "fb42";
  // Read by reference at each call, so the id changed at the end of the test takes effect at the
  // next IconPath.
  GameUtil::links().socialFacts = [&] { return facts; };
  s->setFacebookLoggingIn(true);
  EXPECT_EQ(s->IconPath(), docs.path("Assets/PlayerIcons/PI_fb42.jpeg"));
  s->DownloadPlayerIcon();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return done.count() >= 3; }));
  EXPECT_EQ(docs.read("Assets/PlayerIcons/PI_fb42.jpeg"), "JPEG");
  facts.userId = "../x";  // an id that would leave the folder names no file
  // With the id refused, only the folder and the PI_ prefix are left, without an extension, and
  // the download that follows queues nothing.
  EXPECT_EQ(s->IconPath(), docs.path("Assets/PlayerIcons/PI_"));
  s->DownloadPlayerIcon();
  EXPECT_TRUE(gvb::DownloadManager::GetInstance()->getFilesToDownload()->empty());
}

}  // namespace
