/*
 * Forwards advertising, offer-wall and revenue operations to static Java methods through
 * shell::callStaticVoidMethod. Most functions are a single call and keep no state. The offer wall
 * spans two steps: ShowOffers mutes the music and starts observing the close notification, and
 * offerwallClosed ends both when that notification arrives. The singletons are created on first
 * use.
 */
#include "game/ads/AdAdapters.h"

#include "engine/Audio.h"
#include "framework/QNDNotificationCenter.h"
#include "game/ads/AdNatives.h"
#include "game/round/RoundNotifications.h"
#include "game/session/GameUtil.h"
#include "shell/JavaBridge.h"

namespace gvb {

bool AdColonyAdapter::_adDisplayedInLobby = false;
bool AppLovinAdapter::_adDisplayedInLobby = false;

void AdColonyAdapter::DisplayAd() { shell::callStaticVoidMethod(kAdColonyClass, "DisplayAd", "()V"); }

void AppLovinAdapter::DisplayInterstitial() {
  shell::callStaticVoidMethod(kAppLovinClass, "DisplayInterstitial", "()V");
}

TapjoyAdapter* TapjoyAdapter::GetInstance() {
  static TapjoyAdapter* instance = new TapjoyAdapter();
  return instance;
}

void TapjoyAdapter::ShowOffers() {
  quandor::QNDNotificationCenter* centre = quandor::QNDNotificationCenter::sharedNotificationCenter();
  // Posted before the wall is launched, so the waiting room is told of the interruption first.
  if (GameUtil::GetInstance()->getInWaitingRoom())
    centre->postNotification(RoundNotifications::kGameInterrupted);
  // The volume is set to 0 and the track is not stopped, so offerwallClosed can bring the music
  // back by volume alone.
  engine::AudioEngine::instance().setBackgroundMusicVolume(0);
  shell::callStaticVoidMethod(kTapjoyClass, "LaunchOfferWall", "()V");
  centre->addObserver(this, ENGINE_OBJECT_HANDLER(TapjoyAdapter::offerwallClosed), kTapjoyViewClosed);
}

void TapjoyAdapter::offerwallClosed(engine::Object*) {
  // Pairs with the addObserver in ShowOffers. Without it each showing would leave one more
  // registration behind.
  quandor::QNDNotificationCenter::sharedNotificationCenter()->removeObserver(this, kTapjoyViewClosed);
  if (GameUtil::GetInstance()->getPlayAudioBg()) engine::AudioEngine::instance().setBackgroundMusicVolume(1);
}

void TapjoyAdapter::getTapPoints() { shell::callStaticVoidMethod(kTapjoyClass, "GetTapPoints", "()V"); }

void TapjoyAdapter::awardTapPoints(int points) {
  shell::callStaticVoidMethod(kTapjoyClass, "AwardTapPoints", "(I)V", {points});
}

void TapjoyAdapter::spendTapPoints(int points) {
  // Guards the Java call; the free function below passes its number on unchecked.
  if (points <= 0) return;
  spendTapPointsJni(points);
}

void ShowFullScreenAdJni() { shell::callStaticVoidMethod(kTapjoyClass, "ShowFullScreenAd", "()V"); }

void spendTapPointsJni(int points) {
  shell::callStaticVoidMethod(kTapjoyClass, "SpendTapPoints", "(I)V", {points});
}

AdjustAdapter* AdjustAdapter::GetInstance() {
  static AdjustAdapter* instance = new AdjustAdapter();
  return instance;
}

void AdjustAdapter::TrackRevenue(float amount) {
  shell::callStaticVoidMethod(kAdjustClass, "TrackRevenue", "(F)V", {amount});
}

void AdjustStartSessionJni() { shell::callStaticVoidMethod(kAdjustClass, "StartSession", "()V"); }

// JNI finds a method by name and signature, so the argument list must follow the signature's order
// and types: F for the amount, then the String.
void TrackRevenueWithEventJni(float amount, const std::string& event) {
  shell::callStaticVoidMethod(kAdjustClass, "TrackRevenueWithEvent", "(FLjava/lang/String;)V",
                              {amount, event});
}

void TrackEventJni(const std::string& event) {
  shell::callStaticVoidMethod(kAdjustClass, "TrackEvent", "(Ljava/lang/String;)V", {event});
}

FlurryAdapter* FlurryAdapter::GetInstance() {
  static FlurryAdapter* instance = new FlurryAdapter();
  return instance;
}

void FlurryAdapter::LogRevenueEvent(const std::string& name, float amount) {
  // The signature's D stands for a Java double, so the cast is what makes the argument match it.
  shell::callStaticVoidMethod(kFlurryClass, "LogRevenueEvent", "(Ljava/lang/String;D)V",
                              {name, static_cast<double>(amount)});
}

}  // namespace gvb
