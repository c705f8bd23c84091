// The player's segmentation factors (monetization, virality, activity) raised
// by the rules of the "userSegmentation" sheet: each rule names a player
// action ("publish_feed", "play_session", "monitization_on_coins",
// "monitization_on_chips", "monitization_on_powerup", "friend_invites") and
// the amounts it adds. The factors are members of the player record and go to
// the backend with its next save.
//
// Before Initialize, without a player record, or for an action without a
// rule, an update changes nothing.
//
// Ownership: the rules array is retained. Main thread only.
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Object.h"
#include "game/session/UserSegmentationVO.h"

namespace gvb {

class UserSegmentation : public engine::Object {
 public:
  // The process-wide object, created on first use; never destroyed.
  static UserSegmentation* GetInstance();

  virtual engine::Array* getUserSegmentationArray() const { return rules_; }
  virtual void setUserSegmentationArray(engine::Array* rules);

  // rules = the value objects of the "userSegmentation" sheet.
  void Initialize();
  // The first rule for the action, or null.
  UserSegmentationVO* GetUserSegmentationVO(const std::string& action) const;
  // Each factor += the rule's amount.
  void UpdateUserSegmentation(const std::string& action);
  // monetization += price × the rule's amount; the other two += theirs.
  void UpdateUserSegmentationMonetization(const std::string& action, float price);
  // With the "friend_invites" rule: virality += invites × its amount; the
  // other two += theirs.
  void UpdateUserSegmentationVirality(int invites);

 private:
  UserSegmentation() = default;
  void apply(const std::string& action, float monetizationTimes, float viralityTimes);
  engine::Array* rules_ = nullptr;
};

}  // namespace gvb
