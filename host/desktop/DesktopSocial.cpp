/*
 * Keeps a local copy of the player's session, profile and friends and serves it to the game
 * through the registered Java methods. Getters read the copy under mutex_; slower calls post a
 * task to the worker, which talks to the world without holding the lock and then reports through a
 * native function. The text and friend getters therefore return empty results until the matching
 * Populate call has done its work. The tasks identify the player by playerId_, which comes from
 * the session read at start or from a login.
 */
#include "DesktopSocial.h"

#include <json/reader.h>
#include <json/writer.h>

#include <chrono>
#include <memory>

#include "WorldRequest.h"
#include "engine/Log.h"
#include "publisher/social/ZPFacebookAdapter.h"
#include "publisher/social/ZPFacebookNatives.h"
#include "shell/JavaRegistry.h"

namespace host {

namespace {

using shell::JavaArgs;
using shell::JavaRegistry;
using shell::JavaValue;
using zephrin::FacebookNotifications;

const char* const kCls = zephrin::ZPFacebookAdapter::kJavaClass;

// One request to the world; the parsed reply of a 200 answer, or false.
bool request(const std::string& url, const Json::Value* body, Json::Value& answer) {
  return requestWorldJson(url, body, answer, 5);
}

// Each row pairs a Java getter with the JSON field that answers it. The table drives both the
// registration and loadProfile(), so a new row is registered and filled in without further code.
const char* const kTextGetters[][2] = {{"GetUserID", "id"},           {"GetUserName", "name"},
                                       {"GetFirstName", "firstName"}, {"GetLastName", "lastName"},
                                       {"GetEmail", "email"},         {"GetGender", "gender"}};

}  // namespace

DesktopSocial::DesktopSocial(std::string worldUrl) : worldUrl_(std::move(worldUrl)) {
  // No lock is needed yet: no handler is registered and nothing has been posted. If the request
  // fails, the player starts logged out and without an id.
  Json::Value s;
  if (request(worldUrl_ + "/social/session", nullptr, s)) {
    loggedIn_ = s["loggedIn"].asBool();
    playerId_ = s["id"].asString();
  }
  auto boolAnswer = [this](const char* name, std::function<bool()> answer) {
    JavaRegistry::add(kCls, name, "()Z", [answer](const JavaArgs&) { return JavaValue(answer()); });
  };
  boolAnswer("IsLoggedIn", [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    return loggedIn_;
  });
  boolAnswer("IsCashedTokenLoaded", [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    return loggedIn_;
  });
  // The true result says only that a login was queued; the outcome arrives later as the success or
  // failure callback from login(). The argument is not used.
  JavaRegistry::add(kCls, "OpenSessionWithAllowLoginUI", "(Z)Z", [this](const JavaArgs&) {
    worker_.post([this] { login(); });
    return JavaValue(true);
  });
  JavaRegistry::add(kCls, "SetPermissions", "([Ljava/lang/String;)V",
                    [](const JavaArgs&) { return JavaValue(); });
  // Exactly these three permissions count as granted, whether or not a player is logged in and
  // whatever SetPermissions was given.
  JavaRegistry::add(kCls, "HasGranted", "(Ljava/lang/String;)Z", [](const JavaArgs& a) {
    const std::string p = a.empty() ? "" : a[0].text();
    return JavaValue(p == "email" || p == "public_profile" || p == "user_likes");
  });
  JavaRegistry::add(kCls, "CloseSession", "()V", [this](const JavaArgs&) {
    worker_.post([this] {
      Json::Value out, body(Json::objectValue);
      // The result is ignored, so the player counts as logged out here even if the request fails.
      // playerId_ stays, which makes the next login() ask for the same player.
      request(worldUrl_ + "/social/logout", &body, out);
      std::lock_guard<std::mutex> lock(mutex_);
      loggedIn_ = false;
    });
    return JavaValue();
  });
  JavaRegistry::add(kCls, "PopulateUserDetails", "()V", [this](const JavaArgs&) {
    worker_.post([this] { loadProfile(); });
    return JavaValue();
  });
  for (const auto& g : kTextGetters) {
    const std::string key = g[1];
    JavaRegistry::add(kCls, g[0], "()Ljava/lang/String;",
                      [this, key](const JavaArgs&) { return JavaValue(profileField(key.c_str())); });
  }
  JavaRegistry::add(kCls, "PopulateFriendsDetails", "()V", [this](const JavaArgs&) {
    worker_.post([this] { loadFriends(); });
    return JavaValue();
  });
  JavaRegistry::add(kCls, "GetFriendsName", "()[Ljava/lang/String;", [this](const JavaArgs&) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> names;
    for (const Friend& f : friends_) names.push_back(f.name);
    return JavaValue(names);
  });
  JavaRegistry::add(kCls, "GetFriendsData", "()[Ljava/lang/String;", [this](const JavaArgs&) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> ids;
    for (const Friend& f : friends_) ids.push_back(f.id);
    return JavaValue(ids);
  });
  JavaRegistry::add(kCls, "Invite", "(Ljava/lang/String;)V", [this](const JavaArgs& a) {
    const std::string message = a.empty() ? "" : a[0].text();
    worker_.post([this, message] { invite(message); });
    return JavaValue();
  });
  JavaRegistry::add(
      kCls, "PublishToFeedInBackground", "([Ljava/lang/String;[Ljava/lang/String;)V",
      [this](const JavaArgs& a) {
        const std::vector<std::string> keys = a.size() > 0 ? a[0].list() : std::vector<std::string>();
        const std::vector<std::string> values = a.size() > 1 ? a[1].list() : std::vector<std::string>();
        worker_.post([this, keys, values] { publish(keys, values); });
        return JavaValue();
      });
}

// The handlers capture this, so they leave the registry before the worker stops and the members go
// away.
DesktopSocial::~DesktopSocial() {
  JavaRegistry::removeClass(kCls);
  worker_.stop();
}

// Gives an empty string for an unknown key or before a profile is loaded. It returns a copy
// because the worker may refill profile_ once the lock is released.
std::string DesktopSocial::profileField(const char* key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& f : profile_)
    if (f.first == key) return f.second;
  return std::string();
}

void DesktopSocial::login() {
  Json::Value body(Json::objectValue), answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A known id is sent so that the same player can be logged in again. Without one the body is
    // an empty object, and the id is taken from the reply.
    if (!playerId_.empty()) body["id"] = playerId_;
  }
  if (!request(worldUrl_ + "/social/login", &body, answer)) {
    engine::log("desktop social: the world refused the login");
    zephrin::FacebookNativeLoginFail();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    loggedIn_ = true;
    playerId_ = answer["id"].asString();
  }
  engine::log("desktop social: logged in");
  // Called after the lock is released: std::mutex is not recursive, so a listener that called
  // IsLoggedIn on this thread would otherwise block for good.
  zephrin::FacebookNativeLoginSuccess();
}

// Copies the id out first, so getters are not held up during the request. On failure the previous
// profile stays in place and the game is not notified.
void DesktopSocial::loadProfile() {
  std::string id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = playerId_;
  }
  Json::Value answer;
  if (id.empty() || !request(worldUrl_ + "/social/profile?id=" + id, nullptr, answer)) {
    engine::log("desktop social: no profile");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    profile_.clear();
    for (const auto& g : kTextGetters) profile_.emplace_back(g[1], answer[g[1]].asString());
  }
  zephrin::FacebookNativePost(FacebookNotifications::kUserData);
}

void DesktopSocial::loadFriends() {
  std::string id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = playerId_;
  }
  Json::Value answer;
  if (id.empty() || !request(worldUrl_ + "/social/friends?id=" + id, nullptr, answer)) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The list is replaced as a whole, so loading friends twice does not double them.
    friends_.clear();
    for (const Json::Value& f : answer["friends"])
      friends_.push_back(Friend{f["id"].asString(), f["name"].asString()});
  }
  zephrin::FacebookNativePost(FacebookNotifications::kFriends);
}

// Addresses the invitation to every friend loaded so far; the caller cannot choose among them. The
// body is built under the lock because it reads friends_, and the request follows after release.
void DesktopSocial::invite(const std::string& message) {
  Json::Value body, answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    body["from"] = playerId_;
    body["message"] = message;
    // Set explicitly so that an empty friend list is sent as an empty array and not as null.
    body["to"] = Json::Value(Json::arrayValue);
    for (const Friend& f : friends_) body["to"].append(f.id);
  }
  if (!request(worldUrl_ + "/social/invite", &body, answer)) return;
  std::string ids;
  // Every id is followed by a comma, the last one too: ids 7 and 9 give "7,9,".
  for (const Json::Value& id : answer["invited"]) ids += id.asString() + ",";
  zephrin::FacebookNativeInvited(ids);
}

void DesktopSocial::publish(const std::vector<std::string>& keys, const std::vector<std::string>& values) {
  Json::Value body, answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    body["from"] = playerId_;
  }
  body["keys"] = Json::Value(Json::arrayValue);
  body["values"] = Json::Value(Json::arrayValue);
  for (const std::string& k : keys) body["keys"].append(k);
  for (const std::string& v : values) body["values"].append(v);
  // A failed post ends here in silence; the game sees only the missing notification.
  if (!request(worldUrl_ + "/social/feed", &body, answer)) return;
  zephrin::FacebookNativePost(FacebookNotifications::kFeedPublished);
}

bool DesktopSocial::waitIdle(int timeoutMs) const { return worker_.waitIdle(timeoutMs); }

}  // namespace host
