/*
 * Turns an experience total into a level record and announces rises. UpdateXp loads the sheet if
 * needed, picks the record, and reports a gain to quests, analytics and the session before
 * replacing the current record. The progress and level getters then read what it stored.
 */
#include "game/session/LevelManager.h"

#include "engine/Log.h"
#include "game/analytics/AnalyticManager.h"
#include "game/quests/QuestManager.h"
#include "game/quests/QuestTags.h"
#include "game/session/GameUtil.h"
#include "publisher/gamedata/ZPGameDataManager.h"

namespace gvb {

LevelManager::~LevelManager() {
  engine::safeRelease(levels_);
  engine::safeRelease(current_);
}

void LevelManager::setLevelVO(engine::Array* levels) { engine::assignRetained(levels_, levels); }
void LevelManager::setCurrentLevelData(LevelVO* level) { engine::assignRetained(current_, level); }

void LevelManager::InitializeLevelManager() {
  setLevelVO(zephrin::ZPGameDataManager::GetInstance()->GetVOArray<LevelVO>("levels"));
}

int LevelManager::UpdateXp(int xp) {
  engine::log("Current XP : %d", xp);
  if (!levels_ || levels_->empty()) InitializeLevelManager();
  LevelVO* old = current_;
  int oldId = old ? old->getId() : 0;
  xp_ = xp;
  LevelVO* next = nullptr;
  // The walk stops at the first entry that costs too much, so entries must ascend by xpRequired:
  // with 0, 100, 250 and xp 120, the second is chosen.
  for (engine::Object* o : *levels_) {
    auto* level = static_cast<LevelVO*>(o);
    if (level->getXpRequired() > xp) break;
    next = level;
  }
  if (!next) return 0;  // below every entry: keep the level
  int gained = 0;
  // Without an old record nothing is announced, so the first update sets the level silently.
  if (old && next->getId() > oldId) {
    gained = next->getId() - oldId;
    engine::log("updatedLevelCount %d", gained);
    QuestManager::GetInstance()->BroadCastTag(QuestTags::LEVEL_UP, gained);
    // Going from 3 to 5 logs 4 and 5, both with 3 as the old level.
    for (int i = 1; i <= gained; ++i) AnalyticManager::LogLevelUp(oldId + i, oldId);
    GameUtil* session = GameUtil::GetInstance();
    session->setSkipedLevelCount(gained);
    session->setQueueLevelUpPopup(true);
  }
  setCurrentLevelData(next);
  return gained;
}

int LevelManager::GetCurrentLevel() const { return current_ ? current_->getId() : 0; }

LevelVO* LevelManager::GetLevelData(int index) const {
  // A negative index would wrap to a huge value in the unsigned cast.
  if (!levels_ || index < 0) return nullptr;
  return static_cast<LevelVO*>(levels_->objectAtIndex(static_cast<std::size_t>(index)));
}

float LevelManager::GetLevelProgressionXp() const {
  LevelVO* level = GetLevelData(GetCurrentLevel() + 1);
  if (!level) level = GetLevelData(GetCurrentLevel());
  if (!level || level->getXpRequired() <= 0) return 0;
  return static_cast<float>(xp_) / static_cast<float>(level->getXpRequired());
}

}  // namespace gvb
