// The loading road's record steps for tests that load a player from a
// backend: a sequencer step object that runs one call, and the road's four
// record calls run as one basic-loading sequence. Header-only; tests that use
// it link the publisher layer. Main thread.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "FramePump.h"
#include "engine/Object.h"
#include "framework/JSONRPCClient.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/startup/ZPSequenceController.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace testsupport {

// One loading step: its start runs the call under test; counts what the
// sequencer did with it.
class LoadingStep : public engine::Object {
 public:
  explicit LoadingStep(std::function<void()> run) : run_(std::move(run)) {}
  void start(engine::Object*) {
    ++starts;
    run_();
  }
  void done(engine::Object*) { ++completions; }
  void exceeded(engine::Object*) { ++exceededCount; }
  int starts = 0, completions = 0, exceededCount = 0;

 private:
  std::function<void()> run_;
};

// No backend request in flight.
inline bool noConnections() {
  return quandor::QNDDataConnectionContainer::sharedQNDDataConnections()->GetConnectionCount() == 0;
}

// The game id, the server time, the game data and the record, in order, as
// one basic-loading sequence; true when the last step completed and no
// request is left in flight.
inline bool loadRecordSteps() {
  zephrin::ZPUserDataManager* manager = zephrin::ZPUserDataManager::GetInstance();
  std::vector<std::function<void()>> calls = {
      [manager] { manager->GetGameIDFromServer(); }, [manager] { manager->GetServerTime(); },
      [] { zephrin::ZPGameDataManager::GetInstance()->GetGameDataPrivate(); },
      [manager] { manager->GetUserDataFromServer(); }};
  quandor::ZPSequenceController* sequencer = quandor::ZPSequenceController::GetInstance();
  const char* basic = zephrin::ZPUserDataManager::kBasicLoading;
  std::vector<LoadingStep*> steps;
  for (auto& call : calls) {
    steps.push_back(new LoadingStep(call));
    sequencer->AddToSequencer(steps.back(), ENGINE_OBJECT_HANDLER(LoadingStep::start),
                              ENGINE_OBJECT_HANDLER(LoadingStep::done), basic);
  }
  sequencer->StartZPSequencedProcess(basic);
  const bool done = pumpUntil([&] { return steps.back()->completions > 0 && noConnections(); });
  sequencer->SuspendSequencer(basic);
  for (LoadingStep* step : steps) step->release();
  return done;
}

}  // namespace testsupport
