// test-labels: net threading
// Room bundles over a fresh documents folder and an in-process asset server:
// the room list call, a bundle's download, check, unpacking and stored state,
// a restart that downloads nothing, failed and tampered bundles with their
// bounded retries, a packaged room without the server, a resumed download,
// one download at a time, icons and a lobby's included room.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FramePump.h"
#include "TestAssetServer.h"
#include "framework/EngineUtils.h"
#include "framework/MD5.h"
#include "game/rooms/BingoMachineManager.h"
#include "game/rooms/BingoMachines.h"
#include "jsonrpc/JsonRpcThread.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace {

namespace fs = std::filesystem;
using gvb::BingoMachineManager;
using gvb::BingoMachines;
using testdata::Serve;
using testdata::TestAssetServer;

std::string md5(const std::string& bytes) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("f"), bytes);
  return MD5::digestFile(dir.file("f"));
}

// A room bundle for prefix P: its sound configuration and a layout.
std::string bundleFor(const std::string& prefix) {
  return testdata::makeZip({
      {prefix + "SoundConfig.json", R"({"CardSelection":{"name":")" + prefix +
                                        R"(card.mp3","shouldLoop":true,"playOnce":""},)"
                                        R"("stamp":{"name":"","shouldLoop":false,"playOnce":")" +
                                        prefix + R"(stamp.mp3"}})"},
      {prefix + "card.mp3", "MUSIC"},
      {prefix + "CardSelectionScreen_layout_iPhone4.json", R"({"objects":[]})"},
  });
}

const std::string kIcon = "\x89PNG icon bytes";

// One room record; extra is spliced in as further members.
struct Room {
  std::string name = "Beach";
  std::string prefix = "R1_";
  std::string assetUrl = "/rooms/r1_v1.zip";
  std::string checksum;
  double version = 2.0;
  bool bundled = false;
  std::string iconUrl = "/rooms/r1_icon.png";
  std::string iconChecksum;
  double iconVersion = 1.5;
  std::string extra;
  std::string json() const {
    Json::Value v;
    v["id"] = name + "-id";
    v["name"] = name;
    v["prefix"] = prefix;
    v["category"] = 7;
    v["type"] = "normal";
    v["enableUnlock"] = true;
    v["isBundled"] = bundled;
    v["levelRequired"] = 1;
    v["assetVersion"] = version;
    v["iconVersion"] = iconVersion;
    v["downloadableRoom"] = 0;
    v["assetUrl"] = assetUrl;
    v["roomIncluded"] = false;
    v["iconUrl"] = iconUrl;
    v["assetChecksum"] = checksum;
    v["iconChecksum"] = iconChecksum;
    v["commonAssetBundled"] = true;
    v["isLobby"] = false;
    std::string text = Json::FastWriter().write(v);
    text.pop_back();  // line feed
    if (!extra.empty()) text = text.substr(0, text.size() - 1) + "," + extra + "}";
    return text;
  }
};

std::string roomList(const std::vector<Room>& rooms) {
  std::string out = R"({"machines":[)";
  for (std::size_t i = 0; i < rooms.size(); ++i) out += (i ? "," : "") + rooms[i].json();
  return out + "]}";
}

class RoomBundles : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* display = quandor::EngineUtils::GetInstance();
    display->windowWidth = 960;
    display->windowHeight = 640;
    display->setIsHDDisplay(false);
    quandor::JSONRPCClient::SetURL(server.base() + "/jsonrpc/v1/");
    zephrin::ZPUserDataManager::GetInstance()->setPreFix("gvb_");
    zephrin::ZPUserDataManager::GetInstance()->SetFacebookID("4242");
    auto* data = dynamic_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(
        R"({"tournamentCategoriesMobile":[{"id":7,"name":"Classic","card1":2}]})"));
    zephrin::ZPGameDataManager::GetInstance()->setGameData(data);
    server.serve("/rooms/r1_icon.png", kIcon, "image/png");
  }
  void TearDown() override {
    EXPECT_TRUE(Json::Rpc::Thread::WaitUntilNoneRunning(20000));
    testsupport::pumpFor(50);  // the downloaders' last releases
    BingoMachineManager::discardForTesting();
  }

  // A bundle served for the room, with its checksum set to match unless given.
  Room servedRoom(Room room, Serve mode = Serve::Whole, const std::string& bytes = "") {
    const std::string zip = bytes.empty() ? bundleFor(room.prefix) : bytes;
    server.serve(room.assetUrl, zip, "application/zip", mode);
    if (room.checksum.empty()) room.checksum = md5(zip);
    if (room.iconChecksum.empty()) room.iconChecksum = md5(kIcon);
    return room;
  }

  // A new run: the manager and the settings store start again from what is stored.
  void restart() {
    testsupport::pumpFor(30);
    BingoMachineManager::discardForTesting();
    quandor::QNDUserDefaults::discardForTesting();
  }

  // Fetches the room list; true when "InitCompleted" arrived.
  bool init(const std::vector<Room>& rooms) {
    server.answer(BingoMachineManager::kConfigMethod, roomList(rooms));
    testsupport::NotificationRecorder done(BingoMachineManager::kInitCompleted),
        failed(BingoMachineManager::kInitFailed);
    BingoMachineManager::GetInstance()->InitBingoMachineManager(server.base());
    EXPECT_TRUE(testsupport::pumpUntil([&] { return done.count() + failed.count() > 0; }));
    return done.count() == 1 && failed.count() == 0;
  }
  BingoMachines* room(int index = 0) { return BingoMachineManager::GetInstance()->GetMachineAtIndex(index); }

  // Taps the room and waits for it to leave the download (ready or given up).
  void tapAndWait(BingoMachines* r, testsupport::NotificationRecorder& ready,
                  testsupport::NotificationRecorder& gaveUp) {
    r->UpdateProgress();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return ready.count() + gaveUp.count() > 0; }));
  }

  testdata::Documents docs;
  TestAssetServer server;
};

TEST_F(RoomBundles, ABundleDownloadsVerifiesUnpacksAndItsStatePersistsAcrossARestart) {
  const Room beach = servedRoom(Room());
  ASSERT_TRUE(init({beach}));

  // The call's arguments: window size in points, OS, version name, prefixed id.
  ASSERT_EQ(server.calls().size(), 1u);
  const Json::Value params = server.calls()[0]["params"];
  EXPECT_EQ(params[0].asString(), "960x640");
  EXPECT_EQ(params[1].asString(), "android");
  EXPECT_EQ(params[2].asString(), "1.10");
  EXPECT_EQ(params[3].asString(), "gvb_4242");

  BingoMachines* r = room();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetAssetURL(), server.base() + "/rooms/r1_v1.zip");
  ASSERT_NE(r->getTournamentVO(), nullptr);
  EXPECT_EQ(r->getTournamentVO()->getName(), "Classic");
  EXPECT_EQ(r->getMachineStatus(), BingoMachines::kNeedsBundle);

  testsupport::NotificationRecorder ready(BingoMachineManager::kReadyToUse),
      enter(BingoMachineManager::kEnterRoom), gaveUp(BingoMachineManager::kDownloadGaveUp);
  r->UpdateProgress();
  EXPECT_EQ(r->getMachineStatus(), BingoMachines::kDownloading);
  EXPECT_TRUE(BingoMachineManager::GetInstance()->getBusy());
  ASSERT_TRUE(testsupport::pumpUntil([&] { return ready.count() > 0; }));
  EXPECT_EQ(gaveUp.count(), 0u);
  EXPECT_EQ(enter.count(), 0u);
  EXPECT_EQ(ready.objects()[0], r);
  EXPECT_EQ(r->getMachineStatus(), BingoMachines::kVerified);
  EXPECT_FALSE(BingoMachineManager::GetInstance()->getBusy());

  // Unpacked beside the bundle's place; neither the zip nor its staging copy stays.
  EXPECT_EQ(docs.read("Assets/BingoMachines/R1_card.mp3"), "MUSIC");
  EXPECT_TRUE(docs.exists("Assets/BingoMachines/R1_CardSelectionScreen_layout_iPhone4.json"));
  EXPECT_FALSE(docs.exists("Assets/BingoMachines/r1_v1.zip"));
  EXPECT_FALSE(docs.exists("Download/BingoMachines/r1_v1.zip"));
  Json::Value stored;
  ASSERT_TRUE(Json::Reader().parse(docs.settingsFile(), stored));
  EXPECT_FLOAT_EQ(stored["BeachVersion"].asFloat(), 2.0f);
  EXPECT_EQ(stored["BeachStatus"].asInt(), 2);

  // Entering: state 3 saved, the sound configuration read, then the two posts in order.
  r->UpdateProgress();
  EXPECT_EQ(r->getMachineStatus(), BingoMachines::kReady);
  testsupport::deliver();
  EXPECT_EQ(enter.count(), 1u);
  EXPECT_EQ(ready.count(), 2u);
  ASSERT_NE(r->getAudioEntries(), nullptr);
  EXPECT_EQ(r->getAudioEntries()->count(), 2u);
  r->PlayBGM("CardSelection");
  EXPECT_EQ(r->getCurrentTrack(), "R1_card.mp3");
  r->PlayBGM("NoSuchScreen");
  EXPECT_EQ(r->getCurrentTrack(), "");

  // The icon arrived too, under its non-HD name, with its fractional version.
  ASSERT_TRUE(testsupport::pumpUntil([&] { return docs.exists("Assets/BingoMachines/r1_icon.png"); }));
  EXPECT_EQ(docs.read("Assets/BingoMachines/r1_icon.png"), kIcon);
  testsupport::pumpFor(50);
  ASSERT_TRUE(Json::Reader().parse(docs.settingsFile(), stored));
  EXPECT_EQ(stored["BeachStatus"].asInt(), 3);
  EXPECT_FLOAT_EQ(stored["Beach_iconVersion"].asFloat(), 1.5f);

  // A restart with the same list: ready at once, entered without any transfer.
  const std::size_t fetches = server.fetches().size();
  restart();
  ASSERT_TRUE(init({beach}));
  EXPECT_EQ(room()->getMachineStatus(), BingoMachines::kReady);
  EXPECT_FLOAT_EQ(room()->getCurrentIconVersion(), 1.5f);
  testsupport::NotificationRecorder enterAgain(BingoMachineManager::kEnterRoom);
  room()->UpdateProgress();
  testsupport::pumpFor(100);
  EXPECT_EQ(enterAgain.count(), 1u);
  EXPECT_EQ(server.fetches().size(), fetches);

  // A newer bundle version puts the room back to needing its bundle.
  Room newer = beach;
  newer.version = 3.0;
  restart();
  ASSERT_TRUE(init({newer}));
  EXPECT_EQ(room()->getMachineStatus(), BingoMachines::kNeedsBundle);
}

// What the settings hold at start decides the state the room starts in.
TEST_F(RoomBundles, StoredStateAndVersionGiveTheStartingState) {
  struct Case {
    const char* status;
    const char* version;
    int expected;
  } cases[] = {
      {"3", "2.000000", BingoMachines::kReady},        // installed, current
      {"2", "2.000000", BingoMachines::kVerified},     // installed, not entered yet
      {"3", "1.000000", BingoMachines::kNeedsBundle},  // an older version is installed
      {"1", "2.000000", BingoMachines::kNeedsBundle},  // a download the process end cut off
      {"5", "2.000000", BingoMachines::kNeedsBundle},  // a copy cut off
      {"4", "2.000000", BingoMachines::kNeedsBundle},
      {"", "", BingoMachines::kNeedsBundle},  // never installed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("status ") + c.status + " version " + c.version);
    restart();
    auto* settings = quandor::QNDUserDefaults::standardUserDefaults();
    settings->RemoveObjectForKey("BeachStatus");
    settings->RemoveObjectForKey("BeachVersion");
    if (*c.status) settings->setString(c.status, "BeachStatus");
    if (*c.version) settings->setString(c.version, "BeachVersion");
    ASSERT_TRUE(init({Room()}));
    EXPECT_EQ(room()->getMachineStatus(), c.expected);
    const int storedStatus = quandor::StringToNumber<int>(settings->getString("BeachStatus"));
    EXPECT_NE(storedStatus, 1);
  }
}

// Bad bundles are fetched three times in a row, then given up: nothing is
// installed or recorded, no staging file is left, and the next tap tries again.
TEST_F(RoomBundles, MissingTamperedOrCorruptBundlesAreRetriedTwiceThenLeftUninstalled) {
  const std::string notAZip = "this is not a zip archive";
  struct Case {
    const char* what;
    Serve mode;
    std::string bytes;
    std::string checksum;  // "" = the served bytes' own
  } cases[] = {
      {"missing (404)", Serve::NotFound, "", ""},
      {"tampered checksum", Serve::Whole, "", std::string(32, '0')},
      {"wrong content type", Serve::WrongType, "", ""},
      {"corrupt zip with a matching checksum", Serve::Whole, notAZip, md5(notAZip)},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    Room r;
    r.name = "Room" + std::to_string(n);
    r.prefix = "P" + std::to_string(n) + "_";
    r.assetUrl = "/rooms/bad" + std::to_string(n++) + ".zip";
    r.checksum = c.checksum;
    r = servedRoom(r, c.mode, c.bytes);
    ASSERT_TRUE(init({r}));
    testsupport::NotificationRecorder ready(BingoMachineManager::kReadyToUse),
        gaveUp(BingoMachineManager::kDownloadGaveUp);
    tapAndWait(room(), ready, gaveUp);
    testsupport::pumpFor(100);
    EXPECT_EQ(ready.count(), 0u);
    EXPECT_EQ(gaveUp.count(), 1u);
    EXPECT_EQ(server.fetchesOf(r.assetUrl), 3);
    EXPECT_EQ(room()->getMachineStatus(), BingoMachines::kNeedsBundle);
    EXPECT_EQ(room()->getRetryCount(), 0);
    EXPECT_FALSE(BingoMachineManager::GetInstance()->getBusy());
    // At most an empty staging file is left (a refused answer writes nothing).
    EXPECT_EQ(docs.read("Download/BingoMachines/" + fs::path(r.assetUrl).filename().string()), "");
    EXPECT_FALSE(docs.exists("Assets/BingoMachines/" + r.prefix + "card.mp3"));
    auto* settings = quandor::QNDUserDefaults::standardUserDefaults();
    EXPECT_EQ(quandor::StringToNumber<float>(settings->getString(r.name + "Version")), 0.0f);
    EXPECT_NE(settings->getString(r.name + "Status"), "2");
    EXPECT_NE(settings->getString(r.name + "Status"), "3");

    // The next tap starts a new round of attempts.
    room()->UpdateProgress();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return gaveUp.count() == 2; }));
    EXPECT_EQ(server.fetchesOf(r.assetUrl), 6);
  }
}

TEST_F(RoomBundles, ADownloadCutInTheMiddleResumesFromWhatArrived) {
  const Room beach = servedRoom(Room(), Serve::CutOnce);
  ASSERT_TRUE(init({beach}));
  testsupport::NotificationRecorder ready(BingoMachineManager::kReadyToUse),
      gaveUp(BingoMachineManager::kDownloadGaveUp), failed(BingoMachineManager::kDownloadFailed);
  tapAndWait(room(), ready, gaveUp);
  ASSERT_EQ(ready.count(), 1u);
  EXPECT_EQ(failed.count(), 1u);
  std::vector<testdata::Fetch> bundle;
  for (const testdata::Fetch& f : server.fetches())
    if (f.path == beach.assetUrl) bundle.push_back(f);
  ASSERT_EQ(bundle.size(), 2u);
  EXPECT_EQ(bundle[0].range, "");
  const std::size_t half = bundleFor("R1_").size() / 2;
  EXPECT_EQ(bundle[1].range, "bytes=" + std::to_string(half) + "-");
  EXPECT_EQ(docs.read("Assets/BingoMachines/R1_card.mp3"), "MUSIC");
  EXPECT_EQ(room()->getRetryCount(), 0);
}

TEST_F(RoomBundles, APackagedRoomIsReadyWithTheAssetServerStopped) {
  Room packaged;
  packaged.name = "Harbour";
  packaged.prefix = "PK_";
  packaged.assetUrl = "/rooms/pk_v1.zip";
  packaged.bundled = true;
  const std::string zip = bundleFor("PK_");
  packaged.checksum = md5(zip);
  docs.usePackage({{"pk_v1.zip", zip}});
  ASSERT_TRUE(init({packaged}));
  server.stop();

  testsupport::NotificationRecorder ready(BingoMachineManager::kReadyToUse);
  room()->UpdateProgress();
  EXPECT_EQ(room()->getMachineStatus(), BingoMachines::kVerified);
  testsupport::deliver();
  EXPECT_EQ(ready.count(), 1u);
  EXPECT_EQ(docs.read("Assets/BingoMachines/PK_card.mp3"), "MUSIC");
  EXPECT_FALSE(docs.exists("Download/BingoMachines/pk_v1.zip"));
  EXPECT_FALSE(docs.exists("pk_v1.zip"));
  EXPECT_EQ(quandor::QNDUserDefaults::standardUserDefaults()->getString("HarbourStatus"), "2");
}

// A packaged copy that does not match is not announced as ready: the room is
// downloaded instead, and announced once the downloaded bundle is in place.
TEST_F(RoomBundles, APackagedCopyThatDoesNotMatchIsDownloadedBeforeItIsReady) {
  Room packaged;
  packaged.name = "Harbour";
  packaged.prefix = "PK_";
  packaged.assetUrl = "/rooms/pk_v2.zip";
  packaged.bundled = true;
  packaged = servedRoom(packaged);
  docs.usePackage({{"pk_v2.zip", bundleFor("OLD_")}});
  ASSERT_TRUE(init({packaged}));

  testsupport::NotificationRecorder ready(BingoMachineManager::kReadyToUse);
  room()->UpdateProgress();
  EXPECT_EQ(room()->getMachineStatus(), BingoMachines::kDownloading);
  testsupport::deliver();
  EXPECT_EQ(ready.count(), 0u);
  ASSERT_TRUE(testsupport::pumpUntil([&] { return ready.count() == 1; }));
  EXPECT_EQ(server.fetchesOf(packaged.assetUrl), 1);
  EXPECT_EQ(docs.read("Assets/BingoMachines/PK_card.mp3"), "MUSIC");
  EXPECT_FALSE(docs.exists("Assets/BingoMachines/OLD_card.mp3"));
}

TEST_F(RoomBundles, OnlyOneBundleDownloadsAtATime) {
  Room a = servedRoom(Room());
  Room b;
  b.name = "Jungle";
  b.prefix = "R2_";
  b.assetUrl = "/rooms/r2_v1.zip";
  b.iconUrl = "/rooms/r2_icon.png";
  b = servedRoom(b);
  ASSERT_TRUE(init({a, b}));
  testsupport::NotificationRecorder ready(BingoMachineManager::kReadyToUse);
  room(0)->UpdateProgress();
  room(1)->UpdateProgress();
  EXPECT_EQ(room(1)->getMachineStatus(), BingoMachines::kNeedsBundle);
  ASSERT_TRUE(testsupport::pumpUntil([&] { return ready.count() == 1; }));
  EXPECT_EQ(server.fetchesOf(b.assetUrl), 0);
  room(1)->UpdateProgress();
  EXPECT_EQ(room(1)->getMachineStatus(), BingoMachines::kDownloading);
  ASSERT_TRUE(testsupport::pumpUntil([&] { return ready.count() == 2; }));
  EXPECT_EQ(docs.read("Assets/BingoMachines/R2_card.mp3"), "MUSIC");
}

// The main thread reads the state and the progress while the download
// thread reports; the failed state reaches the main thread as a retry.
TEST_F(RoomBundles, StateAndProgressAreReadWhileTheDownloadThreadReports) {
  const Room beach = servedRoom(Room(), Serve::CutOnce);
  ASSERT_TRUE(init({beach}));
  testsupport::NotificationRecorder ready(BingoMachineManager::kReadyToUse);
  room()->UpdateProgress();
  float lastProgress = 0;
  std::vector<int> states;
  ASSERT_TRUE(testsupport::pumpUntil([&] {
    const int s = room()->getMachineStatus();
    if (states.empty() || states.back() != s) states.push_back(s);
    lastProgress = room()->GetProgression();
    BingoMachineManager::GetInstance()->RefereshAndUpdateState();
    return ready.count() == 1;
  }));
  EXPECT_EQ(states.back(), BingoMachines::kVerified);
  EXPECT_FLOAT_EQ(lastProgress, 1.0f);
}

TEST_F(RoomBundles, RoomListsWithUnknownFieldsOrWithoutRoomsGetTheirPaths) {
  Room extra = servedRoom(Room());
  extra.extra = R"("theme":"sunset","odds":[1,2])";
  struct Case {
    const char* what;
    std::string result;  // "" = the backend refuses
    bool completes;
    std::size_t rooms;
  } cases[] = {
      {"unknown fields are ignored", R"({"version":9,"machines":[)" + extra.json() + R"(,7,"x"]})", true, 1},
      {"no machines member", R"({"rooms":[]})", false, 0},
      {"machines is not an array", R"({"machines":{"a":1}})", false, 0},
      {"not an object", R"([1,2])", false, 0},
      {"refused", "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    server.answer(BingoMachineManager::kConfigMethod, c.result);
    testsupport::NotificationRecorder done(BingoMachineManager::kInitCompleted),
        failed(BingoMachineManager::kInitFailed);
    BingoMachineManager::GetInstance()->InitBingoMachineManager(server.base());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done.count() + failed.count() > 0; }));
    EXPECT_EQ(done.count(), c.completes ? 1u : 0u);
    EXPECT_EQ(failed.count(), c.completes ? 0u : 1u);
    EXPECT_EQ(BingoMachineManager::GetInstance()->GetMachinesInOrder()->count(), c.rooms);
    EXPECT_EQ(BingoMachineManager::GetInstance()->getInitialised(), c.completes);
    if (c.completes) {
      EXPECT_EQ(room()->GetName(), "Beach");
      EXPECT_FLOAT_EQ(room()->getAssetVersion(), 2.0f);
    }
    EXPECT_EQ(quandor::StringToNumber<float>(
                  quandor::QNDUserDefaults::standardUserDefaults()->getString("BeachVersion")),
              0.0f);
  }
}

// Names from the room list that would leave the rooms' folder are never used.
TEST_F(RoomBundles, BundleAndIconNamesThatLeaveTheirFolderAreNeverUsed) {
  Room evil;
  evil.assetUrl = "/rooms/..";
  evil.iconUrl = "/..";
  evil.checksum = std::string(32, 'a');
  evil.iconChecksum = std::string(32, 'a');
  ASSERT_TRUE(init({evil}));
  testsupport::NotificationRecorder gaveUp(BingoMachineManager::kDownloadGaveUp);
  room()->UpdateProgress();
  testsupport::pumpFor(100);
  EXPECT_EQ(gaveUp.count(), 1u);
  EXPECT_EQ(room()->getMachineStatus(), BingoMachines::kNeedsBundle);
  EXPECT_EQ(room()->GetDownloadedIconPath(), "");
  EXPECT_TRUE(server.fetches().empty());
}

TEST_F(RoomBundles, EnteringALobbyMakesItsIncludedRoomReadyForThisRunOnly) {
  // The lobby's own members come after the standard ones: the later member wins.
  Room lobby = servedRoom(Room());
  lobby.name = "Vacation";
  lobby.extra = R"("isLobby":true,"roomIncluded":true,"downloadableRoom":1)";
  Room included;
  included.name = "Island";
  included.assetUrl = "/rooms/island.zip";
  ASSERT_TRUE(init({lobby, included}));
  ASSERT_TRUE(room(0)->GetIfIsLobby());
  testsupport::NotificationRecorder ready(BingoMachineManager::kReadyToUse),
      gaveUp(BingoMachineManager::kDownloadGaveUp);
  tapAndWait(room(0), ready, gaveUp);
  room(0)->UpdateProgress();  // enter
  EXPECT_EQ(room(1)->getMachineStatus(), BingoMachines::kReady);
  EXPECT_EQ(quandor::QNDUserDefaults::standardUserDefaults()->getString("IslandStatus"), "");
}

// An icon whose checksum never matches is fetched three times in the run, no more.
TEST_F(RoomBundles, AnIconThatNeverMatchesIsFetchedABoundedNumberOfTimes) {
  Room r = servedRoom(Room());
  r.iconChecksum = std::string(32, 'f');
  ASSERT_TRUE(init({r}));
  ASSERT_TRUE(testsupport::pumpUntil([&] { return server.fetchesOf(r.iconUrl) == 3; }));
  testsupport::pumpFor(300);
  EXPECT_EQ(server.fetchesOf(r.iconUrl), 3);
  EXPECT_FALSE(docs.exists("Assets/BingoMachines/r1_icon.png"));
  EXPECT_FLOAT_EQ(room()->getCurrentIconVersion(), 0.0f);
}

// On HD displays the icon is staged and kept under its "-hd" name; the
// package-style path keeps the name from the list.
TEST_F(RoomBundles, OnHDDisplaysTheIconIsKeptUnderItsHDName) {
  quandor::EngineUtils::GetInstance()->setIsHDDisplay(true);
  const Room r = servedRoom(Room());
  ASSERT_TRUE(init({r}));
  quandor::EngineUtils::GetInstance()->setIsHDDisplay(false);
  EXPECT_EQ(server.calls()[0]["params"][0].asString(), "480x320");
  EXPECT_EQ(room()->GetDownloadedIconPath(), "Assets/BingoMachines/r1_icon-hd.png");
  EXPECT_EQ(room()->GetIconInAssetPAth(), "Assets/BingoMachines/r1_icon.png");
  ASSERT_TRUE(testsupport::pumpUntil([&] { return docs.exists("Assets/BingoMachines/r1_icon-hd.png"); }));
  EXPECT_EQ(server.fetchesOf(r.iconUrl), 1);
  EXPECT_FALSE(docs.exists("Download/BingoMachines/r1_icon-hd.png"));
}

}  // namespace

namespace {

// Bytes that do not compress, so that a bundle takes many blocks to arrive.
std::string noise(std::size_t size, unsigned seed) {
  std::string out(size, '\0');
  for (char& c : out) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return out;
}

// Clients that fetch their paths again and again until the load goes away.
class ServerLoad {
 public:
  ServerLoad(const std::string& base, const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
      clients_.emplace_back([this, base, path] {
        httplib::Client client(base);
        while (running_) client.Get(path);
      });
  }
  ~ServerLoad() {
    running_ = false;
    for (std::thread& t : clients_) t.join();
  }

 private:
  std::atomic<bool> running_{true};
  std::vector<std::thread> clients_;
};

}  // namespace

// Repeated bundle downloads while the asset server is kept busy by other
// clients and the rooms' icons arrive beside them: every bundle matches at its
// first download, so none is fetched twice, none fails and none gives up.
TEST_F(RoomBundles, RepeatedDownloadsUnderParallelLoadNeverMismatch) {
  constexpr int kRooms = 4, kRounds = 4;
  for (int i = 0; i < 3; ++i)
    server.serve("/rooms/load" + std::to_string(i) + ".bin", noise(300000, i), "text/plain");
  ServerLoad load(server.base(), {"/rooms/load0.bin", "/rooms/load1.bin", "/rooms/load2.bin"});

  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    restart();
    std::vector<Room> rooms;
    std::vector<std::string> prefixes;
    for (int k = 0; k < kRooms; ++k) {
      Room r;
      r.name = "Room" + std::to_string(k);
      r.prefix = "S" + std::to_string(k) + "_";
      r.assetUrl = "/rooms/s" + std::to_string(k) + ".zip";
      r.iconUrl = "/rooms/s" + std::to_string(k) + "_icon.png";
      r.version = round;  // a new version at the same address each round
      r.iconVersion = round;
      server.serve(r.iconUrl, noise(40000, 100 * round + k), "image/png");
      r.iconChecksum = md5(noise(40000, 100 * round + k));
      const std::string zip = testdata::makeZip(
          {{r.prefix + "SoundConfig.json", "{}"}, {r.prefix + "data.bin", noise(400000, 1000 * round + k)}});
      rooms.push_back(servedRoom(r, Serve::Whole, zip));
    }
    const std::vector<testdata::Fetch> before = server.fetches();
    ASSERT_TRUE(init(rooms));
    testsupport::NotificationRecorder ready(BingoMachineManager::kReadyToUse), gaveUp(BingoMachineManager::kDownloadGaveUp),
        failed(BingoMachineManager::kDownloadFailed);
    for (std::size_t k = 0; k < kRooms; ++k) {
      room(int(k))->UpdateProgress();
      ASSERT_TRUE(testsupport::pumpUntil([&] { return ready.count() + gaveUp.count() > k; }));
      ASSERT_EQ(ready.count(), k + 1);
    }
    EXPECT_EQ(gaveUp.count(), 0u);
    EXPECT_EQ(failed.count(), 0u);
    const std::vector<testdata::Fetch> after = server.fetches();
    for (int k = 0; k < kRooms; ++k) {
      int fetched = 0;
      for (std::size_t f = before.size(); f < after.size(); ++f)
        fetched += after[f].path == rooms[k].assetUrl;
      EXPECT_EQ(fetched, 1) << rooms[k].assetUrl;
      EXPECT_EQ(room(k)->getMachineStatus(), BingoMachines::kVerified);
      EXPECT_EQ(docs.read("Assets/BingoMachines/S" + std::to_string(k) + "_data.bin"),
                noise(400000, 1000 * round + k));
    }
  }
}

// Two rooms naming one icon file stage it in one place: it is fetched once,
// by the first room, so no second download truncates or moves the file under
// the first one's check; the second room fetches nothing this run.
TEST_F(RoomBundles, RoomsSharingAnIconFileFetchItOnce) {
  Room first = servedRoom(Room());
  Room second = first;
  second.name = "Island";
  second.prefix = "R2_";
  second.assetUrl = "/rooms/island.zip";
  testsupport::NotificationRecorder iconFailed(BingoMachineManager::kIconDownloadFailed);
  ASSERT_TRUE(init({first, second}));
  ASSERT_EQ(room(0)->GetDownloadedIconPath(), room(1)->GetDownloadedIconPath());
  ASSERT_TRUE(testsupport::pumpUntil([&] { return room(0)->getCurrentIconVersion() == first.iconVersion; }));
  testsupport::pumpFor(300);
  EXPECT_EQ(server.fetchesOf(first.iconUrl), 1);
  EXPECT_EQ(iconFailed.count(), 0u);
  EXPECT_EQ(docs.read("Assets/BingoMachines/r1_icon.png"), kIcon);
  EXPECT_FALSE(docs.exists("Download/BingoMachines/r1_icon.png"));
  EXPECT_FLOAT_EQ(room(1)->getCurrentIconVersion(), 0.0f);
  EXPECT_EQ(quandor::QNDUserDefaults::standardUserDefaults()->getString("IslandStatus"), "");

  // The next run finds the file's icon current for the first room, and the
  // second room fetches it alone.
  restart();
  ASSERT_TRUE(init({first, second}));
  ASSERT_TRUE(testsupport::pumpUntil([&] { return room(1)->getCurrentIconVersion() == second.iconVersion; }));
  EXPECT_EQ(server.fetchesOf(first.iconUrl), 2);
  EXPECT_EQ(docs.read("Assets/BingoMachines/r1_icon.png"), kIcon);
}
