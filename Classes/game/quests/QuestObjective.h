// One objective of a quest: a quest tag and the count it must reach. Whether
// it is met is read from the quest manager's count of the tag, not from the
// current count field (which only UpdateCount and FromObj set).
//
// Main thread only (it reads the quest manager).
#pragma once

#include <string>

#include "engine/Dictionary.h"
#include "engine/Object.h"

namespace gvb {

class QuestObjective : public engine::Object {
 public:
  void InitQuestObjective(const std::string& id, int requiredCount);
  // id = the dictionary's "id", required count = its "requiredCount", current
  // count field = current. A null dictionary leaves id and required count as they were.
  void FromObj(engine::Dictionary* objective, int current);

  const std::string& GetId() const { return id_; }
  int GetRequiredCount() const { return requiredCount_; }
  // The quest manager's count of the tag.
  int GetCurrentCount() const;
  // The tag's count is at least the required count (a required count of 0 or
  // less is met at once).
  bool GetCompleted() const;
  // Sets the current count field.
  void UpdateCount(int n) { currentCount_ = n; }
  int getCurrentCountField() const { return currentCount_; }

 private:
  std::string id_;
  int requiredCount_ = 0;
  int currentCount_ = 0;
};

}  // namespace gvb
