// The quests: game events counted under quest tags, and the quests those
// counts complete. One process-wide object.
//
// The counts are a dictionary from tag id to a decimal number text; after
// InitializeQuests it is the player record's "quests" dictionary itself
// (retained), so every broadcast changes the record and reaches the backend
// with its next save. Each quest is running or completed; a broadcast moves
// the running quests it completes to the completed array and posts
// "questComplete" with each of them, so a quest completes once per process.
// At the next start, initialisation sorts a quest completed earlier straight
// into the completed array from the saved counts, without a notification.
//
// Ownership: the arrays and the counts dictionary are retained; the setters
// retain the new value and release the old (the same object again does
// nothing). Main thread only; notifications arrive at the next delivery.
#pragma once

#include <string>
#include <vector>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"

namespace gvb {

class QuestsVO;

class QuestManager : public engine::Object {
 public:
  // Created on first use with empty arrays and an empty counts dictionary;
  // never destroyed.
  static QuestManager* GetInstance();

  virtual engine::Array* getRunningQuests() const { return running_; }
  virtual void setRunningQuests(engine::Array* quests) { engine::assignRetained(running_, quests); }
  virtual engine::Array* getCompletedQuests() const { return completed_; }
  virtual void setCompletedQuests(engine::Array* quests) { engine::assignRetained(completed_, quests); }
  virtual engine::Dictionary* getObjectives() const { return objectives_; }
  virtual void setObjectives(engine::Dictionary* counts) { engine::assignRetained(objectives_, counts); }

  // Starts over from the quest records (QuestsVO; others are skipped) and the
  // counts (the player record's "quests"; null: a new dictionary of the
  // manager's own). Each objective's tag gets "0" when it has no count; each
  // quest with an objectives array goes to the completed array when it is
  // complete, else to the running array. Tag ids add no entries. Posts
  // nothing; logs "QuestManager: N running, M completed".
  void InitializeQuests(engine::Array* questRecords, const std::vector<std::string>& tagIds,
                        engine::Dictionary* counts);
  // Adds n to the tag's count (absent counts 0); then the running quests that
  // are now complete move to the completed array, in order, each posting
  // "questComplete" with the quest (and logging "QuestManager: quest ID
  // completed"); then "questUpdate" is posted once.
  void BroadCastTag(const std::string& tagId, int n);
  // The tag's count; 0 when absent or not a number.
  int GetTagCount(const std::string& tagId) const;
  // A quest with that "id" is in the completed array.
  bool IsQuestcompleted(const std::string& questId) const;
  engine::Dictionary* GetObjectives() const { return objectives_; }
  void RegisterQuest() {}

 private:
  QuestManager();
  ~QuestManager() override;

  engine::Array* running_ = nullptr;
  engine::Array* completed_ = nullptr;
  engine::Dictionary* objectives_ = nullptr;
};

}  // namespace gvb
