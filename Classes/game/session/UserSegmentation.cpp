/*
 * Adds to the player's segmentation factors by looking up a rule for an action and scaling its
 * amounts. The three update methods all go through apply and differ only in the multipliers they
 * pass. Initialize must run first, since the lookup finds nothing until the rules are loaded.
 */
#include "game/session/UserSegmentation.h"

#include "engine/ThreadCheck.h"
#include "game/analytics/KontagentHelper.h"
#include "game/session/GVBUserData.h"
#include "publisher/analytics/ZephrinAnalyticsManager.h"
#include "publisher/gamedata/ZPGameDataManager.h"

namespace gvb {

UserSegmentation* UserSegmentation::GetInstance() {
  QND_ASSERT_MAIN_THREAD();
  static UserSegmentation* instance = new UserSegmentation();
  return instance;
}

void UserSegmentation::setUserSegmentationArray(engine::Array* rules) {
  engine::assignRetained(rules_, rules);
}

void UserSegmentation::Initialize() {
  setUserSegmentationArray(
      zephrin::ZPGameDataManager::GetInstance()->GetVOArray<UserSegmentationVO>("userSegmentation"));
}

// Linear search with an exact, case-sensitive match; if two rules name one action, the first wins.
// The cast is unchecked, so the array must hold only UserSegmentationVO objects.
UserSegmentationVO* UserSegmentation::GetUserSegmentationVO(const std::string& action) const {
  if (!rules_) return nullptr;
  for (engine::Object* o : *rules_) {
    auto* rule = static_cast<UserSegmentationVO*>(o);
    if (rule->getUserAction() == action) return rule;
  }
  return nullptr;
}

// With price 5 and a rule of monetization 2, virality 1 and activity 3, the factors grow by 10, 1
// and 3. Activity has no multiplier.
void UserSegmentation::apply(const std::string& action, float monetizationTimes, float viralityTimes) {
  UserSegmentationVO* rule = GetUserSegmentationVO(action);
  GVBUserData* record = GVBUserData::GetInstance();
  if (!rule || !record) return;
  record->monetizationFactor += monetizationTimes * rule->getMonetizationFactor();
  record->viralityFactor += viralityTimes * rule->getViralityFactor();
  record->activityFactor += rule->getActivityFactor();
}

void UserSegmentation::UpdateUserSegmentation(const std::string& action) {
  apply(action, 1, 1);
  // Both analytics events go out even when no rule matched, because apply returns early only from
  // itself.
  if (action == "publish_feed") {
    KontagentHelper::KTLogVirality("stream", "post_sent", "post_sent", 1);
    zephrin::ZephrinAnalyticsManager::GetInstance()->TrackKontagentEvent("virality", "stream", "post_sent",
                                                                         "post_sent", "", "1", "");
  }
}

void UserSegmentation::UpdateUserSegmentationMonetization(const std::string& action, float price) {
  apply(action, price, 1);
}

void UserSegmentation::UpdateUserSegmentationVirality(int invites) {
  apply("friend_invites", 1, static_cast<float>(invites));
}

}  // namespace gvb
