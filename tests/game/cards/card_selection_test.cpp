// test-labels: gl net nosan
// (Out of the sanitizer runs for now: run beside other tests, LeakSanitizer's
// tracer crashes, in the tracer itself, at this program's exit; alone it
// passes clean. The game-server client's thread is joined before then; the
// threads left are the GL driver's and the engine's pools, all waiting.)
// Card selection on the screen harness against a scripted game server: the
// four card-count buttons, tapped once they have popped in, ask for a room of
// the selected room's category and their own count of cards whatever energy
// the player holds (the game server takes the price); the deal changes to the
// waiting room once, a refusal keeps the screen and lets the player choose
// again; offline at load nothing connects; the back key returns by the
// room's type.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CardsTestSupport.h"
#include "NotificationRecorder.h"
#include "SessionPeer.h"
#include "framework/QNDBMFontLabel.h"
#include "game/cards/CardSelectionNotifications.h"
#include "game/cards/CardSelectionScreen.h"
#include "game/cards/WaitingRoomView.h"
#include "game/lobby/RoomSelectionScreen.h"
#include "game/lobby/VacationLobby.h"
#include "game/rewards/FirstTimeReward.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/round/RoundNotifications.h"
#include "game/store/StoreCarts.h"

namespace {

using cardstest::kPrices;
using cardstest::kRoomId;
namespace RN = gvb::RoundNotifications;

gvb::QNDGVBGameManager* game() { return gvb::QNDGVBGameManager::GetInstance(); }

class CardSelection : public cardstest::CardsStage {
 protected:
  static void SetUpTestSuite() {
    peer_ = new bingotest::Peer();
    game()->Initialize("127.0.0.1", peer_->port(), "HarlowTideBingo", "gildvane", "gildvanezone", "ZP_123",
                       gvb::BingoCurrencyEnergy);
  }
  static void TearDownTestSuite() {
    game()->DoDisconnect();
    for (int i = 0; i < 20; ++i) bingotest::frames(*game());
    delete peer_;
    peer_ = nullptr;
  }
  void SetUp() override {
    CardsStage::SetUp();
    peer_->refuseCards = false;
    topHud()->LoadContent();
  }

  // One frame of the game: the session's pump, then the screen stack's frame.
  static void gameFrame() {
    for (int i = 0; i < 31; ++i) game()->UpdateEvent();
    screentest::frame();
  }
  static bool until(const std::function<bool()>& done) {
    return testsupport::pollUntil([] { gameFrame(); }, done);
  }
  // Card selection pushed, connected, its buttons popped in.
  gvb::CardSelectionScreen* openCardSelection() {
    auto* screen = new gvb::CardSelectionScreen();
    screentest::push(screen);
    EXPECT_TRUE(until([screen] { return game()->GetConnectionStatus() && screentest::top() == screen; }))
        << "logged in to the game server, the connecting notice gone";
    EXPECT_TRUE(until([screen] { return screen->GetCardTweenIndex() >= 4; })) << "the buttons popped in";
    return screen;
  }
  // Extension commands of that name the server got so far.
  static std::vector<mp::DataObjectPtr> sent(const std::string& name) {
    std::vector<mp::DataObjectPtr> out;
    for (const auto& op : peer_->ops())
      if (op.kind == mp::codec::ClientOp::Kind::Extension && op.params &&
          op.params->GetUtfString("cmd").value_or("") == name)
        out.push_back(op.params);
    return out;
  }
  static void tapCards(gvb::CardSelectionScreen* screen, int count) {
    quandor::QNDBasicObject* b = screen->GetCardButton(count);
    ASSERT_NE(b, nullptr) << count;
    tap(b->GetCenterX(), b->GetCenterY());
  }
  static bool changingToWaitingRoom() {
    return dynamic_cast<gvb::WaitingRoomView*>(screentest::loading()->GetNextScreen()) != nullptr;
  }

  static bingotest::Peer* peer_;
};

bingotest::Peer* CardSelection::peer_ = nullptr;

TEST_F(CardSelection, EachButtonAsksForItsCountAndTheDealOpensTheWaitingRoomOnce) {
  struct Row {
    int count;
    int energy;  // the player's energy: the screen never tests it
  } const rows[] = {{1, 50}, {2, 4}, {3, 0}, {4, 50}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.count << " cards with " << r.energy << " energy");
    record_->energy = r.energy;
    gvb::CardSelectionScreen* screen = openCardSelection();
    EXPECT_EQ(screen->GetPriceLabel(r.count)->GetText(), std::to_string(kPrices[r.count - 1]));
    testsupport::NotificationRecorder deals(
        std::vector<std::string>{RN::kCardSelectionSuccess, RN::kCardSelectionFail});
    const std::size_t selects = sent("ROOMSELECT").size(), cardSelects = sent("CARDSELECT").size();
    tapCards(screen, r.count);
    ASSERT_TRUE(until([&] { return !deals.entries().empty(); }));
    ASSERT_EQ(sent("ROOMSELECT").size(), selects + 1);
    EXPECT_EQ(sent("ROOMSELECT").back()->GetInt("category").value_or(-1), kRoomId);
    ASSERT_EQ(sent("CARDSELECT").size(), cardSelects + 1);
    EXPECT_EQ(sent("CARDSELECT").back()->GetInt("count").value_or(-1), r.count);
    EXPECT_EQ(sent("CARDSELECT").back()->GetUtfString("currencyType").value_or(""), "energy");
    EXPECT_EQ(session()->getEnergySinkInGamePlay(), kPrices[r.count - 1]);
    EXPECT_EQ(record_->energy, r.energy) << "the game server takes the price, not the screen";
    EXPECT_EQ(deals.names(), std::vector<std::string>{RN::kCardSelectionSuccess});
    EXPECT_TRUE(changingToWaitingRoom());
    const quandor::QNDGameScreen* next = screentest::loading()->GetNextScreen();
    // A second deal (or a stray one) while the change runs starts nothing new.
    quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(RN::kCardSelectionSuccess);
    gameFrame();
    EXPECT_EQ(screentest::loading()->GetNextScreen(), next);
    screentest::settle();
  }
}

TEST_F(CardSelection, ARefusalKeepsTheScreenAndTheNextTapAsksAgain) {
  peer_->refuseCards = true;
  gvb::CardSelectionScreen* screen = openCardSelection();
  testsupport::NotificationRecorder deals(
      std::vector<std::string>{RN::kCardSelectionSuccess, RN::kCardSelectionFail});
  tapCards(screen, 3);
  ASSERT_TRUE(until([&] { return !deals.entries().empty(); }));
  EXPECT_EQ(deals.names(), std::vector<std::string>{RN::kCardSelectionFail});
  EXPECT_EQ(deals.texts(RN::kCardSelectionFail), std::vector<std::string>{"Not enough energy"});
  for (int i = 0; i < 5; ++i) gameFrame();
  EXPECT_FALSE(changingToWaitingRoom());
  EXPECT_EQ(screentest::loading()->GetNextScreen(), nullptr) << "card selection stays";
  // The refusal's out-of-energy cart covers it until closed, and closing it
  // the first time opens the one-off free-energy gift.
  auto* cart = dynamic_cast<gvb::OutOfEnergyCart*>(screentest::top());
  ASSERT_NE(cart, nullptr);
  tapButton(cart->GetCloseButton());
  ASSERT_TRUE(until([] { return dynamic_cast<gvb::FirstTimeRewardOutOfEnergy*>(screentest::top()); }));
  static_cast<gvb::FirstTimeRewardOutOfEnergy*>(screentest::top())->OnCloseClicked();
  ASSERT_TRUE(until([screen] { return screentest::top() == screen; }));

  peer_->refuseCards = false;
  deals.clear();
  const std::size_t selects = sent("CARDSELECT").size();
  tapCards(screen, 1);
  ASSERT_TRUE(until([&] { return !deals.entries().empty(); }));
  EXPECT_EQ(sent("CARDSELECT").size(), selects + 1);
  EXPECT_EQ(sent("CARDSELECT").back()->GetInt("count").value_or(-1), 1);
  EXPECT_EQ(deals.names(), std::vector<std::string>{RN::kCardSelectionSuccess});
  EXPECT_TRUE(changingToWaitingRoom());
}

TEST_F(CardSelection, OfflineAtLoadPostsTheLossAndConnectsNothing) {
  game()->DoDisconnect();
  ASSERT_TRUE(until([] { return !game()->GetConnectionStatus(); }));
  online_ = false;
  testsupport::NotificationRecorder lost(gvb::CardSelectionNotifications::kNetworkConnectionLost);
  const std::size_t logins = peer_->ops().size();
  screentest::push(new gvb::CardSelectionScreen());
  for (int i = 0; i < 30; ++i) gameFrame();
  EXPECT_EQ(lost.count(), 1u);
  EXPECT_FALSE(game()->GetConnectionStatus());
  EXPECT_EQ(peer_->ops().size(), logins) << "no connection attempted";
  online_ = true;
}

TEST_F(CardSelection, TheBackKeyReturnsToTheCarouselOrTheRoomsVacationLobby) {
  struct Row {
    const char* type;
    bool toLobby;
  } const rows[] = {{"normal", false}, {"vacation", true}, {"lobby", true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    auto* room = new gvb::TournamentVO();  // born autoreleased
    room->InitWithDictionary(dict(std::string(R"({"id":"2","name":"lighthouse","type":")") + r.type + "\"}"));
    session()->setSelectedTournamentVO(room);
    auto* screen = new gvb::CardSelectionScreen();
    screentest::push(screen);
    // Connected, and the connecting notice it raised gone, so the key reaches the screen.
    ASSERT_TRUE(until([screen] { return game()->GetConnectionStatus() && screentest::top() == screen; }));
    screentest::manager()->HandleBackButton();
    screentest::frame();
    screentest::frame();
    quandor::QNDGameScreen* next = screentest::loading()->GetNextScreen();
    EXPECT_EQ(dynamic_cast<gvb::VacationLobby*>(next) != nullptr, r.toLobby);
    EXPECT_EQ(dynamic_cast<gvb::RoomSelectionScreen*>(next) != nullptr, !r.toLobby);
    screentest::manager()->HandleBackButton();  // a second press while the change runs
    screentest::frame();
    EXPECT_EQ(screentest::loading()->GetNextScreen(), next);
    screentest::settle();
  }
}

}  // namespace
