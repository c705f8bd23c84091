#include "DesktopOfferWall.h"

#include <curl/curl.h>
#include <json/reader.h>

#include <chrono>
#include <memory>

#include "engine/Log.h"
#include "game/ads/AdAdapters.h"
#include "game/ads/AdNatives.h"
#include "shell/JavaRegistry.h"

namespace host {

namespace {

using shell::JavaArgs;
using shell::JavaRegistry;
using shell::JavaValue;

size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// One request to the world; the parsed reply of a 200 answer, or false.
bool request(const std::string& url, const std::string* body, Json::Value& answer) {
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  std::string reply;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  if (body) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK || status != 200) return false;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(reply.data(), reply.data() + reply.size(), &answer, &errors) && answer.isObject();
}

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
  if (!request(worldUrl_ + "/offerwall/balance", nullptr, answer) || !answer["points"].isIntegral()) {
    engine::log("desktop ads: the world did not give the offer-wall balance");
    return;
  }
  engine::log("desktop ads: offer-wall balance %lld", static_cast<long long>(answer["points"].asInt64()));
  gvb::TapjoyNativeEarnedTapPoints(std::to_string(answer["points"].asInt64()));
}

void DesktopOfferWall::spend(int points) {
  const std::string body = "{\"points\":" + std::to_string(points) + "}";
  Json::Value answer;
  if (!request(worldUrl_ + "/offerwall/spend", &body, answer) || !answer["spent"].isIntegral()) {
    engine::log("desktop ads: the world did not answer the spend of %d points", points);
    return;
  }
  const int spent = static_cast<int>(answer["spent"].asInt64());
  engine::log("desktop ads: spent %d offer-wall points", spent);
  gvb::TapjoyNativeSpentTapPoints(spent);
}

bool DesktopOfferWall::waitIdle(int timeoutMs) const { return worker_.waitIdle(timeoutMs); }

}  // namespace host
