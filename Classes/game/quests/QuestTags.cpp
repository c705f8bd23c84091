/*
 * Translates the name of a tag constant into its id by a linear search of a fixed table.
 */
#include "game/quests/QuestTags.h"

#include <cstring>

namespace gvb {

const char* QuestTags::IdForName(const char* name) {
  struct Named {
    const char* name;
    const char* id;
  };
  // A new tag constant needs a row here too, or its name gives null.
  static const Named kTags[] = {
      {"INVITE", INVITE},
      {"BINGO_WON", BINGO_WON},
      {"BINGO_WON_2_IN_A_ROW", BINGO_WON_2_IN_A_ROW},
      {"BINGO_WON_3_IN_A_ROW", BINGO_WON_3_IN_A_ROW},
      {"BINGO_WON_4_IN_A_ROW", BINGO_WON_4_IN_A_ROW},
      {"LEADERBOARD_FIRST", LEADERBOARD_FIRST},
      {"LEADERBOARD_SECOND", LEADERBOARD_SECOND},
      {"LEADERBOARD_THIRD", LEADERBOARD_THIRD},
      {"LEVEL_UP", LEVEL_UP},
      {"PLACED_IN_LEADERBOARD", PLACED_IN_LEADERBOARD},
      {"PUBLISH", PUBLISH},
      {"LIKE_PAGE", LIKE_PAGE},
      {"MONETIZE", MONETIZE},
  };
  // strcmp must not be given a null pointer. The match is exact and case-sensitive.
  if (!name) return nullptr;
  for (const Named& t : kTags)
    if (std::strcmp(t.name, name) == 0) return t.id;
  return nullptr;
}

}  // namespace gvb
