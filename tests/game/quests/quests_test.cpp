// Quests over a "quests" sheet: the quest records and their objectives, tag
// counts kept in the record's own dictionary, completion once per process and
// its notifications, the sorting of a restart, and the tags that reach the
// manager: the round's tags by their names, level-ups and the one-time level
// correction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NotificationRecorder.h"
#include "SessionTestSupport.h"
#include "framework/QNDString.h"
#include "game/quests/QuestManager.h"
#include "game/quests/QuestObjective.h"
#include "game/quests/QuestTags.h"
#include "game/quests/QuestsVO.h"
#include "game/results/RoundRewards.h"
#include "game/session/AchievementsVO.h"
#include "game/session/LevelManager.h"

namespace {

using gvb::QuestManager;
using gvb::QuestsVO;
using Strings = std::vector<std::string>;

const char* const kComplete = "questComplete";
const char* const kUpdate = "questUpdate";

// Tests that broadcast work on the one manager from GetInstance(), so each initialises it first
// with its own quests and counts; whatever an earlier test left there would otherwise mix in.
class Quests : public sessiontest::SessionTest {
 protected:
  // The manager started over from the sheet's "quests" and the counts (JSON).
  engine::Dictionary* start(const std::string& quests, const std::string& counts = "{}") {
    // The argument is spliced in as raw JSON, so it must be a complete array. The sheet has to be
    // in place before GetVOArray reads "quests" from it below.
    setGameData("{\"quests\":" + quests + "}");
    engine::Dictionary* d = dictionary(counts);
    // The manager counts in this very dictionary, so the pointer returned to the test shows each
    // later broadcast without asking the manager.
    manager()->InitializeQuests(zephrin::ZPGameDataManager::GetInstance()->GetVOArray<QuestsVO>("quests"), {},
                                d);
    return d;
  }
  static engine::Dictionary* dictionary(const std::string& json) {
    // A JSON text whose root is not an object gives null here rather than a wrongly typed pointer.
    return dynamic_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(json));
  }
  static QuestManager* manager() { return QuestManager::GetInstance(); }
  static Strings ids(engine::Array* quests) {
    Strings out;
    // The cast is unchecked, so the array may hold nothing but QuestsVO objects.
    for (engine::Object* o : *quests) out.push_back(static_cast<QuestsVO*>(o)->getId());
    return out;
  }
  // The same for the plain vector of posted objects that the recorder hands back.
  static Strings ids(const std::vector<engine::Object*>& quests) {
    Strings out;
    for (engine::Object* o : quests) out.push_back(static_cast<QuestsVO*>(o)->getId());
    return out;
  }
  static std::string text(engine::Dictionary* d, const std::string& key) {
    auto* s = dynamic_cast<engine::String*>(d->objectForKey(key));
    return s ? s->text() : "<none>";
  }
};

TEST_F(Quests, RecordsReadTheirObjectivesInTheirOwnOrder) {
  // Three shapes of record: a complete one, one whose objectives have the wrong type, and one
  // without any objectives.
  setGameData(R"({"quests":[
      {"id":"q_1","name":"Two","rewardId":"r_1","autoStart":true,"achievementId":"a_1",
       "objectives":{"o_10":"3","o_6":"1"}},
      {"id":"q_2","objectives":"not a dictionary"},
      {"id":"q_3"}]})");
  engine::Array* quests = zephrin::ZPGameDataManager::GetInstance()->GetVOArray<QuestsVO>("quests");
  ASSERT_EQ(quests->count(), 3u);
  auto* q = static_cast<QuestsVO*>(quests->objectAtIndex(0));
  EXPECT_EQ(q->getName(), "Two");
  EXPECT_EQ(q->getRewardId(), "r_1");
  EXPECT_TRUE(q->getAutoStart());
  EXPECT_EQ(q->getAchievementId(), "a_1");
  ASSERT_EQ(q->getObjectives()->count(), 2u);
  auto* second = static_cast<gvb::QuestObjective*>(q->getObjectives()->objectAtIndex(1));
  // Index 1 holds o_6, behind o_10, and the sheet's text "1" has become the integer 1.
  EXPECT_EQ(second->GetId(), "o_6");
  EXPECT_EQ(second->GetRequiredCount(), 1);
  // Indices 1 and 2 are q_2 and q_3. Both get an empty array instead of null, so code that walks
  // the objectives needs no null check.
  for (std::size_t i : {1u, 2u}) {
    auto* none = static_cast<QuestsVO*>(quests->objectAtIndex(i));
    ASSERT_NE(none->getObjectives(), nullptr);
    EXPECT_TRUE(none->getObjectives()->empty());
    EXPECT_FALSE(none->GetCompleted()) << "a quest without objectives never completes";
  }
}

// Initialisation enters "0" only for tags an objective names, keeps the
// counts there are, and sorts each quest once; a quest completed in an earlier
// run (its count saved) starts completed, and nothing is posted.
TEST_F(Quests, InitialisationSortsFromTheSavedCountsWithoutPosting) {
  // The recorder must exist before start(), or a notification posted by the first initialisation
  // would go unheard.
  testsupport::NotificationRecorder heard(Strings{kComplete, kUpdate});
  engine::Dictionary* counts = start(R"([
      {"id":"done_before","objectives":{"o_2":"1"}},
      {"id":"both_met","objectives":{"o_6":"1","o_10":"1"}},
      {"id":"none_required","objectives":{"o_5":"0"}},
      {"id":"running","objectives":{"o_9":"4"}},
      {"id":"no_objectives"}])",
                                     R"({"o_2":"1","o_6":"2","o_10":"1","o_9":"3","o_17":"x"})");
  // A second initialisation over the same dictionary, now with tag ids. The lists checked below
  // name each quest once, so sorting again replaces the earlier lists instead of adding to them.
  manager()->InitializeQuests(zephrin::ZPGameDataManager::GetInstance()->GetVOArray<QuestsVO>("quests"),
                              {"o_1", "o_11"}, counts);
  // Posted notifications wait until they are delivered. Without this call the check for an empty
  // recorder at the end would prove nothing.
  testsupport::deliver();
  // A count at or above the requirement completes: o_2 has 1 of 1, o_6 has 2 of 1, and o_5,
  // entered as "0", already meets its required 0. The quest on o_9 has 3 of 4 and keeps running.
  EXPECT_EQ(ids(manager()->getCompletedQuests()), (Strings{"done_before", "both_met", "none_required"}));
  EXPECT_EQ(ids(manager()->getRunningQuests()), (Strings{"running", "no_objectives"}));
  EXPECT_EQ(manager()->getObjectives(), counts) << "the counts are the record's dictionary itself";
  // The parsed counts' own keys first (the parser orders them), then the new one.
  EXPECT_EQ(counts->allKeys(), (Strings{"o_10", "o_17", "o_2", "o_6", "o_9", "o_5"}));
  EXPECT_EQ(text(counts, "o_5"), "0");
  EXPECT_EQ(manager()->GetTagCount("o_17"), 0) << "not a number";
  // An absent tag reads as 0, and the hasKey check after it shows that neither the tag list nor
  // this read created an entry.
  EXPECT_EQ(manager()->GetTagCount("o_1"), 0);
  EXPECT_FALSE(counts->hasKey("o_1")) << "tag ids add no entries";
  EXPECT_TRUE(manager()->IsQuestcompleted("done_before"));
  EXPECT_FALSE(manager()->IsQuestcompleted("running"));
  EXPECT_TRUE(heard.entries().empty());
}

TEST_F(Quests, BroadcastsCountCompleteOnceAndPostInOrder) {
  struct Step {
    const char* what;
    const char* tag;
    int n;
    std::string count;  // the tag's text afterwards
    Strings completed;  // by this broadcast, in order
    Strings running;    // afterwards
  };
  // The counts start as an empty dictionary, so each tag named by an objective begins at "0".
  engine::Dictionary* counts = start(R"([
      {"id":"first","objectives":{"o_6":"1","o_10":"3"}},
      {"id":"placed","objectives":{"o_10":"1"}},
      {"id":"levels","objectives":{"o_9":"2"}},
      {"id":"bingo","objectives":{"o_2":"1"}}])");
  // The rows build on each other and cannot be reordered. For o_9 the count goes 0, -1, then -1 +
  // 3 = 2, which meets the 2 that "levels" requires; for o_10 it goes 1, then 1 + 5 = 6.
  const Step steps[] = {
      {"an unused tag still counts", "o_20", 1, "1", {}, {"first", "placed", "levels", "bingo"}},
      {"one tag completes two quests, in running order",
       "o_10",
       1,
       "1",
       {"placed"},
       {"first", "levels", "bingo"}},
      {"either objective completes a quest", "o_6", 1, "1", {"first"}, {"levels", "bingo"}},
      {"a completed quest does not complete again", "o_10", 5, "6", {}, {"levels", "bingo"}},
      {"a negative broadcast lowers the count", "o_9", -1, "-1", {}, {"levels", "bingo"}},
      {"counts add up", "o_9", 3, "2", {"levels"}, {"bingo"}},
      {"a count starts from 0", "o_2", 1, "1", {"bingo"}, {}},
  };
  for (const Step& s : steps) {
    // A new recorder for each step, so that the lists and the single update checked below belong
    // to this broadcast alone.
    testsupport::NotificationRecorder heard(Strings{kComplete, kUpdate});
    manager()->BroadCastTag(s.tag, s.n);
    testsupport::deliver();
    EXPECT_EQ(text(counts, s.tag), s.count) << s.what;
    EXPECT_EQ(ids(heard.objects(kComplete)), s.completed) << s.what;
    // The update follows the completions and is posted even when no quest completed, so the list
    // of names is not empty here.
    EXPECT_EQ(heard.names().back(), kUpdate) << s.what;
    EXPECT_EQ(heard.count(kUpdate), 1u) << s.what;
    EXPECT_EQ(ids(manager()->getRunningQuests()), s.running) << s.what;
  }
  // The completed list is in order of completion, not of the sheet: "placed" was met by the first
  // o_10, while "first" had to wait for o_6.
  EXPECT_EQ(ids(manager()->getCompletedQuests()), (Strings{"placed", "first", "levels", "bingo"}));
}

TEST_F(Quests, OneBroadcastCompletingTwoQuestsPostsEachThenOneUpdate) {
  // Quests "a" and "c" share o_7, with "b" standing between them and waiting for another tag. The
  // objective o_8 of "c" stays at 0, since one met objective is enough.
  start(R"([{"id":"a","objectives":{"o_7":"1"}},{"id":"b","objectives":{"o_10":"9"}},
            {"id":"c","objectives":{"o_7":"1","o_8":"1"}}])");
  testsupport::NotificationRecorder heard(Strings{kComplete, kUpdate});
  manager()->BroadCastTag("o_7", 1);
  testsupport::deliver();
  // Both completions come before the update, and the update is posted once for the broadcast, not
  // once for each quest.
  EXPECT_EQ(heard.names(), (Strings{kComplete, kComplete, kUpdate}));
  EXPECT_EQ(ids(heard.objects(kComplete)), (Strings{"a", "c"}));
  EXPECT_EQ(ids(manager()->getCompletedQuests()), (Strings{"a", "c"})) << "each listed once";
}

// The results view broadcasts the round's tags by their constants' names.
TEST_F(Quests, EveryTagARoundGivesHasItsId) {
  // The list 1 to 4 leads to three pairs that each end in o_10, so the fourth entry adds no pair;
  // four times o_2 and one o_5 follow.
  const gvb::RoundGains g = gvb::ComputeRoundGains(0, 0, false, false, {1, 2, 3, 4}, 4, gvb::PlaceRewards{});
  Strings mapped;
  for (const std::string& name : g.questTags) {
    const char* id = gvb::QuestTags::IdForName(name.c_str());
    // This has to stop the test on null, because the next line builds a std::string from the
    // pointer.
    ASSERT_NE(id, nullptr) << name;
    mapped.push_back(id);
  }
  EXPECT_EQ(mapped,
            (Strings{"o_6", "o_10", "o_7", "o_10", "o_8", "o_10", "o_2", "o_2", "o_2", "o_2", "o_5"}));
  // The std::string on the right makes this compare the text; two char pointers would be compared
  // by address.
  EXPECT_EQ(gvb::QuestTags::IdForName("LEVEL_UP"), std::string("o_9"));
  // The lookup goes from name to id only, so an id passed in as a name finds nothing.
  EXPECT_EQ(gvb::QuestTags::IdForName("o_2"), nullptr);
}

TEST_F(Quests, LevelUpsBroadcastTheLevelsGained) {
  setGameData(R"({"levels":[{"id":0,"xpRequired":0},{"id":1,"xpRequired":100},{"id":2,"xpRequired":300},
                            {"id":3,"xpRequired":600}],
                  "quests":[{"id":"level3","objectives":{"o_9":"3"}}]})");
  engine::Dictionary* counts = dictionary("{}");
  manager()->InitializeQuests(zephrin::ZPGameDataManager::GetInstance()->GetVOArray<QuestsVO>("quests"), {},
                              counts);
  gvb::LevelManager levels;
  testsupport::NotificationRecorder heard(kComplete);
  // XP equal to a threshold reaches the level: 50 is level 0, 100 is level 1, and 650 is past 600,
  // so level 3. The count ends at 1 + 3 = 4 although the level is 3, because a fall is not taken
  // back.
  const std::pair<int, std::string> steps[] = {
      {50, "0"},   // the first update sets the level only
      {100, "1"},  // one level
      {50, "1"},   // a fall counts nothing
      {650, "4"},  // three levels at once: a rise after a fall counts from the lower level
  };
  for (const auto& [xp, count] : steps) {
    levels.UpdateXp(xp);
    EXPECT_EQ(text(counts, "o_9"), count) << xp;
  }
  testsupport::deliver();
  // The count jumps from 1 to 4, past the required 3, and the quest is still completed and posted
  // once.
  EXPECT_EQ(ids(heard.objects()), (Strings{"level3"}));
}

// The one-time correction brings the levels counted under "o_9" up to the
// player's level, once per device.
TEST_F(Quests, TheLevelCorrectionRunsOnceAndCatchesTheCountUp) {
  struct Row {
    const char* what;
    const char* counts;
    bool flagBefore;
    bool popupQueued;
    std::string countAfter;
    std::string flagAfter;
  };
  // The player is at level 3 in each row. A count of 1 is raised by 2 and a count of 5 lowered by
  // 2. A queued popup leaves the count alone yet still sets the flag, so the correction will not
  // run later; a missing o_9 entry leaves the flag unset.
  const Row rows[] = {
      {"no entry under o_9: not due yet", R"({"o_2":"1"})", false, false, "<none>", ""},
      {"behind the level", R"({"o_9":"1"})", false, false, "3", "1"},
      {"ahead of the level", R"({"o_9":"5"})", false, false, "3", "1"},
      {"equal", R"({"o_9":"3"})", false, false, "3", "1"},
      {"a level-up popup is queued", R"({"o_9":"1"})", false, true, "1", "1"},
      {"done on this device already", R"({"o_9":"1"})", true, false, "1", "1"},
  };
  // The level ids jump from 0 to 3, so the 150 XP given below lead straight to level 3.
  setGameData(R"({"levels":[{"id":0,"xpRequired":0},{"id":3,"xpRequired":100}]})");
  for (const Row& r : rows) {
    quandor::QNDUserDefaults* settings = quandor::QNDUserDefaults::standardUserDefaults();
    // The setting outlives a row, so it is removed here and set again just for the row that needs
    // it.
    settings->RemoveObjectForKey("LEVELUP_CORRECTION");
    if (r.flagBefore) settings->setBool(true, "LEVELUP_CORRECTION");
    gvb::GameUtil::GetInstance()->setQueueLevelUpPopup(r.popupQueued);
    gvb::GVBUserData* record = installRecord();
    // The first update of a new level manager sets the level without broadcasting, so it does not
    // disturb the row's count.
    record->GetLevelmanager()->UpdateXp(150);
    record->quests = retainedDictionary(r.counts);
    // No quests are passed on purpose: an objective on o_9 would enter "0" for it, and the first
    // row could no longer show a missing entry.
    manager()->InitializeQuests(nullptr, {}, record->quests);
    record->LevelUPCorrection();
    EXPECT_EQ(text(record->quests, "o_9"), r.countAfter) << r.what;
    EXPECT_EQ(settings->getString("LEVELUP_CORRECTION"), r.flagAfter) << r.what;
  }
}

// Start-up: the correction's broadcast completes a quest inside the game
// functions; the achievement correction queues it from the completed array
// and its "questComplete" arrives afterwards. It is queued, and paid, once.
// An achievement the record marks earned is not queued at all.
TEST_F(Quests, AStartUpBroadcastQueuesItsAchievementOnce) {
  // Level 2 needs 100 XP, so the 150 XP given below reach it, and q_1 asks for exactly those two
  // levels.
  const std::string data = R"({"levels":[{"id":0,"xpRequired":0},{"id":2,"xpRequired":100}],
      "achievements":[{"id":"a_1","rewardId":"r_1"},{"id":"a_2","rewardId":"r_1"}],
      "rewards":[{"id":"r_1","coins":10}],
      "quests":[{"id":"q_1","achievementId":"a_1","objectives":{"o_9":"2"}},
                {"id":"q_2","achievementId":"a_2","objectives":{"o_2":"1"}}]})";
  struct Row {
    const char* what;
    const char* counts;
    const char* achievements;
    Strings queued;
  };
  // In the first row q_2 has no count and stays running. In the second both quests start
  // completed, but a_2 is marked earned, which leaves a_1 to be queued.
  const Row rows[] = {
      {"completed by the correction", R"({"o_9":"0"})", "{}", {"a_1"}},
      {"completed earlier, not yet paid", R"({"o_9":"2","o_2":"1"})", R"({"a_2":"1"})", {"a_1"}},
      {"completed and paid earlier", R"({"o_9":"2","o_2":"1"})", R"({"a_1":"1","a_2":"1"})", {}},
  };
  for (const Row& r : rows) {
    setGameData(data);
    quandor::QNDUserDefaults::standardUserDefaults()->RemoveObjectForKey("LEVELUP_CORRECTION");
    // This must come before GetInstance() is called again, so that achievements queued in the
    // previous row do not carry over.
    gvb::GameUtil::discardForTesting();
    gvb::GVBUserData* record = installRecord();
    record->GetLevelmanager()->UpdateXp(150);
    record->quests = retainedDictionary(r.counts);
    record->achievements = retainedDictionary(r.achievements);
    gvb::GameUtil* s = gvb::GameUtil::GetInstance();
    s->InitGameFunctions();
    // The posted "questComplete" arrives here, after the completed array has been read. The queue
    // is checked afterwards, since a second entry for the same achievement could appear only now.
    testsupport::deliver();
    Strings queued;
    for (engine::Object* o : *s->getAchievementRewards())
      queued.push_back(static_cast<gvb::AchievementsVO*>(o)->getId());
    EXPECT_EQ(queued, r.queued) << r.what;
  }
}

}  // namespace
