/*
 * Keeps a player's identity, record and counter offsets in step with the backend through
 * asynchronous calls whose handlers report to the startup sequence or post a notification. The id
 * step comes first, since loading and saving address the player by the id it settles. A loaded
 * record fills the user object's stored values; later saves send differences from those values,
 * and confirmed replies are merged back so that the next difference is smaller. Record saves and
 * offset calls each run one at a time, with later requests held until the running one ends.
 * Settings carry the id, unaccepted points and the key of an unanswered offset call across runs.
 */
#include "publisher/userdata/ZPUserDataManager.h"

#include <cstdlib>
#include <random>

#include "engine/Array.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/String.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDErrorReporter.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "framework/ZPGenericUtils.h"
#include "publisher/analytics/ZephrinAnalyticsManager.h"
#include "publisher/startup/ZPSequenceController.h"
#include "publisher/userdata/ZPDynamoDBParser.h"

namespace zephrin {

using quandor::JSONRPCClient;
using quandor::QNDJSONParser;
using quandor::QNDString;
using quandor::QNDUserDefaults;

namespace {

// Last argument of every backend call here, after a varying number of parameters.
const char* const kNull = "__null__";
// A value under this settings key means an offset call was started and no success has been seen
// for it, so the backend may or may not have applied it.
const char* const kOffsetCallKey = "ZP_OFFSET_CALL_KEY";

// The result includes the surrounding quotes, because call parameters are passed as JSON text;
// SyncWithFb relies on them being the first and last characters.
std::string quoted(const std::string& text) { return ZPDynamoDBParser::QuoteJSONString(text); }

std::string typedJSON(engine::Dictionary* dict) {
  return QNDJSONParser::GetJsonString(ZPDynamoDBParser::encode(dict));
}

// Gives null when o is null or no dictionary, or when the entry is another kind of object, so
// handlers can chain lookups on any reply. The result is borrowed from o, not retained.
engine::Dictionary* dictAt(engine::Object* o, const std::string& key) {
  auto* d = dynamic_cast<engine::Dictionary*>(o);
  return d ? dynamic_cast<engine::Dictionary*>(d->objectForKey(key)) : nullptr;
}

engine::String* stringAt(engine::Dictionary* d, const std::string& key) {
  return d ? dynamic_cast<engine::String*>(d->objectForKey(key)) : nullptr;
}

QNDUserDefaults* settings() { return QNDUserDefaults::standardUserDefaults(); }

double nowSeconds() { return static_cast<double>(engine::clock().wholeSeconds()); }

// An error report whose details are the reply: the failure's status text or
// body as it is, a reply object as its JSON text.
void reportReply(const char* tag, engine::Object* reply) {
  auto* text = dynamic_cast<engine::String*>(reply);
  quandor::QNDErrorReporter::Report(tag, text ? text->text() : QNDJSONParser::GetJsonString(reply));
}

}  // namespace

// Created on first use and not deleted here, so the object outlives the calls that name it as
// their handler target.
ZPUserDataManager* ZPUserDataManager::GetInstance() {
  static ZPUserDataManager* instance = new ZPUserDataManager();
  return instance;
}

ZPUserDataManager::ZPUserDataManager() { ResetForTesting(); }

// The constructor runs this too, so it is also the normal start-up state: a new member set here is
// set in production. The user object is left alone and survives a reset.
void ZPUserDataManager::ResetForTesting() {
  prefix_.clear();
  secretKey_.clear();
  socialId_.clear();
  savedOnce_ = false;
  rewardPoints_ = serverTime_ = localTimeAtFetch_ = 0;
  zpId_ = settings()->getString("ZP_ID_KEY");
  // Points the backend has not yet accepted survive a restart this way; strtod turns a text
  // without a number into 0.
  offsetPoints_ = std::strtod(settings()->getString("ZRC_OFFSET_POINTS").c_str(), nullptr);
  offsetInFlight_ = pendingSaveOffset_ = false;
  setDataInFlight_ = false;
  engine::safeRelease(waitingFields_);
  waitingFields_ = nullptr;
  pendingUpdateOffset_ = nullptr;
  loaded_ = false;
  loadedFor_.clear();
  // A key kept from an earlier run: the next load gives the values it was
  // computed against afresh.
  offsetKeyBaseRefreshed_ = !settings()->getString(kOffsetCallKey).empty();
}

// Needed before a User.getData reply arrives: GetUserDataSuccess treats a reply with no object to
// fill as a failed load.
void ZPUserDataManager::setZPUserObject(ZPUserData* user) { engine::assignRetained(user_, user); }

// The social id wins over the publisher id once there is one. The result refers to the member
// itself, so it changes when that id does.
const std::string& ZPUserDataManager::GetUserId() const { return socialId_.empty() ? zpId_ : socialId_; }

// The prefix goes on social ids alone: with prefix "p_" and social id "77" the result is "p_77",
// while publisher id "12" without a social id stays "12".
std::string ZPUserDataManager::GetUserIdWithPrefix() const {
  return socialId_.empty() ? zpId_ : prefix_ + socialId_;
}

// Adds the local time passed since the fetch to the fetched time: server time 1000 fetched at
// local 400 gives 1060 at local 460. Before any fetch both members are 0 and the result is the
// local clock.
double ZPUserDataManager::GetCurrentServerTime() const {
  return nowSeconds() - localTimeAtFetch_ + serverTime_;
}

void ZPUserDataManager::completeStep(const char* name) {
  quandor::ZPSequenceController::GetInstance()->ProcessCompleted(name);
}
void ZPUserDataManager::failStep(const char* name) {
  quandor::ZPSequenceController::GetInstance()->ProcessFailed(name);
}
void ZPUserDataManager::postResult(const char* name, bool success) {
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(
      name, QNDString::createWithBool(success));
}

// ---- Publisher id

void ZPUserDataManager::GetGameIDFromServer() {
  QNDUserDefaults* s = settings();
  std::string storedId = s->getString("ZP_ID_KEY");
  std::string storedSocial = s->getString("ZP_FB_ID_KEY");
  std::string storedVendor = s->getString("vendorID");
  std::string storedAdvertiser = s->getString("advertiserID");
  quandor::ZPGenericUtils* utils = quandor::ZPGenericUtils::GetInstance();
  std::string vendor = utils->GetIdentifierForVendor();
  std::string advertiser = utils->GetAdvertisingIdentifier();
  // The stored id is reused only while the social id and both device identifiers equal those
  // stored with it; a player who has just logged in socially differs in the first and asks again.
  // zpId_ must be set before ZPIDFetchCompleted, which passes it on.
  if (!storedId.empty() && storedVendor == vendor && storedAdvertiser == advertiser &&
      storedSocial == socialId_) {
    zpId_ = storedId;
    ZPIDFetchCompleted();
    return;
  }
  JSONRPCClient::CallServerMethodWithParams(this, ENGINE_OBJECT_HANDLER(ZPUserDataManager::GetGameIDSuccess),
                                            this, ENGINE_OBJECT_HANDLER(ZPUserDataManager::GetGameIDFailed),
                                            "User.getGameId", quoted(s->getString("deviceId")),
                                            quoted(socialId_), quoted(vendor), quoted(advertiser), "", kNull);
}

void ZPUserDataManager::GetGameIDSuccess(engine::Object* reply) {
  engine::String* id = stringAt(dictAt(reply, "data"), "id");
  if (!id || id->text().empty()) {
    // A reply without an id is no id: keep what is stored and let the step retry.
    GetGameIDFailed(reply);
    return;
  }
  zpId_ = id->text();
  QNDUserDefaults* s = settings();
  // The values that GetGameIDFromServer compares are stored along with the id, so that the next
  // start can recognise it as belonging to the same device and login.
  s->setString(zpId_, "ZP_ID_KEY");
  if (!socialId_.empty()) s->setString(socialId_, "ZP_FB_ID_KEY");
  quandor::ZPGenericUtils* utils = quandor::ZPGenericUtils::GetInstance();
  s->setString(utils->GetIdentifierForVendor(), "vendorID");
  s->setString(utils->GetAdvertisingIdentifier(), "advertiserID");
  s->synchronize();  // a lost id would make the next start ask for another
  ZPIDFetchCompleted();
}

void ZPUserDataManager::GetGameIDFailed(engine::Object* reply) {
  reportReply("ZPID Creation Failed", reply);
  failStep(kBasicLoading);
}

// Common end of the stored and the fetched path. Analytics and observers get the id before the
// step is reported complete. The last call passes the id without its prefix, unlike the first two.
void ZPUserDataManager::ZPIDFetchCompleted() {
  ZephrinAnalyticsManager::GetInstance()->ReinitializeInHouseAnalyticsWithUser(GetUserIdWithPrefix());
  ZephrinAnalyticsManager::GetInstance()->ReinitializeAAMWithUser(GetUserIdWithPrefix());
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(kUserIDFetchCompleted);
  completeStep(kBasicLoading);
  ZephrinAnalyticsManager::GetInstance()->SetUserIDToFlurry(GetUserId());
}

// ---- Push id, server time

void ZPUserDataManager::SetAPNSKeyToServer() {
  quandor::ZPGenericUtils* utils = quandor::ZPGenericUtils::GetInstance();
  std::string registration = utils->GetPushNotificationRegistrationID();
  // Without a registration there is nothing to send, and the step counts as completed, not failed.
  if (registration.empty()) {
    completeStep(kBasicLoading);
    return;
  }
  JSONRPCClient::CallServerMethodWithParams(this, ENGINE_OBJECT_HANDLER(ZPUserDataManager::SetAPNSKeySuccess),
                                            this, ENGINE_OBJECT_HANDLER(ZPUserDataManager::SetAPNSKeyFailed),
                                            "User.setApnsKey", quoted(GetUserIdWithPrefix()),
                                            quoted(utils->GetPlatform()), quoted(registration), kNull);
}

void ZPUserDataManager::SetAPNSKeySuccess(engine::Object*) { completeStep(kBasicLoading); }
void ZPUserDataManager::SetAPNSKeyFailed(engine::Object* reply) {
  reportReply("APNS Key Saving Failed", reply);
  failStep(kBasicLoading);
}

void ZPUserDataManager::GetServerTime() {
  JSONRPCClient::CallServerMethodWithParams(
      this, ENGINE_OBJECT_HANDLER(ZPUserDataManager::GetServerTimeSuccess), this,
      ENGINE_OBJECT_HANDLER(ZPUserDataManager::GetServerTimeFailed), "User.getServerTime", kNull);
}

void ZPUserDataManager::GetServerTimeSuccess(engine::Object* reply) {
  engine::log("data: %s", QNDJSONParser::GetJsonString(reply).c_str());
  engine::String* time = stringAt(dictAt(reply, "data"), "time");
  // A reply without a time leaves the earlier pair of server and local time in place, so
  // GetCurrentServerTime keeps working from the last good fetch.
  if (!time) {
    failStep(kBasicLoading);
    return;
  }
  serverTime_ = time->doubleValue();
  // Taken when the reply arrives and always together with serverTime_, since only their difference
  // matters. The computed time therefore lags by as long as the reply travelled.
  localTimeAtFetch_ = nowSeconds();
  completeStep(kBasicLoading);
}

void ZPUserDataManager::GetServerTimeFailed(engine::Object*) { failStep(kBasicLoading); }

// ---- The record

void ZPUserDataManager::GetUserDataFromServer() {
  JSONRPCClient::CallServerMethodWithParams(this,
                                            ENGINE_OBJECT_HANDLER(ZPUserDataManager::GetUserDataSuccess),
                                            this, ENGINE_OBJECT_HANDLER(ZPUserDataManager::GetUserDataFailed),
                                            "User.getData", quoted(GetUserIdWithPrefix()), kNull);
}

void ZPUserDataManager::GetUserDataSuccess(engine::Object* reply) {
  engine::Dictionary* data = dictAt(reply, "data");
  if (!data || !user_) {
    engine::log("[ZPUserDataManager] User.getData reply without a record: %s",
                QNDJSONParser::GetJsonString(reply).c_str());
    GetUserDataFailed(reply);
    return;
  }
  engine::Dictionary* decoded = ZPDynamoDBParser::decode(data);
  // The same two keys by which InitWithDictionary recognises a new player, so a blank record that
  // gets past the next check is set up as new.
  bool blank = !decoded->hasKey("firstName") && !decoded->hasKey("blobVersion");
  std::string id = GetUserIdWithPrefix();
  // Empty data on a first load means a new player and is accepted. Empty data for an id already
  // loaded, or entries with neither key, are refused, since InitWithDictionary would otherwise
  // start the player afresh. After a change of id, empty data are accepted again.
  if (blank && (data->count() > 0 || (loaded_ && loadedFor_ == id))) {
    // Garbage entries, or a record that vanished since it was loaded: keep ours.
    engine::log("[ZPUserDataManager] User.getData reply holds no usable record: %s",
                QNDJSONParser::GetJsonString(reply).c_str());
    GetUserDataFailed(reply);
    return;
  }
  ZephrinAnalyticsManager::GetInstance()->TrackUserDataLoading();
  loaded_ = true;
  loadedFor_ = id;
  // An offset call is still unanswered, and the record just read already includes its effect if
  // the backend applied it. takeOffsetEcho uses this to avoid adding the same offsets twice.
  if (!settings()->getString(kOffsetCallKey).empty()) offsetKeyBaseRefreshed_ = true;
  user_->InitWithDictionary(decoded);
  completeStep(kBasicLoading);
}

// Also the way out for replies GetUserDataSuccess refuses; the user object is not touched, so a
// record loaded earlier stays in use.
void ZPUserDataManager::GetUserDataFailed(engine::Object* reply) {
  reportReply("User Data Read Failed", reply);
  failStep(kBasicLoading);
}

void ZPUserDataManager::SyncWithFb() {
  // Runs before this run's id step: the publisher id of an earlier run is the
  // stored one.
  if (zpId_.empty()) zpId_ = settings()->getString("ZP_ID_KEY");
  if (zpId_.empty()) {
    // No publisher id yet (a social login before any load): there is no
    // guest record to join, and the backend would refuse the call for good;
    // the id is asked for with the social id next.
    engine::log("ZPUserDataManager::SyncWithFb: no publisher id yet; nothing to join");
    completeStep(kFBDataLoading);
    return;
  }
  // Without a provider the profile is sent with all its fields empty.
  ZPSocialProfile p = profileProvider_ ? profileProvider_() : ZPSocialProfile();
  engine::Dictionary* profile = engine::Dictionary::create();
  const std::pair<const char*, const std::string*> fields[] = {
      {"fbId", &p.fbId},         {"firstName", &p.firstName}, {"lastName", &p.lastName},
      {"userName", &p.userName}, {"gender", &p.gender},       {"email", &p.email}};
  // Quoted here, so the writer finds only escapes and keeps the object valid
  // whatever the profile texts hold.
  for (const auto& [key, text] : fields) {
    // Only the outer quotes are cut off, the escapes stay: a"b is quoted as "a\"b" and stored as
    // a\"b. An empty text is quoted as two characters and yields an empty text again.
    std::string q = quoted(*text);
    profile->setObject(QNDString::createWithString(q.substr(1, q.size() - 2)), key);
  }
  JSONRPCClient::CallServerMethodWithParams(
      this, ENGINE_OBJECT_HANDLER(ZPUserDataManager::SyncWithFbSuccess), this,
      ENGINE_OBJECT_HANDLER(ZPUserDataManager::SyncWithFbFailed), "Device.syncToFacebook", quoted(zpId_),
      quoted(GetUserIdWithPrefix()), QNDJSONParser::GetJsonString(profile), kNull);
}

void ZPUserDataManager::SyncWithFbSuccess(engine::Object*) { completeStep(kFBDataLoading); }
void ZPUserDataManager::SyncWithFbFailed(engine::Object*) { failStep(kFBDataLoading); }

// While a save is running, new fields are merged and go out together afterwards, the later value
// winning: {a:1} followed by {a:2, b:3} waits as {a:2, b:3}. A null dict adds no fields, but the
// call is still made.
void ZPUserDataManager::SaveUserDataToServer(engine::Dictionary* dict) {
  if (setDataInFlight_) {
    if (!waitingFields_) waitingFields_ = engine::Dictionary::createRetained();
    ZPUserData::UpdateDictionary(dict, waitingFields_);
    return;
  }
  setDataInFlight_ = true;
  // A copy, because the caller may pass the record's own modified dictionary, and the platform
  // fields added below must not end up in it.
  engine::Dictionary* out = engine::Dictionary::create();
  ZPUserData::UpdateDictionary(dict, out);
  // The flag is set only by a successful save, so the platform and version fields are repeated
  // with each save until one is confirmed.
  if (!savedOnce_) {
    quandor::ZPGenericUtils* utils = quandor::ZPGenericUtils::GetInstance();
    std::string platform = utils->GetPlatform();
    std::string version = utils->GetVersionName();
    engine::Dictionary* stored = user_ ? user_->getParameters() : nullptr;
    out->setObject(QNDString::createWithString(platform), "currentPlatform");

    auto* platforms =
        stored ? dynamic_cast<engine::Array*>(stored->objectForKey("applicationPlatforms")) : nullptr;
    // Stored [A] on platform B sends [A, B]; a stored list already holding B sends no list.
    // Without a stored list the new one holds just this platform.
    bool known = false;
    if (platforms)
      for (engine::Object* o : *platforms)
        if (auto* s = dynamic_cast<engine::String*>(o); s && s->text() == platform) known = true;
    if (!known) {
      // A copy: the stored values change only when the backend confirms.
      engine::Array* copy = engine::Array::create();
      if (platforms)
        for (engine::Object* o : *platforms) copy->addObject(o);
      copy->addObject(QNDString::createWithString(platform));
      out->setObject(copy, "applicationPlatforms");
    }

    out->setObject(QNDString::createWithString(version), "currentVersion");
    auto* versions =
        stored ? dynamic_cast<engine::Dictionary*>(stored->objectForKey("platformVersions")) : nullptr;
    engine::String* current = stringAt(versions, platform);
    // Sent only when this platform's entry is missing or outdated, and then with the other
    // platforms' entries too: {A: 1.0} on B at 1.1 becomes {A: 1.0, B: 1.1}. UpdateParameterDict
    // replaces a key's value outright, so a partial dictionary would lose the others.
    if (!current || current->text() != version) {
      engine::Dictionary* copy = engine::Dictionary::create();
      ZPUserData::UpdateDictionary(versions, copy);
      copy->setObject(QNDString::createWithString(version), platform);
      out->setObject(copy, "platformVersions");
    }
  }
  JSONRPCClient::CallServerMethodWithParams(
      this, ENGINE_OBJECT_HANDLER(ZPUserDataManager::SaveUserDataSuccess), this,
      ENGINE_OBJECT_HANDLER(ZPUserDataManager::SaveUserDataFailed), "User.setData",
      quoted(GetUserIdWithPrefix()), typedJSON(out), kNull);
}

// The confirmed values become the stored ones, so they no longer count as modified. setDataEnded
// comes last because it may send the waiting fields at once, which need savedOnce_ and the stored
// values up to date; a save requested during the notification still joins those fields.
void ZPUserDataManager::SaveUserDataSuccess(engine::Object* reply) {
  savedOnce_ = true;
  if (user_) user_->UpdateParameterDict(ZPDynamoDBParser::decodeWithValue(dictAt(reply, "data")));
  postResult(kSaveModifiedDataCallCompleted, true);
  setDataEnded();
}

// The sent fields are not queued again: the stored values did not change, so the next
// GetModifiedUserDataDictionary finds the same differences. Fields that were waiting are still
// sent.
void ZPUserDataManager::SaveUserDataFailed(engine::Object*) {
  quandor::QNDErrorReporter::Report("Save User Data Failed",
                                    "Save User Data Failed for userID : " + GetUserIdWithPrefix());
  postResult(kSaveModifiedDataCallCompleted, false);
  setDataEnded();
}

void ZPUserDataManager::setDataEnded() {
  // Cleared before the save below, which would otherwise put the fields back in the queue instead
  // of sending them.
  setDataInFlight_ = false;
  if (!waitingFields_) return;
  // Detached first, so that the member never points at the released dictionary and a new queue can
  // form during the call. The release can follow at once because SaveUserDataToServer copies the
  // entries.
  engine::Dictionary* waiting = waitingFields_;
  waitingFields_ = nullptr;
  SaveUserDataToServer(waiting);
  waiting->release();
}

// ---- Offsets

std::string ZPUserDataManager::offsetCallKey() {
  QNDUserDefaults* s = settings();
  std::string key = s->getString(kOffsetCallKey);
  // The key stays the same until a success removes it, so a retry, even in a later run, is
  // recognisable as the same call.
  if (!key.empty()) return key;
  std::random_device random;
  static const char hex[] = "0123456789abcdef";
  // The mask keeps the low four bits, an index from 0 to 15: bits 1010 are 10 and give 'a'. The 32
  // digits make 128 random bits.
  for (int i = 0; i < 32; ++i) key += hex[random() & 15];
  s->setString(key, kOffsetCallKey);
  s->synchronize();  // the key must outlive a kill that loses the reply
  // The stored values were read before this key existed, so they cannot hold the effect of its
  // call yet; only a later load may set this again.
  offsetKeyBaseRefreshed_ = false;
  return key;
}

// Ends the key's life after a success and tells whether the reply's offsets must still be added.
// Say 100 is stored, +5 is sent and the reply is lost. If a reload then read 105, the repeated
// reply must not be added, or the value becomes 110; without a reload 100 is still stored and the
// 5 is added. A reply not marked as repeated is always added.
bool ZPUserDataManager::takeOffsetEcho(engine::Object* reply) {
  auto* repeated =
      dynamic_cast<engine::String*>(dynamic_cast<engine::Dictionary*>(reply)
                                        ? static_cast<engine::Dictionary*>(reply)->objectForKey("repeated")
                                        : nullptr);
  // A repeat of a call whose first reply was lost: when the stored values
  // were read from the backend since, they already hold its offsets.
  const bool alreadyHeld = repeated && repeated->boolValue() && offsetKeyBaseRefreshed_;
  settings()->RemoveObjectForKey(kOffsetCallKey);
  settings()->synchronize();
  return !alreadyHeld;
}

void ZPUserDataManager::SaveOffsetUserDataToServer(engine::Dictionary* dict) {
  // Only the wish is noted, not the dictionary, since its offsets go stale when the running call
  // succeeds. With 10 stored and 5 on its way, a current value of 17 gives offset 7 now but 2 once
  // 15 is stored; SaveOffsetUserData computes it anew.
  if (offsetInFlight_) {
    pendingSaveOffset_ = true;
    return;
  }
  offsetInFlight_ = true;
  JSONRPCClient::CallServerMethodWithParams(
      this, ENGINE_OBJECT_HANDLER(ZPUserDataManager::SaveOffsetDataSuccess), this,
      ENGINE_OBJECT_HANDLER(ZPUserDataManager::SaveOffsetDataFailed), "User.setOffsetData",
      quoted(GetUserIdWithPrefix()), typedJSON(dict), quoted(offsetCallKey()), kNull);
}

void ZPUserDataManager::SaveOffsetDataSuccess(engine::Object* reply) {
  // takeOffsetEcho stands first so that the key is dropped even when there is no user object. Here
  // the whole reply holds the offsets, not an entry in it.
  if (takeOffsetEcho(reply) && user_)
    user_->UpdateOffsetUserDataDictionary(
        ZPDynamoDBParser::decodeWithValue(dynamic_cast<engine::Dictionary*>(reply)));
  postResult(kSaveOffsetDataCallCompleted, true);
  offsetCallEnded();
}

// The key stays in the settings, so the next offset call of either kind carries it again.
void ZPUserDataManager::SaveOffsetDataFailed(engine::Object*) {
  quandor::QNDErrorReporter::Report("Save Offset Data Failed",
                                    "Save Offset Data Failed for userID : " + GetUserIdWithPrefix());
  postResult(kSaveOffsetDataCallCompleted, false);
  offsetCallEnded();
}

void ZPUserDataManager::UpdateOffsetDataToServer(engine::Dictionary* changed, engine::Dictionary* offsets,
                                                 std::function<void()> rebuild) {
  // Shares the flag with SaveOffsetUserDataToServer because both use the one stored key: two calls
  // at once would carry the same key. Only the latest rebuild is kept, and it has to compute its
  // dictionaries when run, as these may be outdated by then.
  if (offsetInFlight_) {
    pendingUpdateOffset_ = std::move(rebuild);
    return;
  }
  offsetInFlight_ = true;
  JSONRPCClient::CallServerMethodWithParams(
      this, ENGINE_OBJECT_HANDLER(ZPUserDataManager::UpdateOffsetDataSuccess), this,
      ENGINE_OBJECT_HANDLER(ZPUserDataManager::UpdateOffsetDataFailed), "User.updateOffSetData",
      quoted(GetUserIdWithPrefix()), typedJSON(changed), typedJSON(offsets), quoted(offsetCallKey()), kNull);
}

void ZPUserDataManager::UpdateOffsetDataSuccess(engine::Object* reply) {
  if (takeOffsetEcho(reply) && user_)
    user_->UpdateOffsetUserDataDictionary(ZPDynamoDBParser::decodeWithValue(dictAt(reply, "OFFSETDATA")));
  offsetCallEnded();
}

// Unlike SaveOffsetDataFailed it neither reports nor notifies; the key is kept and a waiting call
// gets its turn.
void ZPUserDataManager::UpdateOffsetDataFailed(engine::Object*) { offsetCallEnded(); }

void ZPUserDataManager::offsetCallEnded() {
  // Cleared first, or the call started below would only queue itself again.
  offsetInFlight_ = false;
  if (pendingUpdateOffset_) {
    // Moved out and emptied before it runs, since rebuild may itself lead to a new waiting
    // function, which clearing afterwards would erase. When a plain offset save waits too, its
    // flag stays set until a later offset call ends.
    std::function<void()> rebuild = std::move(pendingUpdateOffset_);
    pendingUpdateOffset_ = nullptr;
    rebuild();
  } else if (pendingSaveOffset_) {
    pendingSaveOffset_ = false;
    SaveOffsetUserData();
  }
}

// ---- Conveniences

void ZPUserDataManager::SaveModifiedUserData() {
  // Before the record is initialised there are no loaded values to compare with, and missing ones
  // read as empty, so untouched members could pass for changes.
  if (user_ && user_->getInitialised()) SaveUserDataToServer(user_->GetModifiedUserDataDictionary());
}

void ZPUserDataManager::SaveOffsetUserData() {
  if (user_ && user_->getInitialised()) SaveOffsetUserDataToServer(user_->GetOffsetUserDataDictionary());
}

void ZPUserDataManager::SaveUserDataToLocal() {
  if (!user_ || !user_->getInitialised()) return;
  engine::Dictionary* local = engine::Dictionary::create();
  user_->SetUserDataDictionary(local);
  engine::Dictionary* pending = engine::Dictionary::create();
  // Copied because the record owns the modified dictionary and rebuilds it for the next save. The
  // fields are stored with the id they belong to, beside the full set of members.
  ZPUserData::UpdateDictionary(user_->GetModifiedUserDataDictionary(), pending);
  local->setObject(pending, kPendingFieldsKey);
  local->setObject(QNDString::createWithString(GetUserIdWithPrefix()), kPendingOwnerKey);
  QNDUserDefaults* s = settings();
  s->setObject(local, kLocalDataKey);
  s->setObject(QNDString::createWithDouble(offsetPoints_), "ZRC_OFFSET_POINTS");
  s->synchronize();
}

// ---- Rewards-club points

void ZPUserDataManager::AddZephRewardPoints(double points) {
  // Counted and written to settings before the call, so the points outlast a kill or a failure.
  // Adding 50 to 0 makes 50 pending; a reply accepting 50 with total 250 brings pending back to 0
  // and sets the balance to 250.
  offsetPoints_ += points;
  settings()->setObject(QNDString::createWithDouble(offsetPoints_), "ZRC_OFFSET_POINTS");
  settings()->synchronize();
  JSONRPCClient::CallServerMethodWithParams(
      this, ENGINE_OBJECT_HANDLER(ZPUserDataManager::AddZephRewardPointsSuccess), this,
      ENGINE_OBJECT_HANDLER(ZPUserDataManager::AddZephRewardPointsFailed), "User.setRewardPoints",
      quoted(GetUserIdWithPrefix()), quandor::NumberToString(points), kNull);
}

void ZPUserDataManager::ResetZephRewardPoints() {
  // The balance drops to 0 without waiting for the reply; pending points are left as they are.
  rewardPoints_ = 0;
  JSONRPCClient::CallServerMethodWithParams(
      this, ENGINE_OBJECT_HANDLER(ZPUserDataManager::AddZephRewardPointsSuccess), this,
      ENGINE_OBJECT_HANDLER(ZPUserDataManager::AddZephRewardPointsFailed), "User.unsetRewardPoints", kNull);
}

void ZPUserDataManager::AddZephRewardPointsSuccess(engine::Object* reply) {
  engine::Dictionary* data = dictAt(reply, "data");
  engine::String* accepted = stringAt(data, "rewardPoint");
  engine::String* total = stringAt(data, "totalPoints");
  // Subtracts what was accepted instead of clearing, so points added while the call was running
  // stay pending. Either number may be absent from the reply and then changes nothing.
  if (accepted) offsetPoints_ -= accepted->doubleValue();
  if (total) rewardPoints_ = total->doubleValue();
  settings()->setObject(QNDString::createWithDouble(offsetPoints_), "ZRC_OFFSET_POINTS");
  settings()->synchronize();
  completeStep(kBasicLoading);
}

void ZPUserDataManager::AddZephRewardPointsFailed(engine::Object*) { failStep(kBasicLoading); }

}  // namespace zephrin
