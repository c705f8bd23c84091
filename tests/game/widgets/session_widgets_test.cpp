// test-labels: gl
// The widgets against the session state: the button's press sound through
// the session's effects, the back key's guards, the quit popup's exit flag
// and its save of the player's record, and the settings switches' flags,
// music volume and frames.
#include <gtest/gtest.h>

#include "FramePump.h"

#include <string>
#include <vector>

#include "ScreenHarness.h"
#include "engine/Audio.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDUserDefaults.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/widgets/Button.h"
#include "game/widgets/ExitGamePopup.h"
#include "game/widgets/SettingsButton.h"
#include "publisher/userdata/ZPUserDataManager.h"
#include "shell/ApplicationPackage.h"
#include "shell/DesktopFileSaver.h"

using namespace screentest;
using gvb::GameUtil;

namespace {

using Strings = std::vector<std::string>;

// Returns the audio calls recorded since the backend was last reset, one text per call and in call
// order.
Strings audioCalls() { return engine::AudioEngine::instance().recording()->callTexts(); }

using testsupport::deliver;

// Runs the widgets against a real session, with a temporary documents folder and recorded audio.
// The singletons they share are reset before and after each test.
class SessionWidgets : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    shell::setPackagePath(QND_SCREENS_PACKAGE);
    ASSERT_TRUE(shell::registerDesktopFileSaver(docs_.path()));
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
    quandor::QNDUserDefaults::discardForTesting();
    // Passing null starts a new, empty recording. The tests below use the same call to forget
    // earlier sounds between their steps.
    engine::AudioEngine::instance().setBackend(nullptr);
    GameUtil::discardForTesting();
    session()->setLoadingInProgress(false);
  }
  void TearDown() override {
    ScreenTest::TearDown();
    // The user data manager outlives the test, so the record that one test installs is taken out
    // before the next one runs.
    zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(nullptr);
    GameUtil::discardForTesting();
    engine::AudioEngine::instance().setBackend(nullptr);
    quandor::QNDUserDefaults::discardForTesting();
    shell::unregisterDesktopFileSaver();
    quandor::QNDFileSaverAdapter::ForgetDocumentsPath();
  }
  static GameUtil* session() { return GameUtil::GetInstance(); }
  // Null when the stack is empty or when its top screen is of another type.
  static gvb::ExitGamePopup* topPopup() {
    return dynamic_cast<gvb::ExitGamePopup*>(manager()->GetTopScreen());
  }
  testsupport::TempDir docs_;
};

// Makes a 20 x 20 button without a callback, which the caller must release. At (100, 100) its
// middle is (110, 110), the point the sound test touches.
gvb::Button* buttonAt(float x, float y) {
  auto* b = new gvb::Button(nullptr, nullptr, false);
  b->InitializeSimple(0, 0, 20, 20, nullptr);
  b->SetPosition(x, y);
  return b;
}

}  // namespace

TEST_F(SessionWidgets, PressingAButtonPlaysItsSoundThroughTheSessionsEffects) {
  gvb::Button* b = buttonAt(100, 100);
  ASSERT_TRUE(b->HandleTouchAtX(110, 110));
  EXPECT_TRUE(audioCalls().empty()) << "the sound starts at the next delivery";
  deliver();
  // No sound was set on this button, so the file name is the button's default.
  EXPECT_EQ(audioCalls(), (Strings{"playEffect menu_close.mp3 loop=0 id=1"}));
  b->HandleTouchEndAtX(110, 110);

  // Without this reset the sound recorded above would still be in the list that the last check
  // expects to be empty.
  engine::AudioEngine::instance().setBackend(nullptr);
  b->setButtonSound("");
  ASSERT_TRUE(b->HandleTouchAtX(110, 110));
  b->HandleTouchEndAtX(110, 110);
  b->setButtonSound("tap.mp3");
  // The button has a sound again here, so it is the session's switch alone that keeps the second
  // press silent.
  session()->setPlayAudioEffects(false);
  ASSERT_TRUE(b->HandleTouchAtX(110, 110));
  // One delivery serves both presses, since a sound queued by either of them would start here.
  deliver();
  EXPECT_TRUE(audioCalls().empty()) << "no sound when empty, nor with the effects switch off";
  b->release();
}

TEST_F(SessionWidgets, TheBackKeyOpensTheQuitPopupOnlyWithoutAPopupAPurchaseOrALoading) {
  struct Case {
    bool exitPopup, purchase, loading, opens;
  };
  // The first row has no guard set; each later row sets a single one, so every guard is shown to
  // be enough by itself.
  const Case cases[] = {{false, false, false, true},
                        {true, false, false, false},
                        {false, true, false, false},
                        {false, false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.exitPopup) + std::to_string(c.purchase) + std::to_string(c.loading));
    manager()->AddScreen(new gvb::InteractiveScreen());
    frame();
    // The flag is set by hand with no popup on screen, which shows that the back key goes by the
    // session's flag. All three flags are written in each case, so none carries over.
    session()->setExitPopupActive(c.exitPopup);
    session()->setPurchaseInProgress(c.purchase);
    session()->setLoadingInProgress(c.loading);
    manager()->HandleBackButton();
    frame();
    EXPECT_EQ(topPopup() != nullptr, c.opens);
    // Takes away the screen and, in the first case, the popup, so the next case starts with an
    // empty stack.
    manager()->RemoveAllScreens();
    frame();
  }
}

TEST_F(SessionWidgets, TheSessionsExitFlagIsSetExactlyWhileAQuitPopupExists) {
  // The popup is not added to a manager: constructing it sets the flag and destroying it clears
  // the flag.
  auto* popup = new gvb::ExitGamePopup();
  EXPECT_TRUE(session()->getExitPopupActive());
  EXPECT_TRUE(gvb::ExitGamePopup::IsOpen());
  popup->release();
  EXPECT_FALSE(session()->getExitPopupActive());
  EXPECT_FALSE(gvb::ExitGamePopup::IsOpen());
}

TEST_F(SessionWidgets, OpeningTheQuitPopupSavesTheRecordOnlyWhenTheSessionAsks) {
  auto* record = new gvb::GVBUserData();
  zephrin::ZPUserDataManager::GetInstance()->setZPUserObject(record);
  // Gives up the test's own reference. The manager still holds the record, which keeps the pointer
  // valid for the loading below.
  record->release();
  // A loaded record of the current version: nothing is sent at load.
  record->InitWithDictionary(static_cast<engine::Dictionary*>(
      quandor::QNDJSONParser::ParseData(R"({"firstName":"Ann","blobVersion":"24"})")));
  for (bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    // A new capture for each pass, begun before the popup exists, so a log line from one pass
    // cannot count for the other.
    testsupport::LogCapture log;
    session()->setSaveUserDataToServer(asked);
    manager()->AddScreen(new gvb::ExitGamePopup());
    frame();
    // The save is recognised by its log line, which must be there when asked for and absent when
    // not.
    EXPECT_EQ(log.contains("saveuserdatatoserver called"), asked);
    manager()->RemoveAllScreens();
    frame();
  }
}

TEST_F(SessionWidgets, SettingsSwitchesToggleTheSessionsAudioFlagsAndShowThem) {
  auto* panel = new gvb::SettingsButton(nullptr, nullptr);
  panel->InitializeSimple(0, 0, 20, 20, nullptr);
  for (gvb::Switch* s : {panel->GetSoundSwitch(), panel->GetVoiceSwitch(), panel->GetMusicSwitch()})
    s->InitializeSimple(0, 0, 40, 20, nullptr);
  // Init comes after the switches have their sizes, because the panel is laid out from them.
  panel->Init();

  // A count other than 0 is needed to show that a click on a switch restarts the idle count.
  panel->setCounter(100);
  panel->onsoundClicked();
  EXPECT_EQ(panel->getCounter(), 0);
  EXPECT_FALSE(session()->getPlayAudioEffects());
  panel->onvoiceClicked();
  EXPECT_FALSE(session()->getPlayAudioVoice());
  // The music flag is still on after the other two clicks, so each switch changes its own flag.
  EXPECT_TRUE(session()->getPlayAudioBg());
  // The handlers were called directly, without the switches' own frame flip, so the frames checked
  // below are set by Draw from the session's flags.
  panel->Draw();
  EXPECT_FLOAT_EQ(panel->GetSoundSwitch()->GetFrame(), 1) << "off shows frame 1";
  EXPECT_FLOAT_EQ(panel->GetVoiceSwitch()->GetFrame(), 1);
  EXPECT_FLOAT_EQ(panel->GetMusicSwitch()->GetFrame(), 0) << "on shows frame 0";
  panel->onsoundClicked();
  EXPECT_TRUE(session()->getPlayAudioEffects());

  // Music: off sets the volume to 0; on sets 1, or 0.1 during a round.
  struct Case {
    bool inRound;
    const char* volumes;
  };
  for (const Case& c :
       {Case{false, "musicVolume 0,musicVolume 1"}, Case{true, "musicVolume 0,musicVolume 0.1"}}) {
    // Starts a new recording, so the joined text holds this case's two volume calls and nothing
    // from the case before.
    engine::AudioEngine::instance().setBackend(nullptr);
    session()->setIsInGamePlayScreen(c.inRound);
    // Music is on at the start of each case, so the first click turns it off and the second turns
    // it on again, leaving the state the next case needs.
    panel->onmusicClicked();
    EXPECT_FALSE(session()->getPlayAudioBg());
    panel->onmusicClicked();
    EXPECT_TRUE(session()->getPlayAudioBg());
    Strings calls = audioCalls();
    std::string joined;
    // Joined with commas, the calls are compared in order and in number by one string, such as
    // "musicVolume 0,musicVolume 0.1".
    for (const std::string& call : calls) joined += (joined.empty() ? "" : ",") + call;
    EXPECT_EQ(joined, c.volumes) << "in round " << c.inRound;
  }
  panel->release();
}
