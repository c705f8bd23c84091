// The desktop stand-in of the shell's advertising and offer-wall managers on
// the in-process Java registry. It shows nothing; it logs each event
// ("desktop ads: ...") and answers as the shell does, from its own worker
// thread through the offer wall's natives' plain functions:
//   - AdColony DisplayAd, AppLovin DisplayInterstitial, Tapjoy ShowFullScreenAd:
//     logged only;
//   - LaunchOfferWall: logged, then the wall closes at once (TAPJOY_VIEW_CLOSED);
//   - GetTapPoints: the local world's offer-wall balance
//     (GET <world>/offerwall/balance) as the earned points;
//   - SpendTapPoints(n): spent in the world (POST <world>/offerwall/spend),
//     then the points actually spent are confirmed (TAPJOY_SPEND_CONFIRMED).
//     A spend the world does not answer confirms nothing.
// The balance lives in the world, so it survives a restart and is spent once.
//
// Threads: the registry's handlers run on the caller's thread and only queue
// work; every member is thread-safe.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "WorkerQueue.h"

namespace host {

class DesktopOfferWall {
 public:
  // worldUrl: the local world's base address ("http://127.0.0.1:PORT").
  explicit DesktopOfferWall(std::string worldUrl);
  // Removes the methods, then stops the worker (work not started is dropped).
  ~DesktopOfferWall();
  DesktopOfferWall(const DesktopOfferWall&) = delete;
  DesktopOfferWall& operator=(const DesktopOfferWall&) = delete;

  // Waits until the worker has nothing queued or running; false on time-out.
  bool waitIdle(int timeoutMs = 10000) const;

 private:
  void reportBalance();
  void spend(int points);

  std::string worldUrl_;
  mutable std::mutex mutex_;
  WorkerQueue worker_;  // last
};

}  // namespace host
