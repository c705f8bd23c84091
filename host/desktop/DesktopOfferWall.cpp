/*
 * Answers the game's advertising and offer-wall calls by registering handlers on the Java registry
 * and replying through the game's native functions. Handlers that owe an answer post a task to the
 * worker, which makes the blocking request and then calls the native, so the calling thread does
 * not wait for the world. When a request fails, the task logs it and the game gets no callback.
 */
#include "DesktopOfferWall.h"

#include <json/reader.h>

#include <chrono>
#include <memory>

#include "WorldRequest.h"
#include "engine/Log.h"
#include "game/ads/AdAdapters.h"
#include "game/ads/AdNatives.h"
#include "shell/JavaRegistry.h"

namespace host {

namespace {

using shell::JavaArgs;
using shell::JavaRegistry;
using shell::JavaValue;

// One request to the world; the parsed reply of a 200 answer, or false.
bool request(const std::string& url, const Json::Value* body, Json::Value& answer) {
  return requestWorldJson(url, body, answer, 20);
}

// The handler keeps the method pointer itself, not a copy of the text, so pass a string that
// outlives the registration, such as a literal.
void logOnly(const char* cls, const char* method) {
  JavaRegistry::add(cls, method, "()V", [method](const JavaArgs&) {
    engine::log("desktop ads: %s (nothing shown)", method);
    return JavaValue();
  });
}

}  // namespace

DesktopOfferWall::DesktopOfferWall(std::string worldUrl) : worldUrl_(std::move(worldUrl)) {
  logOnly(gvb::kAdColonyClass, "DisplayAd");
  logOnly(gvb::kAppLovinClass, "DisplayInterstitial");
  logOnly(gvb::kTapjoyClass, "ShowFullScreenAd");
  JavaRegistry::add(gvb::kTapjoyClass, "LaunchOfferWall", "()V", [this](const JavaArgs&) {
    engine::log("desktop ads: offer wall opened (nothing shown) and closed");
    worker_.post([] { gvb::TapjoyNativeViewClosed(); });
    return JavaValue();
  });
  JavaRegistry::add(gvb::kTapjoyClass, "GetTapPoints", "()V", [this](const JavaArgs&) {
    worker_.post([this] { reportBalance(); });
    return JavaValue();
  });
  JavaRegistry::add(gvb::kTapjoyClass, "SpendTapPoints", "(I)V", [this](const JavaArgs& a) {
    const int points = a.empty() ? 0 : a[0].intValue();
    worker_.post([this, points] { spend(points); });
    return JavaValue();
  });
}

// Each removal must name the same class, method and signature as its add in the constructor. The
// handlers hold this and post to the worker, so they go before it stops.
DesktopOfferWall::~DesktopOfferWall() {
  JavaRegistry::remove(gvb::kAdColonyClass, "DisplayAd", "()V");
  JavaRegistry::remove(gvb::kAppLovinClass, "DisplayInterstitial", "()V");
  for (const char* m : {"ShowFullScreenAd", "LaunchOfferWall", "GetTapPoints"})
    JavaRegistry::remove(gvb::kTapjoyClass, m, "()V");
  JavaRegistry::remove(gvb::kTapjoyClass, "SpendTapPoints", "(I)V");
  worker_.stop();
}

void DesktopOfferWall::reportBalance() {
  Json::Value answer;
  // A reply without points gives a null value, which is not integral, so it ends like a failed
  // request.
  if (!request(worldUrl_ + "/offerwall/balance", nullptr, answer) || !answer["points"].isIntegral()) {
    engine::log("desktop ads: the world did not give the offer-wall balance");
    return;
  }
  engine::log("desktop ads: offer-wall balance %lld", static_cast<long long>(answer["points"].asInt64()));
  gvb::TapjoyNativeEarnedTapPoints(std::to_string(answer["points"].asInt64()));
}

void DesktopOfferWall::spend(int points) {
  Json::Value body;
  body["points"] = points;
  Json::Value answer;
  if (!request(worldUrl_ + "/offerwall/spend", &body, answer) || !answer["spent"].isIntegral()) {
    engine::log("desktop ads: the world did not answer the spend of %d points", points);
    return;
  }
  // The world's figure is confirmed, not the requested one: if 50 points were asked for and the
  // reply says 30, the game is told 30.
  const int spent = static_cast<int>(answer["spent"].asInt64());
  engine::log("desktop ads: spent %d offer-wall points", spent);
  gvb::TapjoyNativeSpentTapPoints(spent);
}

bool DesktopOfferWall::waitIdle(int timeoutMs) const { return worker_.waitIdle(timeoutMs); }

}  // namespace host
