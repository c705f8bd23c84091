// Entering a room publishes its settings to the session state (category,
// prefix, common-art status, and a lobby's name and prefix), and the room's
// music and effects play through the session state's audio.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FramePump.h"
#include "SessionTestSupport.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJSONParser.h"
#include "game/rooms/BingoMachines.h"
#include "game/session/GameUtil.h"
#include "game/session/TournamentVO.h"

namespace {

using gvb::BingoMachines;
using gvb::GameUtil;
using Strings = std::vector<std::string>;

class RoomSession : public sessiontest::SessionTest {
 protected:
  static engine::Dictionary* dict(const std::string& json) {
    return dynamic_cast<engine::Dictionary*>(quandor::QNDJSONParser::ParseData(json));
  }
  // A room read from its record, already ready, with its category.
  static BingoMachines* readyRoom(const std::string& record, gvb::TournamentVO* category) {
    auto* room = new BingoMachines();
    room->InitWithDictionary(dict(record));
    room->setTournamentVO(category);
    room->setMachineStatus(BingoMachines::kReady);
    return room;
  }
  static gvb::TournamentVO* category(int id) {
    auto* vo = new gvb::TournamentVO();
    vo->InitWithDictionary(dict(R"({"id":")" + std::to_string(id) + R"(","name":"Classic"})"));
    return vo;
  }
};

TEST_F(RoomSession, EnteringARoomGivesTheSessionStateItsSettings) {
  struct Case {
    const char* record;
    bool common;
    const char* lobbyName;
    const char* lobbyPrefix;
  };
  const Case cases[] = {
      {R"({"name":"Beach","prefix":"R1_","commonAssetBundled":false,"isLobby":false})", false, "", ""},
      {R"({"name":"Isles","prefix":"L1_","commonAssetBundled":true,"isLobby":true})", true, "Isles", "L1_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    GameUtil::discardForTesting();
    GameUtil* state = GameUtil::GetInstance();
    state->setCommonAssetBundleStatus(!c.common);
    gvb::TournamentVO* classic = category(3);
    BingoMachines* room = readyRoom(c.record, classic);
    room->UpdateProgress();
    EXPECT_EQ(state->getSelectedTournamentVO(), classic);
    EXPECT_EQ(state->getRoomPrefix(), room->GetPrefix());
    EXPECT_EQ(state->getCommonAssetBundleStatus(), c.common);
    EXPECT_EQ(state->getActiveLobbyName(), c.lobbyName);
    EXPECT_EQ(state->getActiveLobbyPrefix(), c.lobbyPrefix);
  }
}

TEST_F(RoomSession, TheRoomsMusicAndEffectsPlayThroughTheSessionStatesAudio) {
  ASSERT_TRUE(quandor::QNDFileSaverAdapter::SaveFileContentToDocuments(
      "Assets/BingoMachines/R1_SoundConfig.json",
      R"({"CardSelection":{"name":"R1_card.mp3","shouldLoop":true,"playOnce":""},)"
      R"("stamp":{"name":"R1_stamp.mp3","shouldLoop":false,"playOnce":""}})"));
  BingoMachines* room = readyRoom(R"({"name":"Beach","prefix":"R1_"})", category(3));
  room->retain();  // new engine objects are autoreleased: kept across the deliveries below
  room->UpdateProgress();  // entering reads the sound configuration
  const std::string folder = quandor::QNDFileSaverAdapter::GetFilePathInDocuments("Assets/BingoMachines/");
  room->PlayBGM("CardSelection");
  room->PlayEffectsMusic("stamp");
  EXPECT_TRUE(audioCalls().empty()) << "the sounds start at the next delivery";
  testsupport::deliver();
  EXPECT_EQ(audioCalls(), (Strings{"playMusic " + folder + "R1_card.mp3 loop=1",
                                   "playEffect " + folder + "R1_stamp.mp3 loop=0 id=1"}));

  // With the effects switch off the effect is not played.
  engine::AudioEngine::instance().setBackend(nullptr);
  GameUtil::GetInstance()->setPlayAudioEffects(false);
  room->PlayEffectsMusic("stamp");
  testsupport::deliver();
  EXPECT_TRUE(audioCalls().empty());
  room->release();
}

}  // namespace
