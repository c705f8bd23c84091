// test-labels: inventory gl
// The cross-promotion popup, which nothing in the game opens: this test is
// its entrance. Only games with an Android address become cells, three per
// page with one light per page; a swipe of 14 or more pages, refused past
// either end or while a page still moves; a tap opens the game's address.
#include <gtest/gtest.h>

#include "HudTestSupport.h"
#include "framework/QNDJSONParser.h"
#include "game/inventory/CrossPromoScreen.h"
#include "publisher/gamedata/ZPGameDataManager.h"

namespace {

using namespace gvb;

class CrossPromo : public hudtest::HudStage {
 protected:
  void SetUp() override {
    HudStage::SetUp();
    std::string games = R"({"crossPromoGames":[)";
    for (int i = 0; i < 5; ++i)
      games += std::string(i ? "," : "") + R"({"id":"cp_)" + std::to_string(i) + R"(","imageName":"p)" +
               std::to_string(i) + R"(","androidURL":"http://127.0.0.1/app)" + std::to_string(i) + R"("})";
    games += R"(,{"id":"cp_ios","imageName":"ios","iosURL":"http://127.0.0.1/ios","androidURL":""}]})";
    zephrin::ZPGameDataManager::GetInstance()->setGameData(
        static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(games)));
    shell::JavaRegistry::add("com/quandor/qndjavalib/ZPGenericUtils", "OpenURL", "(Ljava/lang/String;)V",
                             [this](const shell::JavaArgs& a) {
                               opened_.push_back(a.empty() ? "" : a[0].text());
                               return shell::JavaValue();
                             });
  }
  void TearDown() override {
    HudStage::TearDown();
    zephrin::ZPGameDataManager::GetInstance()->setGameData(nullptr);
  }
  std::vector<std::string> opened_;
};

TEST_F(CrossPromo, PagesOfThreeAndSwipesThatStopAtTheEnds) {
  auto* screen = new CrossPromoScreen();
  screentest::manager()->AddScreen(screen);
  screentest::frames(3);
  ASSERT_EQ(screen->GetCells()->count(), 5u) << "the game without an Android address is left out";
  EXPECT_EQ(screen->GetPageCount(), 2);
  ASSERT_EQ(screen->getIndicatorOnList()->count(), 2u);
  EXPECT_EQ(screen->getIndicatorOffList()->count(), 2u);
  auto light = [screen](int i) {
    return static_cast<quandor::QNDBasicObject*>(screen->getIndicatorOnList()->objectAtIndex(i));
  };
  EXPECT_FLOAT_EQ(light(0)->GetAlpha(), 1);
  EXPECT_FLOAT_EQ(light(1)->GetAlpha(), 0);

  screen->UpdateSwipeSpeed(20, 0);  // towards the previous page: there is none
  EXPECT_EQ(screen->GetCurrentPage(), 0);
  screen->UpdateSwipeSpeed(-13, 0);  // too slow
  EXPECT_EQ(screen->GetCurrentPage(), 0);
  screen->UpdateSwipeSpeed(-14, 0);
  EXPECT_EQ(screen->GetCurrentPage(), 1);
  EXPECT_FALSE(screen->MovePage(false)) << "refused while the page moves";
  screentest::frames(25);
  EXPECT_NEAR(screen->GetOffset(), -screen->GetPageWidth(), 0.01);
  EXPECT_NEAR(light(1)->GetAlpha(), 1, 0.01);
  EXPECT_NEAR(light(0)->GetAlpha(), 0, 0.01);
  EXPECT_FALSE(screen->MovePage(true)) << "no third page";
  EXPECT_TRUE(screen->MovePage(false));
  screentest::frames(25);
  EXPECT_NEAR(screen->GetOffset(), 0, 0.01);

  static_cast<CrossPromoCell*>(screen->GetCells()->objectAtIndex(1))->OnDownloadTap();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], "http://127.0.0.1/app1");
}

}  // namespace
