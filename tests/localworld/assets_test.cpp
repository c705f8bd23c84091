// The asset server and the room list: Content-Types the downloader accepts,
// byte ranges for resumed downloads, paths that try to leave the folder, the
// room list as the backend method answers it (unknown fields passed through,
// a broken list refused at start), and the generated sample rooms, whose
// checksums and sizes match the files served.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "WorldHarness.h"
#include "core/AssetStore.h"
#include "core/Fixtures.h"
#include "framework/MD5.h"

namespace {

using lwtest::WorldHarness;
using testsupport::TempDir;
using testsupport::writeFile;

// The digest of served bytes (they may hold NULs, so through a file).
std::string md5Of(const std::string& bytes) {
  TempDir dir;
  writeFile(dir.file("body"), bytes);
  return MD5::digestFile(dir.file("body"));
}

// The room list call's params, shared by the tests below. The version is a text because as a JSON
// number 1.10 would be the same value as 1.1.
const char* const kRoomParams = R"(["480x320", "android", "1.10", "gvb_ZP_00000001"])";

// The extension is what follows the last dot of the last path segment: "dir.v2/file" has a dot
// only in its folder and "trailing." has nothing after its dot, so both get the fallback type, as
// "README" does.
TEST(AssetStore, ContentTypesHoldTheFilesExtension) {
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {{"rooms/r1_v1.zip", "application/zip"},
               {"a.png", "image/png"},
               {"photo.jpeg", "image/jpeg"},
               {"x/SoundConfig.json", "application/json"},
               {"tone.wav", "audio/wav"},
               {"tone.mp3", "audio/mp3"},
               {"sheet.plist", "application/plist"},
               {"README", "application/octet-stream"},
               {"dir.v2/file", "application/octet-stream"},
               {"trailing.", "application/octet-stream"}};
  for (const Case& c : cases) EXPECT_EQ(localworld::AssetStore::contentType(c.name), c.type) << c.name;
}

// SetUp fills the folder before a test body builds its WorldHarness on it, so the room list is in
// place when the server starts.
class AssetServer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(assets_.file("rooms"));
    writeFile(assets_.file("rooms/r1_v1.zip"), zip_);
    // Not a real image: the type follows from the name, so the bytes need not decode.
    writeFile(assets_.file("rooms/r1_icon.png"), "\x89PNG fake");
    // Two unknown fields at different levels: "futureField" inside a room must reach the caller,
    // "note" beside the list must not.
    writeFile(assets_.file("rooms.json"),
              R"({"machines": [{"name": "r1", "assetUrl": "/rooms/r1_v1.zip", "futureField": {"x": 1}}],
                  "note": "ignored"})");
    // The target of the path that climbs out of the assets folder; its text is what no reply may
    // contain.
    writeFile(outside_.file("secret.txt"), "not for you");
  }
  TempDir assets_, outside_;
  // 4 + 5000 + 3 = 5007 bytes, so a range from 4000 leaves 1007 of them, and one from 99999 starts
  // past the end.
  const std::string zip_ = std::string("PK\x03\x04", 4) + std::string(5000, 'z') + "END";
};

TEST_F(AssetServer, ServesFilesWithTheirTypeAndWholeRanges) {
  WorldHarness world(QND_LOCALWORLD_FIXTURES, nullptr, assets_.path());
  auto whole = world.client().Get("/assets/rooms/r1_v1.zip");
  // False when no reply came at all; the test must stop here, before the reply is dereferenced.
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->get_header_value("Content-Type"), "application/zip");
  EXPECT_EQ(whole->body, zip_);

  // A resumed download asks for the rest from its partial file's length.
  auto rest = world.client().Get("/assets/rooms/r1_v1.zip", {{"Range", "bytes=4000-"}});
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->status, 206);
  EXPECT_EQ(rest->body, zip_.substr(4000));
  EXPECT_EQ(rest->get_header_value("Content-Type"), "application/zip");

  auto past = world.client().Get("/assets/rooms/r1_v1.zip", {{"Range", "bytes=99999-"}});
  ASSERT_TRUE(past);
  EXPECT_EQ(past->status, 416);

  auto icon = world.client().Get("/assets/rooms/r1_icon.png");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->get_header_value("Content-Type"), "image/png");
}

TEST_F(AssetServer, PathsOutsideTheFolderOrToNoFileAreNotFound) {
  WorldHarness world(QND_LOCALWORLD_FIXTURES, nullptr, assets_.path());
  // Takes the last segment of the outside folder's path, so /tmp/b gives
  // "/assets/../b/secret.txt". This names the secret only while both temporary folders share a
  // parent.
  const std::string up =
      "/assets/../" + outside_.path().substr(outside_.path().find_last_of('/') + 1) + "/secret.txt";
  // Besides a missing file and bare folders, these cover dot segments (plain and percent-encoded)
  // and a double slash that could turn the rest into an absolute path. "rooms/../rooms.json" and
  // "./rooms.json" name a file that exists inside the folder and are refused all the same.
  for (const std::string& path :
       {std::string("/assets/rooms/missing.zip"), std::string("/assets/rooms"), std::string("/assets/"),
        std::string("/assets/rooms/../rooms.json"), std::string("/assets/%2e%2e/%2e%2e/etc/passwd"), up,
        std::string("/assets//etc/passwd"), std::string("/assets/./rooms.json")}) {
    auto res = world.client().Get(path.c_str());
    ASSERT_TRUE(res) << path;
    EXPECT_NE(res->status, 200) << path;
    // Checked apart from the status, so a secret sent along with an error status fails too.
    EXPECT_EQ(res->body.find("not for you"), std::string::npos) << path;
  }
}

TEST_F(AssetServer, RoomListPassesTheRecordsAsTheyAre) {
  WorldHarness world(QND_LOCALWORLD_FIXTURES, nullptr, assets_.path());
  Json::Value result = world.ok("GameData.getBingoMachineConfig", lwtest::params(kRoomParams));
  ASSERT_TRUE(result["machines"].isArray());
  // Stops the test on a wrong size, since indexing a missing element of a non-const Json::Value
  // would insert a null.
  ASSERT_EQ(result["machines"].size(), 1u);
  EXPECT_EQ(result["machines"][0]["futureField"]["x"], 1);
  EXPECT_FALSE(result.isMember("note"));
  // Ids and versions travel as texts.
  EXPECT_EQ(world.errorCode("GameData.getBingoMachineConfig",
                            lwtest::params(R"(["480x320", "android", 1.1, "gvb_ZP_00000001"])")),
            -32602);
}

TEST(AssetServerWithout, NoFolderServesNoRoomsAndNoFiles) {
  WorldHarness world;
  Json::Value result = world.ok("GameData.getBingoMachineConfig", lwtest::params(kRoomParams));
  // The list is an empty array rather than null or absent, so a caller can loop over it unchecked.
  EXPECT_TRUE(result["machines"].isArray());
  EXPECT_EQ(result["machines"].size(), 0u);
  auto res = world.client().Get("/assets/rooms/r1_v1.zip");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

TEST(AssetServerWithout, ABrokenRoomListStopsTheStart) {
  TempDir assets;
  // Three separate faults: text that does not parse, "machines" as an object instead of an array,
  // and an array at the top level.
  for (const char* list : {"{not json", R"({"machines": {}})", R"([])"}) {
    writeFile(assets.file("rooms.json"), list);
    EXPECT_THROW(localworld::AssetStore::load(assets.path()), localworld::FixtureError) << list;
  }
}

TEST(SampleRooms, ChecksumsAndSizesMatchTheServedFilesAndOneRoomIsPackaged) {
  WorldHarness world(QND_LOCALWORLD_FIXTURES, nullptr, QND_WORLD_ASSETS);
  Json::Value machines = world.ok("GameData.getBingoMachineConfig", lwtest::params(kRoomParams))["machines"];
  ASSERT_GE(machines.size(), 3u);
  int packaged = 0;
  for (const Json::Value& room : machines) {
    SCOPED_TRACE(room["name"].asString());
    // Adds 0 or 1 per room; the total is checked after the loop.
    packaged += room["isBundled"].asBool();
    auto bundle = world.client().Get(("/assets" + room["assetUrl"].asString()).c_str());
    ASSERT_TRUE(bundle);
    ASSERT_EQ(bundle->status, 200);
    EXPECT_EQ(bundle->get_header_value("Content-Type"), "application/zip");
    EXPECT_EQ(md5Of(bundle->body), room["assetChecksum"].asString());
    EXPECT_EQ(bundle->body.size(), room["assetSize"].asUInt());
    const std::string prefix = room["prefix"].asString();
    // A zip keeps its entry names uncompressed, so a plain search of the bytes finds them without
    // unpacking.
    EXPECT_NE(bundle->body.find(prefix + "SoundConfig.json"), std::string::npos);
    EXPECT_NE(bundle->body.find(prefix + "GamePlayScreen_layout_iPhone4.json"), std::string::npos);
    auto icon = world.client().Get(("/assets" + room["iconUrl"].asString()).c_str());
    ASSERT_TRUE(icon);
    // The icon's status is not checked on its own; an error body would fail here by its digest.
    EXPECT_EQ(md5Of(icon->body), room["iconChecksum"].asString());
    for (const char* key : {"id", "name", "prefix", "category", "assetVersion", "iconVersion"})
      EXPECT_TRUE(room.isMember(key)) << key;
  }
  EXPECT_EQ(packaged, 1);
}

}  // namespace
