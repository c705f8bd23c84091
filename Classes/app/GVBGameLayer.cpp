/*
 * Runs the game's own work for a frame, then the framework's frame. Extra work sits in one
 * process-wide list that the static calls edit and DrawFrame walks. The preload counters belong to
 * each layer.
 */
#include "app/GVBGameLayer.h"

#include <utility>
#include <vector>

#include "game/round/QNDGVBGameManager.h"
#include "game/session/GameUtil.h"
#include "publisher/startup/ZPNetworkManager.h"

namespace gvb {

namespace {

struct FrameWork {
  int id;
  std::function<void()> work;
};

std::vector<FrameWork>& frameWork() {
  static std::vector<FrameWork> list;
  return list;
}

}  // namespace

int GVBGameLayer::AddFrameWork(std::function<void()> work) {
  // Ids start at 1, and removing work does not free its id for reuse.
  static int lastId = 0;
  frameWork().push_back({++lastId, std::move(work)});
  return lastId;
}

void GVBGameLayer::RemoveFrameWork(int id) {
  auto& list = frameWork();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->id == id) {
      list.erase(it);
      return;
    }
  }
}

void GVBGameLayer::PreloadSounds() {
  if (frameCounter_ == kPreloadInterval) {
    // The increment below makes this 1, so after frame 121 the next turn comes on frame 241.
    frameCounter_ = 0;
    GameUtil* session = GameUtil::GetInstance();
    if (session->PreLoadOtherSoundEffects(soundGroupIndex_)) {
      ++soundGroupIndex_;
    } else if (voiceOverIndex_ == kLastBall) {
      voiceOverIndex_ = 0;  // one turn without a preload, then ball 1 again
    } else {
      session->PreLoadVoiceOver(++voiceOverIndex_);
    }
  }
  ++frameCounter_;
}

void GVBGameLayer::DrawFrame() {
  PreloadSounds();
  zephrin::ZPNetworkManager::GetInstance()->CheckNetworkWithDelay(15);
  if (QNDGVBGameManager* session = QNDGVBGameManager::Existing()) session->UpdateEvent();
  // A copy, so that work which adds or removes work runs safely.
  const std::vector<FrameWork> work = frameWork();
  // Work removed during this loop still gets its turn this frame; work added waits for the next.
  for (const FrameWork& w : work)
    if (w.work) w.work();
  quandor::QNDGameLayer::DrawFrame();
}

}  // namespace gvb
