// test-labels: net
// The round screen's ranking list: row order and placement, the picture rule
// (with ids from other players), where a social player's picture comes from,
// unknown winners, show/hide and the flick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenHarness.h"
#include "TestAssetServer.h"
#include "TestSupport.h"
#include "framework/QNDString.h"
#include "game/lobby/ProfilePicLoader.h"
#include "game/round/PlayingUserInfo.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/round/RoundNotifications.h"
#include "game/roundscreen/LeaderBoard.h"
#include "game/session/GameUtil.h"

namespace {

using gvb::LeaderBoard;
using gvb::LeaderBoardCell;
using gvb::PlayingUserInfo;

// Filling the player through updateUserData sends the test values down the same path as a data
// object handed to the class, not through setters. The result carries the reference made by new,
// so the caller has to release it.
PlayingUserInfo* makePlayer(const std::string& id, const std::string& name, int avatar) {
  auto* p = new PlayingUserInfo();
  mp::DataObjectPtr o = mp::DataObject::Create();
  o->PutUtfString("_id", id);
  o->PutUtfString("firstName", name);
  o->PutInt("avatar", avatar);
  p->updateUserData(o);
  return p;
}

class LeaderBoardTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    board_ = new LeaderBoard(&session_);
    // The names are the ones the board looks up to place its parts. The positions differ between
    // most of them, while the rank label and its holder share one spot because they are shown
    // together for a winner.
    board_->SetObject("Base", 100, 200, 0, 0);
    board_->SetObject("PlayerName", 60, 205, 0, 0);
    board_->SetObject("CoinTextBox", 150, 198, 0, 0);
    board_->SetObject("EnergyTextBox", 180, 198, 0, 0);
    board_->SetObject("Image", 40, 200, 30, 30);
    board_->SetObject("RankTextBox", 20, 202, 0, 0);
    board_->SetObject("RankHolder", 20, 202, 0, 0);
  }
  void TearDown() override {
    // The board was built with the address of session_, so it is released here, while that member
    // still exists; the fixture's members are destroyed only after TearDown.
    board_->release();
    ScreenTest::TearDown();
  }
  // The name is derived from the id, so a test can tell from the name label whether a row shows
  // the right player. The room keeps the player under its id, and the local reference is dropped
  // once it is stored.
  void addPlayer(const std::string& id, int avatar = -1) {
    PlayingUserInfo* p = makePlayer(id, "n_" + id, avatar);
    session_.GetBingoGameData()->GetPlayers()->setObject(p, id);
    p->release();
  }
  void rank(const std::string& id) {
    session_.GetBingoGameData()->GetRanks()->addObject(quandor::QNDString::createWithString(id));
  }
  // A row's place is read from the rank label only while the label is visible. A winner in first
  // place reads "_c:1" and the same player's plain row further down reads "_c:-", so one list
  // checks both order and placement.
  std::vector<std::string> rows() const {  // "id:place" per row, "-" unranked
    std::vector<std::string> out;
    for (engine::Object* o : *board_->GetRows()) {
      auto* r = static_cast<LeaderBoardCell*>(o);
      out.push_back(r->GetPlayerId() + ":" +
                    (r->GetRankLabel()->IsVisible() ? r->GetRankLabel()->GetText() : "-"));
    }
    return out;
  }
  LeaderBoardCell* row(int i) const {
    return static_cast<LeaderBoardCell*>(board_->GetRows()->objectAtIndex(i));
  }

  gvb::QNDGVBGameManager session_;
  LeaderBoard* board_ = nullptr;
};

// A winner has two rows, a ranked one at the top and a plain one among the players. With "_c" as
// the sole winner the list has 1 + 5 = 6 rows, at offsets of 0 to 5 row heights.
TEST_F(LeaderBoardTest, WinnersFirstThenEveryPlayerEachRowOneHeightLower) {
  for (const char* id : {"_a", "_b", "_c", "_d", "_e"}) addPlayer(id);
  struct Row {
    std::vector<std::string> ranks, expected;
  } table[] = {
      {{}, {"_a:-", "_b:-", "_c:-", "_d:-", "_e:-"}},
      {{"_c"}, {"_c:1", "_a:-", "_b:-", "_c:-", "_d:-", "_e:-"}},
      {{"_e", "_a", "_d", "_b"}, {"_e:1", "_a:2", "_d:3", "_b:4", "_a:-", "_b:-", "_c:-", "_d:-", "_e:-"}},
  };
  for (const Row& t : table) {
    // The players stay in the room for the whole table, so just the ranks are cleared. The board
    // is shown again without being hidden in between, which means the exact row lists also prove
    // that showing rebuilds the rows and does not append to the old ones.
    session_.GetBingoGameData()->GetRanks()->removeAllObjects();
    for (const std::string& id : t.ranks) rank(id);
    board_->ShowLeaderBoard();
    EXPECT_EQ(rows(), t.expected);
    for (int i = 0; i < static_cast<int>(board_->GetRows()->count()); ++i) {
      LeaderBoardCell* r = row(i);
      EXPECT_FLOAT_EQ(r->GetOffset(), board_->GetRowHeight() * static_cast<float>(i));
      EXPECT_EQ(r->GetRankHolder()->IsVisible(), i < static_cast<int>(t.ranks.size()));
      EXPECT_EQ(r->GetCoinsLabel()->GetText(), "0");  // no tournament selected: no reward
      EXPECT_EQ(r->GetEnergyLabel()->GetText(), "0");
      EXPECT_EQ(r->GetNameLabel()->GetText(), "n_" + r->GetPlayerId());
    }
  }
}

// A winner who has left must not use up a place: "_gone" was ranked first, yet "_a" behind it is
// shown as 1 and not as 2. An entry that isn't a string is passed over in the same way.
TEST_F(LeaderBoardTest, ARankedIdMissingFromTheRoomIsLeftOut) {
  addPlayer("_a");
  rank("_gone");
  rank("_a");
  session_.GetBingoGameData()->GetRanks()->addObject(new engine::Object());  // not an id at all
  // The array holds its own reference to the object, so this drops the one that came from new and
  // leaves the array as the owner.
  session_.GetBingoGameData()->GetRanks()->lastObject()->release();
  board_->ShowLeaderBoard();
  EXPECT_EQ(rows(), (std::vector<std::string>{"_a:1", "_a:-"}));
}

// The rows show the order of the rules. An avatar other than 0 wins over a plain id ("bob" with
// 4), a leading underscore uses the avatar even when it is 0, and a plain id with avatar 0 names a
// file in the social folder, which is downloaded only when the id is all digits. Ids with dots,
// slashes, a backslash, a space or a percent sign give an empty file name, because the id becomes
// part of a path.
TEST(LeaderBoardPictures, ByKindAndIdNeverOutsideTheFolder) {
  struct Row {
    std::string id;
    int avatar;
    std::string file;
    bool download;
  } table[] = {
      {"12345", 0, "Assets/FBPic/12345-hd.jpeg", true},
      {"alice", 0, "Assets/FBPic/alice-hd.jpeg", false},
      {"_bot7", 0, "Assets/AvatarPic/0-hd.png", false},
      {"_bot7", 3, "Assets/AvatarPic/3-hd.png", false},
      {"bob", 4, "Assets/AvatarPic/4-hd.png", false},
      {"ZP_99", 0, "", false},  // a guest
      {"../../../1", 0, "", false},
      {"..", 0, "", false},
      {"1/2", 0, "", false},
      {"a\\b", 0, "", false},
      {"x..y", 0, "", false},
      {"1 2", 0, "", false},
      {"1%2F2", 0, "", false},
      {"", 0, "", false},
  };
  for (const Row& t : table) {
    PlayingUserInfo* p = makePlayer(t.id, "n", t.avatar);
    const gvb::LeaderBoardPicture pic = LeaderBoardCell::PictureFor(*p);
    EXPECT_EQ(pic.file, t.file) << t.id;
    EXPECT_EQ(pic.download, t.download) << t.id;
    p->release();
  }
}

// A social player's row fetches the picture from the social network's
// address the session was given (the desktop host points it at its local
// world), into the documents' picture folder; another player's own row does
// not fetch it again.
TEST_F(LeaderBoardTest, ASocialPlayersPictureComesFromTheSessionsPictureAddress) {
  testdata::Documents docs;
  testdata::TestAssetServer server;
  server.serve("/social/12345/picture", "JPEG", "image/jpeg");
  // The player's id and "/picture" are added to this base, so it has to end with a slash:
  // "/social/" and "12345" give the path served above.
  gvb::GameUtil::SetSocialPictureBase(server.base() + "/social/");
  // Avatar 0 is what sends this player to the social picture; with the helper's default of -1 the
  // test would not set up the case from the picture table. The second player's avatar picture
  // needs no download.
  addPlayer("12345", 0);
  addPlayer("_bot1", 2);
  // The recorder has to exist before the list is shown, or the end of a quick download could pass
  // unrecorded.
  testsupport::NotificationRecorder done("DownloadManagerEvent::NoMoreFilesToDownload");
  board_->ShowLeaderBoard();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return done.count() >= 1; }));
  EXPECT_EQ(server.fetchesOf("/social/12345/picture"), 1);
  EXPECT_EQ(docs.read("Assets/FBPic/12345-hd.jpeg"), "JPEG");
  gvb::GameUtil::SetSocialPictureBase(QND_SOCIAL_PICTURE_URL);
}

TEST_F(LeaderBoardTest, ShowFillsHideClearsAndOnlyAShownListRefreshes) {
  addPlayer("_a");
  addPlayer("_b");
  auto post = [] {
    quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
        gvb::RoundNotifications::kPlayerRankUpdate, nullptr);
    screentest::frame();  // delivered on the next frame
  };
  // The post reaches a hidden list and builds nothing, but the rank itself stays in the session.
  // That is why the later ShowLeaderBoard places "_b" first without another post.
  rank("_b");
  post();  // hidden: nothing
  EXPECT_EQ(board_->GetRows()->count(), 0u);
  board_->ShowLeaderBoard();
  EXPECT_TRUE(board_->IsShown());
  EXPECT_EQ(rows(), (std::vector<std::string>{"_b:1", "_a:-", "_b:-"}));
  rank("_a");
  post();
  EXPECT_EQ(rows(), (std::vector<std::string>{"_b:1", "_a:2", "_a:-", "_b:-"}));
  board_->HideLeaderBoard();
  EXPECT_FALSE(board_->IsShown());
  EXPECT_EQ(board_->GetRows()->count(), 0u);
  board_->Draw();  // hidden: draws nothing and keeps its offset
  EXPECT_EQ(board_->GetScrollOffset(), 0.0f);
}

TEST_F(LeaderBoardTest, AFlickDecaysAndSpringsBackInsideTheLimits) {
  board_->SetSwipeSpeed(10);
  const float v = board_->GetScrollVelocity();
  EXPECT_GT(v, 0.0f);
  board_->Scroll();
  EXPECT_FLOAT_EQ(board_->GetScrollVelocity(), v * 0.9f);
  // With the speed at zero the spring alone moves the list. An overshoot of 100 shrinks to 91 in
  // one step, and the same step is expected beyond the far limit, so both ends pull back equally.
  board_->SetSwipeSpeed(0);
  board_->SetScrollOffset(-100);
  board_->Scroll();
  EXPECT_FLOAT_EQ(board_->GetScrollOffset(), -91.0f);
  const float limit = board_->GetScrollLimit();
  board_->SetScrollOffset(limit + 100);
  board_->Scroll();
  EXPECT_FLOAT_EQ(board_->GetScrollOffset(), limit + 91.0f);
}

}  // namespace
