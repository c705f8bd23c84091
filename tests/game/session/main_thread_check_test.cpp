// test-labels: threading
// The session state belongs to the main thread: in a checked build, reaching
// any of its objects from another thread aborts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "engine/ThreadCheck.h"
#include "game/session/DailyBonusManager.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameData.h"
#include "game/session/GameUtil.h"
#include "game/session/UserSegmentation.h"

namespace {

// Proves that five session accessors abort when they are called off the main thread. Each case
// runs its call on a fresh thread inside a death test, and the abort message is matched against
// that accessor's name. The helper joins at once, so the call has returned, or ended the process,
// before the helper does.
void onAnotherThread(const std::function<void()>& call) { std::thread(call).join(); }

TEST(SessionMainThreadCheck, SessionObjectsReachedFromAnotherThreadAbort) {
  if (!engine::kThreadChecks) GTEST_SKIP() << "main-thread checks are compiled out of this build";
  // The threadsafe style runs the test program again for each death check instead of only forking,
  // which suits a statement that starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  engine::markMainThread();
  struct Case {
    const char* call;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"GameUtil::GetInstance", [] { gvb::GameUtil::GetInstance(); }},
      {"GameData::GetInstance", [] { gvb::GameData::GetInstance(); }},
      {"GVBUserData::GetInstance", [] { gvb::GVBUserData::GetInstance(); }},
      {"DailyBonusManager::GetInstance", [] { gvb::DailyBonusManager::GetInstance(); }},
      {"UserSegmentation::GetInstance", [] { gvb::UserSegmentation::GetInstance(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_DEATH(onAnotherThread(c.run), std::string(c.call) + ".* called off the main thread");
  }
}

}  // namespace
