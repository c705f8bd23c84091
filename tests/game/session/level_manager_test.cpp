// The level manager over a "levels" sheet: levels by experience, level-ups
// counted only upwards, the empty sheet before the game data arrive, progress.
#include "game/session/LevelManager.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "framework/QNDJSONParser.h"
#include "publisher/gamedata/ZPGameDataManager.h"

namespace {

using gvb::LevelManager;

class Levels : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    setSheet(R"([{"id":0,"xpRequired":0},{"id":1,"xpRequired":100},{"id":2,"xpRequired":300},
                 {"id":3,"xpRequired":600}])");
    levels_ = new LevelManager();
  }
  void TearDown() override {
    levels_->release();
    zephrin::ZPGameDataManager::GetInstance()->setGameData(nullptr);
    engine::AutoreleasePool::instance().drain();
  }
  static void setSheet(const std::string& levels) {
    zephrin::ZPGameDataManager::GetInstance()->setGameData(
        static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData("{\"levels\":" + levels + "}")));
  }
  LevelManager* levels_ = nullptr;
};

TEST_F(Levels, ExperienceToLevelAndLevelUps) {
  struct Step {
    int xp;
    int level;
    int gained;
  };
  const Step steps[] = {
      {0, 0, 0},                                 // first update: the level is set, nothing announced
      {99, 0, 0},  {100, 1, 1},    {650, 3, 2},  // two thresholds at once
      {120, 1, 0},                               // a fall sets the lower level without a level-up
      {300, 2, 1}, {100000, 3, 1},
  };
  for (const Step& s : steps) {
    testsupport::LogCapture log;
    EXPECT_EQ(levels_->UpdateXp(s.xp), s.gained) << s.xp;
    EXPECT_EQ(levels_->GetCurrentLevel(), s.level) << s.xp;
    EXPECT_EQ(levels_->getXp(), s.xp);
    EXPECT_TRUE(log.contains("Current XP : " + std::to_string(s.xp)));
    EXPECT_EQ(log.contains("updatedLevelCount"), s.gained > 0) << s.xp;
    if (s.gained) {
      EXPECT_TRUE(log.contains("updatedLevelCount " + std::to_string(s.gained)));
    }
  }
}

TEST_F(Levels, AFirstUpdateAboveZeroOnlySetsTheLevel) {
  EXPECT_EQ(levels_->UpdateXp(350), 0);
  EXPECT_EQ(levels_->GetCurrentLevel(), 2);
}

TEST_F(Levels, SheetLoadedOnceItHasEntries) {
  zephrin::ZPGameDataManager::GetInstance()->setGameData(nullptr);
  levels_->UpdateXp(150);  // before the game data: no levels yet
  EXPECT_EQ(levels_->GetCurrentLevel(), 0);
  EXPECT_EQ(levels_->getCurrentLevelData(), nullptr);
  setSheet(R"([{"id":0,"xpRequired":0},{"id":1,"xpRequired":100}])");
  levels_->UpdateXp(150);  // the sheet is read now that it has entries
  EXPECT_EQ(levels_->GetCurrentLevel(), 1);
  EXPECT_EQ(levels_->getLevelVO()->count(), 2u);
}

TEST_F(Levels, ExperienceBelowEveryEntryKeepsTheLevel) {
  setSheet(R"([{"id":1,"xpRequired":50},{"id":2,"xpRequired":100}])");
  EXPECT_EQ(levels_->UpdateXp(10), 0);
  EXPECT_EQ(levels_->GetCurrentLevel(), 0);
  levels_->UpdateXp(120);
  EXPECT_EQ(levels_->GetCurrentLevel(), 2);
  levels_->UpdateXp(10);
  EXPECT_EQ(levels_->GetCurrentLevel(), 2);
}

TEST_F(Levels, ProgressUsesTheNextLevelOrTheLastOne) {
  levels_->UpdateXp(50);
  EXPECT_FLOAT_EQ(levels_->GetLevelProgressionXp(), 0.5f);  // 50 of level 1's 100
  levels_->UpdateXp(900);
  EXPECT_FLOAT_EQ(levels_->GetLevelProgressionXp(), 1.5f);  // the last level's own 600
  EXPECT_EQ(levels_->GetLevelData(3)->getId(), 3);
  EXPECT_EQ(levels_->GetLevelData(4), nullptr);
  EXPECT_EQ(levels_->GetLevelData(-1), nullptr);
  setSheet(R"([{"id":0,"xpRequired":0}])");
  auto* single = new LevelManager();
  single->UpdateXp(5);
  EXPECT_FLOAT_EQ(single->GetLevelProgressionXp(), 0.0f);  // nothing to divide by
  single->release();
}

}  // namespace
