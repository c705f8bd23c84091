// test-labels: gl
// The room carousel and the vacation lobby on the screen harness, laid out
// from the sample package and the sample vacation lobby's bundle: which tiles
// are locked (by level, or as a lobby), and what a tap on a tile does in each
// bundle state (enter when ready, nothing while downloading, the busy message
// while another bundle downloads, nothing when locked); the lobby's
// destinations with their tickets and locks once the introduction has run
// (stamped on the first visit only), the row springing back at its ends, and
// the flight into a destination's card selection; the news popup at the run's
// first login only.
#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../hud/HudTestSupport.h"
#include "ErrorReportCapture.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDTextureCache.h"
#include "framework/ZipArchive.h"
#include "game/cards/CardSelectionScreen.h"
#include "game/lobby/FlightTransitionScreen.h"
#include "game/lobby/ProfilePicLoader.h"
#include "game/lobby/RoomButton.h"
#include "game/lobby/RoomSelectionScreen.h"
#include "game/lobby/VacationLobby.h"
#include "game/lobby/VacationRoom.h"
#include "game/popups/GVBNewsUpdatePopup.h"
#include "game/rooms/BingoMachineManager.h"
#include "game/rooms/BingoMachines.h"
#include "publisher/gamedata/ZPGameDataManager.h"

using namespace screentest;

namespace {

using gvb::BingoMachineManager;
using gvb::BingoMachines;

// One room of the server's list.
struct Room {
  const char* name;
  const char* type;
  bool enableUnlock;
  int levelRequired;
  bool isLobby;
};

Json::Value record(const Room& r, int index) {
  Json::Value v;
  v["id"] = std::to_string(index + 1);
  v["name"] = r.name;
  v["prefix"] = std::string(r.isLobby ? "R4_" : "R9_");
  v["category"] = 2;
  v["type"] = r.type;
  v["enableUnlock"] = r.enableUnlock;
  v["isBundled"] = false;
  v["levelRequired"] = r.levelRequired;
  v["assetVersion"] = 1.0;
  v["iconVersion"] = 0.0;  // no icon to fetch
  v["downloadableRoom"] = 0;
  v["assetUrl"] = std::string("/rooms/") + r.name + "_v1.zip";
  v["iconUrl"] = std::string("/rooms/") + r.name + "_icon.png";
  v["roomIncluded"] = false;
  v["commonAssetBundled"] = true;
  v["isLobby"] = r.isLobby;
  return v;
}

// The stacked screen of that class nearest the top, or null. (Card selection,
// offline here, puts the connection-lost popup over everything.)
template <class T>
T* stacked() {
  for (std::size_t i = manager()->GetScreenCount(); i-- > 0;)
    if (auto* s = dynamic_cast<T*>(manager()->GetScreenAtIndex(i))) return s;
  return nullptr;
}

class LobbyScreens : public hudtest::HudStage {
 protected:
  void SetUp() override {
    HudStage::SetUp();
    BingoMachineManager::discardForTesting();
    // Level 3 at 25 experience.
    zephrin::ZPGameDataManager::GetInstance()->setGameData(
        static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(
            R"({"levels":[{"id":1,"xpRequired":0},{"id":2,"xpRequired":10},{"id":3,"xpRequired":20},)"
            R"({"id":4,"xpRequired":1000}]})")));
    record_->SetXp(25);
    ASSERT_EQ(record_->GetLevelmanager()->GetCurrentLevel(), 3);
  }
  void TearDown() override {
    HudStage::TearDown();
    BingoMachineManager::discardForTesting();
  }

  // The server's room list, in this order.
  static void serve(const std::vector<Room>& rooms) {
    Json::Value list;
    for (std::size_t i = 0; i < rooms.size(); ++i)
      list["machines"].append(record(rooms[i], static_cast<int>(i)));
    BingoMachineManager::GetInstance()->ServerResponseSuccess(
        quandor::QNDJSONParser::ParseData(Json::FastWriter().write(list)));
    testsupport::deliver();
  }
  static BingoMachines* room(int index) {
    return BingoMachineManager::GetInstance()->GetMachineAtIndex(index);
  }

  // A loaded carousel on top of the stack.
  static gvb::RoomSelectionScreen* showCarousel() {
    auto* screen = new gvb::RoomSelectionScreen();
    manager()->AddScreen(screen);
    frames(2);
    return screen;
  }
  // Taps the tile's centre through the screen manager.
  static void tapTile(quandor::QNDBasicObject* tile) {
    ASSERT_NE(tile, nullptr);
    tapDesign(tile->GetCenterX(), tile->GetCenterY());
    testsupport::deliver();
  }
};

TEST_F(LobbyScreens, CarouselTilesAreLockedByLevelOrAsALobbyUnlessUnlockedOutright) {
  serve({{"open", "normal", true, 9, false},
         {"reached", "normal", false, 3, false},
         {"tooHigh", "normal", false, 4, false},
         {"lobby", "normal", false, 1, true},
         {"openLobby", "normal", true, 1, true},
         {"elsewhere", "vacation", true, 1, false}});
  gvb::RoomSelectionScreen* screen = showCarousel();
  ASSERT_EQ(screen->GetTileCount(), 5) << "one tile per room of type \"normal\"";
  struct Case {
    int tile;
    bool enabled;
  } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, true}};
  for (const Case& c : cases) {
    gvb::RoomButton* tile = screen->GetTile(c.tile);
    ASSERT_NE(tile, nullptr) << c.tile;
    EXPECT_EQ(tile->getGVBingoRoom(), room(c.tile)) << c.tile;
    EXPECT_EQ(tile->getCurrentState() != gvb::Button::kDisabled, c.enabled)
        << room(c.tile)->GetName() << " (level 3)";
  }
}

// The centred tile's room in each state, tapped: what the carousel does.
TEST_F(LobbyScreens, ATapOnTheCentredTileEntersOnlyAReadyUnlockedRoom) {
  enum class Outcome { kCardSelection, kVacationLobby, kNothing, kBusyMessage };
  struct Case {
    const char* what;
    Room room;
    int state;
    bool busy;  // another room's bundle on its way
    Outcome outcome;
  } cases[] = {
      {"ready", {"ready", "normal", false, 1, false}, BingoMachines::kReady, false, Outcome::kCardSelection},
      {"ready lobby",
       {"lobby", "normal", true, 1, true},
       BingoMachines::kReady,
       false,
       Outcome::kVacationLobby},
      {"locked by level, ready",
       {"high", "normal", false, 4, false},
       BingoMachines::kReady,
       false,
       Outcome::kNothing},
      {"downloading",
       {"coming", "normal", true, 1, false},
       BingoMachines::kDownloading,
       true,
       Outcome::kNothing},
      {"needs its bundle while another downloads",
       {"later", "normal", true, 1, false},
       BingoMachines::kNeedsBundle,
       true,
       Outcome::kBusyMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settle();
    BingoMachineManager::discardForTesting();
    session()->setSelectedBingoMachine(nullptr);
    serve({c.room, {"other", "normal", true, 1, false}});
    room(0)->setMachineStatus(c.state);
    if (c.busy) room(1)->setMachineStatus(BingoMachines::kDownloading);
    BingoMachineManager::GetInstance()->setBusy(c.busy);
    gvb::RoomSelectionScreen* screen = showCarousel();
    gvb::RoomButton* tile = screen->GetTile(0);
    tapTile(tile);

    quandor::QNDGameScreen* next = loading()->IsLoadingSomething() ? loading()->GetNextScreen() : nullptr;
    switch (c.outcome) {
      case Outcome::kCardSelection:
        EXPECT_NE(dynamic_cast<gvb::CardSelectionScreen*>(next), nullptr);
        EXPECT_EQ(session()->getSelectedBingoMachine(), room(0));
        break;
      case Outcome::kVacationLobby:
        EXPECT_NE(dynamic_cast<gvb::VacationLobby*>(next), nullptr);
        EXPECT_EQ(session()->getSelectedBingoMachine(), room(0));
        break;
      case Outcome::kNothing:
      case Outcome::kBusyMessage:
        EXPECT_EQ(next, nullptr);
        EXPECT_EQ(session()->getSelectedBingoMachine(), nullptr);
        EXPECT_EQ(room(0)->getMachineStatus(), c.state) << "no download started";
        EXPECT_EQ(tile->IsBusyMessageShown(), c.outcome == Outcome::kBusyMessage);
        break;
    }
    BingoMachineManager::GetInstance()->setBusy(false);
  }
}

// The carousel's logins and the once-a-run news popup: the run's first login
// pushes it over the carousel (the daily-bonus view comes a second later, on
// top of it) and marks it shown; a later login of the run (a reconnect, a
// return from a room) pushes none, nor does a login once it counts as shown.
TEST_F(LobbyScreens, TheFirstLoginOfARunPushesTheNewsPopupOnceOverTheCarousel) {
  struct Case {
    const char* what;
    bool shownBefore;
    int logins;
    int popups;
  } cases[] = {
      {"the run's first login", false, 1, 1},
      {"a second login of the run", false, 2, 1},
      {"already shown this run", true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settle();
    BingoMachineManager::discardForTesting();
    serve({{"open", "normal", true, 1, false}});
    session()->setUpdatePopupShown(c.shownBefore);
    gvb::RoomSelectionScreen* screen = showCarousel();
    for (int i = 0; i < c.logins; ++i) {
      quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
          "QNDGVBGamePlayEventsOnPlayerLoggedIn");
      frames(2);
      if (i == 0 && c.popups == 1) {
        auto* notice = dynamic_cast<gvb::GVBNewsUpdatePopup*>(manager()->GetTopScreen());
        ASSERT_NE(notice, nullptr) << "on top after the first login";
        EXPECT_EQ(notice->GetLayoutName(), "GVBFinalUpdate");
        EXPECT_EQ(manager()->GetScreenAtIndex(manager()->GetScreenCount() - 2), screen);
      }
    }
    int popups = 0;
    for (std::size_t i = 0; i < manager()->GetScreenCount(); ++i)
      if (dynamic_cast<gvb::GVBNewsUpdatePopup*>(manager()->GetScreenAtIndex(i))) ++popups;
    EXPECT_EQ(popups, c.popups);
    EXPECT_TRUE(session()->getUpdatePopupShown());
  }
}

// The carousel's social button: shown while the game states enable it and
// the player is not signed in to the social network; a tap signs in.
TEST_F(LobbyScreens, TheSocialButtonShowsForAGuestWhenEnabledAndATapSignsIn) {
  struct Case {
    const char* what;
    bool enabled;
    bool signedIn;
    bool shown;
  } cases[] = {
      {"a guest, enabled", true, false, true},
      {"a guest, not enabled", false, false, false},
      {"signed in, enabled", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settle();
    BingoMachineManager::discardForTesting();
    zephrin::ZPGameDataManager::GetInstance()->setGameData(
        static_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(
            std::string(R"({"levels":[{"id":1,"xpRequired":0}],"gameStates":[)") +
            R"({"id":2,"name":"FBSyncButton","enable":)" + (c.enabled ? "true" : "false") +
            R"(,"placement":"roomSelection"}]})")));
    serve({{"open", "normal", true, 1, false}});
    session()->setFacebookLoggingIn(c.signedIn);
    session()->setUpdatePopupShown(true);
    gvb::RoomSelectionScreen* screen = showCarousel();
    quandor::QNDBasicObject* button = nullptr;
    for (engine::Object* o : *screen->GetInteractiveList()) {
      auto* object = dynamic_cast<quandor::QNDBasicObject*>(o);
      if (object && object->GetObjectName().find("FBBtn") != std::string::npos) button = object;
    }
    EXPECT_EQ(button != nullptr, c.shown);
    if (!button) continue;
    const int before = session()->getOutstandingLogins();
    tapDesign(button->GetCenterX(), button->GetCenterY());
    testsupport::deliver();
    EXPECT_EQ(session()->getOutstandingLogins(), before + 1);
  }
  session()->setFacebookLoggingIn(false);
}

// A carousel that goes within the second after its login (into a room, say)
// takes its daily-bonus timer with it: the timer never calls the freed screen
// (the sanitizer builds catch such a call).
TEST_F(LobbyScreens, ACarouselGoneBeforeItsDailyBonusSecondLeavesNoTimerBehind) {
  serve({{"open", "normal", true, 1, false}});
  session()->setUpdatePopupShown(true);
  showCarousel();
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
      "QNDGVBGamePlayEventsOnPlayerLoggedIn");
  frames(2);
  settle();                        // the carousel is released
  for (int i = 0; i < 230; ++i) {  // past the timer's latest firing (1.1 s)
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(manager()->GetScreenCount(), 0u);
}

// The sample vacation lobby's bundle unpacked where a download puts it.
void installVacationBundle(const std::string& docs) {
  quandor::ZipArchive zip;
  ASSERT_TRUE(zip.UnzipOpenFile(std::string(QND_WORLD_ASSETS) + "/rooms/vacation_v1.zip"));
  ASSERT_TRUE(zip.UnzipFileTo(docs + "/Assets/BingoMachines/", true));
  zip.UnzipCloseFile();
}

TEST_F(LobbyScreens, TheVacationLobbyShowsTicketsOfOpenDestinationsAndLocksWithLevelsOfTheOthers) {
  installVacationBundle(docs_.path());
  serve({{"vacation", "normal", true, 1, true},
         {"open", "vacation", true, 40, false},
         {"reached", "vacation", false, 3, false},
         {"tooHigh", "vacation", false, 30, false},
         {"elsewhere", "normal", true, 1, false}});
  session()->setSelectedBingoMachine(room(0));
  session()->setActiveLobbyName("vacation");
  session()->setActiveLobbyPrefix("R4_");
  session()->setHasAlreadyUsedVacationRoom(false);
  auto* lobby = new gvb::VacationLobby();
  manager()->AddScreen(lobby);
  frames(3);
  ASSERT_EQ(lobby->GetRoomCount(), 3) << "the rooms of the lobby's type";
  for (int i = 0; i < 400 && !session()->getHasAlreadyUsedVacationRoom(); ++i) frame();
  ASSERT_TRUE(session()->getHasAlreadyUsedVacationRoom()) << "the introduction ended";
  EXPECT_EQ(lobby->GetStampedCount(), 3);

  struct Case {
    int tile;
    bool unlocked;
    const char* level;
  } cases[] = {{0, true, "40"}, {1, true, "3"}, {2, false, "30"}};
  for (const Case& c : cases) {
    gvb::VacationRoom* tile = lobby->GetTile(c.tile);
    ASSERT_NE(tile, nullptr) << c.tile;
    SCOPED_TRACE(tile->getWorldTourRoom()->GetName());
    EXPECT_EQ(tile->getWorldTourRoom(), room(c.tile + 1));
    EXPECT_EQ(tile->IsUnlocked(), c.unlocked);
    EXPECT_EQ(tile->GetTicket()->IsVisible(), c.unlocked);
    EXPECT_EQ(tile->GetLock()->IsVisible(), !c.unlocked);
    EXPECT_EQ(tile->GetLevelLabel()->IsVisible(), !c.unlocked);
    EXPECT_EQ(tile->GetLevelLabel()->GetText(), c.level);
    EXPECT_TRUE(tile->IsTappable());
  }
}

// A destination tapped on its ticket or tile in each state of its bundle.
TEST_F(LobbyScreens, ADestinationTapEntersWhenReadyAndOtherwiseFetchesWaitsOrDoesNothing) {
  installVacationBundle(docs_.path());
  enum class Outcome { kCardSelection, kNothing, kBusyMessage };
  struct Case {
    const char* what;
    bool onTicket;
    bool unlocked;
    int state;
    bool busy;  // another room's bundle on its way
    Outcome outcome;
  } cases[] = {
      {"ready, its ticket", true, true, BingoMachines::kReady, false, Outcome::kCardSelection},
      {"ready, its tile", false, true, BingoMachines::kReady, false, Outcome::kCardSelection},
      {"locked, ready", false, false, BingoMachines::kReady, false, Outcome::kNothing},
      {"downloading", true, true, BingoMachines::kDownloading, true, Outcome::kNothing},
      {"needs its bundle while another downloads", true, true, BingoMachines::kNeedsBundle, true,
       Outcome::kBusyMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settle();
    BingoMachineManager::discardForTesting();
    serve({{"vacation", "normal", true, 1, true},
           {"spot", "vacation", c.unlocked, c.unlocked ? 1 : 30, false},
           {"other", "vacation", true, 1, false}});
    session()->setSelectedBingoMachine(room(0));
    session()->setActiveLobbyName("vacation");
    session()->setActiveLobbyPrefix("R4_");
    session()->setHasAlreadyUsedVacationRoom(true);  // no stamps: the tiles show at once
    room(1)->setMachineStatus(c.state);
    if (c.busy) room(2)->setMachineStatus(BingoMachines::kDownloading);
    BingoMachineManager::GetInstance()->setBusy(c.busy);
    auto* lobby = new gvb::VacationLobby();
    manager()->AddScreen(lobby);
    frames(40);
    gvb::VacationRoom* tile = lobby->GetTile(0);
    ASSERT_NE(tile, nullptr);
    session()->setSelectedBingoMachine(room(0));
    if (c.onTicket)
      tapTile(tile->GetTicket());
    else
      tapTile(tile);

    EXPECT_FALSE(loading()->IsLoadingSomething()) << "no full-screen change";
    if (c.outcome == Outcome::kCardSelection) {
      ASSERT_GE(manager()->GetScreenCount(), 3u);
      EXPECT_EQ(manager()->GetScreenAtIndex(0), lobby);
      EXPECT_NE(dynamic_cast<gvb::CardSelectionScreen*>(manager()->GetScreenAtIndex(1)), nullptr);
      EXPECT_NE(dynamic_cast<gvb::FlightTransitionScreen*>(manager()->GetScreenAtIndex(2)), nullptr);
      EXPECT_EQ(session()->getSelectedBingoMachine(), room(1));
    } else {
      EXPECT_EQ(top(), lobby);
      EXPECT_EQ(room(1)->getMachineStatus(), c.state) << "no download started";
      EXPECT_EQ(tile->IsBusyMessageShown(), c.outcome == Outcome::kBusyMessage);
    }
    BingoMachineManager::GetInstance()->setBusy(false);
  }
}

// The flight: the cloud crosses the screen in 190 frames while card
// selection is revealed up to it; then the lobby and the flight leave, card
// selection is on top, uncovered, and was told the flight ended.
TEST_F(LobbyScreens, TheFlightRevealsCardSelectionBehindTheCloudAndLeavesItOnTop) {
  installVacationBundle(docs_.path());
  serve({{"vacation", "normal", true, 1, true}, {"spot", "vacation", true, 1, false}});
  session()->setSelectedBingoMachine(room(0));
  session()->setActiveLobbyName("vacation");
  session()->setActiveLobbyPrefix("R4_");
  session()->setHasAlreadyUsedVacationRoom(true);
  room(1)->setMachineStatus(BingoMachines::kReady);
  auto* lobby = new gvb::VacationLobby();
  manager()->AddScreen(lobby);
  frames(40);
  tapTile(lobby->GetTile(0)->GetTicket());
  auto* flight = stacked<gvb::FlightTransitionScreen>();
  ASSERT_NE(flight, nullptr);
  auto* cards = stacked<gvb::CardSelectionScreen>();
  ASSERT_NE(cards, nullptr);
  EXPECT_EQ(cards->GetClipWidth(), 0) << "hidden until the cloud passes";
  ASSERT_NE(flight->GetCloud(), nullptr);

  std::vector<float> cloud, clip;
  // The cloud's places while it moves (it stands at its end until the flight leaves).
  for (int i = 0; i < 400 && stacked<gvb::FlightTransitionScreen>(); ++i) {
    frame();
    if (!stacked<gvb::FlightTransitionScreen>() || !flight->GetCloud()->IsVisible()) continue;
    const float x = flight->GetCloud()->GetCenterX();
    if (!cloud.empty() && cloud.back() == x) continue;
    cloud.push_back(x);
    clip.push_back(cards->GetClipWidth());
  }
  EXPECT_EQ(stacked<gvb::FlightTransitionScreen>(), nullptr) << "the flight ended";
  EXPECT_EQ(stacked<gvb::VacationLobby>(), nullptr) << "the lobby left with it";
  EXPECT_EQ(manager()->GetScreenAtIndex(0), cards) << "card selection at the bottom of the stack";
  ASSERT_GE(cloud.size(), 180u);
  EXPECT_LE(cloud.size(), 195u) << "about 190 frames";
  for (std::size_t i = 0; i < cloud.size(); ++i) {
    EXPECT_NEAR(cloud[i], clip[i] + gvb::FlightTransitionScreen::kCloudLead, 0.01f) << i;
    if (i > 0) {
      EXPECT_GT(cloud[i], cloud[i - 1]) << i;
    }
  }
  EXPECT_LT(clip.front(), 0);
  EXPECT_NEAR(clip.back(), 480 + gvb::FlightTransitionScreen::kCloudHalfWidth, 0.01f);
  EXPECT_GE(cards->GetClipWidth(), 480) << "uncovered";
}

// A row of eight destinations, wider than the screen: a drag past either end
// springs back to within the whole-number step of that end (9 % of the
// distance, cut, stops moving under 12 units). The stamps run on the first
// visit of a run only.
TEST_F(LobbyScreens, TheRowSpringsBackAtBothEndsAndStampsOnlyOnTheFirstVisit) {
  installVacationBundle(docs_.path());
  static const char* const names[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
  std::vector<Room> rooms = {{"vacation", "normal", true, 1, true}};
  for (const char* name : names) rooms.push_back({name, "vacation", true, 1, false});
  serve(rooms);
  session()->setActiveLobbyName("vacation");
  session()->setActiveLobbyPrefix("R4_");

  for (bool firstVisit : {true, false}) {
    SCOPED_TRACE(firstVisit ? "first visit" : "later visit");
    settle();
    session()->setSelectedBingoMachine(room(0));
    session()->setHasAlreadyUsedVacationRoom(!firstVisit);
    auto* lobby = new gvb::VacationLobby();
    manager()->AddScreen(lobby);
    frames(3);
    ASSERT_EQ(lobby->GetRoomCount(), 8);
    EXPECT_EQ(lobby->GetTile(7)->IsVisible(), !firstVisit) << "all tiles at once on a later visit";
    int introduction = 0;  // frames until the last tile can be tapped
    while (introduction < 800 && !lobby->GetTile(7)->IsTappable()) {
      frame();
      ++introduction;
    }
    ASSERT_TRUE(lobby->GetTile(7)->IsTappable());
    // Eight stamps of 30 frames, then eight fades of 15; a later visit only fades.
    if (firstVisit) {
      EXPECT_GE(introduction, 8 * 30 + 8 * 15);
    } else {
      EXPECT_LT(introduction, 8 * 30);
    }
    frames(200);  // the first visit's bounce settles
    const int minimum = lobby->GetMinimumOffset();
    ASSERT_LT(minimum, -100) << "the row is wider than the screen";

    struct Drag {
      const char* what;
      int speed;
      int low, high;  // where the offset comes to rest
    } drags[] = {{"past the first tile", 40, 0, 11}, {"past the last tile", -80, minimum - 11, minimum}};
    for (const Drag& d : drags) {
      SCOPED_TRACE(d.what);
      int farthest = lobby->GetScrollOffset();
      for (int i = 0; i < 60; ++i) {  // a long drag
        lobby->UpdateSwipeSpeed(d.speed, 0);
        frame();
        farthest = d.speed > 0 ? std::max(farthest, lobby->GetScrollOffset())
                               : std::min(farthest, lobby->GetScrollOffset());
      }
      lobby->UpdateSwipeEndSpeed(0, 0);
      EXPECT_TRUE(d.speed > 0 ? farthest > d.high : farthest < d.low) << "dragged past the end: " << farthest;
      frames(300);
      EXPECT_GE(lobby->GetScrollOffset(), d.low);
      EXPECT_LE(lobby->GetScrollOffset(), d.high);
    }
  }
}

// Downloaded pictures are saved under their "-hd" names on HD displays: the
// achievement popup's icon and the leaderboard's avatars show them.
TEST_F(LobbyScreens, APictureDownloadedUnderItsHdNameShowsItsTexture) {
  struct Case {
    const char* file;  // in the documents folder
    bool masked;
    const char* texture;
  } cases[] = {
      {"Assets/achievementIcons/a_3-hd.png", false, "a_3"},
      {"Assets/AvatarPic/4-hd.png", false, "4"},
      {"Assets/AvatarPic/5-hd.png", true, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = quandor::QNDFileSaverAdapter::GetFilePathInDocuments(c.file);
    quandor::QNDFileSaverAdapter::CreateFolderInPath(path.substr(0, path.rfind('/')));
    gltest::writePng(path, 80, 60, std::vector<uint8_t>(80 * 60 * 4, 200));
    testsupport::ErrorReportCapture reports;
    auto* loader = new gvb::ProfilePicLoader(20, 15, c.masked);
    loader->SetImage(path);
    ASSERT_NE(loader->GetPicture(), nullptr) << "the picture was made";
    quandor::QNDTexture2D* texture = loader->GetPicture()->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->getTexture(), nullptr);
    EXPECT_EQ(texture, quandor::QNDTextureCache::GetTextureWithName(c.texture));
    EXPECT_EQ(quandor::QNDTextureCache::GetTextureCount(c.texture), 1);
    EXPECT_FLOAT_EQ(loader->GetPicture()->GetWidth(), 40) << "half the pixels on an HD display";
    EXPECT_TRUE(reports.reports().empty());
    loader->release();
    EXPECT_EQ(quandor::QNDTextureCache::GetTextureCount(c.texture), 0) << "given back with the loader";
  }
}

// The row's scroll limits by its width against the screen's: a row narrower
// than the screen, or just as wide, cannot scroll and comes back to its start
// whichever way it is dragged; a wider one rests between its end and its start.
TEST_F(LobbyScreens, TheRowComesToRestWithinItsLimitsWhateverItsWidth) {
  installVacationBundle(docs_.path());
  serve({{"vacation", "normal", true, 1, true},
         {"a", "vacation", true, 1, false},
         {"b", "vacation", true, 1, false}});
  session()->setActiveLobbyName("vacation");
  session()->setActiveLobbyPrefix("R4_");
  session()->setHasAlreadyUsedVacationRoom(true);  // no stamps
  quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  const int designWidth = e->designWidth;
  const int hd = static_cast<int>(2 * e->getResolutionHandler());
  auto showLobby = [&](int width) {
    settle();
    e->designWidth = width;
    session()->setSelectedBingoMachine(room(0));
    auto* lobby = new gvb::VacationLobby();
    manager()->AddScreen(lobby);
    frames(60);
    return lobby;
  };
  // Where the row ends, from a screen far narrower than it.
  const int rowEnd = 10 - showLobby(10)->GetMinimumOffset() / hd;
  ASSERT_GT(rowEnd, 100);

  struct Case {
    const char* row;
    int screenWidth;
    int minimum;
  } cases[] = {
      {"narrower than the screen", rowEnd + 100, 0},
      {"as wide as the screen", rowEnd, 0},
      {"wider than the screen", rowEnd - 100, -100 * hd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    gvb::VacationLobby* lobby = showLobby(c.screenWidth);
    EXPECT_EQ(lobby->GetMinimumOffset(), c.minimum);
    EXPECT_EQ(lobby->GetScrollOffset(), 0) << "at its start";
    struct Drag {
      const char* what;
      int speed;
      int low, high;  // where the offset comes to rest
    } drags[] = {{"dragged right", 40, 0, 11}, {"dragged left", -80, c.minimum - 11, c.minimum}};
    for (const Drag& d : drags) {
      SCOPED_TRACE(d.what);
      for (int i = 0; i < 30; ++i) {
        lobby->UpdateSwipeSpeed(d.speed, 0);
        frame();
      }
      lobby->UpdateSwipeEndSpeed(0, 0);
      frames(300);
      const int rest = lobby->GetScrollOffset();
      EXPECT_GE(rest, d.low);
      EXPECT_LE(rest, d.high);
      frames(100);
      EXPECT_EQ(lobby->GetScrollOffset(), rest) << "settled";
    }
  }
  e->designWidth = designWidth;
}

}  // namespace
