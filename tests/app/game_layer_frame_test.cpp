// test-labels: net threading
// The game's root layer's own frame work: the staged sound preloading through
// the session state, the connectivity watch's poll every frame, and the
// game-server session's event pump once the session exists.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "SessionPeer.h"
#include "TestAssetServer.h"
#include "app/GVBGameLayer.h"
#include "engine/Audio.h"
#include "framework/ZPGenericUtils.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/session/GameUtil.h"
#include "publisher/startup/ZPNetworkManager.h"
#include "shell/JavaRegistry.h"

namespace {

using Strings = std::vector<std::string>;

class GameLayerFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::AudioEngine::instance().setBackend(nullptr);
    gvb::GameUtil::discardForTesting();
    layer_ = new gvb::GVBGameLayer();
  }
  void TearDown() override {
    layer_->release();
    gvb::GameUtil::discardForTesting();
    engine::AudioEngine::instance().setBackend(nullptr);
  }
  // Frames until the layer has drawn `frame` of them in all.
  void drawUntil(int frame) {
    while (drawn_ < frame) {
      layer_->DrawFrame();
      ++drawn_;
      const Strings calls = engine::AudioEngine::instance().recording()->callTexts();
      for (std::size_t i = seen_; i < calls.size(); ++i)
        preloads_.push_back(std::to_string(drawn_) + " " + calls[i]);
      seen_ = calls.size();
    }
  }
  static std::size_t deviceQueries() {
    return shell::JavaRegistry::callsOf(quandor::ZPGenericUtils::kJavaClass, "IsConnectedToNetwork").size();
  }

  testdata::Documents docs_;
  gvb::GVBGameLayer* layer_ = nullptr;
  int drawn_ = 0;
  std::size_t seen_ = 0;
  Strings preloads_;  // "<frame> <audio call>"
};

TEST_F(GameLayerFrame, PreloadsAnEffectEvery120FramesThenEachBallsVoiceOverInTurn) {
  docs_.usePackage({{"1_0.mp3", "a"}, {"1_1.mp3", "b"}, {"2_0.mp3", "c"}, {"75_0.mp3", "d"}});
  drawUntil(120);
  EXPECT_TRUE(preloads_.empty()) << "the first preload is on frame 121";
  // The 18 effects, one every 120 frames from frame 121.
  drawUntil(121 + 17 * 120);
  ASSERT_EQ(preloads_.size(), 18u);
  for (int i = 0; i < 18; ++i)
    EXPECT_EQ(preloads_[i],
              std::to_string(121 + i * 120) + " preloadEffect " + gvb::GameUtil::EffectFileName(i));
  // Then ball 1, 2, ... one turn each; balls without a variant preload nothing.
  const int firstBall = 121 + 18 * 120;
  drawUntil(firstBall + 74 * 120);  // ball 75's turn
  // After ball 75 one turn without a preload, then ball 1's next variant.
  drawUntil(firstBall + 76 * 120);
  EXPECT_EQ(Strings(preloads_.begin() + 18, preloads_.end()),
            (Strings{std::to_string(firstBall) + " preloadEffect 1_0.mp3",
                     std::to_string(firstBall + 120) + " preloadEffect 2_0.mp3",
                     std::to_string(firstBall + 74 * 120) + " preloadEffect 75_0.mp3",
                     std::to_string(firstBall + 76 * 120) + " preloadEffect 1_1.mp3"}));
  EXPECT_EQ(layer_->GetSoundGroupIndex(), 18);
  EXPECT_EQ(layer_->GetVoiceOverIndex(), 1);
}

TEST_F(GameLayerFrame, PollsTheConnectivityWatchEveryFrame) {
  shell::JavaRegistry::clearCalls();
  const std::size_t before = deviceQueries();
  docs_.online = false;
  for (int i = 0; i <= zephrin::ZPNetworkManager::kOnlinePollInterval; ++i) layer_->DrawFrame();
  EXPECT_EQ(deviceQueries(), before + 1) << "one device query once the poll interval has passed";
  EXPECT_FALSE(zephrin::ZPNetworkManager::GetInstance()->getConnected());
}

TEST_F(GameLayerFrame, PumpsTheGameServerSessionOnceItExists) {
  EXPECT_EQ(gvb::QNDGVBGameManager::Existing(), nullptr);
  layer_->DrawFrame();
  EXPECT_EQ(gvb::QNDGVBGameManager::Existing(), nullptr) << "the layer does not make the session";

  bingotest::Peer peer;
  gvb::QNDGVBGameManager* session = gvb::QNDGVBGameManager::GetInstance();
  session->Initialize("127.0.0.1", peer.port(), "HarlowTideBingo", "gildvane", "gildvanezone", "ZP_1",
                      gvb::BingoCurrencyEnergy);
  session->DoConnect();
  // Only the session's pump delivers the client's events: the connection,
  // then the login that it sends.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!session->GetConnectionStatus() && std::chrono::steady_clock::now() < until) {
    layer_->DrawFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(session->GetConnectionStatus());
  session->DoDisconnect();
  for (int i = 0; i < 40; ++i) layer_->DrawFrame();
}

}  // namespace
