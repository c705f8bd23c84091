// test-labels: inventory
// The inventory's arithmetic and rules, without a screen: the scrolling
// list's limits and spring, the level bar's frame, the summary, grid and
// dauber layouts, the colour boxes' stored text, the cross-promotion pages,
// and the collectible set's one-time claim over a player record.
#include <gtest/gtest.h>

#include "engine/AutoreleasePool.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDString.h"
#include "framework/QNDUtils.h"
#include "game/inventory/CollectibleSet.h"
#include "game/inventory/CrossPromoScreen.h"
#include "game/inventory/InventoryCollectablesDetailsScreen.h"
#include "game/inventory/InventoryCollectablesScreen.h"
#include "game/inventory/InventoryCustomizeScreen.h"
#include "game/inventory/InventoryList.h"
#include "game/session/CollectibleVO.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/session/RewardVO.h"
#include "publisher/gamedata/ZPBasicVO.h"
#include "publisher/gamedata/ZPGameDataManager.h"

namespace {

using namespace gvb;

// The expected limits fit (row height * rows - clip) * scale: 40 * 20 = 800, minus a clip of 160,
// gives 640, and 56 * 3 = 168 minus 185 gives -17. A negative limit therefore measures the part of
// the clip that the rows leave empty.
TEST(InventoryList, ScrollLimitOfRowListsAndTheSpringBackIntoRange) {
  struct Case {
    float rowHeight;
    int rows;
    float clip, scale, limit;
  } cases[] = {
      {40, 5, 185, 2, 30},    // five 40-point rows in 185 points: 15 points past the clip, doubled on HD
      {56, 3, 185, 1, -17},   // three rows fit: the limit is below 0, the list springs back to 0
      {56, 1, 185, 1, -129},  // one row
      {56, 0, 185, 1, -185},  // an empty sheet: no content to scroll
      {40, 20, 160, 1, 640},  // a long list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    EXPECT_FLOAT_EQ(RowListScrollLimit(c.rowHeight, c.rows, c.clip, c.scale), c.limit);
  }

  // A swipe's velocity decays by 0.9 per frame; past the limit the offset
  // springs back by 0.09 of the distance each frame and never overshoots 0.
  InventoryScroll s;
  // The swipe is multiplied by the scale factor, so 10 becomes a velocity of 20. A step moves by
  // the full velocity before it decays: the offset becomes 20, and only then does the velocity
  // drop to 20 * 0.9 = 18.
  s.scaleFactor = 2;
  s.limit = 30;
  s.Swipe(10);
  EXPECT_FLOAT_EQ(s.velocity, 20);
  s.Step();
  EXPECT_FLOAT_EQ(s.offset, 20);
  EXPECT_FLOAT_EQ(s.velocity, 18);
  // Without the spring the swipe would travel 20 / (1 - 0.9) = 200 in all, far past the limit of
  // 30, so ending near 30 shows the spring at work. After 400 frames both the decay and the spring
  // have died out well within the tolerance.
  for (int i = 0; i < 400; ++i) s.Step();
  EXPECT_NEAR(s.offset, 30, 0.5f) << "back at the limit after a long swipe";
  // This swipe starts at -80 after scaling, enough to carry the list from 30 to far below 0, so
  // the lower end's spring is exercised as well.
  s.Swipe(-40);
  for (int i = 0; i < 400; ++i) s.Step();
  EXPECT_NEAR(s.offset, 0, 0.5f) << "back at the top after a swipe the other way";
  EXPECT_LE(s.offset, 0.5f);

  // A list shorter than its clip rests at the top instead of settling half
  // way between 0 and its negative limit.
  InventoryScroll shortList;
  // With a limit of -34, two springs pulling against each other would balance at -17, far outside
  // the tolerance of 0.5. The list is pushed both ways, because it must come to rest at 0 from
  // either side.
  shortList.limit = -34;
  shortList.Swipe(-10);
  for (int i = 0; i < 400; ++i) shortList.Step();
  EXPECT_NEAR(shortList.offset, 0, 0.5f);
  shortList.Swipe(10);
  for (int i = 0; i < 400; ++i) shortList.Step();
  EXPECT_NEAR(shortList.offset, 0, 0.5f);
}

// Inside the range the result is progression * (frames - 1) rounded down. Six frames make steps of
// 20 percent: 0.19 gives 0.95 and so frame 0, 0.99 gives 4.95 and so frame 4, and the last frame
// waits for a full level. Values outside 0 to 1 are held at the first or last frame.
TEST(InventoryList, LevelBarFrameNeverDividesByZeroOrLeavesTheAnimation) {
  struct Case {
    float progression;
    int frames, frame;
  } cases[] = {
      {0, 6, 0},
      {0.19f, 6, 0},
      {0.2f, 6, 1},
      {0.5f, 6, 2},
      {0.99f, 6, 4},
      {1, 6, 5},
      {1.5f, 6, 5},  // more experience than the level needs: the last frame
      {-0.2f, 6, 0},
      {0.5f, 2, 0},
      {1, 2, 1},
      {0.7f, 1, 0},  // a one-frame bar: 100 / (F - 1) would
                     // divide by zero
      {0.7f, 0, 0},  // no animation at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.progression) + " of " + std::to_string(c.frames));
    EXPECT_EQ(LevelBarFrame(c.progression, c.frames), c.frame);
  }
}

// Two cases sit where grouping tends to slip: 100000 has a digit count divisible by three and must
// not gain a leading comma, and the minus sign of -1500 must not count as a digit.
TEST(InventoryList, AmountsAreGroupedByThousands) {
  const std::pair<long long, const char*> cases[] = {{0, "0"},          {999, "999"},
                                                     {1000, "1,000"},   {1234567, "1,234,567"},
                                                     {-1500, "-1,500"}, {100000, "100,000"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(quandor::QNDUtils::FormatNumberWithComma(n), text);
}

// The path is searched for its middle part instead of being compared whole, so the test leaves
// open what stands before the asset folder and after the picture's name.
TEST(InventoryList, PicturePathsAreNamedByTheUrlsLastComponentOnly) {
  EXPECT_NE(InventoryPicturePath("Collectibles", "/collectibles/t_1.png").find("Assets/Collectibles/t_1"),
            std::string::npos);
  // A trailing slash leaves an empty last component, which gives an empty path just as an empty
  // URL does.
  EXPECT_EQ(InventoryPicturePath("Collectibles", "/collectibles/"), "");
  EXPECT_EQ(InventoryPicturePath("Collectibles", ""), "");
  EXPECT_EQ(InventoryPicturePath("Collectibles", "/x/.."), "") << "a name that climbs out is none";
}

// Cells fill row by row: index 2 starts the second row, half a panel height lower, at 175 - 120 /
// 2 = 115. The right-hand icon stands 190 beyond the left one. Only the left cell of a row draws
// the panel, or the shared panel would be drawn twice.
TEST(CollectibleSummary, TwoCellsPerRowOnePanelPerRowAndHalfAPanelOfExtentPerFullRow) {
  CollectibleSummaryTemplate t;
  t.panel = engine::Point(240, 175);
  t.icon = engine::Point(80, 175);
  t.viewAll = engine::Point(200, 175);
  t.text = engine::Point(140, 175);
  t.panelHeight = 120;
  // Starts at a value no layout returns, so a call that never writes the extent would fail the
  // check below.
  float extent = -1;
  const std::vector<CollectibleSummarySlot> slots = LayOutCollectibleSummary(3, t, &extent);
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_FLOAT_EQ(extent, 60) << "one full row";
  const struct {
    float iconX, rowY;
    bool panel;
  } want[] = {{80, 175, true}, {270, 175, false}, {80, 115, true}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(slots[k].icon.x, want[k].iconX);
    EXPECT_FLOAT_EQ(slots[k].icon.y, want[k].rowY);
    EXPECT_FLOAT_EQ(slots[k].centre.x, 240) << "every cell sits on the panel's x";
    EXPECT_FLOAT_EQ(slots[k].viewAll.y, want[k].rowY - 10);
    EXPECT_FLOAT_EQ(slots[k].text.y, want[k].rowY + 12);
    EXPECT_EQ(slots[k].drawPanel, want[k].panel);
  }
  // Seven cells hold three full rows, 3 * 60 = 180; the single cell in the fourth row adds
  // nothing.
  LayOutCollectibleSummary(7, t, &extent);
  EXPECT_FLOAT_EQ(extent, 180);
  LayOutCollectibleSummary(0, t, &extent);
  EXPECT_FLOAT_EQ(extent, 0);
}

// The column is index % 2 and the row is index / 2. At size 50 columns are 65 apart and rows 55,
// with y falling down the screen: index 7 is column 1 of row 3, so x = 60 + 65 = 125 and y = 175 -
// 3 * 55 = 10.
TEST(CollectibleGrid, TwoButtonsPerRowAndARowOfExtentPerFullRow) {
  const engine::Point origin(60, 175);
  const struct {
    int index;
    float x, y;
  } cases[] = {{0, 60, 175}, {1, 125, 175}, {2, 60, 120}, {3, 125, 120}, {7, 125, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const engine::Point p = CollectibleGridPosition(c.index, origin, 50);
    EXPECT_FLOAT_EQ(p.x, c.x);
    EXPECT_FLOAT_EQ(p.y, c.y);
  }
  // Whole-number division drops a half-filled row: 3 / 2 is one row, 55, and 8 / 2 is four rows,
  // 220.
  const std::pair<int, float> extents[] = {{0, 0}, {1, 0}, {2, 55}, {3, 55}, {8, 220}};
  for (const auto& [n, e] : extents) EXPECT_FLOAT_EQ(CollectibleGridExtent(n, 50), e) << n;
}

// Unlike the two collectible layouts, this extent rounds up: six daubers begin a second row and
// give 2 * 60 = 120, and eleven give 180. Position wraps at index 5, which returns to x = 45 one
// row lower.
TEST(DauberGrid, FivePerRowSixtyApartAndTheExtentCountsRowsBegun) {
  const engine::Point origin(45, 185);
  EXPECT_FLOAT_EQ(DaubGridPosition(4, origin).x, 285);
  EXPECT_FLOAT_EQ(DaubGridPosition(5, origin).x, 45);
  EXPECT_FLOAT_EQ(DaubGridPosition(5, origin).y, 125);
  EXPECT_FLOAT_EQ(DaubGridPosition(10, origin).y, 65);
  const std::pair<int, float> extents[] = {{0, 0}, {1, 60}, {5, 60}, {6, 120}, {11, 180}};
  for (const auto& [n, e] : extents) EXPECT_FLOAT_EQ(DaubGridExtent(n), e) << n;
}

TEST(DauberColours, EachBoxIsStoredAsTheDecimalOfItsColour) {
  // The text is the packed 0xRRGGBB value in decimal: 454463 is 0x06EF3F, that is red 6, green 239
  // and blue 63.
  const char* const stored[5] = {"16329552", "454463", "16749394", "13978575", "4576251"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(DaubColourText(GameUtil::GetRGBvalues(kDaubBoxColours[i])), stored[i])
        << "the float round trip gives each byte back";
    EXPECT_EQ(std::stoi(stored[i]), kDaubBoxColours[i]);
  }
  // White sets all three bytes to 255, the largest value the text can hold; the alpha component
  // does not enter it.
  EXPECT_EQ(DaubColourText(engine::Color4F(1, 1, 1, 1)), "16777215");
}

// The page count rounds up, so a fourth game opens a second page, and no games means no pages.
TEST(CrossPromoPages, ThreeGamesPerPageAndLightsCentredOnTheirTemplate) {
  const std::pair<int, int> pages[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {7, 3}};
  for (const auto& [cells, n] : pages) EXPECT_EQ(CrossPromoPageCount(cells), n) << cells;
  // Odd page counts put the middle light on the template, even ones straddle it.
  EXPECT_FLOAT_EQ(CrossPromoLightX(0, 3, 240, 20), 220);
  // A light stands at centre + (index - (lights - 1) / 2) * gap. The middle one of three has no
  // shift, while the first of four is moved by -1.5 * 20 to 210, which needs the half to survive
  // the division.
  EXPECT_FLOAT_EQ(CrossPromoLightX(1, 3, 240, 20), 240);
  EXPECT_FLOAT_EQ(CrossPromoLightX(0, 2, 240, 20), 230);
  EXPECT_FLOAT_EQ(CrossPromoLightX(1, 2, 240, 20), 250);
  EXPECT_FLOAT_EQ(CrossPromoLightX(0, 4, 240, 20), 210);
}

// ---- The claim rule over a player record.

class SetClaim : public ::testing::Test {
 protected:
  // Builds a set of three pieces that share the world Harbour, the key under which a claim is
  // recorded, and a reward of 7 energy and no coins. The fixture holds its own references to the
  // array and the reward, so both last until TearDown.
  void SetUp() override {
    set_ = engine::Array::createRetained();
    for (const char* id : {"c1", "c2", "c3"}) {
      auto* c = new CollectibleVO();
      c->InitWithDictionary(static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(
          std::string(R"({"id":")") + id + R"(","name":")" + id + R"(","world":"Harbour","value":"100"})")));
      set_->addObject(c);  // the records autorelease themselves at construction
    }
    reward_ = new RewardVO();
    reward_->retain();
    reward_->InitWithDictionary(static_cast<engine::Dictionary*>(
        quandor::QNDJSONParser::ParseData(R"({"id":"r_61","name":"Set","coins":"0","energy":"7"})")));
  }
  void TearDown() override {
    set_->release();
    reward_->release();
    // Frees what the test left to the pool, including the records made by record(), which must not
    // be used after this point.
    engine::AutoreleasePool::instance().drain();
  }
  // A record as the backend's blob gives it.
  static GVBUserData* record(const std::string& collectibles, const std::string& claimed = "{}") {
    // Every record starts with 10 energy, so a single payment of the reward shows as 17.
    auto* r = new GVBUserData();
    r->autorelease();
    r->InitWithDictionary(static_cast<engine::Dictionary*>(
        quandor::QNDJSONParser::ParseData(R"({"blobVersion":"24","energy":"10","collectibles":)" +
                                          collectibles + R"(,"collectibleSetComplete":)" + claimed + "}")));
    return r;
  }
  static int count(GVBUserData* r, const char* id) { return CollectibleSet::OwnedCount(r->collectibles, id); }
  // Looks for the key itself, because an owned count cannot show whether a used-up piece was
  // removed or stored with a count of 0.
  static bool has(GVBUserData* r, const char* id) { return r->collectibles->objectForKey(id) != nullptr; }

  engine::Array* set_ = nullptr;
  RewardVO* reward_ = nullptr;
};

TEST_F(SetClaim, AnIncompleteOrClaimedSetOrOneWithoutARewardPaysNothingAndKeepsItsPieces) {
  struct Case {
    const char* what;
    const char* collectibles;
    const char* claimed;
    bool withReward;
  } cases[] = {
      {"one piece missing", R"({"c1":"3","c2":"1"})", "{}", true},
      {"one piece at count 0", R"({"c1":"3","c2":"1","c3":"0"})", "{}", true},
      {"claimed before", R"({"c1":"3","c2":"1","c3":"1"})", R"({"Harbour":"1"})", true},
      {"no reward record", R"({"c1":"3","c2":"1","c3":"1"})", "{}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh record for each case keeps a change made by one case out of the next.
    GVBUserData* r = record(c.collectibles, c.claimed);
    RewardVO* reward = c.withReward ? reward_ : nullptr;
    EXPECT_FALSE(CollectibleSet::CanClaim(set_, r, reward));
    // Claim is called although CanClaim has just refused, so it has to check the rules itself and
    // leave energy and pieces as they were.
    EXPECT_EQ(CollectibleSet::Claim(set_, r, reward), 0);
    EXPECT_EQ(r->energy, 10);
    EXPECT_EQ(count(r, "c1"), 3);
    EXPECT_EQ(count(r, "c2"), 1);
  }
  // An empty set has no missing piece, so a plain check that all pieces are owned would pass it.
  EXPECT_FALSE(CollectibleSet::CanClaim(engine::Array::create(), record("{}"), reward_)) << "an empty set";
}

TEST_F(SetClaim, ACompleteSetPaysOnceUsesUpOneOfEachAndStaysClaimedThroughTheSavedRecord) {
  GVBUserData* r = record(R"({"c1":"3","c2":"1","c3":"1","other":"2"})");
  ASSERT_TRUE(CollectibleSet::CanClaim(set_, r, reward_));
  EXPECT_EQ(CollectibleSet::Claim(set_, r, reward_), 7);
  EXPECT_EQ(r->energy, 17);
  EXPECT_EQ(count(r, "c1"), 2);
  EXPECT_FALSE(has(r, "c2")) << "a last piece leaves the record";
  EXPECT_FALSE(has(r, "c3"));
  EXPECT_EQ(count(r, "other"), 2) << "another set's piece is untouched";
  EXPECT_TRUE(CollectibleSet::IsClaimed(set_, r->collectibleSetComplete));

  // Completing the set again does not pay again.
  r->collectibles->setObject(quandor::QNDString::createWithInt(1), "c2");
  // With c1 still at 2, all three pieces are owned again, so only the stored claim mark can refuse
  // the payment.
  r->collectibles->setObject(quandor::QNDString::createWithInt(1), "c3");
  EXPECT_EQ(CollectibleSet::Claim(set_, r, reward_), 0);
  EXPECT_EQ(r->energy, 17);

  // After a restart the record comes back from its saved form: still claimed.
  engine::Dictionary* saved = engine::Dictionary::create();
  // Despite its name this call writes the record into the given dictionary, which then serves as
  // the input of the second record.
  r->SetUserDataDictionary(saved);
  auto* again = new GVBUserData();
  again->autorelease();
  again->InitWithDictionary(saved);
  EXPECT_TRUE(CollectibleSet::IsClaimed(set_, again->collectibleSetComplete));
  EXPECT_EQ(CollectibleSet::Claim(set_, again, reward_), 0);
}

}  // namespace
