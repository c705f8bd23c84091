/*
 * Checks how the list of asset versions in the documents folder is created, compared with a server
 * reply and updated, and how downloaded files move into use. Each test gets a temporary documents
 * folder, a package zip written on the spot and a Java fetch handler that answers from a map. The
 * package has to be set before the shared controller is first requested, because its creation
 * compares the package's list with the documents one. CheckVersion reads the documents list again,
 * so tests may rewrite it after creation. Results are judged from the files left on disk, the
 * recorded Java calls, the log and the notifications.
 */
#include <gtest/gtest.h>
#include <json/json.h>
#include <minizip/zip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "FramePump.h"
#include "FreshProcess.h"
#include "NotificationRecorder.h"
#include "TestSupport.h"
#include "engine/String.h"
#include "engine/Thread.h"
#include "framework/GameAssetVersionController.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDSpriteFrameCache.h"
#include "shell/ApplicationPackage.h"
#include "shell/DesktopFileSaver.h"
#include "shell/JavaRegistry.h"

namespace fs = std::filesystem;
using quandor::GameAssetVersionController;
using quandor::QNDFileSaverAdapter;
using quandor::QNDNotificationCenter;
using quandor::QNDSpriteFrameCache;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// JNI notation for a method that takes two strings, the address and the file name, and returns
// nothing.
const char kFetchSignature[] = "(Ljava/lang/String;Ljava/lang/String;)V";

// The result of the parse is ignored, so malformed text shows up later as missing members whose
// numbers read as 0.
Json::Value parse(const std::string& text) {
  Json::Value v;
  Json::Reader().parse(text, v);
  return v;
}

// Sets up the folder, the file saver and the fetch handler for each test, and takes the
// process-wide parts down again afterwards.
class AssetVersions : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::markMainThread();
    docs_ = tmp_.file("docs");
    ASSERT_TRUE(shell::registerDesktopFileSaver(docs_));
    // Comes after the registration, so that a documents path remembered from an earlier test is
    // not used in place of this folder.
    QNDFileSaverAdapter::ForgetDocumentsPath();
    // The Java side fetches an address into a documents file; addresses the
    // test does not serve fail and leave no file.
    shell::JavaRegistry::add(shell::kFileSaverClass, "SaveFileContentFromURL", kFetchSignature,
                             [this](const shell::JavaArgs& a) {
                               // The first argument is the address and the second the file name
                               // relative to the documents folder. The map is searched at call
                               // time, so a test can fill it after SetUp.
                               auto it = served_.find(a[0].text());
                               if (it != served_.end()) writeFile(docs_ + "/" + a[1].text(), it->second);
                               // The same empty value is returned whether or not a file was
                               // written, so the caller can tell a failed fetch only by the
                               // missing file.
                               return shell::JavaValue();
                             });
    // The calls checked by a test then start from none.
    shell::JavaRegistry::clearCalls();
  }
  void TearDown() override {
    shell::unregisterDesktopFileSaver();
    shell::setPackagePath("");
    QNDFileSaverAdapter::ForgetDocumentsPath();
  }

  // A package holding the list text (or none when list is null) and the
  // extra entries (names below "assets/").
  void usePackage(const char* list, std::vector<std::pair<std::string, std::string>> extra = {}) {
    // The path is the same for each call within a test, and the create mode starts the archive
    // afresh instead of adding to it.
    std::string path = tmp_.file("package.zip");
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    // An ASSERT in this helper leaves only the helper; the calling test goes on after the failure
    // is recorded.
    ASSERT_NE(zf, nullptr);
    // Keeps the archive from being empty when no list is given, so that case means a package
    // without a list, not a package without entries.
    std::vector<std::pair<std::string, std::string>> entries = {{"assets/other.txt", "x"}};
    if (list) entries.push_back({"assets/ResourceVersionList.json", list});
    for (auto& [name, data] : extra) entries.push_back({"assets/" + name, data});
    for (auto& [name, data] : entries) {
      zip_fileinfo info{};
      ASSERT_EQ(zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6),
                ZIP_OK);
      ASSERT_EQ(zipWriteInFileInZip(zf, data.data(), unsigned(data.size())), ZIP_OK);
      ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    // Closing writes the zip's central directory, so the package can be opened only after this and
    // the path is set last.
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
    shell::setPackagePath(path);
  }
  // Returns the raw text, so a comparison with it is exact to the byte and would notice a list
  // that was rewritten in another format.
  std::string documentsList() { return readFile(docs_ + "/ResourceVersionList.json"); }

  testsupport::TempDir tmp_;
  std::string docs_;
  std::map<std::string, std::string> served_;
};

// Version 2 lies between the documents lists of the tests below, which use 1 for an older one and
// 3 for a newer one.
const char kPackageList[] = R"({"Version":2,"room1":{"textureVersion":1,"jsonVersion":1}})";

}  // namespace

// The shared controller compares the lists when it is created, once in a process, so each case
// runs in a process of its own.
TEST_F(AssetVersions, CreationTakesThePackageListWhenTheDocumentsOneIsMissingOlderOrUnreadable) {
  IN_FRESH_PROCESS({
    usePackage(kPackageList);
    GameAssetVersionController::sharedGameAssetVersionController();
    EXPECT_EQ(documentsList(), kPackageList);
  });
  // With no list on either side, one with version 0.0 and no assets is written, so later steps
  // still find a file to read.
  IN_FRESH_PROCESS({
    usePackage(nullptr);
    GameAssetVersionController::sharedGameAssetVersionController();
    EXPECT_EQ(documentsList(), "{\"Version\":0.0}");
  });
  // Version 1 is below the package's 2, so the whole list is replaced, even though its room1 entry
  // has the higher number 7. The Assets folder goes too, since its files belong to the discarded
  // list.
  IN_FRESH_PROCESS({
    usePackage(kPackageList);
    fs::create_directories(docs_ + "/Assets");
    writeFile(docs_ + "/Assets/room1.png", "old");
    writeFile(docs_ + "/ResourceVersionList.json",
              R"({"Version":1,"room1":{"textureVersion":7,"jsonVersion":7}})");
    GameAssetVersionController::sharedGameAssetVersionController();
    EXPECT_EQ(documentsList(), kPackageList);
    EXPECT_FALSE(fs::exists(docs_ + "/Assets"));
  });
  // A list that cannot be parsed is logged and then handled like an older one.
  IN_FRESH_PROCESS({
    usePackage(kPackageList);
    testsupport::LogCapture log;
    writeFile(docs_ + "/ResourceVersionList.json", "{not json");
    GameAssetVersionController::sharedGameAssetVersionController();
    EXPECT_TRUE(log.contains("[Json] Invalied In GameAssetVersionController"));
    EXPECT_EQ(documentsList(), kPackageList);
  });
}

TEST_F(AssetVersions, CreationKeepsANewerDocumentsList) {
  // Version 3 is above the package's 2, so the list stays as it was, byte for byte, and the files
  // in Assets are kept.
  IN_FRESH_PROCESS({
    usePackage(kPackageList);
    const std::string newer = R"({"Version":3,"room1":{"textureVersion":4,"jsonVersion":4}})";
    fs::create_directories(docs_ + "/Assets");
    writeFile(docs_ + "/Assets/room1.png", "current");
    writeFile(docs_ + "/ResourceVersionList.json", newer);
    GameAssetVersionController::sharedGameAssetVersionController();
    EXPECT_EQ(documentsList(), newer);
    EXPECT_EQ(readFile(docs_ + "/Assets/room1.png"), "current");
  });
}

// Only listed assets with an older texture version are fetched; a fetch that
// fails leaves its versions as they were; names that would leave the
// documents folder are never used.
TEST_F(AssetVersions, CheckVersionFetchesNewerAssetsAndRecordsOnlyWhatArrived) {
  usePackage(nullptr);
  GameAssetVersionController* controller = GameAssetVersionController::sharedGameAssetVersionController();
  // Written after the controller exists, so creation cannot replace it. The name evil is listed so
  // that a reply entry "../evil" would find a match if its path were stripped.
  writeFile(docs_ + "/ResourceVersionList.json", R"({"Version":1,
      "room1":{"textureVersion":1,"jsonVersion":1},
      "room2":{"textureVersion":5,"jsonVersion":5},
      "room4":{"textureVersion":1,"jsonVersion":1},
      "evil":{"textureVersion":1,"jsonVersion":1}})");
  served_ = {{"http://assets/room1.png", "PNG1"},
             {"http://assets/room1.json", "{\"frames\":{}}"},
             {"http://assets/room4.json", "{}"}};  // room4's texture is not served
  // Builds one entry of the server's reply. The version is printed as a real, so 2 is sent as
  // 2.000000.
  auto entry = [](const std::string& name, double version) {
    return R"({"textureName":")" + name + R"(.png","texturePath":"http://assets/)" + name +
           R"(.png","textureVersion":)" + std::to_string(version) + R"(,"jsonName":")" + name +
           R"(.json","jsonPath":"http://assets/)" + name + R"(.json","jsonVersion":)" +
           std::to_string(version) + "}";
  };
  // Only room1 (2 over 1) and room4 (3 over 1) qualify. The entry for room2 is equal at 5, room3
  // is not in the list, and "../evil" leads out of the folder.
  std::string server = R"({"result":[)" + entry("room1", 2) + "," + entry("room2", 5) + "," +
                       entry("room3", 9) + "," + entry("room4", 3) + "," + entry("../evil", 9) + "]}";

  testsupport::LogCapture log;
  // Has to be listening before CheckVersion starts, or an early completion could be missed.
  testsupport::NotificationRecorder watcher("kAssetDownloadCompleted");
  controller->CheckVersion(server);
  // Completions arrive over time, so the main loop is pumped until they do. There is none for
  // room4, whose texture failed, yet the final notice still comes.
  ASSERT_TRUE(testsupport::pumpUntil([&] {
    return watcher.texts() == std::vector<std::string>{"room1.png", "kAllAssetDownloaded"};
  })) << watcher.texts().size()
      << " completions";
  EXPECT_TRUE(watcher.allOnMainThread());

  std::vector<std::string> fetched;
  for (const shell::JavaCall& c :
       shell::JavaRegistry::callsOf(shell::kFileSaverClass, "SaveFileContentFromURL")) {
    EXPECT_EQ(c.signature, kFetchSignature);
    fetched.push_back(c.args[0].text() + " -> " + c.args[1].text());
  }
  // The sheet is fetched before its texture, and room4's texture is tried although it fails.
  EXPECT_EQ(fetched, (std::vector<std::string>{
                         "http://assets/room1.json -> room1.json", "http://assets/room1.png -> room1.png",
                         "http://assets/room4.json -> room4.json", "http://assets/room4.png -> room4.png"}));
  EXPECT_EQ(readFile(docs_ + "/room1.png"), "PNG1");
  EXPECT_TRUE(log.contains("File Update"));
  EXPECT_TRUE(log.contains("File already Updated"));

  std::string written = documentsList();
  EXPECT_EQ(written.back(), '\n');
  EXPECT_EQ(written.find(' '), std::string::npos);  // the compact form
  Json::Value list = parse(written);
  EXPECT_EQ(list["room1"]["textureVersion"].asDouble(), 2.0);
  EXPECT_EQ(list["room1"]["jsonVersion"].asDouble(), 2.0);
  EXPECT_EQ(list["room2"]["textureVersion"].asDouble(), 5.0);
  // The sheet of room4 arrived, but without its texture the old version stays, so a later check
  // will try again.
  EXPECT_EQ(list["room4"]["textureVersion"].asDouble(), 1.0);
  EXPECT_EQ(list["evil"]["textureVersion"].asDouble(), 1.0);
  EXPECT_FALSE(list.isMember("room3"));
}

TEST_F(AssetVersions, CheckVersionWithoutUsableListsFetchesNothing) {
  usePackage(nullptr);
  GameAssetVersionController* controller = GameAssetVersionController::sharedGameAssetVersionController();
  // Offers version 9 for room1, which would be fetched if both lists were usable, so an empty call
  // record means something.
  const std::string server =
      R"({"result":[{"textureName":"room1.png","texturePath":"a","textureVersion":9,"jsonName":"room1.json","jsonPath":"b","jsonVersion":9}]})";
  {
    testsupport::LogCapture log;
    writeFile(docs_ + "/ResourceVersionList.json", "[broken");
    controller->CheckVersion(server);
    EXPECT_TRUE(log.contains("ERROR IN JSON "));
  }
  // From here the documents list is valid and older than the offer, so only the reply can stop a
  // fetch: unparsable text, a result that is not an array, and no result.
  writeFile(docs_ + "/ResourceVersionList.json",
            R"({"Version":1,"room1":{"textureVersion":1,"jsonVersion":1}})");
  for (const char* reply : {"not json", R"({"result":{}})", R"({"error":"x"})"})
    controller->CheckVersion(reply);
  // A fetch that must not happen gives nothing to wait for, so the test allows some time for one
  // to show up.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(shell::JavaRegistry::callsOf(shell::kFileSaverClass, "SaveFileContentFromURL").empty());
}

TEST_F(AssetVersions, DownloadedAssetsMoveIntoAssetsTogetherWithTheirSheet) {
  // A sheet with a single frame. The part of the file name before the slash becomes the
  // animation's name, so "Room1/a.png" is found as Room1.
  auto sheet = [](const std::string& animation) {
    return R"({"frames":[{"filename":")" + animation +
           R"(/a.png","frame":{"x":0,"y":0,"w":2,"h":2},"rotated":false,"trimmed":false,)"
           R"("spriteSourceSize":{"x":0,"y":0,"w":2,"h":2},"sourceSize":{"w":2,"h":2}}],"meta":{"image":"sheet.png"}})";
  };
  const std::string room1Sheet = QNDSpriteFrameCache::SheetFileName("room1", false);
  const std::string room2Sheet = QNDSpriteFrameCache::SheetFileName("room2", false);
  usePackage(nullptr, {{room1Sheet, sheet("Room1")}, {room2Sheet, sheet("Room2")}});
  QNDSpriteFrameCache* frames = QNDSpriteFrameCache::GetInstance();
  frames->LoadSpriteFramesFromFile("room1", false);
  frames->LoadSpriteFramesFromFile("room2", false);
  // Proves that the frames were loaded, so their absence after the move is an effect of the move.
  ASSERT_NE(frames->SpriteAnimationByName("Room1"), nullptr);

  GameAssetVersionController* controller = GameAssetVersionController::sharedGameAssetVersionController();
  fs::create_directories(docs_ + "/Download");
  writeFile(docs_ + "/Download/room1.png", "PNG");
  writeFile(docs_ + "/Download/room1.json", "{}");
  // Only the texture is named; its sheet room1.json is derived from that name and moved along with
  // it.
  controller->LoadAssetFromDownloadToAssets("room1.png");
  EXPECT_EQ(readFile(docs_ + "/Assets/room1.png"), "PNG");
  EXPECT_EQ(readFile(docs_ + "/Assets/room1.json"), "{}");
  EXPECT_EQ(frames->SpriteAnimationByName("Room1"), nullptr);  // read again from the new sheet when needed
  EXPECT_FALSE(frames->IsFileLoaded(room1Sheet));

  // Without the texture, its sheet stays where it is, and so do its frames.
  writeFile(docs_ + "/Download/room2.json", "{}");
  // Only the sheet has been downloaded here. Moving it alone would pair a new sheet with an old
  // texture.
  controller->CheckAndSetNewAssetAvailable("room2.png");
  EXPECT_FALSE(fs::exists(docs_ + "/Assets/room2.json"));
  EXPECT_TRUE(fs::exists(docs_ + "/Download/room2.json"));
  EXPECT_NE(frames->SpriteAnimationByName("Room2"), nullptr);
  // The frame cache is shared in the process, so Room2 is removed before other tests run.
  frames->PurgeCachedData();
}
