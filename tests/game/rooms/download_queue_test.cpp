// test-labels: net threading
// The sequential download queues over a fresh documents folder and an
// in-process server: queuing and announcing in order, sizes, failures per
// head, waiting while offline, pausing, paths that would leave their folder,
// and the collectible twin with its own names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FramePump.h"
#include "TestAssetServer.h"
#include "framework/QNDTimer.h"
#include "game/rooms/CollectibleDownloadManager.h"
#include "game/rooms/DownloadManager.h"

namespace {

using gvb::CollectibleDownloadManager;
using gvb::DownloadHolder;
using gvb::DownloadManager;

const char* const kCompleted = "DownloadManagerEvent::DownloadCompleted";
const char* const kFailed = "DownloadManagerEvent::DownloadFailed";
const char* const kNoMore = "DownloadManagerEvent::NoMoreFilesToDownload";

class DownloadQueues : public ::testing::Test {
 protected:
  void SetUp() override {
    DownloadManager::discardForTesting();
    CollectibleDownloadManager::discardForTesting();
  }
  void TearDown() override {
    testsupport::pumpFor(50);
    DownloadManager::discardForTesting();
    CollectibleDownloadManager::discardForTesting();
  }
  // Serves a picture at /img/<name> and returns its URL.
  std::string picture(const std::string& name, const std::string& bytes = "PNG") {
    server.serve("/img/" + name, bytes, "image/png");
    return server.base() + "/img/" + name;
  }

  testdata::Documents docs;
  testdata::TestAssetServer server;
};

TEST_F(DownloadQueues, FilesArriveOneAfterAnotherAtTheirPlacesAndTheEndIsAnnounced) {
  DownloadManager* queue = DownloadManager::GetInstance();
  EXPECT_TRUE(docs.exists("Assets"));
  EXPECT_TRUE(docs.exists("Download"));
  std::filesystem::create_directories(docs.path("Assets/achievementIcons"));
  ASSERT_TRUE(testsupport::writeFile(docs.path("Assets/achievementIcons/c.png"), "old"));

  queue->AddFilesToDownload(picture("a.png", "AAA"), docs.path("Assets/achievementIcons/a.png"));
  queue->AddFilesToDownload(picture("b.png", "BBBB"), docs.path("Assets/CollectibleRooms/b.png"), 4);
  queue->AddFilesToDownload(picture("c.png"), docs.path("Assets/achievementIcons/c.png"));         // exists
  queue->AddFilesToDownload(picture("a.png", "AAA"), docs.path("Assets/achievementIcons/a.png"));  // queued
  ASSERT_EQ(queue->getFilesToDownload()->count(), 2u);
  EXPECT_TRUE(docs.exists("Download/CollectibleRooms"));

  testsupport::NotificationRecorder completed(kCompleted), noMore(kNoMore);
  queue->InitDownLoad();
  EXPECT_TRUE(queue->getRunning());
  ASSERT_TRUE(testsupport::pumpUntil([&] { return noMore.count() == 1; }));
  EXPECT_EQ(completed.texts(), (std::vector<std::string>{docs.path("Assets/achievementIcons/a.png"),
                                                         docs.path("Assets/CollectibleRooms/b.png")}));
  EXPECT_EQ(docs.read("Assets/achievementIcons/a.png"), "AAA");
  EXPECT_EQ(docs.read("Assets/CollectibleRooms/b.png"), "BBBB");
  EXPECT_EQ(docs.read("Assets/achievementIcons/c.png"), "old");
  EXPECT_FALSE(docs.exists("Download/achievementIcons/a.png"));
  EXPECT_EQ(server.fetches().size(), 2u);
  EXPECT_FALSE(queue->getRunning());

  // An empty queue announces its end at once.
  queue->InitDownLoad();
  testsupport::deliver();
  EXPECT_EQ(noMore.count(), 2u);
}

// An expected size is checked when given; a file of another size fails
// three times and is dropped, and the queue goes on.
TEST_F(DownloadQueues, ExpectedSizesAreCheckedAndAWrongSizeIsDroppedAfterThreeTries) {
  DownloadManager* queue = DownloadManager::GetInstance();
  struct Case {
    const char* name;
    unsigned long size;
    bool arrives;
  } cases[] = {
      {"any.png", DownloadHolder::kAnySize, true},
      {"exact.png", 5, true},
      {"wrong.png", 6, false},
      {"unset.png", 0, true},
  };
  for (const Case& c : cases)
    queue->AddFilesToDownload(picture(c.name, "12345"), docs.path(std::string("Assets/p/") + c.name), c.size);
  testsupport::NotificationRecorder completed(kCompleted), failed(kFailed), noMore(kNoMore);
  queue->InitDownLoad();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return noMore.count() == 1; }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(docs.exists(std::string("Assets/p/") + c.name), c.arrives);
    EXPECT_EQ(server.fetchesOf(std::string("/img/") + c.name), c.arrives ? 1 : 3);
  }
  EXPECT_EQ(completed.count(), 3u);
  EXPECT_EQ(failed.texts(), std::vector<std::string>(3, docs.path("Download/p/wrong.png")));
  EXPECT_EQ(queue->getFailureCount(), 0);
}

// Failures are counted per head: a file that needed two retries does not
// shorten the tries of the next one.
TEST_F(DownloadQueues, EachHeadGetsItsOwnThreeTries) {
  DownloadManager* queue = DownloadManager::GetInstance();
  queue->AddFilesToDownload(picture("a.png"), docs.path("Assets/p/a.png"));
  queue->AddFilesToDownload(picture("b.png"), docs.path("Assets/p/b.png"));
  server.failNext("/img/a.png", 2);
  server.failNext("/img/b.png", 2);
  testsupport::NotificationRecorder completed(kCompleted), failed(kFailed), noMore(kNoMore);
  queue->InitDownLoad();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return noMore.count() == 1; }));
  EXPECT_EQ(completed.count(), 2u);
  EXPECT_EQ(failed.count(), 4u);
  EXPECT_TRUE(docs.exists("Assets/p/a.png"));
  EXPECT_TRUE(docs.exists("Assets/p/b.png"));
}

TEST_F(DownloadQueues, WhileOfflineNothingStartsUntilAFifteenSecondTickFindsTheDeviceOnline) {
  // The timer thread reads the clock at any time, up to the process's end, so
  // the moved clock stays installed and is never freed.
  static engine::ManualClock* moved = new engine::ManualClock();
  engine::setClock(moved);
  quandor::QNDTimerPool::GetTimerPool();
  DownloadManager* queue = DownloadManager::GetInstance();
  queue->AddFilesToDownload(picture("a.png"), docs.path("Assets/p/a.png"));
  docs.online = false;
  testsupport::NotificationRecorder completed(kCompleted);
  queue->InitDownLoad();
  testsupport::pumpFor(300);
  moved->advanceSeconds(15);
  testsupport::pumpFor(400);  // the tick finds the device still offline
  EXPECT_TRUE(server.fetches().empty());
  docs.online = true;
  testsupport::pumpFor(300);
  EXPECT_TRUE(server.fetches().empty());  // the next tick is not due yet
  moved->advanceSeconds(15);
  ASSERT_TRUE(testsupport::pumpUntil([&] { return completed.count() == 1; }));
  EXPECT_EQ(server.fetches().size(), 1u);
}

// A pause lets the running transfer end and be put in place; the next file
// waits for the resume.
TEST_F(DownloadQueues, APauseLetsTheRunningTransferEndAndHoldsTheNext) {
  DownloadManager* queue = DownloadManager::GetInstance();
  queue->AddFilesToDownload(picture("a.png"), docs.path("Assets/p/a.png"));
  queue->AddFilesToDownload(picture("b.png"), docs.path("Assets/p/b.png"));
  testsupport::NotificationRecorder completed(kCompleted), noMore(kNoMore);
  queue->InitDownLoad();
  queue->PauseDownload();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return completed.count() == 1; }));
  testsupport::pumpFor(200);
  EXPECT_TRUE(docs.exists("Assets/p/a.png"));
  EXPECT_EQ(server.fetchesOf("/img/b.png"), 0);
  queue->ResumeDownload();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return noMore.count() == 1; }));
  EXPECT_TRUE(docs.exists("Assets/p/b.png"));
}

TEST_F(DownloadQueues, PathsOutsideTheDocumentsAssetsAreNeverQueued) {
  DownloadManager* queue = DownloadManager::GetInstance();
  const std::string url = picture("a.png");
  for (const std::string& path :
       {docs.path("Assets/CollectibleRooms/../../evil.png"), docs.path("Assets/../evil.png"),
        docs.path("Download/a.png"), std::string("/tmp/evil.png"), std::string("a.png")}) {
    SCOPED_TRACE(path);
    queue->AddFilesToDownload(url, path);
    EXPECT_EQ(queue->getFilesToDownload()->count(), 0u);
  }
}

TEST_F(DownloadQueues, TheCollectibleQueueRunsOnItsOwnWithItsOwnNames) {
  DownloadManager* general = DownloadManager::GetInstance();
  CollectibleDownloadManager* collectibles = CollectibleDownloadManager::GetInstance();
  ASSERT_NE(static_cast<DownloadManager*>(collectibles), general);
  general->AddFilesToDownload(picture("g.png"), docs.path("Assets/p/g.png"));
  collectibles->AddFilesToDownload(picture("c.png"), docs.path("Assets/Collectibles/c.png"));
  testsupport::NotificationRecorder generalDone(kCompleted),
      done("CollectibleDownloadManagerEvent::DownloadCompleted"),
      noMore("CollectibleDownloadManagerEvent::NoMoreFilesToDownload");
  general->PauseDownload();
  general->InitDownLoad();
  collectibles->InitDownLoad();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return noMore.count() == 1; }));
  EXPECT_EQ(done.texts(), std::vector<std::string>{docs.path("Assets/Collectibles/c.png")});
  EXPECT_EQ(generalDone.count(), 0u);
  EXPECT_EQ(server.fetchesOf("/img/g.png"), 0);
}

}  // namespace
