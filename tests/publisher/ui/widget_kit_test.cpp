// The kit's widgets: the button's three states and its touch cycle, the
// interactive screen's button list, the meter's frame cuts for each type, and
// the casino bridge with and without a host interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Array.h"
#include "engine/Audio.h"
#include "engine/AutoreleasePool.h"
#include "engine/String.h"
#include "framework/EngineUtils.h"
#include "framework/QNDGeometry.h"
#include "framework/QNDSpriteFrameCache.h"
#include "publisher/ui/ZPButton.h"
#include "publisher/ui/ZPCasino.h"
#include "publisher/ui/ZPInteractiveScreen.h"
#include "publisher/ui/ZPMeterObject.h"

namespace {

using zephrin::ZPButton;

// Counts the callbacks and keeps the object each got.
struct Receiver : engine::Object {
  // Keeps only the bare pointer and takes no reference, so got may be compared with the payload
  // but must not outlive it.
  void pressed(engine::Object* o) {
    ++presses;
    got = o;
  }
  int presses = 0;
  engine::Object* got = nullptr;
};

// A 20 x 20 button at (40, 40) with a three-frame grid animation.
ZPButton* makeButton(Receiver* r, engine::Object* payload, const std::string& name = "button") {
  // The caller owns the returned button and must release it. The receiver and payload are passed
  // as plain pointers, so each test keeps its Receiver on the stack until the button is released.
  auto* b = new ZPButton(r, ENGINE_OBJECT_HANDLER(Receiver::pressed), payload);
  // The three frames line up with the states the tests check: 0 normal, 1 held, 2 disabled.
  b->Initialize(20, 20, true, 0, 3, 0, 3);
  // The position is a corner, not the centre: the button covers 40 to 60 on both axes, so touches
  // at 45, 50 and 55 hit while 5 and 100 miss.
  b->SetPosition(40, 40);
  b->SetObjectName(name);
  return b;
}

class WidgetKit : public ::testing::Test {
 protected:
  // The engine utilities and the audio engine are shared instances that keep their values between
  // tests. With the camera at 0 and zoom 1, touch coordinates equal world coordinates, and a
  // camera moved by one test does not shift the hits of the next.
  void SetUp() override {
    // After this call the recording that sounds() reads starts empty, which the exact list of
    // calls with ids 1 and 2 depends on.
    engine::AudioEngine::instance().setBackend(nullptr);
    quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
    e->designWidth = 480;
    e->designHeight = 320;
    e->setCameraX(0);
    e->setCameraY(0);
    e->setScreenZoomFactor(1);
  }
  // Frees what the tests got from create(), such as the payload string and the button arrays,
  // which they never release themselves.
  void TearDown() override { engine::AutoreleasePool::instance().drain(); }
  static std::vector<std::string> sounds() {
    return engine::AudioEngine::instance().recording()->callTexts();
  }
};

TEST_F(WidgetKit, ADisabledButtonIgnoresTouchesAndShowsItsThirdFrame) {
  Receiver r;
  ZPButton* b = makeButton(&r, nullptr);
  b->DisableButton();
  EXPECT_EQ(b->getCurrentState(), ZPButton::kStateDisabled);
  EXPECT_EQ(b->GetFrame(), 2.0f);
  // The point is inside the button, so it is the state that refuses the touch, not a miss.
  EXPECT_FALSE(b->HandleTouchAtX(50, 50));
  EXPECT_FALSE(b->HandleTouchEndAtX(50, 50));
  EXPECT_EQ(r.presses, 0);
  EXPECT_EQ(b->getCurrentState(), ZPButton::kStateDisabled);

  b->EnableButton();
  EXPECT_EQ(b->GetFrame(), 0.0f);
  // The button is enabled again here, so the refusal that follows comes from visibility alone.
  b->SetVisible(false);
  EXPECT_FALSE(b->HandleTouchAtX(50, 50));
  EXPECT_FALSE(b->IsHeld());
  b->release();
}

TEST_F(WidgetKit, AButtonFiresOnlyWhenReleasedOverIt) {
  Receiver r;
  auto* payload = engine::String::create("payload");
  ZPButton* b = makeButton(&r, payload);
  b->setButtonSound("tap.wav");

  // Hold, slide off, release: back to normal, nothing fired.
  EXPECT_TRUE(b->HandleTouchAtX(50, 50));
  EXPECT_EQ(b->getCurrentState(), ZPButton::kStateHeld);
  EXPECT_EQ(b->GetFrame(), 1.0f);
  // Sliding off returns true because the move ended the hold. The release that follows then finds
  // nothing held and returns false.
  EXPECT_TRUE(b->HandleTouchMoveAtX(100, 100));
  EXPECT_EQ(b->getCurrentState(), ZPButton::kStateNormal);
  EXPECT_FALSE(b->HandleTouchEndAtX(100, 100));
  EXPECT_EQ(r.presses, 0);

  // Hold, release over it: the callback gets the callback object.
  b->HandleTouchAtX(45, 45);
  EXPECT_FALSE(b->HandleTouchMoveAtX(55, 55));  // still over it
  EXPECT_TRUE(b->HandleTouchEndAtX(55, 55));
  EXPECT_EQ(r.presses, 1);
  EXPECT_EQ(r.got, payload);
  EXPECT_EQ(b->getCurrentState(), ZPButton::kStateNormal);
  // Two holds but one press: the sound count follows the holds, so the touch that slid off is
  // heard although its callback never ran.
  EXPECT_EQ(sounds(),
            (std::vector<std::string>{"playEffect tap.wav loop=0 id=1", "playEffect tap.wav loop=0 id=2"}));

  // A touch that misses holds nothing.
  EXPECT_FALSE(b->HandleTouchAtX(5, 5));
  EXPECT_FALSE(b->IsHeld());
  b->release();
}

TEST_F(WidgetKit, AButtonOnAParallaxLayerIsHitInTheLayersWorld) {
  Receiver r;
  ZPButton* b = makeButton(&r, nullptr);
  b->SetObjectLayer(2);
  quandor::EngineUtils::GetInstance()->setCameraX(100);  // the layer moved by 50
  // The layer's shift is added to the touch: 0 + 50 = 50 lies within 40 to 60, while 50 + 50 = 100
  // in the next check lies outside.
  EXPECT_TRUE(b->ContainsPoint(0, 45));
  EXPECT_FALSE(b->ContainsPoint(50, 45));
  b->release();
}

TEST_F(WidgetKit, TheScreenRoutesEveryTouchToEveryButtonAndEnablesByList) {
  Receiver r;
  auto* screen = new zephrin::ZPInteractiveScreen();
  ZPButton* first = makeButton(&r, nullptr, "play_button");
  ZPButton* second = makeButton(&r, nullptr, "close_button");  // same place
  ZPButton* third = makeButton(&r, nullptr, "help");
  screen->AddToInteractiveList(first);
  screen->AddToInteractiveList(second);
  screen->AddToInteractiveList(third);

  screen->HandleTouchAtX(50, 50);
  screen->HandleTouchEndAtX(50, 50);
  EXPECT_EQ(r.presses, 3);  // no button stops the loop

  // The list names the buttons to spare, so only second stays normal.
  engine::Array* keep = engine::Array::create();
  keep->addObject(second);
  screen->DisableAllButtonsExcept(keep);
  EXPECT_EQ(first->getCurrentState(), ZPButton::kStateDisabled);
  EXPECT_EQ(second->getCurrentState(), ZPButton::kStateNormal);
  EXPECT_EQ(third->getCurrentState(), ZPButton::kStateDisabled);
  // An empty list spares nothing: first and third are enabled again, and second stays normal.
  screen->EnableAllButtonsExcept(engine::Array::create());
  for (ZPButton* b : {first, second, third}) EXPECT_EQ(b->getCurrentState(), ZPButton::kStateNormal);

  // Part of a name is enough for a match. When several match, as with "_button" below, the button
  // added earlier is returned; no match gives null.
  EXPECT_EQ(screen->GetButtonByName("close"), second);
  EXPECT_EQ(screen->GetButtonByName("_button"), first);
  EXPECT_EQ(screen->GetButtonByName("missing"), nullptr);

  screen->AddScreenFaderWithAlpha(0.5f);
  // An assertion rather than an expectation, since the next check reads index 0 and needs a child
  // there.
  ASSERT_EQ(screen->getDisplayChildren()->count(), 1u);
  EXPECT_EQ(
      static_cast<quandor::QNDBasicObject*>(screen->getDisplayChildren()->objectAtIndex(0))->GetObjectName(),
      "ZPScreenFader");
  for (ZPButton* b : {first, second, third}) b->release();
  screen->release();
}

// A meter that shows a frame the test made.
struct TestMeter : zephrin::ZPMeterObject {
  using ZPMeterObject::ZPMeterObject;
  // Sets the frame directly, bypassing any lookup by name. The test keeps ownership of the frame.
  void show(quandor::QNDSpriteFrame* frame) { currentSpriteFrame_ = frame; }
};

TEST_F(WidgetKit, TheMeterCutsItsFrameBySideForEachTypeUprightAndRotated) {
  // Frame (10, 20, 100, 40) with offset (3, 4), cut to a quarter.
  struct Case {
    int type;
    bool rotated;
    // The expected draw rectangle, then the expected quad offset.
    float x, y, w, h, ox, oy;
  } cases[] = {
      {0, false, 10, 20, 25, 40, 3, 4},   {0, true, 10, 20, 25, 40, 3, 4},   {1, false, 10, 20, 25, 40, 3, 4},
      {1, true, 10, 95, 25, 40, 78, 4},   {2, false, 10, 50, 100, 10, 3, 4}, {2, true, 10, 20, 100, 10, 3, 4},
      {3, false, 10, 20, 100, 10, 3, 34}, {3, true, 40, 20, 100, 10, 3, 34},
  };
  // A quarter keeps 25 of the width 100 for types 0 and 1, and 10 of the height 40 for types 2 and
  // 3. The part cut away, 75 or 30, is the shift seen in the table: type 1 rotated has y 20 + 75 =
  // 95 and offset x 3 + 75 = 78, type 2 upright has y 20 + 30 = 50, and type 3 has offset y 4 + 30
  // = 34, with x 10 + 30 = 40 when rotated.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << (c.rotated ? " rotated" : " upright"));
    auto* frame = new quandor::QNDSpriteFrame();
    frame->InitializeSpriteFrameWithRect(quandor::QNDRectangle(10, 20, 100, 40), engine::Size(100, 40),
                                         engine::Point(3, 4), c.rotated);
    TestMeter meter(static_cast<zephrin::ZPMeterType>(c.type));
    meter.show(frame);
    meter.SetMeterTo(0.25f);
    EXPECT_FLOAT_EQ(meter.getMeterLength(), 0.25f);
    const quandor::QNDRectangle* r = meter.GetDrawRect();
    EXPECT_FLOAT_EQ(r->x, c.x);
    EXPECT_FLOAT_EQ(r->y, c.y);
    EXPECT_FLOAT_EQ(r->width, c.w);
    EXPECT_FLOAT_EQ(r->height, c.h);
    EXPECT_FLOAT_EQ(meter.GetQuadOffset().x, c.ox);
    EXPECT_FLOAT_EQ(meter.GetQuadOffset().y, c.oy);
    // The meter lives until the end of the loop body, so it must let go of the frame before the
    // frame is released.
    meter.show(nullptr);
    frame->release();
  }
  // Another type, or no frame: only the fraction.
  TestMeter other(static_cast<zephrin::ZPMeterType>(7));
  other.SetMeterTo(0.5f);
  EXPECT_FLOAT_EQ(other.getMeterLength(), 0.5f);
}

// A host whose totals the test reads.
struct Host : zephrin::ZPCasinoInterface {
  void AddPrimaryCurrency(int64_t a) override { coins += a; }
  void AddSecondaryCurrency(int64_t a) override { gems += a; }
  void AddXP(int64_t a) override { xp += a; }
  int64_t GetPrimaryCurrency() override { return coins; }
  int64_t GetSecondaryCurrency() override { return gems; }
  int64_t GetXP() override { return xp; }
  void SetCurrentLevel(long l) override { level = l; }
  long GetCurrentLevel() override { return level; }
  void LoadingComplete() override { calls.push_back("loaded"); }
  void SpinStart(bool) override { calls.push_back("spin"); }
  void BetAmountChange(long) override {}
  void Result(zephrin::ZPCasinoResult) override {}
  void OutOfCoins(int, int) override {}
  void MachineEvent(const std::string& n, int64_t, int64_t) override { calls.push_back(n); }
  void MachineCoinSink(const std::string&, int64_t, const std::string&) override {}
  void MachineCoinSource(zephrin::SourceType, const std::string& item, int64_t, const std::string&) override {
    // Records the item alone; the source type and amount are not kept.
    calls.push_back(item);
  }
  // Nonzero starting totals tell a total from the amount added: the HUD must show 125, not 25.
  int64_t coins = 100, gems = 5, xp = 0;
  long level = 3;
  std::vector<std::string> calls;
};

TEST_F(WidgetKit, TheCasinoManagerForwardsToItsHostAndRefreshesTheHUD) {
  zephrin::ZPCasinoManager* m = zephrin::ZPCasinoManager::GetInstance();
  auto* hud = new zephrin::ZPCasinoHUD(500, 40, 7);
  m->setHUD(hud);
  // The manager is a shared instance, so the case without a host is set up explicitly.
  m->SetCasinoInterface(nullptr);
  EXPECT_EQ(m->GetPrimaryCurrency(), 0);
  EXPECT_EQ(m->GetCurrentLevel(), 0);
  // With no host the amount goes nowhere, and the HUD is refreshed with a total of 0. Its XP keeps
  // the 40 given to the constructor.
  m->AddPrimaryCurrency(25);
  EXPECT_EQ(hud->GetPrimaryCurrencyInHUD(), 0);  // refreshed with no total
  EXPECT_EQ(hud->GetXPInHUD(), 40);

  Host host;
  m->SetCasinoInterface(&host);
  m->AddPrimaryCurrency(25);
  m->AddSecondaryCurrency(2);
  m->AddXP(9);
  EXPECT_EQ(host.coins, 125);
  // The HUD shows totals read back from the host: 100 + 25 = 125, 5 + 2 = 7, and 0 + 9 = 9, which
  // replaces the earlier 40.
  EXPECT_EQ(hud->GetPrimaryCurrencyInHUD(), 125);
  EXPECT_EQ(hud->GetSecondaryCurrencyInHUD(), 7);
  EXPECT_EQ(hud->GetXPInHUD(), 9);
  EXPECT_EQ(m->GetCurrentLevel(), 3);
  m->LoadingComplete();
  m->MachineEvent("bonus", 1, 2);
  m->MachineCoinSource(zephrin::SourceTypeFree, "jackpot", 10, "machine");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"loaded", "bonus", "jackpot"}));

  // The manager outlives this test, while host is on the stack and hud is released next, so both
  // pointers are cleared first.
  m->SetCasinoInterface(nullptr);
  m->setHUD(nullptr);
  hud->release();
}

}  // namespace
