/*
 * Counts game events per tag and moves quests from running to completed as the counts reach their
 * goals. InitializeQuests installs the counts and sorts the quests; BroadCastTag then changes one
 * count, rechecks the running quests and posts the results. Quests read the counts back through
 * GetInstance, so the dictionary must be up to date before a quest is asked whether it is
 * complete.
 */
#include "game/quests/QuestManager.h"

#include "engine/Log.h"
#include "engine/ThreadCheck.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "game/quests/QuestObjective.h"
#include "game/quests/QuestTags.h"
#include "game/quests/QuestsVO.h"
#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

namespace {

QuestManager* instance = nullptr;

quandor::QNDNotificationCenter* centre() {
  return quandor::QNDNotificationCenter::sharedNotificationCenter();
}

}  // namespace

QuestManager* QuestManager::GetInstance() {
  // Creation takes no lock and relies on calls coming from the main thread.
  QND_ASSERT_MAIN_THREAD();
  if (!instance) instance = new QuestManager();
  return instance;
}

QuestManager::QuestManager() {
  running_ = engine::Array::createRetained();
  completed_ = engine::Array::createRetained();
  objectives_ = engine::Dictionary::createRetained();
}

QuestManager::~QuestManager() {
  engine::safeRelease(running_);
  engine::safeRelease(completed_);
  engine::safeRelease(objectives_);
}

void QuestManager::InitializeQuests(engine::Array* questRecords, const std::vector<std::string>&,
                                    engine::Dictionary* counts) {
  setObjectives(counts ? counts : engine::Dictionary::create());
  setRunningQuests(engine::Array::create());
  setCompletedQuests(engine::Array::create());
  for (engine::Object* o : questRecords ? questRecords->snapshot() : std::vector<engine::Object*>()) {
    auto* quest = dynamic_cast<QuestsVO*>(o);
    if (!quest || !quest->getObjectives()) continue;
    for (engine::Object* item : *quest->getObjectives()) {
      auto* objective = static_cast<QuestObjective*>(item);
      // UpdateCount sets only the objective's own field, which completion does not read. The "0"
      // is written into the caller's dictionary when one was passed.
      if (engine::Object* count = objectives_->objectForKey(objective->GetId()))
        objective->UpdateCount(zephrin::ZPBasicVO::IntValue(count));
      else
        objectives_->setObject(quandor::QNDString::createWithString("0"), objective->GetId());
    }
    (quest->GetCompleted() ? completed_ : running_)->addObject(quest);
  }
  engine::log("QuestManager: %zu running, %zu completed", running_->count(), completed_->count());
}

void QuestManager::BroadCastTag(const std::string& tagId, int n) {
  // A stored "4" with n = 3 becomes "7". A tag without an entry gets one here.
  objectives_->setObject(quandor::QNDString::createWithString(std::to_string(GetTagCount(tagId) + n)), tagId);
  // The notifications hold the quests until delivered; the completed array
  // holds them for the rest of the process.
  std::vector<engine::Object*> done;
  // Finished quests are collected first, because moving them here would change running_ during its
  // own iteration. Completed quests are not checked again, so a negative n does not reopen one.
  for (engine::Object* o : *running_)
    if (auto* quest = dynamic_cast<QuestsVO*>(o); quest && quest->GetCompleted()) done.push_back(quest);
  for (engine::Object* quest : done) {
    completed_->addObject(quest);
    engine::log("QuestManager: quest %s completed", static_cast<QuestsVO*>(quest)->getId().c_str());
    centre()->postNotification(QuestEvent::QUEST_COMPLETE, quest);
  }
  for (engine::Object* quest : done) running_->removeObject(quest);
  centre()->postNotification(QuestEvent::QUEST_UPDATE, nullptr);
}

int QuestManager::GetTagCount(const std::string& tagId) const {
  return zephrin::ZPBasicVO::IntValue(objectives_->objectForKey(tagId));
}

// Goes by the array, not the counts: a quest whose count was raised directly in the dictionary
// gives false until a broadcast moves it.
bool QuestManager::IsQuestcompleted(const std::string& questId) const {
  for (engine::Object* o : *completed_)
    if (auto* quest = dynamic_cast<QuestsVO*>(o); quest && quest->getId() == questId) return true;
  return false;
}

}  // namespace gvb
