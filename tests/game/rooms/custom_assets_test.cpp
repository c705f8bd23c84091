// test-labels: net threading
// Custom assets over a fresh documents folder and an in-process asset
// server: enabled records replace their art (zips unpacked, the zip removed),
// disabled ones are left alone, the stored whole-number version decides what
// is fetched at a new start, and mismatching or corrupt files are retried,
// dropped and never recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FramePump.h"
#include "TestAssetServer.h"
#include "framework/MD5.h"
#include "game/rooms/CustomAssetsManager.h"
#include "publisher/gamedata/ZPGameDataManager.h"

namespace {

using gvb::CustomAssetsManager;

std::string md5(const std::string& bytes) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("f"), bytes);
  return MD5::digestFile(dir.file("f"));
}

struct Asset {
  std::string id;
  std::string url;
  bool enabled;
  double version;
  std::string hash;
};

const std::string kLobbyZip =
    testdata::makeZip({{"Main_Background_00.png", "NEW ART"}, {"Main_Background_00-hd.png", "NEW ART HD"}});

class CustomAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    CustomAssetsManager::SetAssetBaseURL(server.base() + "/assets");
    CustomAssetsManager::discardForTesting();
    server.serve("/assets/custom/lobbyBg.zip", kLobbyZip, "application/zip");
    server.serve("/assets/custom/badge.png", "BADGE", "image/png");
    server.serve("/assets/custom/cart.zip", kLobbyZip, "application/zip");
  }
  void TearDown() override {
    testsupport::pumpFor(50);
    CustomAssetsManager::discardForTesting();
  }
  void useRecords(const std::vector<Asset>& assets) {
    Json::Value sheet(Json::arrayValue);
    for (const Asset& a : assets) {
      Json::Value r;
      r["id"] = a.id;
      r["url"] = a.url;
      r["isEnabled"] = a.enabled;
      r["version"] = a.version;
      r["hashKey"] = a.hash;
      sheet.append(r);
    }
    Json::Value data;
    data["customAssets"] = sheet;
    zephrin::ZPGameDataManager::GetInstance()->setGameData(
        dynamic_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(Json::FastWriter().write(data))));
  }
  // A new start: a new manager and a settings store read back from its file.
  void restart() {
    testsupport::pumpFor(20);
    CustomAssetsManager::discardForTesting();
    quandor::QNDUserDefaults::discardForTesting();
  }
  // Runs the start-up download to its end.
  void runDownloads() {
    testsupport::NotificationRecorder noMore(CustomAssetsManager::kNoMoreFiles);
    CustomAssetsManager::GetInstance()->InitAssetDownload();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return noMore.count() == 1; }));
  }
  std::string stored(const std::string& id) {
    return quandor::QNDUserDefaults::standardUserDefaults()->getString(id);
  }

  testdata::Documents docs;
  testdata::TestAssetServer server;
};

TEST_F(CustomAssets, EnabledAssetsReplaceTheirArtAndDisabledOnesAreLeftAlone) {
  useRecords({{"lobbyBg", "custom/lobbyBg.zip", true, 2.7, md5(kLobbyZip)},
              {"purchase_cart", "custom/cart.zip", false, 1.0, ""},
              {"badge", "custom/badge.png", true, 1.0, ""}});
  testsupport::NotificationRecorder completed(CustomAssetsManager::kCompleted);
  runDownloads();
  CustomAssetsManager* assets = CustomAssetsManager::GetInstance();

  EXPECT_TRUE(assets->IsAssetEnabled("lobbyBg"));
  EXPECT_FALSE(assets->IsAssetEnabled("purchase_cart"));
  EXPECT_FALSE(assets->IsAssetEnabled("nothing"));
  EXPECT_EQ(assets->GetAssetFullPath("Main_Background_00-hd.png"),
            docs.path("Assets/CustomResource/Main_Background_00-hd.png"));
  EXPECT_EQ(testsupport::readFile(assets->GetAssetFullPath("Main_Background_00-hd.png")), "NEW ART HD");
  EXPECT_EQ(testsupport::readFile(assets->GetAssetFullPath("Main_Background_00.png")), "NEW ART");
  EXPECT_EQ(testsupport::readFile(assets->GetAssetFullPath("badge.png")), "BADGE");
  EXPECT_FALSE(docs.exists("Assets/CustomResource/lobbyBg.zip"));
  EXPECT_FALSE(docs.exists("Download/CustomResource/lobbyBg.zip"));
  EXPECT_FALSE(docs.exists("Assets/CustomResource/cart.zip"));
  EXPECT_EQ(server.fetchesOf("/assets/custom/cart.zip"), 0);
  EXPECT_EQ(completed.texts(), (std::vector<std::string>{docs.path("Assets/CustomResource/lobbyBg.zip"),
                                                         docs.path("Assets/CustomResource/badge.png")}));

  // Versions are kept as whole numbers, across a restart.
  restart();
  EXPECT_EQ(stored("lobbyBg"), "2");
  EXPECT_EQ(stored("badge"), "1");
  EXPECT_EQ(stored("purchase_cart"), "");
}

// At a new start the zip asset is queued again (its zip is gone); the stored
// whole-number version decides whether it is fetched, and an entry that
// needs nothing does not hold up the ones behind it.
TEST_F(CustomAssets, TheStoredVersionDecidesWhatANewStartFetches) {
  struct Case {
    double version;
    int fetches;
  } cases[] = {{2.9, 1}, {2.0, 0}, {3.0, 1}, {1.5, 0}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    restart();
    quandor::QNDUserDefaults::standardUserDefaults()->setString("2", "lobbyBg");
    const std::string next = "next" + std::to_string(n++);
    server.serve("/assets/custom/" + next + ".png", "NEXT", "image/png");
    useRecords({{"lobbyBg", "custom/lobbyBg.zip", true, c.version, md5(kLobbyZip)},
                {next, "custom/" + next + ".png", true, 1.0, ""}});
    const int before = server.fetchesOf("/assets/custom/lobbyBg.zip");
    runDownloads();
    EXPECT_EQ(server.fetchesOf("/assets/custom/lobbyBg.zip") - before, c.fetches);
    EXPECT_EQ(server.fetchesOf("/assets/custom/" + next + ".png"), 1);
    EXPECT_FALSE(CustomAssetsManager::GetInstance()->getRunning());
    EXPECT_EQ(stored("lobbyBg"), c.fetches ? std::to_string(int(c.version)) : "2");
  }
}

// A single file already in place is kept while its version is current and
// replaced when the record's version rises.
TEST_F(CustomAssets, AFileInPlaceIsKeptUntilItsVersionRises) {
  useRecords({{"badge", "custom/badge.png", true, 1.0, ""}});
  runDownloads();
  ASSERT_EQ(server.fetchesOf("/assets/custom/badge.png"), 1);

  restart();
  runDownloads();
  EXPECT_EQ(server.fetchesOf("/assets/custom/badge.png"), 1);
  EXPECT_EQ(CustomAssetsManager::GetInstance()->getAssetsToDownload()->count(), 0u);

  restart();
  server.serve("/assets/custom/badge.png", "BADGE v2", "image/png");
  useRecords({{"badge", "custom/badge.png", true, 2.0, ""}});
  runDownloads();
  EXPECT_EQ(server.fetchesOf("/assets/custom/badge.png"), 2);
  EXPECT_EQ(docs.read("Assets/CustomResource/badge.png"), "BADGE v2");
  EXPECT_EQ(stored("badge"), "2");
}

// A file that does not match its hash, or a zip that does not unpack, is
// tried three times and dropped; nothing of it is recorded or left behind,
// and the next asset still arrives.
TEST_F(CustomAssets, MismatchingOrCorruptFilesAreDroppedAfterThreeTriesWithoutBeingRecorded) {
  const std::string notAZip = "not a zip at all";
  server.serve("/assets/custom/broken.zip", notAZip, "application/zip");
  struct Case {
    const char* what;
    const char* url;
    std::string hash;
  } cases[] = {
      {"hash mismatch", "custom/lobbyBg.zip", std::string(32, '0')},
      {"corrupt zip", "custom/broken.zip", md5(notAZip)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    const std::string path = std::string("/assets/") + c.url;
    const int before = server.fetchesOf(path);
    const int badgesBefore = server.fetchesOf("/assets/custom/badge.png");
    std::filesystem::remove(docs.path("Assets/CustomResource/badge.png"));
    quandor::QNDUserDefaults::standardUserDefaults()->RemoveObjectForKey("badge");
    useRecords({{"bad", c.url, true, 1.0, c.hash}, {"badge", "custom/badge.png", true, 9.0, ""}});
    testsupport::NotificationRecorder failed(CustomAssetsManager::kFailed),
        completed(CustomAssetsManager::kCompleted);
    runDownloads();
    const std::string name = std::filesystem::path(c.url).filename().string();
    EXPECT_EQ(server.fetchesOf(path) - before, 3);
    EXPECT_EQ(failed.texts(), std::vector<std::string>(3, docs.path("Download/CustomResource/" + name)));
    EXPECT_EQ(stored("bad"), "");
    EXPECT_FALSE(docs.exists("Download/CustomResource/" + name));
    EXPECT_FALSE(docs.exists("Assets/CustomResource/" + name));
    EXPECT_FALSE(docs.exists("Assets/CustomResource/Main_Background_00.png"));
    EXPECT_EQ(server.fetchesOf("/assets/custom/badge.png") - badgesBefore, 1);
    EXPECT_EQ(completed.count(), 1u);
    EXPECT_EQ(CustomAssetsManager::GetInstance()->getFailureCount(), 0);
  }
}

}  // namespace
