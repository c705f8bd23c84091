// The connectivity watch against a scripted device answer: the first query of
// an offline device, the poll cadence online and offline, one announcement per
// change, and changes undone between polls.
#include "FramePump.h"
#include "publisher/startup/ZPNetworkManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/ZPGenericUtils.h"
#include "shell/JavaRegistry.h"

namespace {

using zephrin::ZPNetworkManager;

bool gDeviceOnline = true;

class Announcements : public engine::Object {
 public:
  void Lost(engine::Object* o) { record("lost", o); }
  void Gain(engine::Object* o) { record("gain", o); }
  std::vector<std::string> seen;

 private:
  void record(const char* what, engine::Object* o) {
    seen.push_back(what);
    EXPECT_EQ(o, nullptr) << "announcements carry no object";
  }
};

class NetworkWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    shell::useJavaRegistry();
    shell::JavaRegistry::add(quandor::ZPGenericUtils::kJavaClass, "IsConnectedToNetwork", "()Z",
                             [](const shell::JavaArgs&) { return shell::JavaValue(gDeviceOnline); });
    shell::JavaRegistry::clearCalls();
    heard = new Announcements();
    auto* centre = quandor::QNDNotificationCenter::sharedNotificationCenter();
    centre->addObserver(heard, ENGINE_OBJECT_HANDLER(Announcements::Lost), ZPNetworkManager::kConnectionLost);
    centre->addObserver(heard, ENGINE_OBJECT_HANDLER(Announcements::Gain), ZPNetworkManager::kConnectionGain);
  }
  void TearDown() override {
    testsupport::deliver();
    auto* centre = quandor::QNDNotificationCenter::sharedNotificationCenter();
    centre->removeObserver(heard, ZPNetworkManager::kConnectionLost);
    centre->removeObserver(heard, ZPNetworkManager::kConnectionGain);
    heard->release();
    shell::JavaRegistry::clear();
  }
  static std::size_t queries() {
    return shell::JavaRegistry::callsOf(quandor::ZPGenericUtils::kJavaClass, "IsConnectedToNetwork").size();
  }
  // Polls until the watch asks the device (which resets the poll counter);
  // returns the number of polls it took, or -1 after limit polls.
  static int pollsUntilQuery(int callsPerFrame = 1, int limit = 1000) {
    const std::size_t before = queries();
    for (int frames = 1; frames <= limit; ++frames) {
      for (int c = 0; c < callsPerFrame; ++c) ZPNetworkManager::GetInstance()->CheckNetworkWithDelay(0);
      if (queries() > before) return frames;
    }
    return -1;
  }

  Announcements* heard = nullptr;
};

// Runs first in this process, while the watch still holds its initial flag.
TEST_F(NetworkWatch, DeviceOfflineAtLaunchIsAnnouncedLostByTheFirstQuery) {
  gDeviceOnline = false;
  ZPNetworkManager* watch = ZPNetworkManager::GetInstance();
  EXPECT_TRUE(watch->getConnected()) << "the flag starts true";
  EXPECT_FALSE(watch->UpdateNetworkStatus());
  EXPECT_FALSE(watch->getConnected());
  EXPECT_EQ(queries(), 1u) << "one answer decides the announcement and the flag";
  testsupport::deliver();
  EXPECT_EQ(heard->seen, std::vector<std::string>{"lost"});
  EXPECT_FALSE(watch->UpdateNetworkStatus());
  testsupport::deliver();
  EXPECT_EQ(heard->seen.size(), 1u) << "no change, no announcement";
}

TEST_F(NetworkWatch, PollCadenceOnlineAndOffline) {
  struct Row {
    bool online;
    int callsPerFrame;
    int framesPerQuery;
  };
  const Row rows[] = {
      {true, 1, 301},  // about every 5 s at 60 frames per second
      {false, 1, 61},  // about every second
      {true, 2, 151},  // a screen that polls again from its draw step halves the interval
      {false, 2, 31},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.online ? "online" : "offline") + " x" + std::to_string(row.callsPerFrame));
    gDeviceOnline = row.online;
    ZPNetworkManager::GetInstance()->UpdateNetworkStatus();
    ASSERT_NE(pollsUntilQuery(), -1);  // counter reset
    EXPECT_EQ(pollsUntilQuery(row.callsPerFrame), row.framesPerQuery);
    if (row.callsPerFrame == 1) {
      EXPECT_EQ(pollsUntilQuery(), row.framesPerQuery) << "and again after the reset";
    }
  }
}

TEST_F(NetworkWatch, EachChangeIsAnnouncedOnceAtThePollThatSeesIt) {
  gDeviceOnline = true;
  ZPNetworkManager::GetInstance()->UpdateNetworkStatus();
  ASSERT_NE(pollsUntilQuery(), -1);
  testsupport::deliver();
  heard->seen.clear();

  gDeviceOnline = false;
  EXPECT_EQ(pollsUntilQuery(), 301) << "still polled at the online pace";
  testsupport::deliver();
  EXPECT_EQ(heard->seen, std::vector<std::string>{"lost"});
  EXPECT_FALSE(ZPNetworkManager::GetInstance()->getConnected());
  EXPECT_EQ(pollsUntilQuery(), 61);
  testsupport::deliver();
  EXPECT_EQ(heard->seen.size(), 1u);

  gDeviceOnline = true;
  EXPECT_EQ(pollsUntilQuery(), 61);
  testsupport::deliver();
  EXPECT_EQ(heard->seen, (std::vector<std::string>{"lost", "gain"}));
  EXPECT_TRUE(ZPNetworkManager::GetInstance()->getConnected());
}

TEST_F(NetworkWatch, ChangeUndoneBetweenPollsGoesUnannounced) {
  gDeviceOnline = true;
  ZPNetworkManager::GetInstance()->UpdateNetworkStatus();
  ASSERT_NE(pollsUntilQuery(), -1);
  testsupport::deliver();
  heard->seen.clear();
  for (int i = 0; i < 200; ++i) ZPNetworkManager::GetInstance()->CheckNetworkWithDelay(0);
  gDeviceOnline = false;  // offline for a while between two queries ...
  for (int i = 0; i < 50; ++i) ZPNetworkManager::GetInstance()->CheckNetworkWithDelay(0);
  gDeviceOnline = true;  // ... and back before the next one
  ASSERT_NE(pollsUntilQuery(), -1);
  testsupport::deliver();
  EXPECT_TRUE(heard->seen.empty());
}

TEST_F(NetworkWatch, FlagFollowsTheAnswerThatWasAnnounced) {
  gDeviceOnline = true;
  ZPNetworkManager::GetInstance()->UpdateNetworkStatus();
  testsupport::deliver();
  heard->seen.clear();
  // A device whose answer flips on every question: the announcement and the
  // flag must come from the same answer, or the flag says online right after
  // "lost" was announced, and the popup waiting for "gain" is never told.
  bool next = false;
  shell::JavaRegistry::add(quandor::ZPGenericUtils::kJavaClass, "IsConnectedToNetwork", "()Z",
                           [&next](const shell::JavaArgs&) {
                             const bool answer = next;
                             next = !next;
                             return shell::JavaValue(answer);
                           });
  EXPECT_FALSE(ZPNetworkManager::GetInstance()->UpdateNetworkStatus());
  testsupport::deliver();
  EXPECT_EQ(heard->seen, std::vector<std::string>{"lost"});
  EXPECT_TRUE(ZPNetworkManager::GetInstance()->UpdateNetworkStatus());
  testsupport::deliver();
  EXPECT_EQ(heard->seen, (std::vector<std::string>{"lost", "gain"}));
}

}  // namespace
