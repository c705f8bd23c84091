// The rewards club's two loading steps, for the basic loading queue
// ("ZPLoadingEvents::BasicLoading"): each completes or fails that queue's
// head step through the step sequencer.
//
// InitializeZRC: with the club off in the game configuration ("zrcEnabled")
// it completes at once. A player who is not logged in to the social network,
// or who has not granted "email", is no member: the step posts
// "ZPLoadingEvents::ZRCInitFailed" with the reason ("Not an FB User", "No
// email permision for the FB user"), logs it and completes. Otherwise it
// initialises the club with the profile and the points the user-data manager
// kept; on "ZRCEvents::OnInitialize" it has the user-data manager reset the
// kept points (whose reply completes the step), on
// "ZRCEvents::OnInitializeFailed" it fails.
//
// LoadUserZRC: completes when the club is initialised; otherwise hands the
// user-data manager 0 points to keep (its reply completes the step).
//
// The social facts come through a seam the application installs (the
// social-network bridge); without one the player counts as not logged in.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/Object.h"

namespace zephrin {

struct ZRCSocialProfile {
  bool loggedIn = false;
  bool emailGranted = false;
  std::string email, userId, firstName, lastName, gender;
};

class ZPRewardsClubSteps : public engine::Object {
 public:
  static constexpr char kZRCInitFailed[] = "ZPLoadingEvents::ZRCInitFailed";

  static ZPRewardsClubSteps* GetInstance();
  // The social network's facts at the time of the step (null: not logged in).
  static void SetSocialProfileSource(std::function<ZRCSocialProfile()> source);

  // Step start functions (the sequencer passes null).
  void InitializeZRC(engine::Object*);
  void LoadUserZRC(engine::Object*);
  // Observers of the club's outcome.
  void OnZRCInitializeSuccess(engine::Object*);
  void OnZRCInitializeFailed(engine::Object*);

 private:
  ZPRewardsClubSteps() = default;
  void stopObserving();
};

}  // namespace zephrin
