/*
 * Keeps one player's club membership in step with a JSON-RPC backend. Loading runs as a chain of
 * callbacks: tier table, then membership, then a signed save if the player is new or has pending
 * points; becomeInitialized or failInitialize ends it. After that, AddPoints and AddPurchaseData
 * each ask for the server time and send their signed write from the time callback. total_ is the
 * balance shown to the game, pending_ the part the backend has not acknowledged, and sending_ the
 * amount the last points write took from pending_. The loading_ flag tells the shared time-failure
 * handler whether a load is waiting for an outcome.
 */
#include "publisher/rewards/ZephRewardsClubManager.h"

#include <cstdint>
#include <cstdlib>

#include "engine/Dictionary.h"
#include "engine/Log.h"
#include "engine/String.h"
#include "framework/JSONRPCClient.h"
#include "framework/MD5.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "publisher/rewards/RewardsClubNotifications.h"
#include "publisher/userdata/ZPDynamoDBParser.h"

#ifndef QND_ZRC_LIVE_URL
#define QND_ZRC_LIVE_URL ""
#endif
#ifndef QND_ZRC_STAGE_URL
#define QND_ZRC_STAGE_URL ""
#endif
#ifndef QND_ZRC_SALT
#define QND_ZRC_SALT ""
#endif

namespace zephrin {

using quandor::JSONRPCClient;
using quandor::QNDString;

namespace {

// Closes the argument list of every server call below, after the call's own parameters if it has
// any.
const char* const kNull = "__null__";
const char* const kNotInitialized = "[ZRC] : ERROR - ZRCManager not initialized!";

struct Settings {
  std::string live = QND_ZRC_LIVE_URL;
  std::string stage = QND_ZRC_STAGE_URL;
  std::string salt = QND_ZRC_SALT;
};

// One copy shared by the static setters and the manager. It starts from the build's values, and
// DiscardForTesting assigns a fresh Settings to return to them.
Settings& settings() {
  static Settings s;
  return s;
}

// Hands out a reference to the pointer itself, so GetInstance can fill the slot and
// DiscardForTesting can empty it for a new manager.
ZephRewardsClubManager*& instanceSlot() {
  static ZephRewardsClubManager* instance = nullptr;
  return instance;
}

void post(const char* name) {
  quandor::QNDNotificationCenter::sharedNotificationCenter()->postNotification(name);
}

// A null or non-dictionary object gives null, so lookups can be chained through a reply of unknown
// shape and checked once at the end.
engine::Object* member(engine::Object* o, const char* key) {
  auto* d = dynamic_cast<engine::Dictionary*>(o);
  return d ? d->objectForKey(key) : nullptr;
}

engine::Dictionary* dictionary(engine::Object* o, const char* key) {
  return dynamic_cast<engine::Dictionary*>(member(o, key));
}

// The text a reply value stands for: a parsed string keeps its JSON escapes,
// which are undone here; "" for a missing value.
std::string textOf(engine::Object* o) {
  // Anything but a string object, null included, reads as empty text, which the number readers
  // below turn into 0.
  auto* s = dynamic_cast<engine::String*>(o);
  if (!s) return std::string();
  auto* q = dynamic_cast<QNDString*>(s);
  if (q && q->isString()) {
    std::string text;
    // If the escapes cannot be undone, the text is returned as it was parsed.
    if (ZPDynamoDBParser::UnescapeJSONString(q->text(), &text)) return text;
  }
  return s->text();
}

// Read the C library's way: a missing or non-numeric text reads 0.
double doubleOf(engine::Object* o) { return std::strtod(textOf(o).c_str(), nullptr); }
long wholeOf(engine::Object* o) { return std::strtol(textOf(o).c_str(), nullptr, 10); }

// text as a JSON string body, every quote, backslash and control byte escaped.
std::string escaped(const std::string& text) {
  // QuoteJSONString adds the surrounding quotes, and these are cut off again because a String-kind
  // QNDString holds just the body. Two characters go, one at each end.
  const std::string quoted = ZPDynamoDBParser::QuoteJSONString(text);
  return quoted.substr(1, quoted.size() - 2);
}

// A member of a data object: the text, sent as a JSON string. Masked for the
// log when the text is personal.
void addText(engine::Dictionary* d, const char* key, const std::string& text, bool masked) {
  auto* s = new QNDString(masked ? "***" : escaped(text), QNDString::Kind::String);
  // The dictionary must hold its own reference here, since the next line gives up the one from
  // new.
  d->setObject(s, key);
  s->release();
}

std::string pointsText(double points) { return QNDString::createWithDouble(points)->text(); }

// The server time of a time reply ("data" -> "currentTime"), or null.
engine::Object* serverTime(engine::Object* reply) { return member(dictionary(reply, "data"), "currentTime"); }

// Whole number of a write's reply "status" (200 is success).
bool writeSucceeded(engine::Object* reply) { return wholeOf(member(reply, "status")) == 200; }

// The salt goes last, after one more "|". The order of the fields in text is part of the
// signature, so it has to stay the order the backend expects.
std::string signatureOf(const std::string& text) { return MD5::digestString(text + "|" + settings().salt); }

// The authority of a URL ("host[:port]") names this machine.
bool isLoopbackHost(const std::string& authority) {
  std::string host;
  // An IPv6 host has colons of its own, so it is cut after the closing bracket and not at the
  // first colon: "[::1]:8080" gives "[::1]". With no closing bracket, npos + 1 wraps to 0 and the
  // host is empty, which matches nothing.
  if (!authority.empty() && authority[0] == '[')
    host = authority.substr(0, authority.find(']') + 1);
  else
    host = authority.substr(0, authority.find(':'));
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace

ZephRewardsClubManager* ZephRewardsClubManager::GetInstance() {
  ZephRewardsClubManager*& slot = instanceSlot();
  if (!slot) slot = new ZephRewardsClubManager();
  return slot;
}

void ZephRewardsClubManager::DiscardForTesting() {
  ZephRewardsClubManager*& slot = instanceSlot();
  if (slot) {
    // The table is released here and the pointer cleared, so a late reply that still reaches the
    // old manager finds no table instead of a dangling one.
    engine::safeRelease(slot->tiers_);
    slot->tiers_ = nullptr;
    slot->autorelease();  // replies still in flight keep their own reference
  }
  slot = nullptr;
  settings() = Settings();
}

void ZephRewardsClubManager::SetEndpoints(const std::string& live, const std::string& stage) {
  settings().live = live;
  settings().stage = stage;
}

void ZephRewardsClubManager::SetSigningSalt(const std::string& salt) { settings().salt = salt; }

bool ZephRewardsClubManager::IsEndpointAllowed(const std::string& url) {
  if (url.rfind("https://", 0) == 0) return url.size() > 8;
  if (url.rfind("http://", 0) != 0) return false;
  const std::string rest = url.substr(7);
  return isLoopbackHost(rest.substr(0, rest.find('/')));
}

void ZephRewardsClubManager::Initialize(ZRCMode mode, const std::string& email, const std::string& socialId,
                                        const std::string& firstName, const std::string& lastName,
                                        const std::string& gender, double pendingPoints) {
  if (initialized_) {
    engine::log("[ZRC] : ERROR - ZRCManager cannot be re-initialized!");
    return;
  }
  socialId_ = socialId;
  email_ = email;
  firstName_ = firstName;
  lastName_ = lastName;
  gender_ = gender;
  // The caller's points become the whole pending amount. With 25 pending and 100 on the backend,
  // the chain ends with a total of 125 and a save that carries 25.
  pending_ = pendingPoints;
  // The branch for a new member adds pending_ to this total, so it has to start from 0 on each
  // run.
  total_ = 0;
  endpoint_ = mode == ZRCModeLive ? settings().live : settings().stage;
  // Set before the checks below, since failInitialize is what clears it again. From here until the
  // chain ends, a failed time request counts as a failed load.
  loading_ = true;
  if (!IsEndpointAllowed(endpoint_)) {
    failInitialize("[ZRC] : ERROR - the rewards club's address is neither HTTPS nor loopback");
    return;
  }
  if (settings().salt.empty()) {
    failInitialize("[ZRC] : ERROR - no signing salt is set");
    return;
  }
  GetZRCDataFromServer();
}

// The common end of a failed load. loading_ is cleared before the event is posted, so an observer
// finds the manager no longer loading.
void ZephRewardsClubManager::failInitialize(const char* line) {
  engine::log("%s", line);
  loading_ = false;
  post(ZRCEvents::kOnInitializeFailed);
}

void ZephRewardsClubManager::becomeInitialized() {
  // Set before the event, so an observer may call AddPoints or GetTier straight from its handler
  // without being refused.
  initialized_ = true;
  loading_ = false;
  // The tier the loaded total stands in, so the first upgrade check starts
  // from it and not from 0.
  GetCurrentTier();
  post(ZRCEvents::kOnInitialize);
}

void ZephRewardsClubManager::GetZRCDataFromServer() {
  engine::log("[ZRC] : Server Call - GameData.getZRCGameData");
  JSONRPCClient::CallServerURLWithParams(
      endpoint_, this, ENGINE_OBJECT_HANDLER(ZephRewardsClubManager::OnZRCDataReadFromServerSuccess), this,
      ENGINE_OBJECT_HANDLER(ZephRewardsClubManager::OnZRCDataReadFromServerFailed), "GameData.getZRCGameData",
      kNull);
}

// A reply can arrive and still lack the table. A missing or mistyped level of data, content or
// tierData leaves tiers null and is handled as a failed call.
void ZephRewardsClubManager::OnZRCDataReadFromServerSuccess(engine::Object* reply) {
  auto* tiers =
      dynamic_cast<engine::Array*>(member(dictionary(dictionary(reply, "data"), "content"), "tierData"));
  if (!tiers) {
    OnZRCDataReadFromServerFailed(reply);
    return;
  }
  engine::log("[ZRC] : Success - GameData.getZRCGameData");
  // The setter retains the array, which belongs to the reply and would otherwise go with it. The
  // table must be in place before becomeInitialized works out the tier.
  setTierInfoArray(tiers);
  GetUserDataFromServer();
}

void ZephRewardsClubManager::OnZRCDataReadFromServerFailed(engine::Object*) {
  failInitialize("[ZRC] : Failed - GameData.getZRCGameData");
}

void ZephRewardsClubManager::GetUserDataFromServer() {
  engine::log("[ZRC] : Server Call - ZephRewardClub.getZephRewards");
  JSONRPCClient::CallServerURLWithParams(
      endpoint_, this, ENGINE_OBJECT_HANDLER(ZephRewardsClubManager::OnUserDataReadFromServerSuccess), this,
      ENGINE_OBJECT_HANDLER(ZephRewardsClubManager::OnUserDataReadFromServerFailed),
      "ZephRewardClub.getZephRewards", ZPDynamoDBParser::QuoteJSONString(email_), kNull);
}

// Decides between three cases: a member with nothing pending is ready at once, a member with
// pending points is credited by a save, and an empty data object means a new member, who is
// enrolled by a save.
void ZephRewardsClubManager::OnUserDataReadFromServerSuccess(engine::Object* reply) {
  engine::Dictionary* data = dictionary(reply, "data");
  if (!data) {
    OnUserDataReadFromServerFailed(reply);
    return;
  }
  engine::log("[ZRC] : Success - ZephRewardClub.getZephRewards");
  if (data->count() > 0) {
    // For a known member the backend's names replace those from the social profile, and the save
    // then sends and signs them. A new member keeps the profile's.
    firstName_ = textOf(data->objectForKey("firstName"));
    lastName_ = textOf(data->objectForKey("lastName"));
    gender_ = textOf(data->objectForKey("gender"));
    joiningDate_ = doubleOf(data->objectForKey("joiningDate"));
    const double points = doubleOf(data->objectForKey("zephPoints"));
    // Written as a negation so that a NaN also counts as nothing pending. Zero and negative
    // amounts are set to 0 and no write is made.
    if (!(pending_ > 0)) {
      pending_ = 0;
      total_ = points;
      becomeInitialized();
      return;
    }
    total_ = points + pending_;
  } else {
    // total_ is still 0 from Initialize, so it becomes the pending amount. A new member with 0
    // points is saved too, because that save is the enrolment.
    total_ += pending_;
  }
  SaveUserDataToServer();
}

void ZephRewardsClubManager::OnUserDataReadFromServerFailed(engine::Object*) {
  failInitialize("[ZRC] : Failed - ZephRewardClub.getZephRewards");
}

// First half of each signed write. The time goes into both the data and the signature, so the
// write can be built only in the withTime callback. The three kinds of write share one failure
// handler.
void ZephRewardsClubManager::askServerTime(engine::ObjectHandler withTime) {
  JSONRPCClient::CallServerURLWithParams(
      endpoint_, this, withTime, this,
      ENGINE_OBJECT_HANDLER(ZephRewardsClubManager::OnServerTimeReadFromServerFailed),
      "ZephRewardClub.getServerTime", ZPDynamoDBParser::QuoteJSONString(email_), kNull);
}

// Also called by the time callbacks when a reply holds no time. Outside the load chain pending_ is
// left as it was, so the next points write still includes those points.
void ZephRewardsClubManager::OnServerTimeReadFromServerFailed(engine::Object*) {
  engine::log("[ZRC] : Failed - ZephRewardClub.getServerTime");
  // Inside the load chain the loading step waits for an outcome: give it one.
  if (loading_) failInitialize("[ZRC] : Failed - ZephRewardClub.setZephRewards");
}

void ZephRewardsClubManager::SaveUserDataToServer() {
  askServerTime(ENGINE_OBJECT_HANDLER(ZephRewardsClubManager::SaveUserDataToServerWithTime));
}

void ZephRewardsClubManager::SaveUserDataToServerWithTime(engine::Object* reply) {
  engine::Object* timeValue = serverTime(reply);
  if (!timeValue) {
    OnServerTimeReadFromServerFailed(reply);
    return;
  }
  engine::log("[ZRC] : Server Call - ZephRewardClub.setZephRewards");
  const auto time = static_cast<int32_t>(wholeOf(timeValue));
  // The points are turned into text once, and the same text goes into the data and the signature.
  // Formatting them separately could make the two differ.
  const std::string points = pointsText(pending_);
  // Records what this write carries, so its success handler can subtract exactly that from
  // pending_.
  sending_ = pending_;
  // Builds the same object twice: masked for the log line, unmasked for the request. A new
  // personal field must pass masked on to addText, or it would appear in the log.
  auto build = [&](bool masked) {
    engine::Dictionary* d = engine::Dictionary::create();
    addText(d, "email", email_, masked);
    addText(d, "firstName", firstName_, masked);
    addText(d, "lastName", lastName_, masked);
    addText(d, "gender", gender_, masked);
    addText(d, "zephPoints", points, false);
    d->setObject(QNDString::createWithLong(time), "seed");
    return quandor::QNDJSONParser::GetJsonString(d);
  };
  // Signs the raw texts, while the data object holds them JSON-escaped. A name with a quote in it
  // is therefore signed without the backslash.
  const std::string signature = signatureOf(email_ + "|" + firstName_ + "|" + lastName_ + "|" + gender_ +
                                            "|" + points + "|" + quandor::NumberToString(time));
  engine::log("[ZRC] : User Blob %s", build(true).c_str());
  JSONRPCClient::CallServerURLWithParams(
      endpoint_, this, ENGINE_OBJECT_HANDLER(ZephRewardsClubManager::OnSaveUserDataWriteToServerSuccess),
      this, ENGINE_OBJECT_HANDLER(ZephRewardsClubManager::OnSaveUserDataWriteToServerFailed),
      "ZephRewardClub.setZephRewards", build(false), ZPDynamoDBParser::QuoteJSONString(signature), kNull);
}

// The call itself succeeding is not enough: a reply whose status is missing or not 200 ends the
// load as failed, and pending_ keeps its points.
void ZephRewardsClubManager::OnSaveUserDataWriteToServerSuccess(engine::Object* reply) {
  if (!writeSucceeded(reply)) {
    initialized_ = false;
    failInitialize("[ZRC] : Failed - ZephRewardClub.setZephRewards");
    return;
  }
  // With 25 pending and 25 sent, nothing is left waiting. total_ already includes these points, so
  // it is not touched.
  pending_ -= sending_;
  sending_ = 0;
  // Set before becomeInitialized posts its event, so an observer can already read the flag. A
  // member loaded without a save does not get it.
  welcome_ = true;
  engine::log("[ZRC] : Success - ZephRewardClub.setZephRewards");
  becomeInitialized();
}

// pending_ stays untouched, since the backend has acknowledged nothing.
void ZephRewardsClubManager::OnSaveUserDataWriteToServerFailed(engine::Object*) {
  sending_ = 0;
  failInitialize("[ZRC] : Failed - ZephRewardClub.setZephRewards");
}

void ZephRewardsClubManager::UpdateZRCInfoToServer() {
  askServerTime(ENGINE_OBJECT_HANDLER(ZephRewardsClubManager::UpdateZRCInfoToServerWithTime));
}

void ZephRewardsClubManager::UpdateZRCInfoToServerWithTime(engine::Object* reply) {
  engine::Object* timeValue = serverTime(reply);
  if (!timeValue) {
    OnServerTimeReadFromServerFailed(reply);
    return;
  }
  engine::log("[ZRC] : Server Call - ZephRewardClub.updateZephRewards");
  const auto time = static_cast<int32_t>(wholeOf(timeValue));
  const std::string points = pointsText(pending_);
  // Read when the time arrives and not when the write was asked for, so points added in between
  // are part of this amount.
  sending_ = pending_;
  // The update sends less than the save: the e-mail identifies the member and the names are left
  // out. The seed is sent as a string here, while the save sends it as a number.
  auto build = [&](bool masked) {
    engine::Dictionary* d = engine::Dictionary::create();
    addText(d, "email", email_, masked);
    addText(d, "zephPoints", points, false);
    addText(d, "seed", quandor::NumberToString(time), false);
    return quandor::QNDJSONParser::GetJsonString(d);
  };
  // Must list the same values as the data object above, in this order. A field added to one needs
  // adding to the other.
  const std::string signature = signatureOf(email_ + "|" + points + "|" + quandor::NumberToString(time));
  engine::log("[ZRC] : Data to Server : %s", build(true).c_str());
  JSONRPCClient::CallServerURLWithParams(
      endpoint_, this, ENGINE_OBJECT_HANDLER(ZephRewardsClubManager::OnUpdateZRCInfoToServerSuccess), this,
      ENGINE_OBJECT_HANDLER(ZephRewardsClubManager::OnUpdateZRCInfoToServerFailed),
      "ZephRewardClub.updateZephRewards", build(false), ZPDynamoDBParser::QuoteJSONString(signature), kNull);
}

void ZephRewardsClubManager::OnUpdateZRCInfoToServerSuccess(engine::Object* reply) {
  // A status other than 200 goes through the failure handler, so observers get the failed event
  // and the points stay pending.
  if (!writeSucceeded(reply)) {
    OnUpdateZRCInfoToServerFailed(reply);
    return;
  }
  // Only what this write carried is acknowledged; points added meanwhile go
  // with the next write.
  pending_ -= sending_;
  sending_ = 0;
  post(ZRCEvents::kOnPointUpdateSuccess);
  engine::log("[ZRC] : Success - ZephRewardClub.updateZephRewards");
  // Asks for a new server time and writes again until nothing is left. With pending_ at 0 the
  // chain stops here.
  if (pending_ > 0) UpdateZRCInfoToServer();
}

// There is no retry from here. If a write of 10 fails and 5 points are added later, pending_ is 15
// and the next write carries all of them.
void ZephRewardsClubManager::OnUpdateZRCInfoToServerFailed(engine::Object*) {
  sending_ = 0;
  post(ZRCEvents::kOnPointUpdateFailed);
  engine::log("[ZRC] : Failed - ZephRewardClub.updateZephRewards");
}

void ZephRewardsClubManager::AddPurchaseDataToServer() {
  askServerTime(ENGINE_OBJECT_HANDLER(ZephRewardsClubManager::AddPurchaseDataToServerWithTime));
}

void ZephRewardsClubManager::AddPurchaseDataToServerWithTime(engine::Object* reply) {
  engine::Object* timeValue = serverTime(reply);
  if (!timeValue) {
    OnServerTimeReadFromServerFailed(reply);
    return;
  }
  engine::log("[ZRC] : Server Call - ZephPurchases.updatePurchase");
  const auto time = static_cast<int32_t>(wholeOf(timeValue));
  // Only the e-mail is personal, so the purchase texts appear in the log as they are.
  auto build = [&](bool masked) {
    engine::Dictionary* d = engine::Dictionary::create();
    addText(d, "email", email_, masked);
    addText(d, "appid", purchaseAppId_, false);
    addText(d, "item", purchaseItem_, false);
    addText(d, "amount", purchaseAmount_, false);
    addText(d, "platform", purchasePlatform_, false);
    d->setObject(timeValue, "seed");
    return quandor::QNDJSONParser::GetJsonString(d);
  };
  // The fields are signed in the order e-mail, app id, item, amount, platform, time, and
  // signatureOf then adds the salt.
  const std::string signature =
      signatureOf(email_ + "|" + purchaseAppId_ + "|" + purchaseItem_ + "|" + purchaseAmount_ + "|" +
                  purchasePlatform_ + "|" + quandor::NumberToString(time));
  engine::log("[ZRC] : Data to Server : %s", build(true).c_str());
  JSONRPCClient::CallServerURLWithParams(
      endpoint_, this, ENGINE_OBJECT_HANDLER(ZephRewardsClubManager::OnAddPurchaseDataToServerSuccess), this,
      ENGINE_OBJECT_HANDLER(ZephRewardsClubManager::OnAddPurchaseDataToServerFailed),
      "ZephPurchases.updatePurchase", build(false), ZPDynamoDBParser::QuoteJSONString(signature), kNull);
}

// A purchase report touches neither total_ nor pending_. Points for a purchase have to come
// through AddPoints.
void ZephRewardsClubManager::OnAddPurchaseDataToServerSuccess(engine::Object* reply) {
  if (!writeSucceeded(reply)) {
    OnAddPurchaseDataToServerFailed(reply);
    return;
  }
  post(ZRCEvents::kOnPurchaseUpdateSuccess);
  engine::log("[ZRC] : Success - ZephPurchases.updatePurchase");
}

void ZephRewardsClubManager::OnAddPurchaseDataToServerFailed(engine::Object*) {
  post(ZRCEvents::kOnPurchaseUpdateFailed);
  engine::log("[ZRC] : Failed - ZephPurchases.updatePurchase");
}

// The total rises at once, so the game sees the points and a tier upgrade before the backend
// answers. A failed write does not take them back from total_.
void ZephRewardsClubManager::AddPoints(double points) {
  if (!initialized_) {
    engine::log("%s", kNotInitialized);
    return;
  }
  total_ += points;
  pending_ += points;
  // Must follow the change to total_, which the check compares with the table.
  CheckForTierUpgrade();
  UpdateZRCInfoToServer();
}

void ZephRewardsClubManager::AddPurchaseData(const std::string& appId, const std::string& item,
                                             const std::string& amount, const std::string& platform) {
  if (!initialized_) {
    engine::log("%s", kNotInitialized);
    return;
  }
  // Kept in fields because the request is built only when the server time arrives, after this call
  // has returned.
  purchaseAppId_ = appId;
  purchaseItem_ = item;
  purchaseAmount_ = amount;
  purchasePlatform_ = platform;
  AddPurchaseDataToServer();
}

// Recomputes from the whole table and overwrites currentTier_. If id 0 has max_points 100 and id 1
// has 500, a total of 99 gives 0, 100 gives 1 and 500 gives 2. Later matches replace earlier ones,
// so the result depends on the entries being in rising order.
int ZephRewardsClubManager::GetCurrentTier() {
  currentTier_ = 0;
  if (tiers_) {
    for (engine::Object* entry : *tiers_) {
      if (total_ >= doubleOf(member(entry, "max_points")))
        currentTier_ = static_cast<int>(wholeOf(member(entry, "id"))) + 1;
    }
  }
  // Reaching max_points of the entry with id 4 would give 5, so the top tier is held at 4.
  if (currentTier_ == 5) currentTier_ = 4;
  return currentTier_;
}

// The 0 returned before initialisation is also a real tier. A caller that must tell them apart
// asks IsZRCInitialized.
int ZephRewardsClubManager::GetTier() {
  if (!initialized_) {
    engine::log("%s", kNotInitialized);
    return 0;
  }
  return GetCurrentTier();
}

void ZephRewardsClubManager::CheckForTierUpgrade() {
  // currentTier_ doubles as the index of the entry whose max_points ends the current tier. Past
  // the end of the table there is nothing left to reach.
  if (!tiers_ || currentTier_ < 0 || static_cast<std::size_t>(currentTier_) >= tiers_->count()) return;
  engine::Object* entry = tiers_->objectAtIndex(static_cast<std::size_t>(currentTier_));
  if (total_ < doubleOf(member(entry, "max_points"))) return;
  // Moves one tier per call even if the total passes several limits. From 4 the field goes to 5
  // without an event, and in a table of five entries the check above then stops further steps.
  // GetCurrentTier brings the field back to 4.
  const int before = currentTier_++;
  if (before != 4) post(ZRCEvents::kOnTierUpgrade);
}

double ZephRewardsClubManager::GetPoints() {
  if (!initialized_) {
    engine::log("%s", kNotInitialized);
    return 0;
  }
  return total_;
}

double ZephRewardsClubManager::GetTierMaxPoints(int index) {
  if (!initialized_) {
    engine::log("%s", kNotInitialized);
    return 0;
  }
  // The index is tested for being negative before the cast, which would turn -1 into a huge
  // unsigned number. A 0 can therefore mean a bad index as well as an entry without max_points.
  if (!tiers_ || index < 0 || static_cast<std::size_t>(index) >= tiers_->count()) return 0;
  return doubleOf(member(tiers_->objectAtIndex(static_cast<std::size_t>(index)), "max_points"));
}

// Returns the full tier entries, not a list of numbers. The manager keeps ownership, so a caller
// that holds the array beyond the next table load needs its own reference.
engine::Array* ZephRewardsClubManager::GetTierMaxPoints() {
  if (!initialized_) {
    engine::log("%s", kNotInitialized);
    return nullptr;
  }
  return tiers_;
}

bool ZephRewardsClubManager::IsWelcomePopupActive() {
  const bool active = welcome_;
  welcome_ = false;
  return active;
}

}  // namespace zephrin
