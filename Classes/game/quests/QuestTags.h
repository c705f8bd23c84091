// The quest tags (the ids that game events are counted under in the player
// record's "quests" dictionary) and the quest manager's notification names.
#pragma once

#include "game/session/SessionNotifications.h"

namespace gvb {

struct QuestTags {
  static constexpr const char* INVITE = "o_1";  // counted by no component
  static constexpr const char* BINGO_WON = "o_2";
  static constexpr const char* BINGO_WON_2_IN_A_ROW = "o_3";
  static constexpr const char* BINGO_WON_3_IN_A_ROW = "o_4";
  static constexpr const char* BINGO_WON_4_IN_A_ROW = "o_5";
  static constexpr const char* LEADERBOARD_FIRST = "o_6";
  static constexpr const char* LEADERBOARD_SECOND = "o_7";
  static constexpr const char* LEADERBOARD_THIRD = "o_8";
  static constexpr const char* LEVEL_UP = "o_9";
  static constexpr const char* PLACED_IN_LEADERBOARD = "o_10";
  static constexpr const char* PUBLISH = "o_11";    // counted by no component
  static constexpr const char* LIKE_PAGE = "o_17";  // counted by no component
  static constexpr const char* MONETIZE = "o_20";   // counted by no component

  // The id of a tag given by its constant's name ("BINGO_WON" -> "o_2"); null
  // for a name that is none of the above.
  static const char* IdForName(const char* name);
};

struct QuestEvent {
  // After every broadcast, without an object.
  static constexpr const char* QUEST_UPDATE = "questUpdate";
  // A running quest became complete (object: its QuestsVO).
  static constexpr const char* QUEST_COMPLETE = SessionNotifications::kQuestComplete;
  // Posted by no component.
  static constexpr const char* QUEST_COMPLETED_ALREADY = "questCompleteAlready";
};

}  // namespace gvb
