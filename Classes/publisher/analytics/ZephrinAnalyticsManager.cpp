/*
 * Turns game events into sink calls: in-house and Kontagent texts pass through TrackInHouseEvent
 * and TrackKontagentEvent, while the other sinks are called directly behind a null test. Apart
 * from the social one, each initialiser creates its sink with an id or key read from the user
 * defaults, and the matching re-initialiser replaces and stores it. The initialisers do not start
 * sessions themselves; a sink created after StartSession gets its session from a re-initialiser,
 * which consults sessionStarted_, or from another StartSession. The loading trackers share two
 * timestamps, so TrackStartGameLoading has to come before the steps and the finish.
 */
#include "publisher/analytics/ZephrinAnalyticsManager.h"

#include <cstdlib>

#include "engine/Clock.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "publisher/analytics/ZPAdvanceAnalyticsManager.h"
#include "publisher/analytics/ZPGameAnalyticsManagers.h"
#include "publisher/analytics/ZPInHouseAnalytics.h"
#include "publisher/analytics/ZPSocialAppEvents.h"

namespace zephrin {

namespace {

ZephrinAnalyticsManager* gShared = nullptr;

// Whole seconds in 32 bits, the type of loadingStart_ and loadingStep_; only differences between
// two readings are reported.
int32_t nowSeconds() { return static_cast<int32_t>(engine::clock().unixTime()); }

quandor::QNDUserDefaults* settings() { return quandor::QNDUserDefaults::standardUserDefaults(); }

// synchronize follows at once because the value is meant for the next launch and no other code in
// the hub flushes the settings.
void remember(const std::string& text, const char* key) {
  settings()->setString(text, key);
  settings()->synchronize();
}

// int64_t is long on some platforms and long long on others; the cast gives NumberToString the
// same type on all of them.
std::string numberText(int64_t n) { return quandor::NumberToString(static_cast<long long>(n)); }

// The social network's price: the C library's leading decimal number, 0 when none.
double priceAsDouble(const std::string& price) { return std::atof(price.c_str()); }
// Flurry's and Adjust's price: the framework's stream read, 0 when none.
float priceAsFloat(const std::string& price) { return quandor::StringToNumber<float>(price); }

// Shared by the checkout and the purchase event, so both carry the same fields. The price is not
// among them; it travels as the event's value.
AnalyticsParams purchaseParams(const std::string& product) {
  return {{"fb_num_items", "1"}, {"fb_currency", "USD"}, {"fb_content_id", product}};
}

}  // namespace

ZephrinAnalyticsManager* ZephrinAnalyticsManager::Shared() { return gShared; }

// The first hub wins. When one exists already, the argument is neither stored nor released, so its
// reference stays with the caller.
void ZephrinAnalyticsManager::SetShared(ZephrinAnalyticsManager* hub) {
  if (!gShared) gShared = hub;
}

ZephrinAnalyticsManager* ZephrinAnalyticsManager::GetInstance() {
  // The result is ignored because the variant registers itself through SetShared; gShared is read
  // again afterwards.
  if (!gShared) ZPBingoAnalyticsManager::GetInstance();
  return gShared;
}

// Drops the reference SetShared kept. The pointer must be null afterwards, or SetShared would turn
// the next hub away.
void ZephrinAnalyticsManager::DiscardSharedInstanceForTesting() {
  engine::safeRelease(gShared);
  gShared = nullptr;
}

ZephrinAnalyticsManager::ZephrinAnalyticsManager() = default;

// Releases the five sinks created with new. social_ is left out because it is borrowed and may be
// the static default sink.
ZephrinAnalyticsManager::~ZephrinAnalyticsManager() {
  engine::safeRelease(inHouse_);
  engine::safeRelease(kontagent_);
  engine::safeRelease(adjust_);
  engine::safeRelease(flurry_);
  engine::safeRelease(aam_);
}

std::string ZephrinAnalyticsManager::GetPlatform(int platform) {
  switch (platform) {
    case PlatFormIOS:
      return "iOS";
    case PlatFormAndroid:
      return "Android";
    case PlatFormAmazon:
      return "Amazon";
    case PlatFormWindows:
      return "Windows";
    default:
      return "";
  }
}

// Uses the file-extension helper because a product id is dotted like a file name: "com.game.pack5"
// gives "pack5".
std::string ZephrinAnalyticsManager::PackName(const std::string& productId) {
  return quandor::QNDString::getFileExtensionFromPath(productId);
}

// An in-house tracker that already has a version keeps it: after "1.0", a call with "1.1" changes
// only version_. The advanced manager is not touched either, as its version is an argument of
// InitializeAAM.
void ZephrinAnalyticsManager::SetVersion(const std::string& version) {
  version_ = version;
  if (inHouse_ && inHouse_->getVersion().empty()) inHouse_->setVersion(version);
}

// The names become part of the event texts, so they affect only later events: "coins" turns
// "source_primary" into "source_coins".
void ZephrinAnalyticsManager::SetInGameCurrencyNames(const std::string& primary,
                                                     const std::string& secondary) {
  primaryName_ = primary;
  secondaryName_ = secondary;
}

// ---- sinks

void ZephrinAnalyticsManager::InitializeInHouseAnalytics(const std::string& appId, int platform,
                                                         const std::string& url) {
  // A second call changes nothing, even with another app id or url.
  if (inHouse_) return;
  inHouse_ = new ZPInHouseAnalytics();
  // The user id is the one stored by an earlier ReinitializeInHouseAnalyticsWithUser. version_ may
  // still be empty here; SetVersion then fills it in later.
  inHouse_->Initialize(appId, settings()->getString(kInHouseUserKey), GetPlatform(platform), url, version_);
}

void ZephrinAnalyticsManager::ReinitializeInHouseAnalyticsWithUser(const std::string& userId) {
  // Without a tracker the id is not stored either, so the initialiser has to run first.
  if (!inHouse_ || userId == inHouse_->GetUserId()) return;
  if (inHouse_->GetSessionStarted()) {
    // The order matters: the running session is closed under the old user before the id changes,
    // and a new one opens under the new user.
    inHouse_->StopSession();
    inHouse_->SetUserID(userId);
    inHouse_->StartSession();
  } else if (sessionStarted_) {
    // The hub's session is on but the tracker's is not, for instance when the tracker was created
    // after StartSession. There is nothing to stop.
    inHouse_->SetUserID(userId);
    inHouse_->StartSession();
  }
  // Also reached when neither session is on; then only the stored id changes and the tracker keeps
  // its present one.
  remember(userId, kInHouseUserKey);
}

void ZephrinAnalyticsManager::InitializeKontagent(int mode) {
  if (kontagent_) return;
  kontagent_ = new ZPKontagentAdapter();
  // There is no default key, unlike for Flurry and Adjust: the key is the one
  // ReinitializeKontagent stored earlier.
  kontagent_->Initialize(settings()->getString(kKontagentKey), mode);
}

void ZephrinAnalyticsManager::ReinitializeKontagent(const std::string& key, int mode) {
  // An equal key returns before mode is looked at, so a new mode alone has no effect.
  if (!kontagent_ || key == kontagent_->GetLoggingKey()) return;
  kontagent_->Initialize(key, mode);
  if (kontagent_->GetSessionStarted()) kontagent_->StopSession();
  // Only the hub's flag decides on the restart. Flurry and Adjust also restart when just their own
  // session was on.
  if (sessionStarted_) kontagent_->StartSession();
  remember(key, kKontagentKey);
}

void ZephrinAnalyticsManager::InitializeFBAnalytics(const std::string&) {
  // The pointer is taken once and not refreshed, so an adapter must call
  // ZPSocialAppEvents::Install before this runs to receive the hub's events.
  if (!social_) social_ = ZPSocialAppEvents::Shared();
}

void ZephrinAnalyticsManager::InitializeFlurry(const std::string& defaultKey) {
  if (flurry_) return;
  flurry_ = new ZPFlurryAdapter();
  // A stored key beats the default: with "B" stored and "A" passed, the adapter gets "B".
  flurry_->Initialize(settings()->getString(kFlurryKey, defaultKey));
}

void ZephrinAnalyticsManager::ReinitializeFlurry(const std::string& key) {
  if (!flurry_ || key == flurry_->FlurryKey()) return;
  // Read before Initialize, so it tells about the session under the old key.
  const bool started = flurry_->GetSessionStarted();
  flurry_->Initialize(key);
  // Either flag is enough: the adapter's own session was running, or the hub's is and the adapter
  // came too late for StartSession.
  if (started || sessionStarted_) flurry_->StartSession();
  remember(key, kFlurryKey);
}

void ZephrinAnalyticsManager::InitializeAdjust(const std::string& defaultToken, int mode) {
  if (adjust_) return;
  adjust_ = new ZPAdjustAdapter();
  adjust_->Initialize(settings()->getString(kAdjustKey, defaultToken), mode);
}

void ZephrinAnalyticsManager::ReinitializeAdjust(const std::string& token, int mode) {
  // As with Kontagent, mode counts only when the token differs.
  if (!adjust_ || token == adjust_->AdjustKey()) return;
  const bool started = adjust_->GetSessionStarted();
  adjust_->Initialize(token, mode);
  if (started || sessionStarted_) adjust_->StartSession();
  remember(token, kAdjustKey);
}

void ZephrinAnalyticsManager::InitializeAAM(const std::string& appId, int platform,
                                            const std::string& version, int intervalSeconds) {
  if (aam_) return;
  aam_ = new ZPAdvanceAnalyticsManager();
  aam_->Initialize(appId, GetPlatform(platform), settings()->getString(kAAMUserKey), version,
                   intervalSeconds);
}

void ZephrinAnalyticsManager::ReinitializeAAMWithUser(const std::string& userId) {
  if (!aam_ || userId == aam_->GetUserId()) return;
  // Unlike the in-house tracker, this manager takes the new id in every session state, and a
  // running session goes on without a restart.
  aam_->SetUserID(userId);
  if (!aam_->GetSessionStarted() && sessionStarted_) aam_->StartSession();
  remember(userId, kAAMUserKey);
}

void ZephrinAnalyticsManager::StartSession() {
  // Set even when no sink exists yet, so that later re-initialisers know to start theirs.
  sessionStarted_ = true;
  if (inHouse_) inHouse_->StartSession();
  if (kontagent_) kontagent_->StartSession();
  if (flurry_) flurry_->StartSession();
  if (adjust_) adjust_->StartSession();
  if (aam_) aam_->StartSession();
  if (social_) social_->FbLogActivateApp();
}

// Flurry, Adjust and the advanced manager get no stop call. Their own flags can therefore differ
// from sessionStarted_ afterwards, and the re-initialisers ask the sink as well.
void ZephrinAnalyticsManager::StopSession() {
  sessionStarted_ = false;
  if (inHouse_) inHouse_->StopSession();
  if (kontagent_) kontagent_->StopSession();
}

void ZephrinAnalyticsManager::SetUserIDToFlurry(const std::string& userId) {
  if (flurry_) flurry_->SetUserID(userId);
}

std::string ZephrinAnalyticsManager::GetKontagentKey() const {
  return kontagent_ ? kontagent_->GetLoggingKey() : "";
}

std::string ZephrinAnalyticsManager::GetKontagentSenterId() const {
  // The sender id is asked for only once a key is set; without one the answer is empty.
  if (!kontagent_ || kontagent_->GetLoggingKey().empty()) return "";
  return kontagent_->GetKontagentSenderId();
}

// ---- forwarding

void ZephrinAnalyticsManager::TrackKontagentEvent(const std::string& st1, const std::string& st2,
                                                  const std::string& st3, const std::string& name,
                                                  const std::string& value, const std::string& level,
                                                  const std::string& data) {
  // An event sent before the adapter exists is dropped, not queued for later. The same holds for
  // the other forwarding trackers.
  if (kontagent_) kontagent_->LogEvent(st1, st2, st3, name, value, level, data);
}

void ZephrinAnalyticsManager::TrackInHouseEvent(const std::string& category, const std::string& action,
                                                const std::string& optLabel, const std::string& optValue1,
                                                const std::string& optValue2, const std::string& optValue3,
                                                const std::string& coins, const std::string& xp,
                                                const std::string& other) {
  if (inHouse_)
    inHouse_->TrackInhouseAnalytics(category, action, optLabel, optValue1, optValue2, optValue3, coins, xp,
                                    other);
}

void ZephrinAnalyticsManager::TrackGUIEvents(const std::string& a, const std::string& b, const std::string& c,
                                             const std::string& d, const std::string& e,
                                             const std::string& f) {
  // "gui" takes st1, so the arguments move up one place: a is st2, b is st3, c the name, and f
  // ends up as data.
  TrackKontagentEvent("gui", a, b, c, d, e, f);
}

void ZephrinAnalyticsManager::TrackFlurryEvent(const std::string& name, const AnalyticsParams& params) {
  if (flurry_) flurry_->LogCustomEvent(name, params);
}

void ZephrinAnalyticsManager::TrackAdjustEvent(const std::string& eventToken) {
  if (adjust_) adjust_->TrackEvent(eventToken);
}

void ZephrinAnalyticsManager::TrackAAMEvent(const std::string& name) {
  if (aam_) aam_->TrackStandardEvent(name);
}

void ZephrinAnalyticsManager::TrackCustomActivityStart(const std::string& name) {
  if (aam_) aam_->TrackActivityStart(name, "", "");
}

void ZephrinAnalyticsManager::TrackCustomActivityEnd(const std::string& name, long duration) {
  if (aam_) aam_->TrackActivityEnd(name, duration, "");
}

// ---- game events

void ZephrinAnalyticsManager::TrackGameSessionStart(const std::string& room, const std::string& extra,
                                                    const std::string& coins, const std::string& xp,
                                                    const std::string& other) {
  // This session is a stay in a game room and has no link to sessionStarted_. Start, end and quit
  // fill the same fields and differ only in the action, so keep them aligned.
  TrackInHouseEvent("player_action", "session_start", room, extra, "", "", coins, xp, other);
}

void ZephrinAnalyticsManager::TrackGameSessionEnd(const std::string& room, const std::string& extra,
                                                  const std::string& coins, const std::string& xp,
                                                  const std::string& other) {
  TrackInHouseEvent("player_action", "session_complete", room, extra, "", "", coins, xp, other);
}

void ZephrinAnalyticsManager::TrackGameSessionQuit(const std::string& room, const std::string& extra,
                                                   const std::string& coins, const std::string& xp,
                                                   const std::string& other) {
  TrackInHouseEvent("player_action", "session_quit", room, extra, "", "", coins, xp, other);
}

void ZephrinAnalyticsManager::TrackStartGameLoading() {
  // Both start equal: loadingStart_ stays put for the total, while loadingStep_ moves on with each
  // step. Without this call they remain 0 and the reported times would be counted from the Unix
  // epoch.
  loadingStart_ = loadingStep_ = nowSeconds();
  TrackInHouseEvent("sysops", "loading", "started_loading", "", "", "", "", "", "");
  TrackKontagentEvent("sysops", "loading", "", "started_loading", "", "", "");
  if (aam_) aam_->TrackLoadingStart();
}

void ZephrinAnalyticsManager::TrackLocalNotification(const std::string& text) {
  // Filed under the loading events, with the caller's text in the name field; the in-house tracker
  // does not get it.
  TrackKontagentEvent("sysops", "loading", "", text, "", "", "");
}

void ZephrinAnalyticsManager::TrackProductLoadSuccess() {
  TrackInHouseEvent("sysops", "loading", "iap_loading_success", "", "", "", "", "", "");
}

void ZephrinAnalyticsManager::TrackProductLoadFailed() {
  TrackInHouseEvent("sysops", "loading", "iap_loading_failed", "", "", "", "", "", "");
}

void ZephrinAnalyticsManager::TrackPurchaseValidationStart(const std::string& type,
                                                           const std::string& product,
                                                           const std::string& price,
                                                           const std::string& transaction,
                                                           const std::string& coins, const std::string& xp,
                                                           const std::string& other) {
  // type becomes part of the action: "iap" gives "purchase_iap". Cancel, failure and success build
  // the same action, so the stages of a purchase differ by label.
  TrackInHouseEvent("economy", "purchase_" + type, "validation_start", product, transaction, price, coins, xp,
                    other);
}

// Only the social sink hears of a checkout. The price text must start with its number: "4.99"
// gives 4.99, but "$4.99" gives 0.
void ZephrinAnalyticsManager::TrackCheckoutInitiated(const std::string& product, const std::string& price) {
  if (social_)
    social_->FbLogEvent("fb_mobile_initiated_checkout", priceAsDouble(price), purchaseParams(product));
}

void ZephrinAnalyticsManager::TrackPurchaseCancel(const std::string& type, const std::string& product,
                                                  const std::string& price, const std::string& coins,
                                                  const std::string& xp, const std::string& other,
                                                  const std::string& extra) {
  // extra takes the field where validation and success put the transaction.
  TrackInHouseEvent("economy", "purchase_" + type, "cancel", product, extra, price, coins, xp, other);
  // Kontagent gets at most the first 20 bytes of extra, the in-house event all of it. A shorter or
  // empty text passes unchanged, since substr from 0 cannot throw for its position.
  TrackKontagentEvent("gui", "purchase_cart", PackName(product) + "_purchase_cancel", extra.substr(0, 20), "",
                      "", "");
}

void ZephrinAnalyticsManager::TrackPurchaseFailure(const std::string& type, const std::string& product,
                                                   const std::string& price, const std::string& reason,
                                                   const std::string& coins, const std::string& xp,
                                                   const std::string& other, const std::string& extra) {
  // The two sinks learn different things: extra goes only to the in-house event, reason only to
  // Kontagent.
  TrackInHouseEvent("economy", "purchase_" + type, "fail", product, extra, price, coins, xp, other);
  TrackKontagentEvent("gui", "purchase_cart", PackName(product) + "_purchase_fail", reason, "", "", "");
}

void ZephrinAnalyticsManager::TrackPurchaseSuccess(const std::string& type, const std::string& product,
                                                   const std::string& price, const std::string& transaction,
                                                   const std::string& value, const std::string& coins,
                                                   const std::string& xp, const std::string& other) {
  const std::string pack = PackName(product);
  TrackInHouseEvent("economy", "purchase_" + type, "success", product, transaction, price, coins, xp, other);
  // For "com.game.pack5" this sends "pack5_purchase_success" as st3 and "pack5_purchased" as the
  // name. value goes to this sink alone, in the level field.
  TrackKontagentEvent("gui", "purchase_cart", pack + "_purchase_success", pack + "_purchased", "", value, "");
  if (flurry_) flurry_->LogRevenueEvent(product, priceAsFloat(price));
  // Adjust's amount is in hundredths, Flurry's is not: "4.99" becomes about 499 here, not exactly,
  // as the product is a float.
  if (adjust_) adjust_->TrackRevenue(priceAsFloat(price) * 100);
  if (aam_) aam_->TrackPurchase(product, price);
  if (social_) {
    // The social sink gets two calls per purchase, a general event and an entry in the purchase
    // log. Both name "USD" whatever the price text says; nothing is converted.
    social_->FbLogEvent("fb_mobile_purchase", priceAsDouble(price), purchaseParams(product));
    social_->FbLogPurchase(priceAsDouble(price), "USD", product);
  }
}

void ZephrinAnalyticsManager::TrackLevelUp(int level, int previousLevel, const std::string& coins,
                                           const std::string& xp, const std::string& other) {
  // The label stays empty and the new level goes into opt_value1.
  TrackInHouseEvent("game_action", "level_up", "", std::to_string(level), "", "", coins, xp, other);
  // The order turns round here: this method takes the new level first, the manager the previous
  // one.
  if (aam_) aam_->TrackLevelUp(previousLevel, level, 0);
  if (social_) social_->FbLogEvent("fb_mobile_level_achieved", 0, {{"fb_level", std::to_string(level)}});
}

void ZephrinAnalyticsManager::TrackAchievementUnlocked(const std::string& achievement) {
  if (social_) social_->FbLogEvent("fb_mobile_achievement_unlocked", 0, {{"fb_description", achievement}});
}

void ZephrinAnalyticsManager::TrackTutorialStart() {
  // Start and skip go to Kontagent alone; only completion also reaches the social sink.
  TrackKontagentEvent("gui", "FTP_tutorial", "tutorial", "tutorial_start", "", "", "");
}

void ZephrinAnalyticsManager::TrackTutorialSkip() {
  TrackKontagentEvent("gui", "FTP_tutorial", "tutorial", "tutorial_skip", "", "", "");
}

void ZephrinAnalyticsManager::TrackTutorialComplete(const std::string& step) {
  // step sits in the level field, and is repeated below as the social event's item count.
  TrackKontagentEvent("gui", "FTP_tutorial", "tutorial", "tutorial_complete", "", step, "");
  if (social_) social_->FbLogEvent("fb_mobile_tutorial_completion", 0, {{"fb_num_items", step}});
}

void ZephrinAnalyticsManager::TrackFacebookInvite(const std::string& count) {
  // The count is opt_value2 for the in-house tracker but the level for Kontagent.
  // TrackFacebookShare has the same layout with a fixed "1".
  TrackInHouseEvent("virality", "invite", "invite_sent", "invite_sent", count, "", "", "", "");
  TrackKontagentEvent("virality", "invite", "invite_sent", "invite_sent", "", count, "");
}

void ZephrinAnalyticsManager::TrackFacebookShare() {
  TrackInHouseEvent("virality", "stream", "post_sent", "post_sent", "1", "", "", "", "");
  TrackKontagentEvent("virality", "stream", "post_sent", "post_sent", "", "1", "");
}

void ZephrinAnalyticsManager::TrackFinishGameLoading() {
  // Measured from loadingStart_, which the steps leave alone, so the total includes them. Nothing
  // is reset: a second call reports a longer time from the same start.
  const std::string seconds = std::to_string(nowSeconds() - loadingStart_);
  TrackInHouseEvent("sysops", "loading", "loading_complete", "", "", "", "", "", "");
  TrackInHouseEvent("sysops", "loading", "load_time", seconds, "", "", "", "", "");
  TrackKontagentEvent("sysops", "loading", "", "loading_complete", "", "", "");
  TrackKontagentEvent("sysops", "loading", "", "load_time", "", seconds, "");
  if (aam_) aam_->TrackLoadingComplete();
}

// Reports the seconds since the previous step and makes now the new mark. With a start at 1000,
// steps at 1003 and 1010 report 3 and 7, and a finish at 1012 reports a load_time of 12.
void ZephrinAnalyticsManager::loadingStep(const char* label) {
  const int32_t now = nowSeconds();
  const std::string seconds = std::to_string(now - loadingStep_);
  loadingStep_ = now;
  TrackInHouseEvent("sysops", "loading", label, seconds, "", "", "", "", "");
  TrackKontagentEvent("sysops", "loading", "", label, "", seconds, "");
}

// Each label's time runs from whichever step came before it, so the order of these calls decides
// what the numbers mean.
void ZephrinAnalyticsManager::TrackFBLoginSuccess() { loadingStep("fb_login_success"); }
void ZephrinAnalyticsManager::TrackUserDataLoading() { loadingStep("user_data_loading"); }
void ZephrinAnalyticsManager::TrackGameDataLoading() { loadingStep("game_data_loading"); }

// Builds the texts of a currency being spent. For cur "coins", where "shop" and a free sink, the
// in-house action is "free_sink_coins", the Kontagent label "sink_free" and its detail
// "shop_sink_free_coins".
void ZephrinAnalyticsManager::sink(const std::string& cur, const std::string& item, int64_t amount,
                                   const std::string& where, const std::string& coins, const std::string& xp,
                                   const std::string& other, int sinkType) {
  std::string action, label, detail;
  if (sinkType == SinkTypeFree) {
    action = "free_sink_" + cur, label = "sink_free", detail = where + "_sink_free_" + cur;
  } else if (sinkType == SinkTypePaid) {
    action = "paid_sink_" + cur, label = "sink_paid", detail = where + "_sink_paid_" + cur;
  } else {
    // Without a free or paid mark, detail leaves out the place; the in-house event below still
    // carries it in opt_value2.
    action = "sink_" + cur, label = "sink", detail = "sink_" + cur;
  }
  TrackInHouseEvent("economy", action, item, numberText(amount), where, "", coins, xp, other);
  TrackKontagentEvent("economy", label, detail, item, "", numberText(amount), "");
}

void ZephrinAnalyticsManager::source(const std::string& cur, const std::string& item, int64_t amount,
                                     int sourceType, const std::string& where, const std::string& coins,
                                     const std::string& xp, const std::string& other) {
  // Only Kontagent learns the source type. An unknown one gives an empty label, but the event is
  // still sent.
  const char* label = sourceType == SourceTypeFree          ? "source_free"
                      : sourceType == SourceTypePaid        ? "source_paid"
                      : sourceType == SourceTypeFreeOneTime ? "source_free_onetime"
                                                            : "";
  TrackInHouseEvent("economy", "source_" + cur, item, numberText(amount), where, "", coins, xp, other);
  // where is not passed on here, unlike in the labelled sinks; only the in-house event has it.
  TrackKontagentEvent("economy", label, "source_" + cur, item, "", numberText(amount), "");
}

void ZephrinAnalyticsManager::TrackPrimarySink(const std::string& item, int64_t amount,
                                               const std::string& where, const std::string& coins,
                                               const std::string& xp, const std::string& other,
                                               int sinkType) {
  sink(primaryName_, item, amount, where, coins, xp, other, sinkType);
  // The manager is given 32 bits, so amount has to stay within 2147483647 here; the event texts
  // carry the full 64-bit number. The sink type is not passed on.
  if (aam_) aam_->TrackCoinSink(static_cast<int32_t>(amount));
}

void ZephrinAnalyticsManager::TrackSecondarySink(const std::string& item, int64_t amount,
                                                 const std::string& where, const std::string& coins,
                                                 const std::string& xp, const std::string& other,
                                                 int sinkType) {
  sink(secondaryName_, item, amount, where, coins, xp, other, sinkType);
  // The secondary currency has its own call on the manager, with the same 32-bit limit.
  if (aam_) aam_->TrackSecondarySink(static_cast<int32_t>(amount));
}

void ZephrinAnalyticsManager::TrackPrimarySource(const std::string& item, int64_t amount, int sourceType,
                                                 const std::string& where, const std::string& coins,
                                                 const std::string& xp, const std::string& other) {
  source(primaryName_, item, amount, sourceType, where, coins, xp, other);
  // The manager gets the bare amount, without item, place or source type.
  if (aam_) aam_->TrackCoinSource(static_cast<int32_t>(amount));
}

void ZephrinAnalyticsManager::TrackSecondarySource(const std::string& item, int64_t amount, int sourceType,
                                                   const std::string& where, const std::string& coins,
                                                   const std::string& xp, const std::string& other) {
  // The two source trackers differ only in the currency name and the manager's call; a change to
  // the shared texts belongs in source.
  source(secondaryName_, item, amount, sourceType, where, coins, xp, other);
  if (aam_) aam_->TrackSecondarySource(static_cast<int32_t>(amount));
}

}  // namespace zephrin
