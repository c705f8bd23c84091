// Bridges from the game to the Java shell's advertising, offer-wall and
// revenue managers: each operation is one static Java call through the
// engine's bridge to Java (a method the bridge cannot find is skipped).
//
//   AdColony  "com/corvessa/harlowtidebingo/AdColonyManager"   DisplayAd ()V
//   AppLovin  "com/corvessa/harlowtidebingo/AppLovinManager"   DisplayInterstitial ()V
//   Tapjoy    "com/corvessa/harlowtidebingo/TapjoyManager"     LaunchOfferWall ()V, GetTapPoints ()V,
//             AwardTapPoints (I)V, SpendTapPoints (I)V, ShowFullScreenAd ()V
//   Adjust    "com/quandor/qndjavalib/ZPAdjustManager"         TrackRevenue (F)V, StartSession ()V,
//             TrackRevenueWithEvent (FLjava/lang/String;)V, TrackEvent (Ljava/lang/String;)V
//   Flurry    "com/corvessa/harlowtidebingo/FlurryManager"     LogRevenueEvent (Ljava/lang/String;D)V
//
// The offer wall's answers come back through the natives of AdNatives.h.
// Main thread only.
#pragma once

#include <string>

#include "engine/Object.h"

namespace gvb {

inline constexpr const char* kAdColonyClass = "com/corvessa/harlowtidebingo/AdColonyManager";
inline constexpr const char* kAppLovinClass = "com/corvessa/harlowtidebingo/AppLovinManager";
inline constexpr const char* kTapjoyClass = "com/corvessa/harlowtidebingo/TapjoyManager";
inline constexpr const char* kAdjustClass = "com/quandor/qndjavalib/ZPAdjustManager";
inline constexpr const char* kFlurryClass = "com/corvessa/harlowtidebingo/FlurryManager";

class AdColonyAdapter : public engine::Object {
 public:
  // Set by the lobby when it showed this network's advertisement.
  static bool _adDisplayedInLobby;
  static void DisplayAd();
  // Does nothing: the shell starts the network itself.
  static void InitializeAdColony() {}
};

class AppLovinAdapter : public engine::Object {
 public:
  static bool _adDisplayedInLobby;
  static void DisplayInterstitial();
};

class TapjoyAdapter : public engine::Object {
 public:
  static TapjoyAdapter* GetInstance();

  // Gives up a waiting room first ("QNDGVBGamePlayEventsOnGameInterrupted"),
  // mutes the background music and opens the wall; when the wall closes
  // ("TAPJOY_VIEW_CLOSED") the music comes back if the player has it on.
  void ShowOffers();
  void offerwallClosed(engine::Object*);
  // Asks the shell for the points earned; the answer is the earned-points
  // native ("TAPJOY_RESPONSE_RECEIVED" with the points as text).
  void getTapPoints();
  void awardTapPoints(int points);
  // Asks the shell to spend points (none for 0 or fewer); the shell confirms
  // through the spent-points native ("TAPJOY_SPEND_CONFIRMED" with the points
  // spent as text), and only then may they be credited as coins.
  void spendTapPoints(int points);
  // Does nothing.
  void getTapPointsResponse(engine::Object*) {}

 private:
  TapjoyAdapter() = default;
};

void ShowFullScreenAdJni();
void spendTapPointsJni(int points);

class AdjustAdapter : public engine::Object {
 public:
  static AdjustAdapter* GetInstance();
  void TrackRevenue(float amount);

 private:
  AdjustAdapter() = default;
};

void AdjustStartSessionJni();
void TrackRevenueWithEventJni(float amount, const std::string& event);
void TrackEventJni(const std::string& event);

class FlurryAdapter : public engine::Object {
 public:
  static FlurryAdapter* GetInstance();
  // The amount is widened to a double for Java.
  void LogRevenueEvent(const std::string& name, float amount);
  // Do nothing.
  void LogEconomyEvent(const std::string&, const std::string&, const std::string&, int) {}
  void LogCustomEvent(const std::string&) {}

 private:
  FlurryAdapter() = default;
};

}  // namespace gvb
